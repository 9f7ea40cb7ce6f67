// The stand-ins of the inbound invoice's packages, reached as the screens reach them (blocks, function
// selects, table functions), on a small invoice with a purchase order.
#include "TestDatabase.h"

#include "dbpackages/PKG_ITEM_ENTRADA.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/db/Query.h"

#include <set>
#include <tuple>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::dbpackages;
using kavro::test::DbTest;

// Builds two invoices, 100 and 200, and two purchase orders, then calls the package routines
// through SQL text and compares the table rows they leave with literal lists. SetUp only prepares
// the order side; each test adds the items, titles or divergences it needs. Many tests call a
// routine twice, because the screens may repeat it and the second run must add nothing. The
// helpers split the work: block runs a PL/SQL block for one invoice, rows reads a result back as
// text.
class InvoicePackages : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The skip flag set by the base class does not leave this method by itself; the inserts
        // must not run after it.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (20, 'CAIXA PAPELAO', 'UN')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_TITULO_PAGAR)"
             " VALUES (1, 'COMPRA', 1)");
        // Makes the keys 100 and 200 with the printed numbers 5100 and 5200, both of company 1 and
        // with totals of 45. The physical receipt further down refers to the printed number, not
        // to the key.
        for (int nota : {100, 200})
            exec(QString("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
                         " SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL)"
                         " VALUES (%1, 1, %2, '1', 1, 'A', 45, 45)")
                     .arg(nota)
                     .arg(nota + 5000));
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 1, 1)");
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 2, 1)");
        // The unit prices are 50 / 10 = 5.00 for this item, 10 / 4 = 2.50 for item 2 and 12 / 6 =
        // 2.00 for item 3; the expected values below follow from them.
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (1, 2026, 1, 10, 10, 50)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (2, 2026, 1, 20, 4, 10)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (3, 2026, 2, 20, 6, 12)");
        // Both orders are marked as delivered with invoice 100. That link is what the item
        // generation starts from when no order is named.
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
             " VALUES (100, 2026, 1)");
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
             " VALUES (100, 2026, 2)");
        // another invoice already delivered 3 kg of the first order item
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
             " QUANTIDADE_UND, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA) VALUES (9001, 200, 10, 3, 15, 1)");
    }
    // The text must contain the parameter SEQUENCIAL_NOTA. Some callers write it in lower case, so
    // the lookup by name has to ignore case.
    void block(const QStringList& text, double nota) const
    {
        Query q(db());
        q.sql() = text;
        q.paramByName("SEQUENCIAL_NOTA").setAsFloat(nota);
        q.execSql();
    }
    // Joins the columns of a row with bars; a null column comes out as an empty piece, as in
    // "11||1933". Row order is that of the statement, so a list compared whole needs an ORDER BY.
    QStringList rows(const QString& sql) const
    {
        Query q(db());
        q.sql() << sql;
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << q.field(i).asString();
            out << cols.join('|');
        }
        return out;
    }
    // Passes the invoice alone, which takes in all the orders delivered with it, unlike the
    // three-argument call that names one order.
    void generateItems() const
    {
        block({"BEGIN", " kavro_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota);", " COMMIT;", "END;"}, 100);
    }
    // Quantity is the second sort key because one order item can end up with two invoice items,
    // which would otherwise come in no fixed order.
    QStringList items() const
    {
        return rows("SELECT CODIGO_MATERIAL, QUANTIDADE_UND, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA FROM KAVRO_MAT.ITEM_ENTRADA"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = 100 ORDER BY SEQUENCIAL_ITEM_COMPRA, QUANTIDADE_UND");
    }
};

