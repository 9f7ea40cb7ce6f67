// TF_eDoc_Base: the frame's construction and screen: the lists and controls it binds, showing and
// closing, the company's and the sales parameters, the lists of the tabs, the log, and the adaptor
// GerenciadorEdocFormulario through which the plug-in drives a manager.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/cupons/ProgressoEdoc.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "framework/widgets/AbasPelaPagina.h"
#include "framework/widgets/TitulosGrade.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_eDoc_Base.h"

#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kavro::edoc {

namespace {

// Passed to the constructor of every query ligaListas makes, so the lists, the parameters and the
// preferences all go through the same database name.
const QString kBaseEdocTela = QStringLiteral("Data_Base");

// A click on a label (the access key's) reported with the mouse position.
class CliqueRotuloTela : public QObject {
public:
    // The label is also the QObject parent: the filter dies with it, so rotulo_ cannot outlive its
    // target and the caller need not keep or delete the object made with new.
    CliqueRotuloTela(QLabel* rotulo, std::function<void(QLabel*, const QPoint&)> acao)
        : QObject(rotulo), rotulo_(rotulo), acao_(std::move(acao))
    {
        rotulo->installEventFilter(this);
    }

protected:
    // Only the button release on the watched label is consumed; returning true stops the label
    // from handling it, and each other event goes on its normal way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == rotulo_ && event->type() == QEvent::MouseButtonRelease) {
            const QPoint posicao = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Qt does not support exceptions that leave an event handler, so the action runs
            // inside guard.
            ui::guard([&] { acao_(rotulo_, posicao); });
            return true;
        }
        return false;
    }

private:
    QLabel* rotulo_;
    std::function<void(QLabel*, const QPoint&)> acao_;
};

