// The payment groups of the NF-e and coupon TX2 documents on both backends: the intermediary's YA/YB
// parts, the indicator line removed before the note's date, the 16-19 codes before it (red line, the
// NF-e back to "D", silent abort), a TEF card whose operator's description names the brand.
#include "DataBaseDbTest.h"

#include "edoc/motor/GruposPagamentoTX2.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <utility>

using namespace kavro;

namespace {

// Holds two notes and two coupons with their payments, but no technical note. Each test adds the
// technical notes it needs through notaEmVigor, so the same rows can be written under the rules
// before and after them.
class GruposPagamentoTX2Db : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML) VALUES (1, '4.00')");
        // The NF-e reaches its intermediary through this category. The coupon uses a table of the
        // same name in KAVRO_PDV, with another CNPJ, so a lookup in the wrong one shows.
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, IDENTIFICACAO_PERFIL)"
             " VALUES (30, 'VENDA MARKETPLACE', '55666777000188', 'LOJA-77')");
        // Has its own payment code 03 and the intermediary's category, which is stored as text in
        // the note.
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, VALOR_TOTAL, FINALIDADE, FORMA_PGTO_SEFAZ,"
             " CATEGORIA, SITUACAO) VALUES (701, 1, 1, 1234.5, 1, '03', '30', 'P')");
        // Code 17 is one of those refused before the note's date, and the missing category makes
        // this also the case of a note without intermediary.
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, VALOR_TOTAL, FINALIDADE, FORMA_PGTO_SEFAZ,"
             " SITUACAO) VALUES (702, 1, 1, 80, 1, '17', 'P')");
        exec("INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML, VERSAO_XML_NFCE) VALUES (1, '4.00', '4.00')");
        exec("INSERT INTO KAVRO_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, IDENTIFICACAO_PERFIL)"
             " VALUES (40, 'DELIVERY', '99888777000166', 'APP-1')");
        // Stored with punctuation, while the document expects the 14 digits 01027058000191.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (50, 'Rede Cartões', '01.027.058/0001-91')");
        // The brand stands in DESCRICAO alone; the administrator and the network both say REDE.
        // The expected tBand_YA06=02 therefore has to come from the description, and the CNPJ from
        // entity 50.
        exec("INSERT INTO KAVRO_PDV.CARTAO_OPERADORA (ID_CARTAO_OPERADORA, DESCRICAO, NOME_ADMINISTRADORA, REDE, ID_ENTIDADE)"
             " VALUES (1, 'Credito Mastercard Rede', 'REDE', 'REDE', 50)");
        exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, TIPO_PAGAMENTO)"
             " VALUES (3, 'Cartão de crédito', '03', 3)");
        // Gives coupon 10 a code from the 16 to 19 range.
        exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (16, 'Depósito', '16')");
        exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, SEQUENCIAL_CATEGORIA_PEDIDO, VALOR_TROCO)"
             " VALUES (9, 1, 1, 40, 0)");
        // The receipt that counts for coupon 9: 60 by card, with the authorisation that becomes
        // cAut_YA07.
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR,"
             " PROTOCOLO_AUTORIZACAO, ID_CARTAO_OPERADORA) VALUES (91, 9, 3, 'T', 60, 'AUT123', 1)");
        exec("INSERT INTO KAVRO_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO_OPERACAO) VALUES (1, 91, 'CRT')");
        // a TEF receipt cancelled afterwards is no payment
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR,"
             " ID_CARTAO_OPERADORA) VALUES (92, 9, 3, 'T', 60, 1)");
        exec("INSERT INTO KAVRO_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO_OPERACAO) VALUES (2, 92, 'CRT')");
        // Receipt 92 has a CRT operation just like 91; the CNC row is what marks it as cancelled.
        // Were it counted, coupon 9 would show a second YA part of 60.00.
        exec("INSERT INTO KAVRO_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO_OPERACAO) VALUES (3, 92, 'CNC')");
        // Has no category, so it has no intermediary, and its one receipt is the refused code 16.
        exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, VALOR_TROCO) VALUES (10, 1, 1, 0)");
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR)"
             " VALUES (101, 10, 16, 'M', 20)");
    }
    // Puts version versao of 2020.006 in force for one document model, 55 for the NF-e or 65 for
    // the coupon. Two versions in one test take two different ids.
    void notaEmVigor(const char* modelo, const char* versao, int id)
    {
        // The version fills %2 and the model %3, the reverse of the parameter order. The version
        // goes in unquoted as a number, the model as text.
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE,"
                            " DATA_VIGENCIA) VALUES (%1, '2020.006', %2, '%3', 'P', '2021-04-05')")
                 .arg(id)
                 .arg(QLatin1String(versao), QLatin1String(modelo)));
    }
};

