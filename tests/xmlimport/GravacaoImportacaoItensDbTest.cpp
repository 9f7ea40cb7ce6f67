// The import's save over the database: the checks before writing, the refusals inside the unit of
// work, the invoice header and its links, the aggregated items with their taxes, the mapping
// memories, the cost objects and delivered orders, and the unit of work itself.
#include "GravacaoImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "support/Fixtures.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

// Failures print the texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// ---------------------------------------------------------------------------------------------
// Checks before the unit

TEST_P(GravacaoImportacaoDb, thePreChecksStopWithTheirTextAndFocusBeforeAnythingIsWritten)
{
    struct Caso {
        const char* nome;
        std::function<void(MotorImportacaoXml&)> altera;
        QString texto;   // empty: the save goes through
        QString foco;
    };
    const std::vector<Caso> casos = {
        {"entry date today", [](MotorImportacaoXml&) {}, {}, {}},
        {"entry date tomorrow", [](MotorImportacaoXml& m) { m.tela.dataEntrada = QDate(2024, 3, 11); },
         QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual."), QStringLiteral("edt_Data")},
        {"no entry date", [](MotorImportacaoXml& m) { m.tela.dataEntrada = QDate(); },
         QStringLiteral("Operação não realizada! Data Entrada deve ser informada"), QStringLiteral("edt_Data")},
        {"no emission date", [](MotorImportacaoXml& m) { m.tela.dataEmissao = QDate(); },
         QStringLiteral("Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada."),
         QStringLiteral("edt_DataEmi")},
        {"category 0", [](MotorImportacaoXml& m) { m.tela.categoriaEntrada = QStringLiteral("0"); },
         QStringLiteral("Operação não realizada! Categoria de Entrada deve ser informada."), QStringLiteral("edt_CategoriaEntrada")},
        {"order demanded",
         [this](MotorImportacaoXml& m) {
             exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
             m.tela.paineis.gbOrdemCompra = true;
         },
         QStringLiteral("Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é Obrigatório."), {}},
        {"contract 0",
         [](MotorImportacaoXml& m) {
             m.estado.contrato_despesa = 1;
             m.paineis().contrato.edtContrato = QStringLiteral("abc");
         },
         QStringLiteral("Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é Obrigatório."), {}},
        {"due date before entry",
         [](MotorImportacaoXml& m) {
             m.estado.contrato_despesa = 1;
             m.paineis().contrato.edtContrato = QStringLiteral("7");
             m.paineis().contrato.edtDataVencimento = QDate(2024, 3, 9);
         },
         QStringLiteral("Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato"),
         {}},
        {"due date equal to entry",
         [](MotorImportacaoXml& m) {
             m.estado.contrato_despesa = 1;
             m.paineis().contrato.edtContrato = QStringLiteral("7");
             m.paineis().contrato.edtDataVencimento = QDate(2024, 3, 10);
         },
         {}, {}},
        {"animal order demanded", [](MotorImportacaoXml& m) { m.estado.ordem_compra_animais = 1; },
         QStringLiteral("Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria Informada é Obrigatório."), {}},
        {"return report demanded", [](MotorImportacaoXml& m) { m.estado.solicita_boletim_ocorrencia = 1; },
         QStringLiteral("Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada é Obrigatório."), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0");
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        c.altera(m);
        ui::ScopedScriptedDialogs dialogos;
        bool abortou = false;
        try {
            m.gravacao().grava();
        } catch (const Abort&) {
            abortou = true;
        }
        if (c.texto.isEmpty()) {
            EXPECT_FALSE(abortou);
            EXPECT_EQ(notas(), 1);
            continue;
        }
        EXPECT_TRUE(abortou);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Informação ::."));
        EXPECT_EQ(m.gravacao().controleFocado, c.foco);
        EXPECT_EQ(notas(), 0);
    }
}

// The second generation: its own texts, no panel checks, and its own frame around a failure.
TEST_P(GravacaoImportacaoDb, theSecondGenerationsChecksAndFrame)
{
    geracao_ = &segundaGeracao();
    struct Caso {
        const char* nome;
        std::function<void(MotorImportacaoXml&)> altera;
        QString texto;
        QString foco;
    };
    const std::vector<Caso> casos = {
        {"no entry date", [](MotorImportacaoXml& m) { m.tela.dataEntrada = QDate(); },
         QStringLiteral(" - Operação não realizada! Data Entrada deve ser informada"), QStringLiteral("edt_Data")},
        {"entry date tomorrow", [](MotorImportacaoXml& m) { m.tela.dataEntrada = QDate(2024, 3, 11); },
         QStringLiteral(" - Operação não realizada! Data Entrada não pode ser superior a data atual."), QStringLiteral("edt_Data")},
        {"no emission date", [](MotorImportacaoXml& m) { m.tela.dataEmissao = QDate(); },
         QStringLiteral(" - Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada."),
         QStringLiteral("edt_DataEmi")},
        {"category 0", [](MotorImportacaoXml& m) { m.tela.categoriaEntrada = QStringLiteral("0"); },
         QStringLiteral(" - Operação não realizada! Categoria de Entrada deve ser informada."), QStringLiteral("edt_CategoriaEntrada")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        c.altera(m);
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_THROW(m.gravacao().grava(), Abort);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Informação ::."));
        EXPECT_EQ(m.gravacao().controleFocado, c.foco);
        EXPECT_EQ(notas(), 0);
    }
    // A demanded animal order is no check of this generation: the save reaches its unit, whose
    // failure is framed with the generation's own text.
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.estado.ordem_compra_animais = 1;
    m.gravacao().observa = [](const QString& passo, int) {
        if (passo == QLatin1String("totalTitulos"))
            throw Error(QStringLiteral("falha do passo"));
    };
    ui::ScopedScriptedDialogs dialogos;
    try {
        m.gravacao().grava();
        ADD_FAILURE() << "the save went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\rfalha do passo"));
    }
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(notas(), 0);
}

TEST_P(GravacaoImportacaoDb, aTitleOfAnotherSupplierOnAnyRowAsksFirst)
{
    for (const ui::Button resposta : {ui::Button::No, ui::Button::Yes}) {
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        for (double fornecedor : {10.0, 20.0}) {
            t.append();
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(fornecedor);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(500);
            t.post();
        }
        t.first();   // the current row is the document's own supplier
        ui::ScopedScriptedDialogs dialogos;
        dialogos.answer(resposta);
        const QString erro = [&] {
            try {
                return grava();
            } catch (const Abort&) {
                return QStringLiteral("abort");
            }
        }();
        ASSERT_GE(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Confirmation);
        EXPECT_TRUE(dialogos.shown()[0].text.startsWith(QStringLiteral("O Fornecedor informado no Título a Pagar é diferente")));
        if (resposta == ui::Button::No) {
            EXPECT_EQ(erro, QStringLiteral("abort"));
            ASSERT_EQ(dialogos.shown().size(), 2u);
            EXPECT_EQ(dialogos.shown()[1].text, QStringLiteral("Operação não realizada!"));
            EXPECT_EQ(notas(), 0);
        } else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(notas(), 1);
        }
    }
}