// Hides or shows a page without removing it, so its index and its widget stay valid for later
// calls. A widget that is not a page gives index -1 and is ignored.
void mostraAbaTela(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// A null, closed or empty query counts as having no rows. The order of the tests matters: isEmpty
// is asked only of a query that exists and is open.
bool temLinhasTela(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

// findChildren searches the whole subtree, so labels nested in panels or group boxes of the tab
// are bound as well.
void ligaRotulosTela(QWidget* aba, db::DataSource* fonte)
{
    for (auto* rotulo : aba->findChildren<framework::TDBText*>())
        rotulo->setDataSource(fonte);
}

// A widget that has no height yet falls back on its size hint, so the caller's arithmetic does not
// start from zero.
int alturaPainelTela(QWidget* painel) { return painel->height() > 0 ? painel->height() : painel->sizeHint().height(); }

} // namespace

// The order of the body matters: setupUi creates the widgets before the members point at them, and
// the menu and the timers exist before the liga* steps connect them. No list is opened here; the
// entry operations do that.
TF_eDoc_Base::TF_eDoc_Base(QWidget* parent) : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_eDoc_Base>())
{
    setWindowTitle(QStringLiteral("Gerenciador e-Doc"));
    ui_->setupUi(clientArea());
    // the entry operations set the form's height; the client area scrolls when it cannot hold it
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    resize(880, 605);

    // From here on the members are only shortcuts to widgets owned by their Qt parents, so none of
    // them may be deleted through these pointers.
    pnlAlerta = ui_->pnlAlerta;
    lblTextoDocumentosPendentes = ui_->lblTextoDocumentosPendentes;
    pnlVerificaCertificado = ui_->pnlVerificaCertificado;
    lblInfoCertificado = ui_->lblInfoCertificado;
    lblInfoDataCertificado = ui_->lblInfoDataCertificado;
    // the date the panel shows is the certificate's expiry: it says so
    if (auto* linha = qobject_cast<QBoxLayout*>(pnlVerificaCertificado->layout())) {
        auto* legenda = new QLabel(QStringLiteral("Validade do Certificado Digital:"), pnlVerificaCertificado);
        legenda->setObjectName(QStringLiteral("lblLegendaDataCertificado"));
        // Inserting at the date's own index pushes the date one place right, so the caption lands
        // directly before it. With another kind of layout the cast gives null and no caption is
        // made.
        linha->insertWidget(linha->indexOf(lblInfoDataCertificado), legenda);
    }
    pnlStatusComunicacaoManager = ui_->pnlStatusComunicacaoManager;
    MemoMensagemFalhaComunicacao = ui_->MemoMensagemFalhaComunicacao;
    PageControl1 = ui_->PageControl1;
    // each entry shows one tab: the window is as high as that tab, not as the NF-e tab's labels
    framework::abasPelaPaginaAtual(PageControl1);
    TabSheetNFe = ui_->TabSheetNFe;
    TabSheetCTe = ui_->TabSheetCTe;
    TabSheetNFSe = ui_->TabSheetNFSe;
    TabSheetRomaneio = ui_->TabSheetRomaneio;
    TabSheetOrdemCompra = ui_->TabSheetOrdemCompra;
    TabSheetViagem = ui_->TabSheetViagem;
    TabSheetMDFe = ui_->TabSheetMDFe;
    TabSheetDFe = ui_->TabSheetDFe;
    GroupCancelamento = ui_->GroupCancelamento;
    DBText4 = ui_->DBText4;
    DBTextDFe4 = ui_->DBTextDFe4;
    cxGridRomaneio = ui_->cxGridRomaneio;
    cxGridOrdemCompra = ui_->cxGridOrdemCompra;
    Panel4 = ui_->Panel4;
    b_InverterSelecao = ui_->b_InverterSelecao;
    b_DesmarcarTodos = ui_->b_DesmarcarTodos;
    b_SelecionarTodos = ui_->b_SelecionarTodos;
    btnExportaRomaneioExcel = ui_->btnExportaRomaneioExcel;
    Panel1 = ui_->Panel1;
    LabelOperacoes = ui_->LabelOperacoes;
    LblDanfeDacte = ui_->LblDanfeDacte;
    LabelExtras = ui_->LabelExtras;
    btnEnvia = ui_->btnEnvia;
    btnResolve = ui_->btnResolve;
    btnCancela = ui_->btnCancela;
    btnImprime = ui_->btnImprime;
    btnPreview = ui_->btnPreview;
    btnReenviaEmail = ui_->btnReenviaEmail;
    btnExportaXML = ui_->btnExportaXML;
    btnInutiliza = ui_->btnInutiliza;
    btnEncerra = ui_->btnEncerra;
    btnDocumentos = ui_->btnDocumentos;
    btnCertificados = ui_->btnCertificados;
    btnComprovante = ui_->btnComprovante;
    BtnMonitoramento = ui_->BtnMonitoramento;
    btnTermoCompromisso = ui_->btnTermoCompromisso;
    btnObservacoesRomaneio = ui_->btnObservacoesRomaneio;
    btnObservacoesOrdemCompra = ui_->btnObservacoesOrdemCompra;
    GroupProgresso = ui_->GroupProgresso;
    RichProgresso = ui_->RichProgresso;
    GroupBoxEdoc = ui_->GroupBoxEdoc;
    lblAmbiente = ui_->lblAmbiente;
    comboModo = ui_->comboModo;
    lblSefaz = ui_->lblSefaz;
    lblComponentes = ui_->lblComponentes;
    Label22 = ui_->Label22;
    lblScan = ui_->lblScan;
    PanelImpressoras = ui_->PanelImpressoras;
    btnAtualizaStatus = ui_->btnAtualizaStatus;
    GroupBoxMotivoContingencia = ui_->GroupBoxMotivoContingencia;
    ComboBoxMotivoContingencia = ui_->ComboBoxMotivoContingencia;
    Pnl_Impressao = ui_->Pnl_Impressao;
    BtnImprimeFormulario = ui_->BtnImprimeFormulario;
    BtnCancelaFormulario = ui_->BtnCancelaFormulario;
    btnContingencia = ui_->btnContingencia;
    // each operation button as wide as its caption, in the order of its row
    framework::alargaBotoesPelaLegenda(ui_->PanelBotoes);

    ppChaveAcesso = new QMenu(this);
    ppChaveAcesso->setObjectName(QStringLiteral("ppChaveAcesso"));
    QAction* copiar = ppChaveAcesso->addAction(QStringLiteral("Copiar Chave Acesso"));
    copiar->setObjectName(QStringLiteral("CopiarChaveAcesso1"));
    ui::connectGuarded(copiar, &QAction::triggered, this, [this] { CopiarChaveAcesso1Click(); });

    TimerAtualizaStatus = new QTimer(this);
    TimerAtualizaStatus->setObjectName(QStringLiteral("TimerAtualizaStatus"));
    // In milliseconds: 180000 is three minutes. FormCreate starts this timer; here it is only
    // configured.
    TimerAtualizaStatus->setInterval(180000);
    TimerStandBy = new QTimer(this);
    TimerStandBy->setObjectName(QStringLiteral("TimerStandBy"));
    // 60000 milliseconds is one minute; the constructor sets the interval without starting the
    // timer.
    TimerStandBy->setInterval(60000);

    // Runs first because it creates every query, including Q_Cte, Q_Viagem and Q_MDFe, which leave
    // it without a statement and are completed by the steps of their own tabs.
    ligaListas();
    ligaControles();
    ligaSelecao();
    ligaCTe();
    ligaEnvioCTe();
    ligaMDFe();
    ligaFormulario();
    ligaDocumentosGerenciador();
}

// Defined here rather than in the class because destroying the unique_ptr needs the complete
// Ui::TF_eDoc_Base, which the generated header included above provides.
TF_eDoc_Base::~TF_eDoc_Base() = default;

