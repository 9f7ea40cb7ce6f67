// The NFS-e tab of both managers: opening it on the NFS-e of an IN-list key, the marked rows, the send,
// resolve, status, e-mail, XML, print and preview over the NFS-e road; what differs between the
// managers (their follow-up points, the recording of a cancelled NFS-e) each form gives.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/papeis/RelatorioConferenciaNFSe.h"
#include "platform/core/TempFolder.h"
#include "platform/db/ScopeExit.h"
#include "edoc/gerenciador/dialogos/U_eDocSetaChaveNFSe.h"
#include "edoc/motor/DocumentoNFSe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace kavro::edoc {
namespace {

// A null pointer, a closed query and an open query without rows all count as having no rows, so
// callers can test this and then read fields directly.
bool temLinhasAbaNFSe(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

// A page that is not in the tab widget gives index -1 and is skipped. Hiding leaves the page in
// its place, so a later call can show it again.
void mostraAbaDaNFSe(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// The status box in NFS-e form: the service reports no environment, mode or servers of the city hall.
void caixaStatusNFSe(QLabel* ambiente, QComboBox* modo, QGroupBox* motivo, QLabel* sefaz, QLabel* scan)
{
    ambiente->setText(QStringLiteral("Produção"));
    // An empty mode box is left alone; otherwise its first entry is chosen. In abrirAbaNFSe that
    // entry is Normal, because limitarModosNFSe has just run.
    if (modo->count() > 0)
        modo->setCurrentIndex(0);
    modo->setEnabled(false);
    motivo->setVisible(false);
    sefaz->setText(QStringLiteral("-"));
    scan->setText(QStringLiteral("-"));
}

} // namespace

// Sets up the tab, loads the note, then the parameters of the company, and only then shows the
// form. The parameters have to be open before the certificate check and the contingency reasons,
// which work from them.
void TF_eDoc_Base::abrirAbaNFSe(int id_nota_fiscal)
{
    for (QWidget* aba : {TabSheetMDFe, TabSheetCTe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetViagem, TabSheetNFe})
        mostraAbaDaNFSe(PageControl1, aba, false);
    btnExportaRomaneioExcel->setVisible(false);
    mostraAbaDaNFSe(PageControl1, TabSheetNFSe, true);
    PageControl1->setCurrentWidget(TabSheetNFSe);
    btnComprovante->setVisible(false);

    // The query is closed first so that the new id takes effect: an open query would keep the rows
    // of the note shown before.
    Q_NFSe->close();
    Q_NFSe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    Q_NFSe->open();
    Panel4->setVisible(true);
    // With no row the method ends here, after the tab was switched but before the parameters are
    // opened and the form is displayed.
    if (Q_NFSe->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    abrirParametros();
    reabreParametrosVendas();
    VerificaVencimentoCertificado(QStringLiteral("nfse"));
    // Without a parameter row an empty text is passed on, so no field is read from an empty query.
    carregarMotivosContingencia(Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString());
    if (!utilizaNFe()) {
        layoutFormularioPreImpresso();
    } else {
        Panel1->setVisible(true);
        Pnl_Impressao->setVisible(false);
        resize(width(), 600);
    }
    // the mode box holds only Normal while the NFS-e are managed, and after; the box reads as its
    // status refresh leaves it
    limitarModosNFSe();
    caixaStatusNFSe(lblAmbiente, comboModo, GroupBoxMotivoContingencia, lblSefaz, lblScan);
    exibeModal();
    // The rows are tested again because the query may have been closed or emptied while the form
    // was on display.
    if (temLinhasAbaNFSe(Q_NFSe.get()))
        Q_NFSe->edit();
    limitarModosNFSe();
}

// Adding to an empty QComboBox makes the new item current, so the box reads Normal without an
// index being set.
void TF_eDoc_Base::limitarModosNFSe()
{
    comboModo->clear();
    comboModo->addItem(QStringLiteral("Normal"));
}

// Both conditions count: a visible NFS-e tab the user has left for another page is not the active
// one.
bool TF_eDoc_Base::abaNFSeAtiva() const { return TabSheetNFSeVisible() && PageControl1->currentWidget() == TabSheetNFSe; }

// Carries the marks of the grid to the database through IN-list key 1, then reopens the selection
// query. The returned query belongs to the form and is shared, so the next selection replaces its
// rows; callers must not delete it or keep it across calls.
db::Query* TF_eDoc_Base::selecionarNFSeMarcadas()
{
    // Cleared before the grid is even looked at, so ids of an earlier selection cannot linger.
    // With no grid, no model or no marked row, the key stays empty.
    core::limpaClausulaIn(1);
    if (cxGridNFSe && cxGridNFSe->model() && modeloNFSe_) {
        const LinhasMarcadasGrade linhas = linhasMarcadasGrade(*cxGridNFSe->model(), modeloNFSe_->columnOfField(QStringLiteral("SEL")),
                                                               modeloNFSe_->columnOfField(QStringLiteral("ID_NOTA_FISCAL")), -1);
        for (const QVariant& id : linhas.ids)
            core::insereClausulaIn(1, id.toDouble());
    }
    // The reopening must follow the filling of the key, otherwise the select would run over the
    // previous ids.
    Q_NFeSelecionada->close();
    Q_NFeSelecionada->open();
    return Q_NFeSelecionada.get();
}

// Without an open parameter row the city and the CNPJ are empty texts, while the code of the
// current company is still given.
EmpresaNFSe TF_eDoc_Base::empresaNFSe() const
{
    const bool parametros = temLinhasAbaNFSe(Q_Parametros.get());
    return {parametros ? Q_Parametros->fieldByName(QStringLiteral("cidade")).asString() : QString(),
            parametros ? Q_Parametros->fieldByName(QStringLiteral("cnpj")).asString() : QString(), int(empresaAtual())};
}

// Bundles what the NFS-e road needs from the form: company, log and the steps it calls back.
// Several of the lambdas hold a bare pointer to the form, so the bundle must not outlive it.
PassosNFSe TF_eDoc_Base::passosNFSe()
{
    PassosNFSe c;
    c.empresa = empresaNFSe();
    c.log = progresso();
    QString impressora;
    // The printer stays empty unless there is a preference row whose flag is exactly 1. The value
    // comes from the query, not from a widget.
    if (temLinhasAbaNFSe(Q_UsuarioPreferencias.get()) && Q_UsuarioPreferencias->fieldByName(QStringLiteral("utiliza_impressao_edoc")).asInteger() == 1)
        impressora = Q_UsuarioPreferencias->fieldByName(QStringLiteral("impressora")).asString();
    const QString cidade = c.empresa.cidade;
    // City and printer are captured by value, so the generation uses them as they were when the
    // bundle was built; a later change of preference needs a new bundle.
    c.gerarNFSe = [cidade, impressora](TNFe& nfe) { gerarNFSe(nfe, {cidade, impressora, [](TNFe& n) { incluirEmailNFSe(n); }}); };
    c.atualizarNumeroChave = [this](db::Query& q) { atualizarNumeroChaveNFe(q); };
    c.reselecionar = [this](db::Query& q) { reselecionarNFe(q); };
    c.informaChave = [this](const QString& rps) {
        // When informaChaveNFSe is set it takes the place of the dialog and receives the RPS;
        // otherwise the dialog opens with the RPS already filled in.
        if (informaChaveNFSe) {
            informaChaveNFSe(rps);
            return;
        }
        framework::FormPtr<TF_eDocSetaChaveNFSe> dialogo(framework::makeForm<TF_eDocSetaChaveNFSe>(this));
        dialogo->edNFSe->setText(rps);
        dialogo->ShowModal();
    };
    c.habilitaBotoes = [this](bool habilitar) { habilitarBotoes(habilitar, false); };
    c.cancelada = [this](const core::TRetornoManager& r) { nfseCancelada(r); };
    return c;
}

void TF_eDoc_Base::enviarNFSeFacade(db::Query& selecao)
{
    fachadaNFSe(selecao, QStringLiteral("E"), [this](db::Query& q) {
        rotaNFSe()->enviarLoteNFSe(q);
        exibirLog(QString(), Qt::black);
        // Slips come only after the send has returned: an exception from enviarLoteNFSe skips this
        // step, and fachadaNFSe writes its message to the log.
        acompanhamentosNFSe().processarBoletosPorTipoRemessa(q);
    });
}

// Goes through the same frame as the send, with operation R and without the slip step.
void TF_eDoc_Base::resolverNFSeFacade(db::Query& selecao)
{
    fachadaNFSe(selecao, QStringLiteral("R"), [this](db::Query& q) {
        rotaNFSe()->resolverNFSe(q);
        exibirLog(QString(), Qt::black);
    });
}

// The frame around send and resolve: check, clear the log, run the body, read the selection again.
// A refused check returns before the log is cleared, so earlier messages stay. An Abort goes on to
// the caller, while other standard exceptions end as a red log line, without the reselection and
// without the caller being told.
void TF_eDoc_Base::fachadaNFSe(db::Query& selecao, const QString& operacao, const std::function<void(db::Query&)>& corpo)
{
    try {
        if (!verificaSelecaoEnvioResolucao(operacao))
            return;
        limparLog();
        corpo(selecao);
        reselecionarNFe(selecao);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// The button doubles as a guard: while it is disabled the call does nothing. It is left disabled
// at the end, so further calls return at once until other code enables it.
void TF_eDoc_Base::exibirStatusNFSe()
{
    try {
        if (!btnAtualizaStatus->isEnabled())
            return;
        btnAtualizaStatus->setEnabled(false);
        // The reply is empty because no service was asked on this road.
        verificaCertificadoVencido(QString());
        caixaStatusNFSe(lblAmbiente, comboModo, GroupBoxMotivoContingencia, lblSefaz, lblScan);
        TimerAtualizaStatus->stop();
        // the mode box's change may switch the buttons on again; the refresh stays off for NFS-e
        btnAtualizaStatus->setEnabled(false);
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc_Base::gerenciaReenvioemailsNFSe(db::Query& selecao)
{
    // The resend starts from the first row wherever the cursor stood; gerenciaEnvioemailsNFSe
    // hands the query over at its current position.
    selecao.first();
    rotaNFSe()->gerenciaReenvioemailsNFSe(selecao);
}

void TF_eDoc_Base::gerenciaEnvioemailsNFSe(db::Query& selecao) { rotaNFSe()->gerenciaEnvioemailsNFSe(selecao); }

// The road identifies the note by issue date and number, so both are looked up by id first. An
// unknown id raises an error before the road is called.
void TF_eDoc_Base::exportarXmlNFSe(const QString& caminho, double id_nota_fiscal)
{
    exibirLog(QStringLiteral("Recuperando XML"), Qt::black);
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT data_emissao, numero_documento FROM KAVRO_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :id_nota_fiscal";
    q.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id_nota_fiscal);
    q.open();
    // The cast to an integer keeps a large id readable in the message, where a double could appear
    // in exponent form.
    if (q.isEmpty())
        throw Error(QStringLiteral("NFS-e %1 não encontrada.").arg(qint64(id_nota_fiscal)));
    rotaNFSe()->exportarXmlNFSe(q.fieldByName(QStringLiteral("data_emissao")).asDate(),
                          q.fieldByName(QStringLiteral("numero_documento")).asString(), caminho);
}

// Prints along one of two ways: notes downloaded as PDF and joined into a single print, or each
// note sent straight to the printer. Notes that are not authorized are set aside, on the PDF way
// as ids in the conference key, on the other as numbers for the result message.
void TF_eDoc_Base::imprimeNFSe(db::Query& selecao)
{
    const std::unique_ptr<IRotaNFSe> rota = rotaNFSe();
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        throw Abort();
    }
    selecao.first();
    // The flag of the first row decides for the whole selection; the flag is not read again in the
    // loop.
    const bool estradaPdf = selecao.fieldByName(QStringLiteral("imprime_documento_pdf")).asInteger() != 0;
    QStringList recusadas, pdfs;
    int impressas = 0;
    const QString pasta = estradaPdf ? buscarPastaTemporaria() : QString();
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString numero = selecao.fieldByName(QStringLiteral("numero_documento")).asString();
        const QString serie = selecao.fieldByName(QStringLiteral("serie")).asString();
        const QString chave = selecao.fieldByName(QStringLiteral("chave_acesso")).asString();
        // Situation A is enough, and so is a form of emission other than 1. A note with situation
        // C and form 1 is set aside, while the same situation with form 2 goes on to print.
        const bool autorizada = selecao.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("A")
                             || selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1;
        if (!autorizada) {
            if (estradaPdf)
                core::insereClausulaIn(kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
            else
                recusadas << numero;
            continue;
        }
        if (estradaPdf) {
            // The files are only collected here, so a download that throws leaves nothing printed.
            // On the direct way the notes before the failure have already gone to the printer.
            pdfs << rota->baixarPdfNFSe(numero, serie, chave, pasta);
        } else {
            rota->imprimirNFSe(numero, serie, chave, impressoraNFSe());
            ++impressas;
        }
    }
    // Of three notes with one set aside, two files are joined, one print goes out and the count
    // becomes 2.
    if (!pdfs.isEmpty()) {
        imprimeArquivoEdoc(uneDocumentosEdoc(pdfs, QStringLiteral("Danfe")));
        impressas = int(pdfs.size());
    }
    mostraResultadoImpressao({recusadas, impressas > 0});
}

// Opens the authorized notes as one joined PDF and then hands the others to the conference copy.
// The buttons come back on however the method ends, by return or by exception.
void TF_eDoc_Base::previewNFSe()
{
    habilitarBotoes(false, false);
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    const std::unique_ptr<IRotaNFSe> rota = rotaNFSe();
    // Emptied at the start so that the conference copy holds only notes of this preview.
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    db::Query& selecao = *selecionarNFe();
    if (selecao.isEmpty())
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
    QStringList pdfs;
    try {
        const QString pasta = buscarPastaTemporaria();
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // The exact opposite of the authorized test in imprimeNFSe: both conditions must hold,
            // so a note with a form of emission other than 1 is downloaded whatever its situation.
            const bool conferencia = selecao.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A")
                                  && selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() == 1;
            if (conferencia) {
                core::insereClausulaIn(kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
                continue;
            }
            pdfs << rota->baixarPdfNFSe(selecao.fieldByName(QStringLiteral("numero_documento")).asString(),
                                        selecao.fieldByName(QStringLiteral("serie")).asString(),
                                        selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), pasta);
        }
        // Reached only when each download worked; after a failure the files already fetched are
        // not opened.
        if (!pdfs.isEmpty())
            core::abreArquivo(uneDocumentosEdoc(pdfs, QStringLiteral("Danfe")));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // a failed download ends the walk; the conference copy still follows
        exibirLog(exceptionMessage(e), Qt::red);
    }
    // RelatorioNFSe: the conference copy of the NFS-e of key 5
    selecao.last();
    // Read from the row the cursor was just moved to, and only if there is one.
    const bool cancelada = !selecao.isEmpty() && selecao.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("C");
    db::Query base(QStringLiteral("Data_Base"));
    ConferenciaNFSe c = documentoConferenciaNFSe(base.database(), core::logotipoEmpresa(), kChaveConferenciaEdoc);
    if (c.notas == 0)
        return;
    // The refusal needs situation C together with a zero flag; with any other flag value the
    // conference copy goes on. It comes after the count test, so no warning appears when there is
    // nothing to show.
    if (cancelada && selecao.fieldByName(QStringLiteral("nfe_tarja_cancelada")).asInteger() == 0) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        throw Abort();
    }
    // The document is moved out, so it must not be used after this call. Without a receiver
    // nothing is shown.
    if (saidaConferencia)
        saidaConferencia(std::move(c.documento), false);
}

} // namespace kavro::edoc
