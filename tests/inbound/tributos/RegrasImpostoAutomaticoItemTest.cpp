// The automatic entry taxes of an item: the switch for an invoice, the rule application element by
// element through a recording item editor (which handler ran with which value, the locks answered),
// and the run of the three rules with missing and failing ones.
#include "core/CoreDbTest.h"
#include "inbound/tributos/RegrasImpostoAutomaticoItem.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlTranslator.h"

#include <gtest/gtest.h>
#include <map>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// The row of the fake editor is built from these names, so a field that the rules or the tests use
// must be listed here or among the text fields. Ids and flags are floats too, which lets v() read
// them all alike.
const char* const kCamposNumero[] = {
    "ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS", "CODIGO_NATUREZA_OPERACAO", "ICMS",
    "REDUCAO_ICMS", "ICMS_DIFERIDO", "DIFERENCIAL_ALIQUOTA", "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_ICMS_ST", "CREDITA_ICMS",
    "CREDITA_ICMS_ST", "CREDITA_DIFERENCIAL_ALIQUOTA", "FORMATO_ICMS_ST_RETIDO", "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_INTERNO",
    "MOTREDADREM", "ADREMICMSRETEN", "ADREMICMSRET", "PERCENTUAL_DESTINO", "PERCENTUAL_INDICE_MISTURA", "IPI", "CREDITA_IPI",
    "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
    "CREDITO_PRESUMIDO_PIS_COFINS", "CREDITA_PIS", "CREDITA_COFINS"};
const char* const kCamposTexto[] = {"CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS",
                                    "DESCRICAO_NATUREZA_OPERACAO", "DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_BASE_CREDITO"};

// The item editor as the rules see it: every handler recorded with the value its field holds.
class AlvoGravado : public IAlvoRegrasImposto {
public:
    // The fields are added before open(), and append() then gives the rules one empty row to write
    // to. That is why the first "entra" of a control is recorded with nothing after its "=".
    AlvoGravado()
    {
        for (const char* c : kCamposNumero)
            linha.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : kCamposTexto)
            linha.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        linha.open();
        linha.append();
    }
    db::Query& item() override { return linha; }
    // Notes the value at the moment of the call. A rule value written too early would appear here
    // instead of the old one.
    void entra(const QString& c) override { passos << QStringLiteral("entra ") + c + QLatin1Char('=') + valorDe(c); }
    // The step is recorded before the abort is thrown, so the list of a run that fails still ends
    // with the exit that failed.
    void sai(const QString& c) override
    {
        passos << QStringLiteral("sai ") + c + QLatin1Char('=') + valorDe(c);
        if (falhaEm == c)
            throw Abort();
    }
    void valorUnitario() override { passos << QStringLiteral("Valor_Unitario"); }
    void fechaFormatoIcmsSt() override { passos << QStringLiteral("fechaFormato"); }
    bool tributacaoMonofasica() override { return monofasico; }
    // The 25 is an arbitrary answer that the tests look for again in PERCENTUAL_INDICE_MISTURA.
    double dadosCombustivel() override
    {
        passos << QStringLiteral("dadosCombustivel");
        return 25;
    }
    void recalculaMonofasico() override { passos << QStringLiteral("recalculaMonofasico"); }

    // Translates a control name to its field. A control that isn't in the map gives an empty text,
    // so a new control must be added here before its recorded steps show a value.
    QString valorDe(const QString& controle)
    {
        static const std::map<QString, const char*> campos{
            {"DBEdit18", "CODIGO_NATUREZA_OPERACAO"}, {"DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA"}, {"DBEdit4", "ICMS"},
            {"DBEdit16", "REDUCAO_ICMS"}, {"edtIcmsDiferido", "ICMS_DIFERIDO"}, {"DBEdit45", "DIFERENCIAL_ALIQUOTA"},
            {"DBEdit38", "SITUACAO_TRIBUTARIA_IPI"}, {"DBEdit5", "IPI"}, {"DBEdit49", "CODIGO_BASE_CREDITO"},
            {"DBEdit50", "CODIGO_TIPO_CREDITO"}, {"DBEdit51", "SITUACAO_TRIBUTARIA_PIS"}, {"DBEdit53", "ALIQUOTA_PERCENTUAL_PIS"},
            {"DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS"}};
        const auto it = campos.find(controle);
        return it == campos.end() ? QString() : linha.fieldByName(QString::fromLatin1(it->second)).asString();
    }
    double v(const char* c) { return linha.fieldByName(QString::fromLatin1(c)).asFloat(); }

    db::MemDataset linha;
    // One list for all handlers, so it shows their order across controls and recalculations. It
    // grows until a test clears it.
    QStringList passos;
    // Holds the name of the control whose exit is to abort. Unset, it equals no control name and
    // every exit passes.
    QString falhaEm;
    bool monofasico = false;
};

