// The invoice editor's conference page: the divergence lists and the physical receipt, the
// write-off (direct or through the approval workflow), the hand-over to analysis, the workflow's
// screen state, the reimbursement, and the access-key check beside the key. The rules are
// ConferenciaNota, BaixaDivergencias, WorkflowDivergencias and ChaveAcessoSefaz; the form reads its
// controls, calls them and shows what they answer.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/report/QueryReportSource.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/AplicaAcoesTela.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/fechamento/BaixaDivergencias.h"
#include "inbound/fechamento/ConferenciaNota.h"
#include "inbound/fechamento/ProtocoloPagamento.h"
#include "inbound/fechamento/RecepcaoFisicaNota.h"
#include "inbound/fechamento/WorkflowDivergencias.h"
#include "inbound/login/U_Login_Confirmacao.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/sefaz/ChaveAcessoSefaz.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Ties the conference page to the row MainTable stands on. montaConferencia gives the queries
// their SQL, creates panels and grids and connects the buttons, and it has to run first because
// the other methods use what it creates, consultaSefaz_ included. From then on a tab change
// reopens the list behind the visible tab by the note's key, and the commands hand that key and a
// set of callbacks to the rule functions. verificaWorkflow turns the latest answers into visible
// and enabled controls. The key check keeps its own state, which is copied in and out of the form
// around each click.
const QColor kFundoSelecaoConferencia(10, 36, 106);

// Preto only leaves the switch, so it shares the final return with a value outside the
// enumerators: both give black.
QColor corConferencia(CorCelula c)
{
    switch (c) {
    case CorCelula::Vermelho:
        return Qt::red;
    case CorCelula::Branco:
        return Qt::white;
    case CorCelula::Preto:
        break;
    }
    return Qt::black;
}

// Draws a cell of the conference grids in the style its rule answers.
class DelegateConferencia : public QStyledItemDelegate {
public:
    using Estilo = std::function<EstiloCelulaConferencia(const QModelIndex&, bool selecionada)>;
    // The rule is kept by value and called again for each cell painted, so a changed row shows its
    // new style at the next repaint with nothing to invalidate here.
    DelegateConferencia(Estilo estilo, QObject* parent) : QStyledItemDelegate(parent), estilo_(std::move(estilo)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // The selection is read from the untouched option and passed to the rule before the flag
        // is cleared below. With State_Selected still set, the style would draw its own highlight
        // and take the highlighted text colour, and the colour set in the palette would be lost.
        const EstiloCelulaConferencia e = estilo_(index, (option.state & QStyle::State_Selected) != 0);
        o.state &= ~QStyle::State_Selected;
        // When the rule asks for no selection background, the brush that initStyleOption took from
        // the model stays.
        if (e.fundoSelecao)
            o.backgroundBrush = kFundoSelecaoConferencia;
        o.palette.setColor(QPalette::Text, corConferencia(e.cor));
        o.font.setBold(e.negrito);
        o.font.setStrikeOut(e.riscado);
        // the style paints the background and the text once, in the rule's colour and font
        const QWidget* grade = option.widget;
        (grade ? grade->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, grade);
    }

private:
    Estilo estilo_;
};

// Answers null when the index belongs to another kind of model, when the model has no query or the
// query is closed, and when the query lacks the field, so callers must test the result.
db::Field* campoDaLinhaConferencia(const QModelIndex& index, const char* campo)
{
    auto* m = qobject_cast<const db::DatasetModel*>(index.model());
    db::Query* q = m ? m->dataSet() : nullptr;
    if (!q || !q->active())
        return nullptr;
    return q->findField(QString::fromLatin1(campo));
}

// Looks for the field among the model's columns first and reads it at the index's row. A field
// that is not a column is taken from the query instead, and an empty string comes back when
// neither has it.
QString textoDaLinhaConferencia(const QModelIndex& index, const char* campo)
{
    auto* m = qobject_cast<const db::DatasetModel*>(index.model());
    if (!m)
        return {};
    // the field's own value (a code), not the caption the grid shows for it
    const int c = m->columnOfField(QString::fromLatin1(campo));
    if (c >= 0)
        return m->index(index.row(), c).data(Qt::EditRole).toString();
    db::Field* f = campoDaLinhaConferencia(index, campo);
    return f ? f->asString() : QString();
}

// Builds a read-only grid over a data source. The grid belongs to pai and the model to the grid,
// so nothing has to be deleted by hand. Without colunas the model gets no column list from here,
// and a pai without a layout gets the grid as a child that still has to be placed.
framework::TDBGrid* gradeConferencia(QWidget* pai, const char* nome, db::DataSource* ds, std::vector<db::DatasetColumn> colunas = {})
{
    auto* g = new framework::TDBGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    auto* m = new db::DatasetModel(ds, g);
    if (!colunas.empty())
        m->setColumns(std::move(colunas));
    m->setReadOnly(true);
    g->setModel(m);
    g->setReadOnly(true);
    if (pai->layout())
        pai->layout()->addWidget(g);
    return g;
}