TEST_P(GravacaoImportacaoDb, aCtesReferencesMustBeBookedClosedOrIssued)
{
    const QString chaveEntrada = QStringLiteral("35240399888777000166550020000088881000088882");
    const QString chaveSaida = QStringLiteral("35240399888777000166550020000099991000099993");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, SITUACAO) VALUES (900, 1, 8888, '"
         + chaveEntrada + "', 'A')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CHAVE_ACESSO, CODIGO_EMPRESA) VALUES (77, '" + chaveSaida + "', 1)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ID_NOTA_FISCAL, SITUACAO) VALUES (901, 1, 9999, 77, 'C')");
    struct Caso {
        QString chave;
        QString texto;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("35240399888777000166550020000011111000011110"),
         QStringLiteral("Atenção! Não foi encontrada a Nota de Entrada ou Saída correspondente a Nota informada em \"Documentos Referenciados\"!"
                        "\r\nChave de acesso: 35240399888777000166550020000011111000011110\r\nÉ necessário lança-la primeiro.")},
        {chaveEntrada, QStringLiteral("Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos Referenciados\" não está \"FECHADA\"!"
                                      "\r\nChave de acesso: ")
                           + chaveEntrada + QStringLiteral("\r\nÉ necessário fechar essa nota primeiro.")},
        {chaveSaida, QStringLiteral("Atenção! A Nota de Saida correspondente a Nota informada em \"Documentos Referenciados\" não está \"AUTORIZADA\"!"
                                    "\r\nChave de acesso: ")
                         + chaveSaida + QStringLiteral("\r\nÉ necessário verificar a situação da nota primeiro.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        MotorImportacaoXml& m = prepara();
        tipo_ = QStringLiteral("CTe");
        escreveItens({{}});
        db::MemDataset& docs = m.tabelas.RxMemoryDocRelacionados;
        docs.emptyTable();
        docs.append();
        docs.fieldByName(QStringLiteral("chaveacesso")).setAsString(c.chave);
        docs.post();
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_THROW(m.gravacao().verificacoesPrevias(), Abort);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        // An NF-e does not look at its references.
        tipo_ = QStringLiteral("NFe");
        EXPECT_NO_THROW(m.gravacao().verificacoesPrevias());
    }
}

