/*
 * Lets the user compose a filter and a sort and turns them into a new SQL text. The buttons append
 * pieces to the text in MemoWhere; each value goes into ParametersValues and the text holds only
 * its :name. Filtro loads parameters and columns from the caller's query, so the base SQL, the
 * extra condition, the columns and the captions must be set before it. Both of its ways, hidden or
 * shown, pass through runOkStep, which compiles the criterion, tries it on Query1 and only then
 * fills ResultCommand.
 */
#include "framework/filter/C_FiltroGlobal.h"

#include "platform/ui/EventGuard.h"
#include "framework/filter/FilterParameters.h"
#include "framework/filter/FilterValues.h"
#include "platform/ui/DialogService.h"

#include "ui_C_FiltroGlobal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>

namespace kavro::framework {
namespace {

// Ends in a line break because the reason for the refusal is appended to it.
const QString kErroFiltro = QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");
const QString kDataInvalida = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
const QString kSelecioneCampo = QStringLiteral("Selecione um campo disponível!");
const QString kNenhumCampo = QStringLiteral("Nenhum campo foi selecionado !");

} // namespace

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent)
    : FilterForm(kFiltroGlobal, parent), ui_(std::make_unique<Ui::TF_FiltroGlobal>())
{
    B_OK = botaoOK();
    B_Cancela = botaoCancela();

    // The designed widgets go into the client area of the frame, while OK and Cancel come from the
    // frame itself. The public pointers are only shortcuts to widgets owned by their Qt parents.
    ui_->setupUi(clientArea());
    PageControl1 = ui_->PageControl1;
    ListFieldWhere = ui_->ListFieldWhere;
    MemoWhere = ui_->MemoWhere;
    SpeedButton1 = ui_->SpeedButton1;
    SpeedButton2 = ui_->SpeedButton2;
    GroupBox1 = ui_->GroupBox1;
    SpeedButton3 = ui_->SpeedButton3;
    SpeedButton6 = ui_->SpeedButton6;
    SpeedButton14 = ui_->SpeedButton14;
    SpeedButton16 = ui_->SpeedButton16;
    SpeedButton13 = ui_->SpeedButton13;
    SpeedButton15 = ui_->SpeedButton15;
    SpeedButton7 = ui_->SpeedButton7;
    SpeedButton11 = ui_->SpeedButton11;
    SpeedButton10 = ui_->SpeedButton10;
    SpeedButton12 = ui_->SpeedButton12;
    SpeedButton9 = ui_->SpeedButton9;
    SpeedButton8 = ui_->SpeedButton8;
    SpeedButton4 = ui_->SpeedButton4;
    SpeedButton5 = ui_->SpeedButton5;
    ListFieldOrder = ui_->ListFieldOrder;
    ListFieldOrderSelect = ui_->ListFieldOrderSelect;
    B_adiciona = ui_->B_adiciona;
    B_Remove = ui_->B_Remove;
    ckDesc = ui_->ckDesc;
    resize(640, 400);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
    const struct {
        QToolButton* button;
        const char* op;
        const char* caption;
    } comparisons[] = {
        {SpeedButton3, "=", "Valor igual a"},      {SpeedButton6, "<>", "Diferente de"},
        {SpeedButton14, "<", "Menor que"},         {SpeedButton16, ">", "Maior que"},
        {SpeedButton13, "<=", "Menor ou igual a"}, {SpeedButton15, ">=", "Maior ou igual a"},
    };
    // The lambda copies operator and caption, since both strings end with each turn of the loop.
    for (const auto& c : comparisons) {
        const QString op = QString::fromUtf8(c.op);
        const QString caption = QString::fromUtf8(c.caption);
        ui::connectGuarded(c.button, &QToolButton::clicked, this, [this, op, caption] { comparacaoClick(op, caption); });
    }
    // The two last arguments are the text put before and after the value: for "ana" the three
    // buttons search for ana%, %ana% and %ana.
    ui::connectGuarded(SpeedButton7, &QToolButton::clicked, this,
                   [this] { likeClick(QStringLiteral("Iniciado por"), QString(), QStringLiteral("%")); });
    ui::connectGuarded(SpeedButton11, &QToolButton::clicked, this,
                   [this] { likeClick(QStringLiteral("Contendo"), QStringLiteral("%"), QStringLiteral("%")); });
    ui::connectGuarded(SpeedButton10, &QToolButton::clicked, this,
                   [this] { likeClick(QStringLiteral("Finalizado por"), QStringLiteral("%"), QString()); });
    ui::connectGuarded(SpeedButton12, &QToolButton::clicked, this, [this] { periodoClick(); });
    // The blanks on both sides keep the word apart from whatever stands next to it in the
    // criterion.
    ui::connectGuarded(SpeedButton9, &QToolButton::clicked, this, [this] { appendCriterio(QStringLiteral(" AND ")); });
    ui::connectGuarded(SpeedButton8, &QToolButton::clicked, this, [this] { appendCriterio(QStringLiteral(" OR ")); });
    ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { appendCriterio(QStringLiteral(" ( ")); });
    ui::connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { appendCriterio(QStringLiteral(" ) ")); });
    ui::connectGuarded(B_adiciona, &QPushButton::clicked, this, [this] { B_adicionaClick(B_adiciona); });
    ui::connectGuarded(B_Remove, &QPushButton::clicked, this, [this] { B_RemoveClick(B_Remove); });
    // A double click also makes the item current, which is what the add and remove methods go by.
    ui::connectGuarded(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { B_adicionaClick(ListFieldOrder); });
    ui::connectGuarded(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
                   [this] { B_RemoveClick(ListFieldOrderSelect); });
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TF_FiltroGlobal::~TF_FiltroGlobal() = default;