// Builds each query with its statement, then its open and insert handlers, then the data sources
// and the grid models that read from it. Queries are made before anything that takes their raw
// pointer, and the form keeps ownership of them.
void TF_eDoc_Base::ligaListas()
{
    const auto nova = [](const QStringList& sql) {
        auto q = std::make_unique<db::Query>(kBaseEdocTela);
        q->sql() << sql;
        return q;
    };
    Q_NFe = nova(sqlGerenciadorNFe());
    // With cached updates, edits to the rows, such as a tick in the SEL column, are held in the
    // query until they are applied.
    Q_NFe->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_NFe, true);
    Q_Parametros = nova(sqlGerenciadorParametros());
    preparaParametrosGerenciador(*Q_Parametros);
    Q_ParametrosVendas = nova(sqlGerenciadorParametrosVendas());
    Q_NotasDestinadas = nova(sqlGerenciadorNotasDestinadas());
    Q_OrdemCompra = nova(sqlGerenciadorOrdemCompra());
    Q_OrdemCompra->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_OrdemCompra, false);
    Q_Romaneio = nova(sqlGerenciadorRomaneio());
    Q_Romaneio->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_Romaneio, false);
    // The lists of the CT-e, trip and MDF-e tabs; their tabs give them their statements.
    Q_Cte = std::make_unique<db::Query>(kBaseEdocTela);
    Q_Viagem = std::make_unique<db::Query>(kBaseEdocTela);
    Q_NFSe = nova(sqlGerenciadorNFSe());
    Q_NFSe->setCachedUpdates(true);
    preparaCamposGerenciador(*Q_NFSe, false);
    Q_MDFe = std::make_unique<db::Query>(kBaseEdocTela);

    // Q_NFeAfterOpen, also Q_OrdemCompra's
    const auto formatoValor = [](db::Query& q) {
        // Groups the thousands and fixes two decimals, so 1234.5 is shown with a thousands
        // separator and as many cents as 50. Set after each open, when the field can be found by
        // name.
        q.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
        situacaoEmMaiusculas(q);
    };
    Q_NFe->afterOpen = formatoValor;
    // formatoValor is captured by value because the handler is called long after this method and
    // its local variables are gone.
    const auto formatoValorCriacao = [formatoValor](db::Query& q) {
        formatoValor(q);
        criacaoComData(q);
    };
    Q_OrdemCompra->afterOpen = formatoValorCriacao;
    Q_NFSe->afterOpen = formatoValorCriacao;

    Q_UsuarioPreferencias = nova(sqlGerenciadorUsuarioPreferencias());
    Q_UsuarioPreferencias->setCachedUpdates(true);
    UPD_UsuarioPreferencias = std::make_unique<db::UpdateSQL>();
    UPD_UsuarioPreferencias->insertSQL()
        << "INSERT INTO KAVRO.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)"
        << "VALUES (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)";
    // The OLD_ prefix asks for the key as it was when the row was read, so the update finds the
    // stored row even if the field was changed in memory.
    UPD_UsuarioPreferencias->modifySQL() << "UPDATE KAVRO.USUARIO_PREFERENCIAS"
                                         << "   SET utiliza_impressao_edoc = :utiliza_impressao_edoc, impressora = :impressora"
                                         << " WHERE id_usuario_preferencias = :OLD_id_usuario_preferencias";
    // The query gets a bare pointer; the form remains the owner of the update object and must keep
    // it as long as the query can apply changes.
    Q_UsuarioPreferencias->setUpdateObject(UPD_UsuarioPreferencias.get());
    // Q_UsuarioPreferenciasAfterInsert, Q_UsuarioPreferenciasAfterPost
    Q_UsuarioPreferencias->afterInsert = [this](db::Query& q) {
        // The key is drawn from the sequence when the row is inserted, before the post, so the
        // INSERT already has it. An insert that is given up leaves a gap in the numbers.
        q.fieldByName(QStringLiteral("id_usuario_preferencias")).setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO.SQ_USUARIO_PREFERENCIAS")));
        // Read through this at the moment of the insert, so the entity in force then is used, not
        // the one known when the handler was set.
        q.fieldByName(QStringLiteral("id_entidade")).setAsFloat(idEntidadePreferencias);
    };
    Q_UsuarioPreferencias->afterPost = [](db::Query& q) {
        // Each post goes straight to the database: applyUpdates sends the cached change and
        // commitUpdates then empties the cache. In the reverse order the change would be dropped
        // before it was written.
        q.applyUpdates();
        q.commitUpdates();
    };

    auto* fonteNFe = new db::DataSource(Q_NFe.get(), this);
    ligaRotulosTela(TabSheetNFe, fonteNFe);
    ligaRotulosTela(TabSheetDFe, new db::DataSource(Q_NotasDestinadas.get(), this));

    // Wires one grid: query, dataset model, sorting proxy, view. The model and the proxy are
    // returned through the reference parameters and owned by the form. Since the view shows the
    // proxy, a row number taken from the grid must be mapped to the source before it is used on
    // the dataset.
    const auto grade = [this](QTableView* view, db::Query* lista, db::DatasetModel*& modelo, QSortFilterProxyModel*& proxy,
                              std::vector<db::DatasetColumn> colunas) {
        modelo = new db::DatasetModel(lista, this);
        modelo->setColumns(std::move(colunas));
        proxy = new QSortFilterProxyModel(this);
        proxy->setSourceModel(modelo);
        // Sorts by the underlying value instead of the displayed text; as text, "10.00" would come
        // before "9.00".
        proxy->setSortRole(Qt::EditRole);
        view->setModel(proxy);
        // Enabling sorting makes Qt sort at once by the header's current section, so the model is
        // set first.
        view->setSortingEnabled(true);
        framework::colunasInteirasLadoALado(view);
    };
    // One tick column, 24 wide, is described once and copied to the front of the three column
    // lists below.
    db::DatasetColumn sel(QStringLiteral("SEL"), QStringLiteral(" "), 24);
    sel.checkBox = true;
    grade(cxGridRomaneio, Q_Romaneio.get(), modeloRomaneio_, gradeRomaneio_,
          {sel, {"ID_NOTA_FISCAL", "ID"}, {"NUMERO_DOCUMENTO", "Documento"}, {"SERIE", "Série"}, {"NOME_DEST", "Razão Social"},
           {"DATA_EMISSAO", "Data Emissão"}, {"VALOR_TOTAL", "Valor"}, {"SITUACAO_NOTA", "Situação"}, {"MODO", "Modo"},
           {"CHAVE_ACESSO", "Chave de Acesso"}, {"REENTREGA", "Reentrega"}});
    grade(cxGridOrdemCompra, Q_OrdemCompra.get(), modeloOrdemCompra_, gradeOrdemCompra_,
          {sel, {"TIPO", "Tipo"}, {"MODELO", "Modelo"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"NUMERO_DOCUMENTO", "Documento"},
           {"SITUACAO_NOTA", "Situação"}, {"MODO", "Modo"}, {"CATEGORIA", "Categoria"}, {"NOME_DEST", "Razão Social"},
           {"DATA_EMISSAO", "Data Emissão"}, {"VALOR_TOTAL", "Valor"}, {"CRIACAO", "Criação"}, {"ID_NOTA_FISCAL", "ID"}});
    cxGridNFSe = ui_->cxGridNFSe;
    // the NFS-e list's columns, the invoice id hidden
    grade(cxGridNFSe, Q_NFSe.get(), modeloNFSe_, gradeNFSe_,
          {sel, {"MODELO", "Mod"}, {"ESPECIE", "Esp"}, {"SERIE", "Série"}, {"NUMERO_DOCUMENTO", "Documento"},
           {"SITUACAO_NOTA", "Situação"}, {"MODO", "Modo"}, {"CODIGO_ENTIDADE_DEST", "Destinatário"}, {"NOME_DEST", "Razão Social"},
           {"DATA_EMISSAO", "Emissão"}, {"VALOR_TOTAL", "Valor Total"}, {"CRIACAO", "Usuário Criação"}, {"ID_NOTA_FISCAL", "ID"},
           {"CHAVE_ACESSO", "Chave Acesso"}});
    // The column number comes from the dataset model but is used on the view; this works because
    // the proxy reorders rows only and leaves the columns in place. The id stays readable in the
    // model.
    cxGridNFSe->setColumnHidden(modeloNFSe_->columnOfField(QStringLiteral("ID_NOTA_FISCAL")), true);
}

