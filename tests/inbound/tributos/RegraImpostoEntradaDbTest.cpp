// The entry tax-rule look-ups over a small fixture of rules: each ladder level by level, the validity
// by calendar day, the tie-breaks, the element lists, no rule and a failing statement; and the switch
// of the configuration row.
#include "core/CoreDbTest.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/db/StatementFaults.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using inbound::TRetornaRegra;

// The day the look-ups use by default. The validity dates in the tests lie on the day before, the
// day itself and the day after, so moving it changes which rules apply.
const QDate kEntrada(2025, 6, 10);

// An empty list gives -1, which keeps it apart from the 0 of "no rule" and avoids calling front()
// on nothing.
double id(const TRetornaRegra& r) { return r.empty() ? -1 : r.front().toDouble(); }

// Each insert helper writes one rule, and each search helper asks with fixed criteria that such a
// rule can match: category 50, SP to MG for ICMS, classification 77. A test varies just the
// arguments it is about.
class RegraImpostoEntradaDb : public CoreDbTest {
protected:
    // natureza, enquadramento, classificação: NULL or a number as SQL text
    void icms(int id, const char* nat, const char* enq, const char* classe, int categoria = 50, const char* ufDestino = "MG",
              const char* validade = "NULL, NULL")
    {
        // Only the destination state is quoted here. The other texts go in as raw SQL, so a caller
        // can pass NULL as well as a number, and the validity text fills two columns at once:
        // "NULL, '2025-06-09'" is a rule with no start that ends on the 9th. A date therefore
        // needs its own quotes.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL,"
                            " DATA_INICIAL, DATA_FINAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA)"
                            " VALUES (%1, %2, 'SP', '%3', %4, %5, %6, %7, 1102, '000', 12)")
                 .arg(id)
                 .arg(categoria)
                 .arg(QLatin1String(ufDestino), QLatin1String(nat), QLatin1String(enq), QLatin1String(classe), QLatin1String(validade)));
    }
    // The category is fixed at 50, the one buscaIpi asks for, so classification, entity and
    // validity alone decide.
    void ipi(int id, const char* classe, const char* entidade, const char* validade = "NULL, NULL")
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, DATA_INICIAL, DATA_FINAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA)"
                            " VALUES (%1, 50, %2, %3, %4, '00', 5)")
                 .arg(id)
                 .arg(QLatin1String(classe), QLatin1String(entidade), QLatin1String(validade)));
    }
    // Takes the regime before the entity, the same order as buscaPis; both are plain numbers, so a
    // swap would compile unnoticed.
    void pis(int id, const char* classe, const char* enq, const char* entidade, const char* validade = "NULL, NULL")
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS,"
                            " SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE,"
                            " DATA_INICIAL, DATA_FINAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
                            " VALUES (%1, 50, %2, %3, %4, %5, '50', 1.65, 7.6)")
                 .arg(id)
                 .arg(QLatin1String(classe), QLatin1String(enq), QLatin1String(entidade), QLatin1String(validade)));
    }
    // With no arguments it asks for nature 1, regime 2 and classification 77, which a rule written
    // as "1", "2", "77" matches at level 1.
    static TRetornaRegra buscaIcms(int natureza = 1, int enquadramento = 2, const QDate& dia = kEntrada)
    {
        return inbound::BuscaRegraICMSEntrada(50, QStringLiteral("SP"), QStringLiteral("MG"), natureza, enquadramento, 77, dia);
    }
    static TRetornaRegra buscaIpi(int entidade = 5, const QDate& dia = kEntrada) { return inbound::BuscaRegraIPIEntrada(50, 77, entidade, dia); }
    static TRetornaRegra buscaPis(int enquadramento = 1, int entidade = 5, const QDate& dia = kEntrada)
    {
        return inbound::BuscaRegraPisCofinsEntrada(50, 77, enquadramento, entidade, dia);
    }
};

