/*
 * Runs the browse window for inbound invoices, with one tab for the invoice list, one for XML
 * import and one for multi CT-e. The constructor builds widgets, queries, grids and connections.
 * FormCreate then decides from a setting whether the screen is active and, if so, creates the
 * editor and the XML dialog; FormShow relies on that decision when it fills the filters and query
 * parameters. Toolbar handlers pass the current invoice to the editor, while the query's insert,
 * post and delete events go to a rules object built from the form's state. The company combo, the
 * filters and Q_Nota_Entrada are shared by nearly all of these paths.
 */
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "inbound/nota/UpdNotaEntrada.h"

#include "inbound/workspace/DelegateLinhaColorida.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Planilha.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "framework/forms/C_DetailGrid2.h"
#include "framework/report/ModeloGrade.h"
#include "framework/search/C_PesquisaGlobal5Report.h"
#include "framework/search/SearchQuery.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "inbound/workspace/NotaEntradaSql.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "xmlimport/IDadosXml.h"

#include "printing/IImpressaoNotaEntrada.h"

#include "ui_U_Nota_Entrada_Novo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace kavro::inbound {

TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

namespace {

const QString kEmpresaNaoSelecionada = QStringLiteral("Empresa não foi selecionada.");
const QString kInformacao = QStringLiteral("Informação");
const QString kSemNFe = QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!");

QString mensagemConfiguracaoDesativada()
{
    return QStringLiteral("É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro ")
           + QStringLiteral("\"Ativa Nota de Entrada Unificada\"") + QStringLiteral(" nas Configurações do Sistema!")
           + QStringLiteral("\" ");
}

// Each row in its situation box's colour, the selected row white on navy; the "MDe" cell with the
// manifestation history button where the row offers it.
class DelegateNotasEntrada : public DelegateLinhaColorida {
public:
    // The form is kept as a plain pointer because it creates this delegate and is asked for row
    // colours and for the history callback while the grid is in use.
    DelegateNotasEntrada(TF_Nota_Entrada_Novo* form, db::DatasetModel* model)
        : DelegateLinhaColorida(form), form_(form), model_(model) {}

    // The column is tested first, so the lookup that decides on the history button is made for
    // cells of the MDe column and skipped for the rest of the row.
    EstiloCelula estilo(const QModelIndex& index) const override
    {
        return {form_->corDaLinha(index.row()), false,
                ehColunaMde(index) && form_->view_NotasEntradaULTIMO_EVENTOGetProperties(index.row())};
    }

