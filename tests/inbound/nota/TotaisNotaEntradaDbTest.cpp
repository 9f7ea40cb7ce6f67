// The invoice's total from its header values, the sums the items give the header, and the weights.
#include "core/CoreDbTest.h"
#include "inbound/nota/TotaisNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Checks the functions that fill an invoice's total, product value and weights, run on an
// in-memory header row. NotaTotais builds that row from kCamposTotais; a case fills it with
// define, calls one function and reads the outcome with v. The first three tests need no database
// and also record the dialogs, because refusals and failures show up there. The parameterised
// suite inserts items under 9720, the key that ties them to the header row.
const char* const kCamposTotais[] = {"SEQUENCIAL_NOTA_ENTRADA", "TOTAL_PRODUTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_IPI",
                                     "VICMSMONORETEN", "QBCMONORETEN", "SUBSTITUICAO_ICMS", "VALOR_SERVICO", "DESCONTOS",
                                     "VALOR_IMPOSTO_IMPORTACAO", "VALOR_TOTAL", "PESO_BRUTO", "PESO_LIQUIDO"};

// The invoice row as the browse form holds it, saved (browse state).
struct NotaTotais {
    // Leaves one posted row in browse state with only its key set; the other fields stay null
    // until define fills them.
    NotaTotais()
    {
        for (const char* c : kCamposTotais)
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        nota.open();
        nota.append();
        nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(9720);
        nota.post();
    }
    // Edits and posts, so the row is back in browse state when the function under test gets it. An
    // Edit state seen later therefore comes from that function and not from the set-up.
    void define(const std::vector<std::pair<const char*, QVariant>>& valores)
    {
        nota.edit();
        for (const auto& [c, v] : valores)
            nota.fieldByName(QString::fromLatin1(c)).setValue(v);
        nota.post();
    }
    QVariant v(const char* c) { return nota.fieldByName(QString::fromLatin1(c)).value(); }
    db::MemDataset nota;
};

// First case: 1000 + 50 + 10 - 20 = 1040. Second: 100 + 5 + 2.5 + 10 + 1 = 118.5, with the import
// tax of 99 left out. With cat108 set, the typed 777 stands although the products are 100.
TEST(TotaisNotaEntrada, TotalFromTheHeaderValues)
{
    const struct {
        const char* caso;
        std::vector<std::pair<const char*, QVariant>> valores;
        bool cat108;
        double total;
    } casos[] = {
        {"products, freight, IPI, discount", {{"TOTAL_PRODUTOS", 1000.0}, {"FRETE", 50.0}, {"VALOR_IPI", 10.0}, {"DESCONTOS", 20.0}}, false,
         1040},
        {"single-phase ICMS counts, import tax does not",
         {{"TOTAL_PRODUTOS", 100.0}, {"VICMSMONORETEN", 5.0}, {"VALOR_IMPOSTO_IMPORTACAO", 99.0}, {"SUBSTITUICAO_ICMS", 2.5},
          {"VALOR_SERVICO", 10.0}, {"DESPESAS_ACESSORIAS", 1.0}},
         false, 118.5},
        {"CAT 108/2013 import keeps the typed total", {{"TOTAL_PRODUTOS", 100.0}, {"VALOR_TOTAL", 777.0}}, true, 777},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui::ScopedScriptedDialogs dialogos;
        NotaTotais n;
        n.define(c.valores);
        inbound::Valor_Total(n.nota, c.cat108);
        EXPECT_NEAR(n.v("VALOR_TOTAL").toDouble(), c.total, 1e-9);
        // Valor_Total leaves the new total unposted in an open edit, so saving is up to the
        // caller; with cat108 the row isn't left in edit.
        EXPECT_EQ(n.nota.state(), c.cat108 ? db::DatasetState::Browse : db::DatasetState::Edit);
        EXPECT_TRUE(dialogos.shown().empty());
    }
}

TEST(TotaisNotaEntrada, AFailingComputationKeepsTheTotalAndSaysWhy)
{
    ui::ScopedScriptedDialogs dialogos;
    NotaTotais n;
    n.define({{"TOTAL_PRODUTOS", 1000.0}, {"VALOR_TOTAL", 950.0}});
    // Set after define, which calls edit itself and would run into the throw. The hook makes the
    // computation fail at the moment it opens the row.
    n.nota.beforeEdit = [](db::Query&) { throw Error(QStringLiteral("Registro bloqueado por outro usuário.")); };
    // The error doesn't reach the caller as an exception: the function returns false, shows the
    // text in a dialog and leaves the earlier 950.
    EXPECT_FALSE(inbound::Valor_Total(n.nota, false));
    EXPECT_EQ(n.v("VALOR_TOTAL").toDouble(), 950);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Registro bloqueado por outro usuário.")});
}

TEST(TotaisNotaEntrada, ProductsOfAnInvoiceWithOccurrenceReports)
{
    const struct {
        const char* caso;
        int solicita;
        bool boletim;
        bool entra;
        double produtosDepois;
    } casos[] = {{"no reports requested", 0, true, true, 300}, {"a linked report locks the field", 1, true, false, 300},
                 {"no linked report clears it", 1, false, true, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui::ScopedScriptedDialogs dialogos;
        NotaTotais n;
        n.define({{"TOTAL_PRODUTOS", 300.0}});
        // -1 can't be mistaken for the row's 300, so the check below proves that antigo was
        // written, even when the entry is refused.
        double antigo = -1;
        bool entrou = true;
        try {
            inbound::entraTotalProdutos(n.nota, antigo, c.solicita, c.boletim);
        } catch (const Abort&) {
            entrou = false;
        }
        EXPECT_EQ(entrou, c.entra);
        EXPECT_EQ(antigo, 300);
        EXPECT_EQ(n.v("TOTAL_PRODUTOS").toDouble(), c.produtosDepois);
        EXPECT_EQ(dialogos.texts().join('|'),
                  c.entra ? QString()
                          : QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na "
                                           "Nota de Entrada "));
    }
}

