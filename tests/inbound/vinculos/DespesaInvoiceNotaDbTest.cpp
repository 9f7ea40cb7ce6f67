/*
 * Exercises the expense rows that link an inbound invoice to rows of INVOICE: the refusal of a
 * repeated link and the warning when the expenses pass the invoice total. Each row goes through
 * despesa(), whose post runs the duplicate check in beforePost and the saving and summing in
 * afterPost. Deletion shares that second hook, so valorTotalInvoice follows both kinds of change.
 * The tests steer the hooks through fixture members and count warnings through the scripted
 * dialogs and focos.
 */
#include "NotaEntradaTestSupport.h"
#include "inbound/vinculos/DespesaInvoiceNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::test {
namespace {

class DespesaInvoiceNotaDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        chave = insereNota(Nota{});   // VALOR_TOTAL 100
        exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (9350, 1, 'EXPORTACAO CHINA')");
        exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (9350, 9350, 'INV-50')");
        exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (9351, 9350, 'INV-51')");
        inbound::preparaUpdNotaEntradaInvoice(upd);
        despesas.sql() = inbound::sqlNotaEntradaInvoice();
        despesas.setCachedUpdates(true);
        despesas.setUpdateObject(&upd);
        despesas.onNewRecord = [this](db::Query& q) { inbound::novaDespesaInvoice(q, chave); };
        despesas.beforePost = [this](db::Query& q) { inbound::verificaDespesaInvoice(q, chave, abaVisivel); };
        // The 100.0 repeats the total of the invoice inserted above, so the two have to change
        // together. One handler serves post and delete because removing a row changes the sum as
        // well.
        auto grava = [this](db::Query& q) { inbound::gravaDespesaInvoice(q, 100.0, valorTotalInvoice, [this] { ++focos; }); };
        despesas.afterPost = grava;
        despesas.afterDelete = grava;
        abre();
    }
    void abre()
    {
        despesas.close();
        despesas.paramByName("sequencial_nota_entrada").setAsFloat(chave);
        despesas.open();
    }
    // If the post is refused, Abort leaves the row in insert state, and the caller has to cancel
    // it before going on.
    void despesa(int invoice, double valor)
    {
        despesas.append();
        inbound::escolheInvoice(despesas, invoice);
        despesas.fieldByName("VALOR").setAsFloat(valor);
        despesas.post();
    }
    int linhasNoBanco()
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
        q.paramByName("N").setAsFloat(chave);
        q.open();
        return q.field(0).asInteger();
    }
    ui::ScriptedDialogService& dialogos() { return *dialogs; }

    int chave = 0;
    int focos = 0;
    bool abaVisivel = true;
    QVariant valorTotalInvoice;
    db::UpdateSQL upd;
    db::Query despesas{QStringLiteral("Data_Base")};
};

TEST_P(DespesaInvoiceNotaDbTest, ARowIsInTheTableAtOnceWithItsSalesOrderAndASecondRowOfTheSameInvoiceIsRefused)
{
    despesa(9350, 60);
    // No applyUpdates was called: the post alone put the row in the table, even with cached
    // updates on.
    EXPECT_EQ(linhasNoBanco(), 1);
    // Only the invoice key and the value were supplied; the number comes from INVOICE, the
    // description and company from its sales order.
    EXPECT_EQ(despesas.fieldByName("NUMERO_INVOICE").asString(), QStringLiteral("INV-50"));
    EXPECT_EQ(despesas.fieldByName("DESCRICAO").asString(), QStringLiteral("EXPORTACAO CHINA"));
    EXPECT_EQ(despesas.fieldByName("CODIGO_EMPRESA").asInteger(), 1);

    EXPECT_THROW(despesa(9350, 10), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgInvoiceJaRelacionada});
    despesas.cancel();   // the grid discards the row
    EXPECT_EQ(despesas.recordCount(), 1);
    EXPECT_EQ(linhasNoBanco(), 1);

    // with the tab hidden the check does not run
    abaVisivel = false;
    // The hook reads abaVisivel at post time, so the same repeated invoice that was refused above
    // now goes in.
    despesa(9350, 10);
    EXPECT_EQ(linhasNoBanco(), 2);
    despesas.deleteRecord();
    EXPECT_EQ(linhasNoBanco(), 1);
    abre();
    EXPECT_EQ(despesas.recordCount(), 1);
}

TEST_P(DespesaInvoiceNotaDbTest, TheCeilingErrorShowsOnceForTheChangeThatPassesTheTotal)
{
    struct Caso {
        const char* nome;
        double primeira, segunda;
        int erros;
    };
    // 60.00 + 40.01 = 100.01 passes the 100 of the invoice, so one warning is due, on the second
    // post. 4.76 + 95.24 reaches it exactly and must stay silent whatever the binary rounding.
    const Caso casos[] = {{"one cent above", 60.00, 40.01, 1}, {"exactly the total", 60.00, 40.00, 0}, {"nothing", 0, 0, 0},
                          {"the cents add up", 4.76, 95.24, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        // The DELETE went around the dataset; without reopening, the previous case's rows would
        // still count in the sum.
        abre();
        dialogos().clear();
        focos = 0;
        despesa(9350, c.primeira);
        despesa(9351, c.segunda);
        EXPECT_EQ(dialogos().texts().count(inbound::kMsgTetoDespesasInvoice), c.erros);
        EXPECT_EQ(focos, c.erros);
        EXPECT_DOUBLE_EQ(valorTotalInvoice.toDouble(), c.primeira + c.segunda);
    }
    // deleting below the ceiling shows nothing
    dialogos().clear();
    // The current row is the 95.24 posted last, so 4.76 remains.
    despesas.deleteRecord();
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_DOUBLE_EQ(valorTotalInvoice.toDouble(), 4.76);
}

TEST(DespesasUltrapassamNota, AZeroSumNeverPassesAndCentsDecide)
{
    // A zero sum does not pass even a negative total. The next line differs from 100 by far less
    // than a cent and therefore counts as equal.
    EXPECT_FALSE(inbound::despesasUltrapassamNota(0, -10));
    EXPECT_FALSE(inbound::despesasUltrapassamNota(100.00000000000001, 100));
    EXPECT_TRUE(inbound::despesasUltrapassamNota(100.01, 100));
    EXPECT_TRUE(inbound::despesasUltrapassamNota(5, 0));
}

} // namespace

KAVRO_DB_TEST_SUITE(DespesaInvoiceNotaDbTest);

} // namespace kavro::test
