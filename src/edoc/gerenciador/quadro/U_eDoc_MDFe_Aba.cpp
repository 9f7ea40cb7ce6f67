// TF_eDoc_Base: the MDF-e tab both managers share: its grid over Q_MDFe (the manifests of IN-list key
// 16, or of a load list or trip), the selection and its marks, the mode box's two entries, the
// observations of a manifest in typing, the reselection after an action, and the manifests of the trip
// or load list under the cursor. Each form adds its own roads (the component's, the service's).
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/motor/ListasMDFe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/SelecaoMDFe.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/TitulosGrade.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_eDoc_Base.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// A page that is not in the tab widget has index -1 and is left alone.
void mostraAbaListaMDFe(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// The grid's current row moves its list (through the sorting proxy), so that the list's scroll runs.
void seguirLinhaGradeAbaMDFe(QObject* dono, QTableView* grade, db::Query* lista)
{
    // A grid has a selection model once its model is set, so this must be called after that.
    // Setting another model later replaces the selection model and this link no longer fires.
    if (!grade || !grade->selectionModel() || !lista)
        return;
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(grade->model());
    ui::connectGuarded(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, dono, [proxy, lista](const QModelIndex& atual) {
        if (!atual.isValid() || !lista->active())
            return;
        // With a sorted grid the row on screen is not the row in the list: the top line may be the
        // list's fifth record, which maps to 4.
        const int linha = proxy ? proxy->mapToSource(atual).row() : atual.row();
        // recNo counts from 1 and the mapped row from 0. Row 4 with recNo 5 is already the current
        // record, so the list is not moved and its scroll handlers do not run again.
        if (linha >= 0 && linha != lista->recNo() - 1)
            lista->moveTo(linha);
    });
}

// A scroll handler after the one the list had.
void encadeiaRolagemAbaMDFe(db::Query& lista, std::function<void(db::Query&)> depois)
{
    // The earlier handler is copied before being replaced and runs first. Chaining the same
    // handler twice would make it run twice per scroll.
    db::Query::Event antes = lista.afterScroll;
    lista.afterScroll = [antes = std::move(antes), depois = std::move(depois)](db::Query& q) {
        if (antes)
            antes(q);
        depois(q);
    };
}

QPushButton* botaoAbaMDFe(QWidget* aba, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, aba);
    b->setObjectName(nome);
    // The tab owns the button in any case, but it is placed only when the tab has a vertical
    // layout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(aba->layout()))
        layout->addWidget(b);
    return b;
}

} // namespace