TEST_P(GruposPagamentoTX2Db, AnOutboundNFeOfAnIntermediaryWritesYaAndYb)
{
    notaEmVigor("55", "1.00", 1);
    notaEmVigor("55", "1.10", 2);
    // The first two lookups return different CNPJs because each document kind has its own category
    // table. Note 702 has no category and gives an empty string, not an error.
    EXPECT_EQ(edoc::buscarCnpjIntermediadorNFe(701), "55666777000188");
    EXPECT_EQ(edoc::buscarCnpjIntermediadorCupom(9), "99888777000166");
    EXPECT_EQ(edoc::buscarCategoriaCupom(9).toInt(), 40);
    EXPECT_TRUE(edoc::buscarCnpjIntermediadorNFe(702).isEmpty());
    // The document already says indIntermed_B25C=1 when the payments are added; they go to the end
    // of the list and leave the earlier lines in place.
    QStringList tx2 = {"INCLUIR", "indIntermed_B25C=1", "SALVARITEM"};
    edoc::incluirPagamentosNFe(tx2, 701);
    // The intermediary's CNPJ appears in both parts, as CNPJ_YA05 beside the payment and as
    // CNPJ_YB02 with the profile LOJA-77. The amount 1234.5 is written as 1234.50.
    EXPECT_EQ(tx2, (QStringList{"INCLUIR", "indIntermed_B25C=1", "SALVARITEM", "INCLUIRPARTE=YA", "TPAG_YA02=03", "VPAG_YA03=1234.50",
                                   "TPINTEGRA_YA04a=1", "CNPJ_YA05=55666777000188", "SALVARPARTE=YA", "INCLUIRPARTE=YB",
                                   "CNPJ_YB02=55666777000188", "idCadIntTran_YB03=LOJA-77", "SALVARPARTE=YB"}));
}

TEST_P(GruposPagamentoTX2Db, BeforeTheNoteTheIndicatorLineGoesAndCodes16To19Abort)
{
    // The same note 701 as in the previous test, but with no technical note recorded. The
    // indicator line is written here with a lower-case b25c and is still found and removed.
    QStringList antes = {"INCLUIR", "indIntermed_b25c=1", "SALVARITEM"};
    edoc::incluirPagamentosNFe(antes, 701);
    // Without the note in force the payment loses CNPJ_YA05 and the whole YB part, yet keeps
    // TPINTEGRA_YA04a.
    EXPECT_EQ(antes, (QStringList{"INCLUIR", "SALVARITEM", "INCLUIRPARTE=YA", "TPAG_YA02=03", "VPAG_YA03=1234.50", "TPINTEGRA_YA04a=1",
                                   "SALVARPARTE=YA"}));

    QStringList vermelho;
    edoc::ParametrosPagamentosTX2 p;
    p.ambiente = "H";
    // A line in another colour gets a prefix, so the startsWith check below fails on a wrong
    // colour as well as on a wrong text.
    p.logVermelho = [&vermelho](const QString& l, const QColor& cor) { vermelho << (cor == QColor(Qt::red) ? l : QStringLiteral("not red: ") + l); };
    QStringList nfe = {"INCLUIR"};
    // Abort is the silent exception: the user learns the reason from the log line, which is why
    // that line is checked along with the throw.
    EXPECT_THROW(edoc::incluirPagamentosNFe(nfe, 702, p), Abort);
    EXPECT_EQ(vermelho.size(), 1);
    // The start and the end are compared and the date between them is left open. The H at the end
    // is the environment given in p.
    EXPECT_TRUE(vermelho.value(0).startsWith("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "));
    EXPECT_TRUE(vermelho.value(0).endsWith(" para o ambiente de H."));
    // The note began as P, so the change to D is made by the call that aborted and has to survive
    // its exception.
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 702"), QStringList{"D"});

    QStringList cupom = {"INCLUIR"};
    // Empties the log, so the count after the coupon is that of the coupon alone.
    vermelho.clear();
    EXPECT_THROW(edoc::incluirPagamentosCupom(cupom, 10, p), Abort);
    EXPECT_EQ(vermelho.size(), 1);
    // The coupon aborts before any part is added, so its lines are as they were passed in.
    EXPECT_EQ(cupom, QStringList{"INCLUIR"});
}

