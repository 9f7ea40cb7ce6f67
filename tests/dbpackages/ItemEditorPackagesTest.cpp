// The stand-ins the item editor's header calls, reached as the screen reaches them (function
// selects): the CT-e's DIFAL switch by the states of company and issuer, and the purchase unit of a
// material from the invoice's linked order or the material itself.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

using namespace kavro;
using kavro::test::DbTest;

class ItemEditorPackages : public DbTest {
protected:
    QVariant seleciona(const QString& sql)
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).value();
    }
};

TEST_P(ItemEditorPackages, DifalOfACteByTheStatesOfCompanyAndIssuer)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (1, 'Planta', 'SP')");
    const struct {
        int fornecedor;
        const char* uf;   // nullptr: left empty
        int esperado;
    } casos[] = {{501, "MS", 1}, {502, "SP", 0}, {503, "EX", 0}, {504, nullptr, 0}};
    for (const auto& c : casos) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF) VALUES (%1, 'F', %2)")
                 .arg(c.fornecedor)
                 .arg(c.uf ? QStringLiteral("'%1'").arg(QLatin1String(c.uf)) : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (%1, 1, %1)")
                 .arg(c.fornecedor));
        EXPECT_EQ(db::convert::toFloat(seleciona(
                      QStringLiteral("SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE(%1) DIFAL FROM KAVRO.DUAL").arg(c.fornecedor))),
                  c.esperado)
            << c.fornecedor;
    }
    EXPECT_EQ(db::convert::toFloat(seleciona(QStringLiteral("SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE(999) DIFAL FROM KAVRO.DUAL"))), 0)
        << "an invoice that does not exist";
}

TEST_P(ItemEditorPackages, PurchaseUnitFromTheLinkedOrderElseTheMaterial)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'Carne', 'KG')");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (100, 2026, 7)");
    const QString sql = QStringLiteral("SELECT KAVRO_MAT.F_UNIDADE_COMPRA(100, 10) UNIDADE FROM KAVRO.DUAL");
    EXPECT_EQ(seleciona(sql).toString(), QStringLiteral("KG"));
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
         " CODIGO_UNIDADE_MEDIDA) VALUES (1, 2026, 7, 10, 'CX')");
    EXPECT_EQ(seleciona(sql).toString(), QStringLiteral("CX"));
    EXPECT_EQ(seleciona(QStringLiteral("SELECT KAVRO_MAT.F_UNIDADE_COMPRA(100, 11) UNIDADE FROM KAVRO.DUAL")).toString(), QString());
}

// The stock quantity's factor: 1 for the material's own unit, the conversion factor of another, an
// error for a unit without one; the ledger's converted quantity follows the same factor.
TEST_P(ItemEditorPackages, PurchaseFactorOfTheUnitAndTheLedgersConvertedQuantity)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'Carne', 'KG')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (10, 'CX', 12)");
    const auto fator = [this](const char* unidade) {
        return db::convert::toFloat(seleciona(
            QStringLiteral("SELECT KAVRO_MAT.F_FATOR_CONVERSAO_COMPRA(10, '%1') FATOR_CONVERSAO FROM KAVRO.DUAL").arg(QLatin1String(unidade))));
    };
    EXPECT_EQ(fator("KG"), 1);
    EXPECT_EQ(fator("CX"), 12);
    EXPECT_EQ(fator(" cx "), 12);
    EXPECT_THROW(fator("PC"), DatabaseError);
    EXPECT_EQ(db::convert::toFloat(seleciona(QStringLiteral(
                  "SELECT KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(10, 3, 'CX') Q FROM KAVRO.DUAL"))),
              36);
}

KAVRO_DB_TEST_SUITE(ItemEditorPackages);