TEST_P(RegraImpostoEntradaDb, IcmsLadderLevelByLevel)
{
    // one rule a level, its id falling as the level rises so that only the level decides; "not
    // informed" written as NULL on some and 0 on others
    const struct {
        // The id is 110 minus this, so level 1 has id 109 and level 8 has id 102. If the lower id
        // were compared before the level, level 8 would win the first round.
        int nivel;
        const char *nat, *enq, *classe;
    } niveis[] = {{1, "1", "2", "77"}, {2, "1", "2", "NULL"}, {3, "1", "0", "77"},   {4, "NULL", "2", "77"},
                  {5, "1", "NULL", "0"}, {6, "0", "NULL", "77"}, {7, "NULL", "2", "NULL"}, {8, "0", "0", "0"}};
    for (const auto& n : niveis)
        icms(110 - n.nivel, n.nat, n.enq, n.classe);
    // never matching: another category, another pair of states, another nature
    icms(1, "1", "2", "77", 51);
    // Ids 1 to 3 are lower than those of the ladder, so a row wrongly let in at its level would
    // beat the right one. This one agrees in everything but the destination state.
    icms(2, "1", "2", "77", 50, "RJ");
    // Without the nature check this row would count as one with regime and classification left
    // open, and would win over 105 at level 5.
    icms(3, "3", "NULL", "NULL");
    // Deleting the winner after each check uncovers the next level, so the rounds must follow the
    // order of the table.
    for (const auto& n : niveis) {
        EXPECT_EQ(id(buscaIcms()), 110 - n.nivel) << "level " << n.nivel << " wins over those below";
        exec(QStringLiteral("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = %1").arg(110 - n.nivel));
    }
    const TRetornaRegra nenhuma = buscaIcms();
    // Stops the test here if the list has another size, since the next line reads its first
    // element.
    ASSERT_EQ(nenhuma.size(), 1u) << "no rule is the one element 0";
    EXPECT_EQ(nenhuma.front().toInt(), 0);
}

TEST_P(RegraImpostoEntradaDb, ValidityByCalendarDayAndTieBreaks)
{
    // data_final written with a time: only the day counts
    icms(10, "1", "2", "77", 50, "MG", "NULL, '2025-06-09 18:00:00'");
    // Taken as times, this range ends twelve hours before it starts and would hold nothing. Taken
    // as days, it covers exactly June 10.
    icms(11, "1", "2", "77", 50, "MG", "'2025-06-10 20:00:00', '2025-06-10 08:00:00'");
    // Starts one day after the day asked for, so it is out although its end is open.
    icms(12, "1", "2", "77", 50, "MG", "'2025-06-11', NULL");
    // date() drops the 23:59 before the call, so the look-up gets the same plain day as the
    // default.
    EXPECT_EQ(id(buscaIcms(1, 2, QDateTime(kEntrada, QTime(23, 59)).date())), 11) << "yesterday's end does not apply, today's does";
    // Has no dates at all and therefore always applies. It meets rule 11 at level 1 and wins as 9
    // is less than 11.
    icms(9, "1", "2", "77");
    EXPECT_EQ(id(buscaIcms()), 9) << "two rows of one level: the lower id";

    // The four rules cover another entity, the right entity ended yesterday, the right entity
    // valid for today only, and the right entity with no classification. The deletions below take
    // away the best match step by step, so the order of the checks matters.
    ipi(20, "77", "9");
    ipi(21, "77", "5", "NULL, '2025-06-09'");
    ipi(22, "77", "5", "'2025-06-10', '2025-06-10'");
    ipi(30, "NULL", "5");
    // Rule 21 has the lower id at the same level, so getting 22 also shows that yesterday's end
    // was respected.
    EXPECT_EQ(id(buscaIpi()), 22) << "the entity's own rule of today, at level 1";
    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_IPI WHERE ID_PARAMETRO_IMP_ENT_IPI = 22");
    // Rule 21 is still in the table but has ended, which leaves no level 1 match for entity 5.
    EXPECT_EQ(id(buscaIpi()), 20) << "another entity's rule of the classification applies at level 2";
    // Classification and entity both match, so it must win although 20 is the lower id.
    ipi(25, "77", "5");
    EXPECT_EQ(id(buscaIpi()), 25) << "a row of levels 1 and 2 competes at level 1, whatever its id";
    ipi(19, "77", "8");
    // No rule names entity 7, so 19, 20 and 25 all match on the classification alone and 19 is the
    // lowest.
    EXPECT_EQ(id(buscaIpi(7)), 19) << "two rows of level 2: the lower id";
    EXPECT_EQ(id(buscaIpi(7, QDate(2025, 6, 10))), 19);
    // Removes 19, 20, 21 and 25 together; only rule 30, whose classification is NULL, is left to
    // match.
    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_IPI WHERE ID_CLASSIFICACAO_FISCAL = 77");
    EXPECT_EQ(id(buscaIpi()), 30) << "without the classification's rules, level 3";

    pis(40, "77", "1", "NULL");
    pis(41, "77", "NULL", "NULL");
    EXPECT_EQ(id(buscaPis(1, 0)), 40) << "a null entity matches level 1 when the caller passes 0";
    // Rule 40 asks for regime 1 and so misses level 1 here. Rule 41 reaches it with both its nulls
    // read as 0, and wins over the lower id.
    EXPECT_EQ(id(buscaPis(0, 0)), 41) << "a null regime counts as 0";
    // Rules 42 to 44 share level 1 and differ in validity: ended yesterday, starting today,
    // without limits. The ended one has the lowest id, so it would win if its end were ignored.
    pis(42, "77", "1", "5", "NULL, '2025-06-09'");
    pis(43, "77", "1", "5", "'2025-06-10', NULL");
    pis(44, "77", "1", "5");
    EXPECT_EQ(id(buscaPis()), 43) << "the ended rule does not apply; of the two of level 1 the lower id";
    // With regime 2 no rule fits levels 1 or 2, and level 3 needs entity 5 with no regime, which
    // rule 41 lacks. The search falls to level 4, where 40 is the lowest id still valid.
    EXPECT_EQ(id(buscaPis(2, 5)), 40) << "another regime: level 4, any regime and entity, the lowest id";
}

