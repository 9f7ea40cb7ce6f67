#pragma once
// The look-ups of the import form: every search button opens the shared search dialog with a SELECT
// whose column aliases are the captions and whose values are bound by name, never written into the
// text. The linked purchase orders (the memo's "year/number" lines) reach a statement as one pair of
// bound numbers a line.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

// One opening of the search dialog: result column 1, default column `colunaPadrao` (from 1), the
// operator "Contendo", the word search, no order column.
struct PedidoPesquisaImportacao {
    QString sql;
    int colunaPadrao = 2;
    QVariantMap valores;     // bound by name
    // The dialog's width in pixels and its result column (the order search: 750 and 2, no word search).
    int largura = 0;
    int colunaResultado = 1;
    bool pesquisaPalavra = true;
    // Run after the dialog opened the rows: the fields' texts the program formats itself.
    std::function<void(db::Query&)> aposAbrir;
};

// Opens the dialog: the result column's value of the chosen row, Null when cancelled.
using AbrePesquisaImportacao = std::function<QVariant(const PedidoPesquisaImportacao&)>;

// The shared dialogs of the library: TF_PesquisaGlobal5 for the word searches, TF_PesquisaGlobal for
// the order search.
QVariant abrePesquisaDialogoGlobal(const PedidoPesquisaImportacao& pedido);

// Binds the request's values on a query.
void vinculaValores(db::Query& q, const QVariantMap& valores);

// The linked orders as a condition over the year and number columns given (`ano`, `numero`, e.g.
// "I.ANO_ORDEM_COMPRA"), its parameters named from `prefixo`. A line that is not "year/number"
// matches no order; no line gives a condition that is never true.
struct CondicaoOrdens {
    QString sql;
    QVariantMap valores;
};
CondicaoOrdens condicaoOrdensMemo(const QStringList& linhas, const QString& ano, const QString& numero,
                                  const QString& prefixo = QStringLiteral("OC"));

} // namespace kavro::xmlimport