// The panel gets its own horizontal layout at once, which textoBaixaConferencia and
// gradeConferencia rely on to place their controls.
QWidget* painelConferencia(QWidget* pai, const char* nome)
{
    auto* p = new QWidget(pai);
    p->setObjectName(QString::fromLatin1(nome));
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(2, 2, 2, 2);
    if (pai->layout())
        pai->layout()->addWidget(p);
    return p;
}

// Needs a pai that already has a layout. Only the field name is set here: the data source is bound
// later, in TabSheetConferenciaShow, when the browse form can be reached.
framework::TDBText* textoBaixaConferencia(QWidget* pai, const char* nome, const QString& rotulo, const char* campo)
{
    pai->layout()->addWidget(new QLabel(rotulo, pai));
    auto* t = new framework::TDBText(pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setDataField(QString::fromLatin1(campo));
    pai->layout()->addWidget(t);
    return t;
}

// Closing first makes the open run again with the new parameter, and also rereads the rows when
// the key is the same as before. Filters and event handlers are left as they are.
void reabreConferencia(db::Query& q, const char* parametro, const QVariant& valor)
{
    q.close();
    q.paramByName(QString::fromLatin1(parametro)).setValue(valor);
    q.open();
}

bool editandoConferencia(const db::Query& q) { return q.editing(); }

// A button of the conference page (the large ones): the workflow's release enables them by its rule.
bool botaoGrandeConferencia(const QWidget* w) { return w->property("botaoGrande").toBool(); }

// Both colours come from the application's palette and not from the widget's own, so a call with
// false undoes an earlier call with true. With corMenu the field takes the window colour and looks
// like part of the form.
void corFundoConferencia(QWidget* w, bool corMenu)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, corMenu ? QApplication::palette().color(QPalette::Window) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

// A line edit that is part of another control (a combo box's or a spin box's editor).
bool parteDeOutroControle(const QWidget* w)
{
    // Only the direct parent is examined. verificaWorkflow uses this to leave such an editor to
    // the control that contains it instead of switching it separately.
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

} // namespace

// Meant to run once per form: it creates widgets, models and connections without checking for
// existing ones, so a second call would add the panels again and run each command twice.
void TF_Nota_Entrada_Detalhe_Novo::montaConferencia()
{
    b_baixar->setText(QStringLiteral("&Baixar Divergências da Nota"));
    b_reabrir->setText(QStringLiteral("Rea&brir Divergências da Nota"));
    b_reabrir->setToolTip(QStringLiteral("Liberar alteração nota"));
    // This mark decides which rule verificaWorkflow applies: a marked button is set on both block
    // and release, an unmarked one only on block.
    b_baixar->setProperty("botaoGrande", true);
    b_reabrir->setProperty("botaoGrande", true);

    // the direct write-off's data and the workflow's requests, beside the buttons
    QWidget* botoes = b_baixar->parentWidget();
    Panel36 = painelConferencia(botoes, "Panel36");
    textoBaixaConferencia(Panel36, "DBTextDataBaixa", QStringLiteral("Data da Baixa"), "DATA_BAIXA_DIVERGENCIA");
    textoBaixaConferencia(Panel36, "DBTextUsuarioBaixa", QStringLiteral("Usuário"), "USUARIO_BAIXA_DIVERGENCIA");
    textoBaixaConferencia(Panel36, "DBTextJustificativaBaixa", QStringLiteral("Justificativa"), "JUSTIFICATIVA_BAIXA_DIVERGEN");
    pnlWorkflow = painelConferencia(TabSheetConferencia, "pnlWorkflow");
    view_Workflow = gradeConferencia(pnlWorkflow, "view_Workflow", &dsWorkflow);
    // Stays hidden until verificaWorkflow has asked telaWorkflow whether the requests are to be
    // shown.
    pnlWorkflow->setVisible(false);

    // the lists and their SQL
    Q_Compra.sql() << sqlCompra();
    Q_DivergenciaCompra.sql() << sqlDivergenciaCompra();
    Q_ItensOcorencias.sql() << sqlItensOcorrencias();
    Q_DivergenciaRecepcaoFisica.sql() << sqlDivergenciaRecepcaoFisica();
    Q_DivergenciaRecepcaoFisicaDet.sql() << sqlDivergenciaRecepcaoFisicaDet();
    Q_Divergencias.sql() << sqlDivergencias();
    Q_PermissaoBaixarDivergencias.sql() << sqlPermissaoBaixarDivergencias();
    qryWorkflow.sql() << sqlWorkflow();
    Q_Protocolo.sql() << sqlProtocolo();
    Qr_Ressarcimento.sql() << sqlRessarcimento();
    // The console flag is set at each opening, 1 or 0, so the code that reopens Q_Compra only has
    // to supply the note's key.
    Q_Compra.beforeOpen = [this](db::Query& q) {
        q.paramByName(QStringLiteral("console")).setAsInteger(usaConsoleDivergencia() ? 1 : 0);
    };
    // This query fetches its key from the note by itself, so whoever opens it gets the current
    // note without setting a parameter.
    Q_Divergencias.beforeOpen = [this](db::Query& q) {
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    };
    // Two display fields are computed for each record. PRODUTO is built by produtoRecepcao from
    // the material's code and description. TOLERANCIA_DESC is filled only when the query returns
    // TOLERANCIA, hence findField there, which can answer null, and fieldByName for the others.
    Q_DivergenciaRecepcaoFisica.addCalculatedField(QStringLiteral("PRODUTO"), db::FieldType::String, 255);
    Q_DivergenciaRecepcaoFisica.addCalculatedField(QStringLiteral("TOLERANCIA_DESC"), db::FieldType::String, 9);
    Q_DivergenciaRecepcaoFisica.onCalcFields = [](db::Query& q) {
        q.fieldByName(QStringLiteral("PRODUTO"))
            .setAsString(produtoRecepcao(q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                                         q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL")).asString()));
        if (const db::Field* t = q.findField(QStringLiteral("TOLERANCIA")))
            q.fieldByName(QStringLiteral("TOLERANCIA_DESC")).setAsString(toleranciaDesc(t->asFloat()));
    };
    Q_Compra.afterOpen = [](db::Query& q) { aplicaFormatosDivergencias(q); };
    Q_DivergenciaCompra.afterOpen = [](db::Query& q) { aplicaFormatosDivergencias(q); };
    Q_DivergenciaRecepcaoFisica.afterOpen = [](db::Query& q) { aplicaFormatosRecepcaoFisica(q); };
    // The detail is filtered after its own opening and again at each scroll of the master. Both
    // are needed, since either query may be the one that changed last.
    Q_DivergenciaRecepcaoFisicaDet.afterOpen = [this](db::Query& q) {
        aplicaFormatosRecepcaoFisicaDet(q);
        filtraDetalheRecepcaoFisica();
    };
    Q_DivergenciaRecepcaoFisica.afterScroll = [this](db::Query&) { filtraDetalheRecepcaoFisica(); };

    // the grids
    // the divergences under titles a clerk reads; the keys stay out of sight
    auto* modeloConferencia = new db::DatasetModel(&DS_Compra, view_Conferencia);
    modeloConferencia->setColumns({{QStringLiteral("OCORRENCIA"), QStringLiteral("Ocorrência")},
                                   {QStringLiteral("VALOR_A"), QStringLiteral("Valor A")},
                                   {QStringLiteral("VALOR_B"), QStringLiteral("Valor B")},
                                   {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
                                   {QStringLiteral("SITUACAO"), QStringLiteral("Situação")},
                                   {QStringLiteral("SITUACAO_NOTA"), QStringLiteral("Situação Nota")}});
    view_Conferencia->setModel(modeloConferencia);
    view_Conferencia->setReadOnly(true);
    // One rule serves both divergence grids. It captures nothing and reads TIPO from the painted
    // row's own model, so it does not depend on which grid calls it.
    auto estiloDivergenciaGrade = [](const QModelIndex& i, bool selecionada) {
        return estiloDivergencia(textoDaLinhaConferencia(i, "TIPO"), selecionada);
    };
    view_Conferencia->setItemDelegate(new DelegateConferencia(estiloDivergenciaGrade, view_Conferencia));
    cxGridDBTableView1 = gradeConferencia(tbsDivergenciaCompra, "cxGridDBTableView1", &DS_DivergenciaCompra);
    cxGridDBTableView1->setItemDelegate(new DelegateConferencia(estiloDivergenciaGrade, cxGridDBTableView1));
    view_ItensOcorencias = gradeConferencia(tbsDivergenciaResolvida, "view_ItensOcorencias", &DS_ItensOcorencias);

    std::vector<db::DatasetColumn> mestre;
    // Columns and titles come from the shared list, and aplicaLayoutRecepcaoFisica later finds
    // them by field name, so reordering that list does not disturb the layout.
    for (const ColunaRecepcaoFisica& c : colunasRecepcaoFisica())
        mestre.emplace_back(c.campo, c.titulo);
    auto* modeloMestre = new db::DatasetModel(&ds_DivergenciaRecepcaoFisica, view_RecepcaoFisica);
    modeloMestre->setColumns(std::move(mestre));
    modeloMestre->setReadOnly(true);
    view_RecepcaoFisica->setModel(modeloMestre);
    view_RecepcaoFisica->setReadOnly(true);
    view_RecepcaoFisica->setItemDelegate(new DelegateConferencia(
        [](const QModelIndex& i, bool selecionada) {
            // The weight difference column is judged by the text it displays, and the other
            // columns by the row's DESCONSIDERAR value. A cell in the first case returns early and
            // never reaches the selection handling below.
            auto* m = qobject_cast<const db::DatasetModel*>(i.model());
            if (m && m->fieldAt(i.column()) && m->fieldAt(i.column())->fieldName() == QLatin1String("DIFERENCA_PESO"))
                return estiloDiferencaPeso(i.data(Qt::DisplayRole).toString(), selecionada);
            EstiloCelulaConferencia e = estiloRecepcaoFisica(textoDaLinhaConferencia(i, "DESCONSIDERAR"));
            // A selected row normally turns white on the selection background. A struck-out row
            // keeps the look its rule gave it even when selected, so it still reads as
            // disregarded.
            if (selecionada && !e.riscado) {
                e.cor = CorCelula::Branco;
                e.fundoSelecao = true;
            }
            return e;
        },
        view_RecepcaoFisica));
    std::vector<db::DatasetColumn> detalhe;
    for (const QString& c : colunasRecepcaoFisicaDet())
        detalhe.emplace_back(c, QString());
    auto* modeloDetalhe = new db::DatasetModel(&ds_DivergenciaRecepcaoFisicaDet, view_RecepcaoFisicaDet);
    modeloDetalhe->setColumns(std::move(detalhe));
    modeloDetalhe->setReadOnly(true);
    view_RecepcaoFisicaDet->setModel(modeloDetalhe);
    view_RecepcaoFisicaDet->setReadOnly(true);
    view_RecepcaoFisicaDet->horizontalHeader()->setVisible(false);
    // The memo shares the master's data source, so it shows COMO_RESOLVER of the current material
    // without any code of its own.
    memoComoResolver = new framework::TDBMemo(grd_RecepcaoFisica);
    memoComoResolver->setObjectName(QStringLiteral("memoComoResolver"));
    memoComoResolver->setDataSource(&ds_DivergenciaRecepcaoFisica);
    memoComoResolver->setDataField(QStringLiteral("COMO_RESOLVER"));
    memoComoResolver->setReadOnly(true);
    memoComoResolver->setMaximumHeight(60);
    grd_RecepcaoFisica->layout()->addWidget(memoComoResolver);
    // Has to come after setModel, because the layout method returns without doing anything when
    // the grid has no DatasetModel yet.
    aplicaLayoutRecepcaoFisica(false);

    // the commands
    auto liga = [this](auto* emissor, auto sinal, void (TF_Nota_Entrada_Detalhe_Novo::*metodo)(QObject*)) {
        ui::connectGuarded(emissor, sinal, this, [this, emissor, metodo] { (this->*metodo)(emissor); });
    };
    liga(b_conferir_nota, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick);
    liga(FecharNota1, &QAction::triggered, &TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick);
    liga(b_baixar, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::b_baixarClick);
    liga(BaixarDivergncias1, &QAction::triggered, &TF_Nota_Entrada_Detalhe_Novo::b_baixarClick);
    liga(b_reabrir, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick);
    liga(ReabrirDivergncias1, &QAction::triggered, &TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick);
    liga(b_EnviarAnalise, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick);
    liga(btnProtocolo, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick);
    liga(Protocolo1, &QAction::triggered, &TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick);
    liga(SBConsultaSEFAZ, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::SBConsultaSEFAZClick);
    liga(SBSinconizaSEFAZ, &QToolButton::clicked, &TF_Nota_Entrada_Detalhe_Novo::SBSinconizaSEFAZClick);
    liga(TimerSefaz, &QTimer::timeout, &TF_Nota_Entrada_Detalhe_Novo::TimerSefazTimer);
    // Tab changes count only once V_Carrega_CPF_CNPJ is set and a note dataset exists. Without
    // this test, changes made while the form is still being built would open queries.
    ui::connectGuarded(pgcConferencia, &QTabWidget::currentChanged, this, [this] {
        if (V_Carrega_CPF_CNPJ && MainTable)
            pgcConferenciaChange(pgcConferencia);
    });

    // The check receives the parameter reader and a way to repaint the panel. The methods further
    // down dereference this pointer without testing it.
    consultaSefaz_ = std::make_shared<ConsultaChaveSefaz>(leParametrosServicoXml, [this] { pintaPainelSefaz(); });
}

// ---- the lists ----

void TF_Nota_Entrada_Detalhe_Novo::TabSheetConferenciaShow(QObject* /*Sender*/)
{
    // Hiding the tab that is current makes Qt select another one, which can emit currentChanged
    // and lead back into pgcConferenciaChange.
    const bool console = usaConsoleDivergencia();
    pgcConferencia->setTabVisible(pgcConferencia->indexOf(tbsDivergenciaCompra), console);
    pgcConferencia->setTabVisible(pgcConferencia->indexOf(tbsDivergenciaResolvida), console);
    // The write-off texts read the browse form's note data source, not the editor's. When that
    // form is not there they keep the source they had.
    if (TF_Nota_Entrada_Novo* browse = formNotaEntrada())
        for (framework::TDBText* t : Panel36->findChildren<framework::TDBText*>())
            t->setDataSource(&browse->DS_Nota_Entrada);
}

void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    if (PageControl1->currentWidget() == TabSheetConferencia)
        TabSheetConferenciaShow(TabSheetConferencia);
    const QVariant chave = valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // The filter is cleared before the console test, so one left on Q_Compra goes away even when
    // no list is opened afterwards.
    Q_Compra.setFiltered(false);
    Q_Compra.setFilter(QString());
    if (!usaConsoleDivergencia())
        return;
    // Only the list behind the visible tab is read. The others keep their rows until their own tab
    // is chosen, which saves queries but means their contents may belong to an earlier moment.
    QWidget* aba = pgcConferencia->currentWidget();
    if (aba == tbsDivergenciaNota) {
        reabreConferencia(Q_Compra, "SEQUENCIAL_NOTA_ENTRADA", chave);
    } else if (aba == tbsDivergenciaCompra) {
        reabreConferencia(Q_DivergenciaCompra, "SEQUENCIAL_NOTA_ENTRADA", chave);
        b_EnviarAnalise->setEnabled(!Q_DivergenciaCompra.isEmpty());
        // The first row speaks for the whole note. With rows and SITUACAO_NOTA "O" the button is
        // enabled and offers to undo the sending; with rows and another value it offers to send;
        // with no rows it is disabled and shows the sending caption. The caption matters beyond
        // display, because b_EnviarAnaliseClick passes it on as the action to perform.
        const bool emAnalise =
            !Q_DivergenciaCompra.isEmpty() && Q_DivergenciaCompra.fieldByName(QStringLiteral("SITUACAO_NOTA")).asString() == QLatin1String("O");
        b_EnviarAnalise->setText(emAnalise ? kCaptionDesfazerEnvio : kCaptionEnviarAnalise);
    } else if (aba == tbsDivergenciaResolvida) {
        reabreConferencia(Q_ItensOcorencias, "SEQUENCIAL_NOTA_ENTRADA", chave);
    }
}

bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos()
{
    // The inbound:: qualifier selects the free function instead of this member of the same name.
    // Without a note the answer is false and nothing is asked.
    return MainTable && inbound::existemItensCompostos(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).toDouble());
}

void TF_Nota_Entrada_Detalhe_Novo::filtraDetalheRecepcaoFisica()
{
    // the detail shows the products under the current material
    if (!Q_DivergenciaRecepcaoFisicaDet.active())
        return;
    const bool temMestre = Q_DivergenciaRecepcaoFisica.active() && !Q_DivergenciaRecepcaoFisica.isEmpty();
    // With no master row the value is -1, so the detail keeps only rows whose CODIGO_MATERIAL_PAI
    // is -1 instead of showing the products of an earlier material.
    const double material = temMestre ? Q_DivergenciaRecepcaoFisica.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat() : -1;
    // The material is captured by value, so each predicate is fixed to one material. If the master
    // moves from 120 to 305, the old predicate would go on matching 120 until this method installs
    // one that compares with 305.
    Q_DivergenciaRecepcaoFisicaDet.onFilterRecord = [material](db::Query& q) {
        return q.fieldByName(QStringLiteral("CODIGO_MATERIAL_PAI")).asFloat() == material;
    };
    // Switching the filter off and on again makes the dataset apply the new predicate, as it may
    // already have been filtered with the previous one.
    Q_DivergenciaRecepcaoFisicaDet.setFiltered(false);
    Q_DivergenciaRecepcaoFisicaDet.setFiltered(true);
}

void TF_Nota_Entrada_Detalhe_Novo::aplicaLayoutRecepcaoFisica(bool layoutOcorrencia)
{
    auto* m = qobject_cast<db::DatasetModel*>(view_RecepcaoFisica->model());
    if (!m)
        return;
    const LayoutRecepcaoFisica l = layoutRecepcaoFisica(layoutOcorrencia, v_larguracoluna);
    // Each column's hidden state is set in both directions, so going from one layout to the other
    // also brings back what the first had hidden.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString campo = m->columns()[size_t(c)].fieldName;
        view_RecepcaoFisica->setColumnHidden(c, l.ocultas.contains(campo));
        if (campo == QLatin1String("DESCRICAO_MATERIAL"))
            view_RecepcaoFisica->setColumnWidth(c, l.larguraProduto);
    }
    // The chosen layout and its bands are left on the grid as properties, where other code can
    // read them without working out the layout again.
    view_RecepcaoFisica->setProperty("layoutOcorrencia", layoutOcorrencia);
    view_RecepcaoFisica->setProperty("bandas", l.bandasVisiveis);
}

// ---- write-off, workflow, analysis ----

std::optional<QString> TF_Nota_Entrada_Detalhe_Novo::pedeJustificativaBaixa()
{
    // No value means the dialog was not accepted. An accepted dialog gives its text as it stands,
    // and no test for an empty one is made here.
    std::unique_ptr<IConsulta_Divergencia_Baixar> d = framework::FormFactory<IConsulta_Divergencia_Baixar>::create(this);
    if (d->ShowModal() != QDialog::Accepted)
        return std::nullopt;
    return d->justificativa();
}

std::optional<QString> TF_Nota_Entrada_Detalhe_Novo::confirmaLoginBaixa()
{
    framework::FormPtr<TF_Login_Confirmacao> login(framework::makeForm<TF_Login_Confirmacao>(nullptr, this));
    login->ShowModal();
    // Success is judged by conectou and not by the dialog's result, so closing the window without
    // a login gives no value. The user name is normalised for the caller: " operador1 " becomes
    // "OPERADOR1".
    if (!login->conectou)
        return std::nullopt;
    return login->Usuario->text().trimmed().toUpper();
}

void TF_Nota_Entrada_Detalhe_Novo::b_baixarClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    // Packs what the write-off needs from the form into callbacks, so that the rule can ask for a
    // login, a justification or a save in the order it chooses. The callbacks refer to this form
    // and to the note dataset, so they are valid only while both exist.
    EditorBaixaDivergencias e;
    e.sequencialNota = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    e.codigoEmpresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    e.confirmaLogin = [this] { return confirmaLoginBaixa(); };
    e.pedeJustificativa = [this] { return pedeJustificativaBaixa(); };
    e.setEnviaWebHooks = [this](const QString& s) { EnviaWebHooks = s; };
    e.setTipo_Operacao = [this](const QString& s) { Tipo_Operacao = s; };
    e.verificaWorkflow = [this] { verificaWorkflow(); };
    e.modoRessarcimento = V_Ressarcimento_Automatico;
    e.calculaRessarcimento = [this] { calculaRessarcimento(); };
    // Pending changes are saved only if the note is being edited. Since Grava may leave edit mode,
    // the note is put back into it, so that the caller finds it in the same state as before.
    e.gravaSeEditando = [this, &nota] {
        if (editandoConferencia(nota)) {
            Grava();
            if (!nota.editing())
                nota.edit();
        }
    };
    e.ativaDesativaTela = [this](bool ativa) { ativaDesativaTela(ativa); };
    baixaDivergencias(nota, e);
}

void TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // The screen is worked out after validaNota has returned. If that call throws, the controls
    // stay as they were.
    validaNota(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).toDouble());
    verificaWorkflow();
}

void TF_Nota_Entrada_Detalhe_Novo::atualizaRegistroNota()
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    // The key is taken before the dataset closes, because after reopening the cursor need not
    // stand on the same note and locate needs the key to return to it.
    const QVariant chave = valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    nota.disableControls();
    // Controls are switched on again on each way out, also when open or locate throws. Otherwise
    // the bound controls would stay frozen.
    const db::ScopeExit religa{[&nota] { nota.enableControls(); }};
    // Unsaved edits are dropped here, not saved, so a caller that needs them must save first.
    if (nota.editing())
        nota.cancel();
    nota.close();
    nota.open();
    nota.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chave);
}

void TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // The button's current caption tells enviaAnalise which direction to take, and the caption it
    // returns is for the next click. Changing the button's text elsewhere would therefore change
    // what this click does.
    const QString proxima = enviaAnalise(b_EnviarAnalise->text(), valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).toDouble());
    b_EnviarAnalise->setText(proxima);
    atualizaRegistroNota();
    // If the next action is to send, the note is not under analysis and the screen is released. If
    // the next action is to undo, it is locked.
    const bool liberada = proxima == kCaptionEnviarAnalise;
    habilitaTelaAnalise(liberada);
    ativaDesativaTela(liberada);
    // verificaWorkflow compares this exact text, ampersand included, to tell whether the note is
    // closed, so the caption is state as well as label.
    b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
    FecharNota1->setText(QStringLiteral("Fechar Nota"));
}