    // Acts on the mouse release, and only when it falls inside the button's rectangle and a
    // history callback is set. Returning true then consumes the event; a release elsewhere in the
    // cell gets the normal handling.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && ehColunaMde(index)
            && form_->view_NotasEntradaULTIMO_EVENTOGetProperties(index.row())) {
            const auto* m = static_cast<QMouseEvent*>(event);
            if (retanguloBotaoReticencias(option.rect).contains(m->position().toPoint()) && form_->onHistoricoManifesto) {
                // The callback receives a plain row number copied out of the index, so it does not
                // depend on a QModelIndex that a reload of the list would make stale.
                const int row = index.row();
                ui::guard([&] { form_->onHistoricoManifesto(row); });
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // Finds the column by field name instead of position, so the button follows the column if the
    // order changes. A column without a field simply does not match.
    bool ehColunaMde(const QModelIndex& index) const
    {
        const db::Field* f = model_->fieldAt(index.column());
        return f && f->fieldName().compare(QLatin1String("ULTIMO_EVENTO"), Qt::CaseInsensitive) == 0;
    }

    TF_Nota_Entrada_Novo* form_;
    db::DatasetModel* model_;
};

QVariant valorNaLinha(const db::Query& q, int row, const QString& campo)
{
    const db::Field* f = q.findField(campo);
    if (!f || row < 0 || row >= q.recordCount())
        return {};
    return q.valueAt(row, f->index());
}

} // namespace

TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* parent)
    : TF_EntryGrid2(parent), ui_(std::make_unique<Ui::TF_Nota_Entrada_Novo>())
{
    F_Nota_Entrada_Novo = this;
    setObjectName(QStringLiteral("F_Nota_Entrada_Novo"));
    setWindowTitle(QStringLiteral("Notas Entrada"));
    resize(1200, 680);

    // Builds the designed widgets inside the base form's client area. The members assigned below
    // are shortcuts to those same widgets, so they are valid only after this call.
    ui_->setupUi(clientArea());
    Combo_Empresa = ui_->Combo_Empresa;
    ComboCampo = ui_->ComboCampo;
    ComboOperador = ui_->ComboOperador;
    Word_Search = ui_->Word_Search;
    btnPesquisaEmitente = ui_->btnPesquisaEmitente;
    lbEmitente = ui_->lbEmitente;
    lbPeriodoEntrada = ui_->lbPeriodoEntrada;
    DataInicialEd = ui_->DataInicialEd;
    DataFinalEd = ui_->DataFinalEd;
    lbSituacao = ui_->lbSituacao;
    CkbAbertas = ui_->CkbAbertas;
    CkbAdvertencia = ui_->CkbAdvertencia;
    CkbDivergentes = ui_->CkbDivergentes;
    CkbCanceladas = ui_->CkbCanceladas;
    CkbDenegadas = ui_->CkbDenegadas;
    CkbFechadas = ui_->CkbFechadas;
    ChkAgAnalise = ui_->ChkAgAnalise;
    ChkAnalisado = ui_->ChkAnalisado;
    pgPrincipal = ui_->pgPrincipal;
    tsNotasEntrada = ui_->tsNotasEntrada;
    tsImportacaoXML = ui_->tsImportacaoXML;
    tsMultiCte = ui_->tsMultiCte;
    grd_NotasEntrada = ui_->grd_NotasEntrada;
    btn_ExportaExcelNotaEntrada = ui_->btn_ExportaExcelNotaEntrada;
    lbPeriodoEmissaoXml = ui_->lbPeriodoEmissaoXml;
    cxDataInicial = ui_->cxDataInicial;
    cxDataFinal = ui_->cxDataFinal;
    cbExibiDocumentosImportacaoXmllgnorada = ui_->cbExibiDocumentosImportacaoXmllgnorada;
    btnIgnorarImportacao = ui_->btnIgnorarImportacao;
    btnDesfazerIgnorarImportacao = ui_->btnDesfazerIgnorarImportacao;
    b_SelecionarTodos = ui_->b_SelecionarTodos;
    b_DesmarcarTodos = ui_->b_DesmarcarTodos;
    b_InverterSelecao = ui_->b_InverterSelecao;
    grd_ImportacaoXml = ui_->grd_ImportacaoXml;
    btnExportaExcel = ui_->btnExportaExcel;
    redtResultado = ui_->redtResultado;
    ProgressBar1 = ui_->ProgressBar1;
    lbPeriodoEmissaoMultiCte = ui_->lbPeriodoEmissaoMultiCte;
    cxDataInicialMultiCTE = ui_->cxDataInicialMultiCTE;
    cxDataFinalMultiCTE = ui_->cxDataFinalMultiCTE;
    btnPosicinarInconcistencia = ui_->btnPosicinarInconcistencia;
    grd_MultiCTE = ui_->grd_MultiCTE;
    lbPesquisaAtivaNotas = ui_->lbPesquisaAtivaNotas;
    lbPesquisaAtivaXml = ui_->lbPesquisaAtivaXml;
    lbPesquisaAtivaMultiCte = ui_->lbPesquisaAtivaMultiCte;
    ProgressBar1->hide();

    // Tool bar: the base form's buttons by their tags, Localiza, the invoice print and eDoc.
    btnLocaliza = addToolButton(QStringLiteral("btnLocaliza"), QStringLiteral("&Localiza"),
                                QStringLiteral("Localizar os registros de Notas Fiscais"));
    BtneDoc = addToolButton(QStringLiteral("BtneDoc"), QStringLiteral("e&Doc"), QStringLiteral("Abrir gerenciador eDoc"));
    b_imprime_nota = addToolButton(QStringLiteral("b_imprime_nota"), QStringLiteral("Im&prime"), QStringLiteral("Imprimir a nota"));
    // eDoc is placed just before the exit button. indexOf gives -1 when that button is not in this
    // layout, and then eDoc stays where addToolButton put it.
    if (QLayout* barra = ToolBar1->layout()) {
        const int sair = barra->indexOf(B_Sair);
        if (sair >= 0)
            insertToolBarWidget(sair, BtneDoc);
    }
    framework::setTag(B_Novo, 0);
    framework::setTag(B_Altera, 1);
    framework::setTag(B_Exclui, 2);
    framework::setTag(btnLocaliza, 4);
    framework::setTag(B_Filtro, 6);
    framework::setTag(B_Sair, 8);
    framework::setTag(BtneDoc, 10);
    framework::setTag(b_imprime_nota, 7);
    B_Print->setText(QStringLiteral("&Imprimir"));
    // The base form's print button and these menu entries are hidden; an invoice is printed
    // through b_imprime_nota instead.
    B_Print->hide();
    Imprime1->setVisible(false);
    Permisses1->setVisible(false);
    N3->setVisible(false);
    ExecutaConsulta1 = addMenuItem(PopupMenu1, QStringLiteral("ExecutaConsulta1"), QStringLiteral("Executa Consulta"),
                                   QKeySequence(Qt::Key_F9));
    eDoc1 = addMenuItem(PopupMenu1, QStringLiteral("eDoc1"), QStringLiteral("eDoc"));
    ImportaXML1 = addMenuItem(PopupMenu1, QStringLiteral("ImportaXML1"), QStringLiteral("Importa XML"));
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair2 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair2->setObjectName(QStringLiteral("Sair2"));
    Sair2->setShortcut(QKeySequence(Qt::Key_Escape));
    Localizar1 = PopupMenu3->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    // Qt emits customContextMenuRequested only under this policy, and ligaEventos relies on that
    // signal to open PopupMenu3 over the filter panel.
    ui_->pnFiltro->setContextMenuPolicy(Qt::CustomContextMenu);

    // ligaEventos connects the widgets, buttons and menu actions created above, so it has to come
    // after them. The queries get their SQL and events before the grid models are attached to
    // their data sources.
    criaDatasets();
    criaGrades();
    ligaEventos();
    criaAbaImportacaoXml();
    criaAbaMultiCte();
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo()
{
    // Both globals are cleared only if they still point at this form; if another instance has
    // registered itself in the meantime, destroying this one must not wipe its pointer.
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
    if (areaTrabalhoNota() == this)
        areaTrabalhoNota() = nullptr;
}

// Hands out the bare pointer behind the holder. The dialog is created in FormCreate and released
// in FormDestroy, so callers neither own it nor should keep it beyond the form's life.
QDialog* TF_Nota_Entrada_Novo::dadosXml() { return xmlimport::F_Dados_XML_Novo().data(); }

// dynamic_cast of a null pointer gives null, so the same error is raised when FormCreate has not
// created the editor and when the editor does not implement the import interface.
IEditorNotaImportacao& TF_Nota_Entrada_Novo::editorNota()
{
    // The editor offers the import's view of it beside the browse form's.
    auto* editor = dynamic_cast<IEditorNotaImportacao*>(editor_);
    if (!editor)
        throw Error(QStringLiteral("O editor da nota de entrada não foi criado."));
    return *editor;
}

void TF_Nota_Entrada_Novo::criaDatasets()
{
    Q_Nota_Entrada.setObjectName(QStringLiteral("Q_Nota_Entrada"));
    Q_Nota_Entrada.sql() = sqlNotaEntrada();
    // With cached updates, edits stay in memory until they are applied through the update object.
    // Its address is handed over here, and montaUpdNotaEntrada fills in its statements at the end
    // of this method, before the query is opened.
    Q_Nota_Entrada.setCachedUpdates(true);
    Q_Nota_Entrada.setUpdateObject(&Upd_Nota_Entrada);
    Q_Nota_Entrada.keyFields = {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")};
    calculaTextosListaNota(Q_Nota_Entrada);
    Q_Nota_Entrada.beforeOpen = [this](db::Query& q) { Q_Nota_EntradaBeforeOpen(q); };
    Q_Nota_Entrada.afterOpen = [this](db::Query& q) { Q_Nota_EntradaAfterOpen(q); };
    Q_Nota_Entrada.afterScroll = [this](db::Query& q) { Q_Nota_EntradaAfterScroll(q); };
    Q_Nota_Entrada.afterInsert = [this](db::Query& q) { Q_Nota_EntradaAfterInsert(q); };
    Q_Nota_Entrada.beforePost = [this](db::Query& q) { Q_Nota_EntradaBeforePost(q); };
    Q_Nota_Entrada.afterPost = [this](db::Query& q) { Q_Nota_EntradaAfterPost(q); };
    Q_Nota_Entrada.beforeDelete = [this](db::Query& q) { Q_Nota_EntradaBeforeDelete(q); };
    Q_Nota_Entrada.paramByName("SEQUENCIAL_NOTA_ENTRADA").setDataType(db::FieldType::Float);

    Q_Empresa.setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa.sql() = sqlEmpresas();
    Q_Empresa.readOnly = true;
    // This calculated caption, built from company code and name, is what the company combo shows
    // and what the list is sorted by, so it has to be declared before the query opens.
    Q_Empresa.addCalculatedField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String, 160);
    Q_Empresa.onCalcFields = [](db::Query& q) {
        q.fieldByName("RAZAO_SOCIAL")
            .setValue(rotuloEmpresa(q.fieldByName("CODIGO_EMPRESA").asFloat(), q.fieldByName("NOME_EMPRESA").asString()));
    };
    // ordered by the caption, the same on every database
    Q_Empresa.afterOpen = [](db::Query& q) { q.sortOnFields(QStringLiteral("RAZAO_SOCIAL"), false); };

    Q_NotaEntradaParametro.setObjectName(QStringLiteral("Q_NotaEntradaParametro"));
    // One row per company. The console flag decides in FormCreate whether the two analysis boxes
    // appear, and the mask is returned by mascaraNumeroDocumento.
    Q_NotaEntradaParametro.sql() << "SELECT MASCARA_NUMERO_DOCUMENTO, PERMITE_VARIAS_ORDENS_COMPRA, UTILIZA_CONSOLE_DIVERGENCIA"
                                 << "  FROM KAVRO_MAT.NOTA_ENTRADA_PARAMETROS"
                                 << " WHERE CODIGO_EMPRESA = :codigo_empresa";
    Q_ConfigKavro.setObjectName(QStringLiteral("Q_ConfigKavro"));
    Q_ConfigKavro.sql() << "SELECT CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO FROM KAVRO.CONFIG_KAVRO";
    qryFluxoEntrada.setObjectName(QStringLiteral("qryFluxoEntrada"));
    qryFluxoEntrada.sql() << "SELECT FLUXO_ENTRADA FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :p_codigo_empresa";
    SP_DESCRICAO_SITUACAO_TELAS.setObjectName(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    // SITUACAO carries data both ways: it goes in as a box's letter and comes back as its caption,
    // with the colour in COR_LABEL. FormShow therefore sets both parameters again before each
    // call.
    SP_DESCRICAO_SITUACAO_TELAS.sql() << "BEGIN KAVRO_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END;";
    Q_ParametrosEDoc.setObjectName(QStringLiteral("Q_ParametrosEDoc"));
    // The state is left-joined, so a company whose UF has no match still yields its connection
    // parameters, with FUSO_HORARIO null. A missing company row, being inner-joined, would yield
    // nothing.
    Q_ParametrosEDoc.sql() << "SELECT P.CODIGO_EMPRESA, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA,"
                           << "       P.EDOC_DELIMITADOR, P.MENSAGEIRO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_USUARIO,"
                           << "       P.XML_SENHA, E.CGC CNPJ, E.UF, ES.FUSO_HORARIO"
                           << "  FROM KAVRO_NFE.PARAMETROS P"
                           << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
                           << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = E.UF"
                           << " WHERE P.CODIGO_EMPRESA = :codigo_empresa";
    Q_ParametrosEDoc.beforeOpen = [this](db::Query& q) { Q_ParametrosEDocBeforeOpen(q); };

    Q_ImportaXML.setObjectName(QStringLiteral("Q_ImportaXML"));
    Q_ImportaXML.sql() = sqlImportaXml();
    Q_ImportaXML.setCachedUpdates(true);
    Q_ImportaXML.setUpdateObject(&UpImportaXML);
    Q_MultiCTE.setObjectName(QStringLiteral("Q_MultiCTE"));
    Q_MultiCTE.sql() = sqlMultiCte();
    Q_MultiCTE.setCachedUpdates(true);
    Q_MultiCTE.setUpdateObject(&UpMultiCTE);

    Q_BuscaNFOrigem.setObjectName(QStringLiteral("Q_BuscaNFOrigem"));
    Q_BuscaNFOrigem.sql() = sqlBuscaNFOrigem();
    // This query and the two below get a name here but no SQL, so their text has to be set before
    // they are opened.
    Q_BoletimOcorrenciaDev.setObjectName(QStringLiteral("Q_BoletimOcorrenciaDev"));
    Q_TitulosAbertos.setObjectName(QStringLiteral("Q_TitulosAbertos"));
    Q_ConsultaNota.setObjectName(QStringLiteral("Q_ConsultaNota"));
    Q_CNPJDestinatario.setObjectName(QStringLiteral("Q_CNPJDestinatario"));
    Upd_Nota_Entrada.setObjectName(QStringLiteral("Upd_Nota_Entrada"));
    montaUpdNotaEntrada(Upd_Nota_Entrada);
    DS_Nota_Entrada.setObjectName(QStringLiteral("DS_Nota_Entrada"));
}

void TF_Nota_Entrada_Novo::criaGrades()
{
    view_NotasEntrada = new db::DatasetModel(&DS_Nota_Entrada, this);
    view_NotasEntrada->setObjectName(QStringLiteral("view_NotasEntrada"));
    // The shared invoice columns come first and this form adds four of its own. The field name
    // ULTIMO_EVENTO has to stay as written, because the delegate looks for it to place the history
    // button.
    std::vector<db::DatasetColumn> colunas = colunasListaNota();
    colunas.insert(colunas.end(),
                   {{"CRIACAO", "Criação"}, {"IMPORTADA_D", "Importada"}, {"ULTIMO_EVENTO", "MDe"}, {"MultiCte", "Multi Cte"}});
    view_NotasEntrada->setColumns(std::move(colunas));
    // Editing is closed off in the model, in the grid and in its edit triggers, so a double click
    // opens the invoice in the editor instead of starting an edit in the cell.
    view_NotasEntrada->setReadOnly(true);
    grd_NotasEntrada->setModel(view_NotasEntrada);
    grd_NotasEntrada->setReadOnly(true);
    grd_NotasEntrada->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order matters: setModel gives a Qt view a new selection model, so taking it before that
    // call would bind the dataset to one the grid no longer uses.
    view_NotasEntrada->setSelectionModel(grd_NotasEntrada->selectionModel());
    view_NotasEntrada->connectHeader(grd_NotasEntrada->horizontalHeader());
    grd_NotasEntrada->setItemDelegate(new DelegateNotasEntrada(this, view_NotasEntrada));
    grd_NotasEntrada->verticalHeader()->hide();
    ligaCliqueTitulo(view_NotasEntrada);
    // Tells the base form which of the three grids is its main one.
    Grid = grd_NotasEntrada;

    view_ImportacaoXml = new db::DatasetModel(&DS_ImportaXML, this);
    view_ImportacaoXml->setObjectName(QStringLiteral("view_ImportacaoXml"));
    // A column with a blank title whose values are shown as check boxes. Unlike the other two
    // grids, this one is not made read only, since its rows are marked for import.
    db::DatasetColumn check{"check", " "};
    check.checkBox = true;
    view_ImportacaoXml->setColumns({check,
                                    {"chave", "Chave"},
                                    {"dtemissao", "Emissão"},
                                    // on two lines: "Sim" and "Não" need less room than the title
                                    {"multicte", "Multi\nCte"},
                                    {"especie", "Esp."},
                                    {"serie", "Série"},
                                    {"nnf", "Documento"},
                                    {"situacao", "Situação"},
                                    {"valortotal", "Valor Total"},
                                    {"cnpj", "CNPJ / CPF"},
                                    {"nomeemitente", "Nome Emitente"},
                                    {"mdedescricao", "MDe"},
                                    {"xml", "XML"}});
    grd_ImportacaoXml->setModel(view_ImportacaoXml);
    view_ImportacaoXml->setSelectionModel(grd_ImportacaoXml->selectionModel());
    view_ImportacaoXml->connectHeader(grd_ImportacaoXml->horizontalHeader());
    grd_ImportacaoXml->verticalHeader()->hide();

    view_MultiCTE = new db::DatasetModel(&DS_MultiCTE, this);
    view_MultiCTE->setObjectName(QStringLiteral("view_MultiCTE"));
    view_MultiCTE->setColumns({{"CTE_NUMERO", "Documento"},
                               {"CTE_SERIE", "Série"},
                               {"CTE_CHAVE_ACESSO", "Chave de Acesso"},
                               {"CTE_DATA_EMISSAO", "Data Emissão"},
                               {"CTE_LOG_ERROS", "Erro"},
                               {"DESCRICAO_CTE_SITUACAO", "Situação"},
                               {"TIPO", "Tipo"},
                               // the invoice the CT-e became, apart from the CT-e's own columns
                               {"SERIE_NOTA_ENTRADA", "Série Nota Entrada"},
                               {"DOCUMENTO_NOTA_ENTRADA", "Nota Entrada"},
                               {"EMISSAO_NOTA_ENTRADA", "Emissão Nota Entrada"}});
    // A pure lookup list: the user acts on a row by double click or with the button, both of which
    // lead to btnPosicinarInconcistenciaClick.
    view_MultiCTE->setReadOnly(true);
    grd_MultiCTE->setModel(view_MultiCTE);
    grd_MultiCTE->setReadOnly(true);
    view_MultiCTE->setSelectionModel(grd_MultiCTE->selectionModel());
    view_MultiCTE->connectHeader(grd_MultiCTE->horizontalHeader());
    grd_MultiCTE->verticalHeader()->hide();
}

void TF_Nota_Entrada_Novo::ligaEventos()
{
    using ui::connectGuarded;
    // Handlers receive the control that caused them, since some are shared: the eDoc button and
    // its menu entry run the same method, as do Localiza and the Importa XML entry.
    connectGuarded(btnLocaliza, &QToolButton::clicked, this, [this] { btnLocalizaClick(btnLocaliza); });
    connectGuarded(BtneDoc, &QToolButton::clicked, this, [this] { BtneDocClick(BtneDoc); });
    connectGuarded(b_imprime_nota, &QToolButton::clicked, this, [this] { b_imprime_notaClick(b_imprime_nota); });
    connectGuarded(eDoc1, &QAction::triggered, this, [this] { BtneDocClick(eDoc1); });
    connectGuarded(ImportaXML1, &QAction::triggered, this, [this] { btnLocalizaClick(ImportaXML1); });
    connectGuarded(Sair2, &QAction::triggered, this, [this] { close(); });
    // The signal reports a position relative to the panel, while a popup needs screen coordinates,
    // hence mapToGlobal.
    connectGuarded(ui_->pnFiltro, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { PopupMenu3->popup(ui_->pnFiltro->mapToGlobal(p)); });
    // activated fires when the user picks an entry, not on setCurrentIndex. That lets
    // selecionaEmpresa and btnPosicinarInconcistenciaClick change these combos without running the
    // close-up handlers.
    connectGuarded(ComboCampo, &QComboBox::activated, this, [this] { ComboCampoCloseUp(ComboCampo); });
    connectGuarded(ComboOperador, &QComboBox::activated, this, [this] { ComboOperadorCloseUp(ComboOperador); });
    connectGuarded(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(Combo_Empresa); });
    // textEdited comes from typing and not from setText, so the correction does not call itself
    // again, though it does emit textChanged. setText moves the cursor to the end: typing b
    // between A and C gives AbC with the cursor at 2, which would jump to 3 if it were not put
    // back.
    connectGuarded(Word_Search, &QLineEdit::textEdited, this, [this](const QString& t) {
        // the search text is typed in upper case
        if (t != t.toUpper()) {
            const int pos = Word_Search->cursorPosition();
            Word_Search->setText(t.toUpper());
            Word_Search->setCursorPosition(pos);
        }
    });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connectGuarded(Word_Search, &QLineEdit::editingFinished, this, [this] { Word_SearchExit(Word_Search); });
    connectGuarded(btnPesquisaEmitente, &QToolButton::clicked, this, [this] { btnPesquisaEmitenteClick(btnPesquisaEmitente); });
    // Fires for changes made in code as well as by the user, so code that switches tabs and then
    // searches by itself has to block this signal.
    connectGuarded(pgPrincipal, &QTabWidget::currentChanged, this, [this] { pgPrincipalChange(pgPrincipal); });
    connectGuarded(grd_NotasEntrada, &QAbstractItemView::doubleClicked, this,
                   [this] { view_NotasEntradaDblClick(grd_NotasEntrada); });
    connectGuarded(btn_ExportaExcelNotaEntrada, &QToolButton::clicked, this,
                   [this] { btn_ExportaExcelNotaEntradaClick(btn_ExportaExcelNotaEntrada); });
    connectGuarded(btnExportaExcel, &QToolButton::clicked, this, [this] { btnExportaExcelClick(btnExportaExcel); });
    connectGuarded(btnPosicinarInconcistencia, &QToolButton::clicked, this,
                   [this] { btnPosicinarInconcistenciaClick(btnPosicinarInconcistencia); });
    // Going through click() instead of the handler means that a disabled button also disables the
    // double click.
    connectGuarded(grd_MultiCTE, &QAbstractItemView::doubleClicked, this,
                   [this] { btnPosicinarInconcistencia->click(); });
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { marcarTodosImportacao(1); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { marcarTodosImportacao(0); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { inverterSelecaoImportacao(); });
    // One of the two buttons is shown at a time: ignore for the normal list, undo for the list of
    // ignored documents. The search is repeated only while the XML tab is in front, because it
    // works on the active tab.
    connectGuarded(cbExibiDocumentosImportacaoXmllgnorada, &QCheckBox::toggled, this, [this](bool ignoradas) {
        btnIgnorarImportacao->setVisible(!ignoradas);
        btnDesfazerIgnorarImportacao->setVisible(ignoradas);
        if (abaAtiva() == AbaPesquisa::ImportacaoXml)
            btnLocalizaClick(cbExibiDocumentosImportacaoXmllgnorada);
    });
}

// ---- the situation boxes and the company list ----

QCheckBox* TF_Nota_Entrada_Novo::caixa(CaixaSituacao c) const
{
    // There is no default branch, so a compiler can warn when a new enum value lacks a case.
    // FormShow uses the result without testing for null, so each value in its loop needs a box
    // here.
    switch (c) {
    case CaixaSituacao::Abertas: return CkbAbertas;
    case CaixaSituacao::Advertencia: return CkbAdvertencia;
    case CaixaSituacao::Divergentes: return CkbDivergentes;
    case CaixaSituacao::Canceladas: return CkbCanceladas;
    case CaixaSituacao::Denegadas: return CkbDenegadas;
    case CaixaSituacao::Fechadas: return CkbFechadas;
    case CaixaSituacao::AgAnalise: return ChkAgAnalise;
    case CaixaSituacao::Analisado: return ChkAnalisado;
    }
    return nullptr;
}

void TF_Nota_Entrada_Novo::abreEmpresas()
{
    Q_Empresa.close();
    Q_Empresa.open();
    // The chosen company is read before clear(), which drops the selection, and is put back by
    // code at the end. If that company is no longer listed, nothing stays selected.
    const double atual = empresaSelecionada();
    Combo_Empresa->clear();
    // Rows arrive already sorted by caption from afterOpen. The code is stored as a double, the
    // same type selecionaEmpresa passes to findData.
    for (int row = 0; row < Q_Empresa.recordCount(); ++row)
        Combo_Empresa->addItem(valorNaLinha(Q_Empresa, row, QStringLiteral("RAZAO_SOCIAL")).toString(),
                               valorNaLinha(Q_Empresa, row, QStringLiteral("CODIGO_EMPRESA")).toDouble());
    selecionaEmpresa(atual);
}

double TF_Nota_Entrada_Novo::empresaSelecionada() const
{
    // Zero means that no company is chosen; B_NovoClick refuses to go on with it, and
    // mascaraNumeroDocumento falls back to the session's company.
    return Combo_Empresa->currentIndex() < 0 ? 0 : Combo_Empresa->currentData().toDouble();
}

void TF_Nota_Entrada_Novo::selecionaEmpresa(double codigo)
{
    // findData gives -1 for an unknown code, which empties the combo. The query is moved to the
    // same company only if it is open, as the combo keeps its own copy of the list and can outlive
    // it.
    const int i = Combo_Empresa->findData(codigo);
    Combo_Empresa->setCurrentIndex(i);
    if (Q_Empresa.active())
        Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), codigo);
}