void TF_eDoc_Base::ligaMDFe()
{
    cxGridMDFe = ui_->cxGridMDFe;
    // The selection has its own query, so opening it does not move or reload the list shown in the
    // grid.
    Q_MDFeSelecionado = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    preparaListaMDFe(*Q_MDFeSelecionado);
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlListaMDFe();
    // the marks are written in the list's rows only
    Q_MDFe->setCachedUpdates(true);
    preparaListaMDFe(*Q_MDFe);
    // This runs at each opening of Q_MDFe, also when habilitaEdocViagem has put other SQL in it,
    // so the key and the status text look the same from either source. A handler set earlier still
    // runs first.
    Q_MDFe->afterOpen = [antes = Q_MDFe->afterOpen](db::Query& q) {
        if (antes)
            antes(q);
        chaveEmBlocos(q);
        situacaoEmMaiusculas(q, QStringLiteral("DESCRICAO_SITUACAO"));
    };
    modeloMDFe_ = new db::DatasetModel(Q_MDFe.get(), this);
    db::DatasetColumn sel(QStringLiteral("SEL"), QStringLiteral(" "), 24);
    sel.checkBox = true;
    const db::DatasetColumn id(QStringLiteral("ID_MDFE"), QStringLiteral("MDFe"));
    const db::DatasetColumn emitente(QStringLiteral("EMITENTE_ID_ENTIDADE"), QStringLiteral("Emitente"));
    // ID_MDFE and EMITENTE_ID_ENTIDADE are model columns although they are hidden below:
    // selecionarMDFe reads the ids of the marked rows through the model.
    modeloMDFe_->setColumns({sel, {"MODELO_CODIGO_DOCUMENTO", "Mod"}, {"ESPECIE", "Esp"}, {"SERIE", "Série"}, {"NUMERO_MDFE", "Documento"}, id,
                             {"DESCRICAO_SITUACAO", "Situação"}, {"MODO", "Modo"}, {"DESCRICAO_TIPO_EMITENTE", "Tipo MDFe"}, emitente,
                             {"EMITENTE_NOME", "Emitente"}, {"PLACA", "Placa"}, {"DATA_EMISSAO", "Emissão"},
                             {"TOTAL_VALOR_MERCADORIA_TRANSP", "Valor\nCarga"}, {"USUARIO_CRIACAO", "Usuário\nCriação"},
                             {"TOTAL_QUANTIDADE_DOC", "Qtd\nDoc."}, {"USUARIO_CANCELAMENTO", "Usuário\nCancelamento"},
                             {"DATA_CANCELAMENTO", "Data\nCancelamento"}, {"CHAVE_ACESSO", "Chave Acesso"}});
    gradeMDFe_ = new QSortFilterProxyModel(this);
    gradeMDFe_->setSourceModel(modeloMDFe_);
    // Sorting compares the EditRole data, not the text displayed.
    gradeMDFe_->setSortRole(Qt::EditRole);
    cxGridMDFe->setModel(gradeMDFe_);
    cxGridMDFe->setSortingEnabled(true);
    // A sorting proxy reorders rows and keeps the columns, so column numbers of the source model
    // are valid on the grid.
    cxGridMDFe->setColumnHidden(modeloMDFe_->columnOfField(QStringLiteral("ID_MDFE")), true);
    cxGridMDFe->setColumnHidden(modeloMDFe_->columnOfField(QStringLiteral("EMITENTE_ID_ENTIDADE")), true);
    // the long titles on two lines (the same words) and no row numbers: its columns side by side
    cxGridMDFe->verticalHeader()->hide();
    framework::colunasInteirasLadoALado(cxGridMDFe);
    // This button and the next one are created in code, so the members are null until this method
    // has run.
    btnObservacaoMDFe = botaoAbaMDFe(TabSheetMDFe, QStringLiteral("btnObservacaoMDFe"), QStringLiteral("Observações"));
    ui::connectGuarded(btnObservacaoMDFe, &QPushButton::clicked, this, [this] { btnObservacaoMDFeClick(); });
    btnInserirCondutor = botaoAbaMDFe(TabSheetMDFe, QStringLiteral("btnInserirCondutor"), QStringLiteral("Inserir Condutor"));
    ui::connectGuarded(btnInserirCondutor, &QPushButton::clicked, this, [this] { btnInserirCondutorClick(); });
    ui::connectGuarded(btnEncerra, &QPushButton::clicked, this, [this] { encerrarFacade(); });
}