void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow()
{
    if (!MainTable)
        return;
    const int forma = formaBaixarDivergencia(valorNota(QStringLiteral("CODIGO_EMPRESA")).toDouble());
    const bool notaFechada = b_conferir_nota->text() != QLatin1String("&Fechar Nota");
    // Stays without a value when forma is 0 or the note has no request. This differs from a
    // request whose status is blank, which arrives as an empty string. When there are several
    // requests, the first row of sqlWorkflow decides.
    std::optional<QString> situacao;
    if (forma != 0) {
        reabreConferencia(qryWorkflow, "sequencial_nota_entrada", valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
        if (!qryWorkflow.isEmpty()) {
            qryWorkflow.first();
            situacao = qryWorkflow.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
        }
    }
    const TelaWorkflow t = telaWorkflow(forma, notaFechada, situacao);
    btnProtocolo->setProperty("Left", t.leftProtocolo);
    b_reabrir->setVisible(t.reabrirVisivel);
    // The optional answers of telaWorkflow have three states: enable, disable, or no value, which
    // leaves the control as it is.
    if (t.reabrirHabilitado)
        b_reabrir->setEnabled(*t.reabrirHabilitado);
    Panel36->setVisible(t.painelBaixaVisivel);
    pnlWorkflow->setVisible(t.painelWorkflowVisivel);
    if (t.menuFechar)
        FecharNota1->setEnabled(*t.menuFechar);
    if (t.menuBaixar)
        BaixarDivergncias1->setEnabled(*t.menuBaixar);
    if (t.menuReabrir)
        ReabrirDivergncias1->setEnabled(*t.menuReabrir);
    // For other actions only the buttons, panels and menus above change. The walk over the fields
    // is kept for a block or a release.
    if (t.acao != AcaoWorkflow::Bloqueia && t.acao != AcaoWorkflow::Libera)
        return;

    const bool bloqueia = t.acao == AcaoWorkflow::Bloqueia;
    const bool inserindo = MainTable->state() == db::DatasetState::Insert;
    const QString situacaoNota = valorNota(QStringLiteral("SITUACAO")).toString();
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this)
            continue;   // the sub-dialogs' controls are theirs
        // The order of these tests matters. Date edits and data-bound edits come before the
        // general branch because their release depends on the field and on whether the note is
        // being inserted. When the rule has no answer for a field, the control keeps its state. A
        // block disables them without asking.
        if (auto* data = qobject_cast<framework::TDBDateEdit*>(w)) {
            if (bloqueia) {
                data->setEnabled(false);
                corFundoConferencia(data, true);
            } else if (const auto e = dbDateEditNaLiberacao(data->dataField(), inserindo)) {
                data->setEnabled(e->habilitado);
                corFundoConferencia(data, e->corMenu);
            }
        } else if (auto* edit = qobject_cast<framework::TDBEdit*>(w)) {
            if (bloqueia) {
                edit->setEnabled(false);
                corFundoConferencia(edit, true);
            } else if (const auto e = dbEditNaLiberacao(edit->dataField(), inserindo)) {
                edit->setEnabled(e->habilitado);
                corFundoConferencia(edit, e->corMenu);
            }
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<framework::TDBMemo*>(w) || qobject_cast<framework::TDBRadioGroup*>(w) ||
                   (qobject_cast<QLineEdit*>(w) && !parteDeOutroControle(w))) {
            // These controls have no rule per field: a block disables them all and a release
            // enables them all. Locks that belong to the note are put back after the loop.
            w->setEnabled(!bloqueia);
            if (!qobject_cast<framework::TDBRadioGroup*>(w))
                corFundoConferencia(w, bloqueia);
        } else if (auto* botao = qobject_cast<QToolButton*>(w)) {
            // Buttons are recognised by objectName, so renaming one changes the rule it falls
            // under. On release an unmarked button is not touched here, so one disabled by a block
            // is not enabled again by this loop.
            const QString nome = botao->objectName();
            if (botaoGrandeConferencia(botao))
                botao->setEnabled(bloqueia ? botaoHabilitadoNoBloqueio(nome) : botaoHabilitadoNaLiberacao(nome, situacaoNota, inserindo));
            else if (bloqueia)
                botao->setEnabled(speedButtonHabilitadoNoBloqueio(nome));
        }
    }
    // Must follow the loop, which has just enabled controls that the note's origin may require
    // locked. A note without SITUACAO is treated as having no origin.
    if (!bloqueia) {
        aplicaAcoesNaTela(travasDaNotaTela(situacaoNota.isEmpty() ? QString() : valorNota(QStringLiteral("ORIGEM")).toString(), auxT == 0));
        ExibeChaveAcesso();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::calculaRessarcimento()
{
    if (!MainTable)
        return;
    // No value means there is no balance row to work with: the mode is "N", the query has no SQL,
    // or it returned nothing. A row with zeros still gives a value, so the rule can tell a zero
    // balance from an absent one.
    std::optional<SaldoRessarcimento> saldo;
    if (V_Ressarcimento_Automatico != QLatin1String("N") && !Qr_Ressarcimento.sql().isEmpty()) {
        Qr_Ressarcimento.close();
        Qr_Ressarcimento.paramByName(QStringLiteral("CGC_FORNECEDOR")).setValue(valorNota(QStringLiteral("CGC_FORNECEDOR")));
        Qr_Ressarcimento.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valorNota(QStringLiteral("CODIGO_EMPRESA")));
        Qr_Ressarcimento.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
        Qr_Ressarcimento.open();
        if (!Qr_Ressarcimento.isEmpty())
            saldo = SaldoRessarcimento{Qr_Ressarcimento.fieldByName(QStringLiteral("SALDO_ADIANTAMENTO")).asFloat(),
                                       Qr_Ressarcimento.fieldByName(QStringLiteral("TOTAL_SALDO_COMPENSAR")).asFloat()};
    }
    // Called in every mode, including "N", so the rule itself decides what happens to the note
    // when no balance was read. The qualifier selects the free function over this member.
    inbound::calculaRessarcimento(*MainTable, V_Ressarcimento_Automatico, saldo);
}

