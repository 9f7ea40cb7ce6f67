// The item's save on the invoice world with no form at all: an item of the demo's first invoice
// written through GravacaoItemEntrada, and each refusal with its message, the row left in insert
// state and nothing written.
#include "MundoNotaEntrada.h"
#include "core/CoreDbTest.h"
#include "inbound/itens/GravacaoItemEntrada.h"
#include "inbound/itens/ItensNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using Valores = std::initializer_list<std::pair<const char*, QVariant>>;

class GravacaoItemSemTelaDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        MundoNotaEntrada::instala(db());
        MundoNotaEntrada::abreNota(nota);
        inbound::montaItensNotaEntrada(itens, atualizacao);
        itens.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(MundoNotaEntrada::kNota);
        itens.open();
        // category 2 moves stock, as the editor keeps it
        editor.Estoque = 1;
    }

    // A new item of the invoice with its initial values and the feed line of the demo's invoice:
    // 10.000 KG at 4,64205, CFOP 2101 with its credits, ICMS "090", IPI "49", PIS/COFINS "98".
    void novoItem(Valores alteracoes = {})
    {
        itens.append();
        inbound::GravacaoItemEntrada(itens, nota, editor).valoresIniciais();
        const Valores linha = {{"CODIGO_MATERIAL", MundoNotaEntrada::kMaterial},
                               {"CODIGO_ALMOXARIFADO", MundoNotaEntrada::kAlmoxarifado},
                               {"QUANTIDADE_UND", 10000},
                               {"QUANTIDADE_CONVERSAO", 10000},
                               {"UNIDADE_ENTRADA", QStringLiteral("KG")},
                               {"VALOR_UNITARIO_ITEM", 4.64205},
                               {"VALOR_UNITARIO", 4.64205},
                               {"VALOR_MERCADORIA", 46420.50},
                               {"VALOR_TOTAL", 46420.50},
                               {"CODIGO_NATUREZA_OPERACAO", MundoNotaEntrada::kCfop},
                               {"CODIGO_BASE_CREDITO", 1},
                               {"CODIGO_TIPO_CREDITO", 101},
                               {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("090")},
                               {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("49")},
                               {"SITUACAO_TRIBUTARIA_PIS", QStringLiteral("98")}};
        for (const auto& valores : {linha, alteracoes})
            for (const auto& [c, v] : valores)
                itens.fieldByName(QString::fromLatin1(c)).setValue(v);
    }
    QStringList itensGravados() const
    {
        return linhas(QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, UTILIZACAO, SITUACAO_TRIBUTARIA_COFINS"
                                     " FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                          .arg(MundoNotaEntrada::kNota));
    }

    db::Query nota{QStringLiteral("Data_Base")};
    db::Query itens{QStringLiteral("Data_Base")};
    db::UpdateSQL atualizacao;
    inbound::IEditorItensNota editor;
    ui::ScopedScriptedDialogs dialogos;
};

TEST_P(GravacaoItemSemTelaDb, TheDemosFeedLineIsWrittenInOneSave)
{
    novoItem();
    EXPECT_FALSE(inbound::GravacaoItemEntrada(itens, nota, editor).grava().has_value());
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join('\n').toStdString();
    EXPECT_EQ(itens.state(), db::DatasetState::Browse);
    EXPECT_FALSE(itens.updatesPending());
    // the usage defaults to "C", COFINS follows PIS, the stock quantity stays the one typed
    EXPECT_EQ(itensGravados(), QStringList{"14002|9854|10000|C|98"});
    EXPECT_EQ(itens.fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString(), QStringLiteral("Almoxarifado do Frigorífico"));
}

TEST_P(GravacaoItemSemTelaDb, EachRefusalSaysWhyAndWritesNothing)
{
    struct Caso {
        const char* caso;
        Valores valores;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"no quantity", {{"QUANTIDADE_UND", 0}, {"QUANTIDADE_CONVERSAO", 0}},
         "A quantidade do item deve ser maior que zero! Por favor verifique!"},
        {"no stock quantity", {{"QUANTIDADE_UND", 0}},
         "Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de conversão(Cadastro do "
         "Material) da unidade de medida informada!"},
        {"a CFOP the plant does not have", {{"CODIGO_NATUREZA_OPERACAO", 5101}},
         "É necessário informar um CFOP válido! Por favor verifique!"},
        {"deferral above 100", {{"ICMS_DIFERIDO", 100.5}},
         "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {"deferral below 0", {{"ICMS_DIFERIDO", -1}},
         "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
        {"cleared abroad", {{"UF_DESEMBARACO", QStringLiteral("EX")}}, "UF do desembaraço deve ser diferente de EX!"},
        {"negative unit cost", {{"VALOR_UNITARIO", -0.01}},
         "O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do item não está maior que o "
         "Total de Produtos/Serviços!"},
        {"books' observation without the supplier's ICMS", {{"IMPRIME_OBS_LIVROS", 1}},
         "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao ICMS da nota do "
         "fornecedor!"},
        {"a storeroom of no company of the material", {{"CODIGO_ALMOXARIFADO", 9999}},
         "ATENÇÃO: O almoxarifado 9999 não pertence a empresa 1, ou não pertence ao material 14002! Por favor, verifique! "},
        {"an import by order without its intermediary", {{"IMPORT_TIPO_INTERMEDIADOR", 2}},
         "Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.clear();
        novoItem(c.valores);
        const auto recusa = inbound::GravacaoItemEntrada(itens, nota, editor).grava();
        ASSERT_TRUE(recusa.has_value());
        // the box as a form shows it (none for a check that showed its own message)
        inbound::mostraRecusaItem(*recusa);
        EXPECT_EQ(dialogos.texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(itens.state(), db::DatasetState::Insert) << "the row stays as typed";
        EXPECT_TRUE(itensGravados().isEmpty());
        itens.cancel();
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(GravacaoItemSemTelaDb);

} // namespace kavro::test
