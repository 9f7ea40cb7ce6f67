/*
 * Lists payable titles in a searchable grid and hands the chosen one to a detail form for
 * creating, changing, viewing or deleting. The constructor prepares the queries and the screen,
 * FormCreate makes the detail form and saves the list's SQL, and FormShow loads the companies and
 * runs the first search, so they must run in that order. Every search restores the saved SQL,
 * fills its parameters from the screen and reopens Q_TituloPagarLista, the dataset that the grid,
 * the editing actions and the printing share. The remaining methods let other code query or
 * restrict the detail form without touching its widgets.
 */
#include "payables/U_Titulo_Pagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/RelatorioTitulosPagar.h"
#include "payables/TituloPagarSql.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

// The grid's colours: an open title past its due date in red, another open one in blue; the
// "PagFor" column marks a title waiting for the bank's return.
class ModeloTitulos : public db::DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Answers the text colour and the icon itself and leaves the other roles to DatasetModel. An
    // empty QVariant means the view's default look.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::ForegroundRole && role != Qt::DecorationRole)
            return DatasetModel::data(index, role);
        db::Query* q = dataSet();
        // The view can ask for a row while the query is closed or has just shrunk, so rows beyond
        // the current count get an empty answer.
        if (!q || !q->active() || index.row() >= q->recordCount())
            return {};
        QVariant resposta;
        // The fields hold the requested row's values inside this callback. A return in it leaves
        // only the callback, with resposta still empty.
        q->readRow(index.row(), [&] {
            if (role == Qt::DecorationRole) {
                // Icons appear in the RETORNO column alone: a non-zero value shows "mail-send",
                // zero shows "mail-unread".
                if (fieldAt(index.column()) && fieldAt(index.column())->fieldName() == QLatin1String("RETORNO"))
                    resposta = QIcon::fromTheme(q->fieldByName(QStringLiteral("RETORNO")).asFloat() != 0 ? QStringLiteral("mail-send")
                                                                                                     : QStringLiteral("mail-unread"));
                return;
            }
            // A title with a settlement date keeps the default colour, however late it was paid.
            if (!q->fieldByName(QStringLiteral("DATA_BAIXA")).isNull())
                return;
            // The comparison is strict, so a title due today is not overdue: one due on the 10th
            // is blue on the 10th and red from the 11th.
            const bool vencido = q->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate() < workstationToday();
            resposta = QColor(vencido ? Qt::red : Qt::blue);
        });
        return resposta;
    }
};

} // namespace

TF_Titulo_Pagar::TF_Titulo_Pagar(QWidget* parent) : framework::TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar"));
    setWindowTitle(QStringLiteral("Título a Pagar"));
    Q_TituloPagarLista.setObjectName(QStringLiteral("Q_TituloPagar"));
    Q_EmpresaLista.setObjectName(QStringLiteral("Q_Empresa"));
    DS_TituloPagar.setObjectName(QStringLiteral("DS_TituloPagar"));
    UpdateSQL1.setObjectName(QStringLiteral("UpdateSQL1"));

    // The search is passed as a callback because its combo boxes do not exist yet; montaTela
    // creates them at the end of this constructor. It must not be called before that.
    montaListaTitulosPagar(Q_TituloPagarLista, UpdateSQL1, valores_, *this, [this] { return pesquisa(); });

    Q_EmpresaLista.sql() = sqlEmpresasTitulos();
    // Sorting after each open gives carregaEmpresas its rows ordered by company name, and so sets
    // the order of the combo box.
    Q_EmpresaLista.afterOpen = [](db::Query& q) { q.sortOnFields(QStringLiteral("RAZAO_SOCIAL"), false); };
    montaTela();
}

TF_Titulo_Pagar::~TF_Titulo_Pagar()
{
    // The detail form was given pointers to this window and to DS_TituloPagar, so it goes before
    // they do. After FormDestroy the pointer is already empty and this does nothing.
    detalhe_.reset();
    // Cleared only when it points to this window, so destroying one instance does not lose the
    // pointer to another.
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
}

