/*
 * Runs a browse list whose SQL is rewritten by title sorts and by a filter. FormShow records the
 * initial SQL, and each filter is built again from that text plus the last criterion, extra
 * condition and sort list, which are kept in members. Both the filter button and AplicaFiltro end
 * in filtra, which asks the filter hook for the new statement and reopens the query.
 * AtualizaValueFields uses the same initial text to read one record again.
 */
#include "framework/forms/C_EntryGrid2.h"

#include "framework/forms/BrowseHooks.h"
#include "framework/filter/BrowseSqlConvention.h"
#include "framework/filter/FilterParameters.h"
#include "framework/search/SearchQuery.h"
#include "framework/forms/TitleSort.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QTableView>
#include <QToolButton>

namespace kavro::framework {
namespace {

// Walks up the QObject parents, starting with the query's own parent, to the nearest browse form.
// A query that no such form owns gives nullptr.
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
    // The text is read once, before aplicaOrdenacao changes the query, so the direction and the
    // new statement are worked out from the same SQL.
    const QString text = query.sqlText();
    const QString direcao = comDirecao ? proximaDirecaoTitulo(text, fieldName) : QString();
    aplicaOrdenacao(query, ordenaTextoPrimeiraGeracao(text, fieldName, direcao));
    // The caller's form counts only if it filters this very query. Otherwise the owner is looked
    // up, and a query that is no form's MainTableFiltro is sorted without touching a sort list.
    if (!form || form->MainTableFiltro != &query)
        form = browseFormOf(query);
    if (form && form->MainTableFiltro == &query)
        form->ULTIMO_ORDER_BY_Filtro = quotedIdentifier(fieldName);
}

// The captions the list shows its columns by, each line of a two-line title joined by a blank.
QHash<QString, QString> titulosDaGrade(const QTableView* grade)
{
    QHash<QString, QString> titulos;
    const auto* modelo = grade ? qobject_cast<const db::DatasetModel*>(grade->model()) : nullptr;
    if (!modelo)
        return titulos;
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const db::Field* campo = modelo->fieldAt(c);
        const QString titulo = modelo->headerData(c, Qt::Horizontal).toString().simplified();
        // Keys are upper case, so a lookup must use upper case too. Hidden columns and blank
        // titles are left out, and a title "Nome" over "Cliente" is stored as "Nome Cliente".
        if (campo && !grade->isColumnHidden(c) && !titulo.isEmpty())
            titulos.insert(campo->fieldName().toUpper(), titulo);
    }
    return titulos;
}

} // namespace

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent) : BrowseForm(kLista2, parent) {}

TF_EntryGrid2::~TF_EntryGrid2() = default;

void TF_EntryGrid2::FormShow(QObject* Sender)
{
    BrowseForm::FormShow(Sender);
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Taken before the list opens: filtra hands this text to the filter as its base, and
    // AtualizaValueFields wraps it in a subquery.
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->sqlText();
    // Lets pending events such as the first paint run before the query opens and blocks the
    // window.
    QCoreApplication::processEvents();
    leDireitos();
    aplicaDireitos();
    if (MainTable)
        MainTable->open();
}

void TF_EntryGrid2::aplicaDireitos()
{
    B_Novo->setEnabled(!NO_Insert);
    B_Exclui->setEnabled(!NO_Delete);
    B_Altera->setEnabled(true);
    // Without the update right the button stays enabled but its caption changes, since the record
    // may still be looked at.
    B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
}

void TF_EntryGrid2::B_FiltroClick(QObject* /*Sender*/)
{
    // a cancelled or failed filter leaves the button as the list stands (the click toggled it)
    struct Sinal {
        TF_EntryGrid2& f;
        // Runs on a normal return and when filtra throws, and reads the criterion as filtra left
        // it.
        ~Sinal() { f.sinalizaFiltro(!f.ULTIMO_CRITERIO_Filtro.trimmed().isEmpty()); }
    } sinal{*this};
    // The last extra condition goes in again, so a restriction set by AplicaFiltro also holds for
    // a filter chosen in the dialog.
    filtra(ULTIMA_CONDICAO_EXTRA, false);
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { filtra(Condicao, true); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao, const ListaParametros& valores) { filtra(Condicao, true, valores); }

void TF_EntryGrid2::filtra(const QString& condicao, bool oculto, const ListaParametros& valores)
{
    // Covers a call to AplicaFiltro made before FormShow has set the default.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    if (!MainTableFiltro)
        return;
    db::Query& query = *MainTableFiltro;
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
    // The caller's values join the reply before the comparison below. If the SQL is the same but
    // :nome changes from 1 to 2, the bound values differ and the list is reopened.
    resposta.parametros += valores;

    // the same statement with the same values: the list stays as it is
    if (resposta.sql.compare(anterior, Qt::CaseInsensitive) == 0 && filterParametersBound(query, resposta.parametros))
        return;
    ULTIMO_CRITERIO_Filtro = resposta.criterio;
    ULTIMO_ORDER_BY_Filtro = resposta.ordem;
    // Only a condition set by the program is stored; a dialog filter merely passes the stored one
    // through.
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = condicao;

    WaitCursor wait;
    // The statement is replaced while the query is closed, and the values are bound after that
    // because the parameters belong to the new text.
    query.close();
    query.sql() = resposta.sql.split(QLatin1Char('\n'));
    bindFilterParameters(query, resposta.parametros);
    query.open();
}

void TF_EntryGrid2::OnCliqueTitulo(db::Field& Column) { ordenaColuna(Column, true, this); }

void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    if (!MainTable || !MainTable->active() || MainTable->isEmpty())
        return;
    db::Query& tabela = *MainTable;
    if (tabela.editing() || tabela.updatesPending())
        throw Error(QStringLiteral("Não é possível atualizar o registro com alterações pendentes."));
    // the key column must be one of the list's own
    const db::Field& chave = tabela.fieldByName(pChaveUnica);

    db::Query q(QStringLiteral("Data_Base"));
    // Gives SELECT * FROM ( initial SQL ) X with a test on the key column. The user's filter is
    // not part of the initial text, so a record that no longer meets the filter is still found.
    q.sql() << QStringLiteral("SELECT * FROM ( ") << splitSqlLines(SQL_INICIAL_Filtro) << QStringLiteral(" ) X");
    q.sql() << QStringLiteral(" WHERE ") + quotedIdentifier(chave.fieldName()) + QStringLiteral(" = :pChaveUnica");
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        if (p.name().compare(QLatin1String("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            p.assignField(chave);
            continue;
        }
        // Parameters of the initial SQL take their values from the open list, by name first and
        // then by position: the one at index 1 without a namesake takes the list's parameter 1.
        // With neither, it stays unset.
        const db::Param* fonte = tabela.findParam(p.name());
        if (!fonte && i < tabela.paramCount())
            fonte = &tabela.param(i);
        if (fonte) {
            p.setDataType(fonte->dataType());
            p.setValue(fonte->value());
        }
    }
    q.open();
    // The record is no longer in the database, so the row keeps the values it shows.
    if (q.isEmpty())
        return;

    // The values go into the record as read from the database: nothing is cached, applied or
    // committed, and the dataset's own rules do not run.
    tabela.refreshRecordFrom(q);
}

// Passes no form, so the sort list is updated only when the query's owner is found by
// browseFormOf.
void ordenaPorTitulo(db::Field& Column) { ordenaColuna(Column, false, nullptr); }

} // namespace kavro::framework
