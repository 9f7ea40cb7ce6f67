// The import's save over the database, its checks: those before anything is written (texts, focus,
// the second generation's frame, a title of another supplier, a CT-e's references) and the refusals
// inside the unit of work (titles and distribution against the items, the entity of a return).
// The suite GravacaoImportacaoDb runs on both backends through GravacaoImportacaoItensDbTest.cpp.
#include "GravacaoImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// ---------------------------------------------------------------------------------------------
// Checks before the unit

TEST_P(GravacaoImportacaoDb, thePreChecksStopWithTheirTextAndFocusBeforeAnythingIsWritten)
{
    // Each case starts from a save that would pass and changes one thing through altera, so the
    // text that comes up belongs to that change.
    struct Caso {
        const char* nome;
        std::function<void(MotorImportacaoXml&)> altera;
        QString texto;   // empty: the save goes through
        QString foco;
    };
    // The dates turn on 10 March 2024 as the current day: an entry on the 11th is refused as
    // future, while the untouched entry date passes.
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
             // The flag lives in the category's row and not in the engine, so it outlives the case
             // and the loop has to reset it. The case also turns the order panel on.
             exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
             m.tela.paineis.gbOrdemCompra = true;
         },
         QStringLiteral("Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é Obrigatório."), {}},
        {"contract 0",
         [](MotorImportacaoXml& m) {
             // Text that is not a number counts as contract 0, that is, as no contract given.
             m.estado.contrato_despesa = 1;
             m.paineis().contrato.edtContrato = QStringLiteral("abc");
         },
         QStringLiteral("Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é Obrigatório."), {}},
        {"due date before entry",
         [](MotorImportacaoXml& m) {
             // Contract 7 gets past the contract check so that the due date is reached: due on the
             // 9th with entry on the 10th is refused.
             m.estado.contrato_despesa = 1;
             m.paineis().contrato.edtContrato = QStringLiteral("7");
             m.paineis().contrato.edtDataVencimento = QDate(2024, 3, 9);
         },
         QStringLiteral("Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato"),
         {}},
        {"due date equal to entry",
         [](MotorImportacaoXml& m) {
             // The limit itself: due and entry both on the 10th pass, so the check refuses an
             // entry strictly later than the due date.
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
        // Cases that go through leave an invoice with the test key. It would make a later save a
        // duplicate and spoil the count of zero, so items and then invoices are cleared first.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // Takes back the flag set by the "order demanded" case, which would otherwise stop the
        // cases after it with the wrong text.
        exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0");
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        // Applied after the engine and its rows are ready, so that the preparation cannot
        // overwrite the change.
        c.altera(m);
        ui::ScopedScriptedDialogs dialogos;
        // The save is called directly and Abort alone is caught. Abort is the stop whose reason
        // the user has already seen in a box; another exception would escape and fail the test.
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
        // One box means that the save stopped at the first check that failed. The assertion also
        // guards the access to the first element below.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Informação ::."));
        // The cases about orders, contracts and reports expect an empty name: those checks stop
        // without moving the focus to a control.
        EXPECT_EQ(m.gravacao().controleFocado, c.foco);
        EXPECT_EQ(notas(), 0);
    }
}

// The second generation: its own texts, no panel checks, and its own frame around a failure.
TEST_P(GravacaoImportacaoDb, theSecondGenerationsChecksAndFrame)
{
    // Set before prepara, which builds the engine for the generation chosen at that moment.
    geracao_ = &segundaGeracao();
    struct Caso {
        const char* nome;
        std::function<void(MotorImportacaoXml&)> altera;
        QString texto;
        QString foco;
    };
    // The same four conditions stop both generations, but here the texts begin with " - ", which
    // the comparison includes.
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
    // No rows are deleted between the cases because each one stops before anything is written.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        c.altera(m);
        ui::ScopedScriptedDialogs dialogos;
        // The failed check leaves as Abort, without the "Importação não realizada!" frame that
        // failures inside the unit get.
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
    // The first generation of checks tested above stops on this same flag, so reaching the step
    // below shows that it is not looked at here.
    m.estado.ordem_compra_animais = 1;
    // The observer runs inside the unit, so an exception thrown from it takes the same way out as
    // a real failure of that step.
    m.gravacao().observa = [](const QString& passo, int) {
        if (passo == QLatin1String("totalTitulos"))
            throw Error(QStringLiteral("falha do passo"));
    };
    ui::ScopedScriptedDialogs dialogos;
    // The exception is caught here to read its message as the caller gets it. If nothing is
    // thrown, the recorded failure keeps the test from passing.
    try {
        m.gravacao().grava();
        ADD_FAILURE() << "the save went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importação não realizada!\r\rfalha do passo"));
    }
    // The error travels in the exception alone; the save itself opens no box for it.
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(notas(), 0);
}