// Builds the whole screen and connects the signals last, so that filling the boxes with their
// starting values does not run any handler.
void TF_Titulo_Pagar::montaTela()
{
    auto* l = new QVBoxLayout(clientArea());
    auto* topo = new QHBoxLayout;
    l->addLayout(topo);
    topo->addWidget(new QLabel(QStringLiteral("Empresa")));
    Combo_Empresa = new QComboBox;
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    topo->addWidget(Combo_Empresa, 1);

    auto* busca = new QGroupBox(QStringLiteral("Pesquisa"));
    auto* lb = new QHBoxLayout(busca);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(camposPesquisaTitulos());
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The link from ComboBox1 to ComboBox2 is not connected yet, so the operators of the first
    // field are loaded by hand.
    ComboBox2->addItems(operadoresPesquisaTitulos(0));
    Word_Search = new QLineEdit;
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton;
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("Pesquisar"));
    RB_Maiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"));
    RB_Maiusculas->setObjectName(QStringLiteral("RB_Maiusculas"));
    RB_Maiusculas->setChecked(true);
    RB_Minusculas = new QRadioButton(QStringLiteral("Mi&núsculas"));
    RB_Minusculas->setObjectName(QStringLiteral("RB_Minusculas"));
    RB_Identico = new QRadioButton(QStringLiteral("&Idêntico"));
    RB_Identico->setObjectName(QStringLiteral("RB_Identico"));
    lb->addWidget(new QLabel(QStringLiteral("&Campo")));
    lb->addWidget(ComboBox1);
    lb->addWidget(new QLabel(QStringLiteral("&Operador")));
    lb->addWidget(ComboBox2);
    lb->addWidget(new QLabel(QStringLiteral("Co&nteúdo")));
    lb->addWidget(Word_Search, 1);
    lb->addWidget(B_Pesquisa);
    lb->addWidget(RB_Maiusculas);
    lb->addWidget(RB_Minusculas);
    lb->addWidget(RB_Identico);
    l->addWidget(busca);

    auto* status = new QHBoxLayout;
    // A null cor leaves the caption in the style's own colour. Navy and red echo the blue and red
    // of the open and overdue rows.
    const auto caixa = [&](const char* nome, const QString& texto, const char* cor) {
        auto* c = new QCheckBox(texto);
        c->setObjectName(QLatin1String(nome));
        if (cor)
            c->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
        status->addWidget(c);
        return c;
    };
    CB_Abertos = caixa("CB_Abertos", QStringLiteral("Abertos"), "navy");
    CB_Abertos->setChecked(true);
    CB_Liquidados = caixa("CB_Liquidados", QStringLiteral("Liquidados"), nullptr);
    CB_Vencidos = caixa("CB_Vencidos", QStringLiteral("Vencidos"), "red");
    CB_PagFor = caixa("CB_PagFor", QStringLiteral("PagFor"), nullptr);
    status->addStretch(1);
    l->addLayout(status);

    DBGrid1 = new framework::TDBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* modelo = new ModeloTitulos(&DS_TituloPagar, this);
    // The first text of each entry is a dataset field name. ModeloTitulos looks for RETORNO by
    // that name, so renaming it here alone would lose the icons.
    modelo->setColumns({{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 50},
                        {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("Chave"), 70},
                        {QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50},
                        {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número"), 90},
                        {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor"), 70},
                        {QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Favorecido"), 200},
                        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80},
                        {QStringLiteral("CIFRA"), QStringLiteral("Moeda"), 40},
                        {QStringLiteral("VALOR"), QStringLiteral("Valor"), 90},
                        {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 80},
                        {QStringLiteral("RETORNO"), QStringLiteral("PagFor"), 40},
                        {QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("Valor Atualizado"), 90},
                        {QStringLiteral("VALOR_PAGO"), QStringLiteral("Valor Pago"), 90},
                        {QStringLiteral("NUMERO_TITULO_BANCO"), QStringLiteral("Nº Título Banco"), 90},
                        {QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), QStringLiteral("Vencto Original"), 80},
                        {QStringLiteral("DATA_BAIXA"), QStringLiteral("Liquidação"), 80},
                        {QStringLiteral("CODIGO_TIPO_BAIXA"), QStringLiteral("Tipo Baixa"), 60},
                        {QStringLiteral("DESCRICAO_MODALIDADE_PAGAMENTO"), QStringLiteral("Modalidade Pagamento"), 120},
                        {QStringLiteral("CODIGO_BANCO_PAGAMENTO"), QStringLiteral("Banco Pagamento"), 80},
                        {QStringLiteral("CODIGO_AGENCIA_PAGAMENTO"), QStringLiteral("Agência Pagamento"), 80},
                        {QStringLiteral("NUMERO_CONTA_PAGAMENTO"), QStringLiteral("Conta Corrente Pagamento"), 100},
                        {QStringLiteral("DOCUMENTO_PAGAMENTO"), QStringLiteral("Documento Pagamento"), 120},
                        {QStringLiteral("NUMERO_ORDEM_VENDA"), QStringLiteral("No. Ordem Venda"), 100},
                        {QStringLiteral("NUMERO_REFERENCIA_FRIGORIFICO"), QStringLiteral("No. Referência Frigorífico"), 120},
                        {QStringLiteral("NUMERO_REFERENCIA_CLIENTE"), QStringLiteral("No. Frigorífico Cliente"), 120}});
    // Cells cannot be edited in place; changes go through the detail form, which a double click
    // opens.
    modelo->setReadOnly(true);
    DBGrid1->setModel(modelo);
    // setModel() gives the view a new selection model, so this has to come after it; taken
    // earlier, it would be the wrong object.
    modelo->setSelectionModel(DBGrid1->selectionModel());
    modelo->connectHeader(DBGrid1->horizontalHeader());
    ligaCliqueTitulo(modelo);
    l->addWidget(DBGrid1, 1);
    Grid = DBGrid1;

    B_Recibo = addToolButton(QStringLiteral("B_Recibo"), QStringLiteral("&Recibo"), QStringLiteral("Recibo do título"));
    // Stays hidden until FormShow has read the setting that allows receipts.
    B_Recibo->setVisible(false);
    F_Titulo_Pagar_DataPagamento.reset(framework::makeForm<TF_Titulo_Pagar_DataPagamento>(this));
    ui::connectGuarded(B_Recibo, &QToolButton::clicked, this, [this] { B_ReciboClick(B_Recibo); });

    ui::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(B_Pesquisa); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    ui::connectGuarded(f9, &QShortcut::activated, this, [this] { B_PesquisaClick(B_Pesquisa); });
    // activated fires on the user's choice only, so carregaEmpresas can clear and refill the box
    // without reopening the titles each time.
    ui::connectGuarded(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(Combo_Empresa); });
    // This signal also fires when code changes the index, but not when the index stays the same;
    // FormShow therefore calls ComboBox1Change itself.
    ui::connectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(ComboBox1); });
    // clicked is not emitted by setChecked(), so the two handlers below can change each other's
    // box without setting off a chain.
    ui::connectGuarded(CB_PagFor, &QCheckBox::clicked, this, [this] { CB_PagForClick(CB_PagFor); });
    ui::connectGuarded(CB_Liquidados, &QCheckBox::clicked, this, [this] { CB_LiquidadosClick(CB_Liquidados); });
    ui::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_AlteraClick(DBGrid1); });
    resize(900, 560);
}

