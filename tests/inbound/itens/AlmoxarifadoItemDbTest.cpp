// An item's storeroom read once and judged by both roads: the item's save wants the invoice company's
// storeroom, active for the material; the XML import's save only the material's stock row there.
#include "ItensNotaTestSupport.h"
#include "inbound/itens/AlmoxarifadoItem.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class AlmoxarifadoItemDb : public ItensNotaDbTest {};

TEST_P(AlmoxarifadoItemDb, OneReadingTwoRoadsRefusals)
{
    // another company's storeroom holding the material, and one without the material
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9703, 'Filial', 2)");
    exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9700, 9703, 1)");
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9704, 'Vazio', 1)");
    const QString naoPertence = QStringLiteral("ATENÇÃO: O almoxarifado %1 não pertence a empresa 1, ou não pertence ao material 9700! Por favor, verifique! ");
    const struct {
        const char* caso;
        double almoxarifado;
        QString item;
        QString importacao;
    } casos[] = {
        {"the company's, active", kAlmoxarifadoItens, {}, {}},
        {"the company's, inactive for the material", kAlmoxarifadoInativo,
         QStringLiteral("Operação não permitida! Almoxarifado 9702 desativado para o Material 9700! Verifique o cadastro de Materiais!"), {}},
        {"another company's", 9703, naoPertence.arg(9703), {}},
        {"without the material", 9704, naoPertence.arg(9704),
         QStringLiteral("ATENÇÃO: O almoxarifado 9704 não está permitido para o material/produto 9700!\r\n"
                        "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const inbound::EstoqueAlmoxarifado estoque = inbound::leEstoqueAlmoxarifado(db(), c.almoxarifado, kMaterialItens);
        EXPECT_EQ(inbound::recusaAlmoxarifadoItem(estoque, c.almoxarifado, 1, kMaterialItens).toStdString(), c.item.toStdString());
        EXPECT_EQ(inbound::recusaAlmoxarifadoImportacao(estoque, c.almoxarifado, kMaterialItens).toStdString(), c.importacao.toStdString());
    }
    EXPECT_EQ(inbound::leEstoqueAlmoxarifado(db(), kAlmoxarifadoItens, kMaterialItens).nome.toStdString(), "Central");
}

KAVRO_DB_TEST_SUITE(AlmoxarifadoItemDb);

} // namespace
} // namespace kavro::test