TEST_P(RegraImpostoEntradaDb, PisCofinsLadder)
{
    // The look-up asks for classification 77, regime 1 and entity 5. Each row fits one level: all
    // three, then entity open, then regime open. Row 63 has regime 3 and entity 9, both different,
    // so only its classification counts; row 64 has no classification either.
    const struct {
        int id;
        const char *classe, *enq, *entidade;
        int nivel;
    } regras[] = {{60, "77", "1", "5", 1}, {61, "77", "1", "0", 2}, {62, "77", "0", "5", 3}, {63, "77", "3", "9", 4}, {64, "0", "3", "9", 5}};
    for (const auto& r : regras)
        pis(r.id, r.classe, r.enq, r.entidade);
    // Regime and entity fit but the classification is 78, not 77 or 0. With the lowest id of the
    // table it would show up at once if it were let in, and the final 0 needs it to stay out.
    pis(1, "78", "1", "5");
    for (const auto& r : regras) {
        EXPECT_EQ(id(buscaPis()), r.id) << "level " << r.nivel;
        exec(QStringLiteral("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = %1").arg(r.id));
    }
    // Rule 1 is still there, so 0 means that nothing matched, not that the table is empty.
    EXPECT_EQ(id(buscaPis()), 0);
}

TEST_P(RegraImpostoEntradaDb, ElementListsAndTheAdRemRate)
{
    icms(70, "1", "2", "77");
    // There is no WHERE, so the row inserted just above takes all the values, including the
    // columns the insert helper doesn't set.
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET CODIGO_SITUACAO_TRIBUTARIA = '015', ALIQUOTA = 1.47, CREDITA_ICMS = 1,"
         " MOTIVO_REDUCAO_AD_REM = 9, ALIQUOTA_DESTINO = 4");
    TRetornaRegra r = buscaIcms();
    // The size is asserted first because the checks below index up to element 31.
    ASSERT_EQ(int(r.size()), inbound::kElementosRegraIcms);
    EXPECT_EQ(r[2].toString(), QStringLiteral("SP"));
    EXPECT_EQ(r[8].toInt(), 1102);
    EXPECT_EQ(r[9].toString(), QStringLiteral("015"));
    EXPECT_DOUBLE_EQ(r[10].toDouble(), 1.47);
    EXPECT_EQ(r[22].toInt(), 1);
    EXPECT_DOUBLE_EQ(r[29].toDouble(), 1.47) << "\"015\" gives its rate as ADREMICMSRETEN";
    EXPECT_EQ(r[28].toInt(), 9);
    EXPECT_TRUE(r[30].isNull()) << "a null column is a Null element";
    EXPECT_EQ(r[31].toInt(), 4);
    // The rate stays 1.47; only the situation changes. Element 29 must fall to 0, which shows that
    // it depends on the situation and isn't a plain copy of the rate.
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET CODIGO_SITUACAO_TRIBUTARIA = '000'");
    EXPECT_DOUBLE_EQ(buscaIcms()[29].toDouble(), 0);

    ipi(71, "77", "5");
    // The two flags get different values, so element 12 being 1 shows that it carries the credit
    // flag and not the debit flag.
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_IPI SET CREDITA_IPI = 1, DEBITA_IPI = 0");
    r = buscaIpi();
    ASSERT_EQ(int(r.size()), inbound::kElementosRegraIpi);
    EXPECT_EQ(r[5].toString(), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(r[6].toDouble(), 5);
    EXPECT_EQ(r[12].toInt(), 1);

    pis(72, "77", "1", "5");
    // The codes 1 and 101 differ so that exchanged positions 6 and 7 would be noticed.
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS SET CODIGO_BASE_CREDITO = 1, CODIGO_TIPO_CREDITO = 101, CREDITA_COFINS = 1");
    r = buscaPis();
    ASSERT_EQ(int(r.size()), inbound::kElementosRegraPisCofins);
    EXPECT_EQ(r[6].toInt(), 1);
    EXPECT_EQ(r[7].toInt(), 101);
    EXPECT_EQ(r[8].toString(), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(r[10].toDouble(), 7.6);
    EXPECT_EQ(r[18].toInt(), 1);
}

TEST_P(RegraImpostoEntradaDb, AFailingStatementRaises)
{
    // This rule exists before the faults are set, so the ICMS search would succeed without one,
    // and the last check can find it again.
    icms(80, "1", "2", "77");
    {
        // The inner braces end each fault before the next search is tried, so every look-up meets
        // its own.
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_THROW(buscaIcms(), DatabaseError) << "a failing database is never taken for a missing rule";
    }
    {
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_THROW(buscaIpi(), DatabaseError);
    }
    {
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_THROW(buscaPis(), DatabaseError);
    }
    // The same search works once the faults are gone, so a failure leaves nothing behind that
    // spoils later look-ups.
    EXPECT_EQ(id(buscaIcms()), 80);
}

// The switch: off without the configuration row or its start date (the date 0 then), on with it.
TEST_P(RegraImpostoEntradaDb, TheSwitchOfTheConfigurationRow)
{
    // The cases build on one another: the first runs with no row, the second inserts it, the third
    // updates it. In another order the UPDATE would find no row to change.
    const struct {
        const char* caso;
        const char* sql;
        bool ativo;
        QVariant inicio;
    } casos[] = {
        {"no row", nullptr, false, QVariant()},
        {"a row without a start", "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)", false, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"a start date", "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2025-01-01'", true, QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
    };
    for (const auto& c : casos) {
        // The first case has no statement, because it needs the table as the test found it.
        if (c.sql)
            exec(c.sql);
        EXPECT_EQ(inbound::ImpostoEntradaAutomaticoAtivo(), c.ativo) << c.caso;
        const QVariant inicio = inbound::InicioImpostoEntradaAutomatico();
        // Validity is compared apart from the value: without a row the start is an invalid
        // variant, while a row with no start gives a valid one holding 1899-12-30. Both mean off.
        EXPECT_EQ(inicio.isValid(), c.inicio.isValid()) << c.caso;
        if (c.inicio.isValid()) {
            EXPECT_EQ(inicio.toDateTime(), c.inicio.toDateTime()) << c.caso;
        }
    }
}

KAVRO_DB_TEST_SUITE(RegraImpostoEntradaDb);

} // namespace
} // namespace kavro::test
