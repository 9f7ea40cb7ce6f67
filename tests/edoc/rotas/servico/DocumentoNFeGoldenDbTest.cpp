// The NF-e field rules on both backends: NF-e rows of our own written to TX2 and compared with golden
// files beside the tests (KAVRO_GRAVA_GOLDENS=1 rewrites them), and the refusals of the document.
#include "Golden.h"
#include "DataBaseDbTest.h"

#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/motor/NotaTecnicaEdoc.h"
#include "platform/core/Settings.h"

#include <QFile>
#include <gtest/gtest.h>
#include <tuple>

using namespace kavro;
using kavro::edoc::ParametrosTX2NFe;
using kavro::edoc::TNFe;

namespace {

// The fixed part is 25 digits and the id is padded to 19, which makes the 44 digits of an access
// key: id 601 ends in "0000000000000000601". One id gives one key, so a test can name an expected
// key by the id of its NF-e. The last digit is id % 10, the value that nota writes as the check
// digit.
QString chaveGolden(int id)
{
    return QStringLiteral("2326121122233300018155001%1").arg(id, 19, 10, QLatin1Char('0'));
}

// Each test starts from the companies, recipients and customers of SetUp and adds its own rows
// through nota, item and exec. tx2 then turns one NF-e into text, so a test changes rows, calls
// tx2 again and compares. Changing a row of SetUp or a constant in the helpers changes the goldens
// and several inline expectations at once.
class DocumentoNFeGoldenDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here. Without the return the inserts below would run in a test that has already been
        // skipped.
        if (IsSkipped())
            return;
        // companies: 1 normal regime (4.00), 2 normal regime on layout 3.10, 3 simplified regime
        for (int e : {1, 2, 3})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, CODIGO_MUNICIPIO,"
                                " INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO) VALUES (%1, 'Frigorífico Exemplo %1', '11.222.333/0001-81',"
                                " 'CE', 'Fortaleza', 2304400, '0612345678', %2)")
                     .arg(e)
                     .arg(e == 3 ? 1 : 3));
        // Companies 1 and 3 share layout 4.00 and differ in environment, 1 here against 2 for
        // company 3. Company 2 has the environment of company 1 but layout 3.10, so one property
        // at a time can be compared between them.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, VERSAO_PROCEDIMENTO)"
             " VALUES (1, 1, '4.00', 'Kavro 1.0')");
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, VERSAO_PROCEDIMENTO)"
             " VALUES (2, 1, '3.10', 'Kavro 1.0')");
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, VERSAO_PROCEDIMENTO)"
             " VALUES (3, 2, '4.00', 'Kavro 1.0')");
        // recipients: a company in Fortaleza, one abroad, a person in São Paulo, a company in another town of CE
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF, CIDADE, RG_INSCRICAO) VALUES"
             " (10, 'Mercado Central', '22.333.444/0001-55', 'CE', 'Fortaleza', '061111111')");
        // The state "EX" marks the recipient abroad, and its document number has letters in it.
        // The DI of NF-e 607 also names this entity as its exporter.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF, CIDADE) VALUES"
             " (11, 'Foreign Meats Ltd', 'HK-778899', 'EX', 'Hong Kong')");
        // This recipient has no state registration. Together with indicator 9 and a state other
        // than CE, that makes it the interstate final consumer of NF-e 603.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF, CIDADE) VALUES"
             " (12, 'Maria Consumidora', '123.456.789-09', 'SP', 'São Paulo')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF, CIDADE, RG_INSCRICAO) VALUES"
             " (13, 'Açougue do Cariri', '33.444.555/0001-66', 'CE', 'Juazeiro do Norte', '062222222')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF, ID_ENTIDADE, CONSUMIDOR_FINAL, E_MAIL) VALUES"
             " (100, 'CE', 10, 0, '  compras@mercadocentral.com.br ')");
        // Entities 10 and 12 get a customer row here, with the final-consumer flag 0 for the first
        // and 1 for the second. Entities 11 and 13 get none, so their NF-e are written without a
        // customer to read from.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF, ID_ENTIDADE, CONSUMIDOR_FINAL) VALUES (102, 'SP', 12, 1)");
    }

    // An outbound NF-e with its totals and transport; the recipient, company and indicator vary.
    void nota(int id, int empresa, int entidade, int indicadorIE, int tipo = 1)
    {
        // The id fills both the primary key and the document number, because %1 stands twice. Each
        // arg call fills the lowest marker still left, so the calls must stay in marker order. The
        // totals are constants (1000, ICMS 180, FCP 20) whatever items a test adds. Series '1',
        // the carrier, the plates with their punctuation and the two-line text are also the same
        // for each NF-e made here, and later tests lean on them.
        exec(QStringLiteral(
                 "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO, CHAVE_ACESSO,"
                 " ID_ENTIDADE_DEST, CODIGO_UF, NATUREZA_OPERACAO, DATA_EMISSAOH, DIGITO_CHAVE_ACESSO, FINALIDADE,"
                 " IDENTIFICACAO_IE_DESTINATARIO, BASE_CALCULO_ICMS, VALOR_ICMS, VALOR_FCP, TOTAL_PRODUTOS, VALOR_TOTAL,"
                 " MODALIDADE_FRETE, CPF_CNPJ_TRANS, XNOME_TRANS, UF_TRANS, PLACA, UF_PLACA, PLACA_REBOQUE, UF_REBOQUE,"
                 " QUANTIDADE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, INFORMACOES_COMPLEMENTARES)"
                 " VALUES (%1, %2, %3, '1', %1, '%4', %5, 23, 'VENDA DE PRODUCAO', '2026-12-17T08:00:00-03:00', %6, 1, %7,"
                 " 1000, 180, 20, 1000, 1000, 0, '44555666000177', 'Transportes Sertão', 'CE', 'ABC1D23', 'CE', 'xyz-9.k 87', 'PE',"
                 " 10, 950.5, 1000.25, 'Pedido 77\r\nEntrega na doca 3')")
                 .arg(id)
                 .arg(empresa)
                 .arg(tipo)
                 .arg(chaveGolden(id))
                 .arg(entidade)
                 .arg(id % 10)
                 .arg(indicadorIE));
    }
    // An item: code, CST, base, rate, value, FCP percentage and value.
    void item(int id, int nota, int numero, const QString& cst, double base, double aliquota, double icms, double pfcp, double vfcp)
    {
        // Quantity 50 at 10.0000 gives the 500 that PIS (1.65% = 8.25) and COFINS (7.6% = 38) are
        // worked out on. %3 serves as item number and product code, and %5 as base of both ICMS
        // and FCP, so a test that needs these to differ must update the row afterwards. The
        // quantity of 50 is also what the export test shares among three invoices.
        exec(QStringLiteral(
                 "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS, CFOP,"
                 " UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM, EAN, MODALIDADE_BC, BASE_CALCULO_ICMS, ALIQUOTA_ICMS,"
                 " VALOR_ICMS, PERCENTUAL_FCP, BASE_FCP, VALOR_FCP, CST_PIS, BASE_CALCULO_PIS, ALIQUOTA_PIS, VALOR_PIS,"
                 " CST_COFINS, BASE_CALCULO_COFINS, ALIQUOTA_COFINS, VALOR_COFINS, CST_IPI, CODIGO_ENQUADRAMENTO_IPI)"
                 " VALUES (%1, %2, %3, '%3', 'Traseiro bovino\r\nresfriado', '02013000', '%4', '5101', 'KG', 50, '10.0000', 500,"
                 " ' 7891234567895 ', 3, %5, %6, %7, %8, %5, %9, '01', 500, 1.65, 8.25, '01', 500, 7.6, 38, '53', '999')")
                 .arg(id)
                 .arg(nota)
                 .arg(numero)
                 .arg(cst)
                 .arg(base)
                 .arg(aliquota)
                 .arg(icms)
                 .arg(pfcp)
                 .arg(vfcp));
    }
    // An inbound invoice bought for indirect export: closed with its own key, or open with its NF-e authorised.
    void notaEntradaExportacao(int sequencial, int idNFe)
    {
        // Id 0 stands for "no NF-e of its own": the inbound invoice is closed ('F') and carries a
        // key derived from its own number. With 9741 the key is chaveGolden(9741).
        if (idNFe == 0) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, CHAVE_ACESSO_NFE) VALUES (%1, 'F', '%2')")
                       .arg(sequencial)
                       .arg(chaveGolden(sequencial)));
            return;
        }
        // The key sits on the NF-e here and not on the inbound invoice, which stays open ('A') and
        // points to it. With (9742, 742) the key to expect is therefore chaveGolden(742), not
        // chaveGolden(9742).
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO) VALUES (%1, 1, '%2', 'A')")
                   .arg(idNFe)
                   .arg(chaveGolden(idNFe)));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, ID_NOTA_FISCAL) VALUES (%1, 'A', %2)")
                   .arg(sequencial)
                   .arg(idNFe));
    }
    // Generates the document of a stored NF-e and gives it back as one text. An exception from
    // gerarTX2NFe passes through to the caller, which the refusal tests depend on. With the
    // default argument the caller sets nothing, and the values come from the company's parameters.
    QString tx2(int id, ParametrosTX2NFe p = {})
    {
        TNFe nfe;
        nfe.id_nota = id;
        edoc::gerarTX2NFe(nfe, p);
        // The key read back must be the one nota stored, so tx2 fits only NF-e whose key was built
        // with chaveGolden from the same id.
        EXPECT_EQ(nfe.chave_acesso, chaveGolden(id));
        // The closing newline lets a test look for "\nfield=value\n" and match a whole line even
        // when it is the last one. The very first line has no newline before it and can't be
        // matched that way.
        return nfe.NFe.join("\n") + "\n";
    }
};

