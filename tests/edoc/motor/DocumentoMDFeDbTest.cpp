// The TX2 of manifests written from their rows: goldens of a bare header and of a complete manifest
// (files beside the tests; KAVRO_GRAVA_GOLDENS=1 rewrites them), and the rules that leave groups or
// lines out: the contracting parties behind a CIOT or a toll voucher, the trailers, the owner flag,
// the technical notes, the gross weight and the instalment numbers.
#include "Golden.h"
#include "MundoFiscal.h"
#include "Fixtures.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/motor/ObservacoesDocumento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Checks the TX2 text generated for a manifest by inserting rows, running the generator on them
// and inspecting the resulting lines. SetUp seeds the shared tables and manifest 1 before each
// test; a test then adds child rows, technical notes or updates, and calls tx2, which reads
// whatever the database holds at that moment. Row changes therefore have to precede the tx2 call
// they are meant to affect. Two tests compare the whole text with a golden, while the others look
// for single lines or short runs of lines.
class DocumentoMDFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test, and a skip only leaves the function that raised it.
        // Without the check below, the inserts would still run after a skip.
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semConfiguracao().semUsuario().comFusoHorario());
        // The hash switch starts at 0, and the hash test turns it on with an UPDATE. The row gives
        // a CSRT id of 1 but no CSRT text.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, ENVIA_HASH_RESP_TECNICO, CNPJ_RESP_TECNICO, CONTATO_RESP_TECNICO,"
             " EMAIL_RESP_TECNICO, FONE_RESP_TECNICO, ID_CSRT_RESP_TECNICO) VALUES (1, 0, '99888777000166', 'Kavro Sistemas',"
             " 'suporte@kavro.example', '8532001000', 1)");
        // Stored with dots on purpose: the header test expects the digits alone, so 0201.30.00
        // must come out as 02013000.
        exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (5, '0201.30.00')");
        // Ids 1 and 2 are the unloading towns that completo refers to; the TX2 carries the IBGE
        // code and the name found through them.
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'Recife', 'PE', 2611606)");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (2, 'Caruaru', 'PE', 2604106)");
        // Only kinds 1 and 3 are registered here. completo uses 3 for one payment component and 99
        // for the other, so the second has no matching kind.
        exec("INSERT INTO KAVRO_FIS.TIPO_COMPONENTE_FRETE (CODIGO, DESCRICAO) VALUES (1, 'Vale Pedágio')");
        exec("INSERT INTO KAVRO_FIS.TIPO_COMPONENTE_FRETE (CODIGO, DESCRICAO) VALUES (3, 'Frete')");
        manifesto(1);
    }
    // Inserts one closed manifest header without child rows. Only the id, number, key, issue time
    // and weight are parameters, so two manifests differ in nothing else; the weight can be set
    // because zero has a rule of its own.
    void manifesto(int id, double peso = 12500.5)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, MODELO_CODIGO_DOCUMENTO, SITUACAO_MDFE,"
                   " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO, CHAVE_ACESSO_DIGITO, EMITENTE_CNPJ, EMITENTE_IE, EMITENTE_NOME,"
                   " EMITENTE_FANTASIA, EMITENTE_LOGRADOURO, EMITENTE_NUMERO, EMITENTE_BAIRRO, EMITENTE_MUNICIPIO_NOME, EMITENTE_CEP,"
                   " EMITENTE_UF, EMITENTE_FONE, EMITENTE_UF_CODIGO_IBGE, EMITENTE_MUNICIPIO_CODIGO, TIPO_AMBIENTE, TIPO_EMITENTE,"
                   " TIPO_TRANSPORTADOR, MODALIDADE_TRANSPORTE, DATA_EMISSAO, PROCESSO_EMISSAO, PROCESSO_EMISSAO_VERSAO,"
                   " UF_CARREGAMENTO_INICIAL, UF_DESCARREGAMENTO_FINAL, TOTAL_QUANTIDADE_CTE, TOTAL_QUANTIDADE_NFE,"
                   " TOTAL_VALOR_MERCADORIA_TRANSP, TOTAL_UNIDADE_MEDIDA_CARGA, TOTAL_PESO_BRUTO_CARGA, INFORMACAO_COMPLEMENTAR,"
                   " TIPO_CARGA, PRODUTO_PREDOMINANTE, ID_CLASSIFICACAO_FISCAL, CEP_INICIAL, CEP_FINAL, RNTRC)"
                   " VALUES (:id, 1, :numero, '1', '58', 'D', 'F', 1, :chave, 7, '11222333000181', '0612345678', 'Frigorífico Exemplo',"
                   " 'Frigo', 'Rua A', '100', 'Centro', 'Fortaleza', '60.000-100', 'CE', '8533334444', 23, 2304400, 2, 2, 'ETC', 1,"
                   " :emissao, 0, 'Kavro 1.0', 'CE', 'PE', 0, 2, 15432.5, '01', :peso, 'Carga refrigerada', 5,"
                   " 'Carne bovina resfriada', 5, '60.000-100', '50.000-000', '1234567')";
        // The number follows the id, so manifest 1 gets number 101 and manifest 2 gets 102.
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(100 + id);
        q.paramByName("chave").setAsString(QStringLiteral("2326121122233300018158001%1100000%2").arg(100 + id, 9, 10, QLatin1Char('0')).arg(id, 3, 10, QLatin1Char('0')));
        // The value is stored without an offset. The -03:00 that the header test expects is added
        // when the text is generated.
        q.paramByName("emissao").setAsDateTime(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 0)));
        q.paramByName("peso").setAsFloat(peso);
        q.execSql();
    }
    // Every child row of manifest `id`.
    void completo(int id)
    {
        // The id is used as text because child ids are built by appending a digit to it. For
        // manifest 1, $M0 becomes 10, $M1 becomes 11, $M2 becomes 12 and $M3 becomes 13.
        const QString m = QString::number(id);
        // Replaces every $M in the statement, inside quoted values too, so no literal in these
        // rows may contain that pair of characters.
        auto x = [&](const QString& sql) { exec(QString(sql).replace(QLatin1String("$M"), m)); };
        // The same loading town is inserted twice, so the complete golden also fixes what becomes
        // of a repeated town.
        x("INSERT INTO KAVRO_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE, MUNICIPIO_CODIGO, MUNICIPIO_NOME) VALUES ($M, 2304400, 'Fortaleza')");
        x("INSERT INTO KAVRO_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE, MUNICIPIO_CODIGO, MUNICIPIO_NOME) VALUES ($M, 2304400, 'Fortaleza')");
        x("INSERT INTO KAVRO_FIS.MDFE_UF_PERCURSO (ID_MDFE, UF) VALUES ($M, 'RN')");
        x("INSERT INTO KAVRO_FIS.MDFE_UF_PERCURSO (ID_MDFE, UF) VALUES ($M, 'PB')");
        // Recife: one NF-e of ours (FS-DA) and one CT-e by key; Caruaru: one NF-e by key only
        x("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, CHAVE_ACESSO_CONTINGENCIA)"
          " VALUES ($M0, 1, 'A', 5, '23261211222333000181550010000050101500000001', '123456789012345678901234567890123456')");
        // This row has a note id and no key, so the key has to come from the note above. The next
        // two rows have a key and no note id.
        x("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_NOTA_FISCAL, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID) VALUES ($M, $M0, 3, 1)");
        x("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, CHAVE_ACESSO)"
          " VALUES ($M, 1, 1, '23261299888777000166570010000004561000004567')");
        x("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, CHAVE_ACESSO)"
          " VALUES ($M, 3, 2, '23261244555666000199550010000007771000007770')");
        x("INSERT INTO KAVRO_FIS.MDFE_LACRE (ID_MDFE, LACRE) VALUES ($M, 'L-001')");
        // The owner columns are filled although the flag is 0. That way the test proves that the
        // flag, not the presence of owner data, decides whether the owner is written.
        x("INSERT INTO KAVRO_FIS.MDFE_VEICULO (ID_MDFE, ORDEM, CODIGO, PLACA, TARA, CAPACIDADE_KG, CAPACIDADE_M3, OUTRO_PROPRIETARIO,"
          " PROPRIETARIO_TIPO, PROPRIETARIO_CPF_CNPJ, PROPRIETARIO_RNTRC, PROPRIETARIO_NOME, TIPO_RODADO, TIPO_CARROCERIA, UF)"
          " VALUES ($M, 1, 'CAV1', 'ABC1D23', 9000, 30000, 90, 0, 'J', '55666777000188', '7654321', 'Outra Transportes', '03', '02', 'CE')");
        // Flag 1 with person type F leads to a CPF line, and the short registration 1111 is
        // expected padded to eight digits, 00001111.
        x("INSERT INTO KAVRO_FIS.MDFE_VEICULO (ID_MDFE, ORDEM, CODIGO, PLACA, TARA, CAPACIDADE_KG, CAPACIDADE_M3, OUTRO_PROPRIETARIO,"
          " PROPRIETARIO_TIPO, PROPRIETARIO_CPF_CNPJ, PROPRIETARIO_RNTRC, PROPRIETARIO_NOME, PROPRIETARIO_IE, PROPRIETARIO_UF, TIPO_CARROCERIA, UF)"
          " VALUES ($M, 2, 'REB2', 'REB2A22', 5000, 25000, 60, 1, 'F', '12345678909', '1111', 'José Carreteiro', 'ISENTO', 'CE', '02', 'CE')");
        // Position 3 is left empty, so a generator that stopped at the first gap would lose this
        // trailer. It also has no capacity and no owner data.
        x("INSERT INTO KAVRO_FIS.MDFE_VEICULO (ID_MDFE, ORDEM, CODIGO, PLACA, TARA, TIPO_CARROCERIA, UF)"
          " VALUES ($M, 4, 'REB4', 'REB4B44', 4000, '02', 'PE')");
        x("INSERT INTO KAVRO_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, NOME, CPF) VALUES ($M1, $M, 'Antônio Motorista', '98765432100')");
        // Both the registration and the responsible CNPJ are present, which makes the CIOT
        // complete and keeps the contracting party inserted next out of the text. A test that
        // needs the contracting party must blank one of them.
        x("INSERT INTO KAVRO_FIS.MDFE_CIOT (ID_MDFE, REGISTRO_CIOT, CNPJ_RESPONSAVEL_CIOT) VALUES ($M, '123456', '11222333000181')");
        x("INSERT INTO KAVRO_FIS.MDFE_CONTRATANTE (ID_MDFE, CNPJ_CONTRATANTE, NOME_CONTRATANTE, NUMERO_CONTRATO, VALOR_GLOBAL_CONTRATO)"
          " VALUES ($M, '44555666000199', 'Mercado Central', 'C-9', 5000)");
        x("INSERT INTO KAVRO_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO, CNPJ_RESPONSAVEL, NOME_SEGURADORA, CNPJ_SEGURADORA,"
          " NUMERO_APOLICE) VALUES ($M2, $M, 4, '11222333000181', 'Seguradora Boa', '33444555000122', 'AP-77')");
        x("INSERT INTO KAVRO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES ($M2, 'AV-1')");
        // Blank but not NULL: it must yield no group, leaving two registrations out of three rows.
        x("INSERT INTO KAVRO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES ($M2, '   ')");
        x("INSERT INTO KAVRO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES ($M2, 'AV-2')");
        // The payer of both freight payments below, which point to it through the same $M3.
        x("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES ($M3, 'Frigorífico Exemplo', 'J', '11222333000181')");
        // Two payments with the same bank data, of which only the first has a PIX key. Their ids
        // are the manifest id followed by 1 or 2, so 11 and 12 for manifest 1.
        for (int p : {1, 2}) {
            const QString pg = m + QString::number(p);
            // The quotes belong to the PIX argument, not to the statement, so that the second
            // payment can receive a real NULL instead of the text NULL.
            x(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_RESPONSAVEL_PAGAMENTO, VALOR_CONTRATO,"
                             " TRANSPORTE_ALTO_DESEMPENHO, TIPO_PAGAMENTO, CHAVE_PIX, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, VALOR_ADIANTAMENTO,"
                             " PERMITE_ANTECIPAR_ADIANTAMENTO, ANTECIPACAO_PARCELA) VALUES (%1, $M, $M3, 2000, 1, 1, %2, '1', '1234', '5', 100, 1, NULL)")
                  .arg(pg, p == 1 ? QStringLiteral("'pix@frigo.example'") : QStringLiteral("NULL")));
            x(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_PAGAMENTO_FRETE, TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO)"
                             " VALUES (%1, %2, 1000, 'Frete peso')").arg(pg).arg(p == 1 ? 3 : 99));
            // Each payment gets two instalments, and those of the second fall due before those of
            // the first (15 against 20 December). The four are expected to be numbered 001 to 004,
            // so the count does not restart with each payment.
            x(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_FRETE, DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (%1, %2, 1000)")
                  .arg(pg, p == 1 ? QStringLiteral("'2026-12-20'") : QStringLiteral("'2026-12-15'")));
            x(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_FRETE, DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (%1, %2, 1000)")
                  .arg(pg, p == 1 ? QStringLiteral("'2027-01-20'") : QStringLiteral("'2027-01-15'")));
        }
    }
    // Puts the three technical notes in force from 1 June 2022, before the manifest's issue date
    // of 10 December 2026. Without this call the table has no rows from this fixture, which is how
    // the tests cover the text without the notes.
    void notasEmVigor()
    {
        // Supplies the row ids in loop order, giving 2021.001 id 1 and version 1.01, 2021.002 id 2
        // and version 1.02, and 2022.001 id 3 and version 1.00.
        int n = 1;
        for (const char* nota : {"2021.001", "2021.002", "2022.001"})
            exec(QStringLiteral("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
                                " VALUES (%1, '%2', %3, '58', 'P', '2022-06-01')")
                     .arg(n++)
                     .arg(QLatin1String(nota))
                     .arg(QLatin1String(nota) == QLatin1String("2021.001") ? "1.01" : QLatin1String(nota) == QLatin1String("2021.002") ? "1.02" : "1.00"));
    }
    // Only the id is set on the object; the generator loads the rest from the database and leaves
    // the lines in MDFe. It also stores the text in the manifest's row, so a call changes the
    // database as well as returning lines.
    QStringList tx2(int id, double lote = 7)
    {
        edoc::TMDFe m;
        m.id_mdfe = id;
        edoc::gerarTX2MDFe(m, lote);
        return m.MDFe;
    }
    // Joins with a plain line feed and ends with one, whereas the text stored in the database uses
    // CR LF and has no final break. The golden files follow the form used here.
    void confere(const QStringList& linhas, const QString& golden)
    {
        const QString texto = linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
        EXPECT_TRUE(confereGolden(QStringLiteral("edoc/goldens"), golden, texto));
    }
};

