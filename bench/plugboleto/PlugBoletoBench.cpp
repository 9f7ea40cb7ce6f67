// The slip-registration service's heavy paths: the slip bodies of 10,000 titles, and 1,000 titles
// registered against the local TLS fake of the service, one request each, with their ids and history
// rows written.
//
//   kavro_plugboleto_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_plugboleto_bench   SQLite and PostgreSQL
//
// Targets: the 10,000 bodies under 2 s; the 1,000 registrations under 20 s.
#include "BancosBench.h"
#include "FakePlugBoleto.h"
#include "ScopedSettings.h"

#include "banking/boletos/BoletosPlugBoleto.h"
#include "banking/boletos/UDeDadosParaJSON.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Transaction.h"

#include <memory>

using namespace kavro;
using namespace kavro::banking::boletos;

namespace {

// Sets the rows in the dataset and the item count reported per iteration; the 10000 in the name
// registered in main is a literal and has to be changed with it.
constexpr int kTitulosCorpo = 10000;
// Rows inserted, requests expected and items reported all follow this number, but the 1000 in the
// registered name does not.
constexpr int kTitulosRegistro = 1000;

// Answers the body builder's lookups by arithmetic on the title key, so the body benchmark needs
// no database for them and a given key yields the same values on every run.
class FontesFixasPlugBoleto : public FontesBoleto {
public:
    ObservacaoBanco observacao(const QVariant&, const QVariant&) override { return {}; }
    // Stays between 500 and 596 for keys of zero and above: key 1250 leaves 86 over 97 and gives
    // 586.
    QVariant numeroNota(double t) override { return 500 + qint64(t) % 97; }
    QVariant numeroPedido(double t) override { return 9000 + qint64(t) % 31; }
    // Two values in a fixed order, the second always 7: key 1250 gives 50 and 7.
    QVariantList codigoClienteAgente(double t) override { return {qint64(t) % 400, 7}; }
};

void BM_MontarJsonBoletos(benchmark::State& state)
{
    db::MemDataset titulos;
    // The columns come from the field map itself, so a column added to the map appears here too.
    // Entries without a column name are skipped, and a column named by several entries is added
    // once.
    for (const TDeDadosParaJSON& m : mapaCamposBoleto())
        if (!m.NomeColunaDataSet.isEmpty() && !titulos.findField(m.NomeColunaDataSet))
            titulos.addField(m.NomeColunaDataSet, m.NomeColunaDataSet == QLatin1String("VALOR") || m.NomeColunaDataSet == QLatin1String("DIAS_PROTESTO")
                                                      ? db::FieldType::Float
                                                      : db::FieldType::String);
    // These are added without the duplicate check used above, so the code relies on the map not
    // naming them.
    for (const char* c : {"SEQUENCIAL_TITULO_RECEBER", "DESCONTO_ABATIMENTO", "VALOR_MULTA"})
        titulos.addField(QLatin1String(c), db::FieldType::Float);
    titulos.open();
    for (int i = 0; i < kTitulosCorpo; ++i) {
        titulos.append();
        for (int f = 0; f < titulos.fieldCount(); ++f) {
            db::Field& campo = titulos.field(f);
            // The Float columns of a row share one value, the key SEQUENCIAL_TITULO_RECEBER
            // included: row 1 holds 1001.25 and row 8 holds 1010. The other columns get their own
            // name, the row number and an accented word, so the builder also has non-ASCII text to
            // deal with.
            if (campo.dataType() == db::FieldType::Float)
                campo.setValue(1000.0 + i * 1.25);
            else
                campo.setValue(QStringLiteral("%1 %2 ÁREA").arg(campo.fieldName()).arg(i));
        }
        // Replaces the generic text the loop has just written, so it must come after the loop and
        // before post(). Nothing here adds this column: it has to come from the map.
        titulos.fieldByName(QStringLiteral("hibrido")).setValue(QStringLiteral("true"));
        titulos.post();
    }
    db::MemDataset observacoes;
    observacoes.addField(QStringLiteral("OBSERVACAO_BOLETO"), db::FieldType::String);
    // The row is added by the open itself, so whoever opens the dataset finds the text without any
    // query being run.
    observacoes.afterOpen = [](db::Query& q) {
        q.appendRecord({QStringLiteral("Referente à nota <numero nota>, pedido <numero pedido>. Cliente <codigo cliente>."
                                       "<valor abatimento>. Multa de R$ <valor_multa> após o vencimento. <dias protesto>. "
                                       "Não receber após 30 dias.")});
    };
    FontesFixasPlugBoleto fontes;
    for (auto _ : state) {
        // The dataset is filled before the loop, so only the building of the text is timed.
        const QString corpo = montarJsonBoletos(&titulos, mapaCamposBoleto(), observacoes, fontes);
        benchmark::DoNotOptimize(corpo.size());
    }
    // Counts titles rather than bodies, so the reported rate is in titles per second.
    state.SetItemsProcessed(state.iterations() * kTitulosCorpo);
}

// What one backend needs for the registration run. Pointers let it be built on first use and torn
// down in a chosen order before main returns.
struct MundoRegistro {
    std::unique_ptr<test::TestDatabase> banco;
    std::unique_ptr<test::ScopedSettings> settings;
    std::unique_ptr<test::FakePlugBoleto> fake;
};
MundoRegistro mundosRegistro[2];

// Builds the backend's world on the first call and returns the same one afterwards; a set banco is
// the mark that it has been built.
MundoRegistro& mundoRegistro(db::Backend backend)
{
    // Anything other than SQLite lands in slot 1, so a third backend would need a slot of its own.
    MundoRegistro& m = mundosRegistro[backend == db::Backend::SQLite ? 0 : 1];
    if (m.banco)
        return m;
    m.banco = std::make_unique<test::TestDatabase>(backend);
    const db::Database& db = m.banco->db();
    // One transaction for all the rows. The company and bank 237 are needed by the inner joins in
    // BM_Registro: without them its query would return no titles.
    db::inTransaction(db, [&] {
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'FRIGORIFICO', '12345678000195')");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (237, 'BRADESCO', 1)");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, 237, '1234')");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, NOME, TIPO_REMESSA)"
                                   " VALUES (1, 1, '11111', 'CONTA', 'PG')");
        // Keys run from 1 to 1000 and values from 101 to 1100, so no two titles have the same
        // amount.
        for (int i = 1; i <= kTitulosRegistro; ++i)
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO,"
                                   " DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_BANCO, NUMERO_TITULO_BANCO)"
                                   " VALUES (:T, 1, 'T', '2025-02-10', '2025-03-10', :V, 237, '123')",
                                   {{"T", double(i)}, {"V", 100.0 + i}});
    });
    m.settings = std::make_unique<test::ScopedSettings>();
    m.fake = std::make_unique<test::FakePlugBoleto>();
    // The fake writes its configuration into the scoped settings, so these must exist first and be
    // reset only after the fake.
    m.fake->configura(*m.settings);
    return m;
}

