// The ICMS exoneration of an item by method, taxation type, resolution, deferral and SUFRAMA, and
// when its controls open: each case starts from base and goods 1000, rate 7, an eligible item and an
// earlier exoneration of 50 with reason 9 and no code.
#include "inbound/tributos/DesoneracaoIcmsItem.h"
#include "platform/db/MemDataset.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Checks how the ICMS exoneration of an item is calculated and when its controls open. A table row
// becomes an item row, an invoice row and a tax situation; calculaDesoneracaoIcms reads them with
// the fixed answers of this source, changes the item in place and returns a warning text, empty
// when there is nothing to warn about. The assertions compare the item's value, reason and code
// with the row. The second table gives plain input structs to configuraDesoneracao and compares
// the configuration it returns, with no dataset involved.
class FonteDesoneracaoFixa : public IFonteDesoneracaoIcms {
public:
    bool possuiBeneficioIcms(const QString&, double) override { return beneficio; }
    // The invoice of the table test is from SP, so the lookup has a code to give in each row; an
    // expected empty code therefore means that the calculation wrote none.
    QString codigoAjusteDesoneracao(const QString& uf, double) override { return uf == QLatin1String("SP") ? QStringLiteral("C") : QString(); }
    int exigeBeneficioFiscalIcms(double) override { return exige; }
    bool beneficio = true;
    int exige = 1;
};

// Designated initializers must follow this field order, and the defaults describe the plain case,
// so a row names just what differs from it. The expected value, reason and code have no default: a
// row that leaves them out expects 0 and empty texts.
struct CasoDesoneracao {
    const char* nome;
    const char* metodo;
    int tipo = 2;
    // Under METODO_M with type 2 and no SUFRAMA, 0 gives 1000 * 7 % = 70 and 1 gives the gross-up
    // 1000 / 0.93 * 0.07 = 75.27. Under METODO_E, 0 leaves the earlier 50 in place.
    int resolucao = 0;
    // Set just in rows of type 1 with resolution 1, where it leads to the same gross-up as type 2.
    int diferimento = 0;
    // Needs a percentage in reducao to yield a value: type 1 with 40 gives about 30.11, while type
    // 1 with 0 clears value, reason and code.
    int tipoReducao = 0;
    double reducao = 0;
    double aliquota = 7;
    // The goods stay at 1000 in all rows, so the row with base 0 that expects 0 shows that the
    // by-base value comes from this field and not from the goods.
    double base = 1000;
    // When null, both the SUFRAMA number and its validity stay unset on the invoice.
    const char* suframa = nullptr;
    // The limit is inclusive: with METODO_M, 0 still counts as valid and gives reason 7, while -1
    // falls back to the calculation by type unless the buyer is a public body.
    int diasValidade = 0;   // validity of the SUFRAMA after the entry (negative: expired)
    // With METODO_M the value is taken by base. The reason is 8 without a SUFRAMA number and 7
    // with one, even an expired one.
    int orgaoPublico = 0;
    // False clears the item under METODO_M, but a valid SUFRAMA comes first and still gives 70.
    bool elegivel = true;
    // With 0, METODO_M clears the three fields, while a method the calculation does not handle
    // leaves the earlier 50 and reason 9.
    int exige = 1;
    // expected: value, reason ("" null), code ("" null)
    double valor;
    const char* motivo;
    const char* codigo;
    bool aviso = false;
};