// Fills the elements that the ICMS application is tested on and leaves the others null. Neighbours
// such as 99 at 12, 40 at 13 and 10 at 14 differ, so a shifted index ends up in the wrong field
// and is noticed.
TRetornaRegra regraIcmsCompleta()
{
    TRetornaRegra r(kElementosRegraIcms);
    // The rule's own id, expected in ID_PARAMETRO_IMP_ENT_ICMS.
    r[0] = 7;
    r[8] = 1102;
    r[9] = QStringLiteral("020");
    r[10] = 12;
    r[11] = 33.33;
    r[12] = 99;   // perc_st_interno: never applied
    r[13] = 40;
    r[14] = 10;
    r[15] = 5;
    r[21] = 6;
    r[22] = 1;
    // Not a number on purpose: a flag that can't be read must count as 0 and not stop the run.
    r[23] = QStringLiteral("x");
    r[24] = 0;
    r[25] = 2;
    r[26] = 7;
    r[27] = 18;
    r[28] = 9;
    r[29] = 0;
    r[30] = 1.5;
    r[31] = 4;
    return r;
}

// The states form a sequence in which a name may occur more than once, so the last entry counts. A
// missing name fails the test by itself; the returned Liberado is only a filler, and no check here
// expects it.
EstadoCampo estadoDe(const EstadosRegra& e, const char* nome)
{
    EstadoCampo ultimo = EstadoCampo::Liberado;
    bool achou = false;
    for (const auto& [n, s] : e)
        if (n == QLatin1String(nome)) {
            ultimo = s;
            achou = true;
        }
    EXPECT_TRUE(achou) << nome;
    return ultimo;
}
// For the cases where a control must not be mentioned at all, which estadoDe would report as a
// failure.
bool temEstado(const EstadosRegra& e, const char* nome)
{
    return std::any_of(e.begin(), e.end(), [&](const auto& p) { return p.first == QLatin1String(nome); });
}