// ---- the access key at the tax authority ----

NotaChaveSefaz TF_Nota_Entrada_Detalhe_Novo::notaChaveSefaz() const
{
    // Takes a copy of the note's values, so a step works with one consistent set. A null key
    // becomes an empty string and a null date an invalid one.
    NotaChaveSefaz n;
    n.chave = valorNota(QStringLiteral("CHAVE_ACESSO_NFE")).toString();
    n.dataEntrada = valorNota(QStringLiteral("DATA_ENTRADA")).toDate();
    n.dataEmissao = valorNota(QStringLiteral("DATA_EMISSAO")).toDate();
    return n;
}

void TF_Nota_Entrada_Detalhe_Novo::pintaPainelSefaz()
{
    const PainelChaveSefaz& p = consultaSefaz_->painel;
    LblResultadoSefaz->setText(p.texto);
    LblResultadoSefaz->setVisible(p.rotuloVisivel);
    QPalette pal = LblResultadoSefaz->palette();
    // The colour starts from the application's window text on each repaint, which TextoJanela
    // keeps. An earlier red or blue therefore does not survive into a later result.
    QColor cor = QApplication::palette().color(QPalette::WindowText);
    switch (p.cor) {
    case CorRotuloSefaz::Preto:
        cor = Qt::black;
        break;
    case CorRotuloSefaz::Azul:
        cor = Qt::blue;
        break;
    case CorRotuloSefaz::Vermelho:
        cor = Qt::red;
        break;
    case CorRotuloSefaz::TextoJanela:
        break;
    }
    pal.setColor(QPalette::WindowText, cor);
    LblResultadoSefaz->setPalette(pal);
    SBResultadoSefazOk->setVisible(p.iconeOk);
    SBResultadoSefazErro->setVisible(p.iconeErro);
}

