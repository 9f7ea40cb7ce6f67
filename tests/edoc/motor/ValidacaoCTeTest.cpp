// The CT-e pre-send check over its vehicle and header rows, the state-code rule and the actions a CT-e
// of each species allows.
#include "edoc/motor/ValidacaoCTe.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::DadosValidacaoCTe;

// Runs the CT-e pre-send check, the state-code rule and the species actions on values built in
// memory, with no database. The check receives vehicle rows and one header row as maps keyed by
// field name, answers pass or fail, and writes its findings through a callback. LogValidacao
// supplies that callback and keeps each text with its colour, so a table row can compare the red
// lines apart from the others. This key is quoted in the expected messages.
const QString kChaveValidacao = QStringLiteral("23261211222333000181570010000001011000001010");

struct LogValidacao {
    std::vector<std::pair<QString, QColor>> linhas;
    // The lambda holds this, so the LogValidacao must outlive the callback and must not be moved
    // while it is in use.
    std::function<void(const QString&, const QColor&)> fn()
    {
        return [this](const QString& t, const QColor& c) { linhas.push_back({t, c}); };
    }
};

// The defaults pass the check: CE is a valid state and a null owner's state raises no message.
// Capacity is text because the limit counts its characters.
QVariantMap veiculo(const QString& capacidade, const QString& uf = QStringLiteral("CE"), const QVariant& ufProprietario = QVariant())
{
    return {{QStringLiteral("placa_334"), QStringLiteral("ABC1D23")},
            {QStringLiteral("capKG_336"), capacidade},
            {QStringLiteral("uf_342"), uf},
            {QStringLiteral("UF_349"), ufProprietario}};
}

TEST(ValidacaoCTe, TheStateCodeRuleReadsPairs)
{
    // An empty code passes, and so does one in lower case.
    for (const char* valido : {"", "SC", "sp", "RO", "FN", "DF"})
        EXPECT_TRUE(edoc::ufValida(QLatin1String(valido))) << valido;
    // PM sits inside SPMG and OT inside ROTO, so a substring search over joined codes could take
    // them; the rule has to refuse such straddling pairs.
    for (const char* invalido : {"PM", "GR", "XX", "OT"})
        EXPECT_FALSE(edoc::ufValida(QLatin1String(invalido))) << invalido;
}