// The rows of all eight NF-e are written before the first document is generated. Each golden
// therefore also shows that a document picks up its own items, DI, instalments and fuel origins
// and nothing of its neighbours in the same tables.
TEST_P(DocumentoNFeGoldenDb, EachNFeMatchesItsGolden)
{
    // a domestic sale: CST 00 with rate 18 and FCP 2, code 051 with base 0.00, a text of two lines
    nota(601, 1, 10, 1);
    // The figures agree with each other: 18% of 500 is 90 and 2% of 500 is 10. The totals of the
    // NF-e stay at the constants of nota and are not the sum of the items.
    item(6011, 601, 1, "000", 500, 18, 90, 2, 10);
    // Every amount is zero here, so the golden fixes what is written for a zero base and rate
    // beside an item that has real ones.
    item(6012, 601, 2, "051", 0, 0, 0, 0, 0);
    // a recipient abroad
    nota(602, 1, 11, 9);
    item(6021, 602, 1, "041", 0, 0, 0, 0, 0);
    // an interstate final consumer: the W04c/e/g totals, vFCP_W04H "0", no N17a-N17c
    nota(603, 1, 12, 9);
    // The three totals repeat the single item of this NF-e: 30 of ICMS and 10 of FCP for the state
    // of destination, and 0 for the state of origin.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET VALOR_ICMS_INTER_UF_DESTINO = 30, VALOR_FCP_UF_DESTINO = 10,"
         " VALOR_ICMS_INTER_UF_REMETENTE = 0 WHERE ID_NOTA_FISCAL = 603");
    item(6031, 603, 1, "000", 500, 12, 60, 2, 10);
    // The difference between the internal rate 18 and the interstate rate 12 is 6%, and 6% of 500
    // is 30. A share of 100 gives all of it to the state of destination, which leaves 0 for the
    // origin. The FCP is 2% of 500, or 10.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET BASE_ICMS_UF_DESTINO = 500, PERCENTUAL_FCP_UF_DESTINO = 2, ALIQUOTA_INTERNA_UF_DESTINO = 18,"
         " ALIQUOTA_INTERESTADUAL = 12, PERCENTUAL_PARTILHA = 100, VALOR_FCP_UF_DESTINO = 10, VALOR_ICMS_UF_DESTINO = 30,"
         " VALOR_ICMS_UF_REMETENTE = 0 WHERE ID_ITEM_NOTA = 6031");
    // NAO_ENVIA_TRANSP 1, a recipient in the same state and another town: no vehicle or trailer lines
    nota(604, 1, 13, 1);
    // FCP percentage and value are both 0 on this item, while base and rate are those of item
    // 6011.
    item(6041, 604, 1, "000", 500, 18, 90, 0, 0);
    // the 3.x half of the same sale as 601
    nota(605, 2, 10, 1);
    // The figures are those of item 6011, so a difference between the two item blocks comes from
    // the layout of company 2 and not from the amounts. Item 6012 has no counterpart here.
    item(6051, 605, 1, "000", 500, 18, 90, 2, 10);
    // a simplified-regime company (CSOSN) in homologation
    nota(606, 3, 10, 1);
    // For company 3, with tax regime 1, the same column holds a CSOSN: "102" is read by the regime
    // of the emitter and not as origin plus CST.
    item(6061, 606, 1, "102", 0, 0, 0, 0, 0);
    // an inbound NF-e with a DI and two additions; an ST item with its FCP-ST
    nota(607, 1, 10, 1, 0);
    // The first digit of the code is the origin of the goods and the other two are the CST, so
    // "110" is origin 1 with CST 10, tax with substitution. The last argument of nota above makes
    // the document inbound.
    item(6071, 607, 1, "110", 500, 18, 90, 0, 0);
    // A margin of 40% lifts the base from 500 to 700. 20% of 700 is 140, and less the 90 of the
    // item's own ICMS it leaves the 50 of ICMS-ST. The FCP-ST is 2% of 700, or 14.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET MODALIDADE_BC_ST = 4, MVA_ST = 40, BASE_CALCULO_ICMS_ST = 700, ALIQUOTA_ICMS_ST = 20,"
         " VALOR_ICMS_ST = 50, BASE_FCP_ST = 700, PERCENTUAL_FCP_ST = 2, VALOR_FCP_ST = 14 WHERE ID_ITEM_NOTA = 6071");
    // The exporter is entity 11, the recipient abroad from SetUp, although this NF-e itself is
    // addressed to entity 10.
    exec("INSERT INTO KAVRO_NFE.ITEM_NOTA_DI (ID_ITEM_NOTA_DI, ID_ITEM_NOTA, NUMERO_DI, DATA_DESEMBARACO, LOCAL_DESEMBARACO,"
         " UF_DESEMBARACO, VIA_TRANSPORTE, TIPO_INTERMEDIACAO, ID_ENTIDADE_EXPORTADOR) VALUES (1, 6071, '2612345678', '2026-12-10',"
         " 'Porto do Pecém', 'CE', 1, 1, 11)");
    // The ids run against the addition numbers: id 2 is addition 1 and id 1 is addition 2. The
    // golden can thus tell an order by number from an order by id. One addition has a discount of
    // 0 and the other of 12.5, which covers both forms of that field.
    exec("INSERT INTO KAVRO_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI_ADICAO, ID_ITEM_NOTA, NUMERO_ADICAO, CODIGO_FABRICANTE,"
         " VALOR_DESCONTO) VALUES (2, 6071, 1, 'FAB-1', 0)");
    exec("INSERT INTO KAVRO_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI_ADICAO, ID_ITEM_NOTA, NUMERO_ADICAO, CODIGO_FABRICANTE,"
         " VALOR_DESCONTO) VALUES (1, 6071, 2, 'FAB-2', 12.5)");
    // two fuel origins, a drawback without indirect export, an invoice with two instalments
    nota(608, 1, 10, 1);
    item(6081, 608, 1, "060", 0, 0, 0, 0, 0);
    // CODIGO_PRODUTO_VENDA 77 is the link to the two origin rows below. The drawback number is on
    // the item itself, with no export registration beside it.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = 77, CODIGO_ANP = '820101001', DESCRICAO_ANP = 'OLEO DIESEL B S10',"
         " PERCENTUAL_BIODIESEL = 14, NUMERO_DRAWBACK = '20260001' WHERE ID_ITEM_NOTA = 6081");
    // The two origins of product 77 add up to 100: 60 from state 23, not imported, and 40 from
    // state 35, imported.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO, INDICADOR_IMPORTACAO,"
         " CODIGO_UF, PERCENTUAL_ORIGEM) VALUES (2, 77, 0, 23, 60)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO, INDICADOR_IMPORTACAO,"
         " CODIGO_UF, PERCENTUAL_ORIGEM) VALUES (3, 77, 1, 35, 40)");
    // Two instalments of 500.00 already make the 1000.00 of the invoice. The third row is worth
    // 0.00, so the golden also fixes what happens to an instalment without a value.
    exec("INSERT INTO KAVRO_NFE.FATURA_NOTA (ID_FATURA_NOTA, ID_NOTA_FISCAL, NUMERO_FATURA, VALOR_ORIGINAL, VALOR_LIQUIDO,"
         " DATA_VENCIMENTO, VALOR_DUPLICATA) VALUES (1, 608, '608', '1000.00', '1000.00', '2027-01-16', '500.00')");
    exec("INSERT INTO KAVRO_NFE.FATURA_NOTA (ID_FATURA_NOTA, ID_NOTA_FISCAL, NUMERO_FATURA, VALOR_ORIGINAL, VALOR_LIQUIDO,"
         " DATA_VENCIMENTO, VALOR_DUPLICATA) VALUES (2, 608, '608', '1000.00', '1000.00', '2027-02-15', '500.00')");
    exec("INSERT INTO KAVRO_NFE.FATURA_NOTA (ID_FATURA_NOTA, ID_NOTA_FISCAL, NUMERO_FATURA, VALOR_ORIGINAL, VALOR_LIQUIDO,"
         " DATA_VENCIMENTO, VALOR_DUPLICATA) VALUES (3, 608, '608', '1000.00', '1000.00', '2027-03-15', '0.00')");

    // One golden to compare: the NF-e, the transport switch passed for it and the file name. The
    // switch is 1 for NF-e 604 alone.
    struct Caso {
        int id;
        int naoEnviaTransp;
        const char* golden;
    };
    const Caso casos[] = {{601, 0, "nfe_tx2_venda_interna.tx2"},      {602, 0, "nfe_tx2_destinatario_exterior.tx2"},
                          {603, 0, "nfe_tx2_consumidor_interestadual.tx2"}, {604, 1, "nfe_tx2_sem_transporte.tx2"},
                          {605, 0, "nfe_tx2_layout_310.tx2"},         {606, 0, "nfe_tx2_simples_nacional.tx2"},
                          {607, 0, "nfe_tx2_entrada_di.tx2"},         {608, 0, "nfe_tx2_combustivel_cobranca.tx2"}};
    for (const Caso& c : casos) {
        // A fresh set of parameters for each case keeps one case from handing its values to the
        // next. The switch is set in every case, also when it is 0, so it is the caller's value
        // that counts and not the company's.
        ParametrosTX2NFe p;
        p.naoEnviaTransp = c.naoEnviaTransp;
        const QString obtido = tx2(c.id, p);
        // An EXPECT goes on after a mismatch, so one run reports every golden that differs, and a
        // run that rewrites the goldens reaches all eight files.
        EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QString::fromLatin1(c.golden), obtido));
    }
}

