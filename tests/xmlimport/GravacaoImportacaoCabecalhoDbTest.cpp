// The import's save over the database, the invoice header (freight type, columns, service
// categories and values) and its links (return reports, the financial rule, animal orders, a failing
// link rolling everything back).
// The suite GravacaoImportacaoDb runs on both backends through GravacaoImportacaoItensDbTest.cpp.
#include "GravacaoImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// ---------------------------------------------------------------------------------------------
// The header

TEST_P(GravacaoImportacaoDb, theFreightTypeFollowsModFrete)
{
    // The first pair fixes the element type, which lets the others be written with bare braces.
    // Only modFrete 0 gives "C"; 1, 2 and 9 all give "F".
    for (const auto& [modFrete, tipo] : {std::pair{"0", "C"}, {"1", "F"}, {"2", "F"}, {"9", "F"}}) {
        SCOPED_TRACE(modFrete);
        // Each round saves a document with the same access key, and an invoice already holding
        // that key would be refused. The items go before the header they belong to.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.transp = QStringLiteral("<transp><modFrete>%1</modFrete></transp>").arg(QLatin1String(modFrete));
        prepara(nfeTeste(p));
        escreveItens({{}});
        // Stands in for the person at the screen during the save, with a fresh script in each
        // round.
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(cabecalho("TIPO_FRETE").toString(), QLatin1String(tipo));
    }
}

TEST_P(GravacaoImportacaoDb, theHeaderColumns)
{
    // The invoice's model is found by its code: '55' must lead to the id 3, a value that cannot be
    // confused with the code itself.
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (3, '55', 'NF-e')");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    // The state holds the key with the "NFe" prefix of the Id attribute; the column must receive
    // the bare 44 digits.
    m.estado.ChaveAcessoNFe = QStringLiteral("NFe") + kChaveNFeTeste;
    // Discounts, freight and weight are emptied to show that a missing text is written as 0 and
    // not as null.
    m.estado.Descontos.clear();
    m.estado.ValorFrete.clear();
    m.estado.PesoBruto.clear();
    // A municipality with no CIDADE row inserted here, so the origin stays null instead of
    // stopping the save.
    m.estado.cMunicipioOrigem = QStringLiteral("9999999");
    // Zero stands for no transport mode chosen and must reach the column as null, not as 0.
    m.estado.vIdModalidadeTransporte = 0;
    // The contract and its due date are filled in the panel, yet for this invoice both columns
    // must stay null: a filled panel is not enough to link a contract.
    m.paineis().contrato.edtContrato = QStringLiteral("7");
    m.paineis().contrato.edtDataVencimento = QDate(2024, 4, 1);
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(cabecalho("CHAVE_ACESSO_NFE").toString(), kChaveNFeTeste);
    EXPECT_EQ(cabecalho("ESPECIE").toString(), QStringLiteral("NFe"));
    EXPECT_EQ(cabecalho("CODIGO_FORNECEDOR").toDouble(), 10);
    EXPECT_TRUE(cabecalho("CODIGO_CLIENTE").isNull());
    for (const char* c : {"DESCONTOS", "FRETE", "PESO_BRUTO", "BASE_ICMS", "VALOR_TRANSFERIDO"}) {
        SCOPED_TRACE(c);
        // The null check is needed beside the value, because a null variant converts to 0 and
        // would pass the second line alone.
        EXPECT_FALSE(cabecalho(c).isNull());
        EXPECT_EQ(cabecalho(c).toDouble(), 0);
    }
    // Category 4 is not a service category, so the 1000 counts as products and the service value
    // stays 0. The service test below has them the other way round.
    EXPECT_EQ(cabecalho("VALOR_TOTAL").toDouble(), 1000);
    EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 1000);
    EXPECT_EQ(cabecalho("VALOR_SERVICO").toDouble(), 0);
    EXPECT_EQ(cabecalho("ID_MODELO_DOCUMENTO_EFD").toDouble(), 3);
    EXPECT_TRUE(cabecalho("ORIGEM_FRETE").isNull());
    EXPECT_TRUE(cabecalho("ID_MODALIDADE_TRANSPORTE").isNull());
    EXPECT_TRUE(cabecalho("ID_CONTRATO").isNull());
    EXPECT_TRUE(cabecalho("VENCIMENTO_PARCELA").isNull());
    EXPECT_TRUE(cabecalho("CODIGO_TIPO_LIGACAO").isNull());
    EXPECT_EQ(cabecalho("USUARIO").toString().isEmpty(), false);
    EXPECT_EQ(cabecalho("IMPORTADA").toDouble(), 1);
    EXPECT_EQ(cabecalho("SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(cabecalho("SEQUENCIAL_CATEGORIA_ENTRADA").toDouble(), 4);
    // A global set by the save, not a column, which tells the rest of the program that the import
    // produced an invoice.
    EXPECT_TRUE(vNotaGeradaImportacaoXML);
}

TEST_P(GravacaoImportacaoDb, aServiceCategoryAndTheUtilityBillsModels)
{
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (8, '06', 'Energia')");
    // The connection type and the voltage group come from this row of the company's parameters,
    // not from the document; 2 and 3 differ so that swapped columns would show.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO) VALUES (1, 2, 3)");
    // Category 7 is a service category: the whole 1000 goes to VALOR_SERVICO and TOTAL_PRODUTOS
    // becomes 0.
    MotorImportacaoXml& m = prepara(nfeTeste(), QStringLiteral("NFE"), 7);
    escreveItens({{}});
    // Set after the loading, so an ordinary NF-e reaches the save as model 06 without a document
    // of that model being needed. The header then gets "NF" as its species, while the parameters'
    // two codes are copied in, which the header of a plain NF-e leaves null.
    m.estado.Especie = QStringLiteral("06");
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 0);
    EXPECT_EQ(cabecalho("VALOR_SERVICO").toDouble(), 1000);
    EXPECT_EQ(cabecalho("ESPECIE").toString(), QStringLiteral("NF"));
    EXPECT_EQ(cabecalho("CODIGO_TIPO_LIGACAO").toDouble(), 2);
    EXPECT_EQ(cabecalho("CODIGO_GRUPO_TENSAO").toDouble(), 3);
}

