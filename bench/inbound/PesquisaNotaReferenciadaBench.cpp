// The inbound-invoice search of the related-documents dialog ("Nota Entrada" page) over 100,000 inbound
// invoices, half of 50 clients and half of 50 suppliers, a tenth of them cancelled or refused, with
// 1,000 already related to the invoice being edited; opened without a CNPJ (every party) and with one.
//
//   kavro_pesquisa_nota_referenciada_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_pesquisa_nota_referenciada_bench   SQLite and PostgreSQL
//
// Target on SQLite: an opening without a CNPJ under 500 ms.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

// Invoice n takes party 1 + n % 50 and is a supplier's when n is even. With an even number of
// parties the two are tied: supplier invoices fall on odd codes and client invoices on even ones.
constexpr int kNotasReferenciadas = 100000;
constexpr int kPartesReferenciadas = 50;
// Also one of the loaded invoices: n = 1 belongs to client 2 and has situation 'R'.
constexpr double kNotaEditada = 1;

std::unique_ptr<test::TestDatabase> bancosNotaReferenciada[2];

// Gives the backend's database, loading it on the first call only. The library may call a bench
// function several times while it settles the iteration count, and a reload each time would take
// far longer than the search.
test::TestDatabase& bancoNotaReferenciada(Backend backend)
{
    auto& slot = bancosNotaReferenciada[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // One transaction around the whole load, which spares a commit for each of more than 100,000
    // inserts.
    inTransaction(db, [&] {
        Query parte(db);
        for (int p = 1; p <= kPartesReferenciadas; ++p) {
            // Assigned, not appended: the same Query alternates between the supplier and the
            // client statement, and each change of text needs its parameters set again.
            parte.sql() = QStringList{QStringLiteral("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (:C, :N, :G)")};
            parte.paramByName("C").setAsFloat(p);
            parte.paramByName("N").setAsString(QStringLiteral("FORNECEDOR %1").arg(p));
            // Fourteen digits, the party number padded to 13 behind a leading 1: supplier 7 is
            // 10000000000007. Clients lead with 2, so a supplier and a client of equal code never
            // share a CNPJ.
            parte.paramByName("G").setAsString(QStringLiteral("1%1").arg(p, 13, 10, QLatin1Char('0')));
            parte.execSql();
            parte.sql() = QStringList{QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (:C, :N, :G)")};
            parte.paramByName("C").setAsFloat(p);
            parte.paramByName("N").setAsString(QStringLiteral("CLIENTE %1").arg(p));
            parte.paramByName("G").setAsString(QStringLiteral("2%1").arg(p, 13, 10, QLatin1Char('0')));
            parte.execSql();
        }
        Query nota(db);
        // The text is set once and only the parameters change from row to row; :S fills both the
        // id and the document number.
        nota.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SITUACAO,"
                   << " CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_ENTRADA) VALUES (:S, 1, :S, '1', 'NFE', :SIT, :F, :C, SYSDATE)";
        for (int n = 1; n <= kNotasReferenciadas; ++n) {
            const bool fornecedor = n % 2 == 0;
            const int p = 1 + n % kPartesReferenciadas;
            nota.paramByName("S").setAsFloat(n);
            // In every twenty invoices one is 'C' and one is 'R', which makes 5,000 of each; the
            // other 90,000 are 'F'.
            nota.paramByName("SIT").setAsString(n % 20 == 0 ? QStringLiteral("C") : n % 20 == 1 ? QStringLiteral("R") : QStringLiteral("F"));
            // The type is declared first because an empty QVariant carries none, and one of the
            // two party codes is null on every row.
            nota.paramByName("F").setDataType(FieldType::Float);
            nota.paramByName("F").setValue(fornecedor ? QVariant(double(p)) : QVariant());
            nota.paramByName("C").setDataType(FieldType::Float);
            nota.paramByName("C").setValue(fornecedor ? QVariant() : QVariant(double(p)));
            nota.execSql();
        }
        Query doc(db);
        doc.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  << " NOTA_ENTRADA_RELACIONADA) VALUES (:I, :N, 'E', :R)";
        // Relates invoices 7, 14, 21 up to 7000, all of them loaded above, to the edited one.
        for (int d = 1; d <= 1000; ++d) {
            doc.paramByName("I").setAsFloat(d);
            doc.paramByName("N").setAsFloat(kNotaEditada);
            doc.paramByName("R").setAsFloat(d * 7);
            doc.execSql();
        }
    });
    // Follows the closed transaction, when all the rows are in place.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// Times one opening: the statement is built once outside the loop, while closing, binding and
// reading the rows are inside it.
void abrePesquisaNotaReferenciada(benchmark::State& state, Backend backend, bool comCnpj)
{
    const Database& db = bancoNotaReferenciada(backend).db();
    Query q(db);
    q.sql() = QStringList{inbound::sqlPesquisaNotaEntradaNE(comCnpj)};
    // Supplier 7, built by the same pattern as the load. Its invoices are 6, 56, 106 and so on,
    // 2,000 in all and every one 'F'. An even code would match no supplier invoice.
    const QString cnpj = comCnpj ? QStringLiteral("1%1").arg(7, 13, 10, QLatin1Char('0')) : QString();
    for (auto _ : state) {
        // Closed first, so that each pass runs the statement again with fresh binds.
        q.close();
        inbound::vinculaPesquisaNotaEntradaNE(q, kNotaEditada, cnpj);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.counters["linhas"] = q.recordCount();
}

// The same statement counted by the database alone: what the opening spends outside the dataset.
void contaPesquisaNotaReferenciada(benchmark::State& state, Backend backend)
{
    const Database& db = bancoNotaReferenciada(backend).db();
    Query q(db);
    // Wraps the search without a CNPJ, so its time compares with the "Todas" bench. PostgreSQL
    // long required a name on a subquery in FROM, hence CONTAGEM.
    q.sql() = QStringList{QStringLiteral("SELECT COUNT(*) FROM (") + inbound::sqlPesquisaNotaEntradaNE(false) + QStringLiteral(") CONTAGEM")};
    for (auto _ : state) {
        q.close();
        inbound::vinculaPesquisaNotaEntradaNE(q, kNotaEditada, QString());
        q.open();
        benchmark::DoNotOptimize(q.field(0).asInteger());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            // The values after the function are passed on to it behind the state; the last one is
            // comCnpj.
            benchmark::RegisterBenchmark((std::string("PesquisaNotaReferenciada100000/Todas/") + name).c_str(), abrePesquisaNotaReferenciada,
                                         backend, false)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("PesquisaNotaReferenciada100000/UmCnpj/") + name).c_str(), abrePesquisaNotaReferenciada,
                                         backend, true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("PesquisaNotaReferenciada100000/SoContagem/") + name).c_str(),
                                         contaPesquisaNotaReferenciada, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // Empties the slots when the helper calls back, instead of leaving the databases to
            // static destruction after main.
            for (auto& d : bancosNotaReferenciada)
                d.reset();
        });
}
