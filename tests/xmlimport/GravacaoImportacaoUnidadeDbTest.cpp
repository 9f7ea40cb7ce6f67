// The import's save over the database as one unit of work: a failing item leaves nothing and a second
// save writes what a first would, a caller's transaction stays open, a key the workspace booked.
// The suite GravacaoImportacaoDb runs on both backends through GravacaoImportacaoItensDbTest.cpp.
#include "GravacaoImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// ---------------------------------------------------------------------------------------------
// One unit of work

TEST_P(GravacaoImportacaoDb, theThirdItemFailingLeavesNothingAndASecondSaveWritesTheSame)
{
    // The reference stays in use for both saves below, so the retry runs on the same engine and
    // the same rows in memory as the failure.
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"ProdutoPara", "100"}}, {{"ProdutoPara", "101"}}, {{"ProdutoPara", "102"}}});
    const int antes = m.tabelas.RxMemoryData.recordCount();
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    // The save reports each step by name with a number. The fault is armed on the save's own
    // connection when item 3 is reached, so the failure lands in the middle of the unit, after two
    // items have passed.
    m.gravacao().observa = [&](const QString& passo, int n) {
        if (passo == QLatin1String("item") && n == 3)
            db::StatementFaults::arm(d, 1);
    };
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    // The counts below run on the same connection, so a fault still armed would strike them
    // instead of the save.
    db::StatementFaults::disarm(d);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao importar nota 123 - "))) << erro.toStdString();
    EXPECT_EQ(notas(), 0);
    EXPECT_EQ(itensGravados(), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"), 0);
    // The rows in memory are part of the promise too: the source rows are kept and the aggregated
    // ones emptied, so a retry starts from the input the first save had.
    EXPECT_EQ(m.tabelas.RxMemoryData.recordCount(), antes);
    EXPECT_EQ(m.tabelas.RxMemoryDataAux.recordCount(), 0);

    // Left in place, the observer would arm the fault again at item 3. The rows are not written
    // again, which proves the failed save left them usable.
    m.gravacao().observa = nullptr;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(notas(), 1);
    EXPECT_EQ(itensGravados(), 3);
    // The same key cannot be imported twice.
    const QString repetida = grava();
    // Compared by its start because the text goes on with the booked document's number and entry
    // date.
    EXPECT_TRUE(repetida.startsWith(QStringLiteral("Erro ao importar nota 123 - Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema")))
        << repetida.toStdString();
    EXPECT_EQ(notas(), 1);

    // What the second save wrote is what a clean first save writes.
    const QString colunasNota = QStringLiteral("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, VALOR_TOTAL, TOTAL_PRODUTOS, TIPO_FRETE, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA");
    // The sequential keys are left out, since two saves may draw different ones. The order by
    // material makes the lists comparable row by row.
    const QString colunasItens = QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO, BASE_CALCULO_ICMS, BASE_CALCULO_IPI,"
        " VALOR_IPI_NFE, BASE_CALCULO_PIS, CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_IPI FROM KAVRO_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL");
    const QStringList nota = linhas(colunasNota), itensDepois = linhas(colunasItens);
    const QStringList memorias = linhas(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"));
    // Items go before the invoice they belong to. The mapping, supplier and conversion tables go
    // as well, because rows remembered from the earlier saves would mean that the next one is not
    // a first save.
    for (const char* t : {"KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.NOTA_ENTRADA", "KAVRO_MAT.DEPARA_NATUREZA_OPERACAO", "KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA",
                          "KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "KAVRO_MAT.DEPARA_ST_PIS_COFINS", "KAVRO_MAT.MATERIAL_FORNECEDOR",
                          "KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    prepara();
    escreveItens({{{"ProdutoPara", "100"}}, {{"ProdutoPara", "101"}}, {{"ProdutoPara", "102"}}});
    ui::ScopedScriptedDialogs dialogosLimpa;   // the completion's message
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(linhas(colunasNota), nota);
    EXPECT_EQ(linhas(colunasItens), itensDepois);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO")), memorias);
    // Without this, two empty lists would also compare as equal.
    EXPECT_EQ(itensDepois.size(), 3);
}

// Two halves: a save that succeeds and is then undone by the caller, and a save that fails while
// the caller still commits.
TEST_P(GravacaoImportacaoDb, insideACallersTransactionTheCallersWorkStaysOpen)
{
    prepara();
    escreveItens({{}});
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    ui::ScopedScriptedDialogs dialogos;
    {
        // Opened before the save on the same named database, so the save finds a transaction
        // already running and has to work inside it.
        db::Transaction chamador(d);
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (90, 'Do chamador')");
        ASSERT_EQ(grava(), QString());
        // Seen from inside the open transaction the invoice exists, so the zero after the rollback
        // means undone and not never written.
        EXPECT_EQ(notas(), 1);
        chamador.rollback();
    }
    // Neither committed by the save nor kept: the caller's rollback took both.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 90"), 0);
    EXPECT_EQ(notas(), 0);
    {
        db::Transaction chamador(d);
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (91, 'Do chamador')");
        // An inactive entity makes the save refuse inside its unit of work. The update belongs to
        // the caller's transaction and is committed with row 91.
        exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 5");
        EXPECT_FALSE(grava().isEmpty());
        // The failed save did not roll the caller's row back.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 91"), 1);
        chamador.commit();
    }
    // Counted again after the commit, which shows that the failed save left the transaction able
    // to commit.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 91"), 1);
}

TEST_P(GravacaoImportacaoDb, aKeyTheWorkspaceBookedIsRefused)
{
    // The row is inserted directly, with the key of the test document but another entry date. The
    // expected text gives 08/03/2024, the date of this row, so the message describes the invoice
    // already booked and not the one being imported.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, DATA_ENTRADA, SITUACAO)"
         " VALUES (500, 1, 123, '" + kChaveNFeTeste + "', '2024-03-08', 'F')");
    prepara();
    escreveItens({{}});
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 - Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\n\r\n"
                                      "Documento: 123\r\nData de Entrada: 08/03/2024"));
    // The one invoice is the row inserted above.
    EXPECT_EQ(notas(), 1);
}

} // namespace
} // namespace kavro::test