// Walks through one invoice in steps that build on each other: one order first, then all of them,
// then a repeat, then quantity that becomes open again. What is generated is the ordered quantity
// less what valid invoices already hold.
TEST_P(InvoicePackages, ItemsAreGeneratedOncePerOpenQuantityOfTheDeliveredOrders)
{
    Query byOrder(db());
    byOrder.sql() << "BEGIN" << "  kavro_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota, :ano, :ordem);" << "  COMMIT; "
                  << "END;";
    byOrder.paramByName("sequencial_nota").setAsFloat(100);
    byOrder.paramByName("ano").setAsFloat(2026);
    // Restricts the run to order 2026/2, so only its 6 units of material 20 appear.
    byOrder.paramByName("ordem").setAsFloat(2);
    byOrder.execSql();
    EXPECT_EQ(items(), QStringList({"20|6|12|3"}));

    generateItems();
    // Order item 1 had 10 ordered and 3 delivered by invoice 200, so 7 remain at 5.00, which makes
    // 35. The line of order item 3 is already there and is not repeated.
    const QStringList expected{"10|7|35|1", "20|4|10|2", "20|6|12|3"};
    EXPECT_EQ(items(), expected);
    generateItems();   // nothing is open any more
    EXPECT_EQ(items(), expected);

    // a cancelled invoice delivers nothing: its 3 kg are open again
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 200");
    generateItems();
    // The 3 kg come as a line of their own, 3 x 5.00 = 15, instead of being added to the existing
    // line of 7.
    EXPECT_EQ(items(), QStringList({"10|3|15|1", "10|7|35|1", "20|4|10|2", "20|6|12|3"}));
    // A key with no invoice behind it yields 0 items rather than an error.
    EXPECT_EQ(PKG_ITEM_ENTRADA::GERA_ITEM_ENTRADA(db(), 999), 0);
}

// The number of assets follows the quantity handed in, not the one stored: the item keeps its 3
// units while the calls below pass 2 and 0.5. The value of the item is divided by that same
// quantity.
TEST_P(InvoicePackages, AssetsFollowTheItemsQuantity)
{
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL) VALUES (1, 100, 10, 3, 100)");
    auto bens = [&](double quantidade) {
        Query q(db());
        q.sql() << "BEGIN KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW); END;";
        q.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(1);
        q.paramByName("QUANTIDADE_NEW").setAsFloat(quantidade);
        q.execSql();
        return rows("SELECT NUMERO, VALOR, DESCRICAO, CODIGO_BEM FROM KAVRO_MAT.ITEM_ENTRADA_BEM ORDER BY NUMERO");
    };
    // 100 / 3 is rounded for each asset by itself, so the three add up to 99.99 and the missing
    // cent is not handed out.
    EXPECT_EQ(bens(3), QStringList({"1|33.33|CARNE BOVINA|", "2|33.33|CARNE BOVINA|", "3|33.33|CARNE BOVINA|"}));
    // Marks the existing rows with 71, 72 and 73, so the next call shows whether they were updated
    // or deleted and made anew.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA_BEM SET CODIGO_BEM = 70 + NUMERO");
    // The surplus third row goes, and the two that remain are revalued at 100 / 2 = 50.
    EXPECT_EQ(bens(2), QStringList({"1|50|CARNE BOVINA|71", "2|50|CARNE BOVINA|72"}));   // the assets kept keep their code
    EXPECT_EQ(bens(0.5), QStringList({"1|50|CARNE BOVINA|71", "2|50|CARNE BOVINA|72"})); // below one unit: nothing done
    // The 1 is the item's key, and all its assets go with this call.
    PKG_ITEM_ENTRADA::EXCLUIR_BEM(db(), 1);
    EXPECT_TRUE(rows("SELECT NUMERO FROM KAVRO_MAT.ITEM_ENTRADA_BEM").isEmpty());
    // each asset's value is rounded as the database rounds: 2.01 / 2 = 1.005 gives 1.01
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_TOTAL = 2.01 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    // The codes are empty again because these rows are new, the marked ones having been deleted
    // above.
    EXPECT_EQ(bens(2), QStringList({"1|1.01|CARNE BOVINA|", "2|1.01|CARNE BOVINA|"}));
}

