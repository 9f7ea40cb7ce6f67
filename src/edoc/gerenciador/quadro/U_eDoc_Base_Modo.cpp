// TF_eDoc_Base: the group "Gerenciador e-Doc" (emission mode box, status timers, contingency
// indicators and reasons, the EPEC control), the certificate check, the communication-failure panel and
// the user's printing preferences.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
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

// Keeps the emission-mode group in step with the fiscal-document service. The mode box is filled
// from the lists of rotaStatus(), its index and text are translated back into an emission form,
// and the service's status text sets the box and labels in return. The EPEC settings in
// Q_Parametros drive a timer that refreshes the pending-documents alert. Certificate and
// communication failures swap the normal groups for a message panel and switch the action buttons
// through habilitarBotoes().
bool abaVisivelModo(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    // indexOf() gives -1 for a page that is not in the widget, which counts as not visible.
    return i >= 0 && paginas->isTabVisible(i);
}

} // namespace

// --- Mode lists, the emission form and the contingency over the status road

namespace {

// Two ways to fill the box: carregaModos() also receives the contingency label, while the branch
// for primeiraEscolhida fills the box itself and leaves that label alone.
void carregaModosDaRota(QComboBox* comboModo, const ModosEmissaoEdoc& m, QLabel* rotuloContingencia, bool permiteFSDA)
{
    if (!m.primeiraEscolhida) {
        carregaModos(comboModo, m.lista, rotuloContingencia, permiteFSDA);
        return;
    }
    comboModo->clear();
    // Adding items to an emptied box makes Qt select the first one, so no explicit
    // setCurrentIndex(0) is needed here.
    comboModo->addItems(m.lista.modos);
    desabilitarItemModo(comboModo, m.lista.indiceFSDA, !permiteFSDA, permiteFSDA);
}

} // namespace

// --- Status consults

void TF_eDoc_Base::carregarModosNFe() { carregaModosDaRota(comboModo, rotaStatus()->modosNFe(), Label22, vPermiteContigenciaFSDA); }

void TF_eDoc_Base::carregarModosCTe() { carregaModosDaRota(comboModo, rotaStatus()->modosCTe(), Label22, vPermiteContigenciaFSDA); }

// Only the code and the description are copied, so whatever else the caller keeps in forma
// survives.
void TF_eDoc_Base::formaEmissaoNFe(TFormaEmissao& forma) const
{
    const TFormaEmissao lida = rotaStatus()->formaEmissaoNFe(comboModo->currentIndex(), comboModo->currentText());
    forma.codigo = lida.codigo;
    forma.descricao = lida.descricao;
}

// When the box entry yields no form, forma stays exactly as the caller passed it, so it must hold
// a meaningful value beforehand.
void TF_eDoc_Base::formaEmissaoCTe(TFormaEmissao& forma) const
{
    if (const auto lida = rotaStatus()->formaEmissaoCTe(comboModo->currentIndex(), comboModo->currentText())) {
        forma.codigo = lida->codigo;
        forma.descricao = lida->descricao;
    }
}

bool TF_eDoc_Base::emContingenciaNFe() const { return rotaStatus()->emContingenciaNFe(comboModo->currentIndex()); }

bool TF_eDoc_Base::emContingenciaCTe() const { return rotaStatus()->emContingenciaCTe(comboModo->currentIndex()); }

QString TF_eDoc_Base::textoMotivoContingencia() const { return ComboBoxMotivoContingencia->currentText(); }

void TF_eDoc_Base::desabilitarItemModo(QComboBox* combo, int indice, bool desabilitar)
{
    // The namespace must be spelled out: inside the class, the unqualified name would find this
    // method and not the free function.
    edoc::desabilitarItemModo(combo, indice, desabilitar, vPermiteContigenciaFSDA);
}

// --- The mode box's events

void TF_eDoc_Base::comboModoChange()
{
    if (!vPermiteContigenciaFSDA)
        aplicaEscolhaModo(comboModo);
}

