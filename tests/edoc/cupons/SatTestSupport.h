#pragma once
// The coupon world of the CF-e SAT tests: two companies' coupon parameters, their points of sale, a
// consumer with a rural property, products and payment forms, and three coupons (the fake SAT manager
// is tests/support/FakeSatManager.h).
#include "DataBaseDbTest.h"
#include "FakeSatManager.h"
#include "ScopedSettings.h"
#include "TestDatabase.h"

#include "platform/db/MemDataset.h"

#include <QString>

namespace kavro::test {

inline constexpr double kCupomPropriedade = 1001;   // company 1, production: rural property, five items, payments
inline constexpr double kCupomCpf = 1002;           // company 2, homologation: a CPF, one item, no payment
inline constexpr double kCupomAnonimo = 1003;       // company 1: consumer not identified, no item, no payment

// The caller's point-of-sale row (FORMA_IMPRESSAO, NFCE_IMPRESSORA).
inline void parametrosPdvSat(db::MemDataset& p, const QString& forma, const QString& impressora)
{
    p.close();
    if (p.fieldCount() == 0) {
        p.addField(QStringLiteral("FORMA_IMPRESSAO"), db::FieldType::String);
        p.addField(QStringLiteral("NFCE_IMPRESSORA"), db::FieldType::String);
    }
    p.open();
    p.appendRecord({forma, impressora.isEmpty() ? QVariant() : QVariant(impressora)});
}

// The SAT manager's credentials in the settings (the cookie the fake SAT manager is sent).
inline void configuraCredenciaisSat(ScopedSettings& configuracao)
{
    configuracao.set(QStringLiteral("sat/cnpj"), QStringLiteral("11222333000181"));
    configuracao.set(QStringLiteral("sat/grupo"), QStringLiteral("PDV"));
    configuracao.set(QStringLiteral("sat/usuario"), QStringLiteral("caixa"));
    configuracao.set(QStringLiteral("sat/senha"), QStringLiteral("S3gr3d0-SAT"));
}

// Writes the coupon world; the points of sale answer at 127.0.0.1:porta.
void criaMundoSat(const db::Database& db, int porta);

// A test of the coupon world on "Data_Base": the SAT manager's credentials, the fake SAT manager and the
// world written at its port.
class MundoSatDbTest : public DataBaseDbTest {
protected:
    void SetUp() override
    {
        DataBaseDbTest::SetUp();
        if (IsSkipped())
            return;
        configuraCredenciaisSat(configuracao);
        criaMundoSat(db(), sat.porta());
    }

    ScopedSettings configuracao;
    FakeSatManager sat;
};

} // namespace kavro::test