void TF_Nota_Entrada_Novo::mostraConsoleDivergencia(bool visivel)
{
    ChkAgAnalise->setVisible(visivel);
    ChkAnalisado->setVisible(visivel);
    // "Fechadas" after the two boxes of the console
    if (auto* linha = qobject_cast<QBoxLayout*>(ui_->situacoesLayout)) {
        // The box is taken out first so that the positions are counted without it. With the
        // analysis boxes then at 5 and 6, it goes back at 7 when they are visible, and at 5, ahead
        // of the hidden pair, when they are not.
        linha->removeWidget(CkbFechadas);
        linha->insertWidget(visivel ? linha->indexOf(ChkAnalisado) + 1 : linha->indexOf(ChkAgAnalise), CkbFechadas);
    }
}

// ---- life cycle ----

void TF_Nota_Entrada_Novo::FormCreate(QObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    vAtivaCadNotaEntrada = true;
    // A missing setting leaves the screen active; only a stored zero turns it off. The close is
    // queued so that it runs from the event loop after this method has finished, not in the middle
    // of creation.
    const QVariant ativa = core::valorConfiguracao("ATIVA_NOTA_ENTRADA_UNIFICADA");
    if (!ativa.isNull() && db::convert::toFloat(ativa) == 0) {
        vAtivaCadNotaEntrada = false;
        ui::dialogs().error(mensagemConfiguracaoDesativada());
        // the form closes as soon as it is shown
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
    if (vAtivaCadNotaEntrada) {
        // The statements are saved before the first open, because Q_Nota_EntradaBeforeOpen changes
        // the SQL text of the invoice query in place.
        SQLOriginalNotaEntrada = Q_Nota_Entrada.sqlText();
        SQLOriginalImportaXML = Q_ImportaXML.sqlText();
        SQLOriginalMultiCTE = Q_MultiCTE.sqlText();
        telaChamadaNotaEntrada = false;
        MainTable = &Q_Nota_Entrada;
        // The editor has to exist before it is linked to the data source, and the global work area
        // is set between the two. None of this happens when the screen is turned off, which is why
        // later code tests vAtivaCadNotaEntrada or editor_.
        editor_ = criaEditorNotaEntrada(this);
        areaTrabalhoNota() = this;
        editor_->ligaDataSource(&DS_Nota_Entrada);
        xmlimport::criaDadosXml(this);
    }
    abreEmpresas();
    // Takes the first company of the sorted list, or the session's company when the list is empty
    // or its code is not positive. It serves only to read the parameter that shows or hides the
    // analysis boxes.
    double empresa = Q_Empresa.isEmpty() ? 0 : valorNaLinha(Q_Empresa, 0, QStringLiteral("CODIGO_EMPRESA")).toDouble();
    if (empresa <= 0)
        empresa = core::empresaAtual().toDouble();
    Q_NotaEntradaParametro.close();
    Q_NotaEntradaParametro.paramByName("codigo_empresa").setAsFloat(empresa);
    Q_NotaEntradaParametro.open();
    mostraConsoleDivergencia(Q_NotaEntradaParametro.fieldByName("UTILIZA_CONSOLE_DIVERGENCIA").asInteger() == 1);
    // Closing the queries leaves the combo filled, since its items are copies. FormShow opens the
    // company list again, and mascaraNumeroDocumento reopens the parameters when it needs them.
    Q_Empresa.close();
    Q_NotaEntradaParametro.close();
}

void TF_Nota_Entrada_Novo::FormShow(QObject* Sender)
{
    vLimpaMemo = true;
    if (vAtivaCadNotaEntrada) {
        vAtivaModoDesenvolvedor = false;
        framework::organizaBotoesToolBar(ToolBar1);
        pgPrincipal->setCurrentIndex(0);
        lbEmitente->hide();
        btnPesquisaEmitente->hide();
        Word_Search->setFixedWidth(280);
        ComboCampo->setCurrentIndex(int(CampoPesquisa::Documento));

        // Dates come from the server, so a wrong workstation clock does not shift the period. The
        // invoice list starts 60 days back: on day 100 of the year it covers day 40 onwards. The
        // other two tabs start with today alone.
        const QDate hoje = core::dataServidor().date();
        DataInicialEd->setDate(hoje.addDays(-60));
        DataFinalEd->setDate(hoje);
        for (QDateEdit* e : {cxDataInicial, cxDataFinal, cxDataInicialMultiCTE, cxDataFinalMultiCTE})
            e->setDate(hoje);

        Q_ConfigKavro.close();
        Q_ConfigKavro.open();
        vCalculoFaturamento = Q_ConfigKavro.fieldByName("CALCULO_FATURAMENTO").asString();

        for (int i = 0; i < kCaixasSituacao; ++i) {
            const auto c = CaixaSituacao(i);
            // The parameter still holds the previous box's caption after a call, so the letter has
            // to be set again on each pass.
            SP_DESCRICAO_SITUACAO_TELAS.paramByName("SITUACAO").setAsString(letraDaCaixa(c));
            SP_DESCRICAO_SITUACAO_TELAS.paramByName("COR_LABEL").clear();
            SP_DESCRICAO_SITUACAO_TELAS.execSql();
            caixa(c)->setText(SP_DESCRICAO_SITUACAO_TELAS.paramByName("SITUACAO").value().toString());
            // The colour is kept by the box's position in the enum as well as being put on the
            // check box, so the legend and the colours of the rows can agree.
            coresCaixas_[size_t(i)] = corDaTela(SP_DESCRICAO_SITUACAO_TELAS.paramByName("COR_LABEL").value().toString());
            QPalette p = caixa(c)->palette();
            p.setColor(QPalette::WindowText, coresCaixas_[size_t(i)]);
            caixa(c)->setPalette(p);
        }

        abreEmpresas();
        // abreEmpresas restores whatever was chosen before; this replaces it with the session's
        // company, so a form shown again starts from there. It must come before codigo_empresa is
        // read from the combo just below.
        selecionaEmpresa(core::empresaAtual().toDouble());

        // The parameters are filled before the base FormShow, because the steps after it already
        // read rows of Q_Nota_Entrada. The first list takes its situations from the fixed values
        // here, not from the check boxes: five are included, while closed, cancelled and denied
        // invoices are left out.
        Q_Nota_Entrada.paramByName("codigo_empresa").setAsFloat(empresaSelecionada());
        for (const char* p : {"aberta", "divergente", "advertencia", "ag_analise", "analisado"})
            Q_Nota_Entrada.paramByName(p).setAsString(QStringLiteral("S"));
        for (const char* p : {"fechada", "cancelada", "denegada"})
            Q_Nota_Entrada.paramByName(p).setAsString(QStringLiteral("N"));
        // A zero key together with a zero in eliminar_filtro_data gives a list limited by the
        // period; Q_Nota_EntradaBeforeOpen passes both on to choose the parts of the SQL.
        Q_Nota_Entrada.paramByName("chave").setAsFloat(0);
        Q_Nota_Entrada.paramByName("data_inicial").setAsDate(DataInicialEd->date());
        Q_Nota_Entrada.paramByName("data_final").setAsDate(DataFinalEd->date());
        Q_Nota_Entrada.paramByName("eliminar_filtro_data").setAsFloat(0);

        TF_EntryGrid2::FormShow(Sender);
        ajustaColunas(grd_NotasEntrada);

        // Sets a value in a database package for as long as the form is in use; FormDestroy sets
        // it back to 0.
        setaNotaSuprimento(1);

        qryFluxoEntrada.close();
        // The company comes from the current invoice, not from the combo, and is 0 when the list
        // is empty. The result is kept in vFluxoEntrada, which regrasNota passes to the rules.
        qryFluxoEntrada.paramByName("p_codigo_empresa")
            .setAsFloat(Q_Nota_Entrada.isEmpty() ? 0 : Q_Nota_Entrada.fieldByName("CODIGO_EMPRESA").asFloat());
        qryFluxoEntrada.open();
        vFluxoEntrada = qryFluxoEntrada.fieldByName("FLUXO_ENTRADA").asString();
        v_AprovacaoTituloPagar = false;

        db::Query parametros(QStringLiteral("Data_Base"));
        // These settings belong to the company of the database session, as GET_EMPRESA shows,
        // whatever the combo says. NVL turns a missing integration flag into 0, which hides the
        // multi CT-e tab.
        parametros.sql() << "SELECT /*PRG#1753*/ UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR, "
                            "NVL(ATIVAR_INTEGRACAO_MULTI_CTE,0) ATIVAR_INTEGRACAO_MULTI_CTE"
                         << "  FROM KAVRO_VEN.PARAMETROS"
                         << " WHERE CODIGO_EMPRESA = KAVRO.PKG_KAVRO.GET_EMPRESA";
        parametros.open();
        utiliza_nfe = parametros.fieldByName("UTILIZA_NFE").asInteger();
        tipo_ambiente = parametros.fieldByName("IDENTIFICACAO_AMBIENTE_NFE").asInteger();
        tipo_emissor = parametros.fieldByName("TIPO_EMISSOR").asInteger();
        pgPrincipal->setTabVisible(pgPrincipal->indexOf(tsMultiCte),
                                   parametros.fieldByName("ATIVAR_INTEGRACAO_MULTI_CTE").asInteger() == 1);
    }
    // Repeats what the toggled handler does, because that signal is not emitted for the state the
    // box already has when the form appears.
    const bool ignoradas = cbExibiDocumentosImportacaoXmllgnorada->isChecked();
    btnIgnorarImportacao->setVisible(!ignoradas);
    btnDesfazerIgnorarImportacao->setVisible(ignoradas);
    SP_DESCRICAO_SITUACAO_TELAS.close();
}

void TF_Nota_Entrada_Novo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    // The base form closes first; if it throws, the queries stay open. They are closed whatever
    // action it chose, so showing the form again has to open them anew, as FormShow does.
    TF_EntryGrid2::FormClose(Sender, action);
    for (db::Query* q : {&Q_BuscaNFOrigem, &Q_ConfigKavro, &Q_ConsultaNota, &Q_CNPJDestinatario, &Q_Empresa,
                         &qryFluxoEntrada, &Q_ImportaXML, &Q_MultiCTE, &Q_Nota_Entrada, &Q_NotaEntradaParametro})
        q->close();
}

