#pragma once
// What both roads of manifests read of a selection: the checks before a send or a resolve (the load
// list's NF-e, the states, the contingency reason), the run that marks the selection again, the states
// a selection may hold, the form of emission of the mode box, a row's event date-time and the
// entities a manifest is mailed to.
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/ui/Progress.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// DATA_HORA_EVENTO of a selection row: its authorisation date-time as "yyyy-MM-ddTHH:mm:ss".
QString dataHoraEventoMDFe(const db::Query& selecao);

// The form of emission of the mode box: item 1 contingency (2, "CONTINGENCIA"), any other normal.
TFormaEmissao formaEmissaoMDFe(int itemModo, const QString& motivo);

// The numbers of the selected manifests whose state is not among `permitidas`, joined by ","; the
// empty selection warns "Atenção! Selecione uma MDFe para prosseguir! " and aborts.
QString numerosForaDaSituacaoMDFe(db::Query& selecao, const QStringList& permitidas);
// The entities whose billing addresses receive a manifest (:id_mdfe): the recipients of its CT-e, NF-e
// and typed documents, and its issuer.
QString sqlEntidadesEmailMDFe();

struct ContextoSelecaoMDFe {
    ui::Progress log;
    std::function<TFormaEmissao()> formaEmissao;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
};

class SelecaoMDFe {
public:
    explicit SelecaoMDFe(ContextoSelecaoMDFe contexto);

    // The load-list check before a send: a selected manifest whose load list holds an NF-e not A, T or C
    // (nor D in contingency form 2) shows its warning and aborts.
    void verificaNotasRomaneioMDFe(db::Query& selecao);
    // The precondition of a send ('E') or a resolve ('R'); each failed check shows its warning.
    bool verificaSelecaoEnvioResolucaoMDFe(char operacao, db::Query& selecao);
    // Runs the action, then marks the selection again; a failure is logged in red after the reselection.
    void executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo);

private:
    ContextoSelecaoMDFe c_;
};

} // namespace kavro::edoc
