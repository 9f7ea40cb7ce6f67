// The item's tax engine on an item row and its invoice, with the situations, category, supplier and
// company in the database: the bases and values it writes, the flags that let it write them, the
// states it answers and the rows a whole-invoice walk reads once.
#include "CamposTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace inbound;

// These columns form the in-memory item row that the engine reads from and writes back to. They
// are all created as floats, switches and codes included, so the tests can set them through one
// numeric helper; the three situation codes are text and are added apart in SetUp. The tests set a
// few inputs, run the engine and compare the columns it wrote.
const char* const kCamposItemMotor[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "VALOR_MERCADORIA", "VALOR_FRETE", "VALOR_DESCONTO_ITEM", "QUANTIDADE_CONVERSAO",
    "VALOR_IPI", "ICMS", "REDUCAO_ICMS", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "ICMS_DIFERIDO", "DESPESAS_ACESSORIAS", "DESCONTO_NOTA",
    "CODIGO_TIPO_TRIBUTACAO", "DESTACA_IPI_BASE_CALCULO_ICMS", "MODALIDADE_ICMS", "VALOR_UNITARIO_PAUTA", "NAO_CONSIDERA_DESCONTO",
    "IPI", "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_PIS",
    "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS",
    "VALOR_ICMS_DESTACADO_NFE", "DIFAL_VALOR_COMBATE_POBREZA", "POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS",
    "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO",
    "CREDITA_ICMS", "CREDITA_ICMS_ST", "CREDITA_IPI", "CREDITA_PIS", "CREDITA_COFINS", "CODIGO_NATUREZA_OPERACAO"};
// The invoice row works the same way, with its SITUACAO letter added separately as text. The
// engine takes totals and keys from this row, while sibling items and the category come from the
// database.
const char* const kCamposNotaMotor[] = {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_CATEGORIA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR",
                                        "CREDITO_CIAP", "DESCONTOS", "TOTAL_PRODUTOS", "VALOR_SERVICO", "DESPESAS_ACESSORIAS",
                                        "CATEGORIA_NOTA_COMPLEMENTO", "FRETE"};

// Counts what the engine asks of its source.
class FonteContada : public IFonteImpostosItem {
public:
    // The wrapped source is held by reference and not owned, so it must outlive the counter.
    explicit FonteContada(IFonteImpostosItem& f) : f_(f) {}
    // The comma operator bumps the counter first and then returns the wrapped source's answer, so
    // a call is counted even if it throws.
    CategoriaImpostosItem categoria(double c) override { return ++leituras, f_.categoria(c); }
    SituacoesItem situacoes(const QString& a, const QString& b, const QString& c) override { return ++leituras, f_.situacoes(a, b, c); }
    QString tipoNatureza(double c) override { return ++leituras, f_.tipoNatureza(c); }
    bool BuscaBaseICMS(double n) override { return ++leituras, f_.BuscaBaseICMS(n); }
    int liminarExcluiIcmsBasePis(double f) override { return ++leituras, f_.liminarExcluiIcmsBasePis(f); }
    DeducaoBasePisCofins deducaoEmpresa(double e) override { return ++leituras, f_.deducaoEmpresa(e); }
    // This accessor is passed through without counting, so reads made by way of the ICMS source do
    // not appear in leituras.
    const core::FonteCalculoIcms& fonteIcms() override { return f_.fonteIcms(); }
    int leituras = 0;

private:
    IFonteImpostosItem& f_;
};

