/*
 * Runs the import form's searches on one of two shared dialogs and builds SQL conditions from
 * "year/number" lines. A request carries its text and its values apart; the values are bound by
 * name once the statement is in place. Because the dialogs are shared, changes made to one query's
 * handlers and fields are undone after the search, even when it fails.
 */
#include "xmlimport/PesquisaImportacao.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::xmlimport {

// A value whose name is not a parameter of the statement is skipped, so a request may carry more
// values than its SQL uses.
void vinculaValores(db::Query& q, const QVariantMap& valores)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (db::Param* p = q.findParam(it.key()))
            p->setValue(it.value());
}

QVariant abrePesquisaDialogoGlobal(const PedidoPesquisaImportacao& pedido)
{
    auto vincula = [&pedido](db::Query& q) { vinculaValores(q, pedido.valores); };
    // A set width or a switched-off word search selects TF_PesquisaGlobal; the default request
    // goes to TF_PesquisaGlobal5.
    if (pedido.largura > 0 || !pedido.pesquisaPalavra) {
        if (!framework::F_PesquisaGlobal)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        framework::TF_PesquisaGlobal& p = *framework::F_PesquisaGlobal;
        // The text must be set before binding, since the parameters looked up by name belong to
        // the statement.
        p.Query.sql() = QStringList{pedido.sql};
        vincula(p.Query);
        p.ResultField = pedido.colunaResultado;
        p.WordSearch = pedido.pesquisaPalavra;
        if (pedido.largura > 0)
            p.resize(pedido.largura, p.height());
        if (!pedido.aposAbrir)
            return p.Open();
        // The dialog is shared: its query gets back its own handler, and its fields their own texts.
        auto anterior = p.Query.afterOpen;
        // The dialog's own handler runs first, so aposAbrir has the last word on the fields. The
        // lambda refers to pedido, which lives only as long as this call; leaving it installed
        // would dangle.
        p.Query.afterOpen = [anterior, &pedido](db::Query& q) {
            if (anterior)
                anterior(q);
            pedido.aposAbrir(q);
        };
        auto restaura = [&p, anterior] {
            p.Query.afterOpen = anterior;
            for (int i = 0; i < p.Query.fieldCount(); ++i) {
                p.Query.field(i).onGetText = nullptr;
                p.Query.field(i).displayFormat.clear();
            }
        };
        try {
            const QVariant v = p.Open();
            restaura();
            return v;
        } catch (...) {
            restaura();
            throw;
        }
    }
    if (!framework::F_PesquisaGlobal5)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    return framework::F_PesquisaGlobal5->Open(pedido.sql, pedido.colunaResultado, pedido.colunaPadrao, 3, framework::pgWordSearch,
                                              QString(), vincula);
}

// Accepted lines become parameter pairs joined by OR. "2023/15" and "2024/7" give OC_ANO_0 = 2023,
// OC_NUM_0 = 15, OC_ANO_1 = 2024 and OC_NUM_1 = 7.
CondicaoOrdens condicaoOrdensMemo(const QStringList& linhas, const QString& ano, const QString& numero, const QString& prefixo)
{
    CondicaoOrdens c;
    QStringList partes;
    int n = 0;
    for (const QString& linha : linhas) {
        const QString t = linha.trimmed();
        const qsizetype barra = t.indexOf(QLatin1Char('/'));
        bool okAno = false, okNumero = false;
        // Requiring barra above 0 rejects a line without a slash (-1) and one with no year (0).
        // "2024/7/1" fails too, because "7/1" is not a number.
        const double a = barra > 0 ? t.left(barra).trimmed().toDouble(&okAno) : 0;
        const double b = barra > 0 ? t.mid(barra + 1).trimmed().toDouble(&okNumero) : 0;
        if (!okAno || !okNumero)
            continue;
        // The counter grows only for accepted lines, keeping names unique. Two conditions in one
        // statement need different prefixes.
        const QString pa = QStringLiteral("%1_ANO_%2").arg(prefixo).arg(n);
        const QString pn = QStringLiteral("%1_NUM_%2").arg(prefixo).arg(n);
        partes << QStringLiteral("(%1 = :%2 AND %3 = :%4)").arg(ano, pa, numero, pn);
        c.valores.insert(pa, a);
        c.valores.insert(pn, b);
        ++n;
    }
    // The outer parentheses hold the ORs together when the condition is combined with AND.
    c.sql = partes.isEmpty() ? QStringLiteral("(1 = 0)") : QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return c;
}

} // namespace kavro::xmlimport
