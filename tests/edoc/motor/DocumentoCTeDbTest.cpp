// The TX2 of the demo CT-e, one golden a layout (2.00, 3.00, 4.00; KAVRO_GRAVA_GOLDENS=1 rewrites them):
// a normal CT-e, a complement, a substitute, an annulment and one in homologation. Then the rules the
// goldens fix one case each of: the groups a type leaves out, the vehicles (traction first, four at
// most), the issuer of the previous documents, the ICMS by CST and state, the destination-state ICMS,
// the technical responsible, the missing key and a failing statement that stores nothing.
#include "Golden.h"
#include "edoc/motor/DocumentoCTe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/StatementFaults.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// The demo's CT-e of one layout: normal, complement, substitute, annulment, homologation.
struct LayoutDemoCTe {
    // Serves twice: without its dot it names the golden file, so 2.00 gives cte_tx2_200.tx2, and
    // compared with 4.00 it picks the expectations that differ in that layout.
    const char* versao;
    // Id of the layout's normal CT-e; a DemoCTe value added to it gives the others, so 8630 +
    // Substituto is 8632, the substitute in 3.00.
    int base;
};
const LayoutDemoCTe kLayoutsCTe[] = {{"2.00", 8610}, {"3.00", 8630}, {"4.00", 8650}};
// Unscoped on purpose of the arithmetic: the values are offsets added to LayoutDemoCTe::base, and
// the golden test loops from Normal to Homologacao, so they must stay contiguous and in the order
// of the demo's ids.
enum DemoCTe { Normal = 0, Complemento = 1, Substituto = 2, Anulacao = 3, Homologacao = 4 };

// Runs the TX2 generator on the demo's CT-e. A test changes the rows with exec, generates through
// tx2 or texto, then checks the lines returned or, through valor, what was stored.
class DocumentoCTeDb : public DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        // GoogleTest calls TearDown even after a skip, so the alias may be removed there without
        // ever having been set here.
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        // The generator is called without a connection, so the test's database is registered under
        // this name before a test body runs.
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        // The alias goes before the base class tears down, so the name does not outlive the
        // fixture's use of the connection.
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
    // Generates one CT-e from its id alone and returns its lines. Each call also replaces chave_,
    // so a check that uses the key must come after the call it belongs to and before the next one,
    // texto included.
    QStringList tx2(int id, const edoc::ParametrosTX2CTe& p = {})
    {
        edoc::TCTe c;
        c.id_cte = id;
        edoc::gerarTX2CTe(c, p);
        chave_ = c.chave_acesso;
        return c.CTe;
    }
    // The lines joined by a bare line feed, so that one contains() over several lines proves they
    // stand next to each other and in that order. The stored text is joined by CR LF instead and
    // cannot be compared with this one.
    QString texto(int id) { return tx2(id).join(QLatin1Char('\n')); }
    QString valor(const QString& sql) const
    {
        // First row of the query, or an empty string when there is none. Callers that must
        // recognise a NULL column turn it into a visible word with COALESCE.
        const QStringList l = linhas(sql);
        return l.isEmpty() ? QString() : l.first();
    }
    // Access key the generator left in the TCTe at the last successful tx2 call.
    QString chave_;
};

TEST_P(DocumentoCTeDb, TheDemoCTeOfEachLayoutAsTheirGoldens)
{
    for (const LayoutDemoCTe& l : kLayoutsCTe) {
        QString todos;
        for (int d = Normal; d <= Homologacao; ++d) {
            const int id = l.base + d;
            const QStringList linhasCTe = tx2(id);
            // One golden holds the five documents of a layout, so each is preceded by its id to
            // show which one a difference belongs to.
            todos += QStringLiteral("# CT-e %1\n").arg(id) + linhasCTe.join(QLatin1Char('\n')) + QLatin1Char('\n');
            EXPECT_EQ(linhasCTe.value(0), QStringLiteral("incluirCTe"));
            // The key handed back to the caller has to be the one in the row, not a new one.
            EXPECT_EQ(valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(id)), chave_) << id;
            EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO_TX2 FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(id)),
                      linhasCTe.join(QStringLiteral("\r\n")))
                << "stored as written";
        }
        const QString nome = QStringLiteral("cte_tx2_%1.tx2").arg(QString::fromLatin1(l.versao).remove(QLatin1Char('.')));
        EXPECT_TRUE(confereGolden(QStringLiteral("edoc/goldens"), nome, todos));
    }
}

