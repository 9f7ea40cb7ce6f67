// The single-phase fuel ICMS of an item (the calculation by situation, its release boxes, the default
// rates, the taxable quantity, the enabling table, the situation-change guard) and the ST controls
// of the situation's substitution flag and the retained format.
#include "core/CoreDbTest.h"
#include "inbound/tributos/IcmsStItem.h"
#include "inbound/tributos/TributacaoMonofasicaItem.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace inbound;

// Every name here becomes a Float field and is set to Null by limpa. The situation code is kept
// out of the list because it is text, so limpa does not reset it.
const char* const kCamposItemMono[] = {
    "CODIGO_MATERIAL", "ICMS", "REDUCAO_ICMS", "ICMS_DIFERIDO", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "QBCMONORETEN", "ADREMICMSRETEN",
    "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF", "PERCENTUAL_INDICE_MISTURA",
    "PERCENTUAL_DESTINO", "MOTREDADREM", "CODIGO_PRODUTO_ANP", "BASE_DIFERENCIAL_ALIQUOTA", "VALOR_ICMS_DESTACADO_NFE",
    "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_ICMS_ST_RETIDO",
    "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO", "FORMATO_ICMS_ST_RETIDO"};

// The item and the invoice are single rows in memory, as a form would hold them, while the
// situations, fuels and groups come from the database. The tests set fields, call a routine and
// read the same row back.
class TributacaoMonofasicaDb : public CoreDbTest {
protected:
    db::MemDataset item;
    db::MemDataset nota;

    void SetUp() override
    {
        CoreDbTest::SetUp();
        // After a skipped base set-up there is no database to insert into, so the rest must not
        // run.
        if (IsSkipped())
            return;
        for (const char* c : kCamposItemMono)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        // Text of three characters keeps the leading zeros, which are part of codes such as 002.
        item.addField(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), db::FieldType::String, 3);
        item.open();
        item.append();
        nota.addField(QStringLiteral("CODIGO_CLIENTE"), db::FieldType::Float);
        nota.addField(QStringLiteral("DATA_ENTRADA"), db::FieldType::DateTime);
        nota.open();
        nota.append();
        // The entry date carries a time of day, while the validity of a rate is a matter of days.
        nota.fieldByName(QStringLiteral("DATA_ENTRADA")).setValue(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
        for (const char* s : {"002", "015", "053", "061"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) VALUES ('%1', 1)")
                     .arg(QLatin1String(s)));
        // The one ordinary situation, needed as the opposite of the four flagged codes above.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) VALUES ('000', 0)");
        // Material 80, product 800 and ANP code 420105001 form the path to the rate. Material and
        // product must share the unit L, because the fuel look-up takes the product in the
        // material's own unit.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (80, 'Combustível', 'L')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_PRODUTO_ANP, INDICE_MISTURA)"
             " VALUES (800, 80, 'L', 420105001, 25)");
        // The rate of 1.2 starts on 1 January 2024 and has no end, so the invoice date set above
        // falls inside it.
        exec("INSERT INTO KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC (ID_COMBUSTIVEIS_TRIB_MONOFASIC, CODIGO_PRODUTO_ANP, ADREM_ICMS,"
             " INICIO_VIGENCIA) VALUES (1, 420105001, 1.2, '2024-01-01')");
    }
    void poe(const char* c, const QVariant& v) { item.fieldByName(QString::fromLatin1(c)).setValue(v); }
    double v(const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); }
    // Gives each case the same start: nothing left from the case before, and the three rates at
    // 1.2. Without the rates the expected taxes would have no factor to come from.
    void limpa()
    {
        for (const char* c : kCamposItemMono)
            poe(c, QVariant());
        poe("ICMS", 1.2);
        poe("ADREMICMSRETEN", 1.2);
        poe("ADREMICMSRET", 1.2);
    }
};

