// The import engine over the database: the loading of an NF-e and a CT-e (header, entity, company
// state, advances and the document's titles, references), the automatic entry-tax switch and the
// refusal of a document before anything is written.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "Fixtures.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/xml/Xml.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Runs the import engine against a seeded database. The fixture inserts one company, one supplier,
// one carrier with a three-part payment rule and a freight category; a test adds its own rows,
// scripts the dialog answers, builds the XML text and hands it to motor(). The engine comes back
// already bound to the document, and CarregaDadosNotaFiscal then fills the state, the screen model
// and the memory tables that the expectations read. Rows, answers and context overrides must be in
// place before that call, because the loading queries the advances and asks its questions while it
// runs.
class MotorImportacaoDb : public CoreDbTest {
protected:
    // The ids seeded here are what the tests expect back: company 1 in MT, supplier 10 with entity
    // 5, carrier supplier 20 with entity 6, category 4 and payment rule 7. Changing one of them
    // breaks expectations far below.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts would still run.
        if (IsSkipped())
            return;
        // A global, not a member of the engine, so it is reset here and again in TearDown to keep
        // a value from leaking between tests.
        inbound::vImportacaoMultiCTe = false;
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, UTILIZA_FECHAMENTO_FIN_FRETE) VALUES (1, 1)");
        // The CGC equals the recipient CNPJ of the test NF-e, and the UF is what the header test
        // reads back as UfDestinatario.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        // SIMPLES_NACIONAL = 1 here and NATUREZA_ESTABELECIMENTO = 2 on the supplier below give
        // the descriptions "Simples Nacional" and "Fabricante" in the header test.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF, SIMPLES_NACIONAL) VALUES (5, 'Frigorífico Exemplo', 'J', '11222333000181', 'SP', 1)");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE, NATUREZA_ESTABELECIMENTO) VALUES (10, 'Frigorífico Exemplo', '11222333000181', 5, 2)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181', 'SP')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE) VALUES (4, 'Frete', 1)");
        // The criterion 'S' approves the first instalment and lets the last one absorb the
        // rounding difference; the CT-e test sets it to NULL to get the other behaviour.
        exec("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_REGRAS (ID_TRANSP_PARAMETROS_REGRAS, DESCRICAO, CRITERIO_APROVACAO_PARCELAS) VALUES (7, '30/30/40', 'S')");
        // The three shares add up to 100, and DIAS_VENCIMENTO counts from the emission date:
        // 05/03/2024 gives 15/03, 25/03 and 04/04.
        exec("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, DIAS_VENCIMENTO) VALUES (7, 1, 30, 10)");
        exec("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, DIAS_VENCIMENTO) VALUES (7, 2, 30, 20)");
        exec("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, DIAS_VENCIMENTO) VALUES (7, 3, 40, 30)");
        // The carrier shares its CNPJ and entity 6 with supplier 20, so a CT-e it issues leads
        // both to the supplier shown on the titles and to payment rule 7.
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE, ID_TRANSP_PARAMETROS_REGRAS) VALUES (1, 'Transportes Rodomar', '33444555000181', 6, 7)");
    }
    void TearDown() override
    {
        inbound::vImportacaoMultiCTe = false;
        CoreDbTest::TearDown();
    }

    // Inserts an open advance of supplier 10 in company 1: a title to pay plus the advance row
    // tied to it. The key also makes the title number and the purchase order, so adiantamento(501,
    // 300) gives title AD-501 worth 300.00, due 20/02/2024, on order 2024/501.
    void adiantamento(int chave, double valor, const char* aprovacao = "A")
    {
        // arg() replaces every occurrence of the lowest marker left, so one key fills both the
        // sequence and 'AD-%1'. The 'f', 2 format writes a point as decimal separator whatever the
        // locale, as SQL needs.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                            " DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO, ORIGEM, SITUACAO_APROVACAO) VALUES (%1, 1, 10, 'AD-%1', %2, '2024-02-01',"
                            " '2024-02-20', 'A', 'A', '%3')")
                 .arg(chave)
                 .arg(valor, 0, 'f', 2)
                 .arg(QLatin1String(aprovacao)));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_ADIANTAMENTO)"
                            " VALUES (%1, 2024, %1, %2)")
                 .arg(chave)
                 .arg(valor, 0, 'f', 2));
    }

    // Builds the engine and binds it to the document, so the CNPJs are in the context before any
    // loading. The loading reports the document type through tipo_, which as a fixture member
    // outlives the engine.
    std::unique_ptr<MotorImportacaoXml> motor(const QString& xml, const QString& especie)
    {
        return motorTeste(xml, especie, tipo_);
    }

    // The title rows as "Valor|NumeroDuplicata|Adiantamento|Sequencial|Aprovado|Fornecedor|RazaoSocial".
    static QStringList titulos(MotorImportacaoXml& m)
    {
        QStringList out;
        db::MemDataset& t = m.tabelas.RxMTitulos;
        // The walk moves the table's own cursor and leaves it at the end, so a test that reads a
        // particular row afterwards has to position it again.
        for (t.first(); !t.eof(); t.next()) {
            QStringList l;
            // This order is the order of the fields in the expected strings, with the due date
            // third, between the duplicate's number and the advance flag.
            for (const char* c : {"Valor", "NumeroDuplicata", "DataVencimento", "Adiantamento", "Sequencial", "Aprovado", "Fornecedor", "RazaoSocial"}) {
                const db::Field& f = t.fieldByName(QString::fromLatin1(c));
                // Dates become dd/MM/yyyy. A non-null Float gets two decimals when it is Valor and
                // none otherwise, so an amount of 300 reads "300.00". Anything else, null floats
                // included, goes through asString.
                l << (f.dataType() == db::FieldType::Date ? f.asDate().toString(QStringLiteral("dd/MM/yyyy"))
                      : f.dataType() == db::FieldType::Float && !f.isNull() ? QString::number(f.asFloat(), 'f', f.fieldName() == QLatin1String("Valor") ? 2 : 0)
                                                                           : f.asString());
            }
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }

    // The referenced documents as "chave|Nota|serie|Mod|DataEmissao|Valor|especie|sequencial_nota|NotaNaoEncontrada|tipo_doc|situacao".
    static QStringList linhasDocumentos(MotorImportacaoXml& m)
    {
        QStringList out;
        db::MemDataset& t = m.tabelas.RxMemoryDocRelacionados;
        for (t.first(); !t.eof(); t.next()) {
            auto texto = [&](const char* c) { return t.fieldByName(QString::fromLatin1(c)).asString(); };
            // Formatting with zero decimals prints plain digits, never an exponent. Valor goes
            // through texto instead, so that an amount left blank stays distinct from a stored
            // "0".
            auto numero = [&](const char* c) { return QString::number(t.fieldByName(QString::fromLatin1(c)).asFloat(), 'f', 0); };
            out << QStringList{texto("chaveacesso"), numero("Nota"), texto("serie"), texto("Mod"), texto("DataEmissao"), texto("Valor"),
                               texto("especie"), numero("sequencial_nota"), texto("NotaNaoEncontrada"), texto("tipo_doc"), texto("situacao")}
                       .join(QLatin1Char('|'));
        }
        return out;
    }

    QString tipo_;
};