void TF_Nota_Entrada_Novo::FormDestroy(QObject* Sender)
{
    // With the screen turned off there is no editor or XML dialog to release, and the package
    // value was not set.
    if (!vAtivaCadNotaEntrada)
        return;
    TF_EntryGrid2::FormDestroy(Sender);
    setaNotaSuprimento(0);
    // editor_ is emptied before the release, so dataset events raised meanwhile, such as
    // Q_Nota_EntradaAfterScroll, find null and not an object that is being destroyed.
    if (editor_)
        std::exchange(editor_, nullptr)->libera();
    xmlimport::liberaDadosXml();
}

void TF_Nota_Entrada_Novo::setaNotaSuprimento(int valor)
{
    db::Query bloco(QStringLiteral("Data_Base"));
    // The number is written into the text of an anonymous PL/SQL block. The commit inside it ends
    // the transaction open on that database session, so this should not be called with changes
    // pending there.
    bloco.sql() << "Begin" << QStringLiteral("  Kavro_mat.pkg_nota_entrada.set_nota_suprimento(%1);").arg(valor)
                << "commit;" << "End;";
    bloco.execSql();
}

// ---- New, Alter, Delete ----

void TF_Nota_Entrada_Novo::recusaTodas()
{
    // Shows the message, goes back to the session's company and puts the focus on the combo. The
    // Abort at the end means control does not return to the caller, so B_NovoClick stops there.
    ui::dialogs().information(kEmpresaNaoSelecionada, kInformacao);
    selecionaEmpresa(core::empresaAtual().toDouble());
    Combo_Empresa->setFocus();
    throw Abort();
}