// The tests share one item row, one invoice row and the engine's state, and call roda to run the
// engine over them. Values written by one run stay in the row for the next, so a test with several
// runs must reset what it does not want to inherit.
class ImpostosItemDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp does not stop this function, so the inserts need their own
        // guard.
        if (IsSkipped())
            return;
        // The ICMS situations each vary one trait from the plain taxed 000: 020 has a reduction
        // type, 051 deferral and 010 substitution, while 090 and 040 have taxation types 3 and 2.
        // An effect seen in a test can therefore be tied to a single column.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('000', 1, 0, 0, 0, 'Tributada integralmente')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('020', 1, 0, 1, 0, 'Com redução')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('051', 1, 0, 0, 1, 'Diferimento')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('010', 1, 1, 0, 0, 'Com ST')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('090', 3, 0, 0, 0, 'Outras')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
             " CODIGO_TIPO_REDUCAO, DIFERIMENTO, DESCRICAO) VALUES ('040', 2, 0, 0, 0, 'Isenta')");
        // IPI and PIS/COFINS get one situation of type 1 and one of type 2 each. The type 2 rows
        // are the ones that force rates to zero.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
             " VALUES ('00', 'E', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
             " VALUES ('03', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
             " TRIBUTADO_ALIQUOTA_ZERO, INCIDE_CUSTO_MEDIO) VALUES ('50', 'E', 1, 0, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
             " TRIBUTADO_ALIQUOTA_ZERO, INCIDE_CUSTO_MEDIO) VALUES ('70', 'E', 2, 0, 0)");
        // Category 1 has no special switch, and categories 2 to 4 turn on one each: transfer,
        // special regime and import.
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compra')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, NOTA_TRANSFERENCIA_ICMS)"
             " VALUES (2, 'Transferência', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, POSSUI_REGIME_ESPECIAL)"
             " VALUES (3, 'Regime especial', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, IMPORTACAO) VALUES (4, 'Importação', 1)");
        // The two suppliers differ by the injunction. Company 1 has both ICMS deductions on, so a
        // test that changes just the supplier shows that the company's switches alone do not
        // reduce the base.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Sem liminar')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, LIMINAR_EXCLUIR_ICMS_BASE_PIS) VALUES (11, 'Com liminar', 1)");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, DEDUZ_ICMS_PIS, DEDUZ_ICMS_COFINS) VALUES (1, 'Planta', 1, 1)");
        // Invoice 100 has an ordinary category and 400 an import one. Their stored rows matter
        // because part of the engine's decision is read from the database by invoice number, not
        // from the in-memory row.
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA)"
             " VALUES (100, 1, 10, 1)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA)"
             " VALUES (400, 1, 10, 4)");
        // the invoice's other stored item, with its shares
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL, VALOR_MERCADORIA,"
             " DESCONTO_NOTA, DESPESAS_ACESSORIAS) VALUES (2, 100, 1000, 1000, 50, 20)");
        for (const char* c : kCamposItemMotor)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        // The codes must be text: as numbers, 000 and 020 would lose their leading zeros and match
        // no situation row.
        for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS"})
            item.addField(QString::fromLatin1(c), db::FieldType::String, 3);
        // The fields are defined before the dataset is opened, and append then leaves a new row in
        // edit, ready for the helpers and the engine to write to.
        item.open();
        item.append();
        for (const char* c : kCamposNotaMotor)
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        nota.addField(QStringLiteral("SITUACAO"), db::FieldType::String, 1);
        nota.open();
        nota.append();
        // This comes last because it writes through fields and rows that must already exist.
        baseItem();
    }

    // The base item: goods 1000 beside the stored one, products 2000, discount 100, expenses 40,
    // freight 10, ICMS 18 taxed, IPI 10, PIS 1.65 / COFINS 7.6, ISS 5.
    void baseItem()
    {
        // The item's goods are half of the products, so its shares are 100 * 1000 / 2000 = 50 of
        // the discount and 40 * 1000 / 2000 = 20 of the expenses.
        n({{"SEQUENCIAL_NOTA_ENTRADA", 100}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 10},
           {"TOTAL_PRODUTOS", 2000}, {"VALOR_SERVICO", 0}, {"DESCONTOS", 100}, {"DESPESAS_ACESSORIAS", 40}});
        // Columns left out here stay Null and read as 0 through v(), which is why a test can
        // expect 0 from a base that was never written.
        s({{"SEQUENCIAL_ITEM_ENTRADA", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 100}, {"VALOR_MERCADORIA", 1000}, {"VALOR_FRETE", 10},
           {"QUANTIDADE_CONVERSAO", 10}, {"ICMS", 18}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"IPI", 10}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
           {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"ALIQUOTA_ISS", 5}});
        situacoes("000", "00", "50");
    }
    // Changing the codes does not register a difference in pares. A test that needs the engine to
    // see a change has to call lembra before this and mudou after it.
    void situacoes(const char* icms, const char* ipi, const char* pis)
    {
        item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setValue(QString::fromLatin1(icms));
        item.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")).setValue(QString::fromLatin1(ipi));
        item.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_PIS")).setValue(QString::fromLatin1(pis));
    }
    void s(std::initializer_list<std::pair<const char*, double>> valores) { defineNumeros(item, valores); }
    void n(std::initializer_list<std::pair<const char*, double>> valores) { defineNumeros(nota, valores); }
    double v(const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); }
    // The engine is rebuilt on each call, so whatever carries over between runs lives in estado,
    // pares, the rows or a source passed in by the caller.
    ResultadoVerificaSituacao roda(const FlagsVerificaSituacao& f, IFonteImpostosItem* fonte = nullptr)
    {
        FonteImpostosItemBanco banco(db());
        // Both branches are lvalues, so the engine gets a reference to the chosen source and not a
        // copy. The local banco outlives motor because it is declared first.
        ImpostosItemEntrada motor(fonte ? *fonte : banco, estado, pares);
        ContextoImpostosItem ctx;
        ctx.item = &item;
        ctx.nota = &nota;
        // The callback calculates no cost; it counts how often the engine asks for one.
        ctx.Valor_Unitario = [this] { ++custos; };
        // The codes are read from the row at the time of the call, so a test changes them with
        // situacoes() and does not pass them in.
        return motor.verifica_situacao(ctx, item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).asString(),
                                       item.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")).asString(),
                                       item.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_PIS")).asString(), f);
    }
    static EstadoCampo estadoDe(const ResultadoVerificaSituacao& r, const char* nome)
    {
        // The states come as a list of name and state pairs, searched by control name.
        for (const auto& [n, e] : r.estados)
            if (n == QLatin1String(nome))
                return e;
        // An absent name is recorded as a failure without aborting. The value returned afterwards
        // merely satisfies the signature; the test has already failed.
        ADD_FAILURE() << "no state for " << nome;
        return EstadoCampo::Aberto;
    }

    db::MemDataset item;
    db::MemDataset nota;
    // Declared in the fixture so that they survive from one roda to the next, as the engine's
    // remembered types and pending differences require.
    EstadoImpostosItem estado;
    ParesComparacaoItem pares;
    int custos = 0;
};

