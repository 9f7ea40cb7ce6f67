// The DIFAL of an item: the rate difference, the package's base and value by form, the search of the
// form among the entry rules, the classification and the supplier, the item's base and value with
// their guards, and the split of the tab "DIFAL" between the states and the poverty fund.
#include "core/CoreDbTest.h"
#include "inbound/tributos/DifalItem.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace inbound;

// Checks the DIFAL of an item against a real database, from the rate difference to the split
// between states and poverty fund. The fixture holds one item row and one invoice row in memory,
// while suppliers, materials, classifications and entry rules are inserted into tables, because
// the calculations look up the form there. The tests change these rows or tables, call a function
// and read the results back from the item. The item stays in edit after SetUp, which the
// recalculation guard requires. This list names the item's numeric fields; the two text fields are
// added separately.
const char* const kCamposItemDifal[] = {
    "CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS",
    "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_INTERNO", "DIFERENCIAL_ALIQUOTA", "BASE_DIFERENCIAL_ALIQUOTA", "VALOR_DIFERENCIAL_ALIQUOTA",
    "DIFAL_BASE_ICMS_DESTINO", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
    "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_PERCENTUAL_POBREZA",
    "DIFAL_VALOR_COMBATE_POBREZA"};

class DifalItemDb : public CoreDbTest {
protected:
    db::MemDataset item;
    db::MemDataset nota;

    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns just from the base, so without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        for (const char* c : kCamposItemDifal)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "FORMA_CALCULO_DIFAL"})
            item.addField(QString::fromLatin1(c), db::FieldType::String, 10);
        item.open();
        item.append();
        for (const char* c : {"CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA", "NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO"})
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"UF_EMPRESA", "UF_CLIENTE_FORNECEDOR", "SITUACAO"})
            nota.addField(QString::fromLatin1(c), db::FieldType::String, 2);
        nota.addField(QStringLiteral("DATA_ENTRADA"), db::FieldType::DateTime);
        nota.open();
        nota.append();
        poeNota("CODIGO_FORNECEDOR", 50);
        poeNota("SEQUENCIAL_CATEGORIA_ENTRADA", 2);
        poeNota("UF_CLIENTE_FORNECEDOR", "MS");
        poeNota("UF_EMPRESA", "SP");
        poeNota("SITUACAO", "A");
        poeNota("DATA_ENTRADA", QDateTime(QDate(2024, 5, 7), QTime(15, 30)));
        // Supplier 50 has the ordinary form U, the last place the search looks before its own
        // default.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, FORMA_CALCULO_DIFAL) VALUES (50, 'Fornecedor', 'U')");
        // Form X with the exception flag set: it takes effect when no entry rule applies.
        exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, FORMA_CALCULO_DIFAL, POSSUI_EXCECAO_REGRA_DIFAL) VALUES (7, 'X', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (70, 'Com exceção', 7)");
        // Without a classification this material has no exception, so the search goes on from the
        // rules straight to the supplier.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (71, 'Sem exceção')");
    }
    void poe(const char* c, const QVariant& v) { item.fieldByName(QString::fromLatin1(c)).setValue(v); }
    void poeNota(const char* c, const QVariant& v) { nota.fieldByName(QString::fromLatin1(c)).setValue(v); }
    double v(const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); }
    // Switches the entry rules on and off for the search. The configuration row is created first
    // if it does not exist, since an UPDATE on an empty table would change nothing. Switching off
    // clears just the start date and leaves the active flag as it was.
    void unificada(bool ativa)
    {
        if (contagem("SELECT COUNT(*) FROM KAVRO.CONFIG_KAVRO") == 0)
            exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
        exec(ativa ? "UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_NOTA_ENTRADA_UNIFICADA = 1, INICIO_IMPOSTO_ENTRADA_AUTO = '2024-01-01'"
                   : "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    }
    // Inserts an entry rule for category 2 from MS to SP, the values that forma() searches with. A
    // 0 in nature, enquadramento or classification means "not set". The extra columns and their
    // values are pasted into the statement as they are, so both texts must start with a comma and
    // list the same number of entries.
    void regra(int id, const char* forma, int natureza, int enquadramento, int classificacao, const char* extra = "", const char* valores = "")
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM,"
                            " UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL,"
                            " DIFAL_FORMA_CALCULO%1) VALUES (%2, 2, 'MS', 'SP', %3, %4, %5, '%6'%7)")
                 .arg(QLatin1String(extra))
                 .arg(id)
                 .arg(natureza)
                 .arg(enquadramento)
                 .arg(classificacao)
                 .arg(QLatin1String(forma))
                 .arg(QLatin1String(valores)));
    }
    // Searches with nature 1, enquadramento 3 and classification 7, so regra(id, form, 1, 3, 7)
    // matches on all three. The 7 is also passed for material 71, which still ends at the supplier
    // when the rules are off: the exception is found through the material, not through this
    // argument.
    QString forma(double material, double fornecedor = 50, const QString& situacao = QStringLiteral("000"), double cfop = 2556)
    {
        return BuscaFormaCalculoDifal(db(), situacao, QStringLiteral("MS"), QStringLiteral("SP"), fornecedor, material, 2, 1, 3, 7, cfop,
                                      QDate(2024, 5, 7));
    }
};