TEST_P(DocumentoMDFeDb, AManifestWithoutChildRowsWritesTheHeaderAloneAndStoresIt)
{
    // A batch number other than the default shows that the argument reaches the idLote line, and
    // that the double is written without decimals.
    const QStringList l = tx2(1, 1234);
    confere(l, QStringLiteral("mdfe_tx2_cabecalho.tx2"));
    EXPECT_EQ(l.mid(0, 3), (QStringList{"incluirenviMDFe", "idLote=1234", "versao=3.00"}));
    EXPECT_EQ(l.last(), QStringLiteral("salvarenviMDFe"));
    EXPECT_TRUE(l.contains(QStringLiteral("dhEmi_14=2026-12-10T09:30:00-03:00"))) << "the company state's zone";
    EXPECT_TRUE(l.contains(QStringLiteral("cMDF_11=00000001")));
    EXPECT_TRUE(l.contains(QStringLiteral("NCM_203=02013000")));
    // The header row holds a CT-e total of 0, and a zero total must leave the line out instead of
    // writing 0.
    EXPECT_FALSE(l.contains(QStringLiteral("qCTe_69=0")));
    db::Query q(db());
    q.sql() << "SELECT ARQUIVO_TX2 FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 1";
    q.open();
    EXPECT_EQ(q.field(0).asString(), l.join(QStringLiteral("\r\n")));
}