// The lines the routine writes carry origin A and the clerk's carry M. Replacing only the first
// kind lets the generation be repeated without doubling lines or losing typed ones.
TEST_P(InvoicePackages, TaxGenerationReplacesOnlyItsOwnLinesAndGivesTheSameLinesTwice)
{
    // Carries ICMS at 12 and IPI at 5, so a single item feeds two tax types.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS, BASE_CALCULO_IPI, IPI, VALOR_IPI)"
         " VALUES (1, 100, 10, 1, 100, 1102, 100, 12, 12, 100, 5, 5)");
    // Same CFOP as item 1 but at a rate of 18, so the two must not be merged.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS)"
         " VALUES (2, 100, 10, 1, 50, 1102, 50, 18, 9)");
    // Has a base of 30 but neither rate nor tax, which still yields a line, of taxation type 3.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS)"
         " VALUES (3, 100, 20, 1, 30, 2102, 30, 0, 0)");
    // The manual line uses a tax type and a CFOP that none of the items have, so it can come only
    // from this insert.
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) VALUES (900, 100, 11, 1933, 10, 2, 0.2, 'M')");
    const QString lines = "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                          " IMPOSTO_CREDITADO, ORIGEM FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 100"
                          " ORDER BY ORIGEM, CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO";
    const QStringList expected{
        "1|1|1102|100|12|12|A",   // one line per rate
        "1|1|1102|50|18|9|A",
        "1|3|2102|30|0|0|A",      // a base without tax: other
        "2|1|1102|100|5|5|A",     // the item without IPI adds nothing
        "11||1933|10|2|0.2|M",    // the manual line has no taxation type
    };
    // The second pass must delete what the first one wrote before inserting; if it only added, the
    // list would have eight generated lines instead of four.
    for (int run = 0; run < 2; ++run) {
        block({"BEGIN", " KAVRO_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM(:SEQUENCIAL_NOTA);", " COMMIT;", "END;"}, 100);
        // The statement ends in its ORDER BY, so the appended text is one more sort key. Without
        // it the lines at 12 and 18 tie on origin, type and CFOP, and their order would be open.
        QStringList got = rows(lines + ", ALIQUOTA");
        EXPECT_EQ(got, expected) << "run " << run;
    }
}

// Items are summed into one line when tax type, CFOP, taxation type and rate all agree. The
// taxation type comes from the situation tables filled first, not from the amounts.
TEST_P(InvoicePackages, TaxLinesCarryTheItemEditorsValuesOneLinePerTaxTypeCfopAndRate)
{
    // the item editor writes the credited ICMS, PIS and COFINS in the _NFE columns; the CST gives the type
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)");
    // Code 040 maps to type 2, which keeps item 3 apart from the items under 000, although their
    // CFOP is the same.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('040', 2)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO) VALUES ('00', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, CODIGO_TIPO_TRIBUTACAO)"
         " VALUES ('50', 1)");
    // Holds the column list shared by the four inserts; each call appends its values in exactly
    // this order.
    const QString item = "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                         " QUANTIDADE_UND, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS,"
                         " ICMS, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI, IPI, VALOR_IPI,"
                         " SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS,"
                         " VALOR_PIS_NFE, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE) VALUES ";
    exec(item + "(1, 100, 10, 1, 1000, 1101, '000', 1000, 12, 120, '00', 1000, 5, 50, '50', '50', 1000, 1.65, 16.5, 1000, 7.6, 76)");
    // Differs from item 1 only in the IPI, at 10 instead of 5: its ICMS, PIS and COFINS must join
    // those of item 1 while the IPI gets its own line.
    exec(item + "(2, 100, 10, 1, 1000, 1101, '000', 1000, 12, 120, '00', 1000, 10, 100, '50', '50', 1000, 1.65, 16.5, 1000, 7.6, 76)");
    exec(item + "(3, 100, 20, 1, 500, 1101, '040', 500, 0, 0, NULL, 0, 0, 0, '50', '50', 500, 1.65, 8.25, 500, 7.6, 38)");
    // The null situations come with zero bases, so this item adds no IPI, PIS or COFINS line; its
    // ICMS falls under CFOP 2101.
    exec(item + "(4, 100, 20, 1, 200, 2101, '000', 200, 12, 24, NULL, 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 0, 0)");
    block({"BEGIN", " KAVRO_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM(:SEQUENCIAL_NOTA);", " COMMIT;", "END;"}, 100);
    // ICMS at 12 sums items 1 and 2 to a base of 2000 and a tax of 240. PIS adds 1000 + 1000 + 500
    // = 2500 and 16.5 + 16.5 + 8.25 = 41.25; COFINS has the same base and 76 + 76 + 38 = 190.
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                   " IMPOSTO_CREDITADO FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 100"
                   " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, ALIQUOTA"),
              QStringList({"1|1|1101|2000|12|240", "1|2|1101|500|0|0", "1|1|2101|200|12|24",
                           "2|1|1101|1000|5|50", "2|1|1101|1000|10|100",
                           "3|1|1101|2500|1.65|41.25", "4|1|1101|2500|7.6|190"}));
}