TEST_P(DifalItemDb, TheRateDifferenceAndThePackagesBaseAndValue)
{
    EXPECT_DOUBLE_EQ(CalculaDiferencialAliquota(db(), 18, 12), 6);
    EXPECT_DOUBLE_EQ(CalculaDiferencialAliquota(db(), 12, 18), 6) << "the difference stays absolute";
    EXPECT_DOUBLE_EQ(CalculaDiferencialAliquota(db(), 18, 0), 18);

    // With form U the goods are the base: 1000 * 6 % = 60. With form D the origin tax is taken out
    // and the internal rate put in: (1000 - 120) / (1 - 0.18) = 1073.17, and 1073.17 * 18 % - 120
    // = 73.17. A released base replaces the calculated one: 1200 * 6 % = 72.
    const struct {
        const char* forma;
        double libera, digitada, base, valor;
    } casos[] = {
        {"U", 0, 0, 1000.00, 60.00},
        {"D", 0, 0, 1073.17, 73.17},
        {"U", 1, 1200, 1200.00, 72.00},
    };
    for (const auto& c : casos) {
        // Starting at -1 makes an output that was not written fail the comparison.
        double valor = -1, base = -1;
        CalculaDifal(db(), QString::fromLatin1(c.forma), valor, base, 1000, 6, 12, 18, c.libera, c.digitada);
        EXPECT_DOUBLE_EQ(base, c.base) << c.forma << " released " << c.libera;
        EXPECT_DOUBLE_EQ(valor, c.valor) << c.forma << " released " << c.libera;
    }
    double valor = 0, base = 0;
    // As a binary double, 2.675 lies slightly below the half, so rounding it in C++ could give
    // 2.67. The value is 2.68 * 10 % = 0.268, rounded to 0.27.
    CalculaDifal(db(), QStringLiteral("U"), valor, base, 2.675, 10, 12, 22, 0, 0);
    EXPECT_DOUBLE_EQ(base, 2.68) << "the database's ROUND: halves away from zero on the decimal value";
    EXPECT_DOUBLE_EQ(valor, 0.27);
    EXPECT_ANY_THROW(CalculaDifal(db(), QStringLiteral("D"), valor, base, 1000, 88, 12, 100, 0, 0))
        << "the double base cannot divide by zero";
}