// Four subjects share one database here: the dates of the technical notes, the intermediary line,
// the category of an inbound invoice, and two routines that work on the database. The order
// matters, since NF-e 611 from the second part is used again by the carrier rule.
TEST_P(DocumentoNFeGoldenDb, TheTechnicalNotesAndTheEntryCategoryAndTheCarrierRule)
{
    // This row names no company, so it holds for any company without a row of its own. The next
    // one is the same note and version for company 3, with a later date.
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (1, '2020.006', 1.10, '55', 'P', '2021-04-05')");
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, CODIGO_EMPRESA,"
         " DATA_VIGENCIA) VALUES (2, '2020.006', 1.10, '55', 'P', 3, '2021-06-01')");
    // Company 1 has no row of its own and gets the date of the general row.
    EXPECT_EQ(edoc::dataVigenciaNotaTecnica("2020.006", "55", "P", 1.10, 1), QDate(2021, 4, 5));
    EXPECT_EQ(edoc::dataVigenciaNotaTecnicaEmpresa("2020.006", "55", "P", 1.10, 3), QDate(2021, 6, 1)) << "the company's own row first";
    // The environment and the model are part of the search. No row has environment "H" or model
    // "65", and the answer is then an invalid date, not the date of the nearest row.
    EXPECT_FALSE(edoc::dataVigenciaNotaTecnica("2020.006", "55", "H", 1.10, 1).isValid());
    EXPECT_FALSE(edoc::dataVigenciaNotaTecnica("2020.006", "65", "P", 1.10, 1).isValid());
    // The MDF-e has a date of its own: 01/01/2021 stands in none of the rows inserted above, and
    // the company number 999999 has no row either.
    EXPECT_EQ(edoc::dataVigenciaNotaTecnicaMDFe("2020.006", 1.10, 999999, "P"), QDate(2021, 1, 1));
    EXPECT_FALSE(edoc::notaTecnicaVigente("2020.006", 1.10, 999999, "P")) << "01/01/2021 is not later than itself";
    // The first day counts as in force here, unlike the comparison above, where a date has to be
    // later than the limit. A null date is not in force, so a note that was not found switches
    // nothing on.
    EXPECT_TRUE(edoc::notaTecnicaEmVigor(QDate(2021, 4, 5), QDate(2021, 4, 5)));
    EXPECT_FALSE(edoc::notaTecnicaEmVigor(QDate(), QDate(2021, 4, 5)));

    // the intermediary indicator of a sale while the note is in force (its version 1 keeps the line)
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (3, '2020.006', 1.00, '55', 'P', '2021-04-05')");
    // Version 1.00 of the note has just been added beside version 1.10. NF-e 611 is emitted in
    // December 2026, well after the start of both.
    nota(611, 1, 10, 1);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET UTILIZA_INTERMEDIADOR = 1 WHERE ID_NOTA_FISCAL = 611");
    EXPECT_TRUE(tx2(611).contains("\nindIntermed_b25c=1\n"));

    // an inbound NF-e of an inbound invoice whose category moves no stock and has no return movement
    nota(612, 1, 10, 1, 0);
    // ORIGEM 'ES' together with the inbound invoice below leads to the category: NF-e 612, inbound
    // invoice 9001, category 45. If one of the three links is absent, this test no longer reaches
    // the rule it is about.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'ES' WHERE ID_NOTA_FISCAL = 612");
    // The category leaves stock alone on entry ('N') and TIPO_MOVIMENTACAO_CANCELAMENTO is not
    // filled in. The two together cause the refusal, and filling in the second one further down
    // lifts it.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATUALIZA_ESTOQUE_ENTRADA)"
         " VALUES (45, 'DEVOLUCAO DE VENDA', 'N')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, ID_NOTA_FISCAL) VALUES (9001, 45, 612)");
    QStringList log;
    ParametrosTX2NFe p;
    // The callback holds a reference to log, so log must be declared before p and outlive it. The
    // colour that comes with each message is dropped.
    p.log = [&log](const QString& l, const QColor&) { log << l; };
    // EXPECT_THROW would show the type only. The catch is needed to compare the message, and
    // ADD_FAILURE makes the test fail when nothing is thrown.
    try {
        tx2(612, p);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        // The text is shown to the user, so it is compared in full, with the bare carriage return
        // before its second sentence. The category appears as code, hyphen and description:
        // "45-DEVOLUCAO DE VENDA".
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na Categoria da "
                  "Nota!\rCategoria de Entrada: 45-DEVOLUCAO DE VENDA");
    }
    // The first message without the second shows that the refusal came during the check of the
    // category and not at a later step.
    EXPECT_EQ(log, QStringList{"Validando Categoria da Nota de Entrada"});
    // A refused document leaves nothing behind: ARQUIVO_TX2 of NF-e 612 is still null.
    EXPECT_TRUE(linhas("SELECT ARQUIVO_TX2 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 612 AND ARQUIVO_TX2 IS NOT NULL").isEmpty());
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET TIPO_MOVIMENTACAO_CANCELAMENTO = 8 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 45");
    // The callback appends, so without the clear the messages of the refused run would still stand
    // before those of the accepted one.
    log.clear();
    EXPECT_NO_THROW(tx2(612, p));
    EXPECT_EQ(log, (QStringList{"Validando Categoria da Nota de Entrada", "Categoria da Nota de Entrada Validada!!"}));

    // the carrier rule of the database passes and is called with the NF-e
    dbpackages::PKG_NOTA_FISCAL::limpaChamadasGeracao(db());
    // The list of calls was emptied just before, so the comparison below sees this call alone and
    // would also catch a second one.
    edoc::validarRegraTransportadora(611);
    EXPECT_EQ(dbpackages::PKG_NOTA_FISCAL::chamadasGeracao(db()), QStringList{"VALIDAREGRATRANSPORTADORA(611)"});

    // the withheld ICMS-ST control of one outbound invoice only
    exec("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (1, 70, 0, 0)");
    exec("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (2, 71, 0, 0)");
    // Two rows differ in the outbound invoice only, 70 and 71. That 71 is still there shows that
    // the deletion is limited to the invoice passed in.
    edoc::excluirControleICMSSTRetido(70);
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_NOTA_SAIDA FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO"), QStringList{"71"});
}

// Every source of references hangs on NF-e 621 together, and the result is compared as one
// unbroken block. A change in the order of the groups fails the test just as a wrong value does.
TEST_P(DocumentoNFeGoldenDb, TheReferencedDocumentsExportAndAuthorisedDownloaders)
{
    // a return of an authorised NF-e (by key), of a producer invoice without key (model 04) and of a
    // paper invoice (model 01); a fiscal-printer coupon; the same key again from a producer invoice
    nota(621, 1, 10, 1);
    // Purpose 4 is a return. The same NF-e is also given a shipping place and two downloaders,
    // whose groups follow the references in the document.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 4 WHERE ID_NOTA_FISCAL = 621");
    const char* const chave = "23261211222333000181550010000000071000000071";
    // This row has a key, so the group holds refNFe_BA02 and nothing else. The model, series and
    // number fields are for references without a key.
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, CHAVE_ACESSO,"
                        " SITUACAO) VALUES (1, 621, '55', '%1', 'A')")
             .arg(QLatin1String(chave)));
    // No model is given here. The kind 'NFP' is what turns the row into a producer invoice,
    // written as model 04. The date 2026-11-03 becomes AAMM 2611 and the CPF loses its
    // punctuation.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, ESPECIE, ORIGEM, EMITENTE, CODIGO_UF,"
         " DATA_EMISSAO, CPF_CNPJ, SERIE, NUMERO_DOCUMENTO) VALUES (2, 621, 'NFP', 'FE', 1, 23, '2026-11-03', '123.456.789-09', '1', 4521)");
    // Model '01' without a key uses the fields BA04 to BA09. The document number has 14 digits, so
    // it goes out as CNPJ_BA06.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, CODIGO_UF, DATA_EMISSAO,"
         " CPF_CNPJ, SERIE, NUMERO_DOCUMENTO) VALUES (3, 621, '01', 26, '2026-10-20', '44.555.666/0001-77', 'A', 88)");
    // The situation 'C' keeps this row out: the expected text has no group for it between the
    // paper invoice and the coupon.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, SITUACAO)"
         " VALUES (4, 621, '01', 'C')");
    // For a coupon the series is the number of the printer, padded to three digits, 7 to 007, and
    // the document number is the counter of the coupon.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO)"
         " VALUES (5, 621, '2D', '7', 15001)");
    // The producer invoices below hold no state code. Their owner is in CE, and this row gives the
    // 23 that is expected in cUF_BA11.
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_ORGAO_SEFAZ) VALUES ('CE', 23)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) VALUES (20, 'Produtor Rural', '98765432100', 'CE')");
    // It has the key of the first return row. The native document writes a key once, so this
    // invoice adds no group of its own.
    exec(QStringLiteral("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, SERIE, NUMERO_NOTA, DATA_EMISSAO,"
                        " CHAVE_ACESSO) VALUES (1, 20, '2', 310, '2026-12-01', '%1')")
             .arg(QLatin1String(chave)));
    // Without a key the invoice is written field by field. The null series comes out as 0, and the
    // CPF and the state come from entity 20.
    exec("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, SERIE, NUMERO_NOTA, DATA_EMISSAO)"
         " VALUES (2, 20, NULL, 311, '2026-12-02')");
    // The producer invoices are not linked to the NF-e directly. The way goes from NF-e 621 to
    // inbound invoice 9621 and from there through NOTA_ENTRADA_DOCUMENTOS, so all three tables are
    // needed.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (9621, 621)");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL_PRODUTOR)"
         " VALUES (1, 9621, 1)");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL_PRODUTOR)"
         " VALUES (2, 9621, 2)");
    // an export's shipping place and two downloaders of the XML
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET UF_EMBARQUE = 'CE', LOCAL_EMBARQUE = 'Porto do Pecém' WHERE ID_NOTA_FISCAL = 621");
    // One downloader has a CNPJ and the other a CPF, which gives one group with CNPJ_GA02 and one
    // with CPF_GA03.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL, ID_ENTIDADE) VALUES (1, 621, 10)");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL, ID_ENTIDADE) VALUES (2, 621, 12)");

    const QString t = tx2(621);
    // The leading newline ties the search to the start of a line. It is why the comparison below
    // starts at de + 1.
    const QString inicio = "\nINCLUIRPARTE=Nref\n";
    const QString esperado = QStringLiteral(
        "INCLUIRPARTE=Nref\nrefNFe_BA02=%1\nSALVARPARTE=Nref\n"
        "INCLUIRPARTE=Nref\ncUF_BA11=23\nAAMM_BA12=2611\nCPF_BA14=12345678909\nIE_BA15=ISENTO\nmod_BA16=04\nserie_BA17=1\nnNF_BA18=4521\n"
        "SALVARPARTE=Nref\n"
        "INCLUIRPARTE=Nref\ncUF_BA04=26\nAAMM_BA05=2610\nCNPJ_BA06=44555666000177\nmod_BA07=01\nserie_BA08=A\nnNF_BA09=88\nSALVARPARTE=Nref\n"
        "INCLUIRPARTE=Nref\nmod_BA21=2D\nnECF_BA22=007\nnCOO_BA23=15001\nSALVARPARTE=Nref\n"
        "INCLUIRPARTE=Nref\ncUF_BA11=23\nAAMM_BA12=2612\nCPF_BA14=98765432100\nIE_BA15=ISENTO\nmod_BA16=04\nserie_BA17=0\nnNF_BA18=311\n"
        "SALVARPARTE=Nref\n"
        "UFSaidaPais_ZA02=CE\nxLocExporta_ZA03=Porto do Pecém\n"
        "INCLUIRPARTE=AUTXML\nCNPJ_GA02=22333444000155\nSALVARPARTE=AUTXML\n"
        "INCLUIRPARTE=AUTXML\nCPF_GA03=12345678909\nSALVARPARTE=AUTXML\n")
                                 .arg(QLatin1String(chave));
    // The first Nref group sets the start and the length of the expected text sets the end.
    // Anything extra between the groups, such as the cancelled row or the repeated key, would
    // shift the slice and fail the test. What follows the last AUTXML group is not looked at.
    const qsizetype de = t.indexOf(inicio);
    ASSERT_GE(de, 0) << t.toStdString();
    EXPECT_EQ(t.mid(de + 1, esperado.size()).toStdString(), esperado.toStdString());
}