TEST(ValidacaoCTe, TheChecksAsATable)
{
    const QString tag = QStringLiteral("ERRO TAG CTe ") + kChaveValidacao;
    const QString base = tag + QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = tag + QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = tag + QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    const QString reducao = tag + QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido.");
    // A complete CST 00 group, so a row using it fails on its vehicle or not at all.
    const QVariantMap icms00{{QStringLiteral("cst_609"), QStringLiteral("00")}, {QStringLiteral("vBC_610"), QStringLiteral("950.00")},
                             {QStringLiteral("pICMS_611"), QStringLiteral("12.00")}, {QStringLiteral("vICMS_612"), QStringLiteral("114.00")}};
    struct Caso {
        const char* nome;
        DadosValidacaoCTe dados;
        bool ok;
        QStringList vermelhas;   // the lines in red, the empty one included
        QStringList pretas;
    };
    const QString semVeiculo = QStringLiteral("ERRO CTE: ") + kChaveValidacao + QStringLiteral(". É necessário informar um veículo.");
    // A blank red line precedes the first red message. "300000" has six characters and passes;
    // "3000000" has seven and fails. For CST 20 a reduction of 0.00 counts as not filled, and the
    // messages come as reduction, rate, value; for CST 60 as base, value, rate. The last row
    // spells the key CST_609 in capitals and still gets its three messages, so the lookup ignores
    // case.
    const std::vector<Caso> casos = {
        {"no vehicle: the black line only", {{}, icms00}, true, {}, {semVeiculo}},
        {"six characters of capacity pass", {{veiculo(QStringLiteral("300000"))}, icms00}, true, {}, {}},
        {"seven fail", {{veiculo(QStringLiteral("3000000"))}, icms00}, false,
         {QString(), tag + QStringLiteral(".O campo Capacidade (KG) do Veículo ABC1D23 ultrapassou 6 caracteres.")}, {}},
        {"plate state PM", {{veiculo(QStringLiteral("30000"), QStringLiteral("PM"))}, icms00}, false,
         {QString(), tag + QStringLiteral(".O campo UF Placa do Veículo ABC1D23 está incorreto.")}, {}},
        {"plate state empty", {{veiculo(QStringLiteral("30000"), QString())}, icms00}, true, {}, {}},
        {"the owner's state", {{veiculo(QStringLiteral("30000"), QStringLiteral("SC"), QStringLiteral("GR"))}, icms00}, false,
         {QString(), tag + QStringLiteral(".O campo UF do Proprietário do Veículo ABC1D23 está incorreto.")}, {}},
        {"CST 00 without base", {{veiculo(QStringLiteral("1"))}, {{QStringLiteral("cst_609"), QStringLiteral("00")},
                                                                  {QStringLiteral("pICMS_611"), QStringLiteral("12.00")},
                                                                  {QStringLiteral("vICMS_612"), QStringLiteral("1.00")}}},
         false, {QString(), base}, {}},
        {"CST 20 with a zero reduction, no rate, no value",
         {{veiculo(QStringLiteral("1"))}, {{QStringLiteral("cst_613"), QStringLiteral("20")}, {QStringLiteral("pRedBC_614"), QStringLiteral("0.00")},
                                          {QStringLiteral("vBC_615"), QStringLiteral("100.00")}}},
         false, {QString(), reducao, aliquota, valor}, {}},
        {"CST 60 without its three", {{veiculo(QStringLiteral("1"))}, {{QStringLiteral("cst_619"), QStringLiteral("60")}}}, false,
         {QString(), base, valor, aliquota}, {}},
        {"a group whose CST is null is not read", {{veiculo(QStringLiteral("1"))}, {{QStringLiteral("cst_613"), QVariant()}}}, true, {}, {}},
        {"only the first failure writes the empty line",
         {{veiculo(QStringLiteral("3000000"), QStringLiteral("PM"))}, {{QStringLiteral("CST_609"), QStringLiteral("00")}}}, false,
         {QString(), tag + QStringLiteral(".O campo Capacidade (KG) do Veículo ABC1D23 ultrapassou 6 caracteres."),
          tag + QStringLiteral(".O campo UF Placa do Veículo ABC1D23 está incorreto."), base, aliquota, valor},
         {}},
    };
    for (const Caso& c : casos) {
        LogValidacao log;
        EXPECT_EQ(edoc::validarDadosCTe(kChaveValidacao, c.dados, log.fn()), c.ok) << c.nome;
        QStringList vermelhas, pretas;
        // Any colour but red lands in pretas, so a line in an unexpected colour still shows up in
        // a comparison.
        for (const auto& [t, cor] : log.linhas)
            (cor == QColor(Qt::red) ? vermelhas : pretas) << t;
        // List equality checks the order and the blank line as well as the texts.
        EXPECT_EQ(vermelhas, c.vermelhas) << c.nome;
        EXPECT_EQ(pretas, c.pretas) << c.nome;
    }
}

TEST(ValidacaoCTe, TheActionsBySpecies)
{
    using Modo = edoc::AcoesEspecieCTe::Modo;
    EXPECT_EQ(edoc::acoesEspecieCTe(QStringLiteral("CTe"), false).modo, Modo::Todas);
    EXPECT_EQ(edoc::acoesEspecieCTe(QStringLiteral("CTE"), false).modo, Modo::Todas);
    // CT is not taken as a short form of CTe: it gets printing only, and the second argument
    // decides whether it may also be cancelled.
    EXPECT_EQ(edoc::acoesEspecieCTe(QStringLiteral("CT"), false).modo, Modo::SomenteImpressao);
    EXPECT_EQ(edoc::acoesEspecieCTe(QStringLiteral("NF"), false).modo, Modo::Nenhuma);
    EXPECT_EQ(edoc::acoesEspecieCTe(QString(), false).modo, Modo::Nenhuma);
    EXPECT_FALSE(edoc::acoesEspecieCTe(QStringLiteral("CT"), false).cancela);
    EXPECT_TRUE(edoc::acoesEspecieCTe(QStringLiteral("CT"), true).cancela);
}

} // namespace
} // namespace kavro::test