// ---------------------------------------------------------------------------------------------
// Refusals inside the unit

TEST_P(GravacaoImportacaoDb, theTitlesTotalIsComparedAtCents)
{
    for (const auto& [total, passa] : {std::pair{100.004, true}, std::pair{100.006, false}}) {
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.vNF = QStringLiteral("100.00");
        MotorImportacaoXml& m = prepara(nfeTeste(p));
        escreveItens({{}});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        t.append();
        t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(m.estado.codFornecNf);
        t.fieldByName(QStringLiteral("Valor")).setAsFloat(total);
        t.post();
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        if (passa) {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(notas(), 1);
        } else {
            EXPECT_EQ(erro, QStringLiteral("Erro ao importar nota 123 - Valor dos Títulos não confere com os itens da nota."));
            EXPECT_EQ(dialogos.shown().back().text, QStringLiteral("Valor dos Títulos não confere com os itens da nota."));
            EXPECT_EQ(notas(), 0);
        }
    }
}

// The second generation compares titles and distribution at whole units (ties to even) and wants
// a CFOP "Para" of four digits.
TEST_P(GravacaoImportacaoDb, theSecondGenerationComparesAtWholeUnits)
{
    geracao_ = &segundaGeracao();
    struct Caso {
        const char* nome;
        double titulos;        // 0: no title row
        double distribuicao;   // 0: no direct application
        const char* cfopPara;
        QString parada;        // the box's text, empty when the save goes through
    };
    const QString titulos = QStringLiteral(" - Valor dos Títulos não confere com os itens da nota.");
    const QString distribuicao = QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:100");
    const Caso casos[] = {
        {"titles 99.60", 99.60, 0, nullptr, {}},
        {"titles 99.40", 99.40, 0, nullptr, titulos},
        {"distribution 100.40", 0, 100.40, nullptr, {}},
        {"distribution 100.60", 0, 100.60, nullptr, distribuicao},
        {"CFOP of three digits", 0, 0, "110", QStringLiteral(" - O Campo CFOP Para 110 não pode ser menor que 4 dígitos.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.vNF = QStringLiteral("100.00");
        MotorImportacaoXml& m = prepara(nfeTeste(p));
        Linha linha = {{"ProdutoValor", 100.0}, {"ProdutoValorLiquido", 100.0}};
        if (c.distribuicao != 0)
            linha.insert(QStringLiteral("AplicacaoDireta"), 1);
        if (c.cfopPara)
            linha.insert(QStringLiteral("CfopPara"), QString::fromLatin1(c.cfopPara));
        escreveItens({linha});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        if (c.titulos != 0) {
            t.append();
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(m.estado.codFornec);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(c.titulos);
            t.post();
        }
        if (c.distribuicao != 0) {
            db::MemDataset& d = m.tabelas.RxMDistribuicaoCusto;
            d.emptyTable();
            d.append();
            d.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("100"));
            d.fieldByName(QStringLiteral("Valor")).setAsFloat(c.distribuicao);
            d.post();
        }
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        if (c.parada.isEmpty()) {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(notas(), 1);
        } else {
            EXPECT_EQ(erro, QStringLiteral("Importação não realizada!\r\r") + c.parada);
            ASSERT_FALSE(dialogos.shown().empty());
            EXPECT_EQ(dialogos.shown().back().text, c.parada);
            EXPECT_EQ(notas(), 0);
        }
    }
}

TEST_P(GravacaoImportacaoDb, aDistributionBelowTheItemsStopsWithTheDistributionError)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"ProdutoValor", 100.0}, {"ProdutoValorLiquido", 100.0}, {"AplicacaoDireta", 1}}});
    db::MemDataset& d = m.tabelas.RxMDistribuicaoCusto;
    d.emptyTable();
    d.append();
    d.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("100"));
    d.fieldByName(QStringLiteral("Valor")).setAsFloat(99.999999);
    d.post();
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Valor da Distribuição Financeira 99.999999 não confere com os itens da nota. Item:100 = 100"));
    EXPECT_EQ(notas(), 0);
}

TEST_P(GravacaoImportacaoDb, theEntityMustBeAClientOfAReturnAndActive)
{
    {
        MotorImportacaoXml& m = prepara(nfeTeste(), QStringLiteral("NFE"), 6);
        escreveItens({{}});
        (void)m;
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        EXPECT_EQ(notas(), 0);
    }
    exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 5");
    prepara();
    escreveItens({{}});
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
                                      "Entidades!"));
    EXPECT_EQ(notas(), 0);
}

