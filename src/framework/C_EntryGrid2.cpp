/*
 * Shows a list with buttons to insert, change, delete, filter, print and leave, and keeps its SQL
 * in step with filter and sort. FormShow notes the list's SQL as the base for later filters, reads
 * the user's rights and opens MainTable, so a descendant must set its tables before that. The
 * dialog and AplicaFiltro both end in filtra, which sends the stored criterion, sort and extra
 * condition to a hook and re-opens the query only if the answer differs. Title clicks rewrite the
 * same query's order and update the stored sort, so the next filter keeps it. One record can also
 * be re-read without re-opening the list.
 */
#include "framework/C_EntryGrid2.h"

#include "core/U_KAVRO_Auditoria.h"
#include "framework/BrowseHooks.h"
#include "framework/BrowseSqlConvention.h"
#include "framework/DireitosUsuario.h"
#include "framework/FilterParameters.h"
#include "framework/SearchQuery.h"
#include "framework/TitleSort.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {
namespace {

// Climbs the QObject parents of the query to the nearest browse form. A query with no such form
// above it gives null, and its sort is then not stored anywhere.
TF_EntryGrid2* browseFormOf(const db::Query& query)
{
    for (QObject* o = query.parent(); o; o = o->parent())
        if (auto* form = qobject_cast<TF_EntryGrid2*>(o))
            return form;
    return nullptr;
}

// Sorts the column's query by the first-generation rule; the form whose MainTableFiltro the query
// is takes the column as its sort list.
void ordenaColuna(db::Field& column, bool comDirecao, TF_EntryGrid2* form)
{
    db::Query& query = column.dataSet();
    const QString fieldName = column.fieldName();
    const QString text = query.sqlText();
    // The next direction is read from the ORDER BY in the current text, so it must be worked out
    // before that text is rewritten. Without comDirecao the direction stays empty.
    const QString direcao = comDirecao ? proximaDirecaoTitulo(text, fieldName) : QString();
    aplicaOrdenacao(query, ordenaTextoPrimeiraGeracao(text, fieldName, direcao));
    // The form passed in may have been clicked on a grid that shows another query, such as a
    // detail list. The form is then looked up from the query itself, so a detail's column does not
    // end up as the sort of the main list.
    if (!form || form->MainTableFiltro != &query)
        form = browseFormOf(query);
    if (form && form->MainTableFiltro == &query)
        form->ULTIMO_ORDER_BY_Filtro = quotedIdentifier(fieldName);
}

// The captions the list shows its columns by, each line of a two-line title joined by a blank.
QHash<QString, QString> titulosDaGrade(const QTableView* grade)
{
    // Stays empty when there is no grid or its model is not a DatasetModel. Keys are upper-case
    // field names; hidden columns and columns without a title are left out.
    QHash<QString, QString> titulos;
    const auto* modelo = grade ? qobject_cast<const db::DatasetModel*>(grade->model()) : nullptr;
    if (!modelo)
        return titulos;
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const db::Field* campo = modelo->fieldAt(c);
        // simplified() turns a line break and any run of blanks into one blank: "Data", a line
        // break and "Entrada" become "Data Entrada".
        const QString titulo = modelo->headerData(c, Qt::Horizontal).toString().simplified();
        if (campo && !grade->isColumnHidden(c) && !titulo.isEmpty())
            titulos.insert(campo->fieldName().toUpper(), titulo);
    }
    return titulos;
}

} // namespace

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent) : FramedForm(FrameGeneration::First, parent)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setBorderStyle(FormBorder::Sizeable);
    setBorderIcons(true, true);
    setKeyPreview(true);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                             QStringLiteral("Altera o registro corrente"));
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                             QStringLiteral("Exclui o registro corrente"));
    B_Filtro = addToolButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = addToolButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime relatório de conferência"));
    // Nothing in this class enables it again; that is left to the descendant. Until then Imprime1
    // has no effect either, because it clicks this button.
    B_Print->setEnabled(false);
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = addMenuItem(PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                          QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = addMenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Filtro1 = addMenuItem(PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = addMenuSeparator(PopupMenu1, QStringLiteral("N2"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    N3 = addMenuSeparator(PopupMenu1, QStringLiteral("N3"));
    Permisses1 = addMenuItem(PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
    setPopupMenu(PopupMenu1);

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(B_Altera); });
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(B_Exclui); });
    ui::connectGuarded(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(B_Filtro); });
    ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(B_Print); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Altera1, &QAction::triggered, this, [this] { Altera1Click(Altera1); });
    ui::connectGuarded(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(Exclui1); });
    ui::connectGuarded(Filtro1, &QAction::triggered, this, [this] { Filtro1Click(Filtro1); });
    ui::connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

