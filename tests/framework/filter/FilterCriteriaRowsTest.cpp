// The criteria rows of the second-generation filter, without a database.
#include "framework/filter/C_FiltroGlobal2.h"
#include "framework/filter/FilterCriteriaRows.h"

#include <gtest/gtest.h>

namespace kavro::framework {
namespace {

// The list does two jobs: its types decide how the typed text is converted, and a column that is
// not in it is refused.
const QList<ColunaLista> kColumns{
    {QStringLiteral("NOME"), QString(), db::FieldType::String},
    {QStringLiteral("VALOR"), QString(), db::FieldType::Float},
    {QStringLiteral("DATA"), QString(), db::FieldType::Date},
};

// Arguments follow the grid: connector, column, operator, first and second value. Values left out
// become empty strings, as in a row where nothing was typed.
TCriterioFiltro row(const char* k, const char* campo, const char* op, const char* v1 = "", const char* v2 = "")
{
    return {QString::fromUtf8(k), QString::fromUtf8(campo), QString::fromUtf8(op), QString::fromUtf8(v1),
            QString::fromUtf8(v2)};
}

TEST(FiltroCriterios, OperatorListIsSorted)
{
    EXPECT_EQ(operadoresCriterio(),
              (QStringList{"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL", "INICIADO", "MAIOR",
                           "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}));
    EXPECT_EQ(conectoresCriterio(), (QStringList{"E", "OU"}));
}

TEST(FiltroCriterios, EveryOperatorMakesItsLine)
{
    // Typed values never appear in the SQL text, only as bound parameters. That is why " d'Água "
    // needs no quoting and arrives trimmed, "12,5" becomes the number 12.5, and LIKE gets its
    // percent signs inside the value.
    const struct {
        TCriterioFiltro row;
        const char* line;
        QVariantList values;
    } cases[] = {
        {row("E", "NOME", "IGUAL", " d'Água "), "  \"NOME\" = :pCriterio1", {QStringLiteral("d'Água")}},
        {row("E", "VALOR", "DIFERENTE", "12,5"), "  \"VALOR\" <> :pCriterio1", {12.5}},
        {row("E", "VALOR", "MAIOR", "1"), "  \"VALOR\" > :pCriterio1", {1.0}},
        {row("E", "VALOR", "MAIOR IGUAL", "1"), "  \"VALOR\" >= :pCriterio1", {1.0}},
        {row("E", "DATA", "MENOR", "01/02/2026"), "  \"DATA\" < :pCriterio1", {QDate(2026, 2, 1)}},
        {row("E", "DATA", "MENOR IGUAL", "1/2/2026"), "  \"DATA\" <= :pCriterio1", {QDate(2026, 2, 1)}},
        {row("E", "NOME", "INICIADO", "AB"), "  \"NOME\" LIKE :pCriterio1", {QStringLiteral("AB%")}},
        {row("E", "NOME", "FINALIZADO", "AB"), "  \"NOME\" LIKE :pCriterio1", {QStringLiteral("%AB")}},
        {row("E", "NOME", "CONTENDO", "AB"), "  \"NOME\" LIKE :pCriterio1", {QStringLiteral("%AB%")}},
        {row("E", "VALOR", "ENTRE", "1", "2"), "  \"VALOR\" BETWEEN :pCriterio1 AND :pCriterio2", {1.0, 2.0}},
        {row("E", "VALOR", "ENTRE", "1", ""), "  \"VALOR\" BETWEEN :pCriterio1 AND :pCriterio2", {1.0, QVariant()}},
        {row("E", "NOME", "DENTRO", "A, B,C"), "  \"NOME\" IN (:pCriterio1, :pCriterio2, :pCriterio3)",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {row("E", "NOME", "NULO", "ignored"), "  \"NOME\" IS NULL ", {}},
    };
    for (const auto& c : cases) {
        const LinhasCriterio l = montaLinhasCriterio({c.row}, kColumns);
        // One criterion gives three lines: the marker, WHERE and the condition. The count is
        // asserted because the lines are then read by index. The connector "E" of a first row
        // leaves only two blanks.
        ASSERT_EQ(l.lines.size(), 3) << c.line;
        EXPECT_EQ(l.lines[0], QStringLiteral("/* Clausula WHERE */"));
        EXPECT_EQ(l.lines[1], QStringLiteral("WHERE "));
        EXPECT_EQ(l.lines[2], QString::fromUtf8(c.line));
        QVariantList values;
        for (const ParametroFiltro& p : l.params)
            values << p.value;
        // ENTRE with an empty second value still binds two parameters, the second one null. NULO
        // binds none and drops the value that was typed.
        EXPECT_EQ(values, c.values) << c.line;
    }
}

TEST(FiltroCriterios, ConnectorsNumberingAndRefusals)
{
    // Parameter numbers run on across the rows: IGUAL takes 1, ENTRE takes 2 and 3, so the last
    // row gets 4. The first row's OU is not written, as nothing stands before it.
    const LinhasCriterio l = montaLinhasCriterio(
        {row("OU", "NOME", "IGUAL", "A"), row("OU", "VALOR", "ENTRE", "1", "2"), row("E", "NOME", "IGUAL", "B")},
        kColumns);
    EXPECT_EQ(l.lines.mid(2), (QStringList{"  \"NOME\" = :pCriterio1", "OR  \"VALOR\" BETWEEN :pCriterio2 AND :pCriterio3",
                                           "AND  \"NOME\" = :pCriterio4"}));
    // Without criteria there is not even a WHERE line, which would be invalid SQL on its own.
    EXPECT_TRUE(montaLinhasCriterio({}, kColumns).lines.isEmpty());

    // Each list has one wrong part, and the rest would be accepted. The bad connector sits in a
    // second row, because the connector of a first row is not written.
    const ListaCriterios refused[] = {
        {row("E", "NOME", "IGUAL", "A"), row("X", "NOME", "IGUAL", "B")},   // connector
        {row("E", "SENHA", "IGUAL", "A")},                                  // column
        {row("E", "NOME", "= 1 OR 1", "A")},                                // operator
        {row("E", "VALOR", "MAIOR", "abc")},                                // no number
    };
    for (const ListaCriterios& r : refused)
        EXPECT_THROW(montaLinhasCriterio(r, kColumns), CriterioInvalido);
    try {
        // The text has the right shape but February has no 31st. Dates raise their own exception
        // type, with a message that shows the expected format.
        montaLinhasCriterio({row("E", "DATA", "IGUAL", "31/02/2026")}, kColumns);
        FAIL() << "a date that is no date";
    } catch (const DataInvalida& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
    }
}

TEST(FiltroCriterios, SplitByTheMarkers)
{
    const QStringList lines{"SELECT A FROM T", "/* Clausula WHERE */", "WHERE ", "  \"A\" = :pCriterio1",
                            "/* Clausula ORDER BY */", "ORDER BY \"A\""};
    // The WHERE block between the two markers ends up in neither part, so new criteria can replace
    // the old ones without piling up. The ORDER BY part keeps its marker.
    const PartesSql p = separaPartesSql(lines);
    EXPECT_EQ(p.body, QStringList{"SELECT A FROM T"});
    EXPECT_EQ(p.sortPart, (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    // Without markers the whole text counts as body, and nothing is taken for a sort.
    const PartesSql plain = separaPartesSql({QStringLiteral("SELECT A"), QStringLiteral("FROM T")});
    EXPECT_EQ(plain.body, (QStringList{"SELECT A", "FROM T"}));
    EXPECT_TRUE(plain.sortPart.isEmpty());
}

TEST(FiltroCriterios, RowBehaviourOfTheGrid)
{
    CriteriosModel m;
    m.campos = {QStringLiteral("NOME"), QStringLiteral("VALOR")};
    m.campoDefault = QStringLiteral("NOME");
    // A new row is usable at once: connector E, the default column and IGUAL, with both values
    // empty.
    const int r = m.insertCriterio();
    EXPECT_EQ(m.rows()[r], row("E", "NOME", "IGUAL"));

    const auto at = [&](int column) { return m.index(r, column); };
    EXPECT_TRUE(m.setData(at(CriteriosModel::VALOR1), QStringLiteral("x")));
    // The second value belongs to ENTRE alone. The model refuses it in setData as well as in the
    // flags, so code that bypasses the editor cannot set it either.
    EXPECT_FALSE(m.flags(at(CriteriosModel::VALOR2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(at(CriteriosModel::VALOR2), QStringLiteral("y")));
    // the combo boxes take only their list's items
    EXPECT_FALSE(m.setData(at(CriteriosModel::OPERADOR), QStringLiteral("LIKE")));
    EXPECT_FALSE(m.setData(at(CriteriosModel::CAMPO), QStringLiteral("SENHA")));
    EXPECT_FALSE(m.setData(at(CriteriosModel::CONECTOR), QStringLiteral("AND")));

    EXPECT_TRUE(m.setData(at(CriteriosModel::OPERADOR), QStringLiteral("ENTRE")));
    EXPECT_TRUE(m.setData(at(CriteriosModel::VALOR2), QStringLiteral("y")));
    EXPECT_EQ(m.rows()[r].VALOR2, QStringLiteral("y"));
    // Leaving ENTRE clears the second value but keeps the first, "x", so no hidden value stays in
    // the row.
    EXPECT_TRUE(m.setData(at(CriteriosModel::OPERADOR), QStringLiteral("MAIOR")));
    EXPECT_EQ(m.rows()[r], row("E", "NOME", "MAIOR", "x", ""));
    // NULO compares with nothing, so both values are cleared and the first one is locked too.
    EXPECT_TRUE(m.setData(at(CriteriosModel::OPERADOR), QStringLiteral("NULO")));
    EXPECT_EQ(m.rows()[r], row("E", "NOME", "NULO", "", ""));
    EXPECT_FALSE(m.flags(at(CriteriosModel::VALOR1)) & Qt::ItemIsEditable);

    // values keep the width of their column
    EXPECT_TRUE(m.setData(at(CriteriosModel::OPERADOR), QStringLiteral("IGUAL")));
    // The operator had to leave NULO first, or this value would be refused. The 50 letters are
    // accepted but cut to kTamanhoValor.
    EXPECT_TRUE(m.setData(at(CriteriosModel::VALOR1), QString(50, QLatin1Char('a'))));
    EXPECT_EQ(m.rows()[r].VALOR1.size(), kTamanhoValor);
}

} // namespace
} // namespace kavro::framework