TEST_P(MotorImportacaoDb, LoadingAnNfeFillsTheHeader)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    p.vNF = QStringLiteral("2257.92");
    // The three volumes carry different weights and kinds so that the test can tell which of them
    // reaches the header.
    p.transp = QStringLiteral("<transp><modFrete>0</modFrete><transporta><UF>SP</UF></transporta><veicTransp><placa>ABC1D23</placa></veicTransp>"
                              "<vol><esp>CX</esp><pesoL>1.000</pesoL><pesoB>1.100</pesoB></vol>"
                              "<vol><esp>PC</esp><pesoL>2.000</pesoL><pesoB>2.200</pesoB></vol>"
                              "<vol><esp>FD</esp><pesoL>3.000</pesoL><pesoB>3.300</pesoB></vol></transp>");
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    // Filled by the binding alone, before the loading is called.
    EXPECT_EQ(m->contexto.CNPJEmitente, QStringLiteral("11222333000181"));
    EXPECT_EQ(m->contexto.CNPJDestinatario, QStringLiteral("44555666000199"));
    m->CarregaDadosNotaFiscal();
    const EstadoImportacao& e = m->estado;
    // An NF-e keeps the "NFe" prefix of its Id in the state; the CT-e test below expects the bare
    // key.
    EXPECT_EQ(e.ChaveAcessoNFe, QStringLiteral("NFe") + kChaveNFeTeste);
    EXPECT_EQ(e.DataEmissao, QStringLiteral("05/03/2024"));
    // A valid emission date goes to the screen and locks the field against editing.
    EXPECT_EQ(m->tela.dataEmissao, QDate(2024, 3, 5));
    EXPECT_FALSE(m->tela.dataEmissaoHabilitada);
    EXPECT_EQ(e.NumeroNota, QStringLiteral("123"));
    EXPECT_EQ(e.Especie, QStringLiteral("55"));
    EXPECT_EQ(e.ValorTotal, QStringLiteral("2257.92"));
    EXPECT_DOUBLE_EQ(e.nValotTotalNF, 2257.92);
    // The last volume wins: 3.300, 3.000 and FD, not the sums 6.600 and 6.000 nor the first
    // volume.
    EXPECT_EQ((QStringList{e.PesoBruto, e.PesoLiquido, e.EspVol}), (QStringList{QStringLiteral("3.300"), QStringLiteral("3.000"), QStringLiteral("FD")}));
    EXPECT_EQ(e.PlacaTransporte, QStringLiteral("ABC1D23"));
    EXPECT_EQ(e.UFTransportadora, QStringLiteral("SP"));
    // The supplier is found by the emitter's CNPJ and written to the state as well as back to the
    // context, where a caller could also have set it beforehand.
    EXPECT_EQ(e.codFornec, 10);
    EXPECT_EQ(m->contexto.codigo_fornecedor, 10);
    EXPECT_EQ(e.IdEntidade, 5);
    EXPECT_EQ(e.UF, QStringLiteral("SP"));
    EXPECT_EQ(e.NaturezaEstabelecimentoDescricao, QStringLiteral("Fabricante"));
    EXPECT_EQ(e.EnquadramentoFornecedorDescricao, QStringLiteral("Simples Nacional"));
    EXPECT_EQ(e.EnquadramentoClienteDescricao, QStringLiteral("Simples Nacional"));
    EXPECT_EQ(m->contexto.UfDestinatario, QStringLiteral("MT"));
    EXPECT_EQ(m->tela.documento, QStringLiteral("123"));
    EXPECT_EQ(m->tela.valor, QStringLiteral("2257.92"));
    EXPECT_EQ(m->tela.remetente, QStringLiteral("Frigorífico Exemplo"));
    EXPECT_TRUE(m->tela.btnPreviewVisivel);
    // An NF-e hides the referenced documents and the title panel and gets the taller item grid,
    // 262 against 210 for a CT-e.
    EXPECT_FALSE(m->tela.grpDocReferenciadosVisivel);
    EXPECT_FALSE(m->tela.pTituloPagarVisivel);
    EXPECT_EQ(m->tela.alturaGradeItens, 262);
    EXPECT_TRUE(m->tela.lbPreenchimentoVisivel);
    EXPECT_EQ(tipo_, QStringLiteral("NFe"));
    EXPECT_TRUE(e.Confere);
    // With no advance on file for the supplier the loading asks nothing.
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(m->tabelas.RxMemoryData.recordCount(), 0);
    EXPECT_EQ(m->tabelas.Q_FormatoST.recordCount(), 2);
}

