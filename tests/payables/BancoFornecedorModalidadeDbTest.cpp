// The supplier's bank of a modality row on the demo title: the stored row's, else the supplier's,
// else the bank of the supplier entity's first active account.
#include "BancoDemoTeste.h"

#include "payables/BancoFornecedorModalidade.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Asks for the bank repeatedly while SQL changes the demo rows, so that each fallback is reached
// in turn. The steps build on one another: every lookup sees the rows left by the earlier
// statements, so their order matters. banco turns an empty result into "sem linha", which keeps a
// missing row apart from a row whose bank is null.
class BancoFornecedorModalidadeDb : public BancoDemoTeste {
protected:
    void executa(const char* sql)
    {
        db::Query q;
        q.sql() << sql;
        q.execSql();
    }
    QVariant banco(const QVariant& titulo, const QVariant& modalidade)
    {
        const auto b = bancoFornecedorModalidade(titulo, modalidade);
        return b ? *b : QVariant(QStringLiteral("sem linha"));
    }
};

TEST_P(BancoFornecedorModalidadeDb, StoredRowThenSupplierThenFirstActiveAccount)
{
    executa("UPDATE KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 341 WHERE ID_TITULO_PAGAR_MODALIDADE = 57001");
    executa("UPDATE KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 57002");
    executa("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = 237 WHERE CODIGO_FORNECEDOR = 101");
    // Removes the demo accounts, so the null expected further down can only mean that no source is
    // left.
    executa("DELETE FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE WHERE ID_ENTIDADE = 1001");
    EXPECT_EQ(banco(157001, 57001).toInt(), 341);
    // Keys given as text must find the same row as numbers.
    EXPECT_EQ(banco(QStringLiteral("157001"), QStringLiteral("57002")).toInt(), 237);
    // a new row (not stored yet) falls to the supplier too
    EXPECT_EQ(banco(157001, QVariant()).toInt(), 237);

    executa("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 101");
    EXPECT_TRUE(banco(157001, 57002).isNull());
    // The inactive account has the lowest id, and 990003 is inserted before 990002. Getting 104
    // therefore shows that inactive accounts are passed over and that the id, not the order of
    // insertion, decides.
    executa("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, ATIVA)"
            " VALUES (990001, 1001, 1001, 1, 0)");
    executa("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, ATIVA)"
            " VALUES (990003, 1001, 1001, 756, 1)");
    executa("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, ATIVA)"
            " VALUES (990002, 1001, 1001, 104, 1)");
    EXPECT_EQ(banco(157001, 57002).toInt(), 104);
    EXPECT_EQ(banco(157001, 57001).toInt(), 341);
    // The modality row exists, but an unknown title still gives no row.
    EXPECT_EQ(banco(999999999, 57001).toString(), QStringLiteral("sem linha"));
}

TEST_P(BancoFornecedorModalidadeDb, BankNameByItsCode)
{
    EXPECT_FALSE(nomeBancoModalidade(341).toString().isEmpty());
    EXPECT_TRUE(nomeBancoModalidade(999).isNull());
}

KAVRO_DB_TEST_SUITE(BancoFornecedorModalidadeDb);

} // namespace
} // namespace kavro::test