TF_EntryGrid2::~TF_EntryGrid2() = default;

void TF_EntryGrid2::FormCreate(QObject* Sender)
{
    FramedForm::FormCreate(Sender);
    core::marcaFormBaseCriado();
}

void TF_EntryGrid2::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    // The filter works on the main list unless the descendant has named another query.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Taken before the user can filter: each filter starts again from this text instead of adding
    // to the previous one, and AtualizaValueFields wraps it to find a single record.
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->sqlText();
    // Lets pending events, painting among them, run before the rights are read and the query is
    // opened, so the window is not left blank while the data loads.
    QCoreApplication::processEvents();
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    aplicaDireitos();
    if (MainTable)
        MainTable->open();
}

void TF_EntryGrid2::aplicaDireitos()
{
    B_Novo->setEnabled(!NO_Insert);
    B_Exclui->setEnabled(!NO_Delete);
    // Altera stays enabled even without the right to update. With NO_Update it reads "&Visualiza",
    // as the user may still open the record to look at it.
    B_Altera->setEnabled(true);
    B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    // The menu items copy the state of the buttons, so the buttons have to be set first.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
}

void TF_EntryGrid2::FormDestroy(QObject* Sender)
{
    // Closed before the base class handler runs, while the form and what it owns are still whole.
    if (MainTable)
        MainTable->close();
    FramedForm::FormDestroy(Sender);
}

void TF_EntryGrid2::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::D);
}

// This handler and the next two do nothing at this level: which edit form to call is known only to
// the descendant.
void TF_EntryGrid2::B_NovoClick(QObject* /*Sender*/) {}

void TF_EntryGrid2::B_AlteraClick(QObject* /*Sender*/) {}

void TF_EntryGrid2::B_ExcluiClick(QObject* /*Sender*/) {}