// Connects the widgets and timers to the form's handlers. It needs the timers from the
// constructor, and using this as the context drops the connections when the form is destroyed.
void TF_eDoc_Base::ligaControles()
{
    ui::connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    // activated fires only when the user picks an item, not when code fills the box or changes its
    // index, so loading the modes does not set off a mode change. It also fires when the same item
    // is picked again.
    ui::connectGuarded(comboModo, &QComboBox::activated, this, [this] {
        comboModoChange();
        comboModoCloseUp();
    });
    ui::connectGuarded(btnAtualizaStatus, &QPushButton::clicked, this, [this] { btnAtualizaStatusClick(); });
    ui::connectGuarded(btnContingencia, &QToolButton::clicked, this, [this] { btnContingenciaClick(); });
    ui::connectGuarded(TimerAtualizaStatus, &QTimer::timeout, this, [this] { TimerAtualizaStatusTimer(); });
    ui::connectGuarded(TimerStandBy, &QTimer::timeout, this, [this] { TimerStandByTimer(); });
    // Both access key labels share one handler, which receives the clicked label and so can tell
    // which one it was. Each filter belongs to its label.
    for (QLabel* chave : {DBText4, DBTextDFe4})
        new CliqueRotuloTela(chave, [this](QLabel* origem, const QPoint& p) { DBText4Click(origem, p); });
}

// --- Creation, show, close

void TF_eDoc_Base::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // The slip-registration parameter query comes with the follow-ups after authorisation.
    FSQLPlugBoleto.clear();
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    // The imported-document tab starts hidden; mostraDocumentoImportado is what brings it back.
    mostraAbaTela(PageControl1, TabSheetDFe, false);
    TimerAtualizaStatus->start();
}