TEST_P(MotorImportacaoDb, AnAbsentEmissionDateLeavesTheDateEditable)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    p.dhEmi.clear();
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    m->CarregaDadosNotaFiscal();
    // The date is assembled as day, month and year around slashes, so an empty source leaves only
    // the separators. That text is no valid date, and the screen field stays open for the user to
    // type one.
    EXPECT_EQ(m->estado.DataEmissao, QStringLiteral("//"));
    EXPECT_FALSE(m->tela.dataEmissao.isValid());
    EXPECT_TRUE(m->tela.dataEmissaoHabilitada);
}

TEST_P(MotorImportacaoDb, AnUnknownEntityLeavesTheHeaderOnly)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    // No supplier or entity row has this CNPJ. The duplicate on the next line is there so that an
    // empty title table proves the loading stopped, not that there was nothing to load.
    p.emitente = QStringLiteral("<CNPJ>99888777000166</CNPJ>");
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    // The message is shown first and Abort then ends the loading.
    EXPECT_THROW(m->CarregaDadosNotaFiscal(), Abort);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Entidade não cadastrada"));
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Importação XML"));
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
    // The stop falls in the middle of the loading: the document number has been read, but the
    // screen date, the company state, the titles and the Confere flag have not been set.
    EXPECT_EQ(m->estado.NumeroNota, QStringLiteral("123"));
    EXPECT_FALSE(m->tela.dataEmissao.isValid());
    EXPECT_TRUE(m->contexto.UfDestinatario.isEmpty());
    EXPECT_EQ(m->tabelas.RxMTitulos.recordCount(), 0);
    EXPECT_FALSE(m->estado.Confere);
}