// The service manager's document beside the native one: a key referenced by a return and by a
// producer invoice is written twice; the printer line follows the user's preference row.
TEST_P(DocumentoNFeGoldenDb, TheServiceManagersDocumentWritesEveryReferenceAndThePreferencesPrinter)
{
    // The data is a cut-down form of the previous test: one return row and one producer invoice
    // that hold the same key, reached through inbound invoice 9627.
    nota(627, 1, 10, 1);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 4 WHERE ID_NOTA_FISCAL = 627");
    const QString chave = QStringLiteral("23261211222333000181550010000000091000000091");
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, CHAVE_ACESSO,"
                        " SITUACAO) VALUES (1, 627, '55', '%1', 'A')")
             .arg(chave));
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) VALUES (20, 'Produtor Rural', '98765432100', 'CE')");
    exec(QStringLiteral("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, SERIE, NUMERO_NOTA, DATA_EMISSAO,"
                        " CHAVE_ACESSO) VALUES (1, 20, '2', 310, '2026-12-01', '%1')")
             .arg(chave));
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (9627, 627)");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL_PRODUTOR)"
         " VALUES (1, 9627, 1)");
    // The whole group is counted and not the key alone, so a key that turned up in some other
    // field would not add to the count.
    const QString referencia = QStringLiteral("INCLUIRPARTE=Nref\nrefNFe_BA02=") + chave + QStringLiteral("\nSALVARPARTE=Nref\n");
    EXPECT_EQ(tx2(627).count(referencia), 1) << "the native document leaves out a key already written";

    // The preference as it comes from the user's row, and the line expected for it. A null linha
    // asks for no printer line at all.
    struct Caso {
        const char* nome;
        bool temPreferencia;
        int utiliza;
        int indiceCaixa;
        const char* linha;   // nullptr: no printer line
    };
    // With the value 1 the printer is written only when the selected item is not the first (index
    // 0); with 2 it is written on the first item too. With 0 or without a row there is no line,
    // although the index is then 1.
    const Caso casos[] = {
        {"no preference row", false, 0, 1, nullptr},
        {"the row says 0", true, 0, 1, nullptr},
        {"1 on the first item", true, 1, 0, nullptr},
        {"1 on another item", true, 1, 2, "impressora=Expedição"},
        {"2 on the first item", true, 2, 0, "impressora=Expedição"},
    };
    for (const Caso& c : casos) {
        // The cases share the same assertions, so the trace puts the name of the case into each
        // failure message.
        SCOPED_TRACE(c.nome);
        // The choice of the printer and the building of the parameters are two steps, and the
        // result of the first is handed on to the second as it is. The test thus covers both
        // together with the text that they lead to.
        const QVariant impressora = edoc::impressoraTX2NFeServico(c.temPreferencia, c.utiliza, QStringLiteral("Expedição"), c.indiceCaixa);
        const QString t = tx2(627, edoc::parametrosTX2NFeServico(QStringLiteral("P"), impressora, QString()));
        // Two groups against the single one of the native document above: the service manager's
        // document does not leave out the repeated key. This is checked in each case, so the
        // printer has no effect on it.
        EXPECT_EQ(t.count(referencia), 2) << t.toStdString();
        if (c.linha)
            EXPECT_TRUE(t.contains(QStringLiteral("\n") + QString::fromUtf8(c.linha) + QStringLiteral("\n"))) << t.toStdString();
        else
            EXPECT_FALSE(t.contains(QLatin1String("\nimpressora="))) << t.toStdString();
    }
}

// With purpose 2 the model of the row decides the field: 55 goes to refNFe_BA02 and 57 to
// refCTe_BA19. The row of kind 'NFP' becomes a producer invoice, here with a null series, written
// as 0, and 2026-09-15 as AAMM 2609.
TEST_P(DocumentoNFeGoldenDb, AComplementaryNFeReferencesNFeByKeyOthersAsCTeAndProducerInvoices)
{
    nota(623, 1, 10, 1);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 2 WHERE ID_NOTA_FISCAL = 623");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, CHAVE_ACESSO)"
         " VALUES (11, 623, '55', '23261211222333000181550010000000081000000088')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO_DOCUMENTO, CHAVE_ACESSO)"
         " VALUES (12, 623, '57', '23261211222333000181570010000000091000000095')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, ESPECIE, ORIGEM, EMITENTE, CODIGO_UF,"
         " DATA_EMISSAO, CPF_CNPJ, SERIE, NUMERO_DOCUMENTO) VALUES (13, 623, 'NFP', 'ES', 1, 23, '2026-09-15', '12345678909', NULL, 77)");
    const QStringList l = tx2(623).split('\n');
    const qsizetype de = l.indexOf("INCLUIRPARTE=Nref");
    // An ASSERT, because the slice below makes no sense without a starting point. The test ends
    // here instead of adding a second, misleading failure.
    ASSERT_GE(de, 0);
    // The 16 lines are two key groups of 3, the producer group of 9, and the line that opens the
    // next group. That last line shows that no fourth reference follows.
    EXPECT_EQ(l.mid(de, 16).join('\n').toStdString(),
              (QStringList{"INCLUIRPARTE=Nref", "refNFe_BA02=23261211222333000181550010000000081000000088", "SALVARPARTE=Nref",
                           "INCLUIRPARTE=Nref", "refCTe_BA19=23261211222333000181570010000000091000000095", "SALVARPARTE=Nref",
                           "INCLUIRPARTE=Nref", "cUF_BA11=23", "AAMM_BA12=2609", "CPF_BA14=12345678909", "IE_BA15=ISENTO", "mod_BA16=04",
                           "serie_BA17=0", "nNF_BA18=77", "SALVARPARTE=Nref", "INCLUIRPARTE=YA"})
                  .join('\n')
                  .toStdString());
}

// The producer invoice exists only as a line of the inbound invoice, in the NP_ columns, with no
// row in NOTA_FISCAL_PRODUTOR. Its owner, registration and place are reached through rural
// property 8.
TEST_P(DocumentoNFeGoldenDb, AProducerInvoiceListedOnTheInboundInvoiceIsReferencedWithItsRuralProperty)
{
    nota(625, 1, 10, 1, 0);
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (7, 'Quixadá', 'CE', 2311306)");
    // The property leads to its postal code and the postal code to city 7, in CE, whose IBGE code
    // begins with 23, the value expected in cUF_BA11. The owner, entity 30, is inserted without a
    // state.
    exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('63900000', 7)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'Joao Produtor', '111.222.333-96')");
    exec("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, INSCRICAO_PRODUTOR, CEP)"
         " VALUES (8, 30, 'Sitio Alegre', '06.555.444-3', '63900000')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (9625, 625)");
    // TIPO 'P' marks the line as a producer invoice. The 6 in the model column is not what gets
    // written: the document has mod_BA16=04.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
         " NP_MODELO_DOCUMENTO_FISCAL, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE, NP_ID_PROPRIEDADE_RURAL, NP_DATA_EMISSAO)"
         " VALUES (25, 9625, 'P', 6, 9001, '1', 8, '2026-12-05')");
    const QStringList l = tx2(625).split('\n');
    const qsizetype de = l.indexOf("INCLUIRPARTE=Nref");
    ASSERT_GE(de, 0);
    // The registration '06.555.444-3' is reduced to its digits, and so is the CPF. The tenth line
    // opens the next group, which shows that this is the only reference.
    EXPECT_EQ(l.mid(de, 10).join(',').toStdString(),
              "INCLUIRPARTE=Nref,cUF_BA11=23,AAMM_BA12=2612,CPF_BA14=11122233396,IE_BA15=065554443,mod_BA16=04,serie_BA17=1,"
              "nNF_BA18=9001,SALVARPARTE=Nref,INCLUIRPARTE=YA");
}