// Adjusts the screen to the list already opened by the entry operation: that operation must have
// opened its list and chosen its tab before the form is shown. An imported inbound document takes
// a short path that ends before the contingency controls are touched.
void TF_eDoc_Base::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    emExibicao_ = true;
    pnlAlerta->setVisible(false);
    pnlAlerta->setEnabled(false);

    // Three conditions must hold: the call comes from an inbound note, the inbound list has a row,
    // and its IMPORTADA is 1. The row test comes before the field is read.
    const bool importada = vIdentificador == kIdentificadorNotaEntrada && temLinhasTela(Q_NotasDestinadas.get())
                           && Q_NotasDestinadas->fieldByName(QStringLiteral("IMPORTADA")).asInteger() == 1;
    abrirPreferenciasUsuario();
    aposPreferenciasUsuario();
    if (importada) {
        GroupBoxEdoc->setVisible(false);
        return;
    }

    QWidget* ativa = PageControl1->currentWidget();
    if (ativa == TabSheetNFe)
        btnCertificados->setVisible(temLinhasTela(Q_NFe.get()) && Q_NFe->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")
                                    && Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"));
    else
        btnCertificados->setVisible(false);
    btnDocumentos->setVisible(ativa == TabSheetNFe || ativa == TabSheetRomaneio || ativa == TabSheetViagem || ativa == TabSheetCTe
                              || ativa == TabSheetNFSe);
    btnTermoCompromisso->setVisible(ativa == TabSheetRomaneio);
    abrirPreferenciasUsuario();
    BtnImprimeFormulario->setEnabled(true);
    // Shows the value last read by reabreParametrosVendas, so the sales parameters have to be
    // opened before the form is shown for the button to match the company.
    BtnMonitoramento->setVisible(utilizaSistemaMonitoramento);
    try {
        // Only Abort is caught; any other exception leaves FormShow, with the steps below not
        // done.
        HabilitarControleContingenciaEPEC(true);
    } catch (const Abort&) {
        // the warning was shown; the manager opens with the control's timer off
        if (paraExibicaoSemIntervaloEPEC())
            return;
    }
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    TrataIndicadoresContingencia(forma);
    vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaAtual());
    // The choice of delegate follows the company's FS-DA permission: with it the items are drawn
    // the standard way, without it by DesenhoModoEdoc. A Qt view does not take ownership of its
    // delegate, so the combo is made the parent.
    if (vPermiteContigenciaFSDA)
        comboModo->setItemDelegate(new QStyledItemDelegate(comboModo));
    else
        comboModo->setItemDelegate(new DesenhoModoEdoc(comboModo));
}

// The action is set after the base class has run, so hiding wins. The form must survive its
// closing because the entry operations still read their lists after exibeModal returns;
// GerenciadorEdocFormulario releases it later.
void TF_eDoc_Base::FormClose(QObject* Sender, framework::CloseAction& action)
{
    TF_Single_Form5::FormClose(Sender, action);
    encerraExibicao();
    action = framework::CloseAction::caHide;
}

// Can run twice for one showing, first from FormClose and again from exibeModal, so each step here
// has to tolerate being repeated.
void TF_eDoc_Base::encerraExibicao()
{
    limparLog();
    liberaReferenciaGlobal();
    emExibicao_ = false;
}

// Blocks until the modal loop ends. If the form is still visible then, close() sends it through
// FormClose; the last call covers the ways out that did not pass there.
void TF_eDoc_Base::exibeModal()
{
    ShowModal();
    if (isVisible())
        close();
    encerraExibicao();
}

// Only stores the three values. FormCreate resets the first two, so this call belongs after the
// form's creation and before the operation that uses them.
void TF_eDoc_Base::parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento, int pCodigoEmpresa)
{
    vParametroDataFaturamento = pParametroDataFaturamento;
    vDataFaturamento = pDataFaturamento;
    vCodigoEmpresa = pCodigoEmpresa;
}

// Visibility alone is not enough: emExibicao_ is true only from FormShow until encerraExibicao,
// which leaves out a form that was made visible outside that span.
bool TF_eDoc_Base::Showing() const { return emExibicao_ && isVisible(); }

// Tells whether the tab itself is enabled for view, not whether it is the current one or the form
// is on screen; gerenciadorBoleto combines it with Showing for that reason.
bool TF_eDoc_Base::TabSheetNFeVisible() const { return PageControl1->isTabVisible(PageControl1->indexOf(TabSheetNFe)); }

bool TF_eDoc_Base::TabSheetNFSeVisible() const { return PageControl1->isTabVisible(PageControl1->indexOf(TabSheetNFSe)); }

banking::boletos::GerenciadorBoleto TF_eDoc_Base::gerenciadorBoleto()
{
    const bool mostrando = Showing();
    return {progresso(), mostrando && TabSheetNFeVisible(), mostrando && TabSheetNFSeVisible()};
}

// --- Lists and parameters

db::Query* TF_eDoc_Base::datasetAtual() const
{
    for (db::Query* q : {Q_NFe.get(), Q_Romaneio.get(), Q_OrdemCompra.get(), Q_Cte.get(), Q_Viagem.get(), Q_NFSe.get(), Q_MDFe.get()})
        if (temLinhasTela(q))
            return q;
    if (temLinhasTela(Q_NotasDestinadas.get()) && vIdentificador == kIdentificadorNotaEntrada)
        return Q_NotasDestinadas.get();
    return nullptr;
}

// The company is that of the current row of the list in use; without such a list it is 0, and the
// parameter queries are then opened with 0.
double TF_eDoc_Base::empresaAtual() const
{
    db::Query* atual = datasetAtual();
    return atual ? atual->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0;
}

// The query is closed before its parameter changes, so the open fetches the new company's row. The
// service connection is configured after that, once per reopening.
void TF_eDoc_Base::reabreParametrosEmpresa(double codigo_empresa)
{
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigo_empresa);
    Q_Parametros->open();
    configurarConexaoServico();
}

// The company comes from the list in use, so the list has to be opened first.
void TF_eDoc_Base::abrirParametros() { reabreParametrosEmpresa(empresaAtual()); }

// Reloads the sales parameters for the current company and copies two of them to flags. A flag is
// on only when its field is exactly 1; a company without a row turns both off, so nothing carries
// over from the previous one.
void TF_eDoc_Base::reabreParametrosVendas()
{
    Q_ParametrosVendas->close();
    Q_ParametrosVendas->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaAtual());
    Q_ParametrosVendas->open();
    const auto ligado = [this](const char* campo) {
        return temLinhasTela(Q_ParametrosVendas.get()) && Q_ParametrosVendas->fieldByName(QLatin1String(campo)).asInteger() == 1;
    };
    utilizaSistemaMonitoramento = ligado("UTILIZA_MONITORAMENTO_VIAGEM");
    utilizaIntegracaoSafeTrace = ligado("INTEGRA_SAFE_TRACE");
}