TEST(RegrasImpostoAutomaticoItem, ACompleteIcmsRuleRunsEachExitInOrderAndLocksIt)
{
    AlvoGravado alvo;
    // With single-phase taxation on, the run is expected to ask for the fuel data right after the
    // rate's exit and to recalculate at the very end.
    alvo.monofasico = true;
    const EstadosRegra e = aplicaRegraIcms(alvo, regraIcmsCompleta());
    EXPECT_EQ(alvo.passos, (QStringList{"entra DBEdit18=", "sai DBEdit18=1102", "entra DBEdit20=", "sai DBEdit20=020", "entra DBEdit4=",
                                         "sai DBEdit4=12", "dadosCombustivel", "entra DBEdit16=", "sai DBEdit16=33.33",
                                         "sai edtIcmsDiferido=5", "sai DBEdit45=6", "Valor_Unitario", "fechaFormato",
                                         "recalculaMonofasico"}))
        << "enter keeps the old value, the exit sees the rule's; the differential and deferral have no enter; the credit"
           " flag \"x\" is 0 and recomputes nothing";
    EXPECT_EQ(alvo.v("ID_PARAMETRO_IMP_ENT_ICMS"), 7);
    EXPECT_EQ(alvo.v("ALIQUOTA_REDUCAO_ICMS_ST"), 10);
    EXPECT_EQ(alvo.v("ALIQUOTA_ICMS_ST"), 40) << "the MVA, not the internal ST rate";
    EXPECT_EQ(alvo.v("CREDITA_ICMS"), 1);
    EXPECT_EQ(alvo.v("CREDITA_ICMS_ST"), 0);
    EXPECT_EQ(alvo.v("FORMATO_ICMS_ST_RETIDO"), 2);
    EXPECT_EQ(alvo.v("ALIQUOTA_ESTADO_ORIGEM"), 7);
    EXPECT_EQ(alvo.v("ALIQUOTA_ICMS_INTERNO"), 18);
    EXPECT_EQ(alvo.v("MOTREDADREM"), 9);
    EXPECT_TRUE(alvo.linha.fieldByName("ADREMICMSRETEN").isNull()) << "0 writes nothing";
    EXPECT_EQ(alvo.v("ADREMICMSRET"), 1.5);
    EXPECT_EQ(alvo.v("PERCENTUAL_DESTINO"), 4);
    EXPECT_EQ(alvo.v("PERCENTUAL_INDICE_MISTURA"), 25);
    // The buttons beside the edits are locked with them; otherwise the user could still change a
    // locked code through its search.
    for (const char* c : {"DBEdit18", "b_cfop", "DBEdit20", "b_STributaria", "DBEdit4", "DBEdit16", "edtIcmsDiferido", "DBEdit45",
                          "DbEdtAliquotaRedAproveitamentoICMSST", "DbEdtAliquotaAproveitamentoICMSST", "cbIcms", "DBLCBFormatoICMSST",
                          "Edt_AliquotaEstadoOrigem", "DBEdit37"})
        EXPECT_EQ(estadoDe(e, c), EstadoCampo::Bloqueado) << c;
    EXPECT_FALSE(temEstado(e, "CBICMSST")) << "a credit flag 0 leaves its box as it was";
    EXPECT_FALSE(temEstado(e, "cbxDifAliquota"));
}

TEST(RegrasImpostoAutomaticoItem, ZeroOrNullElementsLeaveTheirEditsOpen)
{
    AlvoGravado alvo;
    // All elements start as null, and only those set below differ, so this is a rule that was
    // found but says almost nothing.
    TRetornaRegra r(kElementosRegraIcms);
    r[0] = 8;
    r[8] = 0;            // a rule's CFOP 0: the CFOP stays typable
    r[10] = QVariant();  // Null fails "> 0"
    r[25] = QVariant();
    const EstadosRegra e = aplicaRegraIcms(alvo, r);
    // An empty list also means that Valor_Unitario didn't run: with no value applied there is
    // nothing to recompute.
    EXPECT_EQ(alvo.passos, QStringList{}) << "nothing to enter, no close-up for an empty format";
    // These are opened explicitly, so a lock left by an earlier rule doesn't survive one that
    // gives no value.
    for (const char* c : {"DBEdit18", "b_cfop", "DBEdit20", "b_STributaria", "DBEdit4", "DBEdit16", "edtIcmsDiferido",
                          "DbEdtAliquotaRedAproveitamentoICMSST", "DbEdtAliquotaAproveitamentoICMSST"})
        EXPECT_EQ(estadoDe(e, c), EstadoCampo::Aberto) << c;
    for (const char* c : {"DBEdit45", "DBLCBFormatoICMSST", "Edt_AliquotaEstadoOrigem", "DBEdit37", "cbIcms"})
        EXPECT_FALSE(temEstado(e, c)) << c << ": only ever disabled, never re-enabled";
    EXPECT_EQ(alvo.v("CREDITA_ICMS"), 0) << "a credit flag is always written";
    EXPECT_TRUE(alvo.linha.fieldByName("FORMATO_ICMS_ST_RETIDO").isNull());
}