TEST_P(DocumentoNFeGoldenDb, AComplementReferencesTheComplementedInvoicesKey)
{
    // An inbound complement names the invoice it completes by number and series only, so the
    // supplier is needed to single it out. The test covers a hit with a key first, and then one
    // without.
    nota(622, 1, 10, 1, 0);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 2 WHERE ID_NOTA_FISCAL = 622");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, CHAVE_ACESSO_NFE)"
         " VALUES (9700, 55, 1200, '1', '23261111222333000181550010000012001000012007')");
    // The number and the series are those of invoice 9700, but the supplier is 56. A search
    // without the supplier would bring in this key as well.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, CHAVE_ACESSO_NFE)"
         " VALUES (9701, 56, 1200, '1', '23261111222333000181550010000012001000099999')");
    // Invoice 9702 is the complement itself. It has number 1300, belongs to supplier 55 and points
    // back to number 1200, series '1'.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NOTA_ENTRADA, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO,"
         " ID_NOTA_FISCAL) VALUES (9702, 55, 1300, 1200, '1', 622)");
    const QStringList refs = tx2(622).split('\n').filter("refNFe_BA02=");
    EXPECT_EQ(refs, QStringList{"refNFe_BA02=23261111222333000181550010000012001000012007"}) << "the same supplier's invoice only";

    // without a key: a model 01 invoice complemented (purpose 2) as refNF; an adjustment (purpose 3) as refNFP
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, UF) VALUES"
         " (57, 'Fornecedor de Sal', '66.777.888/0001-99', '', 'PE')");
    // State 26 in the reference is that of the supplier, in PE, and not the 23 that the NF-e has
    // itself.
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_ORGAO_SEFAZ) VALUES ('PE', 26)");
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (1, '01')");
    // No access key is given, so the reference is built from the fields of this row: date
    // 2026-08-20 as AAMM 2608, series 'U', number 400, and model '01' through the EFD model table.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, DATA_EMISSAO,"
         " ID_MODELO_DOCUMENTO_EFD) VALUES (9710, 57, 400, 'U', '2026-08-20', 1)");
    nota(624, 1, 10, 1, 0);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 2 WHERE ID_NOTA_FISCAL = 624");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NOTA_ENTRADA, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO,"
         " ID_NOTA_FISCAL) VALUES (9711, 57, 401, 400, 'U', 624)");
    const QStringList nf = tx2(624).split('\n');
    const qsizetype de = nf.indexOf("INCLUIRPARTE=Nref");
    ASSERT_GE(de, 0);
    EXPECT_EQ(nf.mid(de, 8).join(',').toStdString(),
              "INCLUIRPARTE=Nref,cUF_BA04=26,AAMM_BA05=2608,CNPJ_BA06=66777888000199,mod_BA07=01,serie_BA08=U,nNF_BA09=400,"
              "SALVARPARTE=Nref");
    // Only the purpose changes and the rows stay the same. The same invoice then goes out as a
    // producer reference with model 04, and its supplier's number as CNPJ_BA13, because it is a
    // CNPJ and not a CPF.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 3 WHERE ID_NOTA_FISCAL = 624");
    const QStringList nfp = tx2(624).split('\n');
    EXPECT_TRUE(nfp.contains("mod_BA16=04") && nfp.contains("CNPJ_BA13=66777888000199") && nfp.contains("IE_BA15=ISENTO"));
}

// The NF-e from nota has a trailer 'xyz-9.k 87' of PE. Once an outbound invoice with a load list
// is linked to it, the trailer is taken from the load list, even when that has none.
TEST_P(DocumentoNFeGoldenDb, TheTrailerComesFromTheOutboundInvoicesLoadListOrItsMaster)
{
    // a transhipment: the master load list's second trailer, its state from the equipment register
    nota(631, 1, 10, 1);
    // The trailer is reached in steps: NF-e 631, outbound invoice 9631, load list 71 and, because
    // that one is a transhipment, its master 70.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (9631, 631, 631, 71)");
    // The plate ZZZ9999 on the transhipment list must not appear. It is there to show that the
    // master's trailer is used instead.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA, PLACA_CARRETA)"
         " VALUES (71, 70, 1, 'ZZZ9999')");
    // The master has two trailers and the second is the one expected. 'qw 5.678' is written as
    // QW5678: upper case, without the blank and the full stop.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, TRANSBORDO_CARGA, PLACA_CARRETA, PLACA_CARRETA2)"
         " VALUES (70, 0, 'abc-1234', 'qw 5.678')");
    // The register spells the plate 'QW-5678' and the load list 'qw 5.678'. They are still
    // matched, which gives the state MS and not the PE on the NF-e.
    exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, UF_PLACA) VALUES (1, 'QW-5678', 'MS')");
    // a load list without a trailer: a blank plate and no state, whatever the NF-e holds
    nota(632, 1, 10, 1);
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (9632, 632, 632, 72)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, TRANSBORDO_CARGA, PLACA_CARRETA) VALUES (72, 0, '  ')");

    const QStringList mestre = tx2(631).split('\n');
    EXPECT_TRUE(mestre.contains("placa_X23=QW5678")) << mestre.join(',').toStdString();
    EXPECT_TRUE(mestre.contains("UF_X24=MS"));
    const QStringList semReboque = tx2(632).split('\n');
    // The plate line is written with nothing after the equals sign, while the state line is left
    // out altogether.
    EXPECT_TRUE(semReboque.contains("placa_X23="));
    EXPECT_FALSE(semReboque.join('\n').contains("UF_X24"));
    // with NAO_ENVIA_TRANSP 1 a recipient in another town of the state gets no plates, the load list's neither
    ParametrosTX2NFe p;
    p.naoEnviaTransp = 1;
    // Entity 13 is in Juazeiro do Norte, the same state as the company but another town. Before
    // this change the recipient was in Fortaleza, the town of the company, where the switch has no
    // such effect.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 13 WHERE ID_NOTA_FISCAL = 631");
    EXPECT_FALSE(tx2(631, p).contains("placa_X23"));
}

// The first half is an inbound NF-e with related outbound invoices, the second an outbound NF-e of
// a sales order. Both refer to the bare NF-e rows 634 to 636, which hold just a key and a
// situation.
TEST_P(DocumentoNFeGoldenDb, EntryAndExitDocumentsTaxpayerObservationAndContainerExportLines)
{
    const QString k1 = chaveGolden(634), k3 = chaveGolden(636);
    // 634 and 636 are authorised and 635 is cancelled. The two-string arg fills %2 and %3 in one
    // pass.
    for (const auto& [id, situacao] : {std::pair{634, "A"}, std::pair{635, "C"}, std::pair{636, "A"}})
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO)"
                            " VALUES (%1, 1, '%2', '%3')")
                 .arg(id)
                 .arg(chaveGolden(id), QLatin1String(situacao)));
    // outbound invoices 5001 (authorised), 5003 (cancelled) and 5002, the one the inbound NF-e returns
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (9634, 5001, 634)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (9635, 5003, 635)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (9636, 5002, 636)");
    nota(633, 1, 10, 1, 0);
    // NOTA_SAIDA 5002 makes this inbound invoice the return of outbound invoice 9636. That invoice
    // is also listed among the related documents below, and there it must not add a reference.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL, NOTA_SAIDA) VALUES (9633, 633, 5002)");
    // The three outbound invoices are listed alike and get ids 4, 5 and 6. One reference is left:
    // 9635 drops out as cancelled and 9636 as the invoice being returned.
    for (int d : {9634, 9635, 9636})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                            " NOTA_SAIDA_RELACIONADA) VALUES (%1, 9633, 'S', %2)")
                 .arg(d - 9630)
                 .arg(d));
    // the cattle settlement of the inbound invoice with its early-slaughter map
    exec("INSERT INTO KAVRO_PEC.ACERTO (ID_ACERTO, NUMERO_MAPA_PRECOCE) VALUES (1, 'MS-2026-0042')");
    // The map number is found through the settlement that is linked to inbound invoice 9633, and
    // it comes out as a taxpayer observation.
    exec("INSERT INTO KAVRO_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 9633)");
    const QString entrada = tx2(633);
    EXPECT_TRUE(entrada.contains(QStringLiteral("INCLUIRPARTE=Nref\nrefNFe_BA02=%1\nSALVARPARTE=Nref\n").arg(k1))) << entrada.toStdString();
    EXPECT_EQ(entrada.count("INCLUIRPARTE=Nref"), 1);
    EXPECT_TRUE(entrada.contains("\nxCampo_Z05=Precoce_MS\nxTexto_Z06=MS-2026-0042\n"));

    // an outbound NF-e of a sales order: its documents by key or through their NF-e, the order's
    // observation, and the container product's drawback act and export registration on the item
    nota(637, 1, 10, 1);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'F' WHERE ID_NOTA_FISCAL = 637");
    item(6371, 637, 1, "000", 500, 18, 90, 0, 0);
    item(6372, 637, 2, "000", 500, 18, 90, 0, 0);
    // Item 6371 alone gets product 55. Item 6372 has no product, so it cannot match the container
    // of the order.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = 55 WHERE ID_ITEM_NOTA = 6371");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (9637, 637, 637, 800)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, OBS_CONT) VALUES (800, 'Filial 02 - Dourados')");
    // The first document has a key of its own. The second has a blank key and takes the one of
    // NF-e 636, and the third has neither and leaves no trace.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA, CHAVE_ACESSO)"
                        " VALUES (1, 9637, '%1')")
             .arg(k1));
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA, CHAVE_ACESSO, ID_NOTA_FISCAL)"
         " VALUES (2, 9637, ' ', 636)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA) VALUES (3, 9637)");
    // The match is on order and product together: 800 through outbound invoice 9637, and 55
    // through the item.
    exec("INSERT INTO KAVRO_VEN.CONTAINER_PRODUTO (SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, DRAWBACK, NUMERO_RE)"
         " VALUES (800, 55, '20269999', '261234567001')");
    const QString saida = tx2(637);
    EXPECT_TRUE(saida.contains(QStringLiteral("INCLUIRPARTE=Nref\nrefNFe_BA02=%1\nSALVARPARTE=Nref\nINCLUIRPARTE=Nref\nrefNFe_BA02=%2\n"
                                              "SALVARPARTE=Nref\n")
                                   .arg(k1, k3)))
        << saida.toStdString();
    EXPECT_EQ(saida.count("INCLUIRPARTE=Nref"), 2);
    EXPECT_TRUE(saida.contains("\nxCampo_Z05=Filial\nxTexto_Z06=Filial 02 - Dourados\n"));
    // The two lines must stand right before the end of an item. The count of 1 shows that the
    // second item, which has no product, did not receive them.
    EXPECT_EQ(saida.count("nDraw_I51=20269999\nnRE_I53=261234567001\nSALVARITEM"), 1);
}

