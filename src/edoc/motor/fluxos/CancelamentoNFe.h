#pragma once
// The cancellation of NF-e without the manager's controls: the checks of the selection, the walk over
// the confirmed selection, one NF-e's cancellation at the tax authority over the road the manager hands
// (the component's or the service's; its database side is CancelamentoNoBanco's) and the printed
// invoices of a company without NF-e.
//
// One NF-e, one unit of work: the NF-e is committed in P first; the package, the event, the state C,
// its protocol, date and event XML then run in one transaction that only a cancelled answer commits,
// so the package runs once and a failure anywhere leaves the NF-e in P for the resolve.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/CancelamentoNoBanco.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "platform/db/Database.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// One printed invoice of a company without NF-e (state A, "Impressa"): another state warns and
// changes nothing; with the dialog confirmed, the database side in one unit of work. A database error
// rolls back and raises again, after the error box unless the country is 5860 (the log alone tells it).
void cancelarNotaImpressa(double id_nota_fiscal, DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha, int codigoPais);

// What the cancellation asks of the manager that runs it.
struct ContextoCancelamentoNFe {
    ui::Progress log;
    // The code of the manager's current emission form.
    std::function<int()> formaEmissao;
    bool validaSigSifApuracaoFechamentoAbate = false;
    bool existeGuiaRecolhimento = false;
    // The company's UTILIZA_NFE (Q_ParametrosVendas).
    std::function<int()> utilizaNFe;
    // The country of the central configuration (CODIGO_PAIS_EMPRESA).
    std::function<int()> codigoPais;
    // The dialog's grid of several documents is shown (vVariosDocumentosComLeitor).
    std::function<bool()> variosDocumentosComLeitor;
    // Shows the dialog modally; the dialog answers through `dados` (false when not confirmed).
    std::function<void(const QString& tipoReimpressao)> mostrarDialogo;
    // Supplier Pay after a recorded cancellation: on a failure it puts the NF-e back in P and raises.
    std::function<void(double id_nota)> cancelarFaturamentoSupplierPay;
    DadosCancelamentoNFe* dados = nullptr;
    // The road the cancellations are asked through, made once for each call (the component's or the
    // service's); none refuses.
    std::function<std::unique_ptr<IRotaNFe>()> rota;
};

// The checks of the selection and the dialog; the walk and one NF-e's cancellation are FluxoNFe's
// over the context's road.
class CancelamentoNFe {
public:
    explicit CancelamentoNFe(ContextoCancelamentoNFe contexto);

    // The checks of the selection (verificaSelecaoCancelamento); a refusal shows its box and aborts.
    // Answers the reprint type ("0" or "1").
    QString verificaSelecaoCancelamento(db::Query& selecao);
    // The dialog, then, confirmed, each selected NF-e without a return occurrence cancelled over the
    // road (FluxoNFe::cancelarSelecao), or cancelarNotaImpressa for a company without NF-e. An exception
    // ends the walk.
    void gerenciaCancelamento(db::Query& selecao, const QString& tipoReimpressao);
    // One NF-e: checks, P, the database side and the event in one transaction, the judgement.
    void cancelarNFe(double id_nota_fiscal, db::Query* selecao = nullptr);
    // One printed invoice of a company without NF-e.
    void cancelarNotaImpressa(double id_nota_fiscal, db::Query* selecao = nullptr);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    LinhaCancelamentoNFe linha(db::Query* selecao) const;
    // The workflow over the context's road, made once for the call.
    template <class F>
    void comFluxo(F&& corpo);

    ContextoCancelamentoNFe c_;
};

} // namespace kavro::edoc