TEST_P(MotorImportacaoDb, TheSupplierHandedOverWinsOverTheEmittersCnpj)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    p.emitente = QStringLiteral("<CNPJ>99888777000166</CNPJ>");
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    // The same unregistered CNPJ as in the test above, but a supplier code already in the context
    // is used as it is, so entity 5 is found and no message appears.
    m->contexto.codigo_fornecedor = 10;
    m->CarregaDadosNotaFiscal();
    EXPECT_EQ(m->estado.IdEntidade, 5);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(MotorImportacaoDb, AnAcceptedAdvanceIsSubtractedOnceFromTheDuplicates)
{
    adiantamento(501, 300);
    ui::ScopedScriptedDialogs dialogos;
    // Scripts a single Yes, which the one expected question consumes.
    dialogos.answer(ui::Button::Yes);
    PartesNFe p;
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>500.00</vDup></dup>"
                            "<dup><nDup>002</nDup><dVenc>2024-05-05</dVenc><vDup>500.00</vDup></dup></cobr>");
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    m->CarregaDadosNotaFiscal();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Foi localizado um título de adiantamento lançado para esse fornecedor. "
                                                       "Deseja adicionar esse título na Nota Entrada?"));
    // The advance comes first, with its title key as Sequencial, its own due date and the approved
    // flag. Its 300 comes off the first duplicate, 500 - 300 = 200, and the second keeps 500, so
    // the rows still add up to 1000.
    EXPECT_EQ(titulos(*m), (QStringList{QStringLiteral("300.00|AD-501|20/02/2024|1|501|1|10|Frigorífico Exemplo"),
                                        QStringLiteral("200.00|001|05/04/2024|0|1|0|10|Frigorífico Exemplo"),
                                        QStringLiteral("500.00|002|05/05/2024|0|2|0|10|Frigorífico Exemplo")}));
    // Sums just the rows flagged as advances, so the duplicates' 700 stay out.
    EXPECT_DOUBLE_EQ(m->somaTitulosAdiantamento(), 300.0);
    // The cursor stands on the last row, duplicate 002, which is no advance and so has no
    // description.
    EXPECT_EQ(m->tabelas.RxMTitulos.fieldByName(QStringLiteral("AdiantamentoDescricao")).asString(), QString());
}

TEST_P(MotorImportacaoDb, AnAdvanceCoveringTheTotalLeavesNoDuplicate)
{
    ui::ScopedScriptedDialogs dialogos;
    // A default answer rather than a single scripted one, since the document is loaded twice and
    // each loading asks.
    dialogos.setDefaultAnswer(ui::Button::Yes);
    PartesNFe p;
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
    // 1000.00 open: the advance row alone.
    adiantamento(501, 1000);
    {
        auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
        m->CarregaDadosNotaFiscal();
        // 1000 - 1000 leaves nothing of the duplicate, and a duplicate reduced to zero gets no
        // row.
        EXPECT_EQ(titulos(*m), QStringList{QStringLiteral("1000.00|AD-501|20/02/2024|1|501|1|10|Frigorífico Exemplo")});
        // titulos() left the cursor at the end, so it goes back to the advance row before the
        // field is read.
        m->tabelas.RxMTitulos.first();
        EXPECT_EQ(m->tabelas.RxMTitulos.fieldByName(QStringLiteral("AdiantamentoDescricao")).asString(), QStringLiteral("Adiantamento"));
    }
    // An open value above the total is capped at the total.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET VALOR = 1500 WHERE SEQUENCIAL_TITULO_PAGAR = 501");
    auto m = motor(nfeTeste(p), QStringLiteral("NFE"));
    m->CarregaDadosNotaFiscal();
    EXPECT_EQ(titulos(*m), QStringList{QStringLiteral("1000.00|AD-501|20/02/2024|1|501|1|10|Frigorífico Exemplo")});
    // The cap applies to the title row alone; the query's dataset keeps the full 1500.
    EXPECT_EQ(m->Q_Titulo_Adiantamento.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 1500.0);
}