void TF_Titulo_Pagar::B_ReciboClick(QObject*) { imprimeRecibosTitulos(Q_TituloPagarLista, *DBGrid1, *F_Titulo_Pagar_DataPagamento, this); }

// The detail form exists from here on, and the methods that use it without a null check depend on
// this having run.
void TF_Titulo_Pagar::FormCreate(QObject* Sender)
{
    framework::TF_EntryGrid2::FormCreate(Sender);
    MainTable = &Q_TituloPagarLista;
    detalhe_.reset(framework::makeForm<TF_Titulo_Pagar_Detalhe>(&DS_TituloPagar, this));
    detalhe_->lista = this;
    v_origem = QStringLiteral("O");
    vCapitalGiro = false;
    // Saved before the first search so that each one starts from the same text, whatever the last
    // one left in the query.
    sql_titulo_pagar = Q_TituloPagarLista.sqlText();
}

// The order matters: the companies come first because the query's EMPRESA parameter is read from
// their combo box, then the operators because pesquisa() reads the chosen one, and only then the
// search. The status boxes and the typed search text are not reset here, so a window shown again
// searches with what they still hold.
void TF_Titulo_Pagar::FormShow(QObject* Sender)
{
    carregaEmpresas();
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change(ComboBox1);
    B_PesquisaClick(B_Pesquisa);
    // The button shows only when the setting converts to exactly 1.
    B_Recibo->setVisible(db::convert::toFloat(core::valorConfiguracao("Recibo_Titulo_Pagar")) == 1);
    // These four members are overwritten at each showing, so a value put in them beforehand does
    // not survive it. v_origem also changes here, from the "O" of FormCreate to "T".
    titulo = 0;
    utiliza_devolucao = 0;
    v_CadastroContrato = false;
    v_origem = QStringLiteral("T");
    framework::TF_EntryGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar::FormDestroy(QObject* Sender)
{
    framework::TF_EntryGrid2::FormDestroy(Sender);
    detalhe_.reset();
}

// Needs a living detail form, that is, a call between FormCreate and FormDestroy; most of the
// methods further down test the pointer instead.
IF_Titulo_Pagar_Detalhe& TF_Titulo_Pagar::F_Titulo_Pagar_Detalhe() { return *detalhe_; }

// Rereads the companies and selects company 0 in both places that hold the choice: the dataset's
// current record and the combo box.
void TF_Titulo_Pagar::carregaEmpresas()
{
    Q_EmpresaLista.close();
    Q_EmpresaLista.open();
    Combo_Empresa->clear();
    for (int i = 0; i < Q_EmpresaLista.recordCount(); ++i)
        Q_EmpresaLista.readRow(i, [&] {
            // The name is what the user sees; the code travels as the item's data, where
            // abreComStatus and Combo_EmpresaCloseUp pick it up.
            Combo_Empresa->addItem(Q_EmpresaLista.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                   Q_EmpresaLista.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        });
    // empresaEscolhida() reads the dataset's current record, not the combo box, so the two must be
    // moved together.
    Q_EmpresaLista.locate(QStringLiteral("CODIGO_EMPRESA"), 0);
    // If no row has code 0, findData gives -1 and nothing is selected; currentData() is then
    // invalid and converts to 0, so the titles query still receives 0.
    Combo_Empresa->setCurrentIndex(Combo_Empresa->findData(0.0));
}

// Takes a snapshot of the search fields at the moment of the call. With neither of the other two
// letter-case buttons checked, the result is Maiusculas.
PesquisaTitulos TF_Titulo_Pagar::pesquisa() const
{
    PesquisaTitulos p;
    p.campo = ComboBox1->currentIndex();
    p.operador = ComboBox2->currentText();
    p.caixa = RB_Minusculas->isChecked() ? PesquisaTitulos::Caixa::Minusculas
              : RB_Identico->isChecked() ? PesquisaTitulos::Caixa::Identico
                                         : PesquisaTitulos::Caixa::Maiusculas;
    p.palavra = Word_Search->text();
    return p;
}

// Fills the parameters but does not open the query, despite its name; callers close it before and
// open it after. RETORNO_PAGFOR is not among them, and B_PesquisaClick sets it separately.
void TF_Titulo_Pagar::abreComStatus()
{
    db::Query& q = Q_TituloPagarLista;
    // Takes the code from the selected item's data; with nothing selected this is 0.
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(Combo_Empresa->currentData().toDouble());
    q.paramByName(QStringLiteral("Usuario")).setAsString(core::usuarioAtual());
    q.paramByName(QStringLiteral("Chave")).setAsFloat(0);
    // The query takes each status as the letter "S" or "N", not as a number.
    const auto sn = [](QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); };
    q.paramByName(QStringLiteral("aberto")).setAsString(sn(CB_Abertos));
    q.paramByName(QStringLiteral("liquidado")).setAsString(sn(CB_Liquidados));
    q.paramByName(QStringLiteral("vencido")).setAsString(sn(CB_Vencidos));
}

// Reopens the list for the chosen company with the status boxes as they stand now. It neither
// restores the saved SQL nor sets RETORNO_PAGFOR, so both remain from the last search.
void TF_Titulo_Pagar::Combo_EmpresaCloseUp(QObject*)
{
    // Moves the company dataset along with the combo box, so that empresaEscolhida() returns the
    // new choice.
    Q_EmpresaLista.locate(QStringLiteral("CODIGO_EMPRESA"), Combo_Empresa->currentData());
    Q_TituloPagarLista.close();
    abreComStatus();
    Q_TituloPagarLista.open();
}

void TF_Titulo_Pagar::B_PesquisaClick(QObject*)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out. If opening the query throws, the wait
    // cursor would otherwise stay on the whole application.
    struct Restaura {
        ~Restaura() { QApplication::restoreOverrideCursor(); }
    } restaura;
    Q_TituloPagarLista.close();
    // sql() holds a list of lines while the saved text is one string, hence the split.
    Q_TituloPagarLista.sql() = sql_titulo_pagar.split(QLatin1Char('\n'));
    abreComStatus();
    Q_TituloPagarLista.paramByName(QStringLiteral("RETORNO_PAGFOR")).setAsInteger(CB_PagFor->isChecked() ? 1 : 0);
    Q_TituloPagarLista.open();
}