TEST(RegrasImpostoAutomaticoItem, IpiAndPisCofinsRules)
{
    AlvoGravado alvo;
    TRetornaRegra ipi(kElementosRegraIpi);
    ipi[0] = 3;
    ipi[5] = QStringLiteral("49");
    // A rate of 0 is treated like a missing one: the steps hold no entry for DBEdit5, and the edit
    // stays open while the situation beside it is locked.
    ipi[6] = 0;
    ipi[12] = 1;
    EstadosRegra e = aplicaRegraIpi(alvo, ipi);
    // Valor_Unitario runs once after the fields, so the item is recomputed with the values of the
    // rule in place.
    EXPECT_EQ(alvo.passos, (QStringList{"entra DBEdit38=", "sai DBEdit38=49", "Valor_Unitario"}));
    EXPECT_EQ(estadoDe(e, "DBEdit38"), EstadoCampo::Bloqueado);
    EXPECT_EQ(estadoDe(e, "SpeedButton11"), EstadoCampo::Bloqueado);
    EXPECT_EQ(estadoDe(e, "DBEdit5"), EstadoCampo::Aberto);
    EXPECT_EQ(estadoDe(e, "cbIpi"), EstadoCampo::Bloqueado);

    // The editor is used again for the second rule, and without this the IPI steps would stand in
    // front of the ones compared below.
    alvo.passos.clear();
    TRetornaRegra pis(kElementosRegraPisCofins);
    pis[0] = 4;
    pis[6] = 1;
    pis[7] = 101;
    pis[8] = QStringLiteral("50");
    pis[9] = 1.65;
    pis[10] = 7.6;
    pis[11] = 3;   // credito_presumido: never applied
    pis[17] = 1;
    // The two credit flags differ, so cbPis must be locked while cbCofins isn't mentioned.
    pis[18] = 0;
    e = aplicaRegraPisCofins(alvo, pis);
    // The credit base and credit type are left without having been entered, whereas the situation
    // and both rates have an enter and an exit.
    EXPECT_EQ(alvo.passos, (QStringList{"sai DBEdit49=1", "sai DBEdit50=101", "entra DBEdit51=", "sai DBEdit51=50", "entra DBEdit53=",
                                         "sai DBEdit53=1.65", "entra DBEdit54=", "sai DBEdit54=7.6", "Valor_Unitario"}));
    EXPECT_EQ(alvo.v("ID_PARAMETRO_IMP_ENT_PISCOFINS"), 4);
    EXPECT_TRUE(alvo.linha.fieldByName("CREDITO_PRESUMIDO_PIS_COFINS").isNull());
    for (const char* c : {"DBEdit49", "b_base_credito", "DBEdit50", "b_tipo_credito", "DBEdit51", "b_sit_pis_cofins", "DBEdit53", "DBEdit54",
                          "cbPis"})
        EXPECT_EQ(estadoDe(e, c), EstadoCampo::Bloqueado) << c;
    EXPECT_FALSE(temEstado(e, "cbCofins"));
}

// These values equal the columns of ICMS rule 7 and PIS/COFINS rule 4 inserted further down.
// Changing one here without the other turns a found rule into a missing one.
CriteriosRegrasItem criterios()
{
    CriteriosRegrasItem c;
    c.categoria = 50;
    c.ufOrigem = QStringLiteral("SP");
    c.ufDestino = QStringLiteral("MG");
    c.natureza = 1;
    c.enquadramento = 2;
    c.idClassificacaoFiscal = 77;
    c.idEntidade = 5;
    c.dataEntrada = QDate(2025, 6, 10);
    return c;
}

