// TF_eDoc_Base: the CT-e and trip lists, the CT-e selection, the cancellation facade of CT-e and the
// undo of CT-e invoicing on the trip tab, the e-mail facade of CT-e.
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"
#include "framework/widgets/TitulosGrade.h"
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

namespace {

// Fills the CT-e and trip grids, turns their marked rows into a selection and runs cancellation,
// undo of invoicing and e-mail on it. ligaCTe has to come first, since it sets the SQL of the
// queries and builds the models that selecionarCTe reads later. The marks live in the SEL column;
// selecionarCTe stores their ids and reopens Q_CTeSelecionado, the shared query the actions check
// and walk. The trip query starts with a general SQL and gets one bound to a load list once
// verificarViagemRomaneio finds a trip. Pages are shown or hidden by widget, and a page that is
// not in the tab control is ignored.
void mostraAbaCTe(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// A page outside the tab control has index -1, for which Qt answers false.
bool abaVisivelCTe(const QTabWidget* paginas, QWidget* aba) { return paginas->isTabVisible(paginas->indexOf(aba)); }

// Returns the source model, not the proxy the view shows, because callers need columnOfField. Both
// objects belong to dono and are freed with it.
db::DatasetModel* gradeCTe(QObject* dono, QTableView* view, db::Query* lista, std::vector<db::DatasetColumn> colunas)
{
    auto* modelo = new db::DatasetModel(lista, dono);
    modelo->setColumns(std::move(colunas));
    auto* proxy = new QSortFilterProxyModel(dono);
    proxy->setSourceModel(modelo);
    // Sorting compares the edit data instead of the displayed text; as text, "10.00" would come
    // before "9.00".
    proxy->setSortRole(Qt::EditRole);
    view->setModel(proxy);
    view->setSortingEnabled(true);
    // the list's long titles on two lines (the same words) and no row numbers: its columns side by side
    view->verticalHeader()->hide();
    framework::colunasInteirasLadoALado(view);
    return modelo;
}

} // namespace

void TF_eDoc_Base::ligaCTe()
{
    cxGridCTe = findChild<QTableView*>(QStringLiteral("cxGridCTe"));
    cxGridViagem = findChild<QTableView*>(QStringLiteral("cxGridViagem"));
    Q_Cte->sql().clear();
    Q_Cte->sql() << sqlGerenciadorCTe();
    Q_Cte->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_Cte, true);
    Q_Viagem->sql().clear();
    Q_Viagem->sql() << sqlGerenciadorViagem();
    Q_Viagem->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_Viagem, false);
    // This SQL is set once; later selections only close and reopen the query to pick up new ids.
    Q_CTeSelecionado = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    Q_CTeSelecionado->sql() << sqlCTeSelecionado();
    // Q_CteAfterOpen, Q_ViagemAfterOpen
    const auto formatos = [](const QStringList& campos) {
        // The field names are captured by copy because the handler runs at each open, long after
        // ligaCTe has returned. Fields the result lacks are skipped, which matters for Q_Viagem,
        // whose SQL is replaced later.
        return [campos](db::Query& q) {
            for (const QString& c : campos)
                if (db::Field* f = q.findField(c))
                    f->displayFormat = QStringLiteral("#,0.00");
            chaveEmBlocos(q);
            situacaoEmMaiusculas(q);
        };
    };
    Q_Cte->afterOpen = formatos({QStringLiteral("VALOR_PREST_SERVICO_TOTAL"), QStringLiteral("VALOR_PRESTACAO_SERVICO_TOTAL"),
                                 QStringLiteral("VALOR_TOTAL_CARGA")});
    Q_Viagem->afterOpen = formatos({QStringLiteral("VALOR_TOTAL_CARGA"), QStringLiteral("VALOR_PRESTACAO_SERVICO_TOTAL")});

    db::DatasetColumn sel(QStringLiteral("SEL"), QStringLiteral(" "), 24);
    sel.checkBox = true;
    // findChild gives null when the form has no such grid; the model is then not built here, and
    // selecionarCTe checks for that.
    if (cxGridCTe)
        modeloCTe_ = gradeCTe(this, cxGridCTe, Q_Cte.get(),
                              {sel, {"NUMERO_DOCUMENTO", "Documento"}, {"SERIE", "Série"}, {"DESCRICAO_TIPO_CTE", "Tipo"},
                               {"SITUACAO_NOTA", "Situação"}, {"MODO", "Modo"}, {"NOME", "Emitente"}, {"DATA_EMISSAO", "Data\nEmissão"},
                               {"VALOR_PRESTACAO_SERVICO_TOTAL", "Valor"}, {"NUMERO_AVERBACAO", "Averbação"},
                               {"SITUACAO_AVERBACAO", "Sit.\nAverbação"}, {"PROTOCOLO", "Protocolo"}, {"CHAVE_ACESSO", "Chave de Acesso"},
                               {"ID_CTE", "ID"}});
    if (cxGridViagem)
        modeloViagem_ = gradeCTe(this, cxGridViagem, Q_Viagem.get(),
                                 {sel, {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"NUMERO_DOCUMENTO", "Documento"},
                                  {"SITUACAO_NOTA", "Situação"}, {"MODO", "Modo"}, {"CATEGORIA", "Categoria"},
                                  {"NOME_DESTINATARIO", "Destinatário"}, {"DATA_EMISSAO", "Data\nEmissão"},
                                  {"VALOR_TOTAL_CARGA", "Valor\nCarga"}, {"VALOR_PRESTACAO_SERVICO_TOTAL", "Valor\nPrestação"},
                                  {"NUMERO_AVERBACAO", "Averbação"}, {"CHAVE_ACESSO", "Chave de Acesso"}, {"ID_CTE", "ID"}});
    // The button is made in code and needs a layout to sit in. The tab owns it, so it is deleted
    // with the tab.
    if (TabSheetViagem && TabSheetViagem->layout()) {
        btnDesfazerFaturamentoCTe = new QPushButton(QStringLiteral("Desfazer Manifestação"), TabSheetViagem);
        btnDesfazerFaturamentoCTe->setObjectName(QStringLiteral("btnDesfazerFaturamentoCTe"));
        TabSheetViagem->layout()->addWidget(btnDesfazerFaturamentoCTe);
        ui::connectGuarded(btnDesfazerFaturamentoCTe, &QPushButton::clicked, this, [this] { btnDesfazerFaturamentoCTeClick(); });
    }
}