TEST_P(ImpostosItemDb, TheBaseItemWithEveryFlagAndWithoutTheDiscount)
{
    // The ICMS, IPI and PIS/COFINS bases are goods 1000 + freight 10 + expenses 20 - discount 50 =
    // 980. At 18 percent the ICMS is 176.40, and at 1.65 percent the PIS is 16.17.
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("DESCONTO_NOTA"), 50);
    EXPECT_EQ(v("DESPESAS_ACESSORIAS"), 20);
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 980);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 176.40);
    EXPECT_EQ(v("BASE_CALCULO_IPI"), 980);
    EXPECT_DOUBLE_EQ(v("VALOR_IPI_NFE"), 98);
    EXPECT_EQ(v("BASE_CALCULO_PIS"), 980);
    EXPECT_EQ(v("BASE_CALCULO_COFINS"), 980);
    EXPECT_DOUBLE_EQ(v("VALOR_PIS_NFE"), 16.17);
    EXPECT_DOUBLE_EQ(v("VALOR_COFINS_NFE"), 74.48);
    // The ISS base leaves the freight out: 1000 + 20 - 50 = 970, and 5 percent of that is 48.50.
    EXPECT_EQ(v("BASE_CALCULO_ISS"), 970);
    EXPECT_DOUBLE_EQ(v("VALOR_ISS"), 48.50);
    EXPECT_EQ(estado.V_Codigo_TipoTributacao, 1);

    // The second run starts from a row that already has its bases filled, so it also shows that
    // set flags overwrite earlier results. Without the discount, 980 becomes 1030 and the ISS base
    // 1020.
    s({{"NAO_CONSIDERA_DESCONTO", 1}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 1030);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 185.40);
    EXPECT_EQ(v("BASE_CALCULO_IPI"), 1030);
    EXPECT_DOUBLE_EQ(v("VALOR_IPI_NFE"), 103);
    EXPECT_EQ(v("BASE_CALCULO_ISS"), 1020);
    EXPECT_DOUBLE_EQ(v("VALOR_ISS"), 51);
    EXPECT_EQ(v("BASE_CALCULO_PIS"), 980) << "the PIS/COFINS bases always subtract the discount";
    EXPECT_EQ(v("BASE_CALCULO_COFINS"), 980);
}

