// The slip query and the fill of the slip component over a run of 10,000 titles of two banks (a
// quarter with abatement instructions, the bank's observation with markers), without rendering.
//
//   kavro_boletos_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_boletos_bench   SQLite and PostgreSQL
//
// Target on SQLite: the query and the fill of the 10,000 titles under 3 s.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "banking/boletos/ConsultaBoleto.h"
#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "banking/boletos/PreenchimentoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/StoredPackages.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::banking::boletos;

namespace {

// The benchmark names in main spell out 10000, so they must change along with this.
constexpr int kTitulosBoleto = 10000;

// Slot 0 is SQLite and slot 1 PostgreSQL. Both benchmarks of a backend share its database, and
// main empties the slots.
std::unique_ptr<test::TestDatabase> bancosBoleto[2];

// Binds each value as a float, so statements with text parameters, such as the title's below, use
// a Query of their own.
void execBoleto(const Database& db, const QString& sql, std::initializer_list<std::pair<const char*, double>> values = {})
{
    Query q(db);
    q.sql() << sql;
    for (const auto& [name, value] : values)
        q.paramByName(name).setAsFloat(value);
    q.execSql();
}

// Builds and loads a backend's database on the first call and returns the same one afterwards. It
// sets and then removes the alias Data_Base while loading, so callers must set the alias after
// this call, not before.
test::TestDatabase& bancoBoleto(Backend backend)
{
    auto& slot = bancosBoleto[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // insereClausulaIn below is handed no database, unlike the other calls of the load, so the
    // alias has to name this one while the rows go in.
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // One transaction for the whole load: over 30,000 inserts committed one by one would make the
    // setup far slower, above all on SQLite.
    inTransaction(db, [&] {
        execBoleto(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)"
                       " VALUES (1, 'FRIGORIFICO', '12345678000195', 'RUA A', '10', 'CENTRO', 'GOIANIA', 'GO', '74000000')");
        // The two banks carry different markers in their observations, so the fill has different
        // texts to resolve depending on the title's bank.
        execBoleto(db, "INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_DOCUMENTO_BOLETO, LOCAL_PAGAMENTO,"
                       " SEQUENCIAL_CONTA_CORRENTE, OBSERVACAO_BOLETO) VALUES (237, 'BRADESCO', 'C', 'N', 'PAGAVEL', 1,"
                       " 'NF <numero nota>. Multa de <valor_multa> apos o vencimento. Desconto de <valor desconto> ate <data desconto>.')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LOCAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, OBSERVACAO_BOLETO)"
                       " VALUES (341, 'ITAU', 'PAGAVEL', 2, 'Protesto em <dias protesto> dias. Mora de <valor mora diaria> ao dia.')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) VALUES (1, 237, '1234', '5')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) VALUES (2, 341, '4321', '0')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, NOME,"
                       " CODIGO_CEDENTE, DIGITO_CEDENTE) VALUES (1, 1, '11111', '1', 'CONTA 237', '7654321', '9')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, NOME,"
                       " CODIGO_CEDENTE, DIGITO_CEDENTE) VALUES (2, 2, '22222', '2', 'CONTA 341', '12345', '6')");
        execBoleto(db, "INSERT INTO KAVRO_FIN.CARTEIRA (ID_CARTEIRA, CARTEIRA, DIAS_PROTESTO) VALUES (1, '09', 5)");
        execBoleto(db, "INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, TIPO, ID_CARTEIRA, PERCENTUAL_MORA_DIARIA, MULTA)"
                       " VALUES (1, 'CO', 1, 3, 2)");
        execBoleto(db, "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF)"
                       " VALUES (1, 'CLIENTE', '12.345.678/0001-95', 'J', 'RUA C', '1', 'B', '01000000', 'SAO PAULO', 'SP')");
        // The one instruction that the INSTRUCAO_TITULO rows of the loop point to by its id 1.
        execBoleto(db, "INSERT INTO KAVRO_FIN.INSTRUCAO_COBRANCA (ID_INSTRUCAO_COBRANCA, CAMPO_MODIFICACAO, TIPO_COMPLEMENTO, TIPO_MODIFICACAO)"
                       " VALUES (1, 'A', 'N', 'A')");
        // n is the key of the note, the title and the row relating them, so the three join one to
        // one without any lookup.
        for (int n = 1; n <= kTitulosBoleto; ++n) {
            // Odd titles go to 237 and even ones to 341, 5,000 each. The instructions below go to
            // multiples of 4, which are even, so all 2,500 of them fall on bank 341.
            const double banco = n % 2 ? 237 : 341;
            execBoleto(db, "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA) VALUES (:N, :N, 1)", {{"N", n}});
            Query titulo(db);
            titulo.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,"
                            " CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, MULTA, DESCONTO, MORA_DIARIA,"
                            " CODIGO_BANCO, ID_ESPECIE_COBRANCA, NUMERO_TITULO_BANCO, DATA_DESCONTO)"
                            " VALUES (:N, 1, 1, 1, 'T', '2025-02-10', '2025-03-10', :V, 2, 1, 0.5, :B, 1, :NN, '2025-03-05')";
            titulo.paramByName("N").setAsFloat(n);
            // Values cycle from 100 to 999: n = 899 gives 999 and n = 900 starts again at 100.
            titulo.paramByName("V").setAsFloat(100 + n % 900);
            titulo.paramByName("B").setAsFloat(banco);
            titulo.paramByName("NN").setAsString(QString::number(n));
            titulo.execSql();
            execBoleto(db, "INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
                           " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (:N, :N, 0, :N)", {{"N", n}});
            if (n % 4 == 0)
                execBoleto(db, "INSERT INTO KAVRO_FIN.INSTRUCAO_TITULO (ID_INSTRUCAO_TITULO, SEQUENCIAL_TITULO_RECEBER, ID_INSTRUCAO_COBRANCA,"
                               " COMPLEMENTO) VALUES (:N, :N, 1, '12,50')", {{"N", n}});
            core::insereClausulaIn(9, double(n));
        }
    });
    // Both backends use this same alias name, so it is released here and at the end of each
    // benchmark, leaving it free for the next one to set.
    Database::removeAlias(QStringLiteral("Data_Base"));
    // Comes after the transaction, when the rows are in place to be counted.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// The query alone, its calculated fields included.
void consulta(benchmark::State& state, Backend backend)
{
    // Called outside the loop, so the load made on first use is not in the time.
    const Database& db = bancoBoleto(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    int titulos = 0;
    for (auto _ : state) {
        Query q(db);
        preparaConsultaBoleto(q);
        abreConsultaBoleto(q, sqlBoletoLaser(), QStringLiteral("A"), 0, QDate(2025, 3, 1));
        titulos = q.recordCount();
    }
    state.counters["titles"] = titulos;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

// Opens the query as consulta does, then walks its rows and fills a slip from each, so the
// difference between the two times is roughly the cost of the fill.
void consultaEPreenchimento(benchmark::State& state, Backend backend)
{
    const Database& db = bancoBoleto(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // The same agency and beneficiary values serve all titles; only the title's own fields come
    // from the query.
    CamposValores agencia({{"CODIGO_AGENCIA_DEFAULT", QStringLiteral("1234")}, {"DIGITO_AGENCIA_DEFAULT", QStringLiteral("5")}});
    CamposValores cedente({{"CEDENTE", QStringLiteral("FRIGORIFICO")}, {"CGC", QStringLiteral("12345678000195")}});
    int titulos = 0;
    for (auto _ : state) {
        Query q(db);
        preparaConsultaBoleto(q);
        abreConsultaBoleto(q, sqlBoletoLaser(), QStringLiteral("A"), 0, QDate(2025, 3, 1));
        // Made inside the loop, so a second pass would start with a new one and the time includes
        // whatever it reads for the titles.
        FontesBoletoBanco fontes(db);
        const CamposConsulta titulo(q);
        // One title object is filled again for each row, so what is timed is refilling it, not
        // making 10,000 of them.
        banking::TgbTitulo boleto;
        titulos = 0;
        for (q.first(); !q.eof(); q.next()) {
            EntradaBoleto e(titulo, agencia, cedente, fontes);
            e.metodoFaturamento = QStringLiteral("METODO_A");
            e.nossoNumero = q.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString();
            // A fixed moment between the issue date, 10 February, and the due date, 10 March, so
            // the result does not depend on the day of the run.
            e.agora = QDateTime(QDate(2025, 2, 20), QTime(9, 0));
            const ResultadoBoleto r = preencheBoleto(boleto, e);
            benchmark::DoNotOptimize(r.linhaDigitavel);
            ++titulos;
        }
    }
    // Guards against a fast time earned by a query that lost or repeated rows; the count is that
    // of the last pass, as it restarts at 0 in each.
    if (titulos != kTitulosBoleto)
        state.SkipWithError("titles missing");
    state.counters["titles"] = titulos;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

// Registers both benchmarks for each backend available, then runs those the filter lets through.
// Registration has to come before RunSpecifiedBenchmarks, and a database is made only when a
// benchmark that runs asks for it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    std::vector<std::pair<const char*, Backend>> backends{{"SQLite", Backend::SQLite}};
    if (test::postgresAvailable())
        backends.push_back({"PostgreSQL", Backend::PostgreSQL});
    for (const auto& [name, backend] : backends) {
        // The backend is passed on as the function's second argument, and the name ends in it:
        // Boletos/Consulta10000/SQLite. One iteration is one pass over the 10,000 titles.
        benchmark::RegisterBenchmark((std::string("Boletos/Consulta10000/") + name).c_str(), consulta, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string("Boletos/ConsultaEPreenchimento10000/") + name).c_str(), consultaEPreenchimento,
                                     backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the databases while the application object still exists; left to static destruction,
    // they would close after it is gone. A slot that was not used is empty and reset does nothing.
    for (auto& slot : bancosBoleto)
        slot.reset();
    return 0;
}
