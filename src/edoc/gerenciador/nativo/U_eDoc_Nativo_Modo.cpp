// TF_eDoc_Nativo: the emission modes and the status of the servers through the components, the
// certificate notice and the printer box (the group "Gerenciador e-Doc" itself is the frame's,
// U_eDoc_Base_Modo.cpp).
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/ErrorHandler.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/rotas/componente/ConfiguracaoGerenciadorEdoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/rotas/componente/StatusServicoEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace kavro::edoc {
// --- Mode lists, the emission form and the contingency over the status road

void TF_eDoc_Nativo::carregarModosNFCe() { carregaModos(comboModo, listaModosNFCe(), Label22, true); }

// The visible tab decides which document kind changes its mode, and each kind takes its text from
// its own emission form; the NF-e is what remains and uses the box's text directly.
void TF_eDoc_Nativo::alterarModoFacade()
{
    if (PageControl1->currentWidget() == TabSheetMDFe && abaMDFeVisivel()) {
        alterarModoMDFe(formaEmissaoMDFe().descricao);
        return;
    }
    if (abaCTeVisivel()) {
        // formaEmissaoCTe leaves `forma` untouched for an entry the road does not know, so
        // alterarModoCTe then gets the description of a fresh record.
        TFormaEmissao forma;
        formaEmissaoCTe(forma);
        alterarModoCTe(forma.descricao);
        return;
    }
    // The MDF-e page can be the current one while its tab is not visible. Without this return such
    // a case would fall through and change the NF-e mode.
    if (PageControl1->currentWidget() == TabSheetMDFe)
        return;
    alterarModoNFe(comboModo->currentText());
    // The mode has already been changed at this point, so an Abort from the EPEC control ends only
    // that step.
    try {
        HabilitarControleContingenciaEPEC(true);
    } catch (const Abort&) {
    }
}

void TF_eDoc_Nativo::alterarModoNFe(const QString& modo)
{
    try {
        if (!spdNFe)
            throw Error(QStringLiteral("O componente de NF-e não está configurado."));
        // An unrecognised text gives no value and the component keeps its mode.
        if (const auto novo = modoOperacaoNFe(modo)) {
            spdNFe->SetModoOperacao(*novo);
            // The contingency reason belongs to the mode being left, so the choice is emptied on
            // the return to normal.
            if (*novo == moNormal)
                ComboBoxMotivoContingencia->setCurrentIndex(-1);
        }
        // Read back from the component and not taken from `modo`, so the reason group and the
        // message agree with the mode really in force.
        const bool contingencia = spdNFe->ModoOperacao() != moNormal;
        GroupBoxMotivoContingencia->setVisible(contingencia);
        ui::dialogs().information(mensagemModoAlterado(contingencia, modo));
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + exceptionMessage(e));
    }
}

// --- Status consults

namespace {
// One body for the three component types: the consult comes as a function pointer and its two
// answers go to the labels. Without a component the labels keep their last text.
template <class Componente>
void mostraSituacoesModo(Componente* componente, SituacaoServidores (*consulta)(Componente&), QLabel* sefaz, QLabel* scan)
{
    if (!componente)
        return;
    const SituacaoServidores s = consulta(*componente);
    sefaz->setText(s.sefaz);
    scan->setText(s.scan);
}
} // namespace

// The consult is qualified with edoc:: because the member has the same name and would hide it.
void TF_eDoc_Nativo::consultarStatusServicoNFe() { mostraSituacoesModo(spdNFe.get(), &edoc::consultarStatusServicoNFe, lblSefaz, lblScan); }

void TF_eDoc_Nativo::consultarStatusServicoCTe() { mostraSituacoesModo(spdCTe.get(), &edoc::consultarStatusServicoCTe, lblSefaz, lblScan); }

void TF_eDoc_Nativo::consultarStatusServicoMDFe() { mostraSituacoesModo(spdMDFe.get(), &edoc::consultarStatusServicoMDFe, lblSefaz, lblScan); }

// Fills only the main server's label; the contingency label keeps what the last consult of another
// kind wrote.
void TF_eDoc_Nativo::exibirStatusNFCe()
{
    if (spdNFCe)
        lblSefaz->setText(edoc::exibirStatusNFCe(*spdNFCe));
}

void TF_eDoc_Nativo::atualizarStatusFacade()
{
    if (core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860)
        return;
    // The refreshes below pass their failures on as exceptions; they end here as a red log line,
    // so no box interrupts a refresh.
    try {
        if (abaMDFeVisivel())
            atualizarStatusMDFe();
        else if (abaCTeVisivel())
            atualizarStatusCTe();
        else if (abaNFSeAtiva())
            exibirStatusNFSe();
        else if (!abaCTeVisivel() && PageControl1->currentWidget() != TabSheetMDFe)
            atualizarStatusNFe();
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// Relies on iniciaConsultaStatusNFe, which refuses when no consult is due and otherwise disables
// the button and writes the waiting line.
void TF_eDoc_Nativo::atualizarStatusNFe()
{
    try {
        if (!iniciaConsultaStatusNFe())
            return;
        consultarStatusServicoNFe();
        if (spdNFe && core::dataServidor().date() <= spdNFe->GetVencimentoCertificado()) {
            // In EPEC the timer is stopped instead of started, in line with
            // iniciaConsultaStatusNFe, which consults no status for that mode.
            if (spdNFe->ModoOperacao() == moEPEC)
                TimerAtualizaStatus->stop();
            else
                TimerAtualizaStatus->start();
            // Removes the waiting line once the consult is over. It stays in the log when there is
            // no component or the certificate's last day has passed.
            limparLog();
        }
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

// --- Printer and preferences

void TF_eDoc_Nativo::cmbImpressorasCloseUp()
{
    // Later prints read this name: impressaoDocumentos and the MDF-e print take it at each call,
    // so the change holds from the next one.
    FNomeImpressora = cmbImpressoras->currentText();
    lembraImpressora(FNomeImpressora);
}

} // namespace kavro::edoc