// The answer decides: No stops the import with a second box, Yes lets it be written.
TEST_P(GravacaoImportacaoDb, aTitleOfAnotherSupplierOnAnyRowAsksFirst)
{
    // No comes first on purpose: it writes nothing, so the Yes run needs no cleaning to escape the
    // duplicate key check.
    for (const ui::Button resposta : {ui::Button::No, ui::Button::Yes}) {
        MotorImportacaoXml& m = prepara();
        escreveItens({{}});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        // Supplier 10 is the document's own and 20 the other one. Two titles of 500 add up to
        // 1000, so the later comparison of the titles' total does not stop the Yes run.
        for (double fornecedor : {10.0, 20.0}) {
            t.append();
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(fornecedor);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(500);
            t.post();
        }
        // With the cursor on the row that matches, a check of the current row alone would find
        // nothing to ask; the question comes up because the other rows are read too.
        t.first();   // the current row is the document's own supplier
        ui::ScopedScriptedDialogs dialogos;
        // The answer has to be queued before the save, which asks its question while it is
        // running.
        dialogos.answer(resposta);
        // The helper turns an error into text but lets Abort through. The lambda maps Abort to a
        // word, so that both answers can be compared as strings.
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
            // The question and then the notice that the operation was not carried out.
            ASSERT_EQ(dialogos.shown().size(), 2u);
            EXPECT_EQ(dialogos.shown()[1].text, QStringLiteral("Operação não realizada!"));
            EXPECT_EQ(notas(), 0);
        } else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(notas(), 1);
        }
    }
}

// Three references that fail for different reasons: a key found nowhere, an entry invoice not yet
// closed and an outgoing invoice not authorised.
TEST_P(GravacaoImportacaoDb, aCtesReferencesMustBeBookedClosedOrIssued)
{
    const QString chaveEntrada = QStringLiteral("35240399888777000166550020000088881000088882");
    const QString chaveSaida = QStringLiteral("35240399888777000166550020000099991000099993");
    // Booked with situation 'A', an open invoice: the key is found, but the invoice is not closed.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, SITUACAO) VALUES (900, 1, 8888, '"
         + chaveEntrada + "', 'A')");
    // An outgoing invoice does not hold its key itself. The key is in the NFE table and is reached
    // through ID_NOTA_FISCAL, here 77, so both rows are needed for the lookup to succeed.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CHAVE_ACESSO, CODIGO_EMPRESA) VALUES (77, '" + chaveSaida + "', 1)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ID_NOTA_FISCAL, SITUACAO) VALUES (901, 1, 9999, 77, 'C')");
    struct Caso {
        QString chave;
        QString texto;
    };
    // The first key appears in none of the rows above and so gives the "not found" text. The other
    // two are found and refused for their situation, each with its own wording.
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
        // The type is read when the check runs and not when the engine is built, which the switch
        // to "NFe" at the end of the loop relies on.
        tipo_ = QStringLiteral("CTe");
        escreveItens({{}});
        db::MemDataset& docs = m.tabelas.RxMemoryDocRelacionados;
        // The table is emptied so that the single reference under test decides the outcome.
        docs.emptyTable();
        docs.append();
        docs.fieldByName(QStringLiteral("chaveacesso")).setAsString(c.chave);
        docs.post();
        ui::ScopedScriptedDialogs dialogos;
        // Only the checks are called, not the whole save, so nothing is written and no cleaning is
        // needed between the cases.
        EXPECT_THROW(m.gravacao().verificacoesPrevias(), Abort);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        // An NF-e does not look at its references.
        tipo_ = QStringLiteral("NFe");
        // The same engine with the same bad reference passes once the type has changed.
        EXPECT_NO_THROW(m.gravacao().verificacoesPrevias());
    }
}

// ---------------------------------------------------------------------------------------------
// Refusals inside the unit