bool TF_eDoc_Base::utilizaNFe() const
{
    return temLinhasTela(Q_ParametrosVendas.get()) && Q_ParametrosVendas->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1;
}

// Changes the window to the preprinted form layout: the operations panel goes away and the
// printing panel takes its place.
void TF_eDoc_Base::layoutFormularioPreImpresso()
{
    // Measured before the panel is hidden, because the window is shortened by this amount.
    const int alturaPainel = alturaPainelTela(Panel1);
    Panel1->setVisible(false);
    pnlVerificaCertificado->setVisible(false);
    Pnl_Impressao->setVisible(true);
    // With a panel 85 high the window becomes 607 - 85 = 522 high; the width is kept.
    resize(width(), 607 - alturaPainel);
    BtnCancelaFormulario->setEnabled(false);
}

// --- Entry operations

bool TF_eDoc_Base::abreListaNFe(int id_nota_fiscal)
{
    for (QWidget* aba : {TabSheetDFe, TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetViagem, TabSheetRomaneio})
        mostraAbaTela(PageControl1, aba, false);
    btnExportaRomaneioExcel->setVisible(false);
    mostraAbaTela(PageControl1, TabSheetNFe, true);
    PageControl1->setCurrentWidget(TabSheetNFe);
    Panel4->setVisible(false);
    btnComprovante->setVisible(true);

    // A parameter takes effect at the next open, hence close, set, open; reopening also discards
    // the rows of the previous invoice.
    Q_NFe->close();
    Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    Q_NFe->open();
    const bool daNotaEntrada = vIdentificador == kIdentificadorNotaEntrada;
    if (daNotaEntrada) {
        Q_NotasDestinadas->close();
        Q_NotasDestinadas->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
        Q_NotasDestinadas->open();
        Q_NotasDestinadas->first();
    }
    // Called from elsewhere the inbound list was never opened: it counts as empty.
    return daNotaEntrada && temLinhasTela(Q_NotasDestinadas.get()) && Q_NotasDestinadas->fieldByName(QStringLiteral("IMPORTADA")).asInteger() == 1;
}

// Reads the current row of the NF-e list when called. An empty list gives id 0 and two empty
// texts, so the caller can tell that there was no invoice.
TNFe TF_eDoc_Base::resultadoNFe() const
{
    TNFe resultado;
    resultado.id_nota = Q_NFe->isEmpty() ? 0 : Q_NFe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
    resultado.situacao = Q_NFe->isEmpty() ? QString() : Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString();
    resultado.descricao_situacao = Q_NFe->isEmpty() ? QString() : Q_NFe->fieldByName(QStringLiteral("SITUACAO_NOTA")).asString();
    return resultado;
}

// Turns the window into a viewer: only preview, print and XML export remain, and the mode cannot
// be changed. ESPECIE is read from the inbound list, so that list must be open on its row, as
// abreListaNFe leaves it when it returns true.
void TF_eDoc_Base::mostraDocumentoImportado()
{
    mostraAbaTela(PageControl1, TabSheetNFe, false);
    mostraAbaTela(PageControl1, TabSheetDFe, true);
    PageControl1->setCurrentWidget(TabSheetDFe);
    comboModo->setEnabled(false);
    Panel1->setVisible(true);
    // The element type is written out because these widgets are of different classes and the
    // compiler could not deduce one common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{pnlVerificaCertificado, Pnl_Impressao, GroupCancelamento, GroupBoxEdoc, LabelOperacoes,
                                                      LabelExtras, btnEnvia, btnResolve, btnComprovante, btnDocumentos, btnTermoCompromisso,
                                                      btnEncerra, btnInutiliza, btnCertificados, btnCancela, btnReenviaEmail, BtnMonitoramento})
        w->setVisible(false);
    for (QWidget* w : {btnPreview, btnImprime, btnExportaXML})
        w->setVisible(true);
    // Compared in upper case, so "cte" and "CTe" both choose DACTE. Any other kind keeps the
    // captions already in place.
    const QString especie = Q_NotasDestinadas->fieldByName(QStringLiteral("ESPECIE")).asString().toUpper();
    const int aba = PageControl1->indexOf(TabSheetDFe);
    if (especie == QLatin1String("NFE")) {
        LblDanfeDacte->setText(QStringLiteral("DANFE"));
        PageControl1->setTabText(aba, QStringLiteral(" NFe "));
    } else if (especie == QLatin1String("CTE")) {
        LblDanfeDacte->setText(QStringLiteral("DACTE"));
        PageControl1->setTabText(aba, QStringLiteral(" CTe "));
    }
    LblDanfeDacte->move(14, LblDanfeDacte->y());
    // The left edges 11, 90 and 169 are 79 apart. Should the export caption need 92, that button
    // runs from 169 to 261, which is why it is the last in the row.
    btnImprime->move(11, btnImprime->y());
    btnPreview->move(90, btnPreview->y());
    // the three prints in one row; "Exporta XML" 75 wide, or its caption's width when the font needs more
    btnExportaXML->setGeometry(169, btnImprime->y(), std::max(75, framework::larguraDaLegenda(btnExportaXML)), btnExportaXML->height());
}