// Sets up one breach for each check, validates, corrects the data and validates again. A run drops
// the pending rows no occurrence refers to and writes the current ones, so the table shows the
// present state plus what people have already dealt with.
TEST_P(InvoicePackages, ValidationWritesItsDivergencesAndClearsThemOnceTheDataIsFixed)
{
    // 7 kg at 5.50 against an order price of 5.00 and an open quantity of 7; 5 boxes against 4 open;
    // items 48.50 against products of 45; no payable title against a total of 45
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " UNIDADE_ENTRADA, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
         " VALUES (1, 100, 10, 7, 'KG', 38.5, 1, 2026, 1)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " UNIDADE_ENTRADA, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
         " VALUES (2, 100, 20, 5, 'UN', 10, 2, 2026, 1)");
    // the physical receipt weighed 6 kg against a tolerance of 10 %
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, TOLERANCIA_RECEPCAO_FISICA) VALUES (1, 10)");
    // The receipt is tied to the invoice by company, printed number 5100 and series, not by the
    // key 100.
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA, SERIE)"
         " VALUES (1, 1, 'N', 5100, '1')");
    exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO) VALUES (1, 10, 7, 6)");
    // Three earlier rows cover the cases of the clean-up: this resolved one must stay, a pending
    // one with an occurrence must stay, and a pending one without must go.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
         " VALUES (100, 'resolvida antes', 'O', 'R')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
         " VALUES (100, 'com ocorrencia', 'A', 'P')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
         " VALUES (100, 'pendente antiga', 'A', 'P')");
    // The key of the divergence is given by the database, so it is fetched by description; the
    // link it creates is what protects that row.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA) SELECT ID_NOTA_ENTRADA_DIVERGENCIA"
         " FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE DESCRICAO = 'com ocorrencia'");
    const QString divergences = "SELECT TIPO, SITUACAO, DESCRICAO, VALOR_A, VALOR_B FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                                " WHERE SEQUENCIAL_NOTA_ENTRADA = 100 ORDER BY TIPO, DESCRICAO";
    // These two rows carry no values, hence the empty last columns. The expected list below places
    // them by type and description.
    const QStringList kept{"A|P|com ocorrencia||", "O|R|resolvida antes||"};
    auto validate = [&] { block({"BEGIN", " KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);", "END;"}, 100); };

    validate();
    // The price is 38.5 / 7 = 5.5 and the items sum to 38.5 + 10 = 48.5. Material 10 raises no
    // quantity row, as its 7 equal the 10 ordered less the 3 of invoice 200. "Material" sorts
    // before "com" because capitals come first in a byte-wise order, which both backends must
    // follow.
    EXPECT_EQ(rows(divergences),
              QStringList({"A|P|Material 20: quantidade acima do saldo da ordem de compra 2026/1|5|4", kept[0],
                           "O|P|Material 10: valor unitário acima da ordem de compra 2026/1|5.5|5",
                           "O|P|Soma dos itens difere do total dos produtos da nota|45|48.5",
                           "O|P|Soma dos títulos a pagar difere do valor total da nota|45|0", kept[1],
                           "RF|P|Material 10: peso recebido fora da tolerância da recepção física|7|6"}));

    Query ppl(db());
    // The routine is read as a table, so the filter and the order are applied to the rows it
    // returns, with its argument given as a parameter.
    ppl.sql() << "SELECT PPL.CODIGO_MATERIAL, PPL.PESO_NOTA, PPL.PESO_RECEPCAO, PPL.DIFERENCA_PESO, PPL.DIFERENCA_AJUSTE_MANUAL"
              << "  FROM TABLE(KAVRO_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA)) PPL  "
              << " WHERE PPL.DIFERENCA_AJUSTE_MANUAL >= 0 ORDER BY PPL.CODIGO_MATERIAL";
    ppl.paramByName("SEQUENCIAL_NOTA").setAsFloat(100);
    ppl.open();
    ASSERT_EQ(ppl.recordCount(), 2);
    // The cursor stands on material 10, the first of the two rows. The difference is received less
    // invoiced, 6 - 7, and keeps its sign, while the adjustment column beside it is measured from
    // the absolute difference.
    EXPECT_DOUBLE_EQ(ppl.fieldByName("DIFERENCA_PESO").asFloat(), -1);
    EXPECT_NEAR(ppl.fieldByName("DIFERENCA_AJUSTE_MANUAL").asFloat(), 0.3, 1e-9);   // 1 kg less the 0.7 kg tolerated

    // the data fixed: the pending rows go, the resolved one and the one with an occurrence stay
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_TOTAL = 35 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    // Four units equal the open quantity. With the 35 set above, the items sum to 45 again and
    // material 10 costs 35 / 7 = 5.00, the order price.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 4 WHERE SEQUENCIAL_ITEM_ENTRADA = 2");
    // There is just one receipt item, so no condition is needed. At 6.5 the gap is 0.5, inside the
    // 0.7 allowed.
    exec("UPDATE KAVRO_VEN.ITEM_RECEPCAO_PRODUTO SET PESO = 6.5");
    // This title names the invoice directly and covers its total, which settles the last of the
    // breaches.
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 45, 'A', 100)");
    validate();
    EXPECT_EQ(rows(divergences), kept);
}

