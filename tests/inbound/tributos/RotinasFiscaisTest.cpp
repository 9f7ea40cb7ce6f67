// The fiscal and finance look-ups of the global unit and the database side of the item ICMS calculation,
// on both backends.
#include "core/CoreDbTest.h"

#include "core/U_KAVRO_Financeiro.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "inbound/tributos/U_KAVRO_IcmsBancoDados.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::core;

namespace {

// Adds nothing to CoreDbTest; the name of its own lets the suite be instantiated separately at the
// end. The tests share no rows, so each one inserts what it looks up.
class RotinasFiscais : public test::CoreDbTest {};

// The flag argument decides where the answer comes from: -1 reads DIFERIMENTO from the situation's
// row, while 0 or 1 is taken as given, even against the stored value. Code 000 is stored with 0
// yet opens the field when 1 is passed.
TEST_P(RotinasFiscais, HabilitaDiferimento)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('051', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('000', 0)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('090', NULL)");
    // A blocked edit is expected to take the window colour of the QMenu palette, so the reference
    // is read from the application instead of being a fixed colour that would depend on the style.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    const struct {
        const char* codigo;
        int diferimento;
        bool habilita;
    } casos[] = {
        {"051", -1, true},   // looked up
        {"000", -1, false},
        {"000", 1, true},    // a given flag is not looked up
        {"051", 0, false},
        {"", -1, false},     // nothing to look up
    };
    for (const auto& c : casos) {
        // The start value tells the two outcomes apart: an open field must keep 12.5, a blocked
        // one must be overwritten with 0 through the callback.
        QVariant campo = 12.5;
        const framework::EstadoCampo estado = habilitaDiferimento(c.codigo, [&](const QVariant& v) { campo = v; }, c.diferimento);
        EXPECT_EQ(estado, c.habilita ? framework::EstadoCampo::Aberto : framework::EstadoCampo::Bloqueado) << c.codigo << " " << c.diferimento;
        EXPECT_EQ(campo.toDouble(), c.habilita ? 12.5 : 0) << c.codigo << " " << c.diferimento;
        // as the item form paints it
        QLineEdit edit;
        // The edit starts in the opposite state to the expected one, so a helper that left it
        // untouched would fail the check.
        edit.setEnabled(!c.habilita);
        framework::aplicaEstadoCampo(&edit, estado);
        EXPECT_EQ(edit.isEnabled(), c.habilita) << c.codigo << " " << c.diferimento;
        EXPECT_EQ(edit.palette().color(QPalette::Base), c.habilita ? QApplication::palette().color(QPalette::Base) : menu) << c.codigo;
    }
    // A code without a row, or without the flag, is refused before the field changes.
    for (const char* codigo : {"999", "090"}) {
        // Code 999 has no row and 090 has a Null flag. Both must throw before the callback runs,
        // or the form would be left with a zeroed field after a failed look-up.
        bool gravou = false;
        EXPECT_THROW(habilitaDiferimento(codigo, [&](const QVariant&) { gravou = true; }, -1), Error) << codigo;
        EXPECT_FALSE(gravou);
    }
    // Flag 0 takes the blocking path, where the field would be set to 0. An empty callback must be
    // tolerated there and the state still returned.
    EXPECT_EQ(habilitaDiferimento("000", {}, 0), framework::EstadoCampo::Bloqueado) << "no field to write";
}

// The first argument is a list of kinds already quoted and separated by commas, and the third is
// the tax value. Zero tax selects OPERACAO_ST_DIEF_SEM and a positive one OPERACAO_ST_DIEF.
TEST_P(RotinasFiscais, BuscaOperacaoStDief)
{
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA, OPERACAO_ST_DIEF, "
         "OPERACAO_ST_DIEF_SEM) VALUES (1102, 'E', 10, 11)");
    // The Null variant must come back as Null: with zero tax the look-up does not fall back to the
    // 20 of the other column.
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA, OPERACAO_ST_DIEF, "
         "OPERACAO_ST_DIEF_SEM) VALUES (5102, 'S', 20, NULL)");
    EXPECT_EQ(buscaOperacaoStDief("'E'", 1102, 0).toInt(), 11) << "no tax: the variant without";
    EXPECT_EQ(buscaOperacaoStDief("'E'", 1102, 3.5).toInt(), 10);
    EXPECT_EQ(buscaOperacaoStDief("'E','S'", 5102, 1).toInt(), 20);
    EXPECT_TRUE(buscaOperacaoStDief("'E','S'", 5102, 0).isNull()) << "Null column";
    EXPECT_TRUE(buscaOperacaoStDief("'S'", 1102, 1).isNull()) << "kind not listed";
    EXPECT_TRUE(buscaOperacaoStDief("'E'", 9999, 1).isNull()) << "no row";
}