// Each search field has its own operators, so the old list is dropped and the first new one
// selected; an operator chosen earlier is lost.
void TF_Titulo_Pagar::ComboBox1Change(QObject*)
{
    ComboBox2->clear();
    ComboBox2->addItems(operadoresPesquisaTitulos(ComboBox1->currentIndex()));
    ComboBox2->setCurrentIndex(0);
}

// Checking PagFor also selects open and overdue titles and drops the settled ones. Unchecking it
// leaves the other boxes alone. The grid does not change until the next search.
void TF_Titulo_Pagar::CB_PagForClick(QObject*)
{
    if (!CB_PagFor->isChecked())
        return;
    CB_Abertos->setChecked(true);
    CB_Vencidos->setChecked(true);
    CB_Liquidados->setChecked(false);
}

// Runs on checking and on unchecking alike, so either one clears PagFor.
void TF_Titulo_Pagar::CB_LiquidadosClick(QObject*) { CB_PagFor->setChecked(false); }

// Both settings are made before NovoRegistro, so the form opens with them in place. b_parcela is
// enabled here and disabled by B_AlteraClick when an existing title is opened for change.
void TF_Titulo_Pagar::B_NovoClick(QObject*)
{
    detalhe_->AtivaOuDesativa = 1;
    detalhe_->b_parcela->setEnabled(true);
    detalhe_->NovoRegistro(Q_TituloPagarLista);
}