// The category's flag decides only whether titles may be missing. Once there are titles, their sum
// must equal the invoice total even where they are optional.
TEST_P(InvoicePackages, ValidationRefusesTitlesOffTheTotalWhateverTheCategoryAndAnEmptyInvoice)
{
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_TITULO_PAGAR = 0");
    // The item is worth the 45 of the products total and names no order, so neither the sum check
    // nor the order checks can add a row.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL) VALUES (1, 100, 10, 9, 45)");
    const QString divergences = "SELECT TIPO, DESCRICAO, VALOR_A, VALOR_B FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                                " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY TIPO, DESCRICAO";
    // Validates and returns what is left, putting the key into the %1 of the statement, so one
    // lambda serves both invoice 100 and invoice 300.
    auto validate = [&](double nota) {
        block({"BEGIN", " KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);", "END;"}, nota);
        return rows(divergences.arg(nota));
    };
    // titles optional: none at all is fine
    EXPECT_EQ(validate(100), QStringList());
    // an advance of 30 it consumes and a title of 40 of its own: 70 against 45
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, ORIGEM) VALUES (1, 500, 'A', 'A')");
    // The advance is worth 500, but only the 30 recorded as paid on this due date count for the
    // invoice.
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO)"
         " VALUES (1, 100, 1, 30)");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA)"
         " VALUES (2, 40, 'A', 'M', 100)");
    EXPECT_EQ(validate(100), QStringList({"O|Soma dos títulos a pagar difere do valor total da nota|45|70"}));
    // 30 of the advance plus 15 makes 45, and the divergence written by the previous run
    // disappears with this one.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET VALOR = 15 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    EXPECT_EQ(validate(100), QStringList());
    // an invoice with neither items nor value
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
         " SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL) VALUES (300, 1, 5300, '1', 1, 'A', 0, 0)");
    // An invoice of zero would satisfy the comparison of totals, 0 against 0, so having no items
    // needs a rule of its own.
    EXPECT_EQ(validate(300), QStringList({"O|Nota sem itens e sem valor de produtos: informe os itens antes de fechar a nota|0|0"}));
}