TEST_P(DocumentoMDFeDb, ACompleteManifestWithTheNotesInForce)
{
    // The notes must be in place before tx2 runs, since several lines checked below, such as the
    // PIX one, depend on them.
    notasEmVigor();
    completo(1);
    const QStringList l = tx2(1);
    confere(l, QStringLiteral("mdfe_tx2_completo.tx2"));
    // One joined text lets the checks below cover neighbouring lines, which a search in the list
    // cannot do. Searches in the joined text also match part of a line.
    const QString t = l.join(QLatin1Char('\n'));
    EXPECT_FALSE(t.contains(QLatin1String("INCLUIRINFCONTRATANTE"))) << "a complete CIOT suppresses the contracting parties";
    EXPECT_EQ(l.count(QStringLiteral("incluirveicReboque")), 2) << "trailers 2 and 4 without 3";
    EXPECT_FALSE(t.contains(QLatin1String("CNPJ_rodo_29"))) << "owner flag 0";
    EXPECT_FALSE(t.contains(QLatin1String("tpProp_33")));
    // The line break inside the expected text requires the registration to follow the CPF
    // directly.
    EXPECT_TRUE(t.contains(QLatin1String("CPF_rodo_37=12345678909\nRNTRC_rodo_22=00001111")));
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRNAVER")), 2) << "a blank registration is left out";
    EXPECT_TRUE(t.contains(QLatin1String("nApol_158=AP-77\nINCLUIRNAVER\nnAver_159=AV-1\nSALVARNAVER")));
    EXPECT_TRUE(t.contains(QLatin1String("PIX_215=pix@frigo.example")));
    EXPECT_TRUE(t.contains(QLatin1String("CATEGCOMBVEIC_RODO_213"))  == false) << "no toll voucher: no combination";
    for (const char* n : {"001", "002", "003", "004"})
        EXPECT_TRUE(l.contains(QStringLiteral("nParcela_197=") + QLatin1String(n))) << n;
    EXPECT_EQ(l.count(QStringLiteral("incluirComp")), 1) << "only the kinds of V_TIPO_COMPONENTE_FRETE";
    EXPECT_GT(l.indexOf(QStringLiteral("incluirComp")), l.lastIndexOf(QStringLiteral("salvarinfPag"))) << "after all payments";
    // Caruaru has a single document, so its whole group can be checked by position from this line
    // on.
    const int caruaru = l.indexOf(QStringLiteral("cMunDescarga_46=2604106"));
    // Stops here when the town is missing, because an index of -1 would make the positions below
    // point at unrelated lines.
    ASSERT_GE(caruaru, 0);
    EXPECT_EQ(l.mid(caruaru, 5), (QStringList{"cMunDescarga_46=2604106", "xMunDescarga_47=Caruaru", "incluirinfNFe",
                                              "chNFe_58=23261244555666000199550010000007771000007770", "salvarinfNFe"}));
    EXPECT_EQ(l[caruaru + 5], QStringLiteral("salvarinfMunDescarga")) << "a town with only NF-e";
}