// The same containers are reached by two roads: a sale through the order of its outbound invoice,
// and a return through the incident report that names the order. Both must give the same two
// references.
TEST_P(DocumentoNFeGoldenDb, TheInboundInvoicesOfTheOrdersContainersAreReferencedBySaleAndReturn)
{
    // inbound invoices 9701 (closed, its own key), 9702 (open, its NF-e authorised), 9703 (open, no NF-e)
    const QString ka = chaveGolden(701), kb = chaveGolden(702);
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, CHAVE_ACESSO_NFE) VALUES (9701, 'F', '%1')")
             .arg(ka));
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO) VALUES (702, 1, '%1', 'A')")
             .arg(kb));
    // This invoice is still open and has no key of its own. It counts because its NF-e 702 is
    // authorised, and the key is taken from there.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, ID_NOTA_FISCAL) VALUES (9702, 'A', 702)");
    // Open and without an NF-e, 9703 has no key to give, so it must leave no group even though it
    // fills a container.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO) VALUES (9703, 'A')");
    // two container products of order 801; 9701 fills both
    exec("INSERT INTO KAVRO_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (5, 801, 55)");
    exec("INSERT INTO KAVRO_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (6, 801, 56)");
    // Each tuple is the id, the container product and the inbound invoice. 9701 appears under
    // products 5 and 6, which would give its key twice if repeats were not left out.
    for (const auto& [id, cp, ne] : {std::tuple{1, 5, 9701}, std::tuple{2, 5, 9702}, std::tuple{3, 5, 9703}, std::tuple{4, 6, 9701}})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTAINER_NOTA_ENTRADA (ID_CONTAINER_NOTA_ENTRADA, ID_CONTAINER_PRODUTO,"
                            " SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, %2, %3)")
                 .arg(id)
                 .arg(cp)
                 .arg(ne));
    const QString ambas = QStringLiteral("INCLUIRPARTE=Nref\nrefNFe_BA02=%1\nSALVARPARTE=Nref\nINCLUIRPARTE=Nref\nrefNFe_BA02=%2\n"
                                         "SALVARPARTE=Nref\n")
                              .arg(ka, kb);
    // the sale of the order (purpose 1): closed invoices or authorised NF-e, each key once
    nota(638, 1, 10, 1);
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (9638, 638, 638, 801)");
    const QString venda = tx2(638);
    EXPECT_TRUE(venda.contains(ambas)) << venda.toStdString();
    // Four links lead to two groups: 9703 falls away and the second 9701 is a repeat.
    EXPECT_EQ(venda.count("INCLUIRPARTE=Nref"), 2);
    // The same rows under purpose 2 give no references, so it is the purpose and not the
    // containers that switches this rule on.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 2 WHERE ID_NOTA_FISCAL = 638");
    EXPECT_FALSE(tx2(638).contains("INCLUIRPARTE=Nref"));
    // an inbound invoice returning goods of the order through its incident report
    nota(639, 1, 10, 1, 0);
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (9639, 639)");
    // The report ties order 801 to inbound invoice 9639. The return has no outbound invoice of its
    // own to lead to the order.
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_ENTRADA)"
         " VALUES (1, 801, 9639)");
    const QString devolucao = tx2(639);
    EXPECT_TRUE(devolucao.contains(ambas)) << devolucao.toStdString();
    EXPECT_EQ(devolucao.count("INCLUIRPARTE=Nref"), 2);
}

// Starts with a golden of the full indirect-export sale and then changes one row at a time: the
// category, the kind of the order the containers went on, and last a return of the same goods. The
// later steps build on the rows as the earlier ones left them.
TEST_P(DocumentoNFeGoldenDb, AnIndirectExportSaleDerivesItsExportRowsFromTheExportItemsAndTheContainers)
{
    // products of materials 550 and 560, and a fuel (770) with two producing states
    for (int p : {55, 56, 77})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (%1, %2)").arg(p).arg(p * 10));
    // The second origin is stored without the import indicator. The shares are 75 and 25, for
    // states 23 and 35.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO, INDICADOR_IMPORTACAO,"
         " CODIGO_UF, PERCENTUAL_ORIGEM) VALUES (2, 77, 0, 23, 75)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO, CODIGO_UF, PERCENTUAL_ORIGEM)"
         " VALUES (3, 77, 35, 25)");
    // the order category "EXP" of indirect-export sales
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, SUB_OPERACAO, VENDA_EXPORTACAO_INDIRETA)"
         " VALUES (40, 'VENDA FIM ESPECIFICO EXPORTACAO', 'EXP', 1)");
    // the sale of order 810 (origin "F"), shipped through Pecém
    nota(641, 1, 11, 9);
    // CATEGORIA is text on the NF-e and matches the numeric category 40. That category, with
    // SUB_OPERACAO 'EXP' and its indirect-export flag, lets the export items of the order count.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'F', CATEGORIA = '40', UF_EMBARQUE = 'CE', LOCAL_EMBARQUE = 'Porto do Pecém'"
         " WHERE ID_NOTA_FISCAL = 641");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (9641, 641, 641, 810)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO) VALUES (810)");
    // The drawback number is on the order item, which item 6411 reaches through
    // SEQUENCIAL_ITEM_PEDIDO 8101.
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_DRAWNBACK)"
         " VALUES (8101, 810, 55, '20260777')");
    // item 1 (material 550): two export items of its order item, bought on 9741 (closed) and 9742
    // (its NF-e authorised); item 2 (product 56): three inbound invoices fill its containers marked
    // for indirect export (50 shared: 16.6668, 16.6666, 16.6666); item 3: diesel through the
    // outbound invoice's product item
    item(6411, 641, 1, "041", 0, 0, 0, 0, 0);
    item(6412, 641, 2, "041", 0, 0, 0, 0, 0);
    item(6413, 641, 3, "041", 0, 0, 0, 0, 0);
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = 55, SEQUENCIAL_ITEM_PEDIDO = 8101 WHERE ID_ITEM_NOTA = 6411");
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = 56 WHERE ID_ITEM_NOTA = 6412");
    // The fuel item has no product code. It leads to product 77 through row 96413 of the outbound
    // invoice's items.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET ID_ITEM_SAIDA_PRODUTO = 96413 WHERE ID_ITEM_NOTA = 6413");
    exec("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO) VALUES (96413, 9641, 77)");
    notaEntradaExportacao(9741, 0);
    notaEntradaExportacao(9742, 742);
    for (int ne : {9743, 9744, 9745})
        notaEntradaExportacao(ne, 0);
    // The quantities belong to the export items themselves. 30 and 20.5 make 50.5, so they are not
    // a division of the item's 50 as in the case of the containers.
    exec("INSERT INTO KAVRO_VEN.ITEM_EXPORTACAO (ID_ITEM_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, REGISTRO_EXPORTACAO, SEQUENCIAL_NOTA_ENTRADA,"
         " QUANTIDADE_EXPORTADA) VALUES (1, 8101, '261234567001ABC', 9741, 30)");
    exec("INSERT INTO KAVRO_VEN.ITEM_EXPORTACAO (ID_ITEM_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, REGISTRO_EXPORTACAO, SEQUENCIAL_NOTA_ENTRADA,"
         " QUANTIDADE_EXPORTADA) VALUES (2, 8101, '261234567002', 9742, 20.5)");
    // The registration number has 7 digits here and is written with 12 in the document, as
    // 000002612345. The flag EXPORTACAO_INDIRETA is what marks the container for these rows.
    exec("INSERT INTO KAVRO_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_RE, EXPORTACAO_INDIRETA,"
         " VALOR_COBERTURA) VALUES (7, 810, 56, '2612345', 1, 1500.5)");
    for (const auto& [id, ne] : {std::pair{11, 9743}, std::pair{12, 9744}, std::pair{13, 9745}})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTAINER_NOTA_ENTRADA (ID_CONTAINER_NOTA_ENTRADA, ID_CONTAINER_PRODUTO,"
                            " SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, 7, %2)")
                 .arg(id)
                 .arg(ne));
    const QString obtido = tx2(641);
    EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QStringLiteral("nfe_tx2_exportacao_indireta.tx2"), obtido));

    // another category: the export items are not this sale's, the containers' rows stay
    exec("UPDATE KAVRO_VEN.CATEGORIA_PEDIDO SET SUB_OPERACAO = 'VEN' WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
    const QString venda = tx2(641);
    // With the category no longer 'EXP' the export items of order item 8101 fall away, and the key
    // of 9741 with them. The three rows and three references left are those of invoices 9743 to
    // 9745.
    EXPECT_FALSE(venda.contains(chaveGolden(9741)));
    EXPECT_EQ(venda.count("INCLUIRPARTE=ExportInd"), 3);
    EXPECT_EQ(venda.count(QStringLiteral("refNFe_BA02=")), 3);
    // the containers went on an invoice of a sales order of kind "FE": no export group
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (9642, 642, 811)");
    // Order 811 is another order than 810, the one the NF-e belongs to. The test changes the kind
    // of the order that the containers were shipped on, while order 810 stays as it was.
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, TIPO_PEDIDO) VALUES (811, 'FE')");
    exec("UPDATE KAVRO_VEN.CONTAINER_PRODUTO SET SEQUENCIAL_NOTA_SAIDA = 9642 WHERE ID_CONTAINER_PRODUTO = 7");
    EXPECT_FALSE(tx2(641).contains("UFSaidaPais_ZA02"));
    // Putting the kind back to something other than 'FE' restores the group, which shows that the
    // kind alone had removed it.
    exec("UPDATE KAVRO_VEN.PEDIDO SET TIPO_PEDIDO = 'VE' WHERE SEQUENCIAL_PEDIDO = 811");
    EXPECT_TRUE(tx2(641).contains("\nUFSaidaPais_ZA02=CE\nxLocExporta_ZA03=Porto do Pecém\n"));

    // a return (purpose 4) of the sale's goods, through the incident report: the same containers'
    // invoices over its own quantity; its fuel item reached through the inbound item's material
    nota(643, 1, 10, 1, 0);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FINALIDADE = 4 WHERE ID_NOTA_FISCAL = 643");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (9746, 643)");
    // The return has no outbound invoice. This report leads from inbound invoice 9746 to order
    // 810, and from there to container 7 and its three inbound invoices.
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_ENTRADA)"
         " VALUES (2, 810, 9746)");
    item(6431, 643, 1, "041", 0, 0, 0, 0, 0);
    item(6432, 643, 2, "041", 0, 0, 0, 0, 0);
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = 56, QUANTIDADE = 4 WHERE ID_ITEM_NOTA = 6431");
    // Material 770 is that of product 77, so the fuel is found from the inbound item by way of its
    // material. The item of the NF-e has no product code.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (97461, 9746, 770)");
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET SEQUENCIAL_ITEM_ENTRADA = 97461 WHERE ID_ITEM_NOTA = 6432");
    const QStringList devolucao = tx2(643).split('\n');
    const QStringList quantidades = devolucao.filter("qExport_I55=");
    // Each share is cut to four decimals and the first one takes what is left. 4 over 3 invoices
    // gives 1.3333 each, or 3.9999 together, so the first becomes 1.3334. For the 50 of the sale
    // it is 16.6666 each, 49.9998 together, and 16.6668 for the first.
    EXPECT_EQ(quantidades, (QStringList{"qExport_I55=1.3334", "qExport_I55=1.3333", "qExport_I55=1.3333"}));
    EXPECT_EQ(devolucao.filter("nRE_I53=000002612345").size(), 3);
    EXPECT_EQ(devolucao.filter("cUFOrig_LA20=").join(','), QStringLiteral("cUFOrig_LA20=23,cUFOrig_LA20=35"));
    // the service manager's document writes no rows of the returned orders' containers
    const QStringList servico = tx2(643, edoc::parametrosTX2NFeServico(QStringLiteral("P"), {}, {})).split('\n');
    // Only the rows from the containers are gone. The fuel origins of the second item are still
    // there, so the document as a whole was written.
    EXPECT_TRUE(servico.filter("qExport_I55=").isEmpty()) << servico.join('\n').toStdString();
    EXPECT_EQ(servico.filter("cUFOrig_LA20=").join(','), QStringLiteral("cUFOrig_LA20=23,cUFOrig_LA20=35"));
}