TEST_P(DocumentoCTeDb, TheHeaderOfEachLayout)
{
    struct Caso {
        int id;
        // tem holds beginnings of lines, so "chave_467=" accepts whatever key follows; naoTem
        // holds bare field names, and the check adds the equals sign.
        QStringList tem, naoTem;
    };
    const Caso casos[] = {
        {8610,
         {"versao_2=2.00", "forpag_9=0", "dhEmi_13=2026-12-10T08:30:00", "cUF_5=35", "cCT_6=00008610", "toma_36=3", "dPrev_306=2026-12-12",
          "lota_307=0", "xNome_115=FRIGORÍFICO DEMONSTRAÇÃO S.A.", "cMunIni_27=3550308", "cMunFim_30=5002704", "vTPrest_228=2500.00",
          "nfat_637=8610"},
         {"indIEToma_1406", "CRT_1573", "vICMSDeson_522", "chCTE_1414", "vDesc_639"}},
        {8630,
         {"versao_2=3.00", "dhEmi_13=2026-12-10T08:30:00-03:00", "indIEToma_1406=1", "cnpj_112=11222333000262", "email_604=fiscal@frigodemo.example"},
         {"forpag_9", "CRT_1573", "dPrev_306", "lota_307", "RefCTE_21"}},
        {8650, {"versao_2=4.00", "CRT_1573=3", "indIEToma_1406=1"}, {"forpag_9", "dPrev_306"}},
        // the other taker, exempt: indicator 2 and its own block
        {8634, {"toma_38=4", "cnpj_39=77888999000155", "IE_41=ISENTO", "indIEToma_1406=2", "xNome_42=DISTRIBUIDORA GOIANA DE CARNES LTDA"}, {"toma_36"}},
        {8611, {"chave_467="}, {"vCarga_671", "nfat_637", "rntrc_305"}},
        {8631, {"chCTE_1414="}, {"chave_467"}},
        {8651, {}, {"chCTE_1414", "chave_467"}},
        {8612, {"refNFe_454=35261211222333000262550010000551231000551231"}, {"refCTeAnu_465", "indAlteraToma_1412"}},
        {8652, {"indAlteraToma_1412=1", "toma_38=4"}, {}},
        {8613, {"chCTe_509=", "dEmi_510=2026-12-11"}, {"vCarga_671"}},
        {8633, {"chCTe_509=", "dEmi_510=2026-12-11"}, {}},
        {8653, {}, {"chCTe_509", "dEmi_510"}},
    };
    // The same regime applies to the three layouts, so CRT_1573 missing from 2.00 and 3.00 comes
    // from the layout and not from an empty column.
    exec("UPDATE KAVRO_FIS.EMPRESA SET REGIME_TRIBUTARIO = 3 WHERE CODIGO_EMPRESA = 1");
    for (const Caso& c : casos) {
        const QStringList l = tx2(c.id);
        // The header is what precedes salvarCTe. Cutting there keeps a field of a later group from
        // satisfying or breaking a header check.
        const int fim = l.indexOf(QStringLiteral("salvarCTe"));
        const QStringList cabecalho = l.mid(0, fim);
        for (const QString& t : c.tem) {
            const bool achou = std::any_of(cabecalho.begin(), cabecalho.end(), [&](const QString& x) { return x.startsWith(t); });
            EXPECT_TRUE(achou) << c.id << " " << t.toStdString();
        }
        for (const QString& t : c.naoTem) {
            // The equals sign closes the name, so a longer field name that merely begins the same
            // way is not taken for the forbidden one.
            const bool achou = std::any_of(cabecalho.begin(), cabecalho.end(), [&](const QString& x) { return x.startsWith(t + QLatin1Char('=')); });
            EXPECT_FALSE(achou) << c.id << " " << t.toStdString();
        }
    }
}

TEST_P(DocumentoCTeDb, HomologationNamesTheIssuerAndPartiesByLayout)
{
    const QString frase = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    for (const LayoutDemoCTe& l : kLayoutsCTe) {
        const QStringList t = tx2(l.base + Homologacao);
        // Up to 3.00 the fixed phrase replaces the three names checked below; in 4.00 they carry a
        // real name. The last check of the test reads xNome_97 of a production CT-e, where the
        // phrase must not appear.
        const QString nome = QLatin1String(l.versao) == QLatin1String("4.00") ? QStringLiteral("FRIGORÍFICO DEMONSTRAÇÃO S.A.") : frase;
        for (const char* tag : {"xNome_97=", "xNome_115=", "xNome_202="})
            EXPECT_TRUE(t.contains(QString::fromUtf8(tag) + nome)) << l.versao << tag;
        EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("xNome_168="))) << "a dispatcher without a document has no name";
        EXPECT_TRUE(t.contains(QStringLiteral("xNome_42=DISTRIBUIDORA GOIANA DE CARNES LTDA"))) << "the other taker keeps its name";
    }
    EXPECT_TRUE(tx2(8610).contains(QStringLiteral("xNome_97=FRIGORÍFICO DEMONSTRAÇÃO LTDA - TRANSPORTES"))) << "production";
}