// ---------------------------------------------------------------------------------------------
// The header

TEST_P(GravacaoImportacaoDb, theFreightTypeFollowsModFrete)
{
    for (const auto& [modFrete, tipo] : {std::pair{"0", "C"}, {"1", "F"}, {"2", "F"}, {"9", "F"}}) {
        SCOPED_TRACE(modFrete);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.transp = QStringLiteral("<transp><modFrete>%1</modFrete></transp>").arg(QLatin1String(modFrete));
        prepara(nfeTeste(p));
        escreveItens({{}});
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(cabecalho("TIPO_FRETE").toString(), QLatin1String(tipo));
    }
}

TEST_P(GravacaoImportacaoDb, theHeaderColumns)
{
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (3, '55', 'NF-e')");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.estado.ChaveAcessoNFe = QStringLiteral("NFe") + kChaveNFeTeste;
    m.estado.Descontos.clear();
    m.estado.ValorFrete.clear();
    m.estado.PesoBruto.clear();
    m.estado.cMunicipioOrigem = QStringLiteral("9999999");
    m.estado.vIdModalidadeTransporte = 0;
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
        EXPECT_FALSE(cabecalho(c).isNull());
        EXPECT_EQ(cabecalho(c).toDouble(), 0);
    }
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
    EXPECT_TRUE(vNotaGeradaImportacaoXML);
}

TEST_P(GravacaoImportacaoDb, aServiceCategoryAndTheUtilityBillsModels)
{
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (8, '06', 'Energia')");
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO) VALUES (1, 2, 3)");
    MotorImportacaoXml& m = prepara(nfeTeste(), QStringLiteral("NFE"), 7);
    escreveItens({{}});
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
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (40, 'São Paulo', 3550308)");
    MotorImportacaoXml& m = prepara(cteTeste(), QStringLiteral("CTE"), 7);
    ASSERT_EQ(tipo_, QStringLiteral("CTe"));
    escreveItens({{{"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"}, {"CfopPara", "2353"}}});
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(cabecalho("TIPO_FRETE").toString(), QStringLiteral("C"));
    EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 0);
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
        escreveItens({{{"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"}, {"CfopPara", c.cfopPara}}});
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        const double servico = db::convert::toFloat(GravacaoImportacao::numeroTextoXml(m.estado.valorServico));
        ASSERT_NE(servico, 0);
        EXPECT_DOUBLE_EQ(cabecalho("VALOR_SERVICO").toDouble(), c.servico ? servico : 0);
        if (c.servico) {
            EXPECT_EQ(cabecalho("TOTAL_PRODUTOS").toDouble(), 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Links

TEST_P(GravacaoImportacaoDb, returnReportsAndTheFinancialRule)
{
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Cartão', 'CT')");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (50, 1)");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO) VALUES (1, 50, 'D')");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO) VALUES (2, 'R')");
    for (const bool visivel : {false, true}) {
        SCOPED_TRACE(visivel);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = NULL, NOTA_ENTRADA = 0");
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        m.estado.solicita_boletim_ocorrencia = 1;
        m.tela.paineis.GRB_RegraFinanceira = visivel;
        db::MemDataset& bo = m.tabelas.RxMemoryBO;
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
    m.estado.ordem_compra_animais = 1;
    db::MemDataset& ordens = m.tabelas.RxMemoryOcAnimais;
    for (double id : {31.0, 32.0}) {
        ordens.append();
        ordens.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(id);
        ordens.post();
    }
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    const double nota = cabecalho("SEQUENCIAL_NOTA_ENTRADA").toDouble();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_ORDEM_COMPRA_GADO FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                    " ORDER BY ID_ORDEM_COMPRA_GADO")
                         .arg(nota, 0, 'f', 0)),
              (QStringList{QStringLiteral("31"), QStringLiteral("32")}));
}

TEST_P(GravacaoImportacaoDb, aFailingLinkRollsEverythingBack)
{
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO) VALUES (1, 'D')");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.estado.solicita_boletim_ocorrencia = 1;
    db::MemDataset& bo = m.tabelas.RxMemoryBO;
    bo.append();
    bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setAsFloat(1);
    bo.post();
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    // The report's link is the first statement of its step.
    m.gravacao().observa = [&](const QString& passo, int) {
        if (passo == QLatin1String("boletins"))
            db::StatementFaults::arm(d, 1);
    };
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    db::StatementFaults::disarm(d);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao importar nota 123 -  - Operação não realizada! Problemas ao adicionar o B.O.!")))
        << erro.toStdString();
    EXPECT_EQ(notas(), 0);
    EXPECT_TRUE(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV").isNull());
}

// ---------------------------------------------------------------------------------------------
// Items and memories