// Opens the current title for change or only for viewing. A v_nota_entrada_fechado of 1 forces
// viewing without asking bloqueioAlteracao; otherwise only the answer Alteracao allows a change.
// AtivaOuDesativa is 1 for change and 0 for viewing, and is set before the form opens. With no
// current title nothing happens.
void TF_Titulo_Pagar::B_AlteraClick(QObject*)
{
    db::Query& q = Q_TituloPagarLista;
    if (!q.active() || q.isEmpty())
        return;
    // The key is read first because the totals are reopened after the detail form has worked on
    // this same dataset, whose current record may then be another.
    const double chave = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    if (detalhe_->v_nota_entrada_fechado == 1) {
        detalhe_->AtivaOuDesativa = 0;
        detalhe_->ConsultaRegistro(q);
    } else if (bloqueioAlteracao(q) == AberturaTitulo::Alteracao) {
        detalhe_->AtivaOuDesativa = 1;
        // The audit text is built from the record before the user can change it.
        Log_Kavro = textoAuditoriaAlteracao(q);
        detalhe_->b_parcela->setEnabled(false);
        detalhe_->AlteraRegistro(q);
    } else {
        detalhe_->AtivaOuDesativa = 0;
        detalhe_->ConsultaRegistro(q);
    }
    // Runs after all three branches, so the totals belong to this title in viewing as well.
    detalhe_->reabreTotais(chave);
}

void TF_Titulo_Pagar::B_ExcluiClick(QObject*)
{
    db::Query& q = Q_TituloPagarLista;
    if (!q.active() || q.isEmpty())
        return;
    detalhe_->AtivaOuDesativa = 1;
    // Taken before the deletion, while the record's values can still be read.
    Log_Kavro = textoAuditoriaExclusao(q);
    detalhe_->ExcluiRegistro(q);
}

// Describes the filters to the report as the screen shows them at this moment; the rows come from
// the dataset as last opened.
void TF_Titulo_Pagar::B_PrintClick(QObject*)
{
    EstadoRelatorioTitulos e;
    e.abertos = CB_Abertos->isChecked();
    e.liquidados = CB_Liquidados->isChecked();
    e.vencidos = CB_Vencidos->isChecked();
    e.pagFor = CB_PagFor->isChecked();
    e.empresa = Combo_Empresa->currentText();
    imprimeRelatorioTitulos(Q_TituloPagarLista, e, this);
}

