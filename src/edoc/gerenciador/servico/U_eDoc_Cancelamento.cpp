// TF_eDoc: the cancellation of NF-e and NFS-e through the fiscal-document service ("Cancela" is the
// frame's cancelarFacade). The checks and the walk are CancelamentoNFe's, one NF-e's road
// RotaNFeServico's under FluxoNFe; the dialog is TF_eDocCancelamento, answering dadosCancelamento.
#include "core/U_KAVRO_Consultas.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {
namespace {

// The service manager as its cancellation dialog sees it.
class GerenciadorCancelamentoServico : public IGerenciadorCancelamento {
public:
    // Keeps a reference only, so the form must outlive this object.
    explicit GerenciadorCancelamentoServico(TF_eDoc& gerenciador) : g_(gerenciador) {}

    // The query still belongs to the form; the dialog borrows the pointer and must not delete it.
    db::Query* selecaoCancelamento() override { return g_.Q_NFeSelecionada.get(); }
    db::Query* parametrosVendasCancelamento() override { return g_.Q_ParametrosVendas.get(); }
    bool abaRomaneioVisivel() const override
    {
        // Tells whether the romaneio tab is offered at all, not whether it is the current one.
        const QTabWidget* abas = g_.PageControl1;
        return abas->isTabVisible(abas->indexOf(g_.TabSheetRomaneio));
    }
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota) override
    {
        g_.dadosCancelamento(justificativa, motivo, reimprime, id_recepcao_produto, sequencial_pedido_destino, cancelamento_nota);
    }

private:
    TF_eDoc& g_;
};

} // namespace

void TF_eDoc::ligaCancelamento()
{
    ui::connectGuarded(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    // the cancellation dialog answers the service manager shown
    instalaGerenciadorCancelamento([]() -> std::unique_ptr<IGerenciadorCancelamento> {
        // F_eDoc is looked up each time the function is called, not when it is installed. With no
        // manager open the answer is null.
        return F_eDoc ? std::make_unique<GerenciadorCancelamentoServico>(*F_eDoc) : nullptr;
    });
}

ContextoCancelamentoNFe TF_eDoc::contextoCancelamentoGerenciador()
{
    // The dialog is fetched through a function because it is created later, by
    // abreDialogoCancelamentoNFe. The cast is unchecked: F_eDocCancelamento must hold a dialog of
    // that type.
    ContextoCancelamentoNFe c = contextoCancelamentoNFe([this] { return static_cast<TF_eDocNFeCancelamento*>(F_eDocCancelamento.data()); });
    c.utilizaNFe = [this] {
        // Opens the sales parameters only if they are closed; an open query is used as it stands,
        // without being read again.
        if (!Q_ParametrosVendas->active())
            reabreParametrosVendas();
        return utilizaNFe() ? 1 : 0;
    };
    c.cancelarFaturamentoSupplierPay = [this](double id) { cancelarFaturamentoSupplierPay(id); };
    return c;
}

RotaNFeServico TF_eDoc::rotaCancelamentoNFe()
{
    // Starts from the context of the common NF-e road. The assignments below come after it, so
    // their tab flag, CNPJ, group and city are the ones that count.
    ContextoEnvioNFeServico c = contextoRotaNFe();
    c.abaNFSe = abaExibida(TabSheetNFSe);
    const ParametrosServicoEdoc p = parametrosVerificados();
    c.cnpj = p.cnpj;
    c.grupo = p.grupo;
    // Read from the current row of Q_Parametros, after parametrosVerificados has run.
    c.cidade = Q_Parametros->fieldByName(QStringLiteral("cidade")).asString();
    return RotaNFeServico(std::move(c));
}

void TF_eDoc::btnCancelaClick()
{
    despachaComControle(QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle."),
                        &TF_eDoc::cancelarFacade);
}

std::shared_ptr<void> TF_eDoc::abreDialogoCancelamentoNFe(db::Query&)
{
    F_eDocCancelamento = new TF_eDocCancelamento(this);
    // The pointer is null on purpose: a shared_ptr given a deleter runs it even for null, when the
    // last copy goes. The caller must therefore hold the result for as long as it needs the
    // dialog. The inner test covers a dialog that has already gone.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (F_eDocCancelamento)
            F_eDocCancelamento->Release();
    });
}

core::TRetornoManager TF_eDoc::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso)
{
    // A new road is built for each call, so the issuer's parameters are taken afresh each time.
    return rotaCancelamentoNFe().validaRetornoCancelamento(retorno, id_nota, chave_acesso);
}

} // namespace kavro::edoc