// Each function is called inside a SELECT and read from the first column, the way a screen would
// read it. The rows inserted first give the functions a positive and a negative case where they
// have both.
TEST_P(InvoicePackages, FunctionsReadThroughTheConnection)
{
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, ID_CONTA_CONTABIL_PAI) VALUES (1, 1, 3, NULL)");
    // Account 2 names account 1 as its parent, so account 1 has a child and account 2 has none.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, ID_CONTA_CONTABIL_PAI) VALUES (2, 1, 31, 1)");
    // One CX stands for 12.5 of the material's own unit, so 2 CX convert to 25.
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (10, 'CX', 12.5)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL) VALUES (1, 100, 10, 2, 30)");
    // Invoice 100 refers to invoice 200: the function gives 1 for the referring one, 2 for the one
    // referred to and 0 for a key in neither role.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA)"
         " VALUES (1, 100, 200)");
    // A resolved occurrence without items leaves nothing pending, which is the NENHUMA case in the
    // table.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO) VALUES (100, 'R')");
    // Text without digits gives null and not an empty string. The unit ' kg ' needs no factor:
    // once trimmed and compared without case it is the material's own unit KG, so the 2 comes back
    // unchanged.
    struct Case {
        const char* select;
        QVariant expected;
    } const cases[] = {
        {"SELECT KAVRO.SO_NUMERO('12.345.678/0001-90') V FROM DUAL", "12345678000190"},
        {"SELECT KAVRO.SO_NUMERO('sem') V FROM DUAL", QVariant()},
        {"SELECT KAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(1) V FROM DUAL", 1.0},
        {"SELECT KAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(2) V FROM DUAL", 0.0},
        {"SELECT /*PRG #1754*/ KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(10, 2, 'CX') QTDE FROM DUAL ", 25.0},
        {"SELECT KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(10, 2, ' kg ') V FROM DUAL", 2.0},
        {"SELECT KAVRO_MAT.CALCULA_VALOR_UNITARIO(100, 10, 9, 45) V FROM DUAL", 24.0},
        {"SELECT KAVRO_MAT.CALCULA_VALOR_UNITARIO(100, 10, 9, 0) V FROM DUAL", 30.0},
        {"SELECT kavro_mat.pkg_nota_entrada.verificanotareferenciada(100) referenciada FROM DUAL", 1.0},
        {"SELECT kavro_mat.pkg_nota_entrada.verificanotareferenciada(200) referenciada FROM DUAL", 2.0},
        {"SELECT kavro_mat.pkg_nota_entrada.verificanotareferenciada(300) referenciada FROM DUAL", 0.0},
        {" SELECT kavro_mat.pkg_nota_entrada_ocorr_item.verifica_ocorrencia_pendente(100) pendencias from dual ", "NENHUMA"},
    };
    for (const Case& c : cases) {
        Query q(db());
        q.sql() << c.select;
        q.open();
        EXPECT_EQ(q.field(0).value(), c.expected) << c.select;
    }
    Query semFator(db());
    semFator.sql() << "SELECT KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(10, 2, 'PC') V FROM DUAL";
    // PC is neither the material's unit nor one with a factor, and the function raises instead of
    // returning the quantity as it stands.
    EXPECT_THROW(semFator.open(), DatabaseError);

    // an occurrence the console resolved with an item still pending
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_OCORRENCIA, SITUACAO)"
         " SELECT ID_NOTA_ENTRADA_OCORRENCIA, 'N' FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA");
    Query pend(db());
    pend.sql() << "SELECT kavro_mat.pkg_nota_entrada_ocorr_item.verifica_ocorrencia_pendente(:N) pendencias from dual";
    pend.paramByName("N").setAsFloat(100);
    pend.open();
    // The occurrence itself is still marked R; its pending item alone turns the answer from
    // NENHUMA into a text that names the occurrence. Only the start is compared, as the rest can
    // hold generated values.
    EXPECT_TRUE(pend.field(0).asString().startsWith("Ocorrência ")) << pend.field(0).asString().toStdString();
}

