// The cut of bank slips into the modality row: 10,000 slip entries of one show of the form, each
// taking the configuration of the demo's bar-code type 9001 (bank 237) as the form does (read at the
// first entry, kept for the others), cutting the code into the row's columns, then the field grid's
// lines (target on SQLite: under 100 ms for the 10,000).
//
//   kavro_corte_codigo_barra_bench                                 SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_corte_codigo_barra_bench   SQLite and PostgreSQL
#include "BancosBench.h"

#include "payables/CodigoBarraModalidade.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Schema.h"

#include <memory>

using namespace kavro;

namespace {

constexpr int kEntradas = 10000;

std::unique_ptr<test::TestDatabase> basesCorte[2];

test::TestDatabase& baseCorte(db::Backend b)
{
    auto& slot = basesCorte[b == db::Backend::SQLite ? 0 : 1];
    if (!slot) {
        slot = std::make_unique<test::TestDatabase>(b);
        db::migrate(slot->db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), slot->db());
    }
    return *slot;
}

void corteCodigoBarraBench(benchmark::State& state, db::Backend b)
{
    const db::Database& db = baseCorte(b).db();
    db::MemDataset linha;
    for (const char* c : {"CODIGO_BANCO", "DIGITO_CODIGO_BARRA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO"})
        linha.addField(QLatin1String(c), db::FieldType::Float);
    linha.open();
    linha.append();
    QStringList entradas;
    for (int i = 0; i < kEntradas; ++i)
        entradas << QStringLiteral("2379%1%2%3").arg(3770 + i % 5000, 4, 10, QLatin1Char('0')).arg(i + 1, 10, 10, QLatin1Char('0')).arg(QStringLiteral("0").repeated(26));
    for (auto _ : state) {
        double soma = 0;
        payables::ConfiguracaoCodBar configuracao; // one show
        for (const QString& e : entradas) {
            if (payables::cortaCodigoBarra(e, configuracao.pecas(9001, 0), linha))
                state.SkipWithError("an entry was refused");
            soma += linha.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat();
            benchmark::DoNotOptimize(payables::camposGridBoleto(configuracao.pecas(9001, 0), linha));
        }
        benchmark::DoNotOptimize(soma);
    }
    (void)db;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& nome, db::Backend b) {
            benchmark::RegisterBenchmark(("BM_SlipEntriesCut10000/" + nome).c_str(), [b](benchmark::State& s) { corteCodigoBarraBench(s, b); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        },
        [] {
            db::Database::removeAlias(QStringLiteral("Data_Base"));
            basesCorte[0].reset();
            basesCorte[1].reset();
        });
}