TEST_P(DocumentoMDFeDb, NotesNotInForceDropTheirLinesAndKeepTheBankLinesWithAPixKey)
{
    completo(1);
    // The voucher has a type and a combination, so the absence of those two lines below comes from
    // the missing notes and not from empty columns.
    exec("INSERT INTO KAVRO_FIS.MDFE_VALE_PEDAGIO (ID_MDFE, VALE_PEDAGIO_FORNECEDOR_CNPJ, VALOR, TIPO, COMBINACAO_VEICULAR) VALUES (1, '1', 10, '01', 5)");
    const QString t = tx2(1).join(QLatin1Char('\n'));
    for (const char* ausente : {"CATEGCOMBVEIC_RODO_213", "tpValePed_rodo_212", "indAltoDesemp_214", "PIX_215", "vAdiant_216",
                                "tpAntecip_218", "NroContrato_219"})
        EXPECT_FALSE(t.contains(QLatin1String(ausente))) << ausente;
    // Without the notes the PIX key has no effect, so both payments write their bank, and code 1
    // is padded to 001.
    EXPECT_EQ(t.count(QLatin1String("codBanco_191=001")), 2);
    // The branch 1234 and its check digit 5 are written together as 12345.
    EXPECT_TRUE(t.contains(QLatin1String("codAgencia_192=12345")));
    EXPECT_TRUE(t.contains(QLatin1String("vValePed_rodo_71=10.00")));
}