TEST_P(GruposPagamentoTX2Db, AnOrderPaidByCardWritesTheAcquirerAndTheLatestTransaction)
{
    // The company's CNPJ is needed for CNPJReceb_YA07a in the second half, where it is expected
    // without punctuation.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81')");
    exec("INSERT INTO KAVRO_FIN.CREDENCIADORA_CARTAO (ID_CREDENCIADORA_CARTAO, NOME, CNPJ) VALUES (1, 'Adquirente', '01.425.787/0001-04')");
    // Links the order's collection kind to the acquirer. Note 703 has no payment code of its own,
    // so its 03 has to come from the kind CT.
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, ID_CREDENCIADORA_CARTAO) VALUES (8, 'Cartão', 'CT', 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (803, 8)");
    exec("INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, BANDEIRA, CODIGO_AUTORIZACAO)"
         " VALUES (1, 803, 'VISA', 'AUTH-1')");
    // The second transaction of the same order. Its higher id makes it the latest, so the document
    // shows brand 03 and AUTH-2, and nothing of VISA or AUTH-1.
    exec("INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, BANDEIRA, CODIGO_AUTORIZACAO)"
         " VALUES (2, 803, 'American Express', 'AUTH-2')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, VALOR_TOTAL, FINALIDADE, SITUACAO)"
         " VALUES (703, 1, 1, 500, 1, 'P')");
    // This row joins the NF-e to its order; the collection kind, the acquirer and the card history
    // are all reached through it.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (9703, 703, 803)");
    // before the notes: the indicator line stays on this road, the acquirer's CNPJ, no YB
    QStringList antes = {"INCLUIR", "indIntermed_b25c=1"};
    edoc::incluirPagamentosNFe(antes, 703);
    EXPECT_EQ(antes, (QStringList{"INCLUIR", "indIntermed_b25c=1", "INCLUIRPARTE=YA", "TPAG_YA02=03", "VPAG_YA03=500.00",
                                   "TPINTEGRA_YA04A=1", "CNPJ_YA05=01425787000104", "TBAND_YA06=03", "CAUT_YA07=AUTH-2",
                                   "VTROCO_YA09=0.00", "SALVARPARTE=YA"}));
    // with 2020.006 and 2023.004 in force: the intermediary, YB, the acquirer and the company as payer and receiver
    notaEmVigor("55", "1.00", 1);
    notaEmVigor("55", "1.10", 2);
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (3, '2023.004', 1.11, '55', 'P', '2024-04-01')");
    // The category is set after the first call, which therefore ran without an intermediary.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET CATEGORIA = '30' WHERE ID_NOTA_FISCAL = 703");
    QStringList depois = {"INCLUIR", "indIntermed_b25c=1"};
    edoc::incluirPagamentosNFe(depois, 703);
    // CNPJ_YA05 changes owner between the two calls: first the acquirer's 01425787000104, now the
    // intermediary's 55666777000188. The acquirer moves to CNPJPag_YA03c. The tags are compared
    // with their exact case, and this road writes YA04A where a note with its own code has YA04a.
    EXPECT_EQ(depois, (QStringList{"INCLUIR", "indIntermed_b25c=1", "INCLUIRPARTE=YA", "TPAG_YA02=03", "VPAG_YA03=500.00",
                                    "CNPJPag_YA03c=01425787000104", "TPINTEGRA_YA04A=1", "CNPJ_YA05=55666777000188", "TBAND_YA06=03",
                                    "CAUT_YA07=AUTH-2", "CNPJReceb_YA07a=11222333000181", "VTROCO_YA09=0.00", "SALVARPARTE=YA",
                                    "INCLUIRPARTE=YB", "CNPJ_YB02=55666777000188", "idCadIntTran_YB03=LOJA-77", "SALVARPARTE=YB"}));
}