// This NF-e has no order and no outbound invoice of its own. Its export items are tied straight to
// the item of the NF-e, and they point to the outbound invoices that made up the batch.
TEST_P(DocumentoNFeGoldenDb, AManualBatchExportReferencesTheOutboundInvoicesOfItsExportItems)
{
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, SUB_OPERACAO, VENDA_EXPORTACAO_LOTE)"
         " VALUES (41, 'EXPORTACAO FORMACAO DE LOTE', 'EXP', 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (77, 770)");
    // No import indicator is stored, and the document is expected to show indImport_LA19=0 for it.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO, CODIGO_UF, PERCENTUAL_ORIGEM)"
         " VALUES (4, 77, 31, 100)");
    // a manual export NF-e (origin "A", nature "7…", purpose 1) with its own shipping place
    nota(644, 1, 11, 9);
    // The category is stored with blanks around it and must still match 41. The shipping place
    // differs from the one in the other export test, so a value taken from elsewhere would be
    // noticed.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'A', CATEGORIA = ' 41 ', NATUREZA_OPERACAO = '7101 EXPORTACAO',"
         " UF_EMBARQUE = 'SP', LOCAL_EMBARQUE = 'Porto de Santos' WHERE ID_NOTA_FISCAL = 644");
    item(6441, 644, 1, "041", 0, 0, 0, 0, 0);
    item(6442, 644, 2, "041", 0, 0, 0, 0, 0);
    // The second item has no product code. Service item 96442 stands in for it and supplies both
    // product 77 and the drawback number.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET SEQUENCIAL_ITEM_NOTA_SERVICO = 96442 WHERE ID_ITEM_NOTA = 6442");
    exec("INSERT INTO KAVRO_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, NUMERO_DRAWNBACK)"
         " VALUES (96442, 9644, 77, '20265555')");
    // the batch's outbound invoices 9651 and 9652; 9651 twice (a key once)
    for (int ns : {9651, 9652}) {
        // Outbound invoices 9651 and 9652 get NF-e 651 and 652, and the keys expected below are
        // built from these smaller ids.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO) VALUES (%1, 1, '%2', 'A')")
                 .arg(ns - 9000)
                 .arg(chaveGolden(ns - 9000)));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (%1, %2, %2)")
                 .arg(ns)
                 .arg(ns - 9000));
    }
    // Each tuple is the id, the outbound invoice and the quantity. Ids 5 and 6 share invoice 9651,
    // which gives one reference but two export rows. The registration is built from the id, as in
    // RE-5.
    for (const auto& [id, ns, qtd] : {std::tuple{5, 9651, 20}, std::tuple{6, 9651, 10}, std::tuple{7, 9652, 20}})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_EXPORTACAO (ID_ITEM_EXPORTACAO, ID_ITEM_NOTA, REGISTRO_EXPORTACAO, SEQUENCIAL_NOTA_SAIDA,"
                            " QUANTIDADE_EXPORTADA) VALUES (%1, 6441, 'RE-%1', %2, %3)")
                 .arg(id)
                 .arg(ns)
                 .arg(qtd));
    const QString k1 = chaveGolden(651), k2 = chaveGolden(652);
    const QString t = tx2(644);
    EXPECT_TRUE(t.contains(QStringLiteral("INCLUIRPARTE=Nref\nrefNFe_BA02=%1\nSALVARPARTE=Nref\nINCLUIRPARTE=Nref\nrefNFe_BA02=%2\n"
                                          "SALVARPARTE=Nref\n")
                               .arg(k1, k2)))
        << t.toStdString();
    EXPECT_EQ(t.count("INCLUIRPARTE=Nref"), 2);
    EXPECT_TRUE(t.contains("\nUFSaidaPais_ZA02=SP\nxLocExporta_ZA03=Porto de Santos\n"));
    EXPECT_TRUE(t.contains(QStringLiteral("INCLUIRPARTE=detExport\nINCLUIRPARTE=ExportInd\nnRE_I53=RE-5\nchNFe_I54=%1\nqExport_I55=20.0000\n"
                                          "SALVARPARTE=ExportInd\nSALVARPARTE=detExport\n")
                               .arg(k1)));
    // References are written once for each key, but export rows are not merged: 5 and 6 stay apart
    // even though they hold the same key.
    EXPECT_EQ(t.count("INCLUIRPARTE=ExportInd"), 3) << "one row an export item";
    // the service item gives the fuel's product and the drawback act
    EXPECT_TRUE(t.contains("INCLUIRPARTE=detExport\nnDraw_I51=20265555\nSALVARPARTE=detExport\nINCLUIRPARTE=LA18\nindImport_LA19=0\n"
                           "cUFOrig_LA20=31\npOrig_LA21=100.0000\nSALVARPARTE=LA18\n"));
    // purpose 1 without the "EXP" category: no shipping group, no batch
    exec("UPDATE KAVRO_VEN.CATEGORIA_PEDIDO SET SUB_OPERACAO = NULL WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 41");
    // The shipping place is still stored on the NF-e. Without the 'EXP' category neither it nor
    // the export items find their way into the document.
    const QString semCategoria = tx2(644);
    EXPECT_FALSE(semCategoria.contains("UFSaidaPais_ZA02"));
    EXPECT_FALSE(semCategoria.contains("INCLUIRPARTE=Nref"));
    EXPECT_FALSE(semCategoria.contains("INCLUIRPARTE=ExportInd"));
}