void TF_eDoc_Base::encerrarFacade()
{
    if (!abaMDFeVisivel())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?")))
        return;
    limparLog();
    // The buttons go off after the question, so a No changes nothing. The scope exit on the next
    // line brings them back on each way out.
    habilitarBotoes(false, false);
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    db::Query* selecao = selecionarMDFe();
    try {
        encerrarMDFeSelecionados(*selecao);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // On success encerrarMDFeSelecionados has already marked the rows again. An exception
        // skips that step, so it is done here, before the error is logged.
        reselecionarMDFe(*selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// --- Send, resolve and closing over the MDF-e road

namespace {

// The callbacks hold the form by reference, so the rules object must not outlive it. The last one
// is how executarEReselecionar gets the list reloaded and marked.
SelecaoMDFe regrasSelecaoMDFe(TF_eDoc_Base& f)
{
    return SelecaoMDFe({f.progresso(), [&f] { return f.formaEmissaoMDFe(); }, [&f](db::Query& s) { f.reselecionarMDFe(s); }});
}

// The mode is handed over as a function, so it is read from the boxes when the flow asks for it.
// The step after the send comes from the manager.
PassosFluxoMDFe passosFluxoMDFeGerenciador(TF_eDoc_Base& f, const TF_eDoc_Base::PassosMDFeGerenciador& g)
{
    PassosFluxoMDFe p;
    p.log = f.progresso();
    p.formaEmissao = [&f] { return f.formaEmissaoMDFe(); };
    p.aposEnvio = g.aposEnvio;
    return p;
}

} // namespace

void TF_eDoc_Base::enviarMDFe(db::Query& selecao)
{
    // The route is owned by this method and the flow receives a reference to it, so it has to live
    // until the flow has finished.
    const std::unique_ptr<IRotaMDFe> rota = rotaMDFe();
    const PassosMDFeGerenciador g = passosMDFeGerenciador();
    SelecaoMDFe regras = regrasSelecaoMDFe(*this);
    // Both checks come before executarEReselecionar: a refused selection changes neither the log
    // nor the list.
    regras.verificaNotasRomaneioMDFe(selecao);
    if (!regras.verificaSelecaoEnvioResolucaoMDFe('E', selecao))
        return;
    regras.executarEReselecionar(selecao, [&] {
        // The status update is optional for a manager and is skipped for an empty selection.
        if (!selecao.isEmpty() && g.atualizarStatus)
            g.atualizarStatus();
        limparLog();
        // A manager that asks for the grid's order gets the document numbers as sorted on screen;
        // otherwise the flow receives an empty list.
        FluxoMDFe(*rota, passosFluxoMDFeGerenciador(*this, g)).enviar(selecao, g.ordemDaGrade ? ordemGradeMDFe() : QStringList());
        exibirLog(QString(), Qt::black);
    });
}

void TF_eDoc_Base::resolverSelecaoMDFe(db::Query& selecao)
{
    const std::unique_ptr<IRotaMDFe> rota = rotaMDFe();
    const PassosMDFeGerenciador g = passosMDFeGerenciador();
    limparLog();
    // Any emission form other than code 1 is refused here, before the selection is checked. The
    // log has already been cleared by then.
    if (formaEmissaoMDFe().codigo != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    SelecaoMDFe regras = regrasSelecaoMDFe(*this);
    if (!regras.verificaSelecaoEnvioResolucaoMDFe('R', selecao))
        return;
    // As in the send, the work runs inside this call so that the rows are marked again through the
    // callback.
    regras.executarEReselecionar(selecao, [&] {
        if (!selecao.isEmpty() && g.atualizarStatus)
            g.atualizarStatus();
        FluxoMDFe(*rota, passosFluxoMDFeGerenciador(*this, g)).resolverSelecao(selecao);
    });
}

void TF_eDoc_Base::encerrarMDFeSelecionados(db::Query& selecao)
{
    // The optional status update comes before the route is created, and here it does not depend on
    // the selection having rows.
    if (const PassosMDFeGerenciador g = passosMDFeGerenciador(); g.atualizarStatus)
        g.atualizarStatus();
    const std::unique_ptr<IRotaMDFe> rota = rotaMDFe();
    FluxoMDFe(*rota, progresso()).encerrarSelecao(selecao);
    // Reached when the closing did not throw; encerrarFacade does the same in its catch block for
    // the other case.
    reselecionarMDFe(selecao);
}

// The first two calls make the lists follow the grids, the last two react to the lists' scroll.
// Both grids need their models by now, and a second call would chain the handlers again.
void TF_eDoc_Base::ligaRolagemMDFe()
{
    seguirLinhaGradeAbaMDFe(this, cxGridViagem, Q_Viagem.get());
    seguirLinhaGradeAbaMDFe(this, cxGridRomaneio, Q_Romaneio.get());
    encadeiaRolagemAbaMDFe(*Q_Viagem, [this](db::Query& q) { Q_ViagemAfterScroll(q); });
    encadeiaRolagemAbaMDFe(*Q_Romaneio, [this](db::Query& q) { Q_RomaneioAfterScroll(q); });
}

void TF_eDoc_Base::Q_ViagemAfterScroll(db::Query& q)
{
    // While the load list tab is visible, the manifests follow the load list through
    // Q_RomaneioAfterScroll, so a trip scroll must not replace them.
    if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheetRomaneio)) || q.isEmpty())
        return;
    const int viagem = q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger();
    // Scrolling back onto the remembered trip does no new lookup. After trip 57, another scroll
    // event on 57 ends here.
    if (viagem == v_sequencial_viagem_selecionada)
        return;
    v_sequencial_viagem_selecionada = viagem;
    // The zero stands for no load list: the manifests are looked up by trip.
    verificarMDFeViagem(0, viagem);
}

void TF_eDoc_Base::Q_RomaneioAfterScroll(db::Query& q)
{
    // An empty list leaves the remembered number and the manifests shown as they were.
    if (q.isEmpty())
        return;
    const int romaneio = q.fieldByName(QStringLiteral("sequencial_romaneio")).asInteger();
    if (romaneio == v_sequencial_romaneio_selecionado)
        return;
    // The number is stored before the lookups, so a further scroll event on the same load list
    // during them ends at the test above.
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    // Here the trip is passed as zero and the load list is the key, the reverse of
    // Q_ViagemAfterScroll.
    verificarMDFeViagem(romaneio, 0);
}

void TF_eDoc_Base::btnObservacaoMDFeClick()
{
    db::Query* selecao = selecionarMDFe();
    if (selecao->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Selecione um mdfe para prosseguir!"));
        return;
    }
    // One selected manifest in a situation other than "D" refuses the whole action, even when the
    // others could be edited.
    for (selecao->first(); !selecao->eof(); selecao->next())
        if (selecao->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("D")) {
            ui::dialogs().warning(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
            return;
        }
    // The loop left the cursor past the last row. The dialog works on the first selected manifest,
    // also when several are marked.
    selecao->first();
    Q_Observacoes->close();
    // The query has a parameter for each of three kinds of document. The other two are cleared so
    // that values from an earlier opening do not take part.
    Q_Observacoes->paramByName(QStringLiteral("ID_NOTA_FISCAL")).clear();
    Q_Observacoes->paramByName(QStringLiteral("ID_CTE")).clear();
    Q_Observacoes->paramByName(QStringLiteral("ID_MDFE")).setAsFloat(selecao->fieldByName(QStringLiteral("ID_MDFE")).asFloat());
    Q_Observacoes->open();
    auto dialogo = std::make_unique<TF_eDocObservacao>(this);
    const std::unique_ptr<IImplementsEdoc> tela = interfaceEdoc();
    dialogo->prc_set_situacaoDocumento(selecao->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString());
    // A manifest without observations has no row to read the type from, so the dialog gets an
    // empty one.
    dialogo->prc_set_tipoObservacao(Q_Observacoes->isEmpty() ? QString() : Q_Observacoes->fieldByName(QStringLiteral("tipo")).asString());
    dialogo->prc_set_database(Q_Observacoes->database());
    dialogo->prc_set_dsObservacoes(DS_Observacoes);
    dialogo->prc_set_telaEdoc(tela.get());
    dialogo->ShowModal();
}

QVariant TF_eDoc_Base::pesquisarCondutor() const
{
    // Without the global search form the result is an invalid QVariant, which the caller has to
    // tell from a chosen driver.
    if (!framework::F_PesquisaGlobal5)
        return {};
    return framework::F_PesquisaGlobal5->Open(sqlPesquisaCondutorMDFe(), 1, 2, 3, framework::pgWordSearch);
}

bool TF_eDoc_Base::abaMDFeVisivel() const { return abaExibida(TabSheetMDFe); }

void TF_eDoc_Base::mostraSomenteAbaMDFe()
{
    for (QWidget* aba : {TabSheetNFe, TabSheetDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetViagem})
        mostraAbaListaMDFe(PageControl1, aba, false);
    // The tab is made visible before it becomes the current page.
    mostraAbaListaMDFe(PageControl1, TabSheetMDFe, true);
    PageControl1->setCurrentWidget(TabSheetMDFe);
    Panel4->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnEncerra, btnPreview, btnExportaXML})
        w->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnComprovante, btnInutiliza, btnDocumentos, btnTermoCompromisso, btnCertificados})
        w->setVisible(false);
    posicionaImpressaoMDFe();
}