TEST_P(GruposPagamentoTX2Db, TheOrdersCollectionKindGivesTheCodeAndABankSlipItsBranch)
{
    // Kind CO is the bank slip, expected as code 15.
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (9, 'Boleto', 'CO')");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (804, 9)");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, VALOR_TOTAL, FINALIDADE, SITUACAO)"
         " VALUES (704, 1, 1, 300, 1, 'P')");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (9704, 704, 804)");
    // the first receivable title's account is at branch 3 (Brasília); the second's at branch 4
    exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CNPJ, UF) VALUES (3, 1, '00.000.000/1234-91', 'DF')");
    exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CNPJ, UF) VALUES (4, 1, '60.746.948/0001-12', 'SP')");
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (7, 3)");
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (8, 4)");
    // The title with the higher number is inserted first, and its link too. The expected branch is
    // still that of 5001, so the first title is the one with the lowest number and not the first
    // one stored. The path is 5001, account 7, branch 3, DF.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE) VALUES (5002, 8)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE) VALUES (5001, 7)");
    for (int t : {5002, 5001})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
                            " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (%1, %1, 804, 9704)")
                 .arg(t));
    QStringList antes = {"INCLUIR"};
    edoc::incluirPagamentosNFe(antes, 704);
    // Without 2023.004 the slip shows its code and amount; the branch data is already in the
    // database but must not be written.
    EXPECT_EQ(antes, (QStringList{"INCLUIR", "INCLUIRPARTE=YA", "TPAG_YA02=15", "VPAG_YA03=300.00", "SALVARPARTE=YA"}));
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (3, '2023.004', 1.11, '55', 'P', '2024-04-01')");
    QStringList boleto = {"INCLUIR"};
    edoc::incluirPagamentosNFe(boleto, 704);
    // The payer is the bank branch: 00.000.000/1234-91 is written as 00000000123491, followed by
    // its state.
    EXPECT_EQ(boleto, (QStringList{"INCLUIR", "INCLUIRPARTE=YA", "TPAG_YA02=15", "VPAG_YA03=300.00", "CNPJPag_YA03c=00000000123491",
                                    "UFPag_YA03d=DF", "SALVARPARTE=YA"}));
    // the other kinds: cash, cheque, card by the order's kind, anything else 99; the NF-e's own code first
    for (const auto& [tipo, codigo] : {std::pair{"AV", "01"}, std::pair{"CH", "02"}, std::pair{"CA", "05"}, std::pair{"DP", "99"}}) {
        // Changes the kind in place and leaves the titles and their branch linked. That the
        // CNPJPag line disappears is then due to the kind alone, as 2023.004 is still in force.
        exec(QStringLiteral("UPDATE KAVRO_FIN.ESPECIE_COBRANCA SET TIPO = '%1' WHERE ID_ESPECIE_COBRANCA = 9").arg(QLatin1String(tipo)));
        QStringList t = {"INCLUIR"};
        edoc::incluirPagamentosNFe(t, 704);
        // Position 2 is the payment code, after INCLUIR and the opening of YA.
        EXPECT_EQ(t.value(2), QStringLiteral("TPAG_YA02=") + QLatin1String(codigo)) << tipo;
        EXPECT_FALSE(t.join(',').contains("CNPJPag")) << tipo;
    }
    // The kind is still DP from the last round, which gives 99. The expected 04 shows that the
    // note's own code comes before the order's kind.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FORMA_PGTO_SEFAZ = '04' WHERE ID_NOTA_FISCAL = 704");
    QStringList propria = {"INCLUIR"};
    edoc::incluirPagamentosNFe(propria, 704);
    EXPECT_EQ(propria.value(2), QStringLiteral("TPAG_YA02=04"));
}