TEST_P(DocumentoMDFeDb, TheNotesInForceWriteTheirLinesAndAPixKeyDropsTheBankLines)
{
    notasEmVigor();
    completo(1);
    exec("INSERT INTO KAVRO_FIS.MDFE_VALE_PEDAGIO (ID_MDFE, VALE_PEDAGIO_FORNECEDOR_CNPJ, VALOR, TIPO, COMBINACAO_VEICULAR) VALUES (1, '1', 10, '01', 5)");
    const QString t = tx2(1).join(QLatin1Char('\n'));
    // The stored combination 5 is written with two digits.
    EXPECT_TRUE(t.contains(QLatin1String("CATEGCOMBVEIC_RODO_213=05")));
    EXPECT_TRUE(t.contains(QLatin1String("tpValePed_rodo_212=01")));
    EXPECT_EQ(t.count(QLatin1String("codBanco_191=")), 1) << "the payment with a PIX key writes no bank lines";
    EXPECT_EQ(t.count(QLatin1String("vAdiant_216=100.00")), 2);
    // The column is NULL in both payments, and NULL is expected as 0 instead of a missing line.
    EXPECT_EQ(t.count(QLatin1String("tpAntecip_218=0")), 2);
}

TEST_P(DocumentoMDFeDb, ContractingPartiesAreWrittenOnlyWithoutACompleteCiotOrATollVoucher)
{
    notasEmVigor();
    completo(1);
    // Removing the CNPJ makes the CIOT incomplete although its registration remains, which brings
    // the contracting party back.
    exec("UPDATE KAVRO_FIS.MDFE_CIOT SET CNPJ_RESPONSAVEL_CIOT = NULL");
    QString t = tx2(1).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QLatin1String("INCLUIRINFCONTRATANTE\nCNPJ_rodo_173=44555666000199\nxNome_210=Mercado Central\n"
                                         "NroContrato_219=C-9\nvContratoGlobal_220=5000.00\nSALVARINFCONTRATANTE")));
    EXPECT_FALSE(t.contains(QLatin1String("INCLUIRINFCIOT"))) << "an incomplete CIOT row is no group";
    // An id and a value are enough for a voucher to suppress the contracting party again; the CIOT
    // is still incomplete at this point.
    exec("INSERT INTO KAVRO_FIS.MDFE_VALE_PEDAGIO (ID_MDFE, VALOR) VALUES (1, 10)");
    t = tx2(1).join(QLatin1Char('\n'));
    EXPECT_FALSE(t.contains(QLatin1String("INCLUIRINFCONTRATANTE")));
}