TEST_P(GravacaoImportacaoDb, rowsOfOneMaterialBecomeOneItem)
{
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        int itens;
        double quantidade;   // of the first item
        double valor;
        double frete;
    };
    const std::vector<Caso> casos = {
        {"2, 3 and 5", {{{"ProdutoQtde", 2}, {"QuantidadeConvertida", 2}, {"ProdutoValor", 20.0}, {"ValorFrete", 1.0}},
                        {{"ProdutoQtde", 3}, {"QuantidadeConvertida", 3}, {"ProdutoValor", 30.0}, {"ValorFrete", 2.0}},
                        {{"ProdutoQtde", 5}, {"QuantidadeConvertida", 5}, {"ProdutoValor", 50.0}, {"ValorFrete", 4.0}}},
         1, 10, 100, 7},
        {"the third marked", {{{"ProdutoQtde", 2}, {"QuantidadeConvertida", 2}, {"ProdutoValor", 20.0}},
                              {{"ProdutoQtde", 3}, {"QuantidadeConvertida", 3}, {"ProdutoValor", 30.0}},
                              {{"ProdutoQtde", 5}, {"QuantidadeConvertida", 5}, {"ProdutoValor", 50.0}, {"AgruparMaterial", "True"}}},
         1, 5, 100, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        prepara();
        escreveItens(c.linhas);
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(itensGravados(), c.itens);
        EXPECT_EQ(item("QUANTIDADE").toDouble(), c.quantidade);
        EXPECT_EQ(item("VALOR_MERCADORIA").toDouble(), c.valor);
        EXPECT_EQ(item("VALOR_FRETE").toDouble(), c.frete);
    }
}

TEST_P(GravacaoImportacaoDb, twoRemittanceNotesGiveTwoItems)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"SequencialNotaSaida", 71}, {"ProdutoValor", 40.0}}, {{"SequencialNotaSaida", 72}, {"ProdutoValor", 60.0}}});
    m.estado.vRealizaApontamentoRetornoNotaRemessa = 1;
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(itensGravados(), 2);
    EXPECT_EQ(item("VALOR_MERCADORIA", QStringLiteral("SEQUENCIAL_NOTA_SAIDA = 72")).toDouble(), 60);
}

