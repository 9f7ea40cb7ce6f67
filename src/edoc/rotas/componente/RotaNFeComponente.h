#pragma once
// The road of NF-e through the NF-e component, without the manager's controls: one batch of TX2
// documents converted, signed, transmitted and its receipt consulted; each NF-e's protocol applied; the
// EPEC re-send ignoring the mode; the resolve of NF-e left in processing (by key, or from one receipt for
// a whole batch); the EPEC batch of stored XML; the XML export. A document is never lost: each NF-e is
// committed in P before anything is sent and only a protocol read from the authority moves it on; a lost
// reply leaves it in P until a consult tells its fate.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/IImplementsEdoc.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// What the road asks of the manager that runs it.
struct ContextoEnvioNFe : ContextoEnvioNFeComum {
    TspdNFe* spdNFe = nullptr;
    // The service's exception reply check (validaException).
    std::function<void(const QString&)> validaException;
    // The e-mail after authorisation of the selection.
    std::function<void(db::Query&)> email;
    // A cancellation the authority reports and the database has not seen (setarSituacaoNFeCancelada).
    std::function<void(const core::TRetornoManager&)> cancelada;
    int numeroTentativas = 2;
    int intervaloConsulta = 5000;
};

class EnvioNFe {
public:
    explicit EnvioNFe(ContextoEnvioNFe contexto);

    // Steps 3-10 of a batch over the selection (at most 50 NF-e, all in D, checked before): P for each,
    // the TX2 batch, the transmission, the receipt consults, the receipt number and XML of each, the
    // protocols applied, the e-mail. The last result; an exception ends the batch with its message.
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    // Writes the result's state (A, G, C, P, D); a P of an EPEC registration is sent again alone at once
    // when `reenvio`.
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    // An EPEC NF-e whose event is registered, sent alone with "ignorarmodo=true".
    core::TRetornoManager enviarNFeIgnorandoModo(double id_nota);
    // Applies a resolve's result and writes its line; failures go to the log in red.
    core::TRetornoManager resolverNFe(double id_nota, const core::TRetornoManager& resultado);
    // The component's situation consult of one key, normalised for NF-e `id_nota`.
    core::TRetornoManager consultarNFe(const QString& chave, double id_nota);
    // The resolve of Q_Notas from its current row (Normal and SCAN only): the batch shortcut over one
    // receipt, or each row by key; then the follow-ups once.
    void resolverNFeFacade(db::Query& Q_Notas);
    // The stored XML of each row of q_notas from its current row, sent as one batch.
    void enviarNFeEpecCompleto(db::Query& q_notas);
    // Writes each NF-e of the selection once as caminho/key.xml; a stored service error reply raises.
    void exportarXmlNFe(db::Query& selecao, const QString& caminho);
    // The coloured result line of a document in the log.
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    QString modoAtual() const;
    QString pastaXml() const;
    // Stores the component's XML of the key when the row's is empty; returns the lines read.
    void gravarXmlDaPasta(double id_nota, const QString& chave);
    QString transmitir(const QString& tx2);

    ContextoEnvioNFe c_;
    int reenviosEPEC_ = 0;
};

} // namespace kavro::edoc