QString TF_FiltroGlobal::criterio() const { return MemoWhere->toPlainText(); }

void TF_FiltroGlobal::setCriterio(const QString& text) { MemoWhere->setPlainText(text); }

QString TF_FiltroGlobal::ordemCommaText() const
{
    // Collects the stored entries and not the visible texts, which may be captions.
    QStringList entries;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        entries << entradaDoItem(ListFieldOrderSelect->item(i));
    return toCommaText(entries);
}

void TF_FiltroGlobal::setOrdemCommaText(const QString& commaText)
{
    // Captions are looked up while the items are made; if they are set later, Filtro brings them
    // in when it rebuilds the list.
    ListFieldOrderSelect->clear();
    for (const QString& entrada : fromCommaText(commaText))
        itemDaLista(ListFieldOrderSelect, entrada);
}

QListWidgetItem* TF_FiltroGlobal::itemDaLista(QListWidget* lista, const QString& entrada) const
{
    // The item shows one text and stores another: with the caption "Cliente" for NOME, the entry
    // "NOME desc" appears under "Cliente", still marked as descending, and keeps "NOME desc" as
    // its data. Without a caption the entry itself is shown. Being created with the list as
    // parent, the item is added to it and owned by it.
    const SortEntry e = parseSortEntry(entrada);
    const QString titulo = TitulosDaLista.value(e.column.toUpper());
    QString texto = entrada;
    if (!titulo.isEmpty())
        texto = sortEntryText(SortEntry{titulo, e.descending});
    auto* item = new QListWidgetItem(texto, lista);
    item->setData(Qt::UserRole, entrada);
    return item;
}

QString TF_FiltroGlobal::entradaDoItem(const QListWidgetItem* item)
{
    // An item without stored data answers with its visible text.
    const QVariant entrada = item->data(Qt::UserRole);
    return entrada.isValid() ? entrada.toString() : item->text();
}