// Follows the search from its strongest source to its weakest: entry rules when unified entry is
// on, then the exception of the material's classification, then the supplier, then U. The steps
// build on each other, as rules inserted earlier stay until they are deleted.
TEST_P(DifalItemDb, TheFormOfCalculationByItsSources)
{
    unificada(false);
    regra(1, "D", 0, 0, 0);
    EXPECT_EQ(forma(70), QStringLiteral("X")) << "unified entry off: the rules are ignored, the classification decides";
    EXPECT_EQ(forma(71), QStringLiteral("U")) << "then the supplier";

    unificada(true);
    EXPECT_EQ(forma(70), QStringLiteral("D")) << "a rule with nothing set still beats the exception";
    // Rules 2, 3 and 4 all match the search but with fewer columns set each time. Rule 1, with
    // none set, remains in the table and must lose to them.
    regra(2, "T", 1, 3, 7);
    regra(3, "N", 1, 3, 0);
    regra(4, "C", 0, 0, 7);
    EXPECT_EQ(forma(70), QStringLiteral("T")) << "all three columns beat every rule";
    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = 2");
    EXPECT_EQ(forma(70), QStringLiteral("N")) << "nature and enquadramento (1) before the classification alone (5)";
    regra(5, "E", 2, 0, 0);
    EXPECT_EQ(forma(70), QStringLiteral("N")) << "a rule of another nature does not qualify";

    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS");
    // The search asks for CFOP 2556 and situation 000, so this rule for 2102 and 020 is passed
    // over.
    regra(9, "B", 0, 0, 0, ", CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA", ", 2102, '020'");
    EXPECT_EQ(forma(71), QStringLiteral("U")) << "another CFOP and situation: the supplier";
    regra(8, "A", 0, 0, 0, ", CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA", ", 0, NULL");
    EXPECT_EQ(forma(71), QStringLiteral("A")) << "an empty CFOP and situation match every item";
    // Starts the day after the search date, so it is out although its id is lower than that of
    // rule 8.
    regra(7, "Z", 0, 0, 0, ", DATA_INICIAL, DATA_FINAL", ", '2024-05-08', NULL");
    // Ends on the search date and is still valid. The ids go down as the rows go in (9, 8, 7, 6),
    // so the first row inserted cannot pass for the lowest id.
    regra(6, "Y", 0, 0, 0, ", DATA_INICIAL, DATA_FINAL", ", '2024-01-01', '2024-05-07 08:00:00'");
    EXPECT_EQ(forma(71), QStringLiteral("Y")) << "valid by whole days: the lowest id of one rank, on both backends";

    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS");
    // The rules are gone and material 71 has no exception, so the supplier's row alone decides. An
    // existing supplier with a null form gives an empty form; an unknown supplier gives U.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = NULL");
    EXPECT_EQ(forma(71), QString()) << "a supplier with an empty form";
    EXPECT_EQ(forma(71, 999), QStringLiteral("U")) << "no source at all";
}

TEST_P(DifalItemDb, TheItemsBaseAndValueAndTheirGuards)
{
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    poe("CODIGO_MATERIAL", 71);
    poe("ID_CLASSIFICACAO_FISCAL", 3);
    poe("CODIGO_NATUREZA_OPERACAO", 2556);
    poe("VALOR_MERCADORIA", 1000);
    poe("BASE_CALCULO_ICMS", 1000);
    poe("ALIQUOTA_ESTADO_ORIGEM", 12);
    poe("ALIQUOTA_ICMS_INTERNO", 18);
    poe("DIFERENCIAL_ALIQUOTA", 6);
    // The three flags are, in order, occurrence report, single-phase item and released base. All
    // are off here, so the form is looked up and base and value are calculated: 1000 * 6 % = 60.
    calculaDifalItem(db(), item, nota, false, false, false);
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("U"));
    EXPECT_DOUBLE_EQ(v("BASE_DIFERENCIAL_ALIQUOTA"), 1000);
    EXPECT_DOUBLE_EQ(v("VALOR_DIFERENCIAL_ALIQUOTA"), 60);

    poe("BASE_DIFERENCIAL_ALIQUOTA", 1200);
    calculaDifalItem(db(), item, nota, false, false, true);
    EXPECT_DOUBLE_EQ(v("BASE_DIFERENCIAL_ALIQUOTA"), 1200) << "the released base kept";
    EXPECT_DOUBLE_EQ(v("VALOR_DIFERENCIAL_ALIQUOTA"), 72);

    // With form D the value would become 73.17, so a 72 that remains shows that the single-phase
    // item was not recalculated.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D'");
    calculaDifalItem(db(), item, nota, false, true, false);
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("D")) << "the form refreshed";
    EXPECT_DOUBLE_EQ(v("VALOR_DIFERENCIAL_ALIQUOTA"), 72) << "a single-phase item keeps base and value";
    // The supplier has D at this point, so K can survive just if the occurrence report skips the
    // lookup.
    poe("FORMA_CALCULO_DIFAL", "K");
    calculaDifalItem(db(), item, nota, true, false, true);
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("K")) << "an occurrence report keeps its own";

    // The accepted case comes first, so that each refusal below has a single cause.
    EXPECT_TRUE(recalculaDifalItemPermitido(item, nota));
    for (const char* s : {"C", "F", "O", "R"}) {
        poeNota("SITUACAO", s);
        EXPECT_FALSE(recalculaDifalItemPermitido(item, nota)) << s;
    }
    poeNota("SITUACAO", "A");
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"}) {
        // One field is emptied at a time and then restored; otherwise the first empty field would
        // explain the refusals after it.
        const QVariant antes = item.fieldByName(QString::fromLatin1(c)).value();
        poe(c, QVariant());
        EXPECT_FALSE(recalculaDifalItemPermitido(item, nota)) << c;
        poe(c, antes);
    }
    // Must remain the last step: once the row has left edit, the guard refuses whatever the other
    // fields hold.
    item.post();
    EXPECT_FALSE(recalculaDifalItemPermitido(item, nota)) << "an item not in edit";
}

