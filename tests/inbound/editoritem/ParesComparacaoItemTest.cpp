// The comparison pairs of the item editor: set from the row at the show, remembered on enter and
// compared on exit, an empty field counting as 0 and a text pair compared as text.
#include "inbound/tributos/ParesComparacaoItem.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

TEST(ParesComparacaoItem, ShowSetsBothRememberAndCompareWithEmptyAsZero)
{
    db::MemDataset item;
    for (const char* c : {"VALOR_MERCADORIA", "CODIGO_NATUREZA_OPERACAO", "QUANTIDADE_CONVERSAO"})
        item.addField(QString::fromLatin1(c), db::FieldType::Float);
    item.addField(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), db::FieldType::String, 3);
    item.addField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), db::FieldType::String, 6);
    item.open();
    item.append();
    item.fieldByName(QStringLiteral("VALOR_MERCADORIA")).setValue(150.0);
    item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setValue(QStringLiteral("090"));
    item.fieldByName(QStringLiteral("QUANTIDADE_CONVERSAO")).setValue(2.123456);
    item.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setValue(QStringLiteral("KG"));

    ParesComparacaoItem pares;
    pares.iniciaDoItem(item);
    pares.iniciaQuantidadeUnidade(item);
    EXPECT_EQ(pares.antigo(QStringLiteral("valor_total")).toDouble(), 150.0);
    EXPECT_EQ(pares.novo(QStringLiteral("valor_total")).toDouble(), 150.0);
    EXPECT_EQ(pares.antigo(QStringLiteral("Cfop")).toDouble(), 0.0) << "a Null CFOP counts 0";
    EXPECT_DOUBLE_EQ(pares.antigo(QStringLiteral("Qtde")).toDouble(), 2.1235);
    EXPECT_EQ(pares.antigo(QStringLiteral("UNIDADE_MEDIDA")).toString(), QStringLiteral("KG"));
    EXPECT_EQ(pares.antigo(QStringLiteral("sit_trib")).toString(), QStringLiteral("090")) << "a CST stays text";

    // an empty CFOP entered and left as 0: no change; typed: a change
    pares.lembra(QStringLiteral("Cfop"), item);
    EXPECT_FALSE(pares.mudou(QStringLiteral("Cfop"), item));
    item.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).setValue(1102);
    EXPECT_TRUE(pares.mudou(QStringLiteral("Cfop"), item));
    EXPECT_EQ(pares.novo(QStringLiteral("Cfop")).toDouble(), 1102.0);

    item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setValue(QStringLiteral("90"));
    EXPECT_TRUE(pares.mudou(QStringLiteral("sit_trib"), item)) << "\"090\" and \"90\" are two situations";

    // a new show forgets every pair
    pares.limpa();
    EXPECT_FALSE(pares.contem(QStringLiteral("valor_total")));
}
