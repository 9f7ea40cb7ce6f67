#pragma once
// What both NF-e roads (the component's and the fiscal-document service's) ask of the manager that
// runs them, and the steps they take alike over it.
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IAcompanhamentosEdoc;

struct ContextoEnvioNFeComum {
    ui::Progress log;
    std::function<void()> limparLog;
    // The current emission mode (formaEmissaoNFe).
    std::function<TFormaEmissao()> formaEmissao;
    // The text of the contingency-reason box.
    std::function<QString()> motivoContingencia;
    // Stamps the current mode on an NF-e in normal emission (aplicarFormaEmissaoNFe).
    std::function<void(TNFe&)> aplicarFormaEmissao;
    // The NF-e's TX2 (gerarTX2NFe with the manager's parameters).
    std::function<void(TNFe&)> gerarTX2;
    // The NF-e's current number, series and key into the selection and the current list.
    std::function<void(db::Query&)> atualizarNumeroChave;
    // The precondition of the resolve ("R"); false ends it.
    std::function<bool()> verificaResolucao;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    // The e-mail after a batch, over the selection (the native manager's).
    std::function<void(db::Query&)> email;
    IAcompanhamentosEdoc* acompanhamentos = nullptr;
    // The resolve's follow-ups include the slips by remittance type (not the service manager's).
    bool boletosAoResolver = true;
};

void logEnvioNFe(const ContextoEnvioNFeComum& c, const QString& texto, const QColor& cor = Qt::black);
// The current emission mode; Normal (code 1) without one.
TFormaEmissao formaEmissaoEnvioNFe(const ContextoEnvioNFeComum& c);
// The contingency reason typed, empty without a box.
QString motivoContingenciaEnvioNFe(const ContextoEnvioNFeComum& c);
// The NF-e of the batch's current row: the mode stamped when in normal emission, committed in P,
// `emProcessamento` run on its id, the number and key refreshed, its TX2 written.
TNFe nfeDaLinhaLoteEnvio(const ContextoEnvioNFeComum& c, db::Query& selecao, const std::function<void(int)>& emProcessamento = {});
// The NF-e sent alone (the EPEC re-send): committed in P, its TX2 written.
TNFe nfeSozinhaEnvio(const ContextoEnvioNFeComum& c, double id_nota);
// The resolve of an NF-e without key: back to typing with the contingency reason.
void resolverNFeSemChaveEnvio(const ContextoEnvioNFeComum& c, double id_nota);

} // namespace kavro::edoc