TEST_P(MotorImportacaoDb, TheOpenValueOfAnAdvance)
{
    // 1000 paid 300 by an invoice's due date, 100 compensated by a payment, 200 reimbursed: 400 open.
    adiantamento(501, 1000);
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO) VALUES (1, 77, 501, 300, 300)");
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_PAGO) VALUES (900, 501, 100)");
    // R1 has a settlement date, so its 200 counts as reimbursed. R2 below has none, so its 50 is
    // not deducted and shows up as RESSARCIMENTO_ABERTO.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, DATA_BAIXA) VALUES (1, 1, 'R1', 200, '2024-02-10')");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR) VALUES (2, 1, 'R2', 50)");
    // adiantamento() does not set ID_ADIANTAMENTO_FORNECEDOR, so the id is looked up through the
    // title key instead of being written as a literal.
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER)"
         " SELECT ID_ADIANTAMENTO_FORNECEDOR, 1 FROM KAVRO_FIN.ADIANTAMENTO_FORNECEDOR WHERE SEQUENCIAL_TITULO_PAGAR = 501");
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER)"
         " SELECT ID_ADIANTAMENTO_FORNECEDOR, 2 FROM KAVRO_FIN.ADIANTAMENTO_FORNECEDOR WHERE SEQUENCIAL_TITULO_PAGAR = 501");
    // Fully paid by due dates: left out.
    adiantamento(502, 100);
    // 100 - 100 leaves nothing open, so title 502 does not reach the dataset.
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO) VALUES (2, 77, 502, 100, 100)");
    // Another company: left out.
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, ORIGEM) VALUES (503, 2, 10, 'X', 50, 'A')");
    ui::ScopedScriptedDialogs dialogos;
    // The one advance left still raises the question, and No keeps it out of the titles while the
    // dataset stays filled for the checks below.
    dialogos.setDefaultAnswer(ui::Button::No);
    auto m = motor(nfeTeste(), QStringLiteral("NFE"));
    m->CarregaDadosNotaFiscal();
    db::MemDataset& a = m->Q_Titulo_Adiantamento;
    // An assertion rather than an expectation, because the field reads that follow need a current
    // row, and with a single row it can only be title 501.
    ASSERT_EQ(a.recordCount(), 1);
    EXPECT_EQ(a.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger(), 501);
    // 1000 - 300 - 100 - 200 = 400.
    EXPECT_DOUBLE_EQ(a.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 400.0);
    EXPECT_DOUBLE_EQ(a.fieldByName(QStringLiteral("RESSARCIMENTO_ABERTO")).asFloat(), 50.0);
    EXPECT_EQ(a.fieldByName(QStringLiteral("DESCRICAO_ORIGEM")).asString(), QStringLiteral("Adiantamento"));
    // Order year and number joined by a slash; adiantamento() uses the key as the order number.
    EXPECT_EQ(a.fieldByName(QStringLiteral("OC")).asString(), QStringLiteral("2024/501"));
    // Declined: no advance row.
    EXPECT_DOUBLE_EQ(m->somaTitulosAdiantamento(), 0.0);
}

TEST_P(MotorImportacaoDb, TwoOpenAdvancesOpenThePicker)
{
    adiantamento(501, 100);
    adiantamento(502, 200);
    ui::ScopedScriptedDialogs dialogos;
    dialogos.answer(ui::Button::Yes);
    auto m = motor(nfeTeste(), QStringLiteral("NFE"));
    std::vector<double> pedidos;
    // Stands in for the selection window and records the total it is given, so the test sees both
    // that it was called and with what.
    m->abreSeletorAdiantamentos = [&](double total) { pedidos.push_back(total); };
    m->CarregaDadosNotaFiscal();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Foram localizados adiantamentos lançados para esse fornecedor. "
                                                       "Deseja selecionar os títulos para adicionar na Nota Entrada?"));
    // The picker gets the document's total, 1000, not the 300 the two advances add up to. With
    // more than one advance the engine leaves the choice to the picker instead of adding rows
    // itself.
    EXPECT_EQ(pedidos, std::vector<double>{1000.0});
    // Without a picker nothing opens.
    dialogos.answer(ui::Button::Yes);
    auto outro = motor(nfeTeste(), QStringLiteral("NFE"));
    EXPECT_NO_THROW(outro->CarregaDadosNotaFiscal());
}