// Cleared and computed zero are different results: a cleared item loses its reason, while a base
// of 0 gives value 0 and keeps reason 9. The reduction row works out as (1 - 0.07 * 0.6) * 1000 /
// 0.93 - 1000 = 30.11, where 0.6 is what a reduction of 40 % leaves. At a rate of 100 % the
// gross-up would divide by 1 - 1 = 0, so the earlier 50 stays and a warning comes back; by base,
// the same rate gives 1000.
const CasoDesoneracao kCasosDesoneracao[] = {
    {.nome = "M, type 2, resolution 0: by base", .metodo = "METODO_M", .valor = 70, .motivo = "9", .codigo = ""},
    {.nome = "M, type 2, resolution 1: gross-up", .metodo = "METODO_M", .resolucao = 1, .valor = 1000 / 0.93 * 0.07, .motivo = "9",
     .codigo = "C"},
    {.nome = "M, type 1, resolution 0: by base", .metodo = "METODO_M", .tipo = 1, .valor = 70, .motivo = "9", .codigo = ""},
    {.nome = "M, type 1, deferral", .metodo = "METODO_M", .tipo = 1, .resolucao = 1, .diferimento = 1, .valor = 1000 / 0.93 * 0.07,
     .motivo = "9", .codigo = "C"},
    {.nome = "M, type 1, reduction 40", .metodo = "METODO_M", .tipo = 1, .resolucao = 1, .tipoReducao = 1, .reducao = 40,
     .valor = (1 - 0.07 * 0.6) * 1000 / 0.93 - 1000, .motivo = "9", .codigo = "C"},
    {.nome = "M, type 1, reduction type without reduction: cleared", .metodo = "METODO_M", .tipo = 1, .resolucao = 1, .tipoReducao = 1,
     .valor = 0, .motivo = "", .codigo = ""},
    {.nome = "M, valid SUFRAMA, not eligible", .metodo = "METODO_M", .suframa = "123", .elegivel = false, .valor = 70, .motivo = "7",
     .codigo = ""},
    {.nome = "M, SUFRAMA valid on the entry day", .metodo = "METODO_M", .resolucao = 1, .suframa = "123", .valor = 70, .motivo = "7",
     .codigo = ""},
    {.nome = "M, public body without SUFRAMA", .metodo = "METODO_M", .orgaoPublico = 1, .valor = 70, .motivo = "8", .codigo = ""},
    {.nome = "M, public body with an expired SUFRAMA", .metodo = "METODO_M", .suframa = "123", .diasValidade = -1, .orgaoPublico = 1,
     .valor = 70, .motivo = "7", .codigo = ""},
    {.nome = "M, expired SUFRAMA: by type", .metodo = "METODO_M", .resolucao = 1, .suframa = "123", .diasValidade = -1,
     .valor = 1000 / 0.93 * 0.07, .motivo = "9", .codigo = "C"},
    {.nome = "M, company not requiring the benefit: cleared", .metodo = "METODO_M", .exige = 0, .valor = 0, .motivo = "", .codigo = ""},
    {.nome = "M, no benefit for the CST: cleared", .metodo = "METODO_M", .elegivel = false, .valor = 0, .motivo = "", .codigo = ""},
    {.nome = "E, resolution 0: kept", .metodo = "METODO_E", .valor = 50, .motivo = "9", .codigo = ""},
    {.nome = "E, resolution 1: gross-up", .metodo = "METODO_E", .resolucao = 1, .valor = 1000 / 0.93 * 0.07, .motivo = "9", .codigo = "C"},
    {.nome = "E, valid SUFRAMA is not looked at", .metodo = "METODO_E", .suframa = "123", .valor = 50, .motivo = "9", .codigo = ""},
    {.nome = "H, valid SUFRAMA", .metodo = "METODO_H", .suframa = "123", .valor = 70, .motivo = "7", .codigo = ""},
    {.nome = "H, then as E", .metodo = "METODO_H", .tipo = 1, .resolucao = 1, .diferimento = 1, .valor = 1000 / 0.93 * 0.07,
     .motivo = "9", .codigo = "C"},
    {.nome = "O with a SUFRAMA: nothing", .metodo = "METODO_O", .resolucao = 1, .suframa = "123", .diasValidade = -5, .valor = 50,
     .motivo = "9", .codigo = ""},
    {.nome = "P without SUFRAMA: as E", .metodo = "METODO_P", .resolucao = 1, .valor = 1000 / 0.93 * 0.07, .motivo = "9", .codigo = "C"},
    {.nome = "another method: nothing", .metodo = "METODO_X", .exige = 0, .valor = 50, .motivo = "9", .codigo = ""},
    {.nome = "a computed 0: reason and code untouched", .metodo = "METODO_M", .base = 0, .valor = 0, .motivo = "9", .codigo = ""},
    {.nome = "gross-up at 100 %: kept, warned", .metodo = "METODO_M", .resolucao = 1, .aliquota = 100, .valor = 50, .motivo = "9",
     .codigo = "", .aviso = true},
    {.nome = "by base at 100 % still works", .metodo = "METODO_M", .aliquota = 100, .valor = 1000, .motivo = "9", .codigo = ""},
};

class DesoneracaoIcmsItem : public ::testing::TestWithParam<CasoDesoneracao> {};