TEST_P(DocumentoCTeDb, DocumentsAndTheGroupsEachTypeLeavesOut)
{
    const QString normal = texto(8610);
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirInfNFe\nchave_156=35261211222333000262550010000551231000551231\nsalvarInfNFe")))
        << "an NF-e writes only its key";
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirInfNF\nmod_605=01\nserie_132=2\nnDoc_133=4711\ndEmi_134=2026-12-09\nvBC_135=12000.00")));
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirInfOutros\ntpDoc_159=99\ndescOutros_160=Outros\nnDoc_161=GTA-9911")));
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirComp\nxNome_231=FRETE PESO REFR\nvComp_232=2350.00\nsalvarComp")));
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirinfQ\ncUnid_274=01\ntpMed_275=PESO BRUTO\nqCarga_276=18250.5000"))) << "the registered type";
    EXPECT_TRUE(normal.contains(QStringLiteral("cUnid_274=03\ntpMed_275=CAIXAS"))) << "the row's own type";
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirseg\nrespSeg_299=4\nxSeg_300=SEGURADORA DEMO DE CARGAS S.A.\nnApol_301=AP-2026-77\nnAver_302=AV-8610\nvCarga_675=48500.00")));
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirvalePed\nCNPJForn_1002=05666777000188\nnCompra_1003=VP-3321\nCNPJPg_1004=11222333000181")));
    EXPECT_TRUE(normal.contains(QStringLiteral("incluirmoto\nxNome_354=ANTÔNIO MOTORISTA\nCPF_355=98765432100\nsalvarmoto")));
    // Compares positions in the joined text: the header has to be closed before the first document
    // group opens.
    EXPECT_LT(normal.indexOf(QLatin1String("salvarCTe")), normal.indexOf(QLatin1String("incluirInfNFe"))) << "groups follow the header";
    for (const char* grupo : {"seg", "valePed"}) {
        EXPECT_FALSE(texto(8630).contains(QStringLiteral("incluir") + QLatin1String(grupo))) << "2.00 only: " << grupo;
        EXPECT_FALSE(texto(8650).contains(QStringLiteral("incluir") + QLatin1String(grupo))) << "2.00 only: " << grupo;
    }
    for (const LayoutDemoCTe& l : kLayoutsCTe) {
        const QStringList c = tx2(l.base + Complemento);
        const QString t = c.join(QLatin1Char('\n'));
        // Matching is by prefix, so InfNF also rules out incluirInfNFe. The line feed after Comp
        // ends the name there, which keeps the check to the group called exactly that.
        for (const char* grupo : {"InfNF", "InfOutros", "Comp\n", "infQ", "seg", "valePed", "veic", "moto", "ObsCont"})
            EXPECT_FALSE(t.contains(QStringLiteral("incluir") + QLatin1String(grupo))) << l.versao << " complement: " << grupo;
        const bool v4 = QLatin1String(l.versao) == QLatin1String("4.00");
        // The complement has two components and opens a group for each; 4.00 adds a third group
        // that carries the key of the complemented CT-e.
        EXPECT_EQ(c.count(QStringLiteral("incluirinfCTeComp")), v4 ? 3 : 2) << l.versao;
        EXPECT_TRUE(t.contains(QStringLiteral("salvarinfCTeComp\nincluircompComp\nxNome_471=FRETE PESO\nvComp_472=120.00\nsalvarcompComp")));
        EXPECT_TRUE(t.contains(QStringLiteral("vComp_472=80.50")));
        if (v4) {
            // The extra group is three lines long: opening, key, closing. With the opening at
            // index ultimo, the closing is at ultimo + 2, and a total size of ultimo + 3 means
            // nothing follows it.
            const int ultimo = c.lastIndexOf(QStringLiteral("incluirinfCTeComp"));
            EXPECT_EQ(c.mid(ultimo, 3).value(2), QStringLiteral("salvarinfCTeComp"));
            EXPECT_TRUE(c.value(ultimo + 1).startsWith(QLatin1String("chCTE_1414="))) << "the last holds only the key";
            EXPECT_EQ(c.size(), ultimo + 3) << "no components after it";
        }
        const QString anulacao = texto(l.base + Anulacao);
        EXPECT_FALSE(anulacao.contains(QStringLiteral("incluirInfNFe"))) << "an annulment carries no documents";
    }
}

