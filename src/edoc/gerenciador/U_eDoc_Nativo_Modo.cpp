// TF_eDoc_Nativo: the group "Gerenciador e-Doc" (emission mode, status of the servers, contingency
// reasons and alert), the EPEC control's timer, the certificate notice, the communication-failure
// panel, the printer box and the user's printing preferences.
#include "edoc/gerenciador/U_eDoc_Nativo.h"
#include "platform/core/ErrorHandler.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/gerenciador/CaixaModoEdoc.h"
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
namespace {

// indexOf gives -1 for a tab that is not in the widget, and the test turns that into false before
// isTabVisible is asked. Visible does not mean current: callers that need the open tab compare
// currentWidget themselves.
bool abaVisivelModo(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    return i >= 0 && paginas->isTabVisible(i);
}

} // namespace

// --- Mode lists and the emission form

void TF_eDoc_Nativo::carregarModosNFe()
{
    // With no NF-e component the state is a null string, so the list is still built and the combo
    // is still filled.
    carregaModos(comboModo, listaModosNFe(spdNFe ? spdNFe->UF() : QString()), Label22, true);
}

void TF_eDoc_Nativo::carregarModosCTe()
{
    // CT-e passes vPermiteContigenciaFSDA as the last argument, where the NF-e and NFC-e loaders
    // pass a fixed true.
    carregaModos(comboModo, listaModosCTe(spdCTe ? spdCTe->UF() : QString()), Label22, vPermiteContigenciaFSDA);
}

void TF_eDoc_Nativo::carregarModosNFCe() { carregaModos(comboModo, listaModosNFCe(), Label22, true); }

void TF_eDoc_Nativo::formaEmissaoNFe(TFormaEmissao& forma) const
{
    // The edoc:: prefix is needed: inside the class the bare name finds this member and hides the
    // free function that reads the combo's text.
    const TFormaEmissao lida = edoc::formaEmissaoNFe(comboModo->currentText());
    forma.codigo = lida.codigo;
    forma.descricao = lida.descricao;
}

// `forma` is written only when an entry is selected and its text is recognised. Otherwise the
// caller's values stay, so alterarModoFacade, which passes a fresh TFormaEmissao, goes on with its
// initial description.
void TF_eDoc_Nativo::formaEmissaoCTe(TFormaEmissao& forma) const
{
    if (comboModo->currentIndex() < 0)
        return;
    if (const auto lida = edoc::formaEmissaoCTe(comboModo->currentText())) {
        forma.codigo = lida->codigo;
        forma.descricao = lida->descricao;
    }
}

// A missing component counts as not in contingency, so false does not prove that a component
// exists.
bool TF_eDoc_Nativo::emContingenciaNFe() const { return spdNFe && spdNFe->ModoOperacao() != moNormal; }

QString TF_eDoc_Base::textoMotivoContingencia() const { return ComboBoxMotivoContingencia->currentText(); }

void TF_eDoc_Base::desabilitarItemModo(QComboBox* combo, int indice, bool desabilitar)
{
    edoc::desabilitarItemModo(combo, indice, desabilitar, vPermiteContigenciaFSDA);
}

// --- The mode box's events

void TF_eDoc_Base::comboModoChange()
{
    // Acts only while FS-DA is not permitted; with the permission on, a change of entry has no
    // effect until the list closes.
    if (!vPermiteContigenciaFSDA)
        aplicaEscolhaModo(comboModo);
}

void TF_eDoc_Base::comboModoCloseUp()
{
    // The refusal comes before the question. The combo goes back to its first entry, the user is
    // warned, and Abort leaves the method, so the mode change is neither asked for nor made.
    if (!vPermiteContigenciaFSDA && entradaFSDAEscolhida(comboModo)) {
        comboModo->setCurrentIndex(0);
        ui::dialogs().warning(kAvisoFSDADesabilitado);
        throw Abort();
    }
    if (ui::dialogs().confirm(kPerguntaMudarModo) == ui::Button::Yes)
        alterarModoFacade();
}

