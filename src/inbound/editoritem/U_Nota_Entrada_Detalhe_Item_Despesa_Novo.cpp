/*
 * Lists travel expenses in a grid where the user ticks the ones to distribute to an invoice item.
 * The constructor binds the query, the grid and the buttons; opening the query fills the footer
 * sum, and each tick is posted, which recalculates the selected total. Searching turns the chosen
 * column, operator and text into a filter, and the marking buttons act only on the rows that
 * filter leaves. Saving needs item_ to be set beforehand and closes the form whether it succeeds
 * or fails.
 */
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"

#include "framework/search/SearchQuery.h"
#include "inbound/custos/DespesaViagemItem.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// The grid's columns: caption, field, band ("" the first and the last band).
struct ColunaDespesaViagem {
    const char* titulo;
    const char* campo;
    const char* banda;
};
// The grid columns and the entries of ComboCampo both follow this order, and btnLocalizarClick
// uses the combo's index to find the field here. Moving a row therefore also changes which column
// FormShow preselects.
constexpr ColunaDespesaViagem kColunasDespesaViagem[] = {
    {"Selecionado", "SELECIONADO", ""},
    {"Viagem", "ID_CTE_VIAGEM", ""},
    {"Cód. Veiculo", "ID_BEM", "Veículo"},
    {"Descrição Veiculo", "DESCRICAO_BEM", "Veículo"},
    {"Conta", "CONTA_CONTABIL", "Conta contábil"},
    {"Descrição Conta", "DESCRICAO_CONTA", "Conta contábil"},
    {"Cód. Obj. Custo", "CODIGO_OBJETO_CUSTO", "Objeto de Custo"},
    {"Descrição Objeto Custo", "DESCRICAO_OBJ_CUSTO", "Objeto de Custo"},
    {"Valor Despesa", "DESPESA_VALOR", ""},
};

} // namespace

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Despesa_Novo"));
    setWindowTitle(QStringLiteral("Distribuição Financiera de Despesa"));
    Q_ViagemDespesa.sql() = DespesaViagemSql::viagemDespesa();
    // Posted ticks stay in the query's cache, with UpdateSQL1 as the object that holds the
    // statements for writing them.
    Q_ViagemDespesa.setCachedUpdates(true);
    DespesaViagemSql::montaUpdViagemDespesa(UpdateSQL1);
    Q_ViagemDespesa.setUpdateObject(&UpdateSQL1);

    btnGravar = addToolButton(QStringLiteral("btnGravar"), QStringLiteral("&Grava"), QStringLiteral("Grava"));
    btnLocalizar = addToolButton(QStringLiteral("btnLocalizar"), QStringLiteral("&Localizar"), QStringLiteral("Localizar"));
    // Inherited buttons for adding, changing, deleting, filtering and printing have no use in a
    // list that is only ticked; the test covers a button the base did not create.
    for (QToolButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print})
        if (b)
            b->hide();

    auto* l = new QVBoxLayout(clientArea());
    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(new QLabel(QStringLiteral("&Campo"), clientArea()));
    ComboCampo = new QComboBox(clientArea());
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    pesquisa->addWidget(ComboCampo);
    pesquisa->addWidget(new QLabel(QStringLiteral("&Operador"), clientArea()));
    ComboBox2 = new QComboBox(clientArea());
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
    pesquisa->addWidget(ComboBox2);
    pesquisa->addWidget(new QLabel(QStringLiteral("Co&nteúdo"), clientArea()));
    edPesquisa = new QLineEdit(clientArea());
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    pesquisa->addWidget(edPesquisa, 1);
    l->addLayout(pesquisa);

    grdClientes = new QTableView(clientArea());
    grdClientes->setObjectName(QStringLiteral("grdClientes"));
    modeloDespesas = new db::DatasetModel(&ds_ViagemDespesa, grdClientes);
    std::vector<db::DatasetColumn> colunas;
    for (const ColunaDespesaViagem& c : kColunasDespesaViagem) {
        db::DatasetColumn col(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        // Only SELECIONADO can be edited, and it is drawn as a check box. DESPESA_VALOR, for
        // example, gets readOnly true and checkBox false.
        col.readOnly = QLatin1String(c.campo) != QLatin1String("SELECIONADO");
        col.checkBox = !col.readOnly;
        colunas.push_back(col);
    }
    modeloDespesas->setColumns(colunas);
    grdClientes->setModel(modeloDespesas);
    l->addWidget(grdClientes, 1);
    lblRodape = new QLabel(clientArea());
    lblRodape->setObjectName(QStringLiteral("lblRodapeDespesa"));
    lblRodape->setAlignment(Qt::AlignRight);
    l->addWidget(lblRodape);

    auto* selecao = new QHBoxLayout;
    selecao->addWidget(new QLabel(QStringLiteral("Total Selecionado:"), clientArea()));
    lblTotal = new QLabel(clientArea());
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    selecao->addWidget(lblTotal, 1);
    const auto botao = [this, selecao](const char* nome, const char* dica) {
        auto* b = new QToolButton(clientArea());
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(dica));
        b->setText(QString::fromUtf8(dica));
        selecao->addWidget(b);
        return b;
    };
    btnMarcarTodosImportar = botao("btnMarcarTodosImportar", "Selecionar Todos");
    btnDesmarcarTodosImportar = botao("btnDesmarcarTodosImportar", "Desmarcar Todos");
    btnInverterTodosImportar = botao("btnInverterTodosImportar", "Inverter Seleção");
    l->addLayout(selecao);

    ui::connectGuarded(btnGravar, &QToolButton::clicked, this, [this] { btnGravarClick(btnGravar); });
    ui::connectGuarded(btnLocalizar, &QToolButton::clicked, this, [this] { btnLocalizarClick(btnLocalizar); });
    ui::connectGuarded(edPesquisa, &QLineEdit::editingFinished, this, [this] { edPesquisaExit(edPesquisa); });
    ui::connectGuarded(btnMarcarTodosImportar, &QToolButton::clicked, this, [this] { btnMarcarTodosImportarClick(this); });
    ui::connectGuarded(btnDesmarcarTodosImportar, &QToolButton::clicked, this, [this] { btnDesmarcarTodosImportarClick(this); });
    ui::connectGuarded(btnInverterTodosImportar, &QToolButton::clicked, this, [this] { btnInverterTodosImportarClick(this); });
    // a tick is posted at once, once the grid has written it
    connect(
        modeloDespesas, &QAbstractItemModel::dataChanged, this,
        [this] {
            ui::guard([this] {
                // dataChanged can also arrive when no edit is open, or after an earlier queued
                // call has already posted; there is then nothing to post.
                if (Q_ViagemDespesa.editing())
                    Q_ViagemDespesa.post();
            });
        },
        Qt::QueuedConnection);
    // The handlers write to lblRodape and lblTotal, so they are attached once both labels exist.
    Q_ViagemDespesa.afterOpen = [this](db::Query&) { Q_ViagemDespesaAfterOpen(); };
    Q_ViagemDespesa.afterPost = [this](db::Query&) { ds_ViagemDespesaUpdateData(); };
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormCreate(QObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    // Set after the base's FormCreate, so nothing done there can replace it.
    MainTable = &Q_ViagemDespesa;
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormShow(QObject* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    // FormShow can run more than once for the same form; without this the captions would be added
    // again on each showing.
    ComboCampo->clear();
    for (const ColunaDespesaViagem& c : kColunasDespesaViagem)
        ComboCampo->addItem(QString::fromUtf8(c.titulo));
    // Index 2 is the vehicle code, ID_BEM, and index 0 of the operators is "Contendo", so a search
    // starts as "vehicle code contains".
    ComboCampo->setCurrentIndex(2);
    ComboBox2->setCurrentIndex(0);
    lblTotal->setText(textoTotalDespesasInicial(0));
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Q_ViagemDespesaAfterOpen()
{
    if (db::Field* f = Q_ViagemDespesa.findField(QStringLiteral("DESPESA_VALOR")))
        f->displayFormat = QStringLiteral("0.00");
    // Lifts the field's own read-only mark; an editable grid column alone would not let a tick be
    // written to a read-only field.
    if (db::Field* f = Q_ViagemDespesa.findField(QStringLiteral("SELECIONADO")))
        f->readOnly = false;
    // Adds up every listed row, ticked or not, so the footer follows the filter each time the
    // query opens. A sum of 1234.5 is shown as 1.234,50.
    double soma = 0;
    for (int r = 0; r < Q_ViagemDespesa.recordCount(); ++r)
        Q_ViagemDespesa.readRow(r, [&] { soma += campos::numero(Q_ViagemDespesa, "DESPESA_VALOR"); });
    lblRodape->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(soma, 'f', 2));
    if (lblTotal)
        lblTotal->setText(textoTotalDespesas(0));
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::ds_ViagemDespesaUpdateData()
{
    // Recounted from the rows after each post instead of adjusted by the last tick, so the label
    // cannot drift from the data.
    lblTotal->setText(textoTotalDespesas(totalSelecionadoDespesas(Q_ViagemDespesa)));
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnLocalizarClick(QObject* /*Sender*/)
{
    const int c = ComboCampo->currentIndex();
    // currentIndex is -1 while the combo is empty, as it is before FormShow has filled it.
    if (c < 0 || c >= int(std::size(kColunasDespesaViagem)))
        return;
    const QString campo = QString::fromLatin1(kColunasDespesaViagem[c].campo);
    framework::WaitCursor espera;
    const db::Field* f = Q_ViagemDespesa.findField(campo);
    // A field that is not found counts as not text, so pesquisaDespesa is told to treat the
    // content as non-text.
    const bool texto = f && f->dataType() == db::FieldType::String;
    // the filter wraps the list, so the condition names the list's columns
    const PesquisaDespesa p = pesquisaDespesa(campo.toLower(), texto, ComboBox2->currentText(), edPesquisa->text());
    // No condition means no filter: the full list comes back.
    if (p.condicao.isEmpty()) {
        AplicaFiltro(QString());
        return;
    }
    // The typed content travels as the parameter valor_pesquisa, and its type follows what
    // pesquisaDespesa returned: a double is passed as Float, anything else as String.
    framework::ParametroFiltro valor;
    valor.name = QStringLiteral("valor_pesquisa");
    valor.value = p.valor;
    valor.type = p.valor.typeId() == QMetaType::Double ? db::FieldType::Float : db::FieldType::String;
    AplicaFiltro(p.condicao, {valor});
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::edPesquisaExit(QObject* Sender)
{
    // editingFinished fires on Enter and also when the edit loses focus. Blank content is ignored
    // here, so merely passing through the empty box leaves the current filter alone.
    if (!edPesquisa->text().trimmed().isEmpty())
        btnLocalizarClick(Sender);
}

// Visible means present in the query under the current filter, not scrolled into view. The key
// ID_CTE_VIAGEM_DESPESA is not a grid column, but the list's SQL has to return it.
QList<double> TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::chavesVisiveis() const
{
    QList<double> chaves;
    for (int r = 0; r < Q_ViagemDespesa.recordCount(); ++r)
        Q_ViagemDespesa.readRow(r, [&] { chaves << campos::numero(Q_ViagemDespesa, "ID_CTE_VIAGEM_DESPESA"); });
    return chaves;
}

// The three marking handlers differ only in the mode they pass. Because the keys come from
// chavesVisiveis, expenses hidden by a filter are not among those handed over: with 3 of 10 rows
// listed, 3 keys are passed.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnMarcarTodosImportarClick(QObject*)
{
    marcaDespesas(Q_ViagemDespesa, chavesVisiveis(), MarcaDespesa::Todos);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnDesmarcarTodosImportarClick(QObject*)
{
    marcaDespesas(Q_ViagemDespesa, chavesVisiveis(), MarcaDespesa::Nenhum);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnInverterTodosImportarClick(QObject*)
{
    marcaDespesas(Q_ViagemDespesa, chavesVisiveis(), MarcaDespesa::Inverter);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnGravarClick(QObject* /*Sender*/)
{
    // Closes the form from a destructor, so it happens on a normal return and also while an
    // exception unwinds. It is declared first so that the missing-item error is covered too; on
    // failure the form closes before the error reaches the guard around the click.
    struct FechaDespesas {
        TF_Nota_Entrada_Detalhe_Item_Despesa_Novo& f;
        ~FechaDespesas() { f.close(); }
    } fecha{*this};
    if (!item_)
        throw Error(QStringLiteral("Nenhum item informado."));
    gravaDespesasDistribuicao(Q_ViagemDespesa, *item_);
}

} // namespace kavro::inbound