TEST_P(GravacaoImportacaoDb, theMappingMemories)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR, UNIDADE_DEFAULT) VALUES (101, 'SC', 25, 1)");
    exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
         " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '5102', '1101')");
    prepara();
    escreveItens({{{"ProdutoDe", "ABC"}, {"IcmsDe", ""}, {"IpiDe", "2"}, {"IpiPara", "2"}, {"CofinsDe", ""}},
            {{"ProdutoDe", "X-77"}, {"ProdutoPara", "101"}, {"UnidadeMedida", "sc"}, {"FatorConversao", 50}, {"IpiDe", ""}, {"CfopDe", "5101"}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // Supplier codes: as the document writes them (the mapping looks them up so), none without a digit.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.MATERIAL_FORNECEDOR"), 1);
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 101").toString(), QStringLiteral("X-77"));
    // The default unit's factor is kept.
    EXPECT_EQ(valor("SELECT FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = 101 AND UNIDADE = 'SC'").toDouble(), 25);
    EXPECT_EQ(valor("SELECT FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = 100 AND UNIDADE = 'KG'").toDouble(), 1);
    // DE codes: the CFOP updated, ICMS "000", IPI "002" and "049"; no PIS/COFINS row for the empty code.
    EXPECT_EQ(valor("SELECT CODIGO_NATUREZA_OPERACAO_PARA FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO_DE = '5102'").toString(),
              QStringLiteral("1102"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"), 2);
    EXPECT_EQ(valor("SELECT CODIGO_ST_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA WHERE CODIGO_ST_DE = '000'").toString(), QStringLiteral("000"));
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '002'").toString(),
              QStringLiteral("002"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '049'"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_ST_PIS_COFINS"), 1);
    EXPECT_EQ(valor("SELECT CODIGO_ST_PIS_COFINS_DE FROM KAVRO_MAT.DEPARA_ST_PIS_COFINS").toString(), QStringLiteral("01"));
}

TEST_P(GravacaoImportacaoDb, theItemsTaxes)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('050', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('053', 'Não tributada', 3)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
         " VALUES ('73', 'Alíquota zero', 1, 1)");
    prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"ProdutoValor", 100.0}, {"ValorFrete", 10.0}, {"IpiPara", "50"}, {"AliquotaIPI", 10}, {"BaseCalculoIPI", 0}},
            {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IpiPara", "53"}, {"AliquotaIPI", 5}, {"ValorIPI", 7.5}, {"BaseCalculoIPI", 150},
             {"CofinsPara", "73"}, {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"ValorPIS", 3.3}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // Base 0 and rate 10: the computed base (value + freight) and 10 % of it.
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 110);
    EXPECT_DOUBLE_EQ(item("VALOR_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 11);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 10);
    // Not taxed: the document's IPI value with rate and base 0.
    EXPECT_EQ(item("VALOR_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 7.5);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    // PIS/COFINS at zero rate: zeros and no credit.
    for (const char* c : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "CREDITA_PIS", "CREDITA_COFINS"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(item(c, QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    }
    EXPECT_EQ(item("SITUACAO_TRIBUTARIA_PIS", QStringLiteral("CODIGO_MATERIAL = 101")).toString(), QStringLiteral("73"));
    EXPECT_EQ(item("VALOR_TOTAL", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 207.5);
}

TEST_P(GravacaoImportacaoDb, automaticTaxesComputeEachItemsIcmsAndKeepTheFirstRowsRules)
{
    for (const bool automatico : {true, false}) {
        SCOPED_TRACE(automatico);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        MotorImportacaoXml& m = prepara();
        escreveItens({{{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 77}, {"FORMATO_ICMS_ST_RETIDO", 2}},
                {{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 78}, {"FORMATO_ICMS_ST_RETIDO", 3}}});
        m.estado.vImpostoEntradaAutomatico = automatico;
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        ASSERT_EQ(itensGravados(), 1);
        if (automatico) {
            EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 200);
            EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE").toDouble(), 24);
            EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_ICMS").toDouble(), 77);
            EXPECT_EQ(item("FORMATO_ICMS_ST_RETIDO").toDouble(), 2);
            EXPECT_EQ(item("LIBERADO_VALOR_ICMS_NFE").toDouble(), 0);
        } else {
            // The document's own values: its base 0 gives the computed one.
            EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 200);
            EXPECT_TRUE(item("ID_PARAMETRO_IMP_ENT_ICMS").isNull());
            EXPECT_TRUE(item("FORMATO_ICMS_ST_RETIDO").isNull());
            EXPECT_EQ(item("LIBERADO_VALOR_ICMS_NFE").toDouble(), 1);
        }
    }
}

TEST_P(GravacaoImportacaoDb, aRefusedWarehouseStopsWithItsMessageShownOrRaised)
{
    const QString texto = QStringLiteral("ATENÇÃO: O almoxarifado 3 não está permitido para o material/produto 100!\r\n"
                                         "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote);
        prepara();
        escreveItens({{{"CodigoAlmoxarifado", 3}}});
        inbound::vImportacaoMultiCTe = lote;
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 - ") + texto);
        inbound::vImportacaoMultiCTe = false;
        // Interactive: the check's own box first; the batch sees only the error.
        EXPECT_EQ(dialogos.shown().size(), lote ? 0u : 1u);
        EXPECT_EQ(notas(), 0);
    }
}

TEST_P(GravacaoImportacaoDb, aCostRowWithoutWarehouseTakesItsMaterialsItem)
{
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 3101, 'Insumos', 1)");
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"CodigoAlmoxarifado", 1}, {"AplicacaoDireta", 1}, {"ProdutoValorLiquido", 1000.0}},
            {{"ProdutoPara", "101"}, {"CodigoAlmoxarifado", 2}}});
    db::MemDataset& d = m.tabelas.RxMDistribuicaoCusto;
    d.emptyTable();
    d.append();
    d.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("100"));
    d.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(3101);
    d.fieldByName(QStringLiteral("Valor")).setAsFloat(1000);
    d.post();
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    ASSERT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 1);
    // Material 100's warehouse, not the last one of the aggregation (101's).
    EXPECT_EQ(valor("SELECT CODIGO_ALMOXARIFADO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").toDouble(), 1);
    EXPECT_TRUE(valor("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").isNull());
    EXPECT_EQ(valor("SELECT CODIGO_EMPENHO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").toDouble(), 3101);
    EXPECT_EQ(valor("SELECT O.SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O").toDouble(),
              item("SEQUENCIAL_ITEM_ENTRADA", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble());
}

TEST_P(GravacaoImportacaoDb, theDeliveredOrdersOfTheMemo)
{
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (2024, 5, '2024/5', 1, 10)");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.itens().Memo_OrdemCompra = {QStringLiteral("2024/5"), QStringLiteral("2024/6")};
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
    EXPECT_EQ(valor("SELECT NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE").toDouble(), 5);
}

// ---------------------------------------------------------------------------------------------
// One unit of work