// A code needs three things to count as single-phase: at least three characters, an accepted
// ending and a row whose flag is 1. Code 1002 passes through its ending 02, while 102 has the same
// ending but no row.
TEST_P(RotinasFiscais, TributacaoMonofasica)
{
    // Codes 61, 060 and 0AB are stored with flag 1 on purpose. Their false results can then only
    // come from the checks on the code itself, not from the flag.
    for (const char* linha : {"'002', 1", "'015', 1", "'053', NULL", "'061', 1", "'61', 1", "'060', 1", "'1002', 1",
                              "'0AB', 1", "'010', 0"})
        exec(QString("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) "
                     "VALUES (%1)").arg(linha));
    const struct {
        const char* codigo;
        bool esperado;
    } casos[] = {
        {"002", true}, {"015", true}, {"061", true}, {"1002", true},
        {"053", false},   // flag Null
        {"61", false},    // fewer than three characters
        {"060", false},   // suffix
        {"0AB", false},   // not a number: 0
        {"102", false},   // no row
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(tributacaoMonofasica(c.codigo), c.esperado) << c.codigo;
}

// Both look-ups start at the product and follow different links: the ANP code leads to the
// single-phase rate table, the fiscal classification to the taxable unit. A broken link gives 0 or
// an empty text, not an error.
TEST_P(RotinasFiscais, ProdutoEUnidadeTributavel)
{
    exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, UNIDADE_TRIBUTAVEL) VALUES (1, 'LT')");
    exec("INSERT INTO KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC (ID_COMBUSTIVEIS_TRIB_MONOFASIC, CODIGO_PRODUTO_ANP, "
         "ADREM_ICMS) VALUES (1, 820101034, 1.12)");
    // Product 10 has both links, product 11 has an ANP code that the rate table lacks, and product
    // 12 has neither.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, ID_CLASSIFICACAO_FISCAL, CODIGO_PRODUTO_ANP) "
         "VALUES (10, 1, 820101034)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, ID_CLASSIFICACAO_FISCAL, CODIGO_PRODUTO_ANP) "
         "VALUES (11, NULL, 999)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO) VALUES (12)");
    const struct {
        const char* tipo;
        double produto;
        int monofasico;
        const char* unidade;
    } casos[] = {
        {"P", 10, 1, "LT"},
        {"X", 10, 0, "LT"},   // another kind
        {"P", 11, 0, ""},     // ANP code without single-phase rate; no classification
        {"P", 12, 0, ""},     // no ANP code
        {"P", 99, 0, ""},     // no product
    };
    for (const auto& c : casos) {
        // Only the single-phase check depends on the kind: for kind X product 10 gives 0 here but
        // still has its unit LT below.
        EXPECT_EQ(produtoTributacaoMonofasica(c.tipo, c.produto), c.monofasico) << c.tipo << c.produto;
        EXPECT_EQ(unidadeTributavelProduto(c.produto), c.unidade) << c.produto;
    }
}