void TF_eDoc_Base::comboModoCloseUp()
{
    // A forbidden FSDA entry puts the box back on its first item, and the Abort keeps the question
    // and the mode change below from running.
    if (!vPermiteContigenciaFSDA && entradaFSDAEscolhida(comboModo)) {
        comboModo->setCurrentIndex(0);
        ui::dialogs().warning(kAvisoFSDADesabilitado);
        throw Abort();
    }
    if (ui::dialogs().confirm(kPerguntaMudarModo) == ui::Button::Yes)
        alterarModoFacade();
}

void TF_eDoc_Base::btnAtualizaStatusClick() { atualizarStatusFacade(); }

// Works as a one-shot: the first tick gives the refresh button back and stops the timer.
void TF_eDoc_Base::TimerAtualizaStatusTimer()
{
    btnAtualizaStatus->setEnabled(true);
    TimerAtualizaStatus->stop();
}

// The form is read from the mode box again on each tick, so a mode changed between ticks is taken
// into account.
void TF_eDoc_Base::TimerStandByTimer()
{
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    TrataIndicadoresContingencia(forma);
}

// --- The service's status text and mode confirmation

QString TF_eDoc_Base::validarStatus(const QString& retorno)
{
    const StatusServicoEdoc s = lerStatusServico(retorno);
    lblAmbiente->setText(s.ambiente);
    // A status text without a mode index leaves the user's current entry in the box.
    if (s.indiceModo)
        comboModo->setCurrentIndex(*s.indiceModo);
    // Has to follow the index update, since visibility depends on it: index 0 hides the
    // contingency reasons, any other index shows them.
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() != 0);
    lblScan->setText(s.scan);
    lblSefaz->setText(s.sefaz);
    return s.modo;
}

void TF_eDoc_Base::validarModo(const QString& retorno) { exibirLog(textoConfirmacaoModo(retorno, delimitador()), Qt::black); }

// --- Contingency reasons, emission form, alert and buttons

void TF_eDoc_Base::carregarMotivosContingencia(const QString& motivos)
{
    ComboBoxMotivoContingencia->clear();
    ComboBoxMotivoContingencia->addItems(motivosContingencia(motivos));
    // addItems() would leave the first reason selected; -1 makes textoMotivoContingencia() return
    // an empty text until the user picks one.
    ComboBoxMotivoContingencia->setCurrentIndex(-1);
}

void TF_eDoc_Base::setarFormaEmissaoNFe(int id_nota, int forma_emissao)
{
    edoc::setarFormaEmissaoNFe(id_nota, forma_emissao, textoMotivoContingencia());
}

void TF_eDoc_Base::TrataIndicadoresContingencia(const TFormaEmissao& forma)
{
    if (!Q_Parametros->active())
        reabreParametrosEmpresa(empresaAtual());
    // The alert is updated only for form code 1 with the EPEC control set to 1. In other cases the
    // panel keeps its present state; it is not hidden here.
    if (forma.codigo != 1 || Q_Parametros->isEmpty() || Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() != 1)
        return;
    const auto mostra = [this](int quantidade) {
        // A count of 3 reads "Documentos em Contingência não Autorizados: 3 (Transmitir)" and
        // shows the panel; a count of 0 hides and disables it.
        lblTextoDocumentosPendentes->setText(
            QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)").replace(QLatin1String("%s"), QString::number(quantidade)));
        pnlAlerta->setVisible(quantidade > 0);
        pnlAlerta->setEnabled(quantidade > 0);
    };
    try {
        mostra(contaNFeContingenciaEPEC(Q_Parametros->fieldByName(QStringLiteral("codigo_empresa")).asFloat()));
    } catch (...) {
        // A failed count is shown as 0, so an old number does not stay on the alert, and the error
        // still reaches the caller.
        mostra(0);
        throw;
    }
}

// The second flag overrides the first for five buttons. With (false, true) the first loop disables
// all the listed buttons and the second enables those five again; with (true, false) and (true,
// true) the result is the same.
void TF_eDoc_Base::habilitarBotoes(bool habilitar, bool extras)
{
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
    // The CT-e page counts as soon as it is visible, but the trip page only when it is also the
    // current one.
    return abaVisivelModo(PageControl1, TabSheetCTe) || (abaVisivelModo(PageControl1, TabSheetViagem) && PageControl1->currentWidget() == TabSheetViagem);
}

QString TF_eDoc_Base::modeloDocumentoNFe(double id_nota) const { return edoc::modeloDocumentoNFe(id_nota); }