TEST_P(GravacaoImportacaoDb, aCteOfAServiceCategoryWritesItsServiceValue)
{
    // Only the origin's municipality is registered. The document's 3550308 leads to the city 40,
    // while the destination 5002704 has no row and must come out null without an error.
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (40, 'São Paulo', 3550308)");
    MotorImportacaoXml& m = prepara(cteTeste(), QStringLiteral("CTE"), 7);
    // The document is asked for as "CTE" and the fixture must end with "CTe"; stopping here avoids
    // header failures that would only be consequences.
    ASSERT_EQ(tipo_, QStringLiteral("CTe"));
    // The item repeats the document's 100.01 and turns the supplier's CFOP 5353 into the entry's
    // 2353.
    escreveItens({{{"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"}, {"CfopPara", "2353"}}});
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(cabecalho("TIPO_FRETE").toString(), QStringLiteral("C"));
    EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 0);
    // The expected value is read from the engine's state with the save's own number conversion, so
    // the check ties the column to what was loaded and not to a literal.
    EXPECT_DOUBLE_EQ(cabecalho("VALOR_SERVICO").toDouble(), db::convert::toFloat(GravacaoImportacao::numeroTextoXml(m.estado.valorServico)));
    EXPECT_EQ(cabecalho("ORIGEM_FRETE").toDouble(), 40);
    EXPECT_TRUE(cabecalho("DESTINO_FRETE").isNull());
    // A CT-e's item takes the header total as its IPI and ICMS base.
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), cabecalho("VALOR_TOTAL").toDouble());
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_IPI").toDouble(), cabecalho("VALOR_TOTAL").toDouble());
}

