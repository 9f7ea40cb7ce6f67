// TF_eDoc: the cancellation of printed invoices from the print panel through this manager's dialog
// (TF_eDocCancelamento); the run is the frame's cancelarImpressao, the walk CancelamentoNFe's with the
// frame's cancelarNotaImpressa for each invoice.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "core/U_KAVRO_Consultas.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/db/Query.h"

#include <QPlainTextEdit>

namespace kavro::edoc {

void TF_eDoc::ligaCancelamentoImpressao()
{
    gerenciaCancelamentoImpressao = [this](db::Query& selecao, int pImprime) {
        dialogoCancelamentoImpressao_ = new TF_eDocCancelamento(this);
        return cancelaImpressaoComDialogo(dialogoCancelamentoImpressao_, pImprime, [&] {
            reabreParametrosVendas();
            selecao.first();
            cancelamentoImpressao().gerenciaCancelamento(selecao, QStringLiteral("0"));
            reselecionarNFe(selecao);
        });
    };
}

CancelamentoNFe TF_eDoc::cancelamentoImpressao()
{
    ContextoCancelamentoNFe c;
    c.log = progresso();
    // the print panel's road: the invoices of a company without electronic invoices
    c.utilizaNFe = [] { return 0; };
    c.codigoPais = [] { return core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt(); };
    c.variosDocumentosComLeitor = [this] { return cancelamentoComVariosDocumentos(); };
    c.mostrarDialogo = [this](const QString& tipo) {
        if (!dialogoCancelamentoImpressao_)
            return;
        dialogoCancelamentoImpressao_->MemoJustificativaCancelamento->clear();
        dialogoCancelamentoImpressao_->validaReimpressao(tipo);
        dialogoCancelamentoImpressao_->ShowModal();
    };
    c.dados = &dadosCancelamentoNFe;
    return CancelamentoNFe(std::move(c));
}

bool TF_eDoc::cancelamentoComVariosDocumentos() const
{
    return dialogoCancelamentoImpressao_ && dialogoCancelamentoImpressao_->vVariosDocumentosComLeitor;
}

} // namespace kavro::edoc