TEST(RegrasImpostoAutomaticoItem, DialogTexts)
{
    // The index is the code, so 1 to 4 have a text and the codes on either side, 0 and 5, must
    // give an empty one. The accented name is why the comparison goes through fromUtf8.
    const char* const naturezas[] = {"", "Distribuidor", "Fabricante", "Operador Logístico", "Importador", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textoNaturezaEstabelecimento(i), QString::fromUtf8(naturezas[i]));
    EXPECT_EQ(textoEnquadramentoEstabelecimento(1), QStringLiteral("Consumidor"));
    EXPECT_EQ(textoEnquadramentoEstabelecimento(2), QStringLiteral("Simples Nacional"));
    EXPECT_EQ(textoEnquadramentoEstabelecimento(3), QString());
}

// A separate fixture, as the tests above work on the recording editor alone and need no database.
class ImpostoAutomaticoItemDb : public CoreDbTest {};

TEST_P(ImpostoAutomaticoItemDb, TheSwitchForAnInvoice)
{
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (50, 'Compra', 0)");
    // The only difference that counts from category 50 is DEVOLUCAO = 1, which must keep the
    // automatic taxes off even after the start date.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (51, 'Devolução', 1)");
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
    // One minute past midnight, before the 10:00 of the start. The case that expects the switch on
    // with it passes only if days are compared and not times.
    const QDateTime manha(QDate(2025, 3, 1), QTime(0, 1));
    const struct {
        const char* caso;
        const char* inicio;
        double categoria;
        QDateTime entrada;
        bool ativo;
    } casos[] = {
        {"no start date", nullptr, 50, manha, false},
        {"a return category", "'2025-03-01 10:00:00'", 51, manha, false},
        {"the day before the start", "'2025-03-01 10:00:00'", 50, QDateTime(QDate(2025, 2, 28), QTime(23, 59)), false},
        {"the start day at any hour", "'2025-03-01 10:00:00'", 50, manha, true},
        {"a category without a row", "'2025-03-01 10:00:00'", 99, manha, true},
    };
    for (const auto& c : casos) {
        // The start texts bring their own quotes, so a null pointer can become the bare word NULL
        // and empty the column again.
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = %1").arg(QLatin1String(c.inicio ? c.inicio : "NULL")));
        const ImpostoAutomaticoItem s = configuraImpostoEntradaAutomatico(db(), c.categoria, c.entrada);
        EXPECT_EQ(s.ativo, c.ativo) << c.caso;
        EXPECT_EQ(s.botaoRegrasVisivel, c.ativo) << c.caso;
        // Switched off, the answer holds no states, so the caller has nothing to lock.
        EXPECT_EQ(s.estados.empty(), !c.ativo) << c.caso;
        if (c.ativo) {
            // The 10:00 stored with the start is dropped; what comes back is the plain day.
            EXPECT_EQ(s.inicio, QDate(2025, 3, 1));
            for (const char* n : {"DBEdit18", "b_cfop", "DBEdit55", "DBLCBFormatoICMSST", "cbIcms", "cbIpi", "cbPis", "cbCofins", "CBICMSST",
                                  "cbxDifAliquota"})
                EXPECT_EQ(estadoDe(s.estados, n), EstadoCampo::Bloqueado) << n;
        }
    }
}