TEST_P(DocumentoMDFeDb, AGrossWeightOfZeroIsWrittenAsOneTenThousandth)
{
    // Manifest 2 differs from manifest 1 in its zero weight, so both sides of the rule are checked
    // in one test.
    manifesto(2, 0);
    EXPECT_TRUE(tx2(2).contains(QStringLiteral("qCarga_75=0.0001")));
    // The extra ten-thousandth appears on a normal weight too: 12500.5 gives 12500.5001 and 0
    // gives 0.0001. A minimum applied only to zero would fail here.
    EXPECT_TRUE(tx2(1).contains(QStringLiteral("qCarga_75=12500.5001")));
}

TEST_P(DocumentoMDFeDb, AnEmptyKeyRaisesAndKeepsTheStoredText)
{
    // The earlier text is a marker: if the generator stored anything before failing, the last
    // check would no longer find it.
    exec("UPDATE KAVRO_FIS.MDFE SET CHAVE_ACESSO = NULL, ARQUIVO_TX2 = 'anterior'");
    try {
        tx2(1);
        // Reached only when nothing was thrown; without it, a generator that accepted the empty
        // key could pass unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    db::Query q(db());
    q.sql() << "SELECT ARQUIVO_TX2 FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 1";
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("anterior"));
}

TEST_P(DocumentoMDFeDb, TheTechnicalResponsibleHashIsTheHashOfThisManifestsKey)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1");
    manifesto(2);
    // The same object serves both manifests, as in a batch, so a key or hash left over from the
    // first would show up in the second.
    edoc::TMDFe m;
    m.id_mdfe = 1;
    edoc::gerarTX2MDFe(m, 1);
    // value(0) gives an empty string when no line matches, so a missing hash fails the emptiness
    // check below instead of reading past the list.
    const QString hash1 = m.MDFe.filter(QStringLiteral("hashCSRT_184=")).value(0);
    m.id_mdfe = 2;
    edoc::gerarTX2MDFe(m, 1);
    const QString hash2 = m.MDFe.filter(QStringLiteral("hashCSRT_184=")).value(0);
    EXPECT_FALSE(hash1.isEmpty());
    EXPECT_NE(hash1, hash2) << "the second manifest of a batch is not given the first one's hash";
    // Computed from the key the generator left in the object, which by now is that of manifest 2,
    // with "1" as the CSRT.
    EXPECT_EQ(hash2, QStringLiteral("hashCSRT_184=") + edoc::hashCSRTNFe(QStringLiteral("1"), m.chave_acesso));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("idCSRT_183=1")));
}