// Follows one invoice through linking occurrences, noting the items on a title and sharing out
// cost. The order matters: the items inserted half way serve both the note text and the
// distributions, and the last check changes rows the title's cost was computed from.
TEST_P(InvoicePackages, OccurrencesTitlesObservationAndCostFollowTheInvoice)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO) VALUES (100, 'a', 'O', 'P')");
    // Already resolved, so it must get no occurrence item; only the pending divergence 'a' does.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO) VALUES (100, 'b', 'A', 'R')");
    block({" begin    ", "    kavro_mat.pkg_nota_entrada.vincular_ocorrencia(:sequencial_nota); ", " end;    "}, 100);
    // The second call finds the divergence linked and must add neither an occurrence nor an item,
    // as the two counts of 1 confirm.
    block({" begin    ", "    kavro_mat.pkg_nota_entrada.vincular_ocorrencia(:sequencial_nota); ", " end;    "}, 100);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA"), QStringList({"1"}));
    // Unlinking takes away the item and also the occurrence that is left empty by it.
    block({" begin    ", "    kavro_mat.pkg_nota_entrada.desvincular_ocorrencia(:sequencial_nota); ", " end;    "}, 100);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM"), QStringList({"0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA"), QStringList({"0"}));

    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL) VALUES (1, 100, 10, 2, 30)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
         " VALOR_TOTAL) VALUES (2, 100, 20, 1, 15)");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, OBSERVACAO) VALUES (7, 100, 'A', 'Parcela 1')");
    // Title 7 has no invoice key of its own; it is reached through this due-date row.
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR)"
         " VALUES (1, 100, 7)");
    // The calls around the routine switch replication mode on and off and have to run within the
    // same block as the update.
    const QStringList concatena{"BEGIN", " KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE; ",
                                " KAVRO_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);",
                                " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; ", "END;"};
    block(concatena, 100);
    // Repeated on purpose: the list of items must replace the one already there, not follow it a
    // second time.
    block(concatena, 100);
    const QString obs = "SELECT OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 7";
    EXPECT_EQ(rows(obs), QStringList({"Parcela 1\nItens da nota: CARNE BOVINA, CAIXA PAPELAO"}));
    block({"BEGIN", " KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE; ", " KAVRO_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);",
           " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; ", "END;"},
          100);
    // Removing the list also removes the line break before it, so the clerk's own text returns
    // exactly as it was.
    EXPECT_EQ(rows(obs), QStringList({"Parcela 1"}));
    // A note made of the list alone becomes an empty text, with no clerk's text in front of the
    // marker.
    EXPECT_EQ(PKG_TITULO_PAGAR::observacaoSemItens("Itens da nota: X"), "");

    // the title's 100.00 spread over the cost distribution 1:2, to the cent and adding up
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (1, 2, 5, 15)");
    // Object 6 gets two rows on item 1, 20 here and 10 below. Together they weigh 30 against the
    // 15 of object 5.
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (2, 1, 6, 20)");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (3, 1, 6, 10)");
    // The second pass must replace the shares of the first, or each object would appear twice in
    // the invoice's cost.
    for (int run = 0; run < 2; ++run) {
        Query custo(db());
        custo.sql() << "BEGIN " << "  KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR); "
                    << "END; ";
        custo.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(100);
        custo.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(7);
        custo.execSql();
    }
    // 100 x 15 / 45 = 33.33 and 100 x 30 / 45 = 66.67, which add up to the whole title. The two
    // rows of object 6 are merged into one.
    EXPECT_EQ(rows("SELECT CODIGO_OBJETO_CUSTO, VALOR, ORIGEM FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO ORDER BY CODIGO_OBJETO_CUSTO"),
              QStringList({"5|33.33|T", "6|66.67|T"}));

    // the item's discount share grows by 3.00: its two rows (20 and 10) give 2.00 and 1.00
    Query financ(db());
    financ.sql() << "BEGIN"
                 << " KAVRO_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA, :OLD_DESCONTO_NOTA, "
                    ":OLD_DESPESAS_ACESSORIAS, :NEW_DESCONTO_NOTA, :NEW_DESPESAS_ACESSORIAS); "
                 << " COMMIT;" << "END;";
    // All five parameters are set, with zero for old and new charges alike, so the difference in
    // the discount is the only change to spread.
    for (const auto& [nome, valor] : {std::pair{"SEQUENCIAL_ITEM_ENTRADA", 1.0}, std::pair{"OLD_DESCONTO_NOTA", 0.0},
                                      std::pair{"OLD_DESPESAS_ACESSORIAS", 0.0}, std::pair{"NEW_DESCONTO_NOTA", 3.0},
                                      std::pair{"NEW_DESPESAS_ACESSORIAS", 0.0}})
        financ.paramByName(nome).setAsFloat(valor);
    financ.execSql();
    // The 3.00 is shared in proportion to the values, 3 x 20 / 30 = 2 and 3 x 10 / 30 = 1, and is
    // taken off because a discount lowers the cost.
    EXPECT_EQ(rows("SELECT VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 1"
                   " ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA"),
              QStringList({"18", "9"}));
}