TEST_P(DocumentoCTeDb, FiveVehiclesWriteFourTractionFirstAndLayout3WritesObsCont)
{
    const QStringList v2 = tx2(8610);
    // The demo CT-e has five vehicles, so this count shows the limit at work rather than a short
    // list.
    EXPECT_EQ(v2.count(QStringLiteral("incluirveic")), 4);
    const int primeiro = v2.indexOf(QStringLiteral("incluirveic"));
    // The first vehicle written is the one recorded fifth. The traction unit has to be moved to
    // the front before the list is cut to four, otherwise the limit would drop it.
    EXPECT_EQ(v2.value(primeiro + 1), QStringLiteral("cInt_332=V5"));
    // Searches just the 14 lines from the opening of the first group, so the plate has to belong
    // near its head and not anywhere in the document.
    EXPECT_TRUE(v2.mid(primeiro, 14).contains(QStringLiteral("placa_334=CAV0X00"))) << "the traction unit recorded last";
    EXPECT_TRUE(v2.contains(QStringLiteral("renavam_333=001234567")));
    EXPECT_TRUE(v2.contains(QStringLiteral("capM3_337=0"))) << "an empty volume as 0";
    // One fragment from the ownership type to the closing of the group, so the owner's fields must
    // follow in this order with nothing in between.
    EXPECT_TRUE(v2.join(QLatin1Char('\n')).contains(QStringLiteral("tpProp_338=T\ntpVeic_339=0\ntpRod_340=01\ntpCar_341=02\nuf_342=SP\n"
                                                                  "CPF_344=12345678909\nRNTRC_346=00007654\nxNome_347=JOSÉ CARRETEIRO\n"
                                                                  "IE_348=ISENTO\nUF_349=SP\ntpProp_350=2\nsalvarveic")));
    EXPECT_FALSE(v2.contains(QStringLiteral("placa_334=REB4D44"))) << "the fifth left out";
    // From 3.00 on the same vehicles and drivers go out as ObsCont notes instead of groups of
    // their own. The limit of four still applies to the plates, while both drivers are written.
    for (int id : {8630, 8650}) {
        const QString t = texto(id);
        EXPECT_FALSE(t.contains(QStringLiteral("incluirveic")));
        EXPECT_FALSE(t.contains(QStringLiteral("incluirmoto")));
        EXPECT_EQ(t.count(QLatin1String("xCampo_89=PLACA")), 4);
        EXPECT_TRUE(t.contains(QStringLiteral("incluirObsCont\nxCampo_89=PLACA\nxTexto_90=CAV0X00\nsalvarObsCont")));
        EXPECT_TRUE(t.contains(QStringLiteral("incluirObsCont\nxCampo_89=MOTORISTA\nxTexto_90=ANTÔNIO MOTORISTA\nsalvarObsCont\n"
                                             "incluirObsCont\nxCampo_89=MOTORISTA\nxTexto_90=BENEDITO AUXILIAR\nsalvarObsCont")));
    }
}