TEST_P(MotorImportacaoDb, ACteFromTheCarrierRuleOrItsInvoiceGroup)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesCTe p;
    p.id = QStringLiteral("CTe") + kChaveCTeTeste;
    // An invoice group with no duplicates, so the instalments can come only from the carrier's
    // rule or from this single amount.
    p.cobr = QStringLiteral("<cobr><fat><nFat>45</nFat><vOrig>100.01</vOrig></fat></cobr>");
    // A category set before the loading: the carrier's rule.
    {
        auto m = motor(cteTeste(p), QStringLiteral("CTE"));
        // Must come before the loading, which picks the source of the titles from the category;
        // the last block leaves it out and gets the invoice group instead.
        m->SetSeqCategoriaEntrada(4);
        m->CarregaDadosNotaFiscal();
        // The "CTe" prefix put into the Id above is gone from the state.
        EXPECT_EQ(m->estado.ChaveAcessoNFe, kChaveCTeTeste);
        EXPECT_EQ(m->estado.Especie, QStringLiteral("57"));
        EXPECT_EQ((QStringList{m->estado.UFIni, m->estado.UFFim, m->estado.cMunicipioOrigem, m->estado.valorServico}),
                  (QStringList{QStringLiteral("SP"), QStringLiteral("MS"), QStringLiteral("3550308"), QStringLiteral("100.01")}));
        // 30 % of 100.01 is 30.003, rounded to 30.00 twice, and the last instalment takes the
        // rest: 100.01 - 60.00 = 40.01. Only the first is marked approved.
        EXPECT_EQ(titulos(*m), (QStringList{QStringLiteral("30.00|45|15/03/2024|0|1|1|20|Transportes Rodomar"),
                                            QStringLiteral("30.00|45|25/03/2024|0|2|0|20|Transportes Rodomar"),
                                            QStringLiteral("40.01|45|04/04/2024|0|3|0|20|Transportes Rodomar")}));
        // Titles made by the rule block manual insertion; with the invoice group the button stays
        // enabled.
        EXPECT_FALSE(m->tela.sbInserirTituloHabilitado);
        EXPECT_TRUE(m->tela.pTituloPagarVisivel);
        EXPECT_FALSE(m->tela.btnPreviewVisivel);
        EXPECT_TRUE(m->tela.grpDocReferenciadosVisivel);
        EXPECT_EQ(m->tela.alturaGradeItens, 210);
        EXPECT_EQ(tipo_, QStringLiteral("CTe"));
    }
    // With no criterion each share is rounded on its own, 40 % of 100.01 being 40.004 and so
    // 40.00, and no instalment is approved.
    exec("UPDATE KAVRO_VEN.TRANSP_PARAMETROS_REGRAS SET CRITERIO_APROVACAO_PARCELAS = NULL");
    {
        auto m = motor(cteTeste(p), QStringLiteral("CTE"));
        m->SetSeqCategoriaEntrada(4);
        m->CarregaDadosNotaFiscal();
        EXPECT_EQ(titulos(*m), (QStringList{QStringLiteral("30.00|45|15/03/2024|0|1|0|20|Transportes Rodomar"),
                                            QStringLiteral("30.00|45|25/03/2024|0|2|0|20|Transportes Rodomar"),
                                            QStringLiteral("40.00|45|04/04/2024|0|3|0|20|Transportes Rodomar")}));
    }
    // No category yet: the invoice group.
    auto m = motor(cteTeste(p), QStringLiteral("CTE"));
    m->CarregaDadosNotaFiscal();
    // One title for the whole amount, due on the emission date itself.
    EXPECT_EQ(titulos(*m), QStringList{QStringLiteral("100.01|45|05/03/2024|0|1|0|20|Transportes Rodomar")});
    EXPECT_TRUE(m->tela.sbInserirTituloHabilitado);
}