// Returns false, after a warning, when the list has no rows; the tab and button changes made
// before that stay in force.
bool TF_eDoc_Base::abreListaCTe(bool viagem)
{
    QWidget* aba = viagem ? TabSheetViagem : TabSheetCTe;
    for (QWidget* outra : {TabSheetDFe, TabSheetMDFe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetNFe, TabSheetViagem, TabSheetCTe})
        if (outra != aba)
            mostraAbaCTe(PageControl1, outra, false);
    mostraAbaCTe(PageControl1, aba, true);
    // Only the CT-e page is brought to the front here; for the trip the page is made visible but
    // not current.
    if (!viagem)
        PageControl1->setCurrentWidget(TabSheetCTe);
    for (QWidget* w : std::initializer_list<QWidget*>{btnExportaRomaneioExcel, btnCertificados, btnTermoCompromisso, btnComprovante})
        w->setVisible(false);
    Panel4->setVisible(true);
    btnDocumentos->setVisible(true);
    LblDanfeDacte->setText(QStringLiteral("DACTE"));

    db::Query& lista = viagem ? *Q_Viagem : *Q_Cte;
    // Closing first makes the open run the query again, so the list shows the present state of the
    // documents.
    lista.close();
    lista.open();
    if (lista.isEmpty()) {
        ui::dialogs().warning(viagem ? QStringLiteral("Nenhum documento eletrônico a ser gerenciado")
                                     : QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return false;
    }
    return true;
}

// --- The trip of a load list

void TF_eDoc_Base::verificarViagemRomaneio(int sequencial_romaneio)
{
    const double viagem = viagemDoRomaneioCTe(sequencial_romaneio);
    if (viagem <= 0)
        return;   // a load list without CT-e leaves the trip as it was
    // The load list number kept here is what configurarAbaViagem tests and binds when it reopens
    // the trip. It is above zero only after a trip was found, and habilitaEdoc_Nfe_Cte then puts
    // the matching SQL in place.
    v_id_viagem_romaneio = int(viagem);
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

// Replaces the SQL set by ligaCTe with one that takes the parameter sequencial_romaneio, so the
// parameter can be bound only after the new text is in. An empty result leaves the tab's
// visibility as it was.
void TF_eDoc_Base::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    Q_Viagem->close();
    Q_Viagem->sql().clear();
    Q_Viagem->sql() << sqlViagemCteNfe();
    Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    Q_Viagem->open();
    if (!Q_Viagem->isEmpty())
        mostraAbaCTe(PageControl1, TabSheetViagem, true);
}

bool TF_eDoc_Base::configurarAbaViagem()
{
    // Without a stored load list the query is used as it stands, for instance as abreListaCTe
    // opened it.
    if (v_sequencial_romaneio_viagem > 0) {
        Q_Viagem->close();
        Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(v_sequencial_romaneio_viagem);
        Q_Viagem->open();
    }
    // Leaves before any button is touched. The rows are also needed further down, where the
    // issuer's company is read from the current one.
    if (!Q_Viagem->active() || Q_Viagem->isEmpty())
        return false;
    for (QWidget* b : {btnDocumentos, btnPreview, btnExportaXML, btnInutiliza})
        b->setVisible(true);
    for (QWidget* b : {btnComprovante, btnTermoCompromisso, btnEncerra, btnCertificados})
        b->setVisible(false);
    LblDanfeDacte->setText(QStringLiteral("DACTE"));
    LblDanfeDacte->move(273, LblDanfeDacte->y());
    // the parameters of the trip's issuer: the company of its CT-e
    reabreParametrosEmpresa(Q_Viagem->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    carregarModosCTe();
    comboModo->setCurrentIndex(0);
    GroupBoxMotivoContingencia->setVisible(emContingenciaCTe());
    return true;
}

db::Query* TF_eDoc_Base::selecionarCTe()
{
    // Ids of an earlier selection are cleared first; otherwise they would mix with the new ones.
    limpaSelecaoEdoc();
    // The choice goes by which tab is visible, not by which is current: when the CT-e tab is
    // hidden, the trip grid is read.
    const bool naCTe = abaVisivelCTe(PageControl1, TabSheetCTe);
    QTableView* grade = naCTe ? cxGridCTe : cxGridViagem;
    db::DatasetModel* modelo = naCTe ? modeloCTe_ : modeloViagem_;
    // Marks are read through the view's proxy, while the column numbers come from the source
    // model; this holds because the sorting proxy keeps the column order. Without a grid or model
    // no ids are added.
    if (grade && modelo && grade->model())
        insereSelecaoEdoc(linhasMarcadasGrade(*grade->model(), modelo->columnOfField(QStringLiteral("SEL")),
                                              modelo->columnOfField(QStringLiteral("ID_CTE")))
                              .ids);
    // The form keeps ownership of the query and returns the same object each time, so a pointer
    // from an earlier call also sees the new selection.
    Q_CTeSelecionado->close();
    Q_CTeSelecionado->open();
    return Q_CTeSelecionado.get();
}

void TF_eDoc_Base::reselecionarCTe(db::Query& selecao) { remarcaListaAtual(selecao, QStringLiteral("id_cte")); }

void TF_eDoc_Base::cancelarCTeFacade()
{
    // The destructor enables the buttons again on every way out, including an abort, a "no" to the
    // question or a logged failure.
    struct Reabilita {
        TF_eDoc_Base& form;
        ~Reabilita() { form.habilitarBotoes(true, false); }
    } reabilita{*this};
    db::Query* selecao = nullptr;
    try {
        selecao = selecionarCTe();
        selecao->first();
        TFormaEmissao forma;
        formaEmissaoNFe(forma);
        verificaSelecaoCancelamentoCTe(*selecao, int(forma.codigo));
    } catch (const Abort&) {
        // A refused selection ends here, before the question is asked and before the dialog is
        // made.
        return;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?")))
        return;
    reabreParametrosVendas();
    selecao->first();
    // Held outside the try block so that the dialog lives until the function ends, through the
    // whole cancellation and the logging of a failure.
    const std::shared_ptr<void> dialogo = abreDialogoCancelamentoCTe();
    try {
        limparLog();
        // The form keeps these data between runs, so a justification or confirmation from the
        // previous cancellation must not reach this one.
        dadosCancelamentoNFe.justificativa.clear();
        dadosCancelamentoNFe.cancelamento_nota = false;
        habilitarBotoes(false, false);
        cancelarCTeSelecionados(*selecao);
        // the insurance reads the states the cancellation left
        selecao->close();
        selecao->open();
        averbarCTeCancelados(*selecao);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // Abort is caught before this handler and ends without a log entry; other standard
        // exceptions are logged after an empty line.
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
        reselecionarCTe(*selecao);
    }
}

void TF_eDoc_Base::cancelarCTeSelecionados(db::Query& selecao)
{
    // The flow receives the route by reference, so the route must be held here until
    // cancelarSelecao has returned.
    const std::unique_ptr<IRotaCTe> rota = rotaCTe();
    PassosFluxoCTe passos;
    passos.log = progresso();
    // The flow gets a pointer to the form's own cancellation data, so what is written there, by
    // the dialog or by the flow, is seen by both sides.
    FluxoCTe(*rota, std::move(passos))
        .cancelarSelecao(selecao, &dadosCancelamentoNFe, [this] { dialogoCancelamentoCTe(); }, [this](db::Query& q) { reselecionarCTe(q); });
}

void TF_eDoc_Base::btnDesfazerFaturamentoCTeClick()
{
    verificaPermissaoFaturarCte();
    db::Query* selecao = selecionarCTe();
    verificaSelecaoFaturamento(*selecao);
    // A "no" throws while the buttons are still enabled, so there is nothing to restore.
    if (!ui::dialogs().ask(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?")))
        throw Abort();
    habilitarBotoes(false, false);
    // Read before the walk below, which may run over this same list and leave it past its last
    // row. A closed or empty trip list gives 0.
    const double viagem = Q_Viagem->active() && !Q_Viagem->isEmpty() ? Q_Viagem->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asFloat() : 0;
    // the marked rows of the visible list, as they stand there
    QVariantList ids;
    // The ids are collected first and the undo runs afterwards, so the list is not being walked
    // while documents change. With rows 10, 11 and 12 and marks on 10 and 12, ids holds 10 and 12.
    if (db::Query* lista = datasetAtual())
        for (lista->first(); !lista->eof(); lista->next())
            if (lista->fieldByName(QStringLiteral("SEL")).asInteger() == 1)
                ids << lista->fieldByName(QStringLiteral("ID_CTE")).value();
    for (const QVariant& id : std::as_const(ids)) {
        try {
            // One call per document: if the second of three fails, the first has already been
            // processed and the third is not tried.
            desfazerFaturamentoCTe(viagem, db::convert::toFloat(id));
        } catch (...) {
            // This catches Abort as well, enables the buttons and restores the selection; the bare
            // throw then passes the original exception on to the caller.
            habilitarBotoes(true, false);
            reselecionarCTe(*selecionarCTe());
            throw;
        }
    }
    ui::dialogs().information(QStringLiteral("Processamento Concluído!"));
    reselecionarNFe(*selecionarNFe());
    habilitarBotoes(true, false);
}

void TF_eDoc_Base::desfazerFaturamentoCTe(double id_viagem, double id_cte)
{
    // The namespace prefix is required, since the member of the same name would otherwise hide the
    // free function. The third argument is 0 when no load list is open.
    edoc::desfazerFaturamentoCTe(id_viagem, id_cte,
                                 Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat() : 0);
}

void TF_eDoc_Base::reenviarEmailCTeFacade()
{
    db::Query* selecao = selecionarCTe();
    selecao->first();
    // The check runs before the question, so a selection it rejects with an exception never
    // reaches the user's confirmation.
    verificaSelecaoReenviarEmailCTe(*selecao, false);
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da CTe?")) != ui::Button::Yes)
        return;
    limparLog();
    habilitarBotoes(false, false);
    // Selecting again reads the marks as they stand after the answer and reopens the query for the
    // sending.
    reenviaEmailsCTe(*selecionarCTe());
}

} // namespace kavro::edoc