TEST_P(DocumentoCTeDb, PreviousDocumentsUnderTheirFirstIssuer)
{
    const QStringList l = tx2(8610);
    ASSERT_EQ(l.count(QStringLiteral("incluiremiDocAnt")), 1) << "two carriers, the first written";
    const int i = l.indexOf(QStringLiteral("incluiremiDocAnt"));
    EXPECT_EQ(l.mid(i, 5), (QStringList{"incluiremiDocAnt", "CNPJ_284=22333444000110", "IE_286=110111222333", "UF_287=SP",
                                        "xNome_288=TRANSPORTADORA ALFA LTDA"}));
    // The issuer takes five lines, skipped by mid. Each key then takes three (opening, key,
    // closing), so three keys fill indexes 0 to 8 and the issuer's closing lands on 9.
    EXPECT_EQ(l.mid(i + 5).indexOf(QStringLiteral("salvaremiDocAnt")), 9) << "three keys inside it";
    EXPECT_EQ(l.count(QStringLiteral("incluiridDocAntEle")), 3);
    EXPECT_FALSE(texto(8614).contains(QStringLiteral("emiDocAnt"))) << "no previous documents";

    // a trip order names the party: the sender, with the trip order's keys
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (8690, 1, 8601)");
    // Role 0 selects the sender as issuer of the previous documents. CT-e 8614 has just been shown
    // to have none of its own, so whatever appears next comes from this trip order.
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, EMISSOR_DOC_ANTERIOR_PAPEL) VALUES (8690, 8690, 8614, 0)");
    exec("INSERT INTO KAVRO_FIS.VIAGEM_PEDIDO_DOCANTERIOR (ID_CTE_VIAGEM_PEDIDO, CHAVE_ACESSO) VALUES (8690, '35261222333444000110570010000070091000070090')");
    // The generator reaches the trip order through this column; the rows inserted above have no
    // effect on 8614 until it points to them.
    exec("UPDATE KAVRO_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 8690 WHERE ID_CTE = 8614");
    const QString t = texto(8614);
    EXPECT_TRUE(t.contains(QStringLiteral("incluiremiDocAnt\nCNPJ_284=11222333000262\nIE_286=110042490220\nUF_287=SP\n"
                                         "xNome_288=FRIGORÍFICO DEMONSTRAÇÃO S.A.\n"
                                         "incluiridDocAntEle\nchCTe_1410=35261222333444000110570010000070091000070090\nsalvaridDocAntEle\nsalvaremiDocAnt")));

    // multimodal: the keys as their own group, no documents and no issuer
    exec("UPDATE KAVRO_FIS.CTE SET TIPO_SERVICO = 4 WHERE ID_CTE = 8610");
    // The same three keys that stood under emiDocAnt in 8610 now move to the multimodal group. The
    // last check, being a prefix, excludes both InfNF and InfNFe.
    const QString m = texto(8610);
    EXPECT_EQ(m.count(QLatin1String("incluirinfCTeMultimodal\nChCTeMultimodal_1415=")), 3);
    EXPECT_FALSE(m.contains(QStringLiteral("emiDocAnt")));
    EXPECT_FALSE(m.contains(QStringLiteral("incluirInfNF")));
}

TEST_P(DocumentoCTeDb, IcmsByCstAndStartState)
{
    struct Caso {
        const char* cst;
        // Compared with the issuer's state, this decides between the two forms of CST 90: cst_624
        // when the service starts at home, cst_630 and the OutraUF fields when it starts
        // elsewhere.
        int cidadeInicio;  // 1 São Paulo, the issuer's state; 2 Campo Grande
        QStringList tem;
        QStringList naoTem;
    };
    // The amounts agree with each other: 2500.00 at 12.00% gives 300.00. The reduction of 10
    // appears as a percentage of its own, and the base stays 2500.00 instead of falling to
    // 2250.00.
    const Caso casos[] = {
        {"00", 1, {"cst_609=00", "vBC_610=2500.00", "pICMS_611=12.00", "vICMS_612=300.00"}, {"cst_613", "cst_618", "indSN_635"}},
        {"20", 1, {"cst_613=20", "pRedBC_614=10.00", "vBC_615=2500.00", "vICMSDeson_522=15.00", "cBenef_523=SP800001"}, {"cst_609"}},
        {"40", 1, {"cst_618=40", "vICMSDeson_524=15.00"}, {"vBC_610", "vBC_615"}},
        {"60", 1, {"cst_619=60", "vBCSTRet_620=2000.00", "vICMSSTRet_621=240.00", "pICMSSTRet_622=12.00"}, {"cst_618"}},
        {"90", 1, {"cst_624=90", "pRedBC_625=10.00", "vBC_626=2500.00", "pICMS_627=12.00", "vICMS_628=300.00"}, {"cst_630"}},
        {"90", 2, {"cst_630=90", "pRedBCOutraUF_631=10.00", "vBCOutraUF_632=2500.00", "pICMSOutraUF_633=12.00", "vICMSOutraUF_634=300.00"},
         {"cst_624"}},
    };
    // Every optional value is filled once for all the cases, so a field absent from a case was
    // left out because of its CST and not for want of data.
    exec("UPDATE KAVRO_FIS.CTE SET ICMS_REDUCAO_BASE = 10, ICMS_ST_BASE_RETIDO = 2000, ICMS_ST_VALOR_RETIDO = 240, ICMS_ST_ALIQUOTA_RETIDO = 12,"
         " ICMS_VALOR_DESONERADO = 15, ICMS_CODIGO_BENEFICIO = 'SP800001' WHERE ID_CTE IN (8610, 8630)");
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET ICMS_CST = '%1', ID_CIDADE_INICIO = %2 WHERE ID_CTE IN (8610, 8630)")
                 .arg(QLatin1String(c.cst))
                 .arg(c.cidadeInicio));
        const QStringList v3 = tx2(8630);
        // Expected lines are compared whole, value included, while forbidden ones are matched by
        // name, so no value of theirs is accepted.
        for (const QString& t : c.tem)
            EXPECT_TRUE(std::any_of(v3.begin(), v3.end(), [&](const QString& x) { return x == t; })) << c.cst << " " << t.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(std::any_of(v3.begin(), v3.end(), [&](const QString& x) { return x.startsWith(t + QLatin1Char('=')); }))
                << c.cst << " " << t.toStdString();
        const QString v2 = texto(8610);
        // The unfinished name covers both vICMSDeson_522 and vICMSDeson_524.
        EXPECT_FALSE(v2.contains(QStringLiteral("vICMSDeson_"))) << "no relief in 2.00";
        // For 2.00 it is enough that the first entry, the CST line, matches: it shows that the
        // same group was chosen as in 3.00.
        EXPECT_TRUE(v2.contains(c.tem.first())) << c.cst;
    }
    exec("UPDATE KAVRO_FIS.CTE SET ICMS_CST = '45' WHERE ID_CTE IN (8610, 8630)");
    EXPECT_TRUE(tx2(8630).contains(QStringLiteral("vICMSDeson_524=15.00"))) << "45 gives the relief from 3.00 on";
    // CST 00 is set together with the flag to show that the flag wins: indSN_635 is written and
    // the group of CST 00 is not.
    exec("UPDATE KAVRO_FIS.CTE SET ICMS_SIMPLES_NACIONAL = 1, ICMS_CST = '00' WHERE ID_CTE = 8630");
    const QString sn = texto(8630);
    EXPECT_TRUE(sn.contains(QStringLiteral("indSN_635=1")));
    EXPECT_FALSE(sn.contains(QStringLiteral("cst_609")));
}