TEST_P(ImpostosItemDb, TheHighlightedIcmsLeavesThePisCofinsBasesUnderAnInjunctionOnly)
{
    // The highlighted amount is typed in and equals 18 percent of 980. The first run must ignore
    // it, as supplier 10 has no injunction.
    s({{"VALOR_ICMS_DESTACADO_NFE", 176.40}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_PIS"), 980) << "a supplier without injunction";

    // Nothing but the supplier changes, and the base drops to 980 - 176.40 = 803.60. PIS is then
    // 803.60 * 1.65 / 100 = 13.2594, kept with its four decimals.
    n({{"CODIGO_FORNECEDOR", 11}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_DOUBLE_EQ(v("BASE_CALCULO_PIS"), 803.60);
    EXPECT_DOUBLE_EQ(v("BASE_CALCULO_COFINS"), 803.60);
    EXPECT_DOUBLE_EQ(v("VALOR_PIS_NFE"), 13.2594);
    EXPECT_DOUBLE_EQ(v("VALOR_COFINS_NFE"), 61.0736);
    // the unrounded values read back as they were written
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9, 100)");
    // The values go through bound parameters into real columns, so the check covers what the
    // database keeps. A column or binding that rounded to cents would return 13.26 in place of
    // 13.2594.
    db::Query u(db());
    u.sql() << "UPDATE KAVRO_MAT.ITEM_ENTRADA SET BASE_CALCULO_PIS = :B, VALOR_PIS_NFE = :P, VALOR_COFINS_NFE = :C"
            << " WHERE SEQUENCIAL_ITEM_ENTRADA = 9";
    u.paramByName("B").setAsFloat(v("BASE_CALCULO_PIS"));
    u.paramByName("P").setAsFloat(v("VALOR_PIS_NFE"));
    u.paramByName("C").setAsFloat(v("VALOR_COFINS_NFE"));
    u.execSql();
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_PIS_NFE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9").toDouble(), 13.2594);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_COFINS_NFE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9").toDouble(), 61.0736);
    EXPECT_DOUBLE_EQ(valor("SELECT BASE_CALCULO_PIS FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9").toDouble(), 803.60);

    // The deduction now exceeds the base: 980 - 1200 would be -220, which is cut to 0.
    s({{"VALOR_ICMS_DESTACADO_NFE", 1200}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_PIS"), 0) << "never a negative base";
    EXPECT_EQ(v("BASE_CALCULO_COFINS"), 0);
}

TEST_P(ImpostosItemDb, SpecialRegimeExonerationAndItsClearing)
{
    // The invoice is reduced to this one item with no discount or expenses, so its shares are zero
    // and the base is exactly the goods.
    n({{"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"TOTAL_PRODUTOS", 1000}, {"DESCONTOS", 0}, {"DESPESAS_ACESSORIAS", 0}});
    // The stored sibling has to go too, since its 1000 of goods would no longer fit an invoice
    // whose products total 1000.
    exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
    // The full ICMS is 180. The exonerated part is 33.33 percent of it, 59.994, rounded to 59.99,
    // and the ICMS keeps the rest, 120.01, so the two still add up to 180.
    s({{"VALOR_FRETE", 0}, {"ALIQUOTA_DESONERACAO", 33.33}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 1000);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 120.01);
    EXPECT_DOUBLE_EQ(v("VALOR_DESONERACAO"), 59.99);
    // The previous run left 59.99 in the row. A zero rate must overwrite it, or the old
    // exoneration would stay on the item.
    s({{"ALIQUOTA_DESONERACAO", 0}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("VALOR_DESONERACAO"), 0);
}

TEST_P(ImpostosItemDb, ClosedInvoiceAndEveryFlagOff)
{
    // The letter F makes the engine return before it writes, even with each flag set; executou
    // tells the caller so.
    nota.fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("F"));
    EXPECT_FALSE(roda(FlagsVerificaSituacao::todas(true)).executou);
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 0) << "a closed invoice changes nothing";

    nota.fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("A"));
    // These amounts are deliberately inconsistent with their bases and rates, so any recalculation
    // would show. The reduction of 10 is there to be cleared.
    s({{"VALOR_ICMS_NFE", 5}, {"BASE_CALCULO_IPI", 7}, {"VALOR_IPI_NFE", 0.7}, {"VALOR_PIS_NFE", 1}, {"VALOR_ISS", 2}, {"REDUCAO_ICMS", 10}});
    // An empty flag set still runs the engine: it blocks the flagged bases and amounts, but not
    // the shares, the zero ICMS base or the resets that the situation demands.
    const auto r = roda({});
    EXPECT_TRUE(r.executou);
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 980) << "a zero ICMS base is rebuilt";
    // The base was rebuilt to 980, but its amount keeps the typed 5, because the rebuild of a zero
    // base does not carry over to the value.
    EXPECT_EQ(v("VALOR_ICMS_NFE"), 5);
    EXPECT_EQ(v("BASE_CALCULO_IPI"), 7);
    EXPECT_DOUBLE_EQ(v("VALOR_IPI_NFE"), 0.7);
    EXPECT_EQ(v("VALOR_PIS_NFE"), 1);
    EXPECT_EQ(v("VALOR_ISS"), 2);
    EXPECT_EQ(v("DESCONTO_NOTA"), 50) << "the shares are rewritten";
    EXPECT_EQ(v("DESPESAS_ACESSORIAS"), 20);
    EXPECT_EQ(v("REDUCAO_ICMS"), 0) << "a situation without reduction type, item in edit";
    // The two edits are closed in different ways: the reduction edit is inactive and the deferral
    // edit is locked. Situation 000 has neither trait.
    EXPECT_EQ(estadoDe(r, "DBEdit16"), EstadoCampo::Inativo);
    EXPECT_EQ(estadoDe(r, "edtIcmsDiferido"), EstadoCampo::Bloqueado);
    EXPECT_FALSE(r.creditos) << "no situation changed";
}

TEST_P(ImpostosItemDb, SituationsAndTheirRates)
{
    // "090" of a transfer category takes the rate last typed and keeps the value over the base
    n({{"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
    situacoes("090", "00", "50");
    // The rate is remembered before the edit and compared after it, in that order, so pares holds
    // 12 as the last typed rate when the engine runs.
    pares.lembra(QStringLiteral("aliq"), item);
    s({{"ICMS", 12}});
    pares.mudou(QStringLiteral("aliq"), item);
    // The value is taken from the typed base and rate: 500 * 12 / 100 = 60. Had the base been
    // computed from the goods, the result would differ.
    s({{"BASE_CALCULO_ICMS", 500}, {"CODIGO_TIPO_TRIBUTACAO", 3}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("ICMS"), 12);
    EXPECT_EQ(v("REDUCAO_ICMS"), 0);
    EXPECT_EQ(v("VALOR_ICMS_NFE"), 60);

    // another untaxed situation: rate and reduction 0
    situacoes("040", "00", "50");
    // The rate is typed again, so the zero below comes from situation 040 and not from a leftover
    // of the earlier run. Unlike 090, this situation does not keep a typed rate.
    s({{"ICMS", 12}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("ICMS"), 0);
    EXPECT_EQ(v("VALOR_ICMS_NFE"), 0);

    // an unknown situation: type 0, deferral locked at 0
    n({{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}});
    // No row exists for 999, so the lookup finds nothing. The engine must treat that as type 0 and
    // not keep the type remembered from the previous situation.
    situacoes("999", "00", "50");
    s({{"ICMS_DIFERIDO", 40}});
    auto r = roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(estado.V_Codigo_TipoTributacao, 0);
    EXPECT_EQ(v("ICMS_DIFERIDO"), 0);
    EXPECT_EQ(estadoDe(r, "edtIcmsDiferido"), EstadoCampo::Bloqueado);
    EXPECT_EQ(estadoDe(r, "DBEdit16"), EstadoCampo::Inativo);

    // deferral and reduction types open their edits
    situacoes("051", "00", "50");
    // The untaxed run above zeroed the rate, so 18 has to be restored. The deferral of 40 was also
    // cleared and is typed again to see whether it survives now.
    s({{"ICMS", 18}, {"ICMS_DIFERIDO", 40}});
    r = roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(estadoDe(r, "edtIcmsDiferido"), EstadoCampo::Aberto);
    EXPECT_EQ(v("ICMS_DIFERIDO"), 40);
    // Situation 020 brings the reduction type, which opens the edit that 000 and 999 left
    // inactive.
    situacoes("020", "00", "50");
    r = roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(estadoDe(r, "DBEdit16"), EstadoCampo::Aberto);

    // PIS/COFINS of type 2 zero even with their boxes checked (values not to be updated)
    situacoes("000", "03", "70");
    s({{"VALOR_PIS_NFE", 3}, {"VALOR_COFINS_NFE", 4}});
    // Even with the flags off, the typed 3 and 4 are replaced by zero, along with both rates: the
    // type of the situation outranks the release boxes.
    roda({});
    EXPECT_EQ(v("ALIQUOTA_PERCENTUAL_PIS"), 0);
    EXPECT_EQ(v("VALOR_PIS_NFE"), 0);
    EXPECT_EQ(v("ALIQUOTA_PERCENTUAL_COFINS"), 0);
    EXPECT_EQ(v("VALOR_COFINS_NFE"), 0);
    EXPECT_EQ(v("IPI"), 0) << "an IPI situation not of type 1";
}

TEST_P(ImpostosItemDb, CiapAndImportKeepTheirIcms)
{
    n({{"CREDITO_CIAP", 1}});
    // The zero base is set on purpose. On an ordinary invoice it would be rebuilt even with the
    // flags off, so its staying at zero shows that CIAP skips the ICMS step altogether.
    s({{"BASE_CALCULO_ICMS", 0}, {"VALOR_ICMS_NFE", 0}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 0) << "CIAP leaves the ICMS alone";
    // Without the discount and expense shares, the base is goods 1000 + freight 10 = 1010, and the
    // ISS base, which has no freight, is 1000.
    EXPECT_EQ(v("BASE_CALCULO_IPI"), 1010) << "with shares of 0";
    EXPECT_EQ(v("BASE_CALCULO_ISS"), 1000);

    // The category column in the row stays at 1. It is the number 400 that leads to the stored
    // invoice of import category 4, so the import is recognised from the database.
    n({{"CREDITO_CIAP", 0}, {"SEQUENCIAL_NOTA_ENTRADA", 400}});
    s({{"SEQUENCIAL_NOTA_ENTRADA", 400}, {"BASE_CALCULO_ICMS", 700}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 700) << "an import keeps a typed base";
    // 18 percent of the computed 980 is 176.40; the typed base of 700 would have given 126. The
    // base shown and the amount therefore come from different figures here.
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 176.40) << "the value follows the computed base";
    // Zero counts as not typed, so the protection of an import's base ends there and the computed
    // 980 is written.
    s({{"BASE_CALCULO_ICMS", 0}});
    roda(FlagsVerificaSituacao::todas(true));
    EXPECT_EQ(v("BASE_CALCULO_ICMS"), 980) << "a zero base gets the computed one";
}

TEST_P(ImpostosItemDb, CreditBoxesMoveOnlyAfterASituationChanged)
{
    // The category's credit switches are put straight into the state, since this test is about
    // when the boxes move and not about how the switches are loaded.
    estado.V_Categoria_CreditaICMS = 1;
    estado.V_Categoria_CreditaIPI = 1;
    // The pairs start from the item's present values, so there is no difference pending and the
    // first run must leave boxes and unit cost alone.
    pares.iniciaDoItem(item);
    auto r = roda({});
    EXPECT_FALSE(r.creditos);
    EXPECT_EQ(custos, 0);

    // The old code has to be remembered before situacoes() replaces it; mudou then finds 000
    // against 010 and leaves a difference for the next run.
    pares.lembra(QStringLiteral("sit_trib"), item);
    situacoes("010", "00", "50");
    pares.mudou(QStringLiteral("sit_trib"), item);
    r = roda({});
    // The credits are optional and are asserted before use. Situation 010 has substitution on,
    // which gives the ICMS-ST box something to credit beside the plain ICMS.
    ASSERT_TRUE(r.creditos);
    EXPECT_TRUE(r.creditos->icms);
    EXPECT_TRUE(r.creditos->icmsSt);
    EXPECT_TRUE(r.creditos->ipi);
    EXPECT_TRUE(r.creditos->pis);
    EXPECT_TRUE(r.creditos->cofins);
    // Five boxes were set, and the cost callback ran once for each, not once at the end.
    EXPECT_EQ(custos, 5) << "the unit cost after each box";
    for (const char* c : {"CREDITA_ICMS", "CREDITA_ICMS_ST", "CREDITA_IPI", "CREDITA_PIS", "CREDITA_COFINS"})
        EXPECT_EQ(v(c), 1) << c;
    // The run above used up the difference. If it stayed pending, each later recalculation would
    // overwrite boxes the user had changed by hand.
    EXPECT_FALSE(roda({}).creditos) << "a difference is consumed once";

    estado.vImpostoEntradaAutomatico = true;
    // A new, real difference is registered here. Without it the run would return no credits
    // anyway, and the automatic switch would go untested.
    pares.lembra(QStringLiteral("sit_trib"), item);
    situacoes("040", "00", "50");
    pares.mudou(QStringLiteral("sit_trib"), item);
    EXPECT_FALSE(roda({}).creditos) << "the automatic tax rules set the boxes themselves";
}

TEST_P(ImpostosItemDb, AWalkOverAnInvoiceReadsTheUnchangingRowsOnce)
{
    // The sources are stacked: memoria answers from what it has kept and otherwise asks contada,
    // which counts and asks banco. Declaring them from the inside out means each one outlives the
    // source that refers to it.
    FonteImpostosItemBanco banco(db());
    FonteContada contada(banco);
    FonteImpostosItemMemoria memoria(contada);
    // The first five runs stand for the items of one invoice and let memoria fill itself. Since
    // roda builds a new engine each time, any saving must come from the source passed in.
    for (int i = 0; i < 5; ++i)
        roda(FlagsVerificaSituacao::todas(true), &memoria);
    // The count is taken after the first walk and compared after the second, so the test demands
    // no further reads without fixing how many the first walk needs.
    const int leituras = contada.leituras;
    for (int i = 0; i < 5; ++i)
        roda(FlagsVerificaSituacao::todas(true), &memoria);
    EXPECT_EQ(contada.leituras, leituras);
    // The amount is checked as well, because a cache that returned wrong or empty rows would also
    // keep the count steady.
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 176.40);
}

// A TEST_P body runs only once its suite is instantiated, so this line is what makes the tests
// above execute.
KAVRO_DB_TEST_SUITE(ImpostosItemDb);

} // namespace
} // namespace kavro::test