bool TF_eDoc_Base::reabreListaMDFe()
{
    Q_MDFe->close();
    // The text is rebuilt, not just reopened, because habilitaEdocViagem may have left the SQL of
    // a trip or load list in this query.
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlListaMDFe();
    Q_MDFe->open();
    return !Q_MDFe->isEmpty();
}

// Unlike mostraSomenteAbaMDFe, this leaves the tabs alone and hides btnPreview, which the other
// method shows.
void TF_eDoc_Base::botoesAbaMDFe()
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnEncerra, btnExportaXML})
        w->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnInutiliza, btnCertificados})
        w->setVisible(false);
    posicionaImpressaoMDFe();
}

void TF_eDoc_Base::posicionaImpressaoMDFe()
{
    LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
    // Only the horizontal position is fixed; the label keeps its height on the panel. The print
    // buttons are placed after the label has its new text and position.
    LblDanfeDacte->move(350, LblDanfeDacte->y());
    posicionarBotoesImpressao();
}

db::Query* TF_eDoc_Base::selecionarMDFe()
{
    // The previous selection is cleared before the marked ids are inserted, or old manifests would
    // stay in it.
    limpaSelecaoEdoc();
    // The marks are read from the grid's model, so the list's cursor stays where it is.
    const LinhasMarcadasGrade linhas = linhasMarcadasGrade(*cxGridMDFe->model(), modeloMDFe_->columnOfField(QStringLiteral("SEL")),
                                                           modeloMDFe_->columnOfField(QStringLiteral("ID_MDFE")));
    insereSelecaoEdoc(linhas.ids);
    abrirMDFeSelecionado(*Q_MDFeSelecionado);
    // The form keeps ownership and each call refills this same query, so a pointer from an earlier
    // call shows the new selection.
    return Q_MDFeSelecionado.get();
}