void TF_eDoc_Nativo::alterarModoFacade()
{
    // The order of the tests picks the document. An open and visible MDF-e tab comes first, then
    // CT-e, which abaCTeVisivel accepts even when its tab is not the open one; NF-e is what
    // remains.
    if (PageControl1->currentWidget() == TabSheetMDFe && abaMDFeVisivel()) {
        alterarModoMDFe(formaEmissaoMDFe().descricao);
        return;
    }
    if (abaCTeVisivel()) {
        TFormaEmissao forma;
        formaEmissaoCTe(forma);
        alterarModoCTe(forma.descricao);
        return;
    }
    // Reached when the MDF-e page is current but its tab is hidden. Without this return the choice
    // would be applied to the NF-e component.
    if (PageControl1->currentWidget() == TabSheetMDFe)
        return;
    alterarModoNFe(comboModo->currentText());
    try {
        // HabilitarControleContingenciaEPEC warns and throws Abort when the interval is missing.
        // The NF-e mode has been handled by then, so the abort ends here and does not reach the
        // combo's event.
        HabilitarControleContingenciaEPEC(true);
    } catch (const Abort&) {
    }
}

void TF_eDoc_Nativo::alterarModoNFe(const QString& modo)
{
    try {
        // Thrown inside the try so that a missing component is reported in the same error box as a
        // failure of the change.
        if (!spdNFe)
            throw Error(QStringLiteral("O componente de NF-e não está configurado."));
        // A text that maps to no operation mode leaves the component as it was. Going back to
        // moNormal also clears the selected reason, so an old one is not kept for the next
        // contingency.
        if (const auto novo = modoOperacaoNFe(modo)) {
            spdNFe->SetModoOperacao(*novo);
            if (*novo == moNormal)
                ComboBoxMotivoContingencia->setCurrentIndex(-1);
        }
        // The mode is read back from the component, not taken from the text, so the reason box and
        // the message follow the mode really in force.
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
// One body serves the three components; the function pointer supplies the consult that fits the
// type. Without a component the labels keep their text, and since the consult runs before either
// setText, an exception changes neither label.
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

void TF_eDoc_Nativo::consultarStatusServicoNFe() { mostraSituacoesModo(spdNFe.get(), &edoc::consultarStatusServicoNFe, lblSefaz, lblScan); }

void TF_eDoc_Nativo::consultarStatusServicoCTe() { mostraSituacoesModo(spdCTe.get(), &edoc::consultarStatusServicoCTe, lblSefaz, lblScan); }

void TF_eDoc_Nativo::consultarStatusServicoMDFe() { mostraSituacoesModo(spdMDFe.get(), &edoc::consultarStatusServicoMDFe, lblSefaz, lblScan); }

void TF_eDoc_Nativo::exibirStatusNFCe()
{
    // Only lblSefaz is written for NFC-e; lblScan keeps what an earlier consult left there.
    if (spdNFCe)
        lblSefaz->setText(edoc::exibirStatusNFCe(*spdNFCe));
}

void TF_eDoc_Nativo::atualizarStatusFacade()
{
    // A company whose CODIGO_PAIS_EMPRESA is 5860 leaves before any consult, so its labels, log
    // and timers stay as they are.
    if (core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860)
        return;
    try {
        // The first match wins, and MDF-e needs only a visible tab here, not the open one as in
        // alterarModoFacade. An error from any branch becomes a red line in the log, so a failed
        // refresh opens no message box.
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

void TF_eDoc_Nativo::atualizarStatusNFe()
{
    try {
        // A false answer ends the refresh before the service is consulted, with timer and log
        // untouched.
        if (!iniciaConsultaStatusNFe())
            return;
        consultarStatusServicoNFe();
        // The last day of validity still counts: a certificate that expires today passes. Past
        // that day neither the timer nor the log is touched. In EPEC the timer is stopped; in the
        // other modes it is started and its tick enables btnAtualizaStatus.
        if (spdNFe && core::dataServidor().date() <= spdNFe->GetVencimentoCertificado()) {
            if (spdNFe->ModoOperacao() == moEPEC)
                TimerAtualizaStatus->stop();
            else
                TimerAtualizaStatus->start();
            limparLog();
        }
    } catch (const std::exception& e) {
        // The failure goes up as an Error carrying the same text; atualizarStatusFacade catches it
        // and writes it to the log.
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc_Base::btnAtualizaStatusClick() { atualizarStatusFacade(); }

void TF_eDoc_Base::TimerAtualizaStatusTimer()
{
    // Works once per start: the tick enables the button and stops its own timer, which
    // atualizarStatusNFe starts again.
    btnAtualizaStatus->setEnabled(true);
    TimerAtualizaStatus->stop();
}

void TF_eDoc_Base::TimerStandByTimer()
{
    // Each tick reads the form from the combo anew, so the pending-documents alert follows the
    // mode now selected. HabilitarControleContingenciaEPEC sets the interval and starts or stops
    // this timer.
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    TrataIndicadoresContingencia(forma);
}

// --- The service's status text and mode confirmation

QString TF_eDoc_Base::validarStatus(const QString& retorno)
{
    const StatusServicoEdoc s = lerStatusServico(retorno);
    lblAmbiente->setText(s.ambiente);
    // The index is optional; without it the combo keeps its entry. The reason box is therefore
    // decided afterwards, from the entry the combo ends up with, and shows for any index other
    // than 0.
    if (s.indiceModo)
        comboModo->setCurrentIndex(*s.indiceModo);
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() != 0);
    lblScan->setText(s.scan);
    lblSefaz->setText(s.sefaz);
    return s.modo;
}

void TF_eDoc_Base::validarModo(const QString& retorno) { exibirLog(textoConfirmacaoModo(retorno, delimitador()), Qt::black); }

// --- Contingency reasons, emission form, alert and buttons

void TF_eDoc_Base::carregarMotivosContingencia(const QString& motivos)
{
    // addItems appends, so the old reasons are cleared first. Qt selects the first item added to
    // an empty combo; the -1 undoes that, and textoMotivoContingencia stays empty until the user
    // picks a reason.
    ComboBoxMotivoContingencia->clear();
    ComboBoxMotivoContingencia->addItems(motivosContingencia(motivos));
    ComboBoxMotivoContingencia->setCurrentIndex(-1);
}

void TF_eDoc_Base::setarFormaEmissaoNFe(int id_nota, int forma_emissao)
{
    // The reason is taken from the screen at the moment of the call, so it has to be chosen before
    // the form is recorded.
    edoc::setarFormaEmissaoNFe(id_nota, forma_emissao, textoMotivoContingencia());
}

void TF_eDoc_Base::TrataIndicadoresContingencia(const TFormaEmissao& forma)
{
    if (!Q_Parametros->active())
        reabreParametrosEmpresa(empresaAtual());
    // Leaves the alert as it stands unless the form's code is 1 and the company has the control
    // on. isEmpty is tested before the field, so no value is read from a dataset without rows.
    if (forma.codigo != 1 || Q_Parametros->isEmpty() || Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() != 1)
        return;
    const auto mostra = [this](int quantidade) {
        // With 3 pending notes the label reads "Documentos em Contingência não Autorizados: 3
        // (Transmitir)" and the panel shows; with 0 it is hidden and disabled.
        lblTextoDocumentosPendentes->setText(
            QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)").replace(QLatin1String("%s"), QString::number(quantidade)));
        pnlAlerta->setVisible(quantidade > 0);
        pnlAlerta->setEnabled(quantidade > 0);
    };
    try {
        // If the count fails, the panel is hidden as for zero, so no old number stays on screen,
        // and the exception still reaches the caller.
        mostra(contaNFeContingenciaEPEC(Q_Parametros->fieldByName(QStringLiteral("codigo_empresa")).asFloat()));
    } catch (...) {
        mostra(0);
        throw;
    }
}

void TF_eDoc_Base::habilitarBotoes(bool habilitar, bool extras)
{
    // The second loop must follow the first, as it turns five of the fifteen buttons back on.
    // habilitarBotoes(false, true) leaves just those five usable; with (true, false) all fifteen
    // are on.
    for (QWidget* b : std::initializer_list<QWidget*>{btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenviaEmail, btnExportaXML,
                                                      btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio, btnDocumentos,
                                                      btnTermoCompromisso, btnObservacoesOrdemCompra, btnComprovante})
        b->setEnabled(habilitar);
    if (extras)
        for (QWidget* b : {btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso, btnObservacoesOrdemCompra, btnComprovante})
            b->setEnabled(true);
}

// --- Look-ups

bool TF_eDoc_Base::abaCTeVisivel() const
{
    // The CT-e tab has only to be visible, while the trip tab counts only when it is also the open
    // one.
    return abaVisivelModo(PageControl1, TabSheetCTe) || (abaVisivelModo(PageControl1, TabSheetViagem) && PageControl1->currentWidget() == TabSheetViagem);
}

QString TF_eDoc_Base::modeloDocumentoNFe(double id_nota) const { return edoc::modeloDocumentoNFe(id_nota); }

double TF_eDoc_Base::tipoDocumentoNFe(double id_nota) const { return edoc::tipoDocumentoNFe(id_nota); }

// --- EPEC control, certificate, communication failure

void TF_eDoc_Base::HabilitarControleContingenciaEPEC(bool Habilitar)
{
    if (!Q_Parametros->active())
        reabreParametrosEmpresa(empresaAtual());
    // Without a parameter row both values go in as 0, and controleContingenciaEPEC decides on
    // those.
    const bool temLinha = !Q_Parametros->isEmpty();
    const ControleContingenciaEPEC c =
        controleContingenciaEPEC(temLinha ? Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() : 0,
                                 temLinha ? Q_Parametros->fieldByName(QStringLiteral("controle_epec_intervalo")).asInteger() : 0, Habilitar);
    // The timer is stopped before the warning, so it does not tick while the box is open or after
    // the Abort. Callers must expect that Abort; alterarModoFacade swallows it.
    if (c.semIntervalo) {
        TimerStandBy->stop();
        ui::dialogs().warning(kAvisoIntervaloEPEC);
        throw Abort();
    }
    // The interval is set before start, which uses whatever interval the timer holds at that
    // moment.
    TimerStandBy->setInterval(c.intervaloMs);
    if (c.timerLigado)
        TimerStandBy->start();
    else
        TimerStandBy->stop();
}

void TF_eDoc_Nativo::VerificaVencimentoCertificado(const QString& tipo)
{
    lblInfoCertificado->clear();
    try {
        // Stays empty for an unknown `tipo` or a missing component. That is no error: the notice
        // is then worked out without a date.
        std::optional<QDate> vencimento;
        if (tipo == QLatin1String("cte") && spdCTe)
            vencimento = spdCTe->GetVencimentoCertificado();
        else if (tipo == QLatin1String("mdfe") && spdMDFe)
            vencimento = spdMDFe->GetVencimentoCertificado();
        else if (tipo == QLatin1String("nfe") && spdNFe)
            vencimento = spdNFe->GetVencimentoCertificado();
        // 50 days is the limit used when the parameters are closed or have no row; this method
        // does not reopen them.
        const int limite = Q_Parametros->active() && !Q_Parametros->isEmpty()
                               ? Q_Parametros->fieldByName(QStringLiteral("qtd_dias_notificacao")).asInteger()
                               : 50;
        // The server's date is asked for only when there is an expiry date to compare it with.
        const QDate hoje = vencimento ? core::dataServidor().date() : QDate();
        const AvisoCertificado aviso = avisoVencimentoCertificado(vencimento, hoje, limite);
        lblInfoCertificado->setText(aviso.aviso);
        lblInfoDataCertificado->setText(aviso.data);
        lblInfoDataCertificado->setStyleSheet(aviso.dataVermelha ? QStringLiteral("color: red;") : QString());
        // without a date there is no validity to name
        if (auto* legenda = findChild<QLabel*>(QStringLiteral("lblLegendaDataCertificado")))
            legenda->setVisible(!aviso.data.isEmpty());
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o parâmetro \"caminho do certificado\"!")
                            + QStringLiteral("\r") + exceptionMessage(e));
    }
}

bool TF_eDoc_Base::verificaCertificadoVencido(const QString& retorno)
{
    // Both outcomes set the panel, so a return without the expired text also removes a failure
    // shown earlier and gives the buttons back.
    if (const auto texto = textoCertificadoVencido(retorno)) {
        exibirFalhaComunicacao(true, *texto);
        return true;
    }
    exibirFalhaComunicacao(false, QString());
    return false;
}

void TF_eDoc_Base::exibirFalhaComunicacao(bool mostrar, const QString& texto)
{
    QFont fonte = MemoMensagemFalhaComunicacao->font();
    // Up to 99 characters the text is large, bold and centred; from 100 on it is small and
    // left-aligned. The empty text used for hiding takes the large form.
    if (texto.size() > 99) {
        fonte.setPointSize(8);
        fonte.setBold(false);
        MemoMensagemFalhaComunicacao->setFont(fonte);
        MemoMensagemFalhaComunicacao->setPlainText(texto);
        MemoMensagemFalhaComunicacao->setAlignment(Qt::AlignLeft);
    } else {
        fonte.setPointSize(12);
        fonte.setBold(true);
        MemoMensagemFalhaComunicacao->setFont(fonte);
        MemoMensagemFalhaComunicacao->setPlainText(QStringLiteral("\r\n\r\n") + texto);
        MemoMensagemFalhaComunicacao->setAlignment(Qt::AlignCenter);
    }
    pnlStatusComunicacaoManager->setVisible(mostrar);
    // While the failure shows, the main buttons are off and the five extras stay on; hiding it
    // enables them all. The progress and e-Doc groups are shown only when the panel is not.
    habilitarBotoes(!mostrar, mostrar);
    GroupProgresso->setVisible(!mostrar);
    GroupBoxEdoc->setVisible(!mostrar);
}

// --- Printer and preferences

void TF_eDoc_Nativo::cmbImpressorasCloseUp()
{
    FNomeImpressora = cmbImpressoras->currentText();
    lembraImpressora(FNomeImpressora);
}

void TF_eDoc_Base::abrirPreferenciasUsuario()
{
    db::Query f(QStringLiteral("Data_Base"));
    f.sql() << "SELECT f.id_entidade"
            << "  FROM kavro_rh.funcionario f"
            << " WHERE upper(f.username) = TRIM(USER)";
    f.open();
    // A user with no employee row gets 0, and the preferences are then looked up under that
    // number.
    idEntidadePreferencias = f.eof() ? 0 : f.fieldByName(QStringLiteral("id_entidade")).asFloat();
    // Closed before the parameter changes and opened after it, so the rows belong to the entity
    // just found.
    Q_UsuarioPreferencias->close();
    Q_UsuarioPreferencias->paramByName(QStringLiteral("id_entidade")).setAsFloat(idEntidadePreferencias);
    Q_UsuarioPreferencias->open();
    // Either way the dataset ends in an editing state: a new row when the user has no preferences
    // yet, otherwise the existing one.
    if (Q_UsuarioPreferencias->isEmpty())
        Q_UsuarioPreferencias->insert();
    else
        Q_UsuarioPreferencias->edit();
}

} // namespace kavro::edoc