TEST_P(DesoneracaoIcmsItem, ValueReasonAndCode)
{
    const CasoDesoneracao& c = GetParam();
    db::MemDataset item;
    for (const char* f : {"ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "BASE_CALCULO_ICMS", "REDUCAO_ICMS", "VALOR_MERCADORIA",
                          "POSSUI_RESOLUCAO_ICMS_SEFAZ"})
        item.addField(QString::fromLatin1(f), db::FieldType::Float);
    item.addField(QStringLiteral("MOTIVO_DESONERACAO_ICMS"), db::FieldType::String, 2);
    item.addField(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO"), db::FieldType::String, 10);
    item.open();
    item.append();
    const auto poe = [&item](const char* f, const QVariant& v) { item.fieldByName(QString::fromLatin1(f)).setValue(v); };
    poe("ALIQUOTA_DESONERACAO", c.aliquota);
    // The earlier exoneration makes "kept" and "cleared" visible: a kept item still shows 50 and
    // reason 9, a cleared one 0 and an empty reason.
    poe("VALOR_DESONERACAO", 50);
    poe("MOTIVO_DESONERACAO_ICMS", "9");
    poe("BASE_CALCULO_ICMS", c.base);
    poe("VALOR_MERCADORIA", 1000);
    poe("REDUCAO_ICMS", c.reducao);
    poe("POSSUI_RESOLUCAO_ICMS_SEFAZ", c.resolucao);

    db::MemDataset nota;
    for (const char* f : {"CODIGO_EMPRESA", "SEQUENCIAL_CATEGORIA_ENTRADA", "ORGAO_PUBLICO"})
        nota.addField(QString::fromLatin1(f), db::FieldType::Float);
    nota.addField(QStringLiteral("SUFRAMA"), db::FieldType::String, 20);
    nota.addField(QStringLiteral("UF_EMPRESA"), db::FieldType::String, 2);
    nota.addField(QStringLiteral("DATA_ENTRADA"), db::FieldType::Date);
    nota.addField(QStringLiteral("DATA_VALIDADE_SUFRAMA"), db::FieldType::Date);
    nota.open();
    nota.append();
    const QDate entrada(2026, 12, 1);
    nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
    nota.fieldByName(QStringLiteral("UF_EMPRESA")).setValue(QStringLiteral("SP"));
    nota.fieldByName(QStringLiteral("ORGAO_PUBLICO")).setValue(c.orgaoPublico);
    nota.fieldByName(QStringLiteral("DATA_ENTRADA")).setValue(entrada);
    if (c.suframa) {
        nota.fieldByName(QStringLiteral("SUFRAMA")).setValue(QString::fromLatin1(c.suframa));
        // Counted from the entry date and not from today, so the result does not depend on the day
        // the test runs.
        nota.fieldByName(QStringLiteral("DATA_VALIDADE_SUFRAMA")).setValue(entrada.addDays(c.diasValidade));
    }

    FonteDesoneracaoFixa fonte;
    fonte.beneficio = c.elegivel;
    fonte.exige = c.exige;
    SituacaoDesoneracao s;
    s.V_CodigoTipoTributacao = c.tipo;
    s.V_CodigoSituacaoTributaria = QStringLiteral("040");
    s.V_Diferimento = c.diferimento;
    s.V_CodigoTipoReducao = c.tipoReducao;
    const QString aviso = calculaDesoneracaoIcms(item, nota, QString::fromLatin1(c.metodo), s, fonte);

    // The tolerance is far below a cent: the gross-up gives 75.2688..., and a value rounded to
    // 75.27 would fail.
    EXPECT_NEAR(item.fieldByName(QStringLiteral("VALOR_DESONERACAO")).asFloat(), c.valor, 1e-9) << "no rounding";
    EXPECT_EQ(item.fieldByName(QStringLiteral("MOTIVO_DESONERACAO_ICMS")).asString(), QString::fromLatin1(c.motivo));
    // A code that was never written is null; it passes against "" because Qt compares a null and
    // an empty QString as equal.
    EXPECT_EQ(item.fieldByName(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO")).asString(), QString::fromLatin1(c.codigo));
    EXPECT_EQ(!aviso.isEmpty(), c.aviso) << aviso.toStdString();
}

// Test names allow just letters, digits and underscores, so the row's index is used instead of its
// text: caso4 is the row with reduction 40. A row inserted in the middle renumbers those after it.
// The prefix Casos keeps this suite's name apart from the plain TEST cases below.
INSTANTIATE_TEST_SUITE_P(Casos, DesoneracaoIcmsItem, ::testing::ValuesIn(kCasosDesoneracao),
                         [](const ::testing::TestParamInfo<CasoDesoneracao>& i) { return "caso" + std::to_string(i.index); });

// METODO_E with type 2 and resolution 1 is a combination that writes code C in the table above, so
// the preset code is tested where an overwrite could happen.
TEST(DesoneracaoIcmsItem, TheItemsOwnCodeIsKept)
{
    db::MemDataset item;
    for (const char* f : {"ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "VALOR_MERCADORIA", "POSSUI_RESOLUCAO_ICMS_SEFAZ"})
        item.addField(QString::fromLatin1(f), db::FieldType::Float);
    item.addField(QStringLiteral("MOTIVO_DESONERACAO_ICMS"), db::FieldType::String, 2);
    item.addField(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO"), db::FieldType::String, 10);
    item.open();
    item.append();
    item.fieldByName(QStringLiteral("ALIQUOTA_DESONERACAO")).setValue(7);
    item.fieldByName(QStringLiteral("VALOR_MERCADORIA")).setValue(1000);
    item.fieldByName(QStringLiteral("POSSUI_RESOLUCAO_ICMS_SEFAZ")).setValue(1);
    item.fieldByName(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO")).setValue(QStringLiteral("PROPRIO"));
    db::MemDataset nota;
    nota.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
    nota.open();
    nota.append();
    FonteDesoneracaoFixa fonte;
    SituacaoDesoneracao s;
    s.V_CodigoTipoTributacao = 2;
    calculaDesoneracaoIcms(item, nota, QStringLiteral("METODO_E"), s, fonte);
    EXPECT_EQ(item.fieldByName(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO")).asString(), QStringLiteral("PROPRIO"));
}

struct CasoConfiguraDesoneracao {
    const char* nome;
    EntradaConfiguraDesoneracao entrada;
    bool aplica;
    EstadoCampo aliquota;
    EstadoCampo valor;
    bool zera;
};

TEST(DesoneracaoIcmsItem, WhenTheControlsOpen)
{
    // Wraps a fixed answer in a function, since the input takes the company's setting as a
    // callable and not as a number. The inner lambda copies v, so it stays valid after this call
    // returns.
    const auto exige = [](int v) { return [v] { return v; }; };
    // The order of the checks shows in the rows: single-phase wins over the special regime, and a
    // company requiring the benefit opens the rate just with an occurrence report. Without the
    // report, the same setting leaves both controls locked and zeroes the fields.
    const CasoConfiguraDesoneracao casos[] = {
        {"single-phase: nothing", {.monofasica = true, .exigeBeneficioFiscalIcms = exige(1), .regimeEspecial = 1}, false, EstadoCampo::Bloqueado, EstadoCampo::Bloqueado, false},
        {"occurrence report with a reason, no special regime",
         {.solicitaBoletimOcorrencia = 1, .possuiMotivo = true, .exigeBeneficioFiscalIcms = exige(0)},
         true,
         EstadoCampo::Aberto,
         EstadoCampo::Bloqueado,
         false},
        {"occurrence report, company requiring the benefit",
         {.solicitaBoletimOcorrencia = 1, .exigeBeneficioFiscalIcms = exige(1), .liberaMarcada = true},
         true,
         EstadoCampo::Aberto,
         EstadoCampo::Aberto,
         false},
        {"occurrence report, neither: by the special regime",
         {.solicitaBoletimOcorrencia = 1, .exigeBeneficioFiscalIcms = exige(0)},
         true,
         EstadoCampo::Bloqueado,
         EstadoCampo::Bloqueado,
         false},
        {"special regime", {.exigeBeneficioFiscalIcms = exige(0), .regimeEspecial = 1}, true, EstadoCampo::Aberto, EstadoCampo::Bloqueado, false},
        {"neither: the three fields zeroed", {.exigeBeneficioFiscalIcms = exige(1)}, true, EstadoCampo::Bloqueado, EstadoCampo::Bloqueado,
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ConfiguracaoDesoneracao r = configuraDesoneracao(c.entrada);
        EXPECT_EQ(r.aplica, c.aplica);
        // When the configuration does not apply, its states are not looked at.
        if (!c.aplica)
            continue;
        // Stops the test before the two indexed reads below; position 0 is the rate and position 1
        // the value.
        ASSERT_EQ(r.estados.size(), 2u);
        EXPECT_EQ(r.estados[0].second, c.aliquota);
        EXPECT_EQ(r.estados[1].second, c.valor);
        // The release box follows the rate: it is enabled exactly when the rate is open.
        EXPECT_EQ(r.liberaHabilitada, c.aliquota == EstadoCampo::Aberto);
        EXPECT_EQ(r.zeraCampos, c.zera);
    }
}

} // namespace