double TF_eDoc_Base::tipoDocumentoNFe(double id_nota) const { return edoc::tipoDocumentoNFe(id_nota); }

// --- EPEC control, certificate, communication failure

void TF_eDoc_Base::HabilitarControleContingenciaEPEC(bool Habilitar)
{
    if (!Q_Parametros->active())
        reabreParametrosEmpresa(empresaAtual());
    const bool temLinha = !Q_Parametros->isEmpty();
    // With no parameter row both settings go in as 0, since there is no field value to read.
    const ControleContingenciaEPEC c =
        controleContingenciaEPEC(temLinha ? Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() : 0,
                                 temLinha ? Q_Parametros->fieldByName(QStringLiteral("controle_epec_intervalo")).asInteger() : 0, Habilitar);
    if (c.semIntervalo) {
        // The timer is stopped before the warning, so no tick at an earlier interval follows a
        // refused configuration.
        TimerStandBy->stop();
        ui::dialogs().warning(kAvisoIntervaloEPEC);
        throw Abort();
    }
    TimerStandBy->setInterval(c.intervaloMs);
    if (c.timerLigado)
        TimerStandBy->start();
    else
        TimerStandBy->stop();
}

void TF_eDoc_Base::VerificaVencimentoCertificado(const QString& tipo)
{
    lblInfoCertificado->clear();
    const AvisoCertificadoEdoc a = rotaStatus()->avisoCertificado(tipo);
    lblInfoCertificado->setText(a.aviso);
    // The date and its colour are optional: when absent, the label keeps its previous text or
    // style. A colour flag that is present but false clears an earlier red.
    if (a.data) {
        lblInfoDataCertificado->setText(*a.data);
        // without a date there is no validity to name
        if (auto* legenda = findChild<QLabel*>(QStringLiteral("lblLegendaDataCertificado")))
            legenda->setVisible(!a.data->isEmpty());
    }
    if (a.dataVermelha)
        lblInfoDataCertificado->setStyleSheet(*a.dataVermelha ? QStringLiteral("color: red;") : QString());
    // Shown last, so the labels already hold the new state while the error box is open.
    if (!a.falha.isEmpty())
        ui::dialogs().error(a.falha);
}

// Does more than answer: it shows the failure panel for an expired certificate and hides it
// otherwise, which also changes the buttons and groups. It also serves as the callback of
// ConsultarStatusNFeParametros().
bool TF_eDoc_Base::verificaCertificadoVencido(const QString& retorno)
{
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
    // Long messages get a small font so that more fits: 99 characters still use 12-point bold, 100
    // switch to 8-point regular.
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
    // Showing a failure calls (false, true), which blocks the service actions but keeps the five
    // extra buttons usable; hiding it calls (true, false), which enables them all.
    habilitarBotoes(!mostrar, mostrar);
    GroupProgresso->setVisible(!mostrar);
    GroupBoxEdoc->setVisible(!mostrar);
}

void TF_eDoc_Base::abrirPreferenciasUsuario()
{
    db::Query f(QStringLiteral("Data_Base"));
    // The employee is found through the login of the database session. The column is put in upper
    // case for the comparison, so the case in which the username was stored does not matter.
    f.sql() << "SELECT f.id_entidade"
            << "  FROM kavro_rh.funcionario f"
            << " WHERE upper(f.username) = TRIM(USER)";
    f.open();
    // A login with no employee row gives 0, and the preferences are then looked up under that id.
    idEntidadePreferencias = f.eof() ? 0 : f.fieldByName(QStringLiteral("id_entidade")).asFloat();
    // The dataset has to be closed and opened again for the new parameter value to take effect.
    Q_UsuarioPreferencias->close();
    Q_UsuarioPreferencias->paramByName(QStringLiteral("id_entidade")).setAsFloat(idEntidadePreferencias);
    Q_UsuarioPreferencias->open();
    // Leaves the dataset in insert or edit state, ready for changes; nothing is posted here, so
    // the caller must post or cancel.
    if (Q_UsuarioPreferencias->isEmpty())
        Q_UsuarioPreferencias->insert();
    else
        Q_UsuarioPreferencias->edit();
}

} // namespace kavro::edoc
