// TF_eDoc_Base: the print panel of a company that issues no electronic invoices, the same on both
// managers: invoices printed on pre-printed paper through their category's stored layout, marked
// printed, and printed invoices cancelled through each manager's cancellation dialog. The rules are
// FormularioPreImpressoEdoc and CancelamentoNFe.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_Consultas.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_eDoc_Base.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {
namespace {

// The text starts with a space because it is appended to the subject of a sentence, as
// cancelarImpressao does.
const QString kIndisponivelFormulario = QStringLiteral(" ainda não está disponível no gerenciador e-Doc.");

// Tells whether the tab is offered to the user, not whether it is the current page.
bool abaVisivelFormulario(const QTabWidget* abas, QWidget* aba) { return abas->isTabVisible(abas->indexOf(aba)); }

} // namespace

void TF_eDoc_Base::ligaFormulario()
{
    // The member is taken from the generated form before it is connected two lines below.
    BtnCancelaIntegral = ui_->BtnCancelaIntegral;
    ui::connectGuarded(BtnImprimeFormulario, &QPushButton::clicked, this, [this] { btnImprimeNotaClick(); });
    ui::connectGuarded(BtnCancelaIntegral, &QPushButton::clicked, this, [this] { BtnCancelaIntegralClick(); });
    ui::connectGuarded(BtnCancelaFormulario, &QPushButton::clicked, this, [this] { BtnCancelaFormularioClick(); });
}

void TF_eDoc_Base::btnImprimeNotaClick() { imprimirNotasFormulario(*selecionarNFe()); }

void TF_eDoc_Base::imprimirNotasFormulario(db::Query& selecao)
{
    // whatever happened: the list reloaded with the selection marked again
    struct Remarca {
        TF_eDoc_Base& form;
        db::Query& selecao;
        // Being a destructor, this runs on a normal end, on an Abort and on an error alike. It
        // holds the caller's query by reference, so that query must outlive the print.
        ~Remarca() { form.reselecionarNFe(selecao); }
    } remarca{*this, selecao};

    ImpressaoFormularioEdoc impressao;
    // The user's printer is taken when the preferences query is open and has a row; otherwise the
    // field keeps its initial value.
    if (Q_UsuarioPreferencias && Q_UsuarioPreferencias->active() && !Q_UsuarioPreferencias->isEmpty())
        impressao.impressoraUsuario = Q_UsuarioPreferencias->fieldByName(QStringLiteral("impressora")).asString();
    // Called with a number to confirm: the dialog receives it before it is shown, and anything but
    // acceptance returns false.
    impressao.confirmaNumero = [this](double numero) {
        framework::FormPtr<TF_eDocValidaNumeroNota> dialogo(framework::makeForm<TF_eDocValidaNumeroNota>(this));
        dialogo->v_numero_nota = numero;
        return dialogo->ShowModal() == int(QDialog::Accepted);
    };
    try {
        edoc::imprimirNotasFormulario(selecao, impressao);
    } catch (const Abort&) {
        // the check's warning or the missing layout's box was shown
    } catch (const std::exception& e) {
        // The error is logged first; the list is reloaded afterwards, when remarca goes out of
        // scope.
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

void TF_eDoc_Base::setarSituacaoNotaImpressa(double id_nota_fiscal) { marcarNotaImpressa(id_nota_fiscal); }

void TF_eDoc_Base::cancelarImpressao(int pImprime)
{
    try {
        db::Query* selecao = selecionarNFe();
        // The check comes before the question, so an Abort from it ends the action without asking
        // the user anything.
        verificaSelecaoAutorizada(*selecao);
        if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?")))
            return;
        // Declared after the question, so a No leaves the controls untouched, and before they are
        // disabled, so each later exit restores them. On an exception they are back on before the
        // catch block writes the log.
        struct Reabilita {
            TF_eDoc_Base& form;
            ~Reabilita() { form.habilitaControlesImpressao(true, false); }
        } reabilita{*this};
        habilitaControlesImpressao(false, false);
        // With no dialog hooked in by the manager, the error thrown here ends up as a red line in
        // the log.
        if (!gerenciaCancelamentoImpressao)
            throw Error(QStringLiteral("O cancelamento de notas impressas") + kIndisponivelFormulario);
        const bool confirmado = gerenciaCancelamentoImpressao(*selecao, pImprime);
        if (confirmado && abaVisivelFormulario(PageControl1, TabSheetNFe)) {
            GroupCancelamento->setVisible(true);
            GroupCancelamento->setFixedHeight(50);
            if (auto* protocolo = findChild<QWidget*>(QStringLiteral("PnlProtocolo")))
                protocolo->setVisible(false);
        }
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // The local pointer is out of reach in this handler, so the member query is used. It may
        // not have been opened yet when the failure came, hence the test.
        if (Q_NFeSelecionada && Q_NFeSelecionada->active())
            reselecionarNFe(*Q_NFeSelecionada);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

bool TF_eDoc_Base::cancelaImpressaoComDialogo(QPointer<TF_eDocNFeCancelamento>& dialogo, int pImprime, const std::function<void()>& cancelamento)
{
    // The guard releases the dialog however the cancellation ends. A QPointer turns null when its
    // object is destroyed, so a dialog already gone is not released again.
    struct Libera {
        QPointer<TF_eDocNFeCancelamento>& dialogo;
        ~Libera()
        {
            if (dialogo)
                dialogo->Release();
        }
    } libera{dialogo};
    dialogo->imprime = pImprime;
    // The reason and the flag of the previous cancellation are wiped, since the flag is this
    // method's result and an old true would count as a confirmation.
    dadosCancelamentoNFe.justificativa.clear();
    dadosCancelamentoNFe.cancelamento_nota = false;
    habilitaControlesImpressao(false, false);
    // The callback does the manager's own part and is expected to set the flag returned below. The
    // controls stay off on return; cancelarImpressao switches them on again.
    cancelamento();
    return dadosCancelamentoNFe.cancelamento_nota;
}

void TF_eDoc_Base::cancelarNotaImpressa(double id_nota_fiscal)
{
    edoc::cancelarNotaImpressa(id_nota_fiscal, dadosCancelamentoNFe, linhaCancelamentoNFe(Q_NFeSelecionada.get(), cancelamentoComVariosDocumentos()),
                               core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt());
}

// The second argument concerns the documents and receipts buttons alone: (false, true) keeps those
// two on and both cancel buttons off. With (true, false) BtnCancelaFormulario still needs the load
// list tab to be the current page.
void TF_eDoc_Base::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException)
{
    BtnCancelaIntegral->setEnabled(habilitar);
    btnDocumentos->setEnabled(habilitar || habilitarCasoException);
    btnComprovante->setEnabled(habilitar || habilitarCasoException);
    BtnCancelaFormulario->setEnabled(habilitar && PageControl1->currentWidget() == TabSheetRomaneio);
}

} // namespace kavro::edoc
