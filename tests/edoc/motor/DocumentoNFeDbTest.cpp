// The NF-e TX2 document on both backends: the header and items over the plant's tables, the groups in
// order (referenced keys written once, billing, the item groups), the checks, the hash, the stored text.
#include "MundoFiscal.h"
#include "DataBaseDbTest.h"

#include "edoc/motor/DocumentoNFe.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::ConsultasTX2NFe;
using kavro::edoc::ParametrosTX2NFe;
using kavro::edoc::TNFe;

namespace {

// The 44 digits carry model 55, series 001 and number 000050101, the same values as the row of
// note 501 in SetUp, so the ID_A03 line and the mod, serie and nNF lines agree with one another.
const QString kChaveTeste = QStringLiteral("23261211222333000181550010000501011000501010");

// Gives the tests note 501, with a key and two items, and note 502, without a key. Two scratch
// tables stand in for the sources of the referenced keys and of the item groups, and
// consultasComGrupos points the generator's queries at them.
class DocumentoNFeDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        // A skip raised in the base SetUp ends that method alone, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped())
            return;
        test::MundoFiscal::instala(db(), test::OpcoesMundoFiscal().semConfiguracao().semUsuario());
        // The total is stored as 1500.5 and has to come out as vNF_W16=1500.50, which shows the
        // padding to two decimals.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO,"
                            " CHAVE_ACESSO, VALOR_TOTAL) VALUES (501, 1, 1, '1', 50101, '%1', 1500.5)")
                 .arg(kChaveTeste));
        // Leaves CHAVE_ACESSO out, so note 502 reaches the generator without a key.
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO) "
             "VALUES (502, 1, 1, '1', 50102)");
        // The line break inside the description has to become one space, since a TX2 field takes
        // one line. The amounts are consistent: 100 x 15.0050 = 1500.5.
        exec("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
             " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM) VALUES (9001, 501, 1, '100', 'Traseiro bovino\r\nresfriado',"
             " '02013000', '000', '5101', 'KG', 100, '15.0050', 1500.5)");
        // NCM, CFOP, unit, quantity and prices stay null, and their lines are then absent from the
        // second item. CST 900 is expected as 00, just like 000 of the first item, so the leading
        // digit does not reach CST_N12.
        exec("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, CST_ICMS)"
             " VALUES (9002, 501, 2, '200', 'Sebo', '900')");
        // A plain CREATE TABLE fails when the table already exists, so every table made here needs
        // its DROP in TearDown.
        db().execNative(QStringLiteral("CREATE TABLE TX2_REF_TESTE (ORIGEM INTEGER, CHAVE VARCHAR(44))"));
        db().execNative(QStringLiteral("CREATE TABLE TX2_ITEM_EXTRA_TESTE (ID_ITEM INTEGER, TIPO VARCHAR(10), VALOR VARCHAR(20))"));
        exec("INSERT INTO TX2_REF_TESTE VALUES (1, '11111111111111111111111111111111111111111111')");
        // The same key as under origin 1, so that the second query has a duplicate to leave out.
        exec("INSERT INTO TX2_REF_TESTE VALUES (2, '11111111111111111111111111111111111111111111')");
        exec("INSERT INTO TX2_REF_TESTE VALUES (2, '22222222222222222222222222222222222222222222')");
        // TIPO decides which item group a row feeds. Item 9001 gets a drawback and two fuel
        // origins, item 9002 an indirect export alone, so both shapes of detExport are written in
        // one document.
        exec("INSERT INTO TX2_ITEM_EXTRA_TESTE VALUES (9001, 'DRAW', '20260001')");
        exec("INSERT INTO TX2_ITEM_EXTRA_TESTE VALUES (9001, 'COMB', '0')");
        exec("INSERT INTO TX2_ITEM_EXTRA_TESTE VALUES (9001, 'COMB', '1')");
        exec("INSERT INTO TX2_ITEM_EXTRA_TESTE VALUES (9002, 'EXPIND', '999')");
    }
    void TearDown() override
    {
        // After a skip the tables were not created and dropping them would fail. The drops also
        // come before the base TearDown, while the fixture's database is still in use.
        if (!IsSkipped()) {
            db().execNative(QStringLiteral("DROP TABLE TX2_REF_TESTE"));
            db().execNative(QStringLiteral("DROP TABLE TX2_ITEM_EXTRA_TESTE"));
        }
        test::DataBaseDbTest::TearDown();
    }
    // The plant's queries with the referenced documents and item groups over the test tables.
    static ConsultasTX2NFe consultasComGrupos()
    {
        // Starts from the plant's own set and replaces the queries of the groups under test; the
        // header and item queries still run against the KAVRO_NFE rows of SetUp.
        ConsultasTX2NFe c = edoc::consultasTX2NFe();
        // a return (first query: keys not left out) and a producer invoice (leaves out the keys of key 33)
        c.referenciadas = {
            "SELECT CHAVE AS \"refNFe_BA02\", ORIGEM FROM TX2_REF_TESTE WHERE ORIGEM = 1 AND :id_nota > 0",
            "SELECT CHAVE AS \"refNFe_BA02\", ORIGEM FROM TX2_REF_TESTE R WHERE ORIGEM = 2 AND :id_nota > 0"
            " AND NOT EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN K WHERE K.CHAVE = 33 AND K.CARACTER = R.CHAVE) ORDER BY CHAVE",
        };
        // The list above has positions 0 and 1, so -1 marks neither of them as the ECF query.
        c.indiceReferenciadaECF = -1;
        // The alias is the tag written before the equals sign. ID_ITEM stands last because the
        // field-line rule takes the last column as the row's key and writes no line for it.
        c.exportacaoIndireta = "SELECT VALOR AS \"nRE_I53\", ID_ITEM FROM TX2_ITEM_EXTRA_TESTE WHERE ID_ITEM = :id_item_nota AND TIPO = 'EXPIND'";
        // A single unaliased column: the value is read from it and written under nDraw_I51, not
        // through the field-line rule, which would take a lone column as the key.
        c.drawback = "SELECT VALOR FROM TX2_ITEM_EXTRA_TESTE WHERE ID_ITEM = :id_item_nota AND TIPO = 'DRAW'";
        // The order matters to the test, which expects the LA18 part of 0 before that of 1.
        c.origemCombustivel = "SELECT VALOR AS \"indImport_LA19\", ID_ITEM FROM TX2_ITEM_EXTRA_TESTE"
                              " WHERE ID_ITEM = :id_item_nota AND TIPO = 'COMB' ORDER BY VALOR";
        return c;
    }
    QString arquivoTx2(int id)
    {
        // value(0) gives an empty string when no row comes back, where an index access would be
        // out of range.
        const QStringList l = linhas(QStringLiteral("SELECT ARQUIVO_TX2 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id));
        return l.value(0);
    }
};

TEST_P(DocumentoNFeDb, TheNFeIsWrittenWithItsGroupsInOrderAndStored)
{
    const ConsultasTX2NFe c = consultasComGrupos();
    ParametrosTX2NFe p;
    // The parameters hold a pointer to the queries, so c has to live until gerarTX2NFe returns.
    p.consultas = &c;
    // The two hooks append recognisable lines, which fixes their place in the document: payments
    // after the last item, then the e-mail, then SALVAR.
    p.pagamentos = [](TNFe& n) { n.NFe << "INCLUIRPARTE=YA" << "SALVARPARTE=YA"; };
    p.email = [](TNFe& n) { n.NFe << "EmailDestinatario=compras@exemplo.com.br"; };
    TNFe nfe;
    nfe.id_nota = 501;
    edoc::gerarTX2NFe(nfe, p);
    EXPECT_EQ(nfe.chave_acesso, kChaveTeste);
    // the structure and the fields this test's rows fill (the field rules have their goldens)
    const QStringList campos = {"ID_A03", "mod_B06", "serie_B07", "nNF_B08", "tpNF_B11", "xNome_C03", "UF_C12", "vNF_W16",
                                "refNFe_BA02", "nItem_H02", "cProd_I02", "xProd_I04", "NCM_I05", "CFOP_I08", "uCom_I09",
                                "qCom_I10", "vUnCom_I10a", "vProd_I11", "CST_N12", "nDraw_I51", "indImport_LA19", "nRE_I53",
                                "EmailDestinatario"};
    QStringList obtido;
    // Keeps the structural lines, which have no equals sign or open and close a part, and the
    // listed tags. Other field lines drop out, so a new header field does not break this test,
    // while a new part does.
    for (const QString& l : nfe.NFe)
        if (!l.contains('=') || l.startsWith("INCLUIRPARTE=") || l.startsWith("SALVARPARTE=") || campos.contains(l.section('=', 0, 0)))
            obtido << l;
    // Money has two decimals (1500.5 becomes 1500.50), quantity and unit price four (100 becomes
    // 100.0000). The sequence is part of the check, since a part belongs to the item still open
    // when it is written.
    const QStringList esperado = {
        "INCLUIR", "ID_A03=NFe" + kChaveTeste, "mod_B06=55", "serie_B07=1", "nNF_B08=50101", "tpNF_B11=1",
        "xNome_C03=Frigorífico Exemplo", "UF_C12=CE", "vNF_W16=1500.50",
        // the key of the return is written once, though the producer invoice references it too
        "INCLUIRPARTE=Nref", "refNFe_BA02=11111111111111111111111111111111111111111111", "SALVARPARTE=Nref",
        "INCLUIRPARTE=Nref", "refNFe_BA02=22222222222222222222222222222222222222222222", "SALVARPARTE=Nref",
        "INCLUIRITEM", "nItem_H02=1", "cProd_I02=100", "xProd_I04=Traseiro bovino resfriado", "NCM_I05=02013000",
        "CFOP_I08=5101", "uCom_I09=KG", "qCom_I10=100.0000", "vUnCom_I10a=15.0050", "vProd_I11=1500.50", "CST_N12=00",
        // a drawback and no indirect-export row: detExport holding only nDraw_I51
        "INCLUIRPARTE=detExport", "nDraw_I51=20260001", "SALVARPARTE=detExport",
        // two fuel origins in the query's order
        "INCLUIRPARTE=LA18", "indImport_LA19=0", "SALVARPARTE=LA18", "INCLUIRPARTE=LA18", "indImport_LA19=1", "SALVARPARTE=LA18",
        "SALVARITEM",
        "INCLUIRITEM", "nItem_H02=2", "cProd_I02=200", "xProd_I04=Sebo", "CST_N12=00",
        "INCLUIRPARTE=detExport", "INCLUIRPARTE=ExportInd", "nRE_I53=999", "SALVARPARTE=ExportInd", "SALVARPARTE=detExport",
        "SALVARITEM",
        "INCLUIRPARTE=YA", "SALVARPARTE=YA", "EmailDestinatario=compras@exemplo.com.br", "SALVAR"};
    EXPECT_EQ(obtido, esperado);
    // The stored text is compared with the unfiltered lines, joined by CRLF.
    EXPECT_EQ(arquivoTx2(501), nfe.NFe.join("\r\n"));
    // The keys already written are held under key 33 for the NOT EXISTS of the second query. They
    // have to be gone afterwards, or a later document would leave out references of its own.
    EXPECT_TRUE(linhas("SELECT CHAVE FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 33").isEmpty());
}

TEST_P(DocumentoNFeDb, AMissingKeyStopsTheDocumentAndClearsNothingStored)
{
    TNFe nfe;
    nfe.id_nota = 502;
    try {
        // Empty parameters are enough here, because the key check ends the call with an exception.
        edoc::gerarTX2NFe(nfe, {});
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
    // The column was null before the call, so this shows that no partial document was stored
    // before the exception.
    EXPECT_TRUE(arquivoTx2(502).isEmpty());
}

TEST_P(DocumentoNFeDb, TheHashIsTheBase64OfTheSha1OfTheCsrtAndThisKey)
{
    struct Caso {
        bool envia;
        QString csrt;
        QString esperado;
    };
    // Encodes the 20 raw bytes of the digest, not their hexadecimal text, which would give a
    // different and longer string.
    const auto b64 = [](const QString& t) {
        return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha1).toBase64());
    };
    // An empty CSRT with sending switched on is hashed as "1" followed by the key. With sending
    // off there is no line at all, even though a CSRT is given.
    const Caso casos[] = {
        {true, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", b64("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + kChaveTeste)},
        {true, "", b64("1" + kChaveTeste)},
        {false, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", ""},
    };
    // the ZD group of the hash while the note 2020.005 version 1.20 is in force
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (1, '2020.005', 1.20, '55', 'P', '2020-06-01')");
    for (const Caso& c : casos) {
        ParametrosTX2NFe p;
        p.enviaHashRespTecnico = c.envia;
        p.csrt = c.csrt;
        // A fresh TNFe per case keeps the lines of the previous round out of the filter below.
        TNFe nfe;
        nfe.id_nota = 501;
        edoc::gerarTX2NFe(nfe, p);
        const QStringList hash = nfe.NFe.filter("hashCSRT_ZD09=");
        if (c.esperado.isEmpty())
            EXPECT_TRUE(hash.isEmpty());
        else
            EXPECT_EQ(hash, QStringList{"hashCSRT_ZD09=" + c.esperado});
        // Every string contains the empty string, so the check would fail for the case without a
        // CSRT.
        if (!c.csrt.isEmpty()) {
            EXPECT_FALSE(nfe.NFe.join("\n").contains(c.csrt)) << "the CSRT only as its hash";
        }
    }
    // The SHA-1 of "abc" is a published test value. The empty key adds nothing to the text, so
    // this ties the function to a fixed result and not to the lambda above.
    EXPECT_EQ(edoc::hashCSRTNFe("abc", ""), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

TEST_P(DocumentoNFeDb, SeriesOfANaturalPersonEmitterAndTheEnvironmentLetter)
{
    struct Caso {
        int serie;
        bool pessoaFisica;
        bool aceita;
    };
    // Both ends of 920 to 969 are accepted and their outer neighbours 919 and 970 refused. Series
    // 1 passes for a company, as the range binds natural persons alone.
    const Caso casos[] = {{919, true, false}, {920, true, true}, {969, true, true}, {970, true, false}, {1, false, true}};
    for (const Caso& c : casos) {
        if (c.aceita) {
            EXPECT_NO_THROW(edoc::verificaSerieEmitentePessoaFisica(c.serie, c.pessoaFisica)) << c.serie;
        } else {
            try {
                edoc::verificaSerieEmitentePessoaFisica(c.serie, c.pessoaFisica);
                ADD_FAILURE() << c.serie;
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                                         "utilize série entre 920 e 969")
                              .arg(c.serie));
            }
        }
    }
    ParametrosTX2NFe p;
    p.emitentePessoaFisica = true;
    TNFe nfe;
    nfe.id_nota = 501;
    // Note 501 has series 1, outside the range for a natural person, so generating it has to
    // throw. The message is not compared here.
    EXPECT_ANY_THROW(edoc::gerarTX2NFe(nfe, p));
    // The letter does not depend on the case of the text, and an empty environment counts as
    // production.
    EXPECT_EQ(edoc::letraAmbienteEdoc("Homologação"), "H");
    EXPECT_EQ(edoc::letraAmbienteEdoc("produção"), "P");
    EXPECT_EQ(edoc::letraAmbienteEdoc(""), "P");
}

// The TEST_P bodies above need an instantiation of their fixture to run, so the name here has to
// be that of the fixture class.
KAVRO_DB_TEST_SUITE(DocumentoNFeDb);

} // namespace