// Shows the dialog with the extra condition applied last, so a program condition survives the
// user's own filtering.
void TF_EntryGrid2::B_FiltroClick(QObject* /*Sender*/) { filtra(ULTIMA_CONDICAO_EXTRA, false); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { filtra(Condicao, true); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao, const ListaParametros& valores) { filtra(Condicao, true, valores); }

// Common path of the dialog and AplicaFiltro. oculto asks for the filter without the dialog, and
// valores holds values for parameters that the caller's own condition brings in.
void TF_EntryGrid2::filtra(const QString& condicao, bool oculto, const ListaParametros& valores)
{
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // With neither query set there is nothing to filter, and the call ends without a message.
    if (!MainTableFiltro)
        return;
    db::Query& query = *MainTableFiltro;
    // Noted before the hook gets a pointer to the query, so that the comparison below is with the
    // text from before the filter.
    const QString anterior = query.sqlText();

    PedidoFiltroGlobal pedido;
    pedido.owner = this;
    pedido.tabela = &query;
    pedido.sqlInicial = SQL_INICIAL_Filtro;
    pedido.criterio = ULTIMO_CRITERIO_Filtro;
    pedido.condicaoExtra = condicao;
    pedido.ordem = ULTIMO_ORDER_BY_Filtro;
    pedido.oculto = oculto;
    pedido.titulos = titulosDaGrade(Grid);
    RespostaFiltroGlobal resposta = browseHooks().filtroGlobal(pedido);
    // Added before the comparison, so a call with the same condition but another value, say 5
    // instead of 4, still counts as a change and re-opens the list.
    resposta.parametros += valores;

    // the same statement with the same values: the list stays as it is
    if (resposta.sql.compare(anterior, Qt::CaseInsensitive) == 0 && filterParametersBound(query, resposta.parametros))
        return;
    // Stored only once the answer is known to change the list; the next filter starts from these
    // values.
    ULTIMO_CRITERIO_Filtro = resposta.criterio;
    ULTIMO_ORDER_BY_Filtro = resposta.ordem;
    // Coming from the dialog, condicao is already the stored one, so only AplicaFiltro has
    // something new to keep.
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = condicao;

    WaitCursor wait;
    // The order matters: the query is closed before its text changes, the parameters are bound
    // once the new statement is in place, and only then is it opened.
    query.close();
    query.sql() = resposta.sql.split(QLatin1Char('\n'));
    bindFilterParameters(query, resposta.parametros);
    query.open();
}

void TF_EntryGrid2::B_PrintClick(QObject* /*Sender*/)
{
    // The three possible views of the list go in; the callback gets the one to print with its kind
    // and uses the window title as the heading.
    imprimeListaDoForm(Grid, cxGridTV, cxGridBandTV,
                       [this](QTableView* lista, VistaGrade vista) { browseHooks().imprimeListagem(lista, vista, windowTitle()); });
}

void TF_EntryGrid2::B_SairClick(QObject* /*Sender*/) { close(); }

void TF_EntryGrid2::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void TF_EntryGrid2::Altera1Click(QObject* /*Sender*/) { B_Altera->click(); }
void TF_EntryGrid2::Exclui1Click(QObject* /*Sender*/) { B_Exclui->click(); }
void TF_EntryGrid2::Filtro1Click(QObject* /*Sender*/) { B_Filtro->click(); }
void TF_EntryGrid2::Imprime1Click(QObject* /*Sender*/) { B_Print->click(); }
void TF_EntryGrid2::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

// Clicks on this form's own titles take the direction into account, unlike ordenaPorTitulo.
void TF_EntryGrid2::OnCliqueTitulo(db::Field& Column) { ordenaColuna(Column, true, this); }

void TF_EntryGrid2::ligaCliqueTitulo(db::DatasetModel* model)
{
    if (!model)
        return;
    ui::connectGuarded(model, &db::DatasetModel::titleClicked, this, [this, model](int column) {
        if (db::Field* f = model->fieldAt(column))
            OnCliqueTitulo(*f);
    });
}

// Re-reads the current record by its key and writes the values into the list, which keeps its
// filter, sort and position. An inactive or empty list has no current record, and the call does
// nothing.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    if (!MainTable || !MainTable->active() || MainTable->isEmpty())
        return;
    db::Query& tabela = *MainTable;
    // The values read would overwrite what the user has not saved yet, so the call is refused
    // while an edit or cached updates are pending.
    if (tabela.editing() || tabela.updatesPending())
        throw Error(QStringLiteral("Não é possível atualizar o registro com alterações pendentes."));
    // the key column must be one of the list's own
    const db::Field& chave = tabela.fieldByName(pChaveUnica);

    // A separate query, so the list itself stays open. It wraps the unfiltered SQL as a subselect:
    // the key condition applies whatever WHERE the list has, and a record that no longer meets the
    // current filter is still found.
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT * FROM ( ") << splitSqlLines(SQL_INICIAL_Filtro) << QStringLiteral(" ) X");
    q.sql() << QStringLiteral(" WHERE ") + quotedIdentifier(chave.fieldName()) + QStringLiteral(" = :pChaveUnica");
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        if (p.name().compare(QLatin1String("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            // The key's type and value come from the list's current record, so that is the record
            // looked up.
            p.assignField(chave);
            continue;
        }
        const db::Param* fonte = tabela.findParam(p.name());
        // Falls back to the position when the name is not found. The wrapped SQL precedes the key
        // condition, so its parameters come first: with two of them, 0 and 1 belong to the list
        // and 2 is the key.
        if (!fonte && i < tabela.paramCount())
            fonte = &tabela.param(i);
        if (fonte) {
            p.setDataType(fonte->dataType());
            p.setValue(fonte->value());
        }
    }
    q.open();
    // No row means the record is no longer there under that key; the list keeps showing the old
    // values until it is re-opened.
    if (q.isEmpty())
        return;

    // The values go into the record as read from the database: nothing is cached, applied or
    // committed, and the dataset's own rules do not run.
    tabela.refreshRecordFrom(q);
}

// For callers without a form at hand: the browse form, if there is one, is found through the
// query's parents, and the sort is made without a direction.
void ordenaPorTitulo(db::Field& Column) { ordenaColuna(Column, false, nullptr); }

} // namespace kavro::framework
