// The demo rows of the service manager's documents: the tannery's authorised NF-e with two billing
// addresses, the one with reader items, the return left out of the documents while its parameter is 0.
#include "BancoDemoTeste.h"
#include "GerenciadorNativoTeste.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/rotas/servico/EmailServicoEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class DemoDocumentosServicoDb : public BancoDemoDb {
protected:
    int empresaDemo() const override { return 6; }
};

TEST_P(DemoDocumentosServicoDb, TheTannerysAuthorisedNFeTheirAddressesReaderItemsAndReturn)
{
    EXPECT_EQ(edoc::enderecosEmailServico(1002),
              (QStringList{"contabilidade@josecarlos.demo.local", "faturamento@josecarlos.demo.local"}));
    auto selecao = selecaoNFeTeste(db(), {9600, 9601, 9602});
    ASSERT_EQ(selecao->recordCount(), 3);
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        const int id = selecao->fieldByName("id_nota_fiscal").asInteger();
        EXPECT_EQ(selecao->fieldByName("situacao").asString(), "A") << id;
        EXPECT_EQ(selecao->fieldByName("qtd_itens_leitor").asInteger(), id == 9600 ? 1 : 0) << id;
        EXPECT_EQ(selecao->fieldByName("origem").asString(), id == 9602 ? "DE" : "F") << id;
        EXPECT_EQ(selecao->fieldByName("chave_acesso").asString().size(), 44) << id;
    }
    EXPECT_FALSE(edoc::AcompanhamentosEdocNativo::geraBoletoDevolucao(6));
}

KAVRO_DB_TEST_SUITE(DemoDocumentosServicoDb);

} // namespace
} // namespace kavro::test