class TotaisNotaEntradaDb : public CoreDbTest {};

TEST_P(TotaisNotaEntradaDb, AtualizaValorNotaCopiesTheItemsSumsAndSaves)
{
    // ICMS-ST adds up to 10 + 2.34 = 12.34 and freight to 3 + 2 = 5. The second item leaves the
    // other three columns out, so their sums have to equal the first item's 1, 2 and 0.5.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_ICMS_ST, VALOR_FRETE, "
         "VALOR_IMPOSTO_IMPORTACAO, QBCMONORETEN, VICMSMONORETEN) VALUES (9721, 9720, 10, 3, 1, 2, 0.5)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_ICMS_ST, VALOR_FRETE) "
         "VALUES (9722, 9720, 2.34, 2)");
    NotaTotais n;
    int gravacoes = 0;
    // The save is handed in as a callback. Its post ends the edit, so the Edit state expected at
    // the end means the row is opened again after saving.
    inbound::AtualizaValorNota(n.nota, [&] {
        ++gravacoes;
        n.nota.post();
    });
    EXPECT_EQ(gravacoes, 1);
    EXPECT_NEAR(n.v("SUBSTITUICAO_ICMS").toDouble(), 12.34, 1e-9);
    EXPECT_NEAR(n.v("FRETE").toDouble(), 5.00, 1e-9);
    EXPECT_NEAR(n.v("VALOR_IMPOSTO_IMPORTACAO").toDouble(), 1, 1e-9);
    EXPECT_NEAR(n.v("QBCMONORETEN").toDouble(), 2, 1e-9);
    EXPECT_NEAR(n.v("VICMSMONORETEN").toDouble(), 0.5, 1e-9);
    EXPECT_EQ(n.nota.state(), db::DatasetState::Edit);
}

TEST_P(TotaisNotaEntradaDb, WeightsOfTheSalesProducts)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9720, 'Costela', 'KG')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9721, 'Luva', 'UN')");
    exec("INSERT INTO KAVRO_VEN.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (9720, 'Caixa', 0.5)");
    // The tare is 0.1 + 0.2 + 0.5 = 0.8 and is added once, not per box: 3 boxes of 2 give 6.0 net
    // and 6.8 gross, not 8.4.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, PESO_LIQUIDO, APURACAO_QUANTIDADE_EXPEDIDA, "
         "EMBALAGEM_INDIVIDUAL, EMBALAGEM_COLETIVA, ID_EMBALAGEM) VALUES (9720, 9720, 2, 0, 0.1, 0.2, 9720)");
    // The quantity is 30 in each case. KG, or an apuracao of 1, takes it as the net weight even
    // when 3 boxes are given; otherwise it is 3 x 2 = 6, or 30 x 2 = 60 when the boxes are null.
    const struct {
        const char* caso;
        const char* unidade;
        double apuracao;
        QVariant caixas;
        double material;
        QVariant liquido, bruto;
    } casos[] = {
        {"in KG: its quantity", "KG", 0, QVariant(), 9720, 30.0, 30.8},
        {"measured as shipped: its quantity", "CX", 1, 3.0, 9720, 30.0, 30.8},
        {"boxes times the net weight, the tare once", "CX", 0, 3.0, 9720, 6.0, 6.8},
        {"no boxes: the quantity times the net weight", "UN", 0, QVariant(), 9720, 60.0, 60.8},
        {"not a sales product", "UN", 0, QVariant(), 9721, QVariant(), QVariant()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case inserts its item under the same key 9721, so the previous one has to go first.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec(QStringLiteral("UPDATE KAVRO_VEN.PRODUTO SET APURACAO_QUANTIDADE_EXPEDIDA = %1").arg(c.apuracao));
        db::Query insere(db());
        insere.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                     << " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, QUANTIDADE_CAIXA) VALUES (9721, 9720, :MATERIAL, :UNIDADE, 30, :CAIXAS)";
        insere.paramByName(QStringLiteral("MATERIAL")).setAsFloat(c.material);
        insere.paramByName(QStringLiteral("UNIDADE")).setAsString(QString::fromLatin1(c.unidade));
        insere.paramByName(QStringLiteral("CAIXAS")).setValue(c.caixas);
        insere.execSql();
        NotaTotais n;
        inbound::PesoNota(n.nota);
        EXPECT_EQ(n.v("PESO_LIQUIDO").isNull(), c.liquido.isNull());
        EXPECT_NEAR(n.v("PESO_LIQUIDO").toDouble(), c.liquido.toDouble(), 1e-9);
        EXPECT_NEAR(n.v("PESO_BRUTO").toDouble(), c.bruto.toDouble(), 1e-9);
    }
}

KAVRO_DB_TEST_SUITE(TotaisNotaEntradaDb);

} // namespace
} // namespace kavro::test