QString TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto)
{
    MTable = &MainTable;
    // Starts from the parameters the query has now, with their values, so that a criterion that
    // already names them still finds them. New ones are added behind these.
    ParametersValues.clear();
    for (int i = 0; i < MainTable.paramCount(); ++i) {
        const db::Param& p = MainTable.param(i);
        ParametersValues << ParametroFiltro{p.value(), p.name(), p.effectiveType()};
    }
    ParametersCount = int(ParametersValues.size());

    // A column list set by the caller takes precedence over the query's own fields.
    columns_ = Colunas.isEmpty() ? colunasDaConsulta(MainTable) : Colunas;
    // a column the list shows is titled as the list titles it, in the lists and in the value prompts
    for (ColunaLista& c : columns_)
        if (const QString titulo = TitulosDaLista.value(c.nome.toUpper()); !titulo.isEmpty())
            c.titulo = titulo;
    // the clerk picks the columns the list shows, by their captions; without captions, every column
    const auto oferecida = [this](const ColunaLista& c) {
        // The captions are keyed by upper-case name, hence the conversion before each lookup.
        return TitulosDaLista.isEmpty() || TitulosDaLista.contains(c.nome.toUpper());
    };
    ListFieldWhere->clear();
    for (const ColunaLista& c : columns_)
        if (oferecida(c))
            itemDaLista(ListFieldWhere, c.nome)->setToolTip(rotulo(c));

    // the chosen sort keeps only the list's own columns, in their own spelling
    QStringList chosen;
    // Guards against a column being sorted twice; the first entry wins. With a column Nome, the
    // entries "nome desc" and "NOME" leave only the descending one, respelled as Nome. An entry
    // whose column is unknown is dropped.
    QStringList chosenColumns;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i) {
        SortEntry e = parseSortEntry(entradaDoItem(ListFieldOrderSelect->item(i)));
        const ColunaLista* c = findColumn(columns_, e.column);
        if (!c || chosenColumns.contains(c->nome))
            continue;
        e.column = c->nome;
        chosen << sortEntryText(e);
        chosenColumns << c->nome;
    }
    // Cleared only now, because the loop above still reads its items.
    ListFieldOrderSelect->clear();
    for (const QString& entrada : chosen)
        itemDaLista(ListFieldOrderSelect, entrada);
    // Holds the offered columns that are not chosen yet. A chosen column stays in the other list
    // even when it is not among those offered.
    ListFieldOrder->clear();
    for (const ColunaLista& c : columns_)
        if (!chosenColumns.contains(c.nome) && oferecida(c))
            itemDaLista(ListFieldOrder, c.nome);

    // Kept for SpeedButton2Click, which puts this text back.
    StrWhere = MemoWhere->toPlainText();

    // A refused criterion leaves through Abort, so the caller gets no return value in that case.
    if (Oculto) {
        runOkStep();
        return ResultCommand;
    }
    // When the dialog is accepted, B_OKClick has already filled ResultCommand; otherwise the
    // caller gets back the text its query has at this moment.
    if (ShowModal() == QDialog::Accepted)
        return ResultCommand;
    return MainTable.sqlText();
}

void TF_FiltroGlobal::runOkStep()
{
    // Works on a copy: if anything below fails, ParametersValues, ParametersCount and
    // ResultCommand remain as they were.
    ListaParametros params = ParametersValues;
    QString test;
    QString result;
    try {
        // The program's own condition is joined after the typed text has been compiled, so it does
        // not have to pass through the criterion's grammar.
        const QString condition = joinConditions(compileCriterion(MemoWhere->toPlainText(), columns_, params),
                                                 CONDICAO_EXTRA);
        QStringList entries;
        for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
            entries << entradaDoItem(ListFieldOrderSelect->item(i));
        const QString sort = sortClause(entries, columns_);
        // Both texts share condition and sort and differ in the last argument; the first is only
        // for the trial, the second goes to the caller.
        test = filteredCommand(SQL_MAINTABLE, condition, sort, true);
        result = filteredCommand(SQL_MAINTABLE, condition, sort, false);

        // Opening the query lets the database judge the text with its values bound. Only success
        // matters, so it is closed again at once.
        Query1.close();
        Query1.sql() = splitSqlLines(test);
        bindFilterParameters(Query1, params);
        Query1.open();
        Query1.close();
    } catch (const Abort&) {
        // An Abort travels on without a message here.
        throw;
    } catch (const std::exception& e) {
        Query1.close();
        ui::dialogs().error(kErroFiltro + exceptionMessage(e));
        // Turned into an Abort after the message, so that the callers stop before accepting the
        // filter.
        throw Abort();
    }
    ParametersValues = params;
    ParametersCount = int(ParametersValues.size());
    ResultCommand = result;
}

void TF_FiltroGlobal::B_OKClick(QObject* /*Sender*/)
{
    // Must come before done(): when it throws, the dialog is not accepted and the text stays there
    // to be corrected.
    runOkStep();
    done(QDialog::Accepted);
}

void TF_FiltroGlobal::B_CancelaClick(QObject* /*Sender*/) { done(QDialog::Rejected); }

void TF_FiltroGlobal::SpeedButton1Click(QObject* /*Sender*/) { MemoWhere->clear(); }

void TF_FiltroGlobal::SpeedButton2Click(QObject* /*Sender*/) { MemoWhere->setPlainText(StrWhere); }

void TF_FiltroGlobal::appendCriterio(const QString& text)
{
    // Adds at the end wherever the cursor stands. Replacing the whole text sends the cursor to the
    // start, so it is moved back to the end for further typing.
    MemoWhere->setPlainText(MemoWhere->toPlainText() + text);
    MemoWhere->moveCursor(QTextCursor::End);
}

QString TF_FiltroGlobal::rotulo(const ColunaLista& coluna) { return coluna.titulo.isEmpty() ? coluna.nome : coluna.titulo; }

const ColunaLista* TF_FiltroGlobal::selectedColumn() const
{
    const QListWidgetItem* item = ListFieldWhere->currentItem();
    // A list can have a current item that is not selected; that counts as no choice. The pointer
    // returned leads into columns_, which Filtro rebuilds.
    if (!item || !item->isSelected())
        return nullptr;
    return findColumn(columns_, entradaDoItem(item));
}