namespace {

// Runs a step of the key check and carries its state back to the editor, also when it fails.
template <class Passo>
void passoChaveSefaz(ConsultaChaveSefaz& c, QString& erro, int& sincroniza, QTimer* timer, const std::function<void()>& pinta, Passo passo)
{
    // The form's two values go into the check before the step and come back after it, so changes
    // made by either side in between are not lost.
    c.ErroChaveAcessoSefaz = erro;
    c.SincronizaTecnoSpeed = sincroniza;
    // Runs when the function is left, normally or by an exception, so a failed step still delivers
    // its error text, sets the timer and repaints. Starting a QTimer that is already running
    // restarts its interval, so each step gives the timer a full wait.
    const db::ScopeExit devolve{[&] {
        erro = c.ErroChaveAcessoSefaz;
        sincroniza = c.SincronizaTecnoSpeed;
        if (c.timerAtivo)
            timer->start();
        else
            timer->stop();
        pinta();
    }};
    passo();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefaz()
{
    if (!MainTable)
        return;
    // The note's values are read before the step begins, so an exception while reading them leaves
    // the check, the timer and the panel untouched.
    const NotaChaveSefaz n = notaChaveSefaz();
    passoChaveSefaz(*consultaSefaz_, ErroChaveAcessoSefaz, SincronizaTecnoSpeed, TimerSefaz, [this] { pintaPainelSefaz(); },
                    [&] { consultaSefaz_->consultaChaveSefaz(n); });
}

void TF_Nota_Entrada_Detalhe_Novo::SBConsultaSEFAZClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    const NotaChaveSefaz n = notaChaveSefaz();
    passoChaveSefaz(*consultaSefaz_, ErroChaveAcessoSefaz, SincronizaTecnoSpeed, TimerSefaz, [this] { pintaPainelSefaz(); },
                    [&] { consultaSefaz_->SBConsultaSEFAZClick(n); });
}

void TF_Nota_Entrada_Detalhe_Novo::SBSinconizaSEFAZClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    const NotaChaveSefaz n = notaChaveSefaz();
    passoChaveSefaz(*consultaSefaz_, ErroChaveAcessoSefaz, SincronizaTecnoSpeed, TimerSefaz, [this] { pintaPainelSefaz(); },
                    [&] { consultaSefaz_->SBSinconizaSEFAZClick(n); });
}