// Fields that the caller leaves unset in ParametrosTX2NFe are filled from the tables of the
// company, and fields that are set win over them. The same NF-e is written both ways to show the
// difference.
TEST_P(DocumentoNFeGoldenDb, WhatTheCallerLeavesUnsetComesFromTheCompanysParameters)
{
    // company 1: no vehicle on another town's NF-e, a natural-person emitter, the presumed-credit group
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, NAO_ENVIAR_TRANSP_OP_INTERMUN) VALUES (1, 1)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, ENVIA_GRUPO_CRED_PRESUMIDO_XML) VALUES (1, 1)");
    // The presumed-credit group belongs to this technical note, in force from March 2023. The NF-e
    // is dated December 2026 and so falls after it.
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (1, '2019.001', 1.62, '55', 'P', '2023-03-01')");
    EXPECT_EQ(edoc::enviaGrupoCreditoPresumido(1), 1);
    // A company without a row in PARAMETRO_LIVROS is treated as one that does not send the group.
    EXPECT_EQ(edoc::enviaGrupoCreditoPresumido(2), 0) << "no row";
    nota(645, 1, 13, 1);
    item(6451, 645, 1, "000", 500, 18, 90, 0, 0);
    // 3% of the 500 of the item is 15, the value expected in vCredPresumido_I05j.
    exec("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_CREDITO_PRESUMIDO = 'CE800001', PERCENTUAL_CREDITO_PRESUMIDO = 3,"
         " VALOR_CREDITO_PRESUMIDO = 15 WHERE ID_ITEM_NOTA = 6451");
    const QString t = tx2(645);
    EXPECT_FALSE(t.contains("placa_X19")) << "another town of the state";
    EXPECT_TRUE(t.contains("\nINCLUIRPARTE=I05G\ncCredPresumido_I05h=CE800001\npCredPresumido_I05i=3.0000\nvCredPresumido_I05j=15.00\n"
                           "SALVARPARTE=I05G\n"));
    // the caller's own values stand
    ParametrosTX2NFe p;
    // A value of 0 set by the caller is not the same as one left unset: the company's 1 is not
    // consulted and the plate comes back.
    p.naoEnviaTransp = 0;
    p.enviaGrupoCredPresumido = false;
    const QString proprio = tx2(645, p);
    EXPECT_TRUE(proprio.contains("\nplaca_X19=ABC1D23\n"));
    EXPECT_FALSE(proprio.contains("I05G"));
    // a natural-person company may not use series 1
    exec("UPDATE KAVRO_FIS.EMPRESA SET TIPO_PESSOA = 'F' WHERE CODIGO_EMPRESA = 1");
    // nota stores series '1', so the change of the company to a natural person is enough for a
    // refusal. This step has to come last, since each earlier call in this test uses series 1.
    EXPECT_THROW(tx2(645), std::runtime_error);
    // Series 920 lies in the range kept for natural-person emitters, and with it the same NF-e is
    // accepted.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SERIE = '920' WHERE ID_NOTA_FISCAL = 645");
    EXPECT_NO_THROW(tx2(645));
}

// The installation's name for invoicing in boxes, cleared after the test.
struct InstalacaoCaixasNFe {
    // The setting lives outside the database of the test, so it would be seen by later tests if it
    // stayed. The destructor clears it also when the test leaves early. It sets an empty name and
    // does not bring back an earlier one, so two of these objects must not overlap.
    explicit InstalacaoCaixasNFe(const QString& nome) { setSetting(QStringLiteral("edoc/instalacao_faturamento_caixas"), nome); }
    ~InstalacaoCaixasNFe() { setSetting(QStringLiteral("edoc/instalacao_faturamento_caixas"), QString()); }
};

// The same NF-e is written twice, first while the setting names another installation and then with
// the right one. The first run shows the plain units, the second is compared with a golden.
TEST_P(DocumentoNFeGoldenDb, ItemsOfBoxedProductsAreInvoicedInBoxesOnTheConfiguredInstallation)
{
    exec("INSERT INTO KAVRO.PARAMETERS (NAME) VALUES ('Frigorifico Exemplo')");
    // 55: boxes of 12 with a valid GTIN-14; 56: boxes of 10 whose GTIN-14 fails the check; 57: one a package
    for (const auto& [produto, embalagem] : {std::pair{55, 12}, std::pair{56, 10}, std::pair{57, 1}})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, APURACAO_QUANTIDADE_EXPEDIDA, QUANTIDADE_EMBALAGEM)"
                            " VALUES (%1, 1, %2)")
                 .arg(produto)
                 .arg(embalagem));
    // Product 55 has two codes for company 1, and both pass the check. For the first, the weighted
    // sum of the 13 leading digits is 3 x 33 + 36 = 135, which asks for check digit 5. The golden
    // fixes which of the two is written.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO_EAN, CODIGO_EAN) VALUES (55, 1, '14', '17891234567885')");
    exec("INSERT INTO KAVRO_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO_EAN, CODIGO_EAN) VALUES (55, 1, '14', '17891234567892')");
    // This code is registered for company 2, while the NF-e is emitted by company 1.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO_EAN, CODIGO_EAN) VALUES (55, 2, '14', '97891234567896')");
    // The weighted sum is 3 x 35 + 36 = 141, which asks for check digit 9, but the code ends in 0.
    // This is the GTIN-14 that fails the check.
    exec("INSERT INTO KAVRO_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO_EAN, CODIGO_EAN) VALUES (56, 1, '14', '27891234567890')");
    nota(609, 1, 10, 1);
    // Items 1, 2 and 3 get products 55, 56 and 57, since the code is 54 + i. In all else they are
    // alike, so differences in the golden come from the packaging and the codes.
    for (int i : {1, 2, 3}) {
        item(6090 + i, 609, i, "000", 500, 18, 90, 0, 0);
        exec(QStringLiteral("UPDATE KAVRO_NFE.ITEM_NOTA SET CODIGO_PRODUTO_VENDA = %1 WHERE ID_ITEM_NOTA = %2").arg(54 + i).arg(6090 + i));
    }
    {
        // The inner block ends the life of this object before the next one is built. Otherwise its
        // destructor would clear the name that the second one has set.
        const InstalacaoCaixasNFe outra(QStringLiteral("Outra Planta"));
        EXPECT_FALSE(edoc::instalacaoFaturaCaixasNFe());
        // With another installation's name each of the three items keeps the unit stored by item,
        // KG.
        EXPECT_EQ(tx2(609).count("uCom_I09=KG"), 3);
    }
    // The name differs from the one in PARAMETERS by its small letters and a blank at the end, and
    // it must still count as the same installation.
    const InstalacaoCaixasNFe esta(QStringLiteral("frigorifico exemplo "));
    EXPECT_TRUE(edoc::instalacaoFaturaCaixasNFe());
    const QString obtido = tx2(609);
    EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QStringLiteral("nfe_tx2_itens_caixa.tx2"), obtido));
}

// The sources are tried in a fixed order: the label, then the text of the service status, then
// production. The same p goes through the steps, so each of them also depends on what was set
// before it.
TEST(AmbienteNFe, TheLabelsLetterElseTheServiceStatusElseProduction)
{
    ParametrosTX2NFe p;
    EXPECT_EQ(edoc::ambienteNFe(p), QStringLiteral("P"));
    p.ambiente = QStringLiteral("homologação");
    EXPECT_EQ(edoc::ambienteNFe(p), QStringLiteral("H"));
    p.ambiente.clear();
    EXPECT_EQ(edoc::ambienteNFe(p), QStringLiteral("P"));
    // With the label empty, the AMBIENTE line of the status text decides. The other lines of the
    // text are there to be passed over.
    p.statusNFe = [] { return QStringLiteral("AMBIENTE=Homologacao\r\nMODOATUAL=Normal\r\nSCAN=123456789012x\r\nNORMAL=123456789012y\r\n"); };
    EXPECT_EQ(edoc::ambienteNFe(p), QStringLiteral("H"));
    // The status still says homologation, but the label is filled again and wins.
    p.ambiente = QStringLiteral("Produção");
    EXPECT_EQ(edoc::ambienteNFe(p), QStringLiteral("P"));
}

// The company is in CE in every case, so the destination is 1 for CE, 2 for another state and 3
// for "EX". Final consumer and interstate consumer are separate answers, and the second needs more
// than the first.
TEST(DestinoNFe, FinalConsumerDestinationKindAndInterstateConsumer)
{
    // The first five fields are the arguments passed to destinoNFe and the last three are the
    // answers expected. The name final is allowed for a member, since the word is special in C++
    // only in certain places.
    struct Caso {
        bool consumidor;
        double icmsDestino;
        const char* ie;
        int indicador;
        const char* uf;
        int final;
        int idDest;
        bool interestadual;
    };
    // Any of three things makes a final consumer here: the customer's flag, an ICMS amount for the
    // state of destination, or an indicator other than 1. The interstate consumer appears once,
    // for SP with indicator 9 and no registration. Indicator 2 in the same state does not give it,
    // and neither does a recipient abroad.
    const Caso casos[] = {
        {false, 0, "061111111", 1, "CE", 0, 1, false}, {true, 0, "061111111", 1, "CE", 1, 1, false},
        {false, 5, "061111111", 1, "PE", 1, 2, false}, {false, 0, "", 9, "SP", 1, 2, true},
        {false, 0, "061111111", 2, "SP", 1, 2, false}, {false, 0, "", 9, "EX", 1, 3, false},
    };
    for (const Caso& c : casos) {
        const edoc::DestinoNFe d = edoc::destinoNFe(c.consumidor, c.icmsDestino, QString::fromLatin1(c.ie), c.indicador,
                                                    QString::fromLatin1(c.uf), "CE");
        EXPECT_EQ(d.consumidorFinal, c.final) << c.uf << c.indicador;
        EXPECT_EQ(d.idDest, c.idDest) << c.uf;
        EXPECT_EQ(d.consumidorInterestadual, c.interestadual) << c.uf << c.indicador;
    }
}

// The TEST_P cases of this fixture need an instantiation with the backends as parameters, and they
// do not run from their definitions alone. The tests of AmbienteNFe and DestinoNFe are plain TEST
// cases without a database and do not depend on it.
KAVRO_DB_TEST_SUITE(DocumentoNFeGoldenDb);

} // namespace