void TF_Nota_Entrada_Novo::B_NovoClick(QObject* Sender)
{
    TF_EntryGrid2::B_NovoClick(Sender);
    // The company is checked before the editor is touched, so a refusal leaves no half-started
    // record. The header is unlocked before the new record is inserted.
    if (empresaSelecionada() == 0)
        recusaTodas();
    editor_->liberaCabecalhoInclusao();
    editor_->formEditor().NovoRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_AlteraClick(QObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    editor_->travaCabecalhoAlteracao();
    // This edit does not come from an XML import, and regrasNota copies the flag into its context,
    // so a value left from an earlier import has to be cleared before the record is changed.
    vNotaGeradaImportacaoXML = false;
    // The test for an open query comes first, so the field is not read from a closed one.
    // DEVOLUCAO equal to 1 passes 1; another value or a closed query passes 0.
    editor_->HabilitaFornecedorOuCliente(Q_Nota_Entrada.active() && Q_Nota_Entrada.fieldByName("DEVOLUCAO").asInteger() == 1 ? 1 : 0);
    editor_->formEditor().AlteraRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_ExcluiClick(QObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    // an invoice that may not go is refused before the question
    if (Q_Nota_Entrada.active() && !Q_Nota_Entrada.isEmpty())
        regrasNota().verificaExclusao();
    editor_->formEditor().ExcluiRegistro(Q_Nota_Entrada);
}

// Uses the button's click, so a double click does nothing while Altera is disabled, for instance
// on another tab.
void TF_Nota_Entrada_Novo::view_NotasEntradaDblClick(QObject* /*Sender*/) { B_Altera->click(); }

// ---- dataset events ----

void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeOpen(db::Query& DataSet)
{
    // Either parameter may be absent from the statement, so they are looked up with findParam. An
    // absent key counts as 0 and an absent or null period switch as off.
    const db::Param* chave = DataSet.findParam(QStringLiteral("CHAVE"));
    const db::Param* semPeriodo = DataSet.findParam(QStringLiteral("ELIMINAR_FILTRO_DATA"));
    alternaSecoesNotaEntrada(DataSet.sql(), chave ? db::convert::toFloat(chave->value()) : 0,
                             semPeriodo && !semPeriodo->isNull() && db::convert::toFloat(semPeriodo->value()) == 1);
    // The call above works on the SQL text itself, so the type of this parameter is set again
    // afterwards.
    DataSet.paramByName("SEQUENCIAL_NOTA_ENTRADA").setDataType(db::FieldType::Float);
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen(db::Query& DataSet)
{
    // When telaChamadaNotaEntrada is set, the list can be opened while the company query is
    // closed, so the combo is filled before its company is used to find the number mask.
    if (telaChamadaNotaEntrada && !Q_Empresa.active())
        abreEmpresas();
    formataListaNota(DataSet, mascaraNumeroDocumento());
}

QString TF_Nota_Entrada_Novo::mascaraNumeroDocumento()
{
    if (!Q_ConfigKavro.active())
        Q_ConfigKavro.open();
    double empresa = empresaSelecionada();
    if (empresa <= 0)
        empresa = core::empresaAtual().toDouble();
    // The company's parameters, which the editor reads too, are read again when the company changes
    // (each list of the same company would read the same row once more).
    db::Param& parametro = Q_NotaEntradaParametro.paramByName("codigo_empresa");
    // Reads again only if the query is closed, has no company yet or holds a different one. With
    // company 3 loaded, another list of company 3 costs nothing, while choosing 5 closes, sets and
    // reopens.
    if (!Q_NotaEntradaParametro.active() || parametro.isNull() || db::convert::toFloat(parametro.value()) != empresa) {
        Q_NotaEntradaParametro.close();
        parametro.setAsFloat(empresa);
        Q_NotaEntradaParametro.open();
    }
    // The mask applies only when CODIGO_PAIS_EMPRESA is 5860; otherwise an empty one is returned.
    // The test comes last so that the company's parameters are refreshed in both cases, as the
    // editor reads them too.
    if (Q_ConfigKavro.fieldByName("CODIGO_PAIS_EMPRESA").asInteger() != 5860)
        return {};
    return Q_NotaEntradaParametro.fieldByName("MASCARA_NUMERO_DOCUMENTO").asString();
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll(db::Query& DataSet)
{
    // The query can scroll while there is no editor, because it has not been created yet or is
    // already being released. An empty list passes false without reading a field.
    if (editor_)
        editor_->exibeChaveValidaSefaz(!DataSet.isEmpty() && DataSet.fieldByName("IMPORTADA").asInteger() == 1);
}

void TF_Nota_Entrada_Novo::Q_ParametrosEDocBeforeOpen(db::Query& DataSet)
{
    // The company is taken from the combo at the moment of opening, so a query left open keeps the
    // previous company's parameters after the choice changes.
    DataSet.paramByName("codigo_empresa").setAsFloat(empresaSelecionada());
}

// ---- drawing ----

QColor TF_Nota_Entrada_Novo::corDaLinha(int row) const
{
    // Goes from the row's SITUACAO to its box and from there to the colour. It is called while
    // cells are painted, so it reads the row directly and does not move the current record.
    const QString situacao = db::convert::toString(valorNaLinha(Q_Nota_Entrada, row, QStringLiteral("SITUACAO")));
    return corDaCaixa(caixaDaSituacao(situacao));
}

bool TF_Nota_Entrada_Novo::view_NotasEntradaULTIMO_EVENTOGetProperties(int row) const
{
    // The decision rests on IMPORTADA_D and MDE, not on the column's own value. The delegate asks
    // here both to draw the button and to accept a click on it, so the two cannot disagree.
    return ofereceHistoricoManifesto(db::convert::toString(valorNaLinha(Q_Nota_Entrada, row, QStringLiteral("IMPORTADA_D"))),
                                     db::convert::toString(valorNaLinha(Q_Nota_Entrada, row, QStringLiteral("MDE"))));
}

// ---- tabs, export, fiscal documents ----

void TF_Nota_Entrada_Novo::habilitaComandosDaAba()
{
    const bool notas = abaAtiva() == AbaPesquisa::NotasEntrada;
    // Enabling ignores the user's rights, so aplicaDireitos has to run after the loop. On the
    // other tabs the buttons are simply disabled and no rights are needed.
    for (QToolButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, BtneDoc, b_imprime_nota})
        b->setEnabled(notas);
    if (notas)
        aplicaDireitos();
}

void TF_Nota_Entrada_Novo::pgPrincipalChange(QObject* Sender)
{
    habilitaComandosDaAba();
    const AbaPesquisa aba = abaAtiva();
    // Changing tabs repeats the search, except on returning to an XML list that already has rows:
    // a list of 20 documents stays as it was, marks included, until the user searches again.
    if (aba != AbaPesquisa::ImportacaoXml || !Q_ImportaXML.active() || Q_ImportaXML.isEmpty())
        btnLocalizaClick(Sender);
}

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick(QObject* /*Sender*/)
{
    // A list that is closed or empty exports nothing and shows no message. The sheet is built from
    // the grid's model, not straight from the query.
    if (Q_Nota_Entrada.active() && !Q_Nota_Entrada.isEmpty())
        core::exportaGrid(framework::dadosPlanilha(*view_NotasEntrada));
}

void TF_Nota_Entrada_Novo::btnExportaExcelClick(QObject* /*Sender*/)
{
    if (Q_ImportaXML.active() && !Q_ImportaXML.isEmpty())
        core::exportaGrid(framework::dadosPlanilha(*view_ImportacaoXml));
}

void TF_Nota_Entrada_Novo::b_imprime_notaClick(QObject* /*Sender*/)
{
    if (!Q_Nota_Entrada.active() || Q_Nota_Entrada.isEmpty())
        throw Abort();
    printing::criaImpressaoNotaEntrada()->imprimeNotaEntrada(this, Q_Nota_Entrada, &DS_Nota_Entrada, RDprint, utiliza_nfe,
                                                            tipo_ambiente);
}

void TF_Nota_Entrada_Novo::BtneDocClick(QObject* /*Sender*/)
{
    // The order of the tests matters: the field is read only once a current row is certain. A null
    // ID_NOTA_FISCAL means the invoice has no electronic document to manage.
    if (!Q_Nota_Entrada.active() || Q_Nota_Entrada.isEmpty() || Q_Nota_Entrada.fieldByName("ID_NOTA_FISCAL").isNull()) {
        ui::dialogs().information(kSemNFe);
        throw Abort();
    }
    {
        // released when done, also when the manager raises
        edoc::GerenciadorEdoc gerenciador =
            edoc::criarGerenciadorEdoc(false, Q_Nota_Entrada.fieldByName("CODIGO_EMPRESA").asFloat());
        // The identifier marks the document as an inbound invoice and has to be set before
        // gerenciarNFe is called.
        gerenciador->fncSetIdentificador(edoc::kIdentificadorNotaEntrada);
        gerenciador->gerenciarNFe(Q_Nota_Entrada.fieldByName("ID_NOTA_FISCAL").asInteger());
    }
    // Work in the manager can change the invoice, so the list is read again with the same
    // parameters. This comes after the inner block, when the manager has already been released.
    Q_Nota_Entrada.close();
    Q_Nota_Entrada.open();
}

void TF_Nota_Entrada_Novo::btnPosicinarInconcistenciaClick(QObject* Sender)
{
    if (!Q_MultiCTE.active() || Q_MultiCTE.isEmpty())
        return;
    const int campo = ComboCampo->currentIndex();
    const QString operador = ComboOperador->currentText();
    const QString texto = Word_Search->text();
    // Puts the user's own filter back on every way out, including an Abort thrown by the search or
    // by the editor. The operator is looked up by its text, not by its old position, and after the
    // field has been restored.
    struct Restaura {
        TF_Nota_Entrada_Novo* f;
        int campo;
        QString operador, texto;
        ~Restaura()
        {
            f->ComboCampo->setCurrentIndex(campo);
            f->ComboOperador->setCurrentIndex(f->ComboOperador->findText(operador));
            f->Word_Search->setText(texto);
        }
    } restaura{this, campo, operador, texto};

    // These values are copied before the tab changes and the search runs, so the decisions below
    // rest on the CT-e the user picked.
    const QString chave = Q_MultiCTE.fieldByName("CTE_CHAVE_ACESSO").asString();
    const bool semNota = Q_MultiCTE.fieldByName("SEQUENCIAL_NOTA_ENTRADA").isNull();
    const QString situacaoNota = Q_MultiCTE.fieldByName("SITUACAO_NOTA_ENTRADA").asString();
    ComboCampo->setCurrentIndex(int(CampoPesquisa::ChaveAcesso));
    ComboOperador->setCurrentIndex(ComboOperador->findText(QStringLiteral("=")));
    Word_Search->setText(chave);
    {
        // Without the blocker the tab change would call pgPrincipalChange and start a search of
        // its own before the one below. As that handler is skipped, habilitaComandosDaAba has to
        // be called by hand.
        const QSignalBlocker bloqueio(pgPrincipal);
        pgPrincipal->setCurrentWidget(semNota ? tsImportacaoXML : tsNotasEntrada);
    }
    habilitaComandosDaAba();
    btnLocalizaClick(Sender);
    // The editor opens only for an invoice in situation A or D that the search really found. With
    // another situation, such as F, the user just lands on the filtered list.
    if (!semNota && (situacaoNota == QLatin1String("A") || situacaoNota == QLatin1String("D")) && !Q_Nota_Entrada.isEmpty())
        B_AlteraClick(B_Altera);
}

// ---- selection of the "Importação XML" list ----

void TF_Nota_Entrada_Novo::marcarTodosImportacao(int value) { marcarTodos(Q_ImportaXML, value); }

void TF_Nota_Entrada_Novo::inverterSelecaoImportacao() { inverterSelecao(Q_ImportaXML); }

// The namespace is spelled out because the member function has the same name and would hide the
// free one, making the call refer to itself.
int TF_Nota_Entrada_Novo::contarMarcadosAutorizados() { return inbound::contarMarcadosAutorizados(Q_ImportaXML); }

int TF_Nota_Entrada_Novo::contarMarcados() { return inbound::contarMarcados(Q_ImportaXML); }

void TF_Nota_Entrada_Novo::validarEspecieMarcada(const QString& species)
{
    // Returns quietly when the species do not mix. Otherwise the message goes to the result box,
    // the current row loses its mark and Abort stops the caller, so rows marked earlier stay as
    // they were.
    if (!especieMisturada(Q_ImportaXML, species))
        return;
    QTextCharFormat vermelho;
    vermelho.setForeground(Qt::red);
    QTextCursor cursor(redtResultado->document());
    cursor.movePosition(QTextCursor::End);
    // A new paragraph is started only after existing text, so the first message does not leave a
    // blank line above it.
    if (!redtResultado->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(kEspeciesMisturadas, vermelho);
    redtResultado->verticalScrollBar()->setValue(redtResultado->verticalScrollBar()->maximum());
    desmarcarAtual(Q_ImportaXML);
    throw Abort();
}

void TF_Nota_Entrada_Novo::mensagemNotaCancelada(const QString& situation, QString& message)
{
    message = inbound::mensagemNotaCancelada(situation);
}

RegrasNotaEntrada TF_Nota_Entrada_Novo::regrasNota()
{
    // The context is a snapshot of the form's values, so a rules object is built for each use and
    // not kept. It also holds a callback to this form and works on its query, so it must not
    // outlive either.
    ContextoNotaEntrada c;
    c.empresaSelecionada = empresaSelecionada();
    c.notaGeradaImportacaoXml = vNotaGeradaImportacaoXML;
    c.fluxoEntrada = vFluxoEntrada;
    c.utilizaNfe = utiliza_nfe;
    c.tipoAmbiente = tipo_ambiente;
    c.buscaNFOrigem = [this](const TRetornoNFOrigemP& nf) { return BuscaNFOrigem(nf); };
    return RegrasNotaEntrada(Q_Nota_Entrada, estadoEditorNota(), std::move(c));
}

IEstadoEditorNota& TF_Nota_Entrada_Novo::estadoEditorNota()
{
    // An explicitly set estadoEditor wins, then the editor's own state. Without an editor the
    // form's default object is returned, so the rules have a valid reference in that case too.
    if (estadoEditor)
        return *estadoEditor;
    if (!editor_)
        return estadoEditorPadrao_;
    return editor_->estadoEditorNota();
}

TRetornoNFOrigemP TF_Nota_Entrada_Novo::BuscaNFOrigem(TRetornoNFOrigemP NF)
{
    return inbound::BuscaNFOrigem(Q_BuscaNFOrigem, std::move(NF));
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert(db::Query&)
{
    // An insert can come before the company list has been filled. It is filled first because
    // regrasNota reads the selected company when it builds its context.
    if (Combo_Empresa && Combo_Empresa->count() == 0)
        abreEmpresas();
    regrasNota().aposInserir();
}

// Each of these events builds its own rules object, so the rules see the company, flags and editor
// state as they are at that moment.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost(db::Query&) { regrasNota().antesDeGravar(); }
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost(db::Query&) { regrasNota().aposGravar(); }
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete(db::Query&) { regrasNota().antesDeExcluir(); }

} // namespace kavro::inbound
