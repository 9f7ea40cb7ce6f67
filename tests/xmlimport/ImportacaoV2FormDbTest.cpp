// The second generation's form offscreen, driven as the batch CT-e import drives it: its caption and
// screen, and a CT-e of three components mapped to three lines with this generation's
// policy.
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/rules/IRegrasImpostoEntrada.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QDialog>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

class ImportacaoV2FormDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Fretes')");
    }
};

TEST_P(ImportacaoV2FormDb, loteCTeDeTresComponentesDaTresLinhas)
{
    ui::ScopedScriptedDialogs dialogos;
    vImportacaoMultiCTe = true;
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> f = criaImportacaoV2(nullptr);
    auto* v2 = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(f.get());
    ASSERT_NE(v2, nullptr);
    // This generation's creation keeps the batch flag.
    EXPECT_TRUE(vImportacaoMultiCTe);
    EXPECT_EQ(f->form().windowTitle(), QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"));
    EXPECT_EQ(f->form().objectName(), QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo"));
    for (const char* g : {"grpBoletimOcorrencia", "grpOrdemCompraAnimais", "grpContratoDespesas"})
        EXPECT_TRUE(f->form().findChild<QGroupBox*>(QLatin1String(g))->isHidden()) << g;

    f->CodigoEmpresa = 1;
    f->nChaveAcesso = kChaveCTeTeste;
    f->nEspecie = QStringLiteral("CTE");
    QString cte = cteTeste();
    cte.replace(QStringLiteral("<Comp><xNome>FRETE</xNome><vComp>90.00</vComp></Comp>"),
                QStringLiteral("<Comp><xNome>FPESO</xNome><vComp>117.78</vComp></Comp><Comp><xNome>FVALOR</xNome><vComp>4.24</vComp></Comp>"
                               "<Comp><xNome>PEDAGIO</xNome><vComp>13.11</vComp></Comp>"));
    f->setXml(cte);
    f->ExecutaWS(QStringLiteral("CTE"));
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("33444555000181"));
    f->FormShow(nullptr);
    f->setDataEmissao(QDate(2024, 3, 5));
    f->setDataEntrada(QDate(2024, 3, 5));
    f->setCategoriaEntrada(QStringLiteral("4"));
    f->edt_CategoriaEntradaExit(nullptr);
    db::MemDataset& itens = v2->motor().tabelas.RxMemoryData;
    QStringList linhas;
    for (itens.first(); !itens.eof(); itens.next())
        linhas << itens.fieldByName(QStringLiteral("ProdutoDescricao")).asString();
    EXPECT_EQ(linhas.join(QLatin1Char(',')), QStringLiteral("FPESO,FVALOR,PEDAGIO"));
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos_V2_Novo::vTipoDocumentoXML, QStringLiteral("CTe"));
    vImportacaoMultiCTe = false;
}

KAVRO_DB_TEST_SUITE(ImportacaoV2FormDb);

} // namespace
} // namespace kavro::test