QStringList TF_eDoc_Base::ordemGradeMDFe() const
{
    QStringList numeros;
    const int coluna = modeloMDFe_->columnOfField(QStringLiteral("NUMERO_MDFE"));
    // The rows are read through the grid's proxy, so the numbers come in the order the user sorted
    // them, not in the query's.
    const QAbstractItemModel* m = cxGridMDFe->model();
    for (int r = 0; r < m->rowCount(); ++r)
        numeros << m->index(r, coluna).data(Qt::EditRole).toString();
    return numeros;
}

void TF_eDoc_Base::marcarMDFe(int valor)
{
    // Reopening drops the marks made before; then the same value goes into each row, 1 to mark or
    // 0 to clear.
    Q_MDFe->close();
    Q_MDFe->open();
    for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
        Q_MDFe->edit();
        Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(valor);
        Q_MDFe->post();
    }
    Q_MDFe->first();
}

void TF_eDoc_Base::inverterMDFe()
{
    for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
        const int atual = Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger();
        Q_MDFe->edit();
        // A mark of 1 becomes 0 and any other value becomes 1. The list is not reopened, since the
        // present marks are what is inverted.
        Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(atual == 1 ? 0 : 1);
        Q_MDFe->post();
    }
    Q_MDFe->first();
}

TFormaEmissao TF_eDoc_Base::formaEmissaoMDFe() const
{
    // The mode is passed by its position in the box, so the order of the entries added in
    // carregarModosMDFe matters: 0 is Normal and 1 is Contingência.
    return edoc::formaEmissaoMDFe(comboModo->currentIndex(), ComboBoxMotivoContingencia->currentText());
}

void TF_eDoc_Base::carregarModosMDFe()
{
    // Cleared first, so that loading the modes again does not repeat the entries.
    comboModo->clear();
    comboModo->addItems({QStringLiteral("Normal"), QStringLiteral("Contingência")});
}

void TF_eDoc_Base::reselecionarMDFe(db::Query& selecao)
{
    try {
        // The ids are gathered before the list is reopened, since that rebuilds the rows and loses
        // their marks.
        QVariantList ids;
        for (selecao.first(); !selecao.eof(); selecao.next())
            ids << selecao.fieldByName(QStringLiteral("ID_MDFE")).value();
        Q_MDFe->close();
        Q_MDFe->open();
        try {
            for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
                Q_MDFe->edit();
                // Each row gets 1 or 0 according to the gathered ids. With 12 and 15 selected and
                // 12, 13 and 15 in the list, the marks become 1, 0, 1. An id no longer listed is
                // simply not marked.
                Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(ids.contains(Q_MDFe->fieldByName(QStringLiteral("ID_MDFE")).value()) ? 1 : 0);
                Q_MDFe->post();
            }
        } catch (const std::exception&) {
            // the marking stops; the list stays as it is
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The error is logged and goes no further, so a caller already handling a failure can
        // still write its own message.
        exibirLog(exceptionMessage(e), Qt::black);
    }
}

void TF_eDoc_Base::verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem)
{
    // A local query tests for manifests first, so when there are none the list on screen keeps its
    // contents.
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << sqlMDFeRomaneioViagem();
    q.paramByName("sequencial_romaneio").setAsInteger(sequencial_romaneio);
    q.paramByName("id_cte_viagem").setAsInteger(id_cte_viagem);
    q.open();
    if (!q.isEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

void TF_eDoc_Base::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem)
{
    // The list keeps this SQL and these parameters afterwards: marcarMDFe and reselecionarMDFe
    // reopen the manifests of the same trip or load list until reabreListaMDFe puts the general
    // text back.
    Q_MDFe->close();
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlMDFeRomaneioViagem();
    Q_MDFe->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    Q_MDFe->paramByName(QStringLiteral("id_cte_viagem")).setAsInteger(id_cte_viagem);
    Q_MDFe->open();
    // The tab is made visible but not current, and an empty result does not hide a tab already
    // visible.
    if (!Q_MDFe->isEmpty())
        mostraAbaListaMDFe(PageControl1, TabSheetMDFe, true);
}

} // namespace kavro::edoc