TEST_P(GravacaoImportacaoDb, theThirdItemFailingLeavesNothingAndASecondSaveWritesTheSame)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"ProdutoPara", "100"}}, {{"ProdutoPara", "101"}}, {{"ProdutoPara", "102"}}});
    const int antes = m.tabelas.RxMemoryData.recordCount();
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    m.gravacao().observa = [&](const QString& passo, int n) {
        if (passo == QLatin1String("item") && n == 3)
            db::StatementFaults::arm(d, 1);
    };
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    db::StatementFaults::disarm(d);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao importar nota 123 - "))) << erro.toStdString();
    EXPECT_EQ(notas(), 0);
    EXPECT_EQ(itensGravados(), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"), 0);
    EXPECT_EQ(m.tabelas.RxMemoryData.recordCount(), antes);
    EXPECT_EQ(m.tabelas.RxMemoryDataAux.recordCount(), 0);

    m.gravacao().observa = nullptr;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(notas(), 1);
    EXPECT_EQ(itensGravados(), 3);
    // The same key cannot be imported twice.
    const QString repetida = grava();
    EXPECT_TRUE(repetida.startsWith(QStringLiteral("Erro ao importar nota 123 - Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema")))
        << repetida.toStdString();
    EXPECT_EQ(notas(), 1);

    // What the second save wrote is what a clean first save writes.
    const QString colunasNota = QStringLiteral("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, VALOR_TOTAL, TOTAL_PRODUTOS, TIPO_FRETE, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA");
    const QString colunasItens = QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO, BASE_CALCULO_ICMS, BASE_CALCULO_IPI,"
        " VALOR_IPI_NFE, BASE_CALCULO_PIS, CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_IPI FROM KAVRO_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL");
    const QStringList nota = linhas(colunasNota), itensDepois = linhas(colunasItens);
    const QStringList memorias = linhas(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"));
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
    EXPECT_EQ(itensDepois.size(), 3);
}

TEST_P(GravacaoImportacaoDb, insideACallersTransactionTheCallersWorkStaysOpen)
{
    prepara();
    escreveItens({{}});
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    ui::ScopedScriptedDialogs dialogos;
    {
        db::Transaction chamador(d);
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (90, 'Do chamador')");
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(notas(), 1);
        chamador.rollback();
    }
    // Neither committed by the save nor kept: the caller's rollback took both.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 90"), 0);
    EXPECT_EQ(notas(), 0);
    {
        db::Transaction chamador(d);
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (91, 'Do chamador')");
        exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 5");
        EXPECT_FALSE(grava().isEmpty());
        // The failed save did not roll the caller's row back.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 91"), 1);
        chamador.commit();
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 91"), 1);
}

TEST_P(GravacaoImportacaoDb, aKeyTheWorkspaceBookedIsRefused)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, DATA_ENTRADA, SITUACAO)"
         " VALUES (500, 1, 123, '" + kChaveNFeTeste + "', '2024-03-08', 'F')");
    prepara();
    escreveItens({{}});
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 - Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\n\r\n"
                                      "Documento: 123\r\nData de Entrada: 08/03/2024"));
    EXPECT_EQ(notas(), 1);
}

TEST_P(GravacaoImportacaoDb, thePublicNfeOf41ItemsMappedAndSaved)
{
    QFile arquivo(fixturePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), "sped-da/tests/fixtures/xml/nfe.xml");
    const QString texto = QString::fromUtf8(arquivo.readAll());
    MotorImportacaoXml& m = preparaNfePublica(texto);
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(itensGravados(), 41);
    EXPECT_EQ(contagem("SELECT COUNT(DISTINCT CODIGO_MATERIAL) FROM KAVRO_MAT.ITEM_ENTRADA"), 41);
    EXPECT_NEAR(valor("SELECT SUM(VALOR_MERCADORIA) FROM KAVRO_MAT.ITEM_ENTRADA").toDouble(),
                GravacaoImportacao::numeroTextoXml(m.estado.TotalProdutos) - GravacaoImportacao::numeroTextoXml(m.estado.Descontos), 0.005);
    EXPECT_NEAR(valor("SELECT SUM(VALOR_MERCADORIA) FROM KAVRO_MAT.ITEM_ENTRADA").toDouble(), 224078.00, 0.005);
    EXPECT_EQ(cabecalho("NOTA_ENTRADA").toString(), QStringLiteral("69916"));
}