// The three look-ups over rules of the test database: the ICMS rule only matches with every criterion
// as given, the PIS/COFINS rule 4 beats rule 3 only on the regime and the entity; no IPI rule of the
// category.
TEST_P(ImpostoAutomaticoItemDb, MissingAndFailingRules)
{
    // Every criterion is filled in, so the rule fits at level 1 only, and one argument lost or
    // exchanged on the way makes it a missing rule.
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO,"
         " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_ICMS) VALUES (7, 50, 'SP', 'MG', 1, 2, 77, 1102, '020', 12, 1)");
    // Belongs to category 51 while the criteria ask for 50. Classification and entity do match, so
    // it is missing because of the category alone.
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL,"
         " ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA) VALUES (2, 51, 77, 5, '49')");
    // Rule 3 has regime 9 and entity 9 and fits on the classification only; rule 4 fits with
    // regime 2 and entity 5 at level 1. If those two arguments were exchanged, both would fit on
    // the classification only and rule 3 would win by its lower id.
    for (const char* valores : {"3, 50, 77, 9, 9", "4, 50, 77, 2, 5"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE) VALUES (%1)")
                 .arg(QLatin1String(valores)));
    AlvoGravado alvo;
    ResultadoRegrasItem r = aplicaRegrasImpostoItem(alvo, criterios());
    EXPECT_FALSE(r.faltaIcms) << "category, states, nature, regime and classification passed as given";
    // A missing rule sets its flag and the run goes on: the PIS/COFINS rule after it is still
    // applied, and there is no error text.
    EXPECT_TRUE(r.faltaIpi) << "only the IPI rule missing";
    EXPECT_FALSE(r.faltaPisCofins);
    EXPECT_TRUE(r.erro.isEmpty());
    EXPECT_EQ(alvo.v("ID_PARAMETRO_IMP_ENT_ICMS"), 7) << "the ids written stay";
    EXPECT_EQ(alvo.v("ID_PARAMETRO_IMP_ENT_PISCOFINS"), 4) << "the regime and the entity passed as given";
    // Works on the row that the run has just filled, so the nulls below come from the clearing and
    // the values that remain were left on purpose.
    limpaTributacaoAutomatica(alvo.linha);
    EXPECT_TRUE(alvo.linha.fieldByName("CODIGO_NATUREZA_OPERACAO").isNull());
    EXPECT_TRUE(alvo.linha.fieldByName("CODIGO_SITUACAO_TRIBUTARIA").isNull());
    EXPECT_TRUE(alvo.linha.fieldByName("DESCRICAO_NATUREZA_OPERACAO").isNull());
    EXPECT_EQ(alvo.v("ID_PARAMETRO_IMP_ENT_ICMS"), 7) << "the clearing keeps the rule ids";
    EXPECT_EQ(alvo.v("CREDITA_ICMS"), 1) << "and the credit flags";

    // an exit that aborts ends the run with the tax's text and the abort's
    AlvoGravado alvo2;
    alvo2.falhaEm = QStringLiteral("DBEdit18");
    r = aplicaRegrasImpostoItem(alvo2, criterios());
    EXPECT_EQ(r.erro, QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r") +
                          QString::fromUtf8(Abort().what()));
    // After an ICMS failure the focus is to go to the material, unlike the IPI failure further
    // down.
    EXPECT_TRUE(r.focoMaterial);
    // The IPI rule is still missing from the table, yet nothing is reported as missing: a run that
    // ends in an error answers with the error alone.
    EXPECT_FALSE(r.falta());

    // a failing look-up (its table gone): the same text with the database's message, not the dialog
    db().execNative(QStringLiteral("DROP TABLE ") +
                    db::physicalName(QStringLiteral("KAVRO_FIS"), QStringLiteral("PARAMETRO_IMP_ENT_IPI"), db().backend()));
    // A new editor, so the empty PIS/COFINS id checked at the end can't be mistaken for one left
    // by an earlier run. The table is gone from here on, which is why this case comes last.
    AlvoGravado alvo3;
    r = aplicaRegrasImpostoItem(alvo3, criterios());
    const QString prefixo = QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r");
    // The database's own words differ between systems, so the test only asks that some text
    // follows the prefix.
    EXPECT_TRUE(r.erro.startsWith(prefixo) && r.erro.size() > prefixo.size()) << r.erro.toStdString();
    EXPECT_FALSE(r.focoMaterial) << "the IPI failure leaves the focus where it is";
    EXPECT_FALSE(r.falta());
    EXPECT_TRUE(alvo3.linha.fieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").isNull()) << "the run ends at the failure";
}

KAVRO_DB_TEST_SUITE(ImpostoAutomaticoItemDb);

} // namespace
} // namespace kavro::test
