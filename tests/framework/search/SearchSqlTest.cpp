// The SQL rules of the search dialogs, without a database.
#include "framework/search/SearchSql.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::framework {
namespace {

// Both lists hold the same nine operators and differ only in the order of the first three.
// QStringList equality counts positions, so a moved entry fails even though no operator is lost.
TEST(PesquisaSql, OperatorListsInTheDialogsOrder)
{
    EXPECT_EQ(operadoresPesquisaGlobal2(),
              (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(operadoresPesquisaGlobal5(),
              (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
}

TEST(PesquisaSql, PredicadoOfEveryOperator)
{
    // Each row splits an operator into the SQL text with its placeholder and the value bound to
    // it. The wildcards belong to the value and stay out of the SQL: Contendo over AB gives LIKE
    // :ValorPesquisa with the value %AB%, while Iniciado gives AB%.
    const struct {
        const char* op;
        const char* text;
        const char* value;
    } cases[] = {
        {"Contendo", "LIKE :ValorPesquisa", "%AB%"}, {"Iniciado", "LIKE :ValorPesquisa", "AB%"},
        {"Finalizado", "LIKE :ValorPesquisa", "%AB"}, {"=", "= :ValorPesquisa", "AB"},
        {"<", "< :ValorPesquisa", "AB"},             {"<=", "<= :ValorPesquisa", "AB"},
        {">", "> :ValorPesquisa", "AB"},             {">=", ">= :ValorPesquisa", "AB"},
        {"<>", "<> :ValorPesquisa", "AB"},
    };
    for (const auto& c : cases) {
        const TPredicado p = Predicado(QString::fromUtf8(c.op), QStringLiteral("AB"));
        // The streamed operator names the failing row, since one loop runs them all and EXPECT
        // lets the later rows go on.
        EXPECT_EQ(p.texto, QString::fromUtf8(c.text)) << c.op;
        EXPECT_EQ(p.valor, QString::fromUtf8(c.value)) << c.op;
    }
    // an operator of no list never reaches the SQL
    EXPECT_THROW(Predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("x")), Error);
}

TEST(PesquisaSql, FilterLineByCaseAndColumnType)
{
    // The case mode has to change column and value together or they could not match: Upper wraps
    // the column in Upper() and turns " ab'c " into %AB'C%, trimmed before the wildcards are
    // added. The apostrophe stays single because the value is bound, not written into the SQL.
    // Number and date columns ignore the mode: 1.234,5 is read with a point for thousands and a
    // comma for decimals, giving 1234.5, and 31/12/2025 is read day first.
    const struct {
        db::FieldType type;
        CaseMode mode;
        const char* op;
        const char* text;
        const char* line;
        QVariant value;
    } cases[] = {
        {db::FieldType::String, CaseMode::Upper, "Contendo", " ab'c ", "WHERE Upper(\"Nome X\") LIKE :ValorPesquisa",
         QStringLiteral("%AB'C%")},
        {db::FieldType::String, CaseMode::Lower, "=", "AbC", "WHERE Lower(\"Nome X\") = :ValorPesquisa",
         QStringLiteral("abc")},
        {db::FieldType::String, CaseMode::Exact, "Finalizado", "AbC", "WHERE \"Nome X\" LIKE :ValorPesquisa",
         QStringLiteral("%AbC")},
        {db::FieldType::Float, CaseMode::Upper, "<", "1.234,5", "WHERE \"Nome X\" < :ValorPesquisa", 1234.5},
        {db::FieldType::Date, CaseMode::Upper, ">=", "31/12/2025", "WHERE \"Nome X\" >= :ValorPesquisa",
         QDate(2025, 12, 31)},
    };
    for (const auto& c : cases) {
        const SearchFilter f = buildSearchFilter(QStringLiteral("Nome X"), c.type, QString::fromUtf8(c.op),
                                                 QString::fromUtf8(c.text), c.mode);
        EXPECT_EQ(f.line, QString::fromUtf8(c.line)) << c.op;
        EXPECT_EQ(f.value, c.value) << c.op;
    }
    // LIKE over a number or a date compares the text the user reads
    const SearchFilter onDate = buildSearchFilter(QStringLiteral("D"), db::FieldType::Date, QStringLiteral("Iniciado"),
                                                  QStringLiteral("10/"), CaseMode::Upper);
    // The typed text has the day first, so the column is rebuilt in that order from its cast. In a
    // text such as 2026-01-10 the two characters from position 9 are the day, 10, which is what
    // the pattern 10/% has to meet. Only the start of the expression is pinned here.
    EXPECT_TRUE(onDate.line.startsWith(QStringLiteral("WHERE SUBSTR(CAST(\"D\" AS VARCHAR(30)), 9, 2)")));
    EXPECT_EQ(onDate.value, QVariant(QStringLiteral("10/%")));
    // a value that is no number fails before any SQL is made
    EXPECT_THROW(buildSearchFilter(QStringLiteral("V"), db::FieldType::Float, QStringLiteral("<"),
                                   QStringLiteral("abc"), CaseMode::Upper),
                 Error);
    // a double quote in a column name stays inside the identifier
    EXPECT_EQ(buildSearchFilter(QStringLiteral("A\"B"), db::FieldType::String, QStringLiteral("="),
                                QStringLiteral("x"), CaseMode::Exact)
                  .line,
              QStringLiteral("WHERE \"A\"\"B\" = :ValorPesquisa"));
}

TEST(PesquisaSql, WrappedSelectLayouts)
{
    // The statement breaks with CR LF on purpose: the expected lines below carry neither
    // character, so a split at LF alone would leave a CR behind and fail.
    const QString select = QStringLiteral("SELECT A \"Código\"\r\nFROM T");
    // Without a sort column the list still ends with both marker comments. They are the fixed
    // places where a filter or an order is put in later, so their exact text matters.
    EXPECT_EQ(wrapSearchSql(select), (QStringList{"SELECT * FROM (", "SELECT A \"Código\"", "FROM T", ") X",
                                                  "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    // The blanks around the column are trimmed before it is quoted; inside the quotes they would
    // name another column. The clause is the last line because it goes below its marker.
    EXPECT_EQ(wrapSearchSql(select, QStringLiteral("  Código ")).last(), QStringLiteral("ORDER BY \"Código\""));
    // The report layout names the inner select T and asks for T.*, and the comparison includes the
    // double blank before FROM and the blank after T.
    EXPECT_EQ(wrapReportSearchSql(select), (QStringList{"SELECT T.*  FROM (", "SELECT A \"Código\"", "FROM T", ") T ",
                                                        "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
}

TEST(PesquisaSql, SearchAndSortReplaceOnlyTheirOwnPart)
{
    QStringList lines = wrapSearchSql(QStringLiteral("SELECT A FROM T"), QStringLiteral("A"));
    // Two filters in a row: the second must take the place of the first, as two WHERE lines under
    // one marker would be invalid SQL. The ORDER BY line below its own marker must come through
    // both calls unchanged.
    replaceSearchFilter(lines, QStringLiteral("WHERE \"A\" = :ValorPesquisa"));
    replaceSearchFilter(lines, QStringLiteral("WHERE \"A\" < :ValorPesquisa"));
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "SELECT A FROM T", ") X", "/* Clausula WHERE */",
                                  "WHERE \"A\" < :ValorPesquisa", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    replaceSearchOrder(lines, QStringLiteral("B"));
    // Index 3 is the WHERE marker, after the three lines of the wrapped select, so only the
    // replaceable tail is compared.
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE \"A\" < :ValorPesquisa",
                                         "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
    // Filtering once more after the sort has changed shows that the new order, B, is kept and the
    // first one, A, does not come back.
    replaceSearchFilter(lines, QStringLiteral("WHERE \"B\" = :ValorPesquisa"));
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE \"B\" = :ValorPesquisa",
                                         "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

TEST(PesquisaSql, WordSearchPatterns)
{
    // Blanks are trimmed and letters raised before the wildcards go on, accented ones too: ã
    // becomes Ã.
    EXPECT_EQ(wordSearchPattern(QStringLiteral(" joão "), WordSearchMode::Contains), QStringLiteral("%JOÃO%"));
    EXPECT_EQ(wordSearchPattern(QStringLiteral("ab"), WordSearchMode::StartsWith), QStringLiteral("AB%"));
    EXPECT_EQ(wordSearchPattern(QStringLiteral("ab"), WordSearchMode::EndsWith), QStringLiteral("%AB"));
    // A null string gives two wildcards with nothing between them, a LIKE pattern that fits text
    // of any length.
    EXPECT_EQ(wordSearchPattern(QString(), WordSearchMode::Contains), QStringLiteral("%%"));
}

TEST(PesquisaSql, TitleSortTogglesAndKeepsTheFilter)
{
    // The function receives only the text and the column, so the direction to flip must be read
    // from the text itself. Each result is therefore fed into the next call: ASC, then DESC, then
    // ASC again.
    const QString base = QStringLiteral("SELECT A \"Código\" FROM T WHERE NOME LIKE :WordSearch\n");
    const QString first = sortedSearchText(base, QStringLiteral("Código"));
    // The whole text is compared: the filter survives behind a lower-case where, the final line
    // break is gone, and the direction is repeated in a closing comment.
    EXPECT_EQ(first, QStringLiteral("SELECT A \"Código\" FROM T  where NOME LIKE :WordSearch order by \"Código\" ASC /* ORDER ASC */"));
    const QString second = sortedSearchText(first, QStringLiteral("Código"));
    EXPECT_TRUE(second.endsWith(QStringLiteral(" where NOME LIKE :WordSearch order by \"Código\" DESC /* ORDER DESC */")))
        << second.toStdString();
    const QString third = sortedSearchText(second, QStringLiteral("Código"));
    EXPECT_TRUE(third.endsWith(QStringLiteral(" order by \"Código\" ASC /* ORDER ASC */"))) << third.toStdString();
    // The previous order by must be removed before the new one is added; after three sorts a
    // single one may remain.
    EXPECT_EQ(third.count(QStringLiteral("order by")), 1);
    // another column starts ascending; a text without a filter gets none
    EXPECT_TRUE(sortedSearchText(second, QStringLiteral("B")).endsWith(QStringLiteral("order by \"B\" ASC /* ORDER ASC */")));
    EXPECT_EQ(sortedSearchText(QStringLiteral("SELECT A FROM T"), QStringLiteral("A")),
              QStringLiteral("SELECT A FROM T order by \"A\" ASC /* ORDER ASC */"));
}

} // namespace
} // namespace kavro::framework

#include "platform/db/SqlTranslator.h"

namespace kavro::framework {
namespace {

// What the connection sends for a search line: on PostgreSQL UPPER and LOWER compare the text of
// the quoted column, whatever its type; the column name and its case stay as written.
TEST(PesquisaSql, QuotedColumnInsideUpperAsSent)
{
    const SearchFilter f = buildSearchFilter(QStringLiteral("Razão Social"), db::FieldType::String,
                                             QStringLiteral("Contendo"), QStringLiteral("x"), CaseMode::Upper);
    // The callback gives the type of a parameter by its name; here it answers String for whatever
    // name it is asked.
    const auto pg = db::translateSql(f.line, db::Backend::PostgreSQL,
                                     [](const QString&) { return db::FieldType::String; });
    // PostgreSQL gets a text cast on both sides of LIKE and a positional mark in place of the
    // named parameter. SQLite, below, gets the mark without casts.
    EXPECT_EQ(pg.text, QStringLiteral("WHERE Upper((\"Razão Social\")::text) LIKE ?::text"));
    const auto lite = db::translateSql(f.line, db::Backend::SQLite);
    EXPECT_EQ(lite.text, QStringLiteral("WHERE Upper(\"Razão Social\") LIKE ?"));
    // This must be an ASSERT, because the next line reads element 0 and would run past the end of
    // an empty list.
    ASSERT_EQ(pg.bindings.size(), 1u);
    EXPECT_EQ(pg.bindings[0].name, QStringLiteral("ValorPesquisa"));
}

} // namespace
} // namespace kavro::framework