TEST_P(DocumentoCTeDb, DestinationStateIcmsOnlyWithARateAboveZero)
{
    // The figures follow from the base: 2500.00 at the difference of 12.00 and 7.00 gives 125.00,
    // all of it for the destination since its part is 100.00, and 2.00 of the base gives 50.00.
    const QString comAliquota = texto(8610);
    for (const char* t : {"vBCUFFim_676=2500.00", "pICMSUFFim_677=12.00", "pICMSInter_678=7.00", "pICMSInterPart_679=100.00",
                          "vICMSUFFim_680=125.00", "vICMSUFIni_681=0.00", "pFCPUFFim_682=2.00", "vFCPUFFim_683=50.00"})
        EXPECT_TRUE(comAliquota.contains(QString::fromUtf8(t))) << t;
    // The base is filled and the rate left as it is, so the group's absence shows that the rate
    // decides, not the base.
    exec("UPDATE KAVRO_FIS.CTE SET DIFA_BASE_UF_DESTINO = 2500 WHERE ID_CTE = 8614");
    EXPECT_FALSE(texto(8614).contains(QStringLiteral("vBCUFFim_676"))) << "rate 0";
}

TEST_P(DocumentoCTeDb, TheTechnicalResponsibleWithAndWithoutTheSwitch)
{
    QStringList l = tx2(8630);
    EXPECT_TRUE(l.contains(QStringLiteral("CNPJ_471=99888777000166")));
    EXPECT_TRUE(l.contains(QStringLiteral("xContato_472=KAVRO SISTEMAS")));
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("idCSRT_475")));
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("hashCSRT_476")));
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1");
    l = tx2(8630);
    EXPECT_TRUE(l.contains(QStringLiteral("idCSRT_475=1")));
    // chave_ belongs to the tx2 call just above. No code was passed in, so the expected hash is
    // computed without one.
    EXPECT_TRUE(l.contains(QStringLiteral("hashCSRT_476=") + edoc::hashCSRTCTe(QString(), chave_))) << "the switch's text stands in";
    edoc::ParametrosTX2CTe p;
    p.csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    l = tx2(8630, p);
    EXPECT_TRUE(l.contains(QStringLiteral("hashCSRT_476=") + edoc::hashCSRTCTe(p.csrt, chave_)));
    // The code passed in must replace the fallback, not be written beside it.
    EXPECT_FALSE(l.contains(QStringLiteral("hashCSRT_476=") + edoc::hashCSRTCTe(QString(), chave_)));
}