// A title of an invoice whose value the clerk distributed by hand: the title's cost follows that
// distribution and the invoice's distribution keeps its one row (a second row would read as twice the
// value distributed); an invoice with no distribution of its own takes the title's share as its own.
TEST_P(InvoicePackages, ATitleFollowsTheInvoicesOwnDistributionAndAddsNoRowBesideIt)
{
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO) VALUES (7, 45, 'A')");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO) VALUES (8, 45, 'A')");
    // The manual rows of 30 and 15 sum to 45, the value of title 7, so the title's shares equal
    // them without any rounding.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,"
         " ORIGEM, VALOR) VALUES (901, 100, 20, 3205, 'M', 30)");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,"
         " ORIGEM, VALOR) VALUES (902, 100, 21, 3206, 'M', 15)");
    // Pairs the invoice that has its own distribution with title 7 and the one that has none with
    // title 8.
    for (const auto& [nota, titulo] : {std::pair{100, 7}, std::pair{200, 8}}) {
        // Run twice, since each branch has its own way to go wrong on a repeat: a row beside the
        // manual ones, or a second row of origin T.
        for (int vez = 0; vez < 2; ++vez) {
            Query custo(db());
            custo.sql() << "BEGIN KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR); END;";
            custo.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
            custo.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(titulo);
            custo.execSql();
        }
    }
    // Invoice 200 had nothing distributed, so it gets one row of origin T with the whole 45 and
    // neither cost object nor commitment. The rows of invoice 100 keep their origin M.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ORIGEM FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                   " ORDER BY SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_ENTRADA_CUSTO"),
              QStringList({"100|20|3205|30|M", "100|21|3206|15|M", "200|||45|T"}));
    // The title's own cost is checked apart from the invoice's: it copies object and commitment
    // from the manual rows, and for title 8 both stay empty.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"
                   " ORDER BY SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO"),
              QStringList({"7|20|3205|30", "7|21|3206|15", "8|||45"}));
}

KAVRO_DB_TEST_SUITE(InvoicePackages);