TEST_P(MotorImportacaoDb, ACtesReferencedDocuments)
{
    // Zero-based, the model sits at 20, the series at 22 and the number at 25 of the 44 digits.
    // This key says series 001, number 777; the next one says series 002, number 8888.
    const QString conhecida = QStringLiteral("35240311222333000181550010000007771000007779");
    const QString desconhecida = QStringLiteral("35240399888777000166550020000088881000088882");
    // The invoice refers to this row by id 9, and its code is where the model "55" in the expected
    // line comes from.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (9, '55', 'NF-e')"));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO,"
                        " VALOR_TOTAL, SITUACAO, CHAVE_ACESSO_NFE, ID_MODELO_DOCUMENTO_EFD) VALUES (70, 1, 777, '1', 'NFe', '2024-03-01', 5000, 'F', '%1', 9)")
             .arg(conhecida));
    ui::ScopedScriptedDialogs dialogos;
    PartesCTe p;
    p.infDoc = QStringLiteral("<infNFe><chave>%1</chave></infNFe><infNFe><chave>%2</chave></infNFe>").arg(conhecida, desconhecida);
    auto m = motor(cteTeste(p), QStringLiteral("CTE"));
    m->CarregaDadosNotaFiscal();
    // A key found in NOTA_ENTRADA gives the stored data: series "1", date, value, sequence 70 and
    // situation F. An unknown key is cut up instead, so the series keeps its zeros, "002", while
    // date and value stay blank and the not-found flag is 1.
    EXPECT_EQ(linhasDocumentos(*m), (QStringList{QStringLiteral("%1|777|1|55|01/03/2024|5000.00|NFe|70|0|Entrada|F").arg(conhecida),
                                                 QStringLiteral("%1|8888|002|55|||NFe|0|1|Não Encon.|").arg(desconhecida)}));
    // A complementary CT-e: its complemented CT-e, "CTe" when unknown.
    PartesCTe comp;
    comp.complemento = QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp>").arg(kChaveCTeTeste);
    auto c = motor(cteTeste(comp), QStringLiteral("CTE"));
    c->CarregaDadosNotaFiscal();
    // The same cutting applied to a CT-e key: model 57, series 001, number 45, with sequence 0
    // because nothing is stored.
    EXPECT_EQ(linhasDocumentos(*c), QStringList{QStringLiteral("%1|45|001|57|||CTe|0|1|Não Encon.|").arg(kChaveCTeTeste)});

    // The second generation: the paper invoices first, then the keys as the plant's fiscal documents
    // hold them; no complemented CT-e.
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO,"
                        " CHAVE_ACESSO, SEQUENCIAL_NOTA) VALUES (5, 1, 1, '3', 991, '2024-02-27', '%1', 80)")
             .arg(conhecida));
    PartesCTe papel;
    // Model 04 is listed as NFP and model 01 as NF. The second invoice has value 0, which must
    // come out as "0" and not as blank.
    papel.infDoc = QStringLiteral("<infNF><mod>04</mod><serie>1</serie><nDoc>4321</nDoc><dEmi>2024-02-28</dEmi><vNF>150.50</vNF></infNF>"
                                  "<infNF><mod>01</mod><serie>2</serie><nDoc>12</nDoc><dEmi>2024-02-29</dEmi><vNF>0</vNF></infNF>"
                                  "<infNFe><chave>%1</chave></infNFe><infNFe><chave>%2</chave></infNFe>")
                       .arg(conhecida, desconhecida);
    auto v2 = motorTeste(cteTeste(papel), QStringLiteral("CTE"), tipo_, segundaGeracao());
    v2->CarregaDadosNotaFiscal();
    // The paper invoices have no key, so their first column is empty. This generation takes
    // nothing from an unknown key: number 0 and no series. Even for the known one the sequence
    // stays 0, though the row above holds 80.
    EXPECT_EQ(linhasDocumentos(*v2).join(QLatin1Char(';')).toStdString(), QStringList({QStringLiteral("|4321|1|04|28/02/2024|150.50|NFP|0|||"),
                                                  QStringLiteral("|12|2|01|29/02/2024|0|NF|0|||"),
                                                  QStringLiteral("%1|991|3|NFe|27/02/2024||NFe|0|||").arg(conhecida),
                                                  QStringLiteral("%1|0||NFe|||NFe|0|||").arg(desconhecida)}).join(QLatin1Char(';')).toStdString());
    // The same complementary CT-e that gave one row above gives none here.
    auto v2c = motorTeste(cteTeste(comp), QStringLiteral("CTE"), tipo_, segundaGeracao());
    v2c->CarregaDadosNotaFiscal();
    EXPECT_TRUE(linhasDocumentos(*v2c).isEmpty());
}

TEST_P(MotorImportacaoDb, TheReferencesOfAPublicCte)
{
    QFile f(fixturePath(QStringLiteral("brazilfiscalreport/tests/fixtures/dacte/dacte_test_multi_pages.xml")));
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), "dacte_test_multi_pages.xml");
    // Its protocol carries another key, so the import refuses it whole: its references are read by
    // the references' rule itself.
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("CTE"));
    // Pairs of access key and document kind; the size is asserted because chaves[0] is used right
    // below.
    const auto chaves = chavesReferenciadas(d);
    ASSERT_EQ(chaves.size(), 29u);
    // Registers just the first key for company 1, so one lookup must succeed and the other 28 must
    // fall back to what the key says.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SITUACAO, CHAVE_ACESSO_NFE)"
                        " VALUES (71, 1, 9, '1', 'NFe', 'F', '%1')")
             .arg(chaves[0].first));
    int encontrados = 0;
    for (const auto& [chave, especie] : chaves) {
        const DocumentoReferenciado r = buscaDocumentoReferenciado(chave, 1, especie);
        if (r.encontrado) {
            ++encontrados;
            EXPECT_EQ(r.tipoDoc, QStringLiteral("Entrada"));
            continue;
        }
        EXPECT_EQ(r.tipoDoc, QStringLiteral("Não Encon."));
        EXPECT_EQ(r.serie, chave.mid(22, 3));
        EXPECT_EQ(r.nota, chave.mid(25, 9).toDouble());
        EXPECT_EQ(r.mod, chave.mid(20, 2));
        EXPECT_EQ(r.especie, QStringLiteral("NFe"));
    }
    EXPECT_EQ(encontrados, 1);
    EXPECT_THROW(verificaDocumento(d, {}), Error);
}