TEST_P(GruposPagamentoTX2Db, ATefCardOfACouponCarriesItsBrandAuthorisationAndIntermediary)
{
    // Model 65 this time, since a coupon is checked against the technical notes of its own model.
    notaEmVigor("65", "1.00", 1);
    notaEmVigor("65", "1.10", 2);
    // The document has no indicator line. Although coupon 9 has a category with an intermediary
    // and the notes are in force, CNPJ_YA05 stays the card operator's and no YB is written.
    QStringList semIndicador = {"INCLUIR"};
    edoc::incluirPagamentosCupom(semIndicador, 9);
    EXPECT_EQ(semIndicador, (QStringList{"INCLUIR", "INCLUIRPARTE=YA", "tPag_YA02=03", "vPag_YA03=60.00", "tpIntegra_YA04a=1",
                                         "CNPJ_YA05=01027058000191", "tBand_YA06=02", "cAut_YA07=AUT123", "SALVARPARTE=YA"}));
    // With the indicator at 1 the same coupon gives the intermediary's CNPJ in YA and a YB part
    // with APP-1. Brand and authorisation do not change, and a single YA shows that receipt 92 was
    // left out.
    QStringList comIndicador = {"INCLUIR", "indIntermed_b25c=1"};
    edoc::incluirPagamentosCupom(comIndicador, 9);
    EXPECT_EQ(comIndicador, (QStringList{"INCLUIR", "indIntermed_b25c=1", "INCLUIRPARTE=YA", "tPag_YA02=03", "vPag_YA03=60.00",
                                         "tpIntegra_YA04a=1", "CNPJ_YA05=99888777000166", "tBand_YA06=02", "cAut_YA07=AUT123",
                                         "SALVARPARTE=YA", "INCLUIRPARTE=YB", "CNPJ_YB02=99888777000166", "idCadIntTran_YB03=APP-1",
                                         "SALVARPARTE=YB"}));
}

// Works on lists and dates alone and needs no database, hence a plain TEST outside the fixture.
TEST(GruposPagamentoTX2, TheIndicatorIsReadFromItsLineInAnyCase)
{
    int i = 0;
    // The second argument receives the position of the line, here 1, so that a caller can remove
    // it. It is optional, as the next two calls show.
    EXPECT_EQ(edoc::indicadorIntermediadorTX2({"INCLUIR", "INDINTERMED_B25C=1"}, &i), "1");
    EXPECT_EQ(i, 1);
    EXPECT_EQ(edoc::indicadorIntermediadorTX2({"INCLUIR", "indIntermed_b25c=0"}), "0");
    // A value that is not a valid indicator counts as 0, the same answer as for a missing line.
    EXPECT_EQ(edoc::indicadorIntermediadorTX2({"INCLUIR", "indIntermed_b25c=x"}), "0");
    // i still holds 1 from the first call, so the -1 checked next proves that the position is
    // written when no line is found, too.
    EXPECT_EQ(edoc::indicadorIntermediadorTX2({"INCLUIR"}, &i), "0");
    EXPECT_EQ(i, -1);
    // The first date is the start of validity, the second the day asked about. A start of 1
    // January 2021 is refused even for a day five years later. With 5 April 2021 the first day
    // itself counts and the day before does not, and a null start means not in force.
    EXPECT_FALSE(edoc::notaIntermediadorVigente(QDate(2021, 1, 1), QDate(2026, 1, 1)));
    EXPECT_TRUE(edoc::notaIntermediadorVigente(QDate(2021, 4, 5), QDate(2021, 4, 5)));
    EXPECT_FALSE(edoc::notaIntermediadorVigente(QDate(2021, 4, 5), QDate(2021, 4, 4)));
    EXPECT_FALSE(edoc::notaIntermediadorVigente(QDate(), QDate(2021, 4, 4)));
}

KAVRO_DB_TEST_SUITE(GruposPagamentoTX2Db);

} // namespace
