// The criterion grammar of the first-generation filter and the text of its SQL, without a database.
#include "framework/filter/FilterCriterion.h"

#include <gtest/gtest.h>

namespace kavro::framework {
namespace {
namespace filtercriterion {

// The columns a criterion may name in the tests below. Their types decide what a typed value
// becomes: a text, a double or a QDate. The last name holds a blank and an accent, so a column
// need not be a plain identifier.
const QList<ColunaLista> kColumnsCriterion{
    {QStringLiteral("NOME"), QStringLiteral("Nome"), db::FieldType::String},
    {QStringLiteral("VALOR"), QStringLiteral("Valor"), db::FieldType::Float},
    {QStringLiteral("DATA"), QStringLiteral("Data"), db::FieldType::Date},
    {QStringLiteral("Razão Social"), QString(), db::FieldType::String},
};

// A criterion is parsed and written out again, not passed through. Columns come back quoted and in
// the spelling of the list, parameters in their own spelling, and/or in capitals, with single
// blanks between the parts; like keeps its case. A blank criterion gives an empty text and no
// error.
TEST(FiltroCriterio, AcceptedCriteriaAreWrittenAnewWithBoundValues)
{
    const struct {
        const char* criterion;
        const char* sql;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" \"NOME\" = :pFiltro1", "\"NOME\" = :pFiltro1"},
        {"nome like :PFILTRO1", "\"NOME\" like :pFiltro1"},
        {" ( \"VALOR\" >= :pFiltro2 )  OR  \"Razão Social\" <> :pFiltro1",
         "( \"VALOR\" >= :pFiltro2 ) OR \"Razão Social\" <> :pFiltro1"},
        {"DATA BETWEEN :pFiltro1 AND :pFiltro2 and NOME<=:pFiltro1",
         "\"DATA\" BETWEEN :pFiltro1 AND :pFiltro2 AND \"NOME\" <= :pFiltro1"},
    };
    for (const auto& c : cases) {
        // compileCriterion can append to the list it gets, so each case starts with a new one. In
        // the last case the Date column meets a String and a Float parameter and is still
        // accepted: a named parameter is not matched against the type of its column.
        ListaParametros params{{QStringLiteral("a"), QStringLiteral("pFiltro1"), db::FieldType::String},
                               {1.0, QStringLiteral("pFiltro2"), db::FieldType::Float}};
        EXPECT_EQ(compileCriterion(QString::fromUtf8(c.criterion), kColumnsCriterion, params), QString::fromUtf8(c.sql))
            << c.criterion;
        // Naming a parameter that already exists must not add another one.
        EXPECT_EQ(params.size(), 2) << c.criterion;
    }
}

// Literals leave the text and reach the database as bound values, typed by the column they are
// compared with.
TEST(FiltroCriterio, TypedTextsAndNumbersBecomeTypedParameters)
{
    // The name pFiltro1 is taken, so the five literals below are numbered from pFiltro2 to
    // pFiltro6.
    ListaParametros params{{QStringLiteral("x"), QStringLiteral("pFiltro1"), db::FieldType::String}};
    // A doubled quote stands for one quote inside the text, and both 12,5 and 1.5 are read as
    // decimals.
    const QString sql = compileCriterion(
        QStringLiteral("NOME = 'd''Água' OR VALOR > 12,5 OR VALOR < 1.5 OR DATA = '31/12/2025' OR NOME like '%A%'"),
        kColumnsCriterion, params);
    EXPECT_EQ(sql, QStringLiteral("\"NOME\" = :pFiltro2 OR \"VALOR\" > :pFiltro3 OR \"VALOR\" < :pFiltro4 OR "
                                  "\"DATA\" = :pFiltro5 OR \"NOME\" like :pFiltro6"));
    // Stops the test here if a parameter is lacking, because the checks below index the list up to
    // 5.
    ASSERT_EQ(params.size(), 6);
    EXPECT_EQ(params[1].value, QVariant(QStringLiteral("d'Água")));
    EXPECT_EQ(params[2].value, QVariant(12.5));
    EXPECT_EQ(params[3].value, QVariant(1.5));
    EXPECT_EQ(params[4].value, QVariant(QDate(2025, 12, 31)));
    EXPECT_EQ(params[4].type, db::FieldType::Date);
    // The wildcards are part of the bound value, as typed; nothing is added to them or escaped.
    EXPECT_EQ(params[5].value, QVariant(QStringLiteral("%A%")));
}

TEST(FiltroCriterio, AnythingElseIsRefused)
{
    const char* refused[] = {
        "NOME = 'x'; DROP TABLE KAVRO.TESTE_P",   // a second statement
        "NOME = 'x' --",                           // a comment
        "1 = 1",                                   // no column
        "SENHA = :pFiltro1",                       // not a column of the list
        "NOME = :pOutro",                          // not a parameter of the list
        "NOME = SUBSTR(NOME, 1, 1)",               // a function
        "NOME IN (SELECT NOME FROM KAVRO.TESTE_P)",
        "(NOME = :pFiltro1",                       // unbalanced
        "NOME = :pFiltro1 AND",                    // incomplete
        "NOME = 'aberto",                          // open quote
        "VALOR > 'abc'",                           // no number
        "DATA = '32/13/2025'",                     // no date
        "AND = :pFiltro1",
    };
    for (const char* c : refused) {
        // pFiltro1 exists here so that the entries naming it fail for their own reason, such as
        // the unlisted column or the open parenthesis, and not for an unknown parameter.
        ListaParametros params{{QStringLiteral("x"), QStringLiteral("pFiltro1"), db::FieldType::String}};
        EXPECT_THROW(compileCriterion(QString::fromUtf8(c), kColumnsCriterion, params), CriterioInvalido) << c;
    }
}

// The sign belongs to the number: it may follow an operator, BETWEEN or its AND, even with a blank
// before the digits, so "- 2" binds -2.0. Over a text column the same characters stay a text, so
// NOME like -5 binds "-5".
TEST(FiltroCriterio, SignedNumbersStandWhereverAValueMay)
{
    const struct {
        const char* criterion;
        const char* sql;
        QVariantList values;
    } cases[] = {
        {"VALOR = -5", "\"VALOR\" = :pFiltro1", {-5.0}},
        {"VALOR BETWEEN -5 AND 5", "\"VALOR\" BETWEEN :pFiltro1 AND :pFiltro2", {-5.0, 5.0}},
        {"VALOR BETWEEN -10,5 AND -0.25", "\"VALOR\" BETWEEN :pFiltro1 AND :pFiltro2", {-10.5, -0.25}},
        {"VALOR > +3", "\"VALOR\" > :pFiltro1", {3.0}},
        {"VALOR >= - 2", "\"VALOR\" >= :pFiltro1", {-2.0}},
        {"VALOR <> ,5", "\"VALOR\" <> :pFiltro1", {0.5}},
        {"NOME like -5", "\"NOME\" like :pFiltro1", {QStringLiteral("-5")}},
    };
    for (const auto& c : cases) {
        // With no parameters at the start the numbering begins at pFiltro1, and the list
        // afterwards holds just the values of this criterion, in the order they were typed.
        ListaParametros params;
        EXPECT_EQ(compileCriterion(QString::fromUtf8(c.criterion), kColumnsCriterion, params), QString::fromUtf8(c.sql))
            << c.criterion;
        QVariantList values;
        for (const ParametroFiltro& p : params)
            values << p.value;
        EXPECT_EQ(values, c.values) << c.criterion;
    }
    // A sign is refused when no number follows it: at the end, before a quoted text, a parameter
    // or a second sign, or in front of a column.
    for (const char* refused : {"VALOR = -", "VALOR = -'5'", "VALOR = - :pFiltro1", "VALOR BETWEEN 1 AND --5",
                                "- VALOR = 1"}) {
        ListaParametros params{{QStringLiteral("x"), QStringLiteral("pFiltro1"), db::FieldType::Float}};
        EXPECT_THROW(compileCriterion(QString::fromUtf8(refused), kColumnsCriterion, params), CriterioInvalido) << refused;
    }
}

TEST(FiltroCriterio, NestingIsBoundedInsteadOfExhaustingTheStack)
{
    // For depth 2 this gives "((VALOR = 1))".
    auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("VALOR = 1") + QString(depth, QLatin1Char(')'));
    };
    // The limit lies between 100 and 101 open parentheses. The two large depths check that the
    // refusal comes as an exception while parsing.
    const struct {
        int depth;
        bool accepted;
    } cases[] = {{1, true}, {100, true}, {101, false}, {10000, false}, {200000, false}};
    for (const auto& c : cases) {
        ListaParametros params;
        if (c.accepted) {
            const QString sql = compileCriterion(nested(c.depth), kColumnsCriterion, params);
            // Redundant parentheses are kept, so 100 typed levels give 100 in the SQL.
            EXPECT_EQ(sql.count(QLatin1Char('(')), c.depth) << c.depth;
        } else {
            EXPECT_THROW(compileCriterion(nested(c.depth), kColumnsCriterion, params), CriterioInvalido) << c.depth;
        }
    }
    // deep without being nested: a long chain of groups side by side is fine
    QStringList groups;
    // At most one group is open at a time here. A depth count that was not lowered at each closing
    // parenthesis would refuse this chain after the hundredth group.
    for (int i = 0; i < 2000; ++i)
        groups << QStringLiteral("(VALOR = 1)");
    ListaParametros params;
    EXPECT_NO_THROW(compileCriterion(groups.join(QStringLiteral(" OR ")), kColumnsCriterion, params));
}

// Numbers count as used whatever the case of the name, so PFILTRO1 blocks 1. With 3 taken as well,
// the gap at 2 is filled before 4 is tried.
TEST(FiltroCriterio, NewParameterTakesTheFirstFreeNumber)
{
    const ListaParametros params{{1, QStringLiteral("EMPRESA"), db::FieldType::Integer},
                                 {1, QStringLiteral("PFILTRO1"), db::FieldType::String},
                                 {1, QStringLiteral("pFiltro3"), db::FieldType::String}};
    EXPECT_EQ(nextFilterParameterName(params, QString()), QStringLiteral("pFiltro2"));
    // Names found in the criterion text count too, even without a parameter in the list: 2 is used
    // by the text, 1 and 3 by the list, which leaves 4.
    EXPECT_EQ(nextFilterParameterName(params, QStringLiteral("\"A\" = :pFiltro2")), QStringLiteral("pFiltro4"));
    // pFiltro20 does not use the number 2
    EXPECT_EQ(nextFilterParameterName({}, QStringLiteral(":pFiltro20 :pFiltro1")), QStringLiteral("pFiltro2"));
}

TEST(FiltroCriterio, ConditionSortAndCommand)
{
    // Each part gets its own parentheses, because an OR inside one of them would otherwise bind
    // more weakly than the AND that joins them.
    EXPECT_EQ(joinConditions(QStringLiteral(" C "), QStringLiteral(" E ")), QStringLiteral("(C) AND (E)"));
    EXPECT_EQ(joinConditions(QStringLiteral("C"), QString()), QStringLiteral("(C)"));
    EXPECT_EQ(joinConditions(QString(), QStringLiteral("E")), QStringLiteral("(E)"));
    EXPECT_EQ(joinConditions(QStringLiteral("  "), QString()), QString());

    // Entries are looked up in the column list, quoted or not and in any case; a name that is not
    // found there throws, as the last entry tried below does.
    const QString sort = sortClause({QStringLiteral("nome desc"), QStringLiteral("\"VALOR\""), QStringLiteral("Razão Social")},
                                    kColumnsCriterion);
    EXPECT_EQ(sort, QStringLiteral("/* Clausula ORDER BY */ order by \"NOME\" desc,\"VALOR\",\"Razão Social\""));
    EXPECT_EQ(sortClause({}, kColumnsCriterion), QString());
    EXPECT_THROW(sortClause({QStringLiteral("1; DROP")}, kColumnsCriterion), CriterioInvalido);

    // The base ends in a line comment. The line break before ") X" keeps the closing parenthesis
    // out of that comment, and the break already there is not doubled.
    const QString base = QStringLiteral("SELECT * FROM T -- all\n");
    EXPECT_EQ(filteredCommand(base, QStringLiteral("(C)"), sort, false),
              QStringLiteral("SELECT * FROM ( SELECT * FROM T -- all\n) X where (C)") + sort);
    // The last argument asks for a command that returns no rows: 1 = 0 joins the condition with
    // and, or stands alone after where when there is none.
    EXPECT_EQ(filteredCommand(QStringLiteral("SELECT 1"), QStringLiteral("(C)"), QString(), true),
              QStringLiteral("SELECT * FROM ( SELECT 1\n) X where (C) and 1 = 0"));
    EXPECT_EQ(filteredCommand(QStringLiteral("SELECT 1"), QString(), QString(), true),
              QStringLiteral("SELECT * FROM ( SELECT 1\n) X where 1 = 0"));
    EXPECT_EQ(filteredCommand(QStringLiteral("SELECT 1"), QString(), QString(), false),
              QStringLiteral("SELECT * FROM ( SELECT 1\n) X"));
}

TEST(FiltroCriterio, SortEntriesAndCommaText)
{
    EXPECT_EQ(parseSortEntry(QStringLiteral("\"A\"\"B\" DESC")).column, QStringLiteral("A\"B"));
    EXPECT_TRUE(parseSortEntry(QStringLiteral("\"A\"\"B\" DESC")).descending);
    EXPECT_EQ(sortEntryText({QStringLiteral("NOME"), true}), QStringLiteral("NOME desc"));

    // Entries with a blank, a comma or a quote are quoted in the text, and inner quotes are
    // doubled; VALOR needs neither. Reading the text back must give the same list.
    const QStringList entries{QStringLiteral("NOME desc"), QStringLiteral("VALOR"), QStringLiteral("A,\"B")};
    const QString text = toCommaText(entries);
    EXPECT_EQ(text, QStringLiteral("\"NOME desc\",VALOR,\"A,\"\"B\""));
    EXPECT_EQ(fromCommaText(text), entries);
    // the quoted column a title sort leaves reads as the plain name
    EXPECT_EQ(fromCommaText(QStringLiteral("\"NOME\"")), QStringList{QStringLiteral("NOME")});
    // An empty text means no entries, not one empty entry.
    EXPECT_TRUE(fromCommaText(QString()).isEmpty());
}

} // namespace filtercriterion
} // namespace
} // namespace kavro::framework