TEST_P(MotorImportacaoDb, TheAutomaticEntryTaxSwitchAroundItsStartDate)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-03-10'");
    ui::ScopedScriptedDialogs dialogos;
    auto m = motor(nfeTeste(), QStringLiteral("NFE"));
    // Showing the form already evaluates the switch, here with no entry date.
    m->FormShow();
    // No entry date: off, the button hidden, the warning shown, PIS/COFINS DE focused last.
    EXPECT_FALSE(m->estado.vImpostoEntradaAutomatico);
    EXPECT_FALSE(m->tela.btnVisualizaRegrasImpostosVisivel);
    EXPECT_TRUE(m->tela.lbPreenchimentoVisivel);
    EXPECT_EQ(m->tela.colunaFocada, int(ColCofinsDe));
    // The start date counts as included: the 9th is off, the 10th is on. The warning follows other
    // conditions, a missing date or a category that is no positive number ("x", "0"), so it can be
    // shown with the switch on or hidden with it off.
    const struct {
        QDate data;
        const char* categoria;
        bool ligado;
        bool aviso;
    } casos[] = {
        {QDate(2024, 3, 9), "4", false, false},
        {QDate(2024, 3, 10), "4", true, false},
        {QDate(2024, 3, 10), "x", true, true},
        {QDate(2024, 3, 11), "0", true, true},
        {QDate(), "4", false, true},
    };
    for (const auto& c : casos) {
        m->tela.dataEntrada = c.data;
        m->tela.categoriaEntrada = QString::fromLatin1(c.categoria);
        // The screen fields are plain data, so setting them triggers nothing; the two edit events
        // are raised by hand after both values are in place.
        m->edt_DataPropertiesChange();
        m->edt_DataPropertiesEditValueChanged();
        EXPECT_EQ(m->estado.vImpostoEntradaAutomatico, c.ligado) << c.data.toString().toStdString();
        EXPECT_EQ(m->tela.btnVisualizaRegrasImpostosVisivel, c.ligado);
        EXPECT_EQ(m->tela.lbPreenchimentoVisivel, c.aviso) << c.categoria;
        // Switched on, no column takes the focus (-1) and none can be focused; switched off, the
        // focus goes to ColCofinsDe and every column is open again. The cases run on one engine,
        // so the way back is covered too.
        EXPECT_EQ(m->tela.colunaFocada, c.ligado ? -1 : int(ColCofinsDe));
        for (bool focavel : m->tela.colunaFocavel)
            EXPECT_EQ(focavel, !c.ligado);
    }
    // Not configured: off whatever the date.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    m->tela.dataEntrada = QDate(2025, 1, 1);
    // The same engine sees the new NULL, so the start date is read again on this call and not kept
    // from FormShow.
    m->HabilitaDesabilitaImpostoEntradaAutomatico();
    EXPECT_FALSE(m->estado.vImpostoEntradaAutomatico);
}

TEST_P(MotorImportacaoDb, ARefusedDocumentWritesNothing)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    p.protocolo.clear();
    // Built by hand instead of through motor(), because the binding itself is the step expected to
    // throw.
    MotorImportacaoXml m(terceiraGeracao());
    m.contexto.CodigoEmpresa = 1;
    m.xml = nfeTeste(p);
    EXPECT_THROW(m.ExecutaWS(QStringLiteral("NFE")), Error);
    // The refusal comes before the context is filled. The loading refuses as well, so a caller
    // that swallowed the first error still cannot go on.
    EXPECT_TRUE(m.contexto.CNPJEmitente.isEmpty());
    EXPECT_THROW(m.CarregaDadosNotaFiscal(), Error);
    // A key the caller set after the binding is checked by the loading.
    auto outro = motor(nfeTeste(), QStringLiteral("NFE"));
    // This document was bound without trouble, but the key now belongs to another document, so the
    // loading has to compare it again before it fills the titles.
    outro->contexto.nChaveAcesso = kChaveCTeTeste;
    EXPECT_THROW(outro->CarregaDadosNotaFiscal(), Error);
    EXPECT_EQ(outro->tabelas.RxMTitulos.recordCount(), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN"), 0);
}

TEST_P(MotorImportacaoDb, TheTextIsKeptAsReceived)
{
    ui::ScopedScriptedDialogs dialogos;
    const QString texto = nfeTeste();
    auto m = motor(texto, QStringLiteral("NFE"));
    m->CarregaDadosNotaFiscal();
    EXPECT_EQ(m->xml.toUtf8(), texto.toUtf8());
    // Nothing read was added to the parsed copy either.
    EXPECT_EQ(xml::outerXml(m->documento()->raiz), texto.mid(texto.indexOf(QStringLiteral("<nfeProc"))));
}

// TEST_P bodies run only when their suite is instantiated with parameters, so without this line
// none of the tests above would execute.
KAVRO_DB_TEST_SUITE(MotorImportacaoDb);

} // namespace
} // namespace kavro::test