TEST_P(GravacaoImportacaoDb, anIpiSituationOnTwoDigitsIsRememberedAsTheRegisterHoldsIt)
{
    // The plant keeps its IPI situations on two digits: "03" taxed, "53" not taxed.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('03', 'Tributada', 'E', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('53', 'Não tributada', 'E', 3)");
    prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"ProdutoValor", 100.0}, {"IpiDe", "50"}, {"IpiPara", "03"}, {"AliquotaIPI", 10}, {"BaseCalculoIPI", 0}},
            {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IpiDe", "99"}, {"IpiPara", "53"}, {"AliquotaIPI", 5}, {"ValorIPI", 7.5},
             {"BaseCalculoIPI", 150}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // The memory keeps the register's code, so the next import maps to a code the register has.
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '050'").toString(),
              QStringLiteral("03"));
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '099'").toString(),
              QStringLiteral("53"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI S JOIN KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI D"
                       " ON D.CODIGO_SITUACAO_IPI_PARA = S.CODIGO_SITUACAO_IPI WHERE S.OPERACAO = 'E'"),
              2);
    // The item's IPI rules read the same register row: "53" is not taxed, "03" is.
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 10);
}

// The supplier's product code is kept whole, up to the layout's 60 characters, in the item table the
// mapping fills, in the supplier-code memory the save writes and in the next import's mapping: a 25-
// and a 60-character code find their materials again, codes equal in their first 20 characters stay
// apart, and a code an earlier save had cut is put right.
TEST_P(GravacaoImportacaoDb, theSupplierCodeIsKeptWholeThroughTheMappingAndTheSave)
{
    const QString c25 = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-0001");
    const QString c25b = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-0002");
    const QString c60 = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-") + QStringLiteral("1234567890").repeated(4).left(39);
    ASSERT_EQ(c25.size(), 25);
    ASSERT_EQ(c60.size(), 60);
    const QStringList codigos{c25, c25b, c60};
    const QStringList materiais{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")};
    QString xml = nfeTeste();
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det "));
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>")) + 6;
    const QString det = xml.mid(inicio, fim - inicio);
    QString dets;
    for (int i = 0; i < 3; ++i)
        dets += QString(det)
                    .replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i + 1))
                    .replace(QStringLiteral("<cProd>A1</cProd>"), QStringLiteral("<cProd>%1</cProd>").arg(codigos[i]));
    xml.replace(inicio, fim - inicio, dets);
    // What an earlier save left for the long code: its first 20 characters.
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
         " VALUES (1, 102, 10, 'ABCDEFGHIJ-KLMNOPQRS')");

    // The item table's codes and materials after the mapping.
    const auto mapeia = [&](QStringList* de, QStringList* para) {
        MotorImportacaoXml& m = prepara(xml);
        ui::ScopedScriptedDialogs d;
        try {
            m.mapeamento().buscaDeParaCategoria();
        } catch (const Abort&) {
            ADD_FAILURE() << d.texts().join(QStringLiteral(" | ")).toStdString();
        }
        db::MemDataset& t = m.tabelas.RxMemoryData;
        t.sortOnFields(QStringLiteral("id_item"));
        for (t.first(); !t.eof(); t.next()) {
            de->append(t.fieldByName(QStringLiteral("ProdutoDe")).asString());
            para->append(t.fieldByName(QStringLiteral("ProdutoPara")).asString());
        }
    };
    QStringList de, para;
    mapeia(&de, &para);
    EXPECT_EQ(de, codigos);
    EXPECT_EQ(para, (QStringList{QString(), QString(), QString()}));

    // The clerk gives each its material; the save remembers every code whole.
    escreveItens({{{"ProdutoDe", c25}, {"ProdutoPara", "100"}, {"id_item", 1}},
                  {{"ProdutoDe", c25b}, {"ProdutoPara", "101"}, {"id_item", 2}},
                  {{"ProdutoDe", c60}, {"ProdutoPara", "102"}, {"id_item", 3}}});
    {
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
    }
    EXPECT_EQ(linhas("SELECT CODIGO_MATERIAL, CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR ORDER BY CODIGO_MATERIAL"),
              (QStringList{QStringLiteral("100|") + c25, QStringLiteral("101|") + c25b, QStringLiteral("102|") + c60}));

    // The same file again: each code finds its own material (the fiscal codes' memories, which the
    // save also wrote, are not what this is about).
    for (const char* tabela : {"DEPARA_NATUREZA_OPERACAO", "DEPARA_SITUACAO_TRIBUTARIA", "DEPARA_SITUACAO_TRIBUTARIA_IPI", "DEPARA_ST_PIS_COFINS"})
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.%1").arg(QLatin1String(tabela)));
    de.clear();
    para.clear();
    mapeia(&de, &para);
    EXPECT_EQ(de, codigos);
    EXPECT_EQ(para, materiais);
}

KAVRO_DB_TEST_SUITE(GravacaoImportacaoDb);

} // namespace
} // namespace kavro::test