// The flag starts false and can become true only for a note with ORIGEM "FE" that has a cattle
// purchase order. When no order is found the check is skipped. Q_NFe must be open on the note.
void TF_eDoc_Base::verificaGuiaNotaEntrada()
{
    V_ExistGuiaRecolhimento = false;
    if (Q_NFe->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("FE")) {
        if (const auto ordem = ordemCompraGadoDaNotaEntrada(Q_NFe->fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).asFloat()))
            V_ExistGuiaRecolhimento = verificaGuiaRecolhimentoOrdemCompra(*ordem, Q_NFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    }
}

QString TF_eDoc_Base::motivosContingenciaEmpresa() const
{
    return Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString();
}

// Leaves the purchase order tab on screen, loads the order's documents and returns whether there
// are any, which decides if gerenciarOrdemCompra shows the form at all.
bool TF_eDoc_Base::abreListaOrdemCompra(int id_ordem_compra)
{
    for (QWidget* aba : {TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetRomaneio, TabSheetViagem, TabSheetNFe})
        mostraAbaTela(PageControl1, aba, false);
    btnExportaRomaneioExcel->setVisible(false);
    mostraAbaTela(PageControl1, TabSheetOrdemCompra, true);
    PageControl1->setCurrentWidget(TabSheetOrdemCompra);
    btnComprovante->setVisible(false);
    // The id column is hidden in the grid but stays in the model; a result below zero means the
    // model has no such column.
    const int colunaId = modeloOrdemCompra_->columnOfField(QStringLiteral("ID_NOTA_FISCAL"));
    if (colunaId >= 0)
        cxGridOrdemCompra->setColumnHidden(colunaId, true);

    Q_OrdemCompra->close();
    Q_OrdemCompra->paramByName(QStringLiteral("id_ordem_compra_gado")).setAsInteger(id_ordem_compra);
    Q_OrdemCompra->open();
    // Cleared so that no answer from an earlier order remains; verificaOrdemCompraAntesDeExibir
    // fills them again once the list is known to have rows.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    Panel4->setVisible(true);
    return !Q_OrdemCompra->isEmpty();
}