// The suffix, the last two digits of the situation, decides which group of fields receives the
// quantity of 1000 and its tax at 1.2. The fields of the other groups must end at 0.
TEST_P(TributacaoMonofasicaDb, TheCalculationBySituation)
{
    // For suffix 15 a blend of 25 splits 1000 into 750 and 250, giving 900 and 300; a destination
    // of 60 cuts the retained 300 to 180. A destination of 0.6 is read as a fraction with the same
    // result, while 1.5 means 1.5 percent and gives 4.5. For suffix 53 a deferral of 40 splits
    // 1200 into 480 deferred and 720 due.
    const struct {
        int sufixo;
        double mistura, anp, destino, diferido;
        double base, valor, qReten, vReten, qRet, vRet, op, dif;
    } casos[] = {
        {15, 25, 0, 0, 0, 750, 900, 250, 300, 0, 0, 0, 0},
        {15, 25, 420105001, 60, 0, 750, 900, 250, 180, 0, 0, 0, 0},
        {15, 25, 420105001, 0.6, 0, 750, 900, 250, 180, 0, 0, 0, 0},
        {15, 25, 420105001, 1.5, 0, 750, 900, 250, 4.5, 0, 0, 0, 0},   // a percentage: the rule as written gave 450
        {15, 25, 320102001, 60, 0, 750, 900, 250, 300, 0, 0, 0, 0},    // another fuel: no destination
        {53, 0, 0, 0, 100, 1000, 0, 0, 0, 0, 0, 1200, 1200},
        {53, 0, 0, 0, 40, 1000, 720, 0, 0, 0, 0, 1200, 480},
        {61, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 1200, 0, 0},
        {2, 0, 0, 0, 0, 1000, 1200, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        limpa();
        poe("PERCENTUAL_INDICE_MISTURA", c.mistura);
        poe("CODIGO_PRODUTO_ANP", c.anp);
        poe("PERCENTUAL_DESTINO", c.destino);
        poe("ICMS_DIFERIDO", c.diferido);
        // Starts at 9 so that the final 0 proves the calculation clears it for all four suffixes.
        poe("VALOR_ICMS_DESTACADO_NFE", 9);
        // The empty last argument means no release box is checked, so nothing typed by hand is
        // protected and the values are computed anew.
        calculaIcmsMonofasico(item, 1000, c.sufixo, {});
        const std::string caso = "suffix " + std::to_string(c.sufixo) + " destination " + std::to_string(c.destino) + " deferral " +
                                 std::to_string(c.diferido);
        EXPECT_DOUBLE_EQ(v("BASE_CALCULO_ICMS"), c.base) << caso;
        EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), c.valor) << caso;
        EXPECT_DOUBLE_EQ(v("QBCMONORETEN"), c.qReten) << caso;
        EXPECT_DOUBLE_EQ(v("VICMSMONORETEN"), c.vReten) << caso;
        EXPECT_DOUBLE_EQ(v("QBCMONORET"), c.qRet) << caso;
        EXPECT_DOUBLE_EQ(v("VICMSMONORET"), c.vRet) << caso;
        EXPECT_DOUBLE_EQ(v("VICMSMONOOP"), c.op) << caso;
        EXPECT_DOUBLE_EQ(v("VICMSMONODIF"), c.dif) << caso;
        EXPECT_DOUBLE_EQ(v("VALOR_ICMS_DESTACADO_NFE"), 0) << caso;
    }
}