void TF_Nota_Entrada_Detalhe_Novo::TimerSefazTimer(QObject* /*Sender*/)
{
    // This step is called directly and not through passoChaveSefaz, so it has to repaint the panel
    // itself. The note is not read either, which is why no test of MainTable is needed.
    consultaSefaz_->TimerSefazTimer();
    pintaPainelSefaz();
}

} // namespace kavro::inbound

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    reabreConferencia(Q_Protocolo, "SEQUENCIAL_NOTA_ENTRADA", valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    // Closes the query on the early return, after the preview and on an exception. Being declared
    // before the report objects, it is destroyed after them, so the rows stay available for as
    // long as the report and its preview exist.
    const db::ScopeExit fecha{[this] { Q_Protocolo.close(); }};
    if (Q_Protocolo.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não existe Protocolo a ser impresso!"));
        return;
    }
    // Three cases reach the report: an invalid QVariant when the browse form, its configuration
    // row or the field is absent, 0 when the field is null, and otherwise the configured code.
    QVariant pais;
    if (TF_Nota_Entrada_Novo* browse = formNotaEntrada())
        if (browse->Q_ConfigKavro.active() && !browse->Q_ConfigKavro.isEmpty())
            if (const db::Field* f = browse->Q_ConfigKavro.findField(QStringLiteral("CODIGO_PAIS_EMPRESA")))
                pais = f->isNull() ? QVariant(0) : f->value();
    const framework::QueryReportSource titulos(Q_Protocolo);
    const std::unique_ptr<report::Report> protocolo = protocoloPagamento(titulos, pais);
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(this));
    preview->Execute(*protocolo);
}

} // namespace kavro::inbound