TEST_P(DocumentoCTeDb, AMissingKeyRaisesAndStoresNothing)
{
    exec("UPDATE KAVRO_FIS.CTE SET CHAVE_ACESSO = NULL WHERE ID_CTE = 8610");
    // 8610 has a row whose key was just cleared; 8699 lies outside the demo's ids. Both must end
    // in the same message.
    for (int id : {8610, 8699}) {
        edoc::TCTe c;
        c.id_cte = id;
        // The caller brings a well-formed key, which must not make up for the missing one: what
        // counts is the key in the row.
        c.chave_acesso = QStringLiteral("35261211222333000181570010000086101000086100");
        try {
            edoc::gerarTX2CTe(c);
            // Reached when nothing was thrown. ADD_FAILURE does not throw, so the catch below
            // cannot mistake it for the expected exception, and the loop goes on to the next id.
            ADD_FAILURE() << id;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
        }
    }
    EXPECT_EQ(valor("SELECT COALESCE(ARQUIVO_TX2, 'nada') FROM KAVRO_FIS.CTE WHERE ID_CTE = 8610"), QStringLiteral("nada"));
}

TEST_P(DocumentoCTeDb, AFailingStatementStoresNoTX2)
{
    // A run without faults gives the reference, joined by CR LF because that is how the column
    // stores it.
    const QString esperado = tx2(8611).join(QStringLiteral("\r\n"));
    int falhas = 0;
    int silenciosas = 0;
    // Makes the first statement fail, then the second, and so on, until n exceeds the number of
    // statements a run executes. That run completes and ends the test; 60 is a ceiling against
    // looping for ever.
    for (int n = 1; n < 60; ++n) {
        // Clears what the reference run or an earlier round stored, so any text found afterwards
        // was written in this round. It runs before the fault is armed and so is not counted.
        exec("UPDATE KAVRO_FIS.CTE SET ARQUIVO_TX2 = NULL WHERE ID_CTE = 8611");
        bool disparou = false;
        bool lancou = false;
        {
            // Lives in its own block so that the fault is gone before valor queries the same
            // connection; whether it fired has to be read before the block ends.
            db::ScopedStatementFault falha(db(), n);
            try {
                tx2(8611);
            } catch (const std::exception&) {
                lancou = true;
            }
            disparou = falha.fired();
        }
        const QString gravado = valor("SELECT COALESCE(ARQUIVO_TX2, 'nada') FROM KAVRO_FIS.CTE WHERE ID_CTE = 8611");
        // The fault found no statement number n, so the run was complete and must have stored the
        // whole text. The totals of the earlier rounds are checked here: at least six faults,
        // exactly one of them without an exception.
        if (!disparou) {
            EXPECT_EQ(gravado, esperado) << "no fault at " << n;
            EXPECT_GT(falhas, 5);
            EXPECT_EQ(silenciosas, 1) << "only the store itself fails silently";
            return;
        }
        ++falhas;
        // Holds whether or not the generator threw: a partial text must not remain in the row.
        EXPECT_EQ(gravado, QStringLiteral("nada")) << "fault at statement " << n;
        if (!lancou)
            ++silenciosas;
    }
    ADD_FAILURE() << "the document never ran to its end";
}

TEST_P(DocumentoCTeDb, TheIssueAndContingencyDateTimesKeepTheirTime)
{
    // 8630 is left out on purpose of the last check, which needs a CT-e without contingency. With
    // the issue time cleared, the day still comes from the row and its time becomes midnight.
    exec("UPDATE KAVRO_FIS.CTE SET DATA_HORA_EMISSAO = NULL, CONTINGENCIA_DATA = '2026-12-10 09:15:30',"
         " CONTINGENCIA_JUSTIFICATIVA = 'SEFAZ FORA DO AR' WHERE ID_CTE IN (8610, 8650)");
    const QStringList v2 = tx2(8610);
    EXPECT_TRUE(v2.contains(QStringLiteral("dhEmi_13=2026-12-10T00:00:00"))) << "the day alone at midnight";
    EXPECT_TRUE(v2.contains(QStringLiteral("dhCont_602=2026-12-10T09:15:30")));
    EXPECT_TRUE(v2.contains(QStringLiteral("xJust_603=SEFAZ FORA DO AR")));
    // 2.00 writes the local time bare, while 4.00 appends the offset; the midnight fallback has to
    // respect that difference too.
    EXPECT_TRUE(tx2(8650).contains(QStringLiteral("dhEmi_13=2026-12-10T00:00:00-03:00"))) << "the company state's zone";
    EXPECT_FALSE(texto(8630).contains(QStringLiteral("dhCont_602"))) << "no contingency";
}