// The material leads to its product in the same unit of measure, the product to its ANP code, and
// the code to the rate valid on the entry date. Both ends of a validity count as inside it.
TEST_P(RotinasFiscais, DadosCombustivelAnp)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (500, 'LT')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (501, 'LT')");
    // The material's product in its own unit; another packaging in another unit does not count.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
         "CODIGO_PRODUTO_ANP, INDICE_MISTURA) VALUES (10, 500, 'LT', 820101034, 12.5)");
    // The blend of 99 and the other ANP code are there to show up in the results if the unit were
    // left out of the match.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
         "CODIGO_PRODUTO_ANP, INDICE_MISTURA) VALUES (11, 500, 'KG', 820101099, 99)");
    // A Null blend is read as 0, so material 501 yields its rate of 0.95 together with an index of
    // 0.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
         "CODIGO_PRODUTO_ANP, INDICE_MISTURA) VALUES (12, 501, 'LT', 820101099, NULL)");
    // The two validities of this fuel meet without a gap: 30 June 2024 still gives 1.12 and 1 July
    // gives 1.30. A Null start or end leaves that side open.
    exec("INSERT INTO KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC (ID_COMBUSTIVEIS_TRIB_MONOFASIC, CODIGO_PRODUTO_ANP, "
         "ADREM_ICMS, INICIO_VIGENCIA, FIM_VIGENCIA) VALUES (1, 820101034, 1.12, '2024-01-01', '2024-06-30')");
    exec("INSERT INTO KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC (ID_COMBUSTIVEIS_TRIB_MONOFASIC, CODIGO_PRODUTO_ANP, "
         "ADREM_ICMS, INICIO_VIGENCIA, FIM_VIGENCIA) VALUES (2, 820101034, 1.30, '2024-07-01', NULL)");
    exec("INSERT INTO KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC (ID_COMBUSTIVEIS_TRIB_MONOFASIC, CODIGO_PRODUTO_ANP, "
         "ADREM_ICMS, INICIO_VIGENCIA, FIM_VIGENCIA) VALUES (3, 820101099, 0.95, NULL, '2023-12-31')");
    // The blend is returned only together with a valid rate. On 31 December 2023 material 500 has
    // no rate, so its index is 0 as well, although product 10 stores 12.5.
    const struct {
        const char* nome;
        double material;
        QDate entrada;
        double adRem, indice;
    } casos[] = {
        {"inside the first validity", 500, QDate(2024, 3, 15), 1.12, 12.5},
        {"last day of the first validity", 500, QDate(2024, 6, 30), 1.12, 12.5},
        {"first day of the open validity", 500, QDate(2024, 7, 1), 1.30, 12.5},
        {"before every validity", 500, QDate(2023, 12, 31), 0, 0},
        {"open start, last day", 501, QDate(2023, 12, 31), 0.95, 0},
        {"open start, after its end", 501, QDate(2024, 1, 1), 0, 0},
        {"no product", 502, QDate(2024, 3, 15), 0, 0},
    };
    for (const auto& c : casos) {
        // Neither output may keep its old value: -7 would survive if the routine returned early
        // without writing both of them.
        double adRem = -7, indice = -7;
        dadosCombustivelAnp(adRem, indice, c.material, c.entrada);
        EXPECT_DOUBLE_EQ(adRem, c.adRem) << c.nome;
        EXPECT_DOUBLE_EQ(indice, c.indice) << c.nome;
    }
}