TEST_P(DifalItemDb, TheGroupOpensForAnFeCfopOrACteWithDifal)
{
    const auto estado = [](const std::vector<std::pair<QString, EstadoCampo>>& r, const char* nome) {
        // A control that the result does not list reads as Liberado, which is how the last check
        // sees that the rates were left alone. If a name is listed twice, the last entry counts.
        EstadoCampo e = EstadoCampo::Liberado;
        for (const auto& [n, x] : r)
            if (n == QLatin1String(nome))
                e = x;
        return e;
    };
    auto r = estadosGrupoDifal(QStringLiteral("FE"), false, false, false);
    EXPECT_EQ(estado(r, "DBEdit37"), EstadoCampo::Aberto);
    EXPECT_EQ(estado(r, "DBEdit45"), EstadoCampo::Inativo);
    EXPECT_EQ(estado(r, "CKLIBERABASEDIF"), EstadoCampo::Aberto);
    r = estadosGrupoDifal(QStringLiteral("FE"), true, false, false);
    EXPECT_EQ(estado(r, "DBEditBASEDIFERENCIAL"), EstadoCampo::Inativo) << "a single-phase item";
    r = estadosGrupoDifal(QStringLiteral("EN"), false, true, true);
    EXPECT_EQ(estado(r, "DBEditBASEDIFERENCIAL"), EstadoCampo::Aberto) << "a CT-e with DIFAL";
    EXPECT_EQ(estado(r, "DBEdit37"), EstadoCampo::Liberado) << "the rates untouched under the automatic rules";
}