// The service value: by the category (third generation) or by the document's kind (second).
TEST_P(GravacaoImportacaoDb, theServiceValueByCategoryOrByDocumentKind)
{
    // The reference member binds to the generation object itself, and its address goes to the
    // fixture in each round. The deciding row is the second generation with category 4: the
    // category says products, yet a CT-e is still written as a service.
    const struct {
        const GeracaoImportacao& geracao;
        int categoria;   // 7 is a service category, 4 is not
        bool servico;    // VALOR_SERVICO written, TOTAL_PRODUTOS 0
        const char* cfopPara;   // the second generation limits a CT-e's CFOP by its first digit too
    } casos[] = {
        {terceiraGeracao(), 4, false, "2353"},
        {terceiraGeracao(), 7, true, "2353"},
        {segundaGeracao(), 4, true, "1353"},
        {segundaGeracao(), 7, true, "1353"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao.nomeFormulario().toStdString() + " " + std::to_string(c.categoria));
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        geracao_ = &c.geracao;
        MotorImportacaoXml& m = prepara(cteTeste(), QStringLiteral("CTE"), c.categoria);
        // The target CFOP changes with the generation, 2353 for the third and 1353 for the second;
        // otherwise the second would refuse the item before the service value could be examined.
        escreveItens({{{"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"}, {"CfopPara", c.cfopPara}}});
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        const double servico = db::convert::toFloat(GravacaoImportacao::numeroTextoXml(m.estado.valorServico));
        // Without this guard a service value of 0 would make the rows with and without a service
        // indistinguishable.
        ASSERT_NE(servico, 0);
        EXPECT_DOUBLE_EQ(cabecalho("VALOR_SERVICO").toDouble(), c.servico ? servico : 0);
        // TOTAL_PRODUTOS is held to 0 just for the service rows; the row left out makes no claim
        // about it.
        if (c.servico) {
            EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Links

TEST_P(GravacaoImportacaoDb, returnReportsAndTheFinancialRule)
{
    // Report 1 is a return (D) tied to order 50, whose charge kind is of type CT. Report 2 has the
    // operation R and no order, and is there to be passed over.
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Cartão', 'CT')");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (50, 1)");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO) VALUES (1, 50, 'D')");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO) VALUES (2, 'R')");
    for (const bool visivel : {false, true}) {
        SCOPED_TRACE(visivel);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // The reports outlive the deleted invoices, so the link from the first round is removed;
        // otherwise the second would start with report 1 already taken.
        exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = NULL, NOTA_ENTRADA = 0");
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        // Turns on the step that links the reports; the rows put in the memory table below are
        // what it works through.
        m.estado.solicita_boletim_ocorrencia = 1;
        // Visibility of the financial rule's group decides whether the rule is written: hidden,
        // the header column stays null.
        m.tela.paineis.GRB_RegraFinanceira = visivel;
        db::MemDataset& bo = m.tabelas.RxMemoryBO;
        // Both reports are offered to the save, so leaving out the second is the save's decision.
        // A row counts only once it is posted.
        for (double id : {1.0, 2.0}) {
            bo.append();
            bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setAsFloat(id);
            bo.post();
        }
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        const double nota = cabecalho("SEQUENCIAL_NOTA_ENTRADA").toDouble();
        EXPECT_EQ(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 1").toDouble(), nota);
        EXPECT_EQ(valor("SELECT NOTA_ENTRADA FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 1").toDouble(), 1);
        // A report of operation "R" is left alone, without error.
        EXPECT_TRUE(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 2").isNull());
        if (visivel) {
            // This "R" is the financial rule and has nothing to do with the "R" in a report's
            // OPERACAO. The save also shows it in the panel and locks the choice.
            EXPECT_EQ(cabecalho("REGRA_FINANCEIRA_DEVOLUCAO").toString(), QStringLiteral("R"));
            EXPECT_FALSE(m.gravacao().regraFinanceiraHabilitada);
            EXPECT_EQ(m.paineis().contrato.regraFinanceira, QStringLiteral("R"));
        } else {
            EXPECT_TRUE(cabecalho("REGRA_FINANCEIRA_DEVOLUCAO").isNull());
        }
    }
}

TEST_P(GravacaoImportacaoDb, theAnimalOrdersAreLinkedToTheInvoice)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    // The count switches the linking on; the orders themselves come from the memory table.
    m.estado.ordem_compra_animais = 1;
    db::MemDataset& ordens = m.tabelas.RxMemoryOcAnimais;
    // Two orders, so that a link made only for the current row would be noticed.
    for (double id : {31.0, 32.0}) {
        ordens.append();
        ordens.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(id);
        ordens.post();
    }
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    const double nota = cabecalho("SEQUENCIAL_NOTA_ENTRADA").toDouble();
    // The key is a double; format 'f' with no decimals writes it in full, where the default format
    // would turn 1234567 into 1.23457e+06. The ORDER BY keeps the comparison independent of the
    // order in which the database returns the rows.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_ORDEM_COMPRA_GADO FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                    " ORDER BY ID_ORDEM_COMPRA_GADO")
                         .arg(nota, 0, 'f', 0)),
              (QStringList{QStringLiteral("31"), QStringLiteral("32")}));
}

TEST_P(GravacaoImportacaoDb, aFailingLinkRollsEverythingBack)
{
    // A return report that would be linked normally, so the only cause of failure is the fault
    // armed below.
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO) VALUES (1, 'D')");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.estado.solicita_boletim_ocorrencia = 1;
    db::MemDataset& bo = m.tabelas.RxMemoryBO;
    bo.append();
    bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setAsFloat(1);
    bo.post();
    // A handle to the named database the save works on, so that the fault hits the save's own
    // statements.
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    // The report's link is the first statement of its step.
    m.gravacao().observa = [&](const QString& passo, int) {
        // Armed when the save announces this step and not earlier: the count of 1 then falls on
        // the report's link, and the statements before it run normally.
        if (passo == QLatin1String("boletins"))
            db::StatementFaults::arm(d, 1);
    };
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    // Disarmed before the queries below, which would otherwise meet the fault themselves if the
    // step had never been reached.
    db::StatementFaults::disarm(d);
    // Only the beginning is compared, since the failing statement's own message may follow. The
    // gap between the two dashes is part of the text.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao importar nota 123 -  - Operação não realizada! Problemas ao adicionar o B.O.!")))
        << erro.toStdString();
    // The invoice had to exist for a report to be linked to it, so a count of 0 proves the
    // rollback and not merely an early stop.
    EXPECT_EQ(notas(), 0);
    EXPECT_TRUE(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV").isNull());
}

} // namespace
} // namespace kavro::test