// The region is found in two steps, from the client to its UF and from the UF to the state's
// region, and is returned as text. A gap in either step gives an empty text.
TEST_P(RotinasFiscais, RegiaoUfCliente)
{
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('SP', 3)");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('MG', NULL)");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (1, 'SP')");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (2, '  ')");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (3, 'XX')");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (4, 'MG')");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (5, NULL)");
    // Clients 2 to 5 break the path in different places: a blank UF, a UF without a state row, a
    // state without a region and a Null UF. Client 99 does not exist.
    const struct {
        double cliente;
        const char* regiao;
    } casos[] = {{1, "3"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {99, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(regiaoUfCliente(c.cliente), c.regiao) << c.cliente;
}

// A release holds for one exact combination of title, user, company, supplier and due date. The
// result is 1 when such a row exists and 0 otherwise.
TEST_P(RotinasFiscais, LiberacaoVencimento)
{
    exec("INSERT INTO KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR (ID_LIBERACAO_VENCIMENTO_PAGAR, CODIGO_EMPRESA, "
         "CODIGO_FORNECEDOR, NUMERO_TITULO, USUARIO_LIBERADO, DATA_VENCIMENTO) VALUES (1, 1, 20, '123/1', 'JOAO', "
         "'2024-05-10')");
    // Each refused case differs from the stored row in a single value, so a key dropped from the
    // query makes exactly one of them fail. An invalid QDate stands for a missing due date and
    // matches nothing.
    const struct {
        const char* nome;
        const char* titulo;
        const char* usuario;
        double empresa, fornecedor;
        QDate vencimento;
        int esperado;
    } casos[] = {
        {"released", "123/1", "JOAO", 1, 20, QDate(2024, 5, 10), 1},
        {"user trimmed, any case", "123/1", " joao ", 1, 20, QDate(2024, 5, 10), 1},
        {"another due date", "123/1", "JOAO", 1, 20, QDate(2024, 5, 11), 0},
        {"another user", "123/1", "MARIA", 1, 20, QDate(2024, 5, 10), 0},
        {"another title", "123/2", "JOAO", 1, 20, QDate(2024, 5, 10), 0},
        {"another supplier", "123/1", "JOAO", 1, 21, QDate(2024, 5, 10), 0},
        {"another company", "123/1", "JOAO", 2, 20, QDate(2024, 5, 10), 0},
        {"no due date", "123/1", "JOAO", 1, 20, QDate(), 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(verificaLiberacaoVencimento(c.titulo, c.usuario, c.empresa, c.fornecedor, c.vencimento), c.esperado)
            << c.nome;
}

// Holds the configuration, invoices and items that the database source of the ICMS calculation
// reads. The amounts are picked so that rounded shares do not add up to the invoice totals.
class FonteIcmsBancoDados : public test::CoreDbTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because the inserts below need the database it prepares.
        CoreDbTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be checked here
        // before any insert is tried.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL) VALUES (1, 5860, 1)");
        // The invoice's index is compared with MOEDA_NACIONAL, which is 1: invoice 7 is in the
        // national currency, invoice 8 in a foreign one, and invoice 9 has none.
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_INDICE) VALUES (7, 1)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_INDICE) VALUES (8, 2)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_INDICE) VALUES (9, NULL)");
        // Invoice 7: three items of 100 with their shares of discount 10 and expenses 20.
        for (int item : {70, 71, 72})
            exec(QString("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                         "VALOR_TOTAL, DESCONTO_NOTA, DESPESAS_ACESSORIAS) VALUES (%1, 7, 100, 3.33, 6.67)").arg(item));
        // Invoice 9: an item without total and a smaller one; one without shares.
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) "
             "VALUES (90, 9, NULL)");
        // The shares are left Null here and on item 90, which lets the reading test tell another
        // item without shares from no other item at all.
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) "
             "VALUES (91, 9, 50)");
    }
};

TEST_P(FonteIcmsBancoDados, Leituras)
{
    // The source is a set of readers that can be called one by one, so the queries are checked
    // here without running the calculation.
    const FonteCalculoIcms f = fonteCalculoIcmsBancoDados();
    // The argument is the name of a configuration column, accepted in lower or upper case. Text
    // that goes on past a plain name is refused with an Error.
    EXPECT_EQ(f.valorConfiguracao("codigo_pais_empresa").toDouble(), 5860);
    EXPECT_EQ(f.valorConfiguracao("MOEDA_NACIONAL").toDouble(), 1);
    EXPECT_THROW(f.valorConfiguracao("1 FROM KAVRO.LOG_KAVRO --"), Error);

    EXPECT_EQ(f.codigoIndiceNota(8).toDouble(), 2);
    // Null has two causes the caller cannot tell apart: an invoice without a currency and an
    // invoice that does not exist.
    EXPECT_TRUE(f.codigoIndiceNota(9).isNull());
    EXPECT_TRUE(f.codigoIndiceNota(99).isNull()) << "no invoice";

    // The item asked about is left out of the sum: items 71 and 72 give 2 x 3.33 = 6.66 and 2 x
    // 6.67 = 13.34.
    const auto outros = f.rateioOutrosItens(7, 70);
    ASSERT_TRUE(outros);
    EXPECT_DOUBLE_EQ(outros->descontoNota, 6.66);
    EXPECT_DOUBLE_EQ(outros->despesasAcessorias, 13.34);
    // Item 90 exists but its shares are Null, so the result is present and holds 0. An empty
    // result is kept for an invoice with no other item.
    const auto semRateio = f.rateioOutrosItens(9, 91);
    ASSERT_TRUE(semRateio) << "another item without shares";
    EXPECT_EQ(semRateio->descontoNota, 0);
    EXPECT_FALSE(f.rateioOutrosItens(8, 80)) << "no other item";
    const auto novo = f.rateioOutrosItens(7, 73);
    ASSERT_TRUE(novo) << "an item not stored yet sees all stored items";
    EXPECT_DOUBLE_EQ(novo->descontoNota, 9.99);

    // The order must be fixed on ties, as this item takes the rounding residue. Databases also
    // differ in where they sort Null, so the item without total needs its own check.
    EXPECT_EQ(f.itemMaiorValor(7).toDouble(), 70) << "equal totals: the first item";
    EXPECT_EQ(f.itemMaiorValor(9).toDouble(), 91) << "an item without total is not the largest";
    EXPECT_TRUE(f.itemMaiorValor(8).isNull());
}