TEST_P(DocumentoCTeDb, ThePickUpPlaceIn2Point00Only)
{
    exec("UPDATE KAVRO_FIS.CTE SET RETIRADA_DIFERENTE = 1, RETIRADA_ID_ENTIDADE = 8606 WHERE ID_CTE IN (8610, 8630)");
    const QString v2 = texto(8610);
    EXPECT_TRUE(v2.contains(QStringLiteral("cnpj_217=22333444000110\nxNome_219=TRANSPORTADORA ALFA LTDA\nxLgr_220=RUA DOS CAMINHÕES\nnro_221=10\n"
                                           "xBairro_223=BRÁS\ncMun_224=3550308\nxMun_225=SÃO PAULO\nuf_226=SP\n")));
    // Starting the fragment at the invoice's CFOP proves the pick-up place is written inside that
    // invoice and not merely somewhere in the document.
    EXPECT_TRUE(v2.contains(QStringLiteral("nCFOP_141=5101\ncnpj_145=22333444000110\nxNome_147=TRANSPORTADORA ALFA LTDA"))) << "the paper invoice";
    EXPECT_TRUE(v2.contains(QStringLiteral("incluirInfNFe\nchave_156="))) << "not the NF-e";
    const QString v3 = texto(8630);
    EXPECT_FALSE(v3.contains(QStringLiteral("cnpj_217=")));
    EXPECT_FALSE(v3.contains(QStringLiteral("cnpj_145=")));
}

TEST_P(DocumentoCTeDb, TheSubstituteCitesTheTakersDocumentsByItsFlags)
{
    struct Caso {
        int id;
        // SET list placed as it is in the UPDATE below, so it may change several columns at once.
        const char* atualizacao;
        QStringList tem, naoTem;
    };
    // The updates accumulate, so the order matters. The second case of 8612 still has the CT-e
    // flag and key from the first, yet expects no refCTe_463: CTESUB_TOMADOR_ICMS = 0 takes
    // precedence and the annulment's key is cited instead.
    const Caso casos[] = {
        {8612, "CTESUB_CHV_NFE_EMITIDO_TOMADOR = 0, CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1, CTESUB_CHAVE_CTE = '35261299888777000166570010000001231000001230'",
         {"refCTe_463=35261299888777000166570010000001231000001230"}, {"refNFe_454", "cnpj_456", "refCTeAnu_465"}},
        {8652, "CTESUB_CHV_NFE_EMITIDO_TOMADOR = 0, CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1, CTESUB_CHAVE_CTE = '35261299888777000166570010000001231000001230'",
         {}, {"refCTe_463"}},
        {8632, "CTESUB_CHV_NFE_EMITIDO_TOMADOR = 0, CTESUB_INF_NFE_CTE_TOMADOR = 1, CTESUB_CNPJ = '77888999000155', CTESUB_MODELO = '01',"
               " CTESUB_SERIE = '1', CTESUB_NUMERO = 321, CTESUB_VALOR = 2500, CTESUB_DATA_EMISSAO = '2026-12-09'",
         {"cnpj_456=77888999000155", "mod_457=01", "serie_458=1", "nro_460=321", "valor_461=2500.00", "dEmi_462=2026-12-09"}, {"refNFe_454"}},
        {8612, "CTESUB_TOMADOR_ICMS = 0, CTESUB_CHAVE_ANULACAO = '35261211222333000181570010000086131000086130'",
         {"refCTeAnu_465=35261211222333000181570010000086131000086130"}, {"refNFe_454", "refCTe_463"}},
        {8632, "CTESUB_TOMADOR_ICMS = 0, CTESUB_CHAVE_ANULACAO = '35261211222333000181570010000086131000086130'", {}, {"refCTeAnu_465"}},
        {8652, "TOMADOR_PAPEL = 3, TOMADOR_ID_ENTIDADE = NULL", {}, {"indAlteraToma_1412"}},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET %1 WHERE ID_CTE = %2").arg(QLatin1String(c.atualizacao)).arg(c.id));
        const QStringList l = tx2(c.id);
        // Within a layout the substitute is two ids after the normal CT-e it replaces, so 8612
        // must cite the key of 8610.
        EXPECT_TRUE(l.contains(QStringLiteral("chcte_452=") + valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(c.id - 2))))
            << "the replaced CT-e's key";
        for (const QString& t : c.tem)
            EXPECT_TRUE(l.contains(t)) << c.id << " " << t.toStdString();
        // Anchored at the start and closed by the equals sign, so the pattern matches the whole
        // field name whatever its value.
        for (const QString& t : c.naoTem)
            EXPECT_TRUE(l.filter(QRegularExpression(QStringLiteral("^") + t + QStringLiteral("="))).isEmpty()) << c.id << " " << t.toStdString();
    }
}

KAVRO_DB_TEST_SUITE(DocumentoCTeDb);

} // namespace
} // namespace kavro::test