TEST_P(DifalItemDb, TheSplitBetweenTheStatesAndThePovertyFund)
{
    poe("VALOR_MERCADORIA", 1000);
    poe("BASE_CALCULO_ICMS", 1000);
    // The total difference is split in two steps: the fund comes off first, then the share divides
    // the rest. For D with share 40 and poverty 2, the base is 880 / (1 - 0.20) = 1100 and the
    // difference 220 - 120 = 100; the fund takes 2 % of 1000 = 20, and the remaining 80 gives 32
    // to the destination and 48 to the origin. With U and reduction 10, the fund is 900 * 2 % = 18
    // and the destination gets 900 * 18 % - 120 = 42.
    const struct {
        const char* forma;
        double partilha, pobreza, reducao;
        double base, fim, inicio, fundo;
        double partilhaGravada;
    } casos[] = {
        {"U", 0, 0, 0, 1000.00, 60.00, 0.00, 0.00, 100},
        {"U", 40, 0, 0, 1000.00, 24.00, 36.00, 0.00, 40},
        {"U", 100, 2, 10, 1000.00, 42.00, 0.00, 18.00, 100},
        {"D", 100, 2, 0, 1100.00, 80.00, 0.00, 20.00, 100},
        {"D", 40, 2, 0, 1100.00, 32.00, 48.00, 20.00, 40},
        {"D", 100, 0, 0, 1073.17, 73.17, 0.00, 0.00, 100},
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = '%1'").arg(QLatin1String(c.forma)));
        poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 18);
        poe("DIFAL_ALIQUOTA_INTERESTADUAL", 12);
        // All inputs are set again in each row because the calculation writes the share back: a
        // share of 0 is stored as 100, and all of the difference goes to the destination.
        poe("DIFAL_PERCENTUAL_PARTILHA", c.partilha);
        poe("DIFAL_PERCENTUAL_POBREZA", c.pobreza);
        poe("DIFAL_ALIQUOTA_REDUCAO_DESTINO", c.reducao);
        EXPECT_EQ(calculaDifalPartilha(db(), item, nota, false), PartilhaDifal::Calculada);
        const QString caso = QStringLiteral("%1 share %2 poverty %3 reduction %4").arg(QLatin1String(c.forma)).arg(c.partilha).arg(c.pobreza).arg(c.reducao);
        EXPECT_DOUBLE_EQ(v("DIFAL_BASE_ICMS_DESTINO"), c.base) << caso.toStdString();
        EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_DESTINO"), c.fim) << caso.toStdString();
        EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_INICIO"), c.inicio) << caso.toStdString();
        EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_COMBATE_POBREZA"), c.fundo) << caso.toStdString();
        EXPECT_DOUBLE_EQ(v("DIFAL_PERCENTUAL_PARTILHA"), c.partilhaGravada) << caso.toStdString();
        EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QLatin1String(c.forma));
    }
}

TEST_P(DifalItemDb, TheSplitsMissingAndRefusedRates)
{
    poe("VALOR_MERCADORIA", 1000);
    poe("BASE_CALCULO_ICMS", 1000);
    poe("DIFAL_ALIQUOTA_INTERESTADUAL", 12);
    // The fields are preset to 5 so that a result of 0 proves they were zeroed and a result of 5
    // proves they were left alone.
    poe("DIFAL_VALOR_ICMS_DESTINO", 5);
    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 0);
    EXPECT_EQ(calculaDifalPartilha(db(), item, nota, false), PartilhaDifal::SemAliquotaDestino);
    EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_DESTINO"), 0) << "zeroed before the warning";

    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 18);
    // A missing interstate rate also zeroes the amounts, but has its own result, apart from a
    // missing destination rate.
    poe("DIFAL_ALIQUOTA_INTERESTADUAL", 0);
    poe("DIFAL_VALOR_ICMS_INICIO", 5);
    EXPECT_EQ(calculaDifalPartilha(db(), item, nota, false), PartilhaDifal::Zerada);
    EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_INICIO"), 0);

    poe("DIFAL_ALIQUOTA_INTERESTADUAL", 12);
    // The refusal comes before the form is written: the supplier has U, yet the item keeps Q. It
    // also shows that 100 % is refused for form U and not just for D, where it would make the
    // divisor 0.
    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 100);
    poe("DIFAL_VALOR_ICMS_INICIO", 5);
    poe("FORMA_CALCULO_DIFAL", "Q");
    EXPECT_EQ(calculaDifalPartilha(db(), item, nota, false), PartilhaDifal::AliquotaDestinoInvalida);
    EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_INICIO"), 5) << "a refused rate changes nothing";
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("Q"));

    // The valid rate lets the calculation pass the rate checks and reach the one for goods, which
    // comes after the form has been written: Q becomes U while the amounts stay.
    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 18);
    poe("VALOR_MERCADORIA", 0);
    EXPECT_EQ(calculaDifalPartilha(db(), item, nota, false), PartilhaDifal::SemMercadoria);
    EXPECT_DOUBLE_EQ(v("DIFAL_VALOR_ICMS_INICIO"), 5) << "no goods: nothing computed";
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("U")) << "but the form written";
}

KAVRO_DB_TEST_SUITE(DifalItemDb);

} // namespace
} // namespace kavro::test