TEST_P(GravacaoImportacaoDb, theTitlesTotalIsComparedAtCents)
{
    // The document total is 100.00. Titles of 100.004 round to 100.00 and pass; 100.006 rounds to
    // 100.01 and is refused.
    for (const auto& [total, passa] : {std::pair{100.004, true}, std::pair{100.006, false}}) {
        // The passing run comes first and leaves its invoice, which would stop the second run as a
        // duplicate before the titles are compared.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        // The item row keeps its default value; the total in the document is what brings the
        // figure for the titles to 100.
        p.vNF = QStringLiteral("100.00");
        MotorImportacaoXml& m = prepara(nfeTeste(p));
        escreveItens({{}});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        t.append();
        // The document's own supplier, so that the question about a title of another supplier does
        // not come up first.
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
            // The box shows the bare text, while the error handed back puts the invoice number in
            // front of it. The last box is the one taken, whatever was shown before.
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
    // A case fills in one side and leaves the other at 0 or null, so each comparison is tried
    // without the others interfering.
    struct Caso {
        const char* nome;
        double titulos;        // 0: no title row
        double distribuicao;   // 0: no direct application
        const char* cfopPara;
        QString parada;        // the box's text, empty when the save goes through
    };
    const QString titulos = QStringLiteral(" - Valor dos Títulos não confere com os itens da nota.");
    const QString distribuicao = QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:100");
    // Against a total of 100: titles of 99.60 round to 100 and pass, 99.40 rounds to 99 and stops.
    // A distribution of 100.40 rounds to 100 and passes, 100.60 rounds to 101 and stops. The CFOP
    // case has neither titles nor distribution and fails on its length alone.
    const Caso casos[] = {
        {"titles 99.60", 99.60, 0, nullptr, {}},
        {"titles 99.40", 99.40, 0, nullptr, titulos},
        {"distribution 100.40", 0, 100.40, nullptr, {}},
        {"distribution 100.60", 0, 100.60, nullptr, distribuicao},
        {"CFOP of three digits", 0, 0, "110", QStringLiteral(" - O Campo CFOP Para 110 não pode ser menor que 4 dígitos.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Two of the cases save an invoice with the same key, so each run starts without one.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.vNF = QStringLiteral("100.00");
        MotorImportacaoXml& m = prepara(nfeTeste(p));
        // Gross and net value are both 100, equal to the document total, so that any difference
        // comes from the figure of the case.
        Linha linha = {{"ProdutoValor", 100.0}, {"ProdutoValorLiquido", 100.0}};
        // The distribution is compared for an item marked as direct application; the mark is set
        // just when the case brings a distribution.
        if (c.distribuicao != 0)
            linha.insert(QStringLiteral("AplicacaoDireta"), 1);
        if (c.cfopPara)
            linha.insert(QStringLiteral("CfopPara"), QString::fromLatin1(c.cfopPara));
        escreveItens({linha});
        db::MemDataset& t = m.tabelas.RxMTitulos;
        // Emptied in every case. Where no title is added, the save must accept an invoice without
        // titles, as the passing distribution case shows.
        t.emptyTable();
        if (c.titulos != 0) {
            t.append();
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(m.estado.codFornec);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(c.titulos);
            t.post();
        }
        // The row is tied to its item by the material, 100, which is also the number at the end of
        // the expected text.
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
            // The same text appears twice: bare in the box and behind the generation's frame in
            // the error.
            EXPECT_EQ(erro, QStringLiteral("Importação não realizada!\r\r") + c.parada);
            ASSERT_FALSE(dialogos.shown().empty());
            EXPECT_EQ(dialogos.shown().back().text, c.parada);
            EXPECT_EQ(notas(), 0);
        }
    }
}

// This generation does not round the distribution. A gap of 0.000001 is enough to stop the save,
// where the second generation accepts 100.40 against 100.
TEST_P(GravacaoImportacaoDb, aDistributionBelowTheItemsStopsWithTheDistributionError)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"ProdutoValor", 100.0}, {"ProdutoValorLiquido", 100.0}, {"AplicacaoDireta", 1}}});
    db::MemDataset& d = m.tabelas.RxMDistribuicaoCusto;
    d.emptyTable();
    d.append();
    d.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("100"));
    // Printed in full in the expected text. Rounded to cents it would be 100.00 and equal to the
    // item, so the refusal shows that the plain values are compared.
    d.fieldByName(QStringLiteral("Valor")).setAsFloat(99.999999);
    d.post();
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Valor da Distribuição Financeira 99.999999 não confere com os itens da nota. Item:100 = 100"));
    EXPECT_EQ(notas(), 0);
}

TEST_P(GravacaoImportacaoDb, theEntityMustBeAClientOfAReturnAndActive)
{
    {
        // Category 6 is a return. The entity has no row as a client in this test, which is what
        // the refusal is about.
        MotorImportacaoXml& m = prepara(nfeTeste(), QStringLiteral("NFE"), 6);
        escreveItens({{}});
        (void)m;
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        EXPECT_EQ(notas(), 0);
    }
    // The refused return wrote nothing, so the second half needs no cleaning. It goes back to the
    // default category, which leaves the inactive entity as the one reason to stop.
    exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 5");
    prepara();
    escreveItens({{}});
    ui::ScopedScriptedDialogs dialogos;
    // The doubled separator in "123 -  - " is part of the text: the frame ends with one and the
    // message begins with another.
    EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 -  - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
                                      "Entidades!"));
    EXPECT_EQ(notas(), 0);
}

} // namespace
} // namespace kavro::test