TEST_P(DocumentoMDFeDb, TheObservationSavedForTypeMdfIsTheComplementaryInformationOfTheTX2)
{
    const auto destino = edoc::destinoObservacao(QStringLiteral("mdf"));
    // The destination is optional and is dereferenced next, so an unknown type has to end the test
    // here.
    ASSERT_TRUE(destino.has_value());
    edoc::gravaObservacao(db(), *destino, {1}, QStringLiteral("Entregar na doca 3\nLigar antes"));
    // The saved text replaces the header's own complementary information, and its line break
    // becomes a space because each TX2 field occupies one line.
    EXPECT_TRUE(tx2(1).contains(QStringLiteral("infCpl_80=Entregar na doca 3 Ligar antes")));
}

// A manifest whose rows copy the payment, component, contractor and PIX of a published sample writes the
// sample's values.
TEST_P(DocumentoMDFeDb, ThePaymentContractorAndPixLinesEqualThePublishedSample)
{
    const QString caminho = fixturePath(QStringLiteral(
        "nfelib/nfelib/mdfe/samples/v3_0/ComPagtoPIX_41210780568835000181580010402005751006005791-procMDFe.xml"));
    KAVRO_REQUIRE_FIXTURE(QFile::exists(caminho), caminho.toStdString());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // Returns the inside of the first element with this tag, across line breaks; the lazy match
    // stops at the first closing tag. A missing element gives an empty string.
    const auto bloco = [&](const char* tag) {
        const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(QLatin1String(tag)), QRegularExpression::DotMatchesEverythingOption);
        return re.match(xml).captured(1);
    };
    // Reads the first element that contains text alone, since the pattern stops at any opening
    // bracket. An absent tag gives an empty string here too.
    const auto em = [](const QString& texto, const char* tag) {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(tag)));
        return re.match(texto).captured(1);
    };
    const QString contratante = bloco("infContratante");
    const QString pagamento = bloco("infPag");
    const QString componente = bloco("Comp");
    ASSERT_FALSE(pagamento.isEmpty());

    // The PIX line is written only with the notes in force. completo is not called, so no CIOT or
    // voucher suppresses the contracting party.
    notasEmVigor();
    // Registers the sample's component kind, because a component of an unregistered kind would be
    // left out of the text.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.TIPO_COMPONENTE_FRETE (CODIGO, DESCRICAO) VALUES (%1, 'Outros')").arg(em(componente, "tpComp")));
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_FIS.MDFE_CONTRATANTE (ID_MDFE, CNPJ_CONTRATANTE) VALUES (1, :cnpj)";
    q.paramByName("cnpj").setAsString(em(contratante, "CNPJ"));
    q.execSql();
    db::Query e(db());
    e.sql() << "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (900, :nome, 'J', :cnpj)";
    e.paramByName("nome").setAsString(em(pagamento, "xNome"));
    // Cutting the block at the first component keeps the search to the payer's part, so a CNPJ
    // from further down cannot be taken for the payer's.
    e.paramByName("cnpj").setAsString(em(pagamento.section(QStringLiteral("<Comp>"), 0, 0), "CNPJ"));
    e.execSql();
    db::Query p(db());
    // The bank columns stay unset, so the final check sees a payment by PIX alone. Ids 91 and 900
    // tie the payment to its component and its payer.
    p.sql() << "INSERT INTO KAVRO_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_RESPONSAVEL_PAGAMENTO, VALOR_CONTRATO,"
               " TIPO_PAGAMENTO, CHAVE_PIX) VALUES (91, 1, 900, :valor, :indpag, :pix)";
    // The amount goes through a double and must come back with the same digits as the sample,
    // since the lines are compared as text.
    p.paramByName("valor").setAsFloat(em(pagamento, "vContrato").toDouble());
    p.paramByName("indpag").setAsInteger(em(pagamento, "indPag").toInt());
    p.paramByName("pix").setAsString(em(pagamento, "PIX"));
    p.execSql();
    db::Query c(db());
    c.sql() << "INSERT INTO KAVRO_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_PAGAMENTO_FRETE, TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO)"
               " VALUES (91, :tipo, :valor, :descricao)";
    c.paramByName("tipo").setAsInteger(em(componente, "tpComp").toInt());
    c.paramByName("valor").setAsFloat(em(componente, "vComp").toDouble());
    c.paramByName("descricao").setAsString(em(componente, "xComp"));
    c.execSql();

    const QStringList l = tx2(1);
    // The search is in the list, so each expected line must match a whole line; a value with extra
    // digits would fail.
    for (const QString& linha : {QStringLiteral("CNPJ_rodo_173=") + em(contratante, "CNPJ"), QStringLiteral("xnome_185=") + em(pagamento, "xNome"),
                                 QStringLiteral("CNPJ_187=") + em(pagamento.section(QStringLiteral("<Comp>"), 0, 0), "CNPJ"),
                                 QStringLiteral("vContrato_189=") + em(pagamento, "vContrato"), QStringLiteral("indPag_190=") + em(pagamento, "indPag"),
                                 QStringLiteral("PIX_215=") + em(pagamento, "PIX"), QStringLiteral("tpComp_194=") + em(componente, "tpComp"),
                                 QStringLiteral("vComp_195=") + em(componente, "vComp"), QStringLiteral("xComp_196=") + em(componente, "xComp")})
        EXPECT_TRUE(l.contains(linha)) << linha.toStdString();
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QLatin1String("codBanco_191"))) << "the sample pays by PIX alone";
}

// TEST_P cases run only once their suite is instantiated, so the fixture needs this line in
// addition to its tests.
KAVRO_DB_TEST_SUITE(DocumentoMDFeDb);

} // namespace
} // namespace kavro::test