// No source is passed to the calculation; it must find the database one by itself. The expected
// figures therefore depend on the rows stored by SetUp.
TEST_P(FonteIcmsBancoDados, CalculoPelaFonteInstalada)
{
    // National: 1100.4 / 1.1 = 1000.36, rounded to 1000, with tax 100. Foreign: 1100.556 / 1.1 =
    // 1000.505, rounded to 1000.51, with tax 100.05. Item 70 takes what the others leave, 10 -
    // 6.66 = 3.34 and 20 - 13.34 = 6.66. Item 71 and the invoice without items keep the plain
    // shares.
    const struct {
        const char* nome;
        double nota, item;
        double base, aliquota;
        double baseEsperada, valorEsperado, descontoEsperado, despesasEsperadas;
    } casos[] = {
        // Country 5860: tax included; the national currency has no decimals. Shares of the largest
        // stored item take the rounding residue.
        {"national currency", 7, 70, 1100.4, 10, 1000, 100, 3.34, 6.66},
        {"foreign currency", 8, 80, 1100.556, 10, 1000.51, 100.05, 3.33, 6.67},
        {"another item is the largest", 7, 71, 1100.4, 10, 1000, 100, 3.33, 6.67},
    };
    for (const auto& c : casos) {
        TDadosCalculoIcms d;
        d.codigoTipoTributacao = 1;
        d.calculaValorIcms = 1;
        d.ajustaRateio = 1;
        // Goods of 100 in a note of 300 carry one third: 10 / 3 gives 3.33 and 20 / 3 gives 6.67.
        // Three such shares add up to 9.99 and 20.01, hence the residue of one cent either way.
        d.valorMercadoria = 100;
        d.totalNota = 300;
        d.descontosNota = 10;
        d.despesasAcessoriasNota = 20;
        d.sequencialNotaEntrada = c.nota;
        d.sequencialItemEntrada = c.item;
        double valor = -1, desconto = -1, despesas = -1;
        // The results come back through these pointers, so the local variables must outlive the
        // call. The -1 shows a result that was not written.
        d.valorIcms = &valor;
        d.descontoNotaItem = &desconto;
        d.despesasAcessoriasItem = &despesas;
        // These need to be variables because the calculation works on them in place: base goes in
        // with the tax included and comes out without it.
        double aliquota = c.aliquota, reducao = 0, base = c.base;
        calculaIcmsItemEntrada(aliquota, reducao, base, d);
        EXPECT_DOUBLE_EQ(base, c.baseEsperada) << c.nome;
        EXPECT_DOUBLE_EQ(valor, c.valorEsperado) << c.nome;
        EXPECT_DOUBLE_EQ(desconto, c.descontoEsperado) << c.nome;
        EXPECT_DOUBLE_EQ(despesas, c.despesasEsperadas) << c.nome;
    }
}

// TEST_P only defines the tests; they run once the suite is instantiated. A new fixture in this
// file needs its own line here.
KAVRO_DB_TEST_SUITE(RotinasFiscais);
KAVRO_DB_TEST_SUITE(FonteIcmsBancoDados);

} // namespace
