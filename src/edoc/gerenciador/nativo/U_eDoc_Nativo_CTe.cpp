// TF_eDoc_Nativo: the CT-e and trip tabs through the component: the CT-e cancellation and its dialog, the
// CT-e's contingency and status box, the XML export (the lists and the selection are the frame's,
// U_eDoc_Base_CTe.cpp).
#include "core/U_KAVRO_Consultas.h"
#include "edoc/rotas/componente/CancelamentoCTe.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "framework/widgets/TitulosGrade.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace kavro::edoc {
// Opens the manager on the CT-e or trip list, cancels CT-e and exports their XML through spdCTe.
// Both openings load the list first, then fill the status box, then go modal. For a cancellation,
// abreDialogoCancelamentoCTe creates the dialog and returns the guard that releases it, and
// another step shows it. The dialog reports through InformacoesDoCancelamento, which writes
// dadosCancelamentoNFe, the structure the cancellation context points to.
void TF_eDoc_Nativo::gerenciarCTe()
{
    if (!abreListaCTe(false))
        return;
    preparaCaixaStatusCTe();
    exibeModal();
}

void TF_eDoc_Nativo::gerenciarViagem()
{
    // A list that does not open ends the call before the status box is filled or the window is
    // shown.
    if (!abreListaCTe(true))
        return;
    preparaCaixaStatusCTe();
    // the MDF-e of the first trip: the trip list's scroll (Q_ViagemAfterScroll) when it opened
    exibeModal();
}

void TF_eDoc_Nativo::preparaCaixaStatusCTe()
{
    // Comes first because the contingency reasons below are read from Q_Parametros.
    reabreParametrosEmpresa(empresaAtual());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia(Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString());
    carregarModosCTe();
    consultarStatusServicoCTe();
    // The box goes back to its first entry whatever mode the component is in; the group box below
    // asks the component itself.
    comboModo->setCurrentIndex(0);
    GroupBoxMotivoContingencia->setVisible(spdCTe && spdCTe->ModoOperacao() != moNormal);
    // Without a component the label reads Homologação. The text matters beyond display:
    // contextoRotaNFe derives the TX2 environment letter from it.
    lblAmbiente->setText(spdCTe && spdCTe->Ambiente() == akProducao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
}

CancelamentoCTe TF_eDoc_Nativo::cancelamentoCTe()
{
    ContextoCancelamentoCTe c;
    c.spdCTe = spdCTe.get();
    c.log = progresso();
    // Shows a dialog that must already be open; with none it does nothing, and the justification
    // is cleared so that an earlier text is not sent again.
    c.mostrarDialogo = [this] {
        if (!F_eDocNFeCancelamento)
            return;
        F_eDocNFeCancelamento->MemoJustificativaCancelamento->clear();
        F_eDocNFeCancelamento->ShowModal();
    };
    c.reselecionar = [this](db::Query& selecao) { reselecionarCTe(selecao); };
    // Holds the address of the form's own structure, so what the dialog writes later is seen
    // without a copy. The form must outlive the CancelamentoCTe.
    c.dados = &dadosCancelamentoNFe;
    return CancelamentoCTe(std::move(c));
}

std::shared_ptr<void> TF_eDoc_Nativo::abreDialogoCancelamentoCTe()
{
    F_eDocNFeCancelamento = new TF_eDocNFeCancelamento(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                                                       Q_NFeSelecionada.get(), Q_ParametrosVendas.get(),
                                                       PageControl1->currentWidget() == TabSheetRomaneio,
                                                       [this](QObject* sender) { InformacoesDoCancelamento(sender); });
    // The shared_ptr owns no object: it carries a deleter, which runs even for a null pointer when
    // the last copy goes. The caller must keep the result while the dialog is in use, or the
    // dialog is released at once.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (F_eDocNFeCancelamento)
            F_eDocNFeCancelamento->Release();
    });
}

// the dialog opened for the walk (abreDialogoCancelamentoCTe)
void TF_eDoc_Nativo::dialogoCancelamentoCTe()
{
    if (!F_eDocNFeCancelamento)
        return;
    F_eDocNFeCancelamento->MemoJustificativaCancelamento->clear();
    F_eDocNFeCancelamento->ShowModal();
}

void TF_eDoc_Nativo::cancelarCTe(double id_cte) { cancelamentoCTe().cancelarCTe(id_cte); }

void TF_eDoc_Nativo::exportarXmlCTe(const QString& chave_acesso, const QString& pasta, const QString& xml)
{
    if (!Q_Parametros->active())
        abrirParametros();
    try {
        edoc::exportarXmlCTe(chave_acesso, pasta, xml, [this](const QString& retorno) { validaException(retorno); },
                             progresso());
    } catch (...) {
        // Only a failure re-enables the buttons here. The catch-all covers an Abort too, and the
        // exception then goes on unchanged.
        habilitarBotoes(true, false);
        throw;
    }
}

} // namespace kavro::edoc
