#pragma once
// The workflow of MDF-e, once for both roads (IRotaMDFe): the send (one lot number; each manifest's
// emission form stamped, P committed, its document built; the road asked, one manifest per request or
// the lot in one; only the answers applied, never D), the resolve of each manifest of a selection (the
// consult, the road asked while the manifest is still open, the answer applied with D allowed), the
// cancellation (P committed, then the event and C in one unit of work that only 135 commits) and the
// closing (the event, then the consult that writes E).
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IRotaMDFe;
struct RespostaCancelamentoMDFe;

// A consulted state the resolve still asks the road about.
bool mdfeAbertoParaResolver(const QString& situacao);

// An answered cancellation recorded inside the caller's unit of work: 135 writes the protocol, the
// justification, the user, C and the event's date when it has one, and two green lines; another code
// raises the authority's message.
void gravarCancelamentoMDFe(double id_mdfe, const RespostaCancelamentoMDFe& resposta, const QString& justificativa,
                            const std::function<void(const QString&, const QColor&)>& log);

// What the workflow asks of the manager around the road.
struct PassosFluxoMDFe {
    std::function<void(const QString&, const QColor&)> log;
    // The chosen emission form with its contingency reason.
    std::function<TFormaEmissao()> formaEmissao;
    // The manifest's TX2 document under the lot's number (fills mdfe.MDFe and mdfe.chave_acesso); none:
    // the writer's over `tx2`.
    std::function<void(TMDFe&, double lote)> gerarTX2;
    ParametrosTX2MDFe tx2;
    // After a complete send, over the selection (the component's road: reopened, then the e-mail).
    std::function<void(db::Query&)> aposEnvio;
};

class FluxoMDFe {
public:
    FluxoMDFe(IRotaMDFe& rota, PassosFluxoMDFe passos);
    FluxoMDFe(IRotaMDFe& rota, std::function<void(const QString&, const QColor&)> log);

    // The send of the selection's manifests in `ordemGrade` (NUMERO_MDFE in the grid's order; empty: the
    // selection's order). An error before a reply ends the run, raised again; on a road of one manifest
    // per request so does one after it, while a line of a lot's answer that fails is logged in red and
    // the next line follows. `aposEnvio` follows a complete run. The last result applied.
    core::TRetornoManager enviar(db::Query& selecao, const QStringList& ordemGrade);
    // One manifest: consulted, the road asked while open, the answer applied and shown; a failure is
    // logged in red.
    core::TRetornoManager resolver(double id_mdfe, const QString& chave, const QString& numero);
    // Each manifest of the selection from its first row, a blank line after each.
    void resolverSelecao(db::Query& selecao);
    // One manifest in A: P committed, then the request and its answer in one unit of work that only 135
    // commits; any failure rolls it back and is raised with its text. Another state: the warning only.
    void cancelar(double id_mdfe, const QString& justificativa);
    // Each manifest of the selection from its first row; the first failure is raised.
    void cancelarSelecao(db::Query& selecao, const QString& justificativa);
    // One manifest in A: the event, then the consult that writes E and the result line; a failure shows
    // its box and is raised. Another state: the warning only.
    void encerrar(double id_mdfe);
    // Each manifest of the selection from its first row; the first failure is raised.
    void encerrarSelecao(db::Query& selecao);
    void exibirResultado(const core::TRetornoManager& resultado) const;

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    TFormaEmissao forma() const;

    IRotaMDFe& rota_;
    PassosFluxoMDFe p_;
};

} // namespace kavro::edoc