void BM_Registro(benchmark::State& state, db::Backend backend)
{
    MundoRegistro& m = mundoRegistro(backend);
    const db::Database& db = m.banco->db();
    // Lets code that looks the database up by name reach this backend; the alias is removed at the
    // end so the next backend can take it.
    db::Database::setAlias(QStringLiteral("Data_Base"), db);
    db::Query titulos(db);
    // Discount, fine, protest days and certificate columns are literals, the same for each title,
    // so only the key, the numbers, the dates and the amount come from the stored rows.
    titulos.sql() << "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, T.NUMERO_TITULO_BANCO, T.NUMERO_TITULO,"
                  << "       T.VALOR, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.CODIGO_BANCO, B.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT,"
                  << "       0 DESCONTO_ABATIMENTO, 0 VALOR_MULTA, 5 DIAS_PROTESTO, 'true' hibrido, E.CGC CNPJ, '0' conta_homologada,"
                  << "       NULL certificado_boleto_vencimento, 0 certificado_boleto_dias_aviso"
                  << "  FROM KAVRO_FIN.TITULO_RECEBER T"
                  << "  JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"
                  << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
                  << " ORDER BY T.SEQUENCIAL_TITULO_RECEBER";
    db::Query observacoes(db);
    observacoes.sql() << "SELECT 'Pagavel ate o vencimento. <dias protesto>.' OBSERVACAO_BOLETO FROM DUAL";
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the ids left by an earlier run, so the titles start out unregistered. It must
        // precede the open, or the query could still show the old ids.
        bench::executaSqlBench(db, "UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL");
        titulos.open();
        // Without this the count checked below would include requests from an earlier run.
        m.fake->limpaPedidos();
        state.ResumeTiming();
        incluirBoletosPlugBoleto(titulos, observacoes, nullptr);
        state.PauseTiming();
        // Checked with the timer paused: a skipped or repeated title makes the run fail instead of
        // reporting a misleading time.
        if (m.fake->pedidos().size() != size_t(kTitulosRegistro))
            state.SkipWithError("not one request a title");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTitulosRegistro);
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("PlugBoleto/MontarJsonBoletos/10000", BM_MontarJsonBoletos)->Unit(benchmark::kMillisecond);
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& nome, db::Backend backend) {
            // The benchmark runs after this lambda has returned, so backend is captured by value.
            // A single iteration already covers 1,000 requests.
            benchmark::RegisterBenchmark(("PlugBoleto/Registro/1000/" + nome).c_str(),
                                         [backend](benchmark::State& s) { BM_Registro(s, backend); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        },
        [] {
            // Takes each world down in the reverse of the order it was built in, while main is
            // still running. Resetting a slot that was never filled does nothing.
            for (MundoRegistro& m : mundosRegistro) {
                m.fake.reset();
                m.settings.reset();
                m.banco.reset();
            }
        });
}