// A checked box means the user typed the value, so a recalculation must leave it alone. This holds
// for the quantities and for the taxes derived from them.
TEST_P(TributacaoMonofasicaDb, ACheckedBoxKeepsTheValueItGuards)
{
    LiberacoesMonofasico todas;
    todas.base = todas.valor = todas.qBCMonoReten = todas.vICMSMonoReten = todas.qBCMonoRet = todas.vICMSMonoRet = true;
    for (int sufixo : {2, 15, 53, 61}) {
        limpa();
        // The 7 matches no result of 1000 at 1.2, so any recalculated field is noticed.
        for (const char* c : {"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "QBCMONORETEN", "VICMSMONORETEN", "QBCMONORET", "VICMSMONORET"})
            poe(c, 7);
        poe("PERCENTUAL_DESTINO", 60);
        poe("CODIGO_PRODUTO_ANP", 420105001);
        // The second run catches a factor applied to a kept value: with a destination of 60 the
        // retained tax would drop from 7 to 4.2 and shrink again at each recalculation.
        for (int vez = 0; vez < 2; ++vez)
            calculaIcmsMonofasico(item, 1000, sufixo, todas);
        // Suffix 61 is left out because its base and value are not open to the user; the enabling
        // test expects chkLiberadaBaseICMS to be blocked there.
        if (sufixo != 61) {
            EXPECT_DOUBLE_EQ(v("BASE_CALCULO_ICMS"), 7) << sufixo;
            EXPECT_DOUBLE_EQ(v("VALOR_ICMS_NFE"), 7) << sufixo;
        }
        for (const char* c : {"QBCMONORETEN", "VICMSMONORETEN", "QBCMONORET", "VICMSMONORET"})
            EXPECT_DOUBLE_EQ(v(c), 7) << sufixo << " " << c;
    }
}

// The steps build on each other: the item, the invoice and the database rows keep what earlier
// steps left, so their order matters.
TEST_P(TributacaoMonofasicaDb, TheDefaultRatesOfAFuelItem)
{
    limpa();
    poe("CODIGO_MATERIAL", 80);
    poe("CODIGO_SITUACAO_TRIBUTARIA", "015");
    poe("REDUCAO_ICMS", 10);
    poe("MOTREDADREM", 1);
    double adRem = 0, mistura = 0;
    // The two outputs receive the fuel's own rate and blend, while the item receives the reduced
    // rate: 1.2 less 10 percent is 1.08.
    carregaTributacaoMonofasica(db(), item, nota, false, false, adRem, mistura);
    EXPECT_DOUBLE_EQ(adRem, 1.2);
    EXPECT_DOUBLE_EQ(mistura, 25);
    EXPECT_DOUBLE_EQ(v("ICMS"), 1.08) << "the ad-rem rate less its reduction";
    EXPECT_DOUBLE_EQ(v("PERCENTUAL_INDICE_MISTURA"), 25);
    EXPECT_DOUBLE_EQ(v("MOTREDADREM"), 1);

    // With suffix 61 the rate moves to the retained field and ICMS goes to 0. It stays at 1.2
    // there, without the reduction, and the reason for a reduction falls back to 9.
    poe("CODIGO_SITUACAO_TRIBUTARIA", "061");
    carregaTributacaoMonofasica(db(), item, nota, false, false, adRem, mistura);
    EXPECT_DOUBLE_EQ(v("ICMS"), 0);
    EXPECT_DOUBLE_EQ(v("ADREMICMSRET"), 1.2) << "the retained rate is the fuel's";
    EXPECT_DOUBLE_EQ(v("MOTREDADREM"), 9);

    // One hour before the rate starts, but on the day before, so no rate applies. The invoice
    // keeps this date for the rest of the test.
    nota.fieldByName(QStringLiteral("DATA_ENTRADA")).setValue(QDateTime(QDate(2023, 12, 31), QTime(23, 0)));
    poe("CODIGO_SITUACAO_TRIBUTARIA", "002");
    carregaTributacaoMonofasica(db(), item, nota, false, false, adRem, mistura);
    EXPECT_DOUBLE_EQ(v("ICMS"), 0) << "no rate valid before its start day";

    poe("CODIGO_SITUACAO_TRIBUTARIA", "015");
    poe("PERCENTUAL_DESTINO", 60);
    // The first flag marks an occurrence report, which takes its rates from the product's ICMS
    // group. The product has no group yet, so rate and destination are cleared, including the 60
    // just set.
    carregaTributacaoMonofasica(db(), item, nota, true, false, adRem, mistura);
    EXPECT_DOUBLE_EQ(v("ICMS"), 0) << "an occurrence report without an ICMS-group row";
    EXPECT_DOUBLE_EQ(v("PERCENTUAL_DESTINO"), 0);
    EXPECT_DOUBLE_EQ(v("MOTREDADREM"), 9);

    // No condition is needed, as product 800 is the only one stored.
    exec("UPDATE KAVRO_VEN.PRODUTO SET SEQUENCIAL_GRUPO_ICMS = 5");
    exec("INSERT INTO KAVRO_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_ITEM_GRUPO_ICMS, SEQUENCIAL_GRUPO_ICMS, DESTINO, CODIGO_SITUACAO_TRIBUTARIA,"
         " ALIQUOTA, REDUCAO, ALIQUOTA_DESTINO) VALUES (1, 5, NULL, '015', 2, 50, 60)");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('SP', 3)");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (30, 'SP')");
    // The group row applies by destination, which is the region of the client's state: client 30
    // is in SP and SP has region 3. The text '3' has to match that region.
    exec("UPDATE KAVRO_VEN.ITEM_GRUPO_ICMS SET DESTINO = '3'");
    nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(30);
    carregaTributacaoMonofasica(db(), item, nota, true, false, adRem, mistura);
    // The group gives 2 less 50 percent, which is 1. The retained rate takes the 2 unreduced, and
    // neither depends on the fuel table, which has no rate for this date.
    EXPECT_DOUBLE_EQ(v("ICMS"), 1) << "the group's rate less its reduction";
    EXPECT_DOUBLE_EQ(v("ADREMICMSRETEN"), 2);
    EXPECT_DOUBLE_EQ(v("PERCENTUAL_DESTINO"), 60);
}

TEST_P(TributacaoMonofasicaDb, TheTaxableQuantity)
{
    // Weights are converted by factors of 1000: 2500 KG are 2.5 TON and 2.5 KG are 2500 G. The
    // conversion of 9 marks rows that must not use it, since no expected result contains that
    // factor. A negative quantity gives 0.
    const struct {
        const char* item;
        const char* tributavel;
        double und, conversao, esperado;
    } casos[] = {
        {"KG", "TON", 2500, 9, 2.5}, {"KG", "G", 2.5, 9, 2500}, {"MC", "KG", 40, 9, 40}, {"KG", "TON", -5, 9, 0},
        {"L", "L", 1000, 1, 1},      {"L", "M3", 1000, 9, 1000},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(quantidadeUnidadeTributavel(QString::fromLatin1(c.item), QString::fromLatin1(c.tributavel), c.und, c.conversao),
                         c.esperado)
            << c.item << " / " << c.tributavel;
    // A material without a product gives 0 rather than an error, so callers have to treat 0 as not
    // found.
    EXPECT_DOUBLE_EQ(sequencialProduto(db(), 80), 800);
    EXPECT_DOUBLE_EQ(sequencialProduto(db(), 81), 0);
}

// The routine returns a list of control names with states, to be applied in order. The same
// control may appear more than once, and a control that is not listed keeps its state.
TEST_P(TributacaoMonofasicaDb, TheTabsEnablingBySuffix)
{
    using E = EstadoCampo;
    // Joins all states given to one control, in order, so that both repetition and sequence are
    // compared. An empty text means the control is not in the list.
    const auto estado = [](const std::vector<std::pair<QString, EstadoCampo>>& r, const char* nome) {
        QString s;
        for (const auto& [n, x] : r)
            if (n == QLatin1String(nome))
                s += QString::number(int(x));
        return s;
    };
    const auto de = [](std::initializer_list<E> es) {
        QString s;
        for (E e : es)
            s += QString::number(int(e));
        return s;
    };
    EntradaCamposMonofasico e;
    e.situacaoMonofasica = true;
    // One checked box shows both outcomes for suffix 15: BEdt_qBCMonoReten is opened and then
    // released, while Edt_vICMSMonoReten, whose box is not checked, is set to Retido and then
    // blocked.
    e.caixas.qBCMonoReten = true;
    // One column per suffix; an empty text expects the control to be left alone, as DBEdit4 is for
    // 2, 15 and 53.
    const struct {
        const char* controle;
        QString s2, s15, s53, s61;
    } linhas[] = {
        {"DBEdit4", "", "", "", de({E::Aberto})},
        {"DBEdit43", "", "", "", de({E::Bloqueado})},
        {"chkLiberadaBaseICMS", de({E::Aberto}), de({E::Aberto}), de({E::Aberto}), de({E::Bloqueado})},
        {"DBEdit16", de({E::Bloqueado}), de({E::Aberto}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"edtIcmsDiferido", de({E::Bloqueado}), de({E::Bloqueado}), de({E::Aberto}), de({E::Bloqueado})},
        {"Edt_ValorIcmsDestacadoNfe", de({E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"CkB_Libera_qBCMonoReten", de({E::Bloqueado}), de({E::Aberto}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"BEdt_qBCMonoReten", de({E::Bloqueado}), de({E::Aberto, E::Liberado}), de({E::Aberto}), de({E::Aberto})},
        {"Edt_vICMSMonoReten", de({E::Bloqueado}), de({E::Retido, E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"Edt_PercentualDestino", de({E::Bloqueado}), de({E::Aberto}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"RdG_MotivoReducaoAdRem", de({E::Bloqueado}), de({E::Aberto}), de({E::Bloqueado}), de({E::Bloqueado})},
        {"CkB_LiberavICMSMonoRet", de({E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado}), de({E::Aberto})},
        {"Edt_qBCMonoRet", de({E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado}), de({E::Retido, E::Bloqueado})},
        {"Edt_adRemICMSRet", de({E::Bloqueado}), de({E::Bloqueado}), de({E::Bloqueado}), de({E::Aberto})},
    };
    for (int sufixo : {2, 15, 53, 61}) {
        e.sufixo = sufixo;
        const auto r = habilitaCamposMonofasico(e);
        for (const auto& l : linhas) {
            const QString& esperado = sufixo == 2 ? l.s2 : sufixo == 15 ? l.s15 : sufixo == 53 ? l.s53 : l.s61;
            EXPECT_EQ(estado(r, l.controle), esperado) << l.controle << " suffix " << sufixo;
        }
    }
    // The same input is used from here on, so each flag stays set for the checks that follow.
    e.sufixo = 15;
    e.boletimOcorrencia = true;
    EXPECT_EQ(estado(habilitaCamposMonofasico(e), "DBEdit16"), de({E::Bloqueado})) << "an occurrence report";
    e.impostoEntradaAutomatico = true;
    EXPECT_EQ(estado(habilitaCamposMonofasico(e), "Edt_PercentualDestino"), de({E::Bloqueado})) << "automatic rules";
    // A single-phase situation with a suffix outside the four gives an empty list, so the controls
    // stay as they were.
    e.sufixo = 20;
    EXPECT_TRUE(habilitaCamposMonofasico(e).empty()) << "another suffix changes nothing";
    // An ordinary situation does return a list, whatever the suffix: it blocks the single-phase
    // controls, which might still be open from the previous item.
    e.situacaoMonofasica = false;
    e.reducaoHabilitada = true;
    const auto comum = habilitaCamposMonofasico(e);
    EXPECT_EQ(estado(comum, "DBEdit4"), de({E::Bloqueado}));
    EXPECT_EQ(estado(comum, "chkLiberadaValorDesoneracao"), de({E::Aberto}));
    EXPECT_EQ(estado(comum, "Edt_qBCMonoRet"), de({E::Bloqueado}));
}

// The arguments are whether the item is new, whether its stored situation is single-phase, and the
// code now chosen. An empty text allows the change; otherwise it is the message for the user. A
// stored item may change code only within its kind.
TEST_P(TributacaoMonofasicaDb, AStoredItemKeepsItsKindOfSituation)
{
    EXPECT_TRUE(validaTrocaSituacaoMonofasica(false, true, QStringLiteral("000")).startsWith(QStringLiteral("Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica")));
    EXPECT_TRUE(validaTrocaSituacaoMonofasica(false, false, QStringLiteral("061")).contains(QStringLiteral("NÃO é de Tributação Monofásica")));
    EXPECT_TRUE(validaTrocaSituacaoMonofasica(false, true, QStringLiteral("053")).isEmpty());
    EXPECT_TRUE(validaTrocaSituacaoMonofasica(true, true, QStringLiteral("000")).isEmpty()) << "a new item takes any situation";
    EXPECT_TRUE(validaTrocaSituacaoMonofasica(true, false, QStringLiteral("015")).isEmpty());
}

// Follows one item through several calls, so each step starts from the values and the format left
// by the one before.
TEST_P(TributacaoMonofasicaDb, TheStControlsByTheSubstitutionFlagAndTheFormat)
{
    // the state a control is left in (the last one set)
    const auto estado = [](const std::vector<std::pair<QString, EstadoCampo>>& r, const char* nome) {
        // Liberado is also the answer for a control that is not in the list, so an expectation of
        // Liberado does not tell the two apart.
        EstadoCampo e = EstadoCampo::Liberado;
        for (const auto& [n, x] : r)
            if (n == QLatin1String(nome))
                e = x;
        return e;
    };
    // All eight values start at 10, so a 0 shows a cleared field and a 10 one that was kept.
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_ICMS_ST_RETIDO",
                          "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
        poe(c, 10);
    poe("FORMATO_ICMS_ST_RETIDO", 1);
    // With the flag at 1 the ST fields with credit are in use: the retained base and rates are
    // cleared with the format, and the retained value's control becomes inactive.
    auto r = configuraSubstituicao(item, 1, false);
    EXPECT_TRUE(item.fieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).isNull()) << "credit clears the format";
    EXPECT_DOUBLE_EQ(v("BASE_CALCULO_ICMS_ST_RETIDO"), 0);
    EXPECT_DOUBLE_EQ(v("ALIQUOTA_RED_ICMS_ST_RETIDO"), 0);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_ST_RETIDO"), 10) << "but keeps the retained value";
    EXPECT_EQ(estado(r, "DbEdtAliquotaAproveitamentoICMSST"), EstadoCampo::Aberto);
    EXPECT_EQ(estado(r, "DbEdtValorSAproveitamentoICMSST"), EstadoCampo::Inativo);

    // With the flag at 0 the sides change and the ST base is cleared. The format is still Null
    // from the first call, which is why the four retained controls are inactive.
    r = configuraSubstituicao(item, 0, true);
    EXPECT_DOUBLE_EQ(v("BASE_CALCULO_ICMS_ST"), 0);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_ST"), 10) << "without credit the ST value stays";
    for (const char* c : {"DbEdtBaseCalculoSAproveitamentoICMSST", "DbEdtAliquotaSAproveitamentoICMSST",
                          "DbEdtAliquotaRedSAproveitamentoICMSST", "DbEdtValorSAproveitamentoICMSST"})
        EXPECT_EQ(estado(r, c), EstadoCampo::Inativo) << c << ": no format";
    EXPECT_EQ(estado(r, "DbEdtAliquotaAproveitamentoICMSST"), EstadoCampo::Liberado) << "the automatic rules hold the rates";

    // Once format 2 is set, the ST value follows the retained one, so the 10 kept until now must
    // become 0. The retained controls open at the same time.
    poe("FORMATO_ICMS_ST_RETIDO", 2);
    poe("VALOR_ICMS_ST_RETIDO", 0);
    r = configuraSubstituicao(item, 0, false);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_ST"), 0) << "format 2 without a retained value";
    EXPECT_EQ(estado(r, "DbEdtBaseCalculoSAproveitamentoICMSST"), EstadoCampo::Aberto);
    EXPECT_EQ(estado(r, "DbEdtValorSAproveitamentoICMSST"), EstadoCampo::Aberto);
    poe("VALOR_ICMS_ST_RETIDO", 33);
    // Brings the ST value up to date after an edit, without running the whole configuration again.
    copiaValorIcmsStRetido(item);
    EXPECT_DOUBLE_EQ(v("VALOR_ICMS_ST"), 33) << "leaving a value edit copies the retained value";

    // Stored in reverse order, so the list below proves that the formats come sorted by code.
    exec("INSERT INTO KAVRO_FIS.FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (2, 'B')");
    exec("INSERT INTO KAVRO_FIS.FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    db::MemDataset lista;
    lista.addField(QStringLiteral("CODIGO"), db::FieldType::Float);
    lista.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 100);
    // The caller only defines the fields; the routine fills the rows. The blank first one lets the
    // user choose no format.
    carregaFormatosIcmsStRetido(db(), lista);
    QStringList linhas;
    // Each row becomes one text of code and description, so that content, order and number of rows
    // are compared at once. The blank row reads as a lone colon.
    for (lista.first(); !lista.eof(); lista.next())
        linhas << lista.fieldByName(QStringLiteral("CODIGO")).asString() + QLatin1Char(':') + lista.fieldByName(QStringLiteral("DESCRICAO")).asString();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral(":"), QStringLiteral("1:A"), QStringLiteral("2:B")})) << "a blank row, then the view";
}

// Instantiates the tests above for the database backends; without this line they would only be
// defined.
KAVRO_DB_TEST_SUITE(TributacaoMonofasicaDb);

} // namespace
} // namespace kavro::test