// Returns the code in the company dataset's current record, which carregaEmpresas and
// Combo_EmpresaCloseUp keep in step with the combo box. A closed or empty dataset gives 0.
double TF_Titulo_Pagar::empresaEscolhida()
{
    if (!Q_EmpresaLista.active() || Q_EmpresaLista.isEmpty())
        return 0;
    return Q_EmpresaLista.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

int TF_Titulo_Pagar::linhasCustoTitulo() { return detalhe_ ? detalhe_->linhasCusto() : 0; }

bool TF_Titulo_Pagar::adiantamentoFornecedor() const { return detalhe_ && detalhe_->AdiantamentoFornecedorDetalhe; }

void TF_Titulo_Pagar::focaDataDesconto()
{
    // A hidden or disabled field cannot take the focus, so in those cases the request is dropped
    // without an error.
    if (detalhe_ && detalhe_->DBDateDesconto->isVisible() && detalhe_->DBDateDesconto->isEnabled())
        detalhe_->DBDateDesconto->setFocus();
}

void TF_Titulo_Pagar::focaCodigoEspecie()
{
    if (detalhe_ && detalhe_->DBEditCodigoEspecie->isVisible() && detalhe_->DBEditCodigoEspecie->isEnabled())
        detalhe_->DBEditCodigoEspecie->setFocus();
}

// The grey background is set by hand along with the disabling. No method here turns the field on
// again.
void TF_Titulo_Pagar::desabilitaDataEmissao()
{
    if (!detalhe_)
        return;
    detalhe_->DBDateEmissao->setEnabled(false);
    detalhe_->DBDateEmissao->setStyleSheet(QStringLiteral("background-color: palette(button)"));
}

// Limits the origins that can be chosen. With todas the whole group is disabled; otherwise only
// "O" is. In both cases "L" is disabled and "A" follows adiantamento. For example, todas false
// with adiantamento true leaves "O" and "L" off and "A" on, with the other buttons untouched.
void TF_Titulo_Pagar::restringeOrigens(bool todas, bool adiantamento)
{
    if (!detalhe_)
        return;
    framework::TDBRadioGroup* rg = detalhe_->RG_Origem;
    const QStringList& valores = rg->values();
    if (todas) {
        rg->setEnabled(false);
    } else if (QRadioButton* conversao = rg->button(int(valores.indexOf(QStringLiteral("O"))))) {
        conversao->setEnabled(false);
    }
    if (QRadioButton* folha = rg->button(int(valores.indexOf(QStringLiteral("L")))))
        folha->setEnabled(false);
    if (QRadioButton* a = rg->button(int(valores.indexOf(QStringLiteral("A")))))
        a->setEnabled(adiantamento);
}

void TF_Titulo_Pagar::desabilitaOrigemAvulso()
{
    if (detalhe_)
        detalhe_->desabilita_origem_avulso();
}

void TF_Titulo_Pagar::geraCustoTituloPagar()
{
    if (detalhe_)
        detalhe_->GeraCustoTituloPagar();
}

void TF_Titulo_Pagar::bloqueiaEmpresa()
{
    if (!detalhe_)
        return;
    // Read-only rather than disabled, so the company code can still be selected and copied;
    // b_empresa is disabled outright.
    detalhe_->DBEditEmpresa->setReadOnly(true);
    detalhe_->DBEditEmpresa->setStyleSheet(QStringLiteral("background-color: palette(button)"));
    detalhe_->b_empresa->setEnabled(false);
}

void TF_Titulo_Pagar::mostraOrdemVenda(const QString& descricao)
{
    if (detalhe_)
        detalhe_->lbOrdemVenda->setText(descricao);
}

// The caller owns the window through the interface pointer, so ITitulo_Pagar needs a virtual
// destructor for the whole form to be destroyed.
std::unique_ptr<ITitulo_Pagar> criaTituloPagar(QWidget* parent)
{
    return std::unique_ptr<ITitulo_Pagar>(framework::makeForm<TF_Titulo_Pagar>(parent));
}

// Has to run before other code asks the factory for a payable-title form, since this is what links
// the interface to this window.
void registraTitulosPagar() { framework::FormFactory<ITitulo_Pagar>::set(criaTituloPagar); }

} // namespace kavro::payables
