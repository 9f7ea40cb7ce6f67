// The demo's title paid on three bank pages, and the list-driven banks' views over it.
#include "BancoDemoTeste.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// The fixture adds nothing to BancoDemoTeste. A named subclass gives these tests their own suite,
// which the registration further down refers to.
class AbasBancoDemoDb : public BancoDemoTeste {};

TEST_P(AbasBancoDemoDb, TheDemoTitleHasItsThreeBankPagesAndBanrisulsReleaseForms)
{
    db::Query q;
    q.sql() << "SELECT CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"
            << " WHERE SEQUENCIAL_TITULO_PAGAR = 157001 ORDER BY ID_TITULO_PAGAR_MODALIDADE";
    q.open();
    QStringList linhas;
    // Rows are flattened to bank/form, so one comparison checks values, count and order. The query
    // sorts by ID_TITULO_PAGAR_MODALIDADE, so 341/01 must hold the lowest id of the three.
    for (; !q.eof(); q.next())
        linhas << q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asString() + QLatin1Char('/')
                      + q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    EXPECT_EQ(linhas, (QStringList{"341/01", "237/22", "41/45"}));
    db::Query v;
    v.sql() << "SELECT descricao_modalidade FROM kavro_fin.v_descricao_modalidade_pagto b"
            << " JOIN KAVRO_FIN.BANCO k ON k.CODIGO_BANCO = b.codigo_banco WHERE b.codigo_banco = 41 AND b.modalidade_pagamento = '45'";
    v.open();
    // A fatal check: the join must yield exactly one row before its description is read.
    ASSERT_EQ(v.recordCount(), 1);
    EXPECT_EQ(v.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).asString(), QStringLiteral("Transferências via PIX"));
}

KAVRO_DB_TEST_SUITE(AbasBancoDemoDb);

} // namespace
} // namespace kavro::test
