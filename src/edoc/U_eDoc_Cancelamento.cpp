// TF_eDoc: "Cancela" and the cancellation of NF-e and NFS-e through the fiscal-document service. The
// checks and the walk are CancelamentoNFe's, one NF-e's road CancelamentoNFeServico's; the dialog is
// TF_eDocCancelamento, answering dadosCancelamento.
#include "core/U_KAVRO_Consultas.h"
#include "edoc/CancelamentoNFe.h"
#include "edoc/CancelamentoNFeServico.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDocCancelamento.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {

void TF_eDoc::ligaCancelamento()
{
    ui::connectGuarded(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
}

// Builds a new walk on each call. The two V_ flags are handed over as they stand now, while the
// lambdas read the form when they are called; they capture this, so the result must not outlive
// the form.
CancelamentoNFe TF_eDoc::cancelamentoNFe()
{
    ContextoCancelamentoNFe c;
    c.log = [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); };
    c.formaEmissao = [this] {
        TFormaEmissao forma;
        formaEmissaoNFe(forma);
        return int(forma.codigo);
    };
    c.validaSigSifApuracaoFechamentoAbate = V_ValidaSigSifApuracaoFechamentoAbate;
    c.existeGuiaRecolhimento = V_ExistGuiaRecolhimento;
    c.utilizaNFe = [this] { return utilizaNFe() ? 1 : 0; };
    c.codigoPais = [] { return core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt(); };
    c.variosDocumentosComLeitor = [this] { return F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor; };
    // Relies on cancelarFacade having created the dialog and does nothing without it. The memo is
    // cleared at each showing, so one document's justification does not appear for the next.
    c.mostrarDialogo = [this](const QString& tipo) {
        if (!F_eDocCancelamento)
            return;
        F_eDocCancelamento->MemoJustificativaCancelamento->clear();
        F_eDocCancelamento->validaReimpressao(tipo);
        F_eDocCancelamento->ShowModal();
    };
    // The service context points at the same record, so both roads see one justification and one
    // cancelamento_nota.
    c.dados = &dadosCancelamentoNFe;
    // The service object is made anew for each NF-e, with the tab and company parameters of that
    // moment.
    c.cancelarNFeOutraVia = [this](double id, const QString& chave, db::Query* selecao) {
        cancelamentoNFeServico().cancelarNFe(id, chave, selecao);
    };
    return CancelamentoNFe(std::move(c));
}

// The tab, CNPJ, group and city are read once, here, and stay fixed for the life of the returned
// object.
CancelamentoNFeServico TF_eDoc::cancelamentoNFeServico()
{
    ContextoCancelamentoNFeServico c;
    c.servico = &servico;
    c.log = [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); };
    c.utilizaNFe = [this] {
        // The sales parameters are opened on demand, before utilizaNFe is asked.
        if (!Q_ParametrosVendas->active())
            reabreParametrosVendas();
        return utilizaNFe() ? 1 : 0;
    };
    c.abaNFSe = abaExibida(TabSheetNFSe);
    const ParametrosServicoEdoc p = parametrosVerificados();
    c.cnpj = p.cnpj;
    c.grupo = p.grupo;
    c.cidade = Q_Parametros->fieldByName(QStringLiteral("cidade")).asString();
    c.consultarNFe = [this](const QString& chave, double id) { return consultarNFe(chave, id); };
    c.buscarXmlCancelamentoNFe = [this](const QString& chave) { return buscarXmlCancelamentoNFe(chave); };
    c.cancelarFaturamentoSupplierPay = [this](double id) { cancelarFaturamentoSupplierPay(id); };
    c.variosDocumentosComLeitor = [this] { return F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor; };
    c.dados = &dadosCancelamentoNFe;
    return CancelamentoNFeServico(std::move(c));
}

void TF_eDoc::btnCancelaClick()
{
    despachaComControle(QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle."),
                        &TF_eDoc::cancelarFacade);
}

void TF_eDoc::cancelarFacade()
{
    // Declared before the first branch, so the buttons come back on every way out: the MDF-e and
    // CT-e returns, a refusal, an Abort or an error.
    struct Reabilita {
        TF_eDoc& form;
        ~Reabilita() { form.habilitarBotoes(true, false); }
    } reabilita{*this};
    if (abaMDFeVisivel()) {
        cancelarMDFe();
        return;
    }
    if (abaCTeVisivel()) {
        cancelarCTeFacade();
        return;
    }
    // An Abort while selecting or checking ends the operation quietly. Other exceptions leave this
    // function, because the logging handler only covers the cancellation itself.
    db::Query* selecao = nullptr;
    try {
        selecao = selecionarNFe();
        verificaSelecaoCancelamento(*selecao);
    } catch (const Abort&) {
        return;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?")))
        return;
    selecao->first();
    F_eDocCancelamento = new TF_eDocCancelamento(this);
    // Holds a reference to the guarded pointer, not a copy, so a dialog destroyed in the meantime
    // reads as null and is not released twice.
    struct Libera {
        QPointer<TF_eDocCancelamento>& dialogo;
        ~Libera()
        {
            if (dialogo)
                dialogo->Release();
        }
    };
    try {
        // Lives inside the try, so the dialog's Release is called before an error handler logs or
        // reselects.
        Libera libera{F_eDocCancelamento};
        limparLog();
        // Wipes the previous run's answers; a stale cancelamento_nota would show GroupCancelamento
        // although nothing was cancelled this time.
        dadosCancelamentoNFe.justificativa.clear();
        dadosCancelamentoNFe.cancelamento_nota = false;
        habilitarBotoes(false, false);
        gerenciaCancelamento(*selecao);
        // Runs once after the whole walk, not per document, and is skipped when the walk throws.
        if (utilizaSistemaMonitoramento)
            cancelarMonitoramentoViagem();
        if (dadosCancelamentoNFe.cancelamento_nota && abaExibida(TabSheetNFe))
            GroupCancelamento->setVisible(true);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // Reached by errors other than Abort, which ends silently above. The rows are marked again
        // after the message is logged.
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
        reselecionarNFe(*selecao);
    }
}

void TF_eDoc::cancelarNFe(double id_nota_fiscal, const QString& chave_acesso)
{
    // Lends the form's own selection to the service road, without giving up ownership.
    cancelamentoNFeServico().cancelarNFe(id_nota_fiscal, chave_acesso, Q_NFeSelecionada.get());
}

core::TRetornoManager TF_eDoc::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso)
{
    return cancelamentoNFeServico().validaRetornoCancelamento(retorno, id_nota, chave_acesso);
}

} // namespace kavro::edoc