QString TF_FiltroGlobal::newParameter(const ColunaLista& column, const QString& text, bool like)
{
    ParametroFiltro p;
    // The name is chosen with both the known parameters and the criterion text in view, since a
    // name may stand in only one of them.
    p.name = nextFilterParameterName(ParametersValues, MemoWhere->toPlainText());
    if (like) {
        p.value = text;
        // A pattern is text whatever the column's type, so it skips the conversion that the
        // comparisons go through.
        p.type = db::FieldType::String;
    } else {
        p.type = comparisonType(column.tipo);
        try {
            p.value = comparisonValue(text, column.tipo);
        } catch (const Error& e) {
            if (p.type == db::FieldType::Date || p.type == db::FieldType::DateTime)
                ui::dialogs().error(kDataInvalida);
            else
                ui::dialogs().error(kErroFiltro + e.message());
            // Thrown before the parameter is stored and before the caller appends anything, so a
            // value that cannot be converted leaves list and criterion untouched.
            throw Abort();
        }
    }
    ParametersValues << p;
    ParametersCount = int(ParametersValues.size());
    return QLatin1Char(':') + p.name;
}

void TF_FiltroGlobal::comparacaoClick(const QString& operador, const QString& caption)
{
    const ColunaLista* column = selectedColumn();
    const QString value = ui::dialogs().inputBox(caption, column ? rotulo(*column) : QString());
    if (value.isEmpty())
        return;
    if (!column) {
        ui::dialogs().error(kSelecioneCampo);
        return;
    }
    const QString param = newParameter(*column, value, false);
    // With the column Valor, the operator <= and a parameter named P1, this appends "Valor" <=
    // :P1, with a blank in front.
    appendCriterio(QLatin1Char(' ') + quotedIdentifier(column->nome) + QLatin1Char(' ') + operador + QLatin1Char(' ')
                   + param);
}

void TF_FiltroGlobal::likeClick(const QString& caption, const QString& before, const QString& after)
{
    const ColunaLista* column = selectedColumn();
    if (!column) {
        ui::dialogs().error(kNenhumCampo);
        return;
    }
    const QString value = ui::dialogs().inputBox(caption, rotulo(*column));
    if (value.isEmpty())
        return;
    // The percent signs become part of the bound value; the criterion itself receives only the
    // parameter's name.
    const QString param = newParameter(*column, before + value + after, true);
    appendCriterio(QLatin1Char(' ') + quotedIdentifier(column->nome) + QStringLiteral(" like ") + param);
}

void TF_FiltroGlobal::periodoClick()
{
    const ColunaLista* column = selectedColumn();
    if (!column) {
        ui::dialogs().error(kSelecioneCampo);
        return;
    }
    // Both limits are asked before the first parameter is made, so an empty answer to either
    // leaves nothing behind.
    const QString low = ui::dialogs().inputBox(QStringLiteral("Valor Inicial"), rotulo(*column));
    if (low.isEmpty())
        return;
    const QString high = ui::dialogs().inputBox(QStringLiteral("Valor Final"), rotulo(*column));
    if (high.isEmpty())
        return;
    // The first parameter must be stored before the second is named: it is not in the criterion
    // text yet, so only ParametersValues shows that its name is taken.
    const QString p1 = newParameter(*column, low, false);
    const QString p2 = newParameter(*column, high, false);
    appendCriterio(QLatin1Char(' ') + quotedIdentifier(column->nome) + QStringLiteral(" BETWEEN ") + p1
                   + QStringLiteral(" AND ") + p2);
}

void TF_FiltroGlobal::B_adicionaClick(QObject* /*Sender*/)
{
    const int row = ListFieldOrder->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to this method, which must read its entry first and then delete
    // it.
    QListWidgetItem* item = ListFieldOrder->takeItem(row);
    SortEntry e{entradaDoItem(item), ckDesc->isChecked()};
    delete item;
    itemDaLista(ListFieldOrderSelect, sortEntryText(e));
}

void TF_FiltroGlobal::B_RemoveClick(QObject* /*Sender*/)
{
    const int row = ListFieldOrderSelect->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = ListFieldOrderSelect->takeItem(row);
    // Parsing drops the descending mark, so the column returns under its bare name. It goes to the
    // end of the available list; the next Filtro restores the column order.
    const SortEntry e = parseSortEntry(entradaDoItem(item));
    delete item;
    itemDaLista(ListFieldOrder, e.column);
}

} // namespace kavro::framework