// Call only after abreListaOrdemCompra returned true: that method clears both flags, and the
// company is read here from the first row.
void TF_eDoc_Base::verificaOrdemCompraAntesDeExibir(int id_ordem_compra)
{
    V_ValidaSigSifApuracaoFechamentoAbate = loteAbateApuracaoFechada(id_ordem_compra);
    Q_OrdemCompra->first();
    V_ExistGuiaRecolhimento = verificaGuiaRecolhimentoOrdemCompra(id_ordem_compra, Q_OrdemCompra->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

// Used after the modal showing ends. Only an open list with rows can be put in edit state, but the
// modes are reloaded in either case.
void TF_eDoc_Base::editaListaAposExibir(db::Query& lista)
{
    if (lista.active() && !lista.isEmpty())
        lista.edit();
    carregarModosNFe();
}

// Loads the shipment list with no parameter from the caller and returns whether it has rows.
bool TF_eDoc_Base::abreListaRomaneio()
{
    for (QWidget* aba : {TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra})
        mostraAbaTela(PageControl1, aba, false);
    mostraAbaTela(PageControl1, TabSheetRomaneio, true);
    // Made current before the trip and NF-e tabs are hidden, because hiding the current tab makes
    // Qt jump to another one.
    PageControl1->setCurrentWidget(TabSheetRomaneio);
    mostraAbaTela(PageControl1, TabSheetViagem, false);
    mostraAbaTela(PageControl1, TabSheetNFe, false);
    btnExportaRomaneioExcel->setVisible(true);
    btnComprovante->setVisible(true);
    Panel4->setVisible(true);

    Q_Romaneio->close();
    Q_Romaneio->open();
    // Both parameter queries take the company from the opened list, so they cannot be moved above
    // the open.
    reabreParametrosEmpresa(empresaAtual());
    reabreParametrosVendas();
    return !Q_Romaneio->isEmpty();
}

// The steps depend on each other: the list gives the company, the company gives the parameters,
// and the parameters give the contingency reasons. The checks come before the form is shown
// because exibeModal blocks until it closes. An order without documents only gets a warning.
void TF_eDoc_Base::gerenciarOrdemCompra(int id_ordem_compra)
{
    if (abreListaOrdemCompra(id_ordem_compra)) {
        abrirParametros();
        preparaCaixaStatusOrdemCompra();
        carregarMotivosContingencia(motivosContingenciaEmpresa());
        VerificaVencimentoCertificado(QStringLiteral("nfe"));
        verificaOrdemCompraAntesDeExibir(id_ordem_compra);
        exibeModal();
        editaListaAposExibir(*Q_OrdemCompra);
    } else {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
    }
    // Reached after both branches, so the answers for this order do not affect the next operation.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
}

// --- Progress log and the service's exception replies

void TF_eDoc_Base::exibirLog(const QString& texto, const QColor& cor)
{
    // The last argument is false for the first line and true for later ones: the counter is
    // compared before it grows, so 0 gives false and 1 gives true.
    acrescentaLinhaProgresso(*RichProgresso, texto, cor, linhasLog_++ > 0);
    RichProgresso->moveCursor(QTextCursor::End);
    if (RichProgresso->isVisible())
        RichProgresso->setFocus();
    // Lets the window repaint while the caller is still busy. Waiting clicks and timers are
    // handled here too, so callers must expect other handlers to run inside this call.
    QCoreApplication::processEvents();
    // With this configuration value, each non-empty line is also shown in a dialog, and the caller
    // waits until it is dismissed.
    if (core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860 && !texto.isEmpty())
        ui::dialogs().warning(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.")
                              + QStringLiteral("\r") + texto);
}

// Text and counter go together: if the counter were kept, the next first line would be treated as
// a later one.
void TF_eDoc_Base::limparLog()
{
    RichProgresso->clear();
    linhasLog_ = 0;
}

// The edoc:: prefix picks the free function; without it the name would find this member. The
// method adds the delimiter the form uses.
void TF_eDoc_Base::validaException(const QString& retorno) const { edoc::validaException(retorno, delimitador()); }

bool TF_eDoc_Base::validaExceptionSemRetornarExcecao(const QString& retorno) const
{
    return edoc::validaExceptionSemRetornarExcecao(retorno);
}

// --- The interface

GerenciadorEdocFormulario::~GerenciadorEdocFormulario()
{
    if (libera_ && form_ && !form_->isVisible())
        form_->Release();
}

// The one way to the form for the calls below. The pointer empties itself when the form is
// destroyed and is cleared by exibe, so calling gerenciarNFe(10) and then gerenciarNFe(11) on the
// same adaptor throws the second time.
TF_eDoc_Base& GerenciadorEdocFormulario::formulario() const
{
    if (!form_)
        throw Error(QStringLiteral("O gerenciador e-Doc já foi fechado."));
    return *form_;
}

void GerenciadorEdocFormulario::parametroControleDataFaturamento(int p, const QString& d, int e)
{
    formulario().parametroControleDataFaturamento(p, d, e);
}

// Runs one entry operation and ends the life of the form with it, passing the operation's result
// through, or nothing for those that return void. The form is fetched before the cleanup object
// exists, so a closed manager throws with nothing to undo.
template <class F>
auto GerenciadorEdocFormulario::exibe(F&& operacao) -> decltype(operacao(std::declval<TF_eDoc_Base&>()))
{
    TF_eDoc_Base& f = formulario();
    // the form frees itself once its entry operation returns, whatever way it returns
    struct LiberaAoFim {
        // A reference to the adaptor's own pointer, so clearing it at the end is seen by
        // formulario() and by the destructor.
        QPointer<TF_eDoc_Base>& form;
        ~LiberaAoFim()
        {
            // The form may have been destroyed during the operation. If it is still there, the
            // global reference is dropped before the release, so nobody can pick up a form that is
            // going away.
            if (form) {
                form->liberaReferenciaGlobal();
                form->Release();
            }
            form.clear();
        }
    } libera{form_};
    return operacao(f);
}

void GerenciadorEdocFormulario::gerenciarRomaneio()
{
    exibe([](TF_eDoc_Base& f) { f.gerenciarRomaneio(); });
}

void GerenciadorEdocFormulario::gerenciarCTe()
{
    exibe([](TF_eDoc_Base& f) { f.gerenciarCTe(); });
}

void GerenciadorEdocFormulario::gerenciarMDFe()
{
    exibe([](TF_eDoc_Base& f) { f.gerenciarMDFe(); });
}

void GerenciadorEdocFormulario::gerenciarViagem()
{
    exibe([](TF_eDoc_Base& f) { f.gerenciarViagem(); });
}

void GerenciadorEdocFormulario::gerenciarNFSe(int id_nota_fiscal)
{
    exibe([id_nota_fiscal](TF_eDoc_Base& f) { f.gerenciarNFSe(id_nota_fiscal); });
}

void GerenciadorEdocFormulario::gerenciarOrdemCompra(int id_ordem_compra)
{
    exibe([id_ordem_compra](TF_eDoc_Base& f) { f.gerenciarOrdemCompra(id_ordem_compra); });
}

// The result is a value built before the cleanup runs, so it stays usable after the form has been
// released.
TNFe GerenciadorEdocFormulario::gerenciarNFe(int id_nota_fiscal)
{
    return exibe([id_nota_fiscal](TF_eDoc_Base& f) { return f.gerenciarNFe(id_nota_fiscal); });
}

// The setters do not go through exibe and leave the form alive; they must be called before the
// managing operation, which uses it up.
void GerenciadorEdocFormulario::fncSetIdentificador(const QString& pIdentificador) { formulario().fncSetIdentificador(pIdentificador); }

void GerenciadorEdocFormulario::fncSetEmitenteCTe(double pEmitente) { formulario().fncSetEmitenteCTe(pEmitente); }

// The form is not released by this call, unlike in gerenciarNFe, so further calls on the adaptor
// remain possible while the caller works with the query.
db::Query* GerenciadorEdocFormulario::selecionarNFe() { return formulario().selecionarNFe(); }

db::Query* GerenciadorEdocFormulario::selecionarCTe() { return formulario().selecionarCTe(); }

} // namespace kavro::edoc
