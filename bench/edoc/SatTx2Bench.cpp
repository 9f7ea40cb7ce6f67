// The TX2 of a CF-e SAT coupon of 300 items and 50 payment rows (tag queries, tag rows, lines).
//
//   kavro_sat_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_sat_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 50 ms.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "edoc/cupons/U_SAT.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;

namespace {

// A double, the type in which the coupon id goes to the TSAT constructor and to the request
// record. The rows inserted below use the same constant, so the three always match.
constexpr double kCupomGrande = 5000;
constexpr int kItensCupomGrande = 300;
constexpr int kPagamentosCupomGrande = 50;

// One slot for each benchmark argument; a null slot makes the run end with a message instead of a
// measurement.
std::unique_ptr<test::TestDatabase> bancosSat[2];

// Runs one statement with values bound by name. The query is prepared anew on each call, which
// costs time only while loading.
void execSatBench(const db::Database& db, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores = {})
{
    db::Query q(db);
    q.sql() << sql;
    for (const auto& [nome, valor] : valores)
        q.paramByName(QString::fromLatin1(nome)).setValue(valor);
    q.execSql();
}

// Loads the company, its point of sale, one product, two payment forms and the coupon with its
// rows, in one transaction. Referenced rows go in before those that point to them: classification,
// then product, then items.
void criaCupomGrande(const db::Database& db)
{
    db::Transaction t(db);
    execSatBench(db, "INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, SAT_DELIMITADOR, CNPJ_SOFTWARE_HOUSE, IDENTIFICACAO_AMBIENTE_NFCE)"
                     " VALUES (1, '|', '16716114000172', 1)");
    execSatBench(db, "INSERT INTO KAVRO_PDV.PARAMETRO_EMPRESA (CODIGO_EMPRESA, SAT_ID_MODELO_DOCUMENTO) VALUES (1, 59)");
    execSatBench(db, "INSERT INTO KAVRO_PDV.EMPRESA (CODIGO_EMPRESA, CGC, INSCRICAO_ESTADUAL) VALUES (1, '11222333000181', '1312345')");
    execSatBench(db, "INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, SAT_PORTA, SAT_IP, SAT_VERSAO, SAT_SIGN_AC)"
                     " VALUES (1, 1, '8095', '127.0.0.1', '0.07', 'SIGN')");
    execSatBench(db, "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CEST) VALUES (1, '0201.30.00', '17.084.00')");
    execSatBench(db, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                     " VALUES (1, 100, 'Contrafilé em peça ç', 'KG', 1)");
    execSatBench(db, "INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, '01')");
    execSatBench(db, "INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (3, '03')");
    // The coupon hangs on company 1 and point of sale 1 from above; its id is bound rather than
    // written into the text, so it follows the constant.
    execSatBench(db, "INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, CPF, VALOR_TOTAL_TRIBUTOS, VALOR_TROCO)"
                     " VALUES (:ID, 1, 1, '00000000000', 10, 1)",
                 {{"ID", kCupomGrande}});
    // Five ICMS codes against four PIS codes: as 5 and 4 share no factor, the 300 items run
    // through the 20 pairs 15 times each, so the tax branches are exercised evenly.
    static const char* const icms[] = {"000", "060", "101", "500", "900"};
    static const char* const pis[] = {"01", "03", "07", "99"};
    // Item i = 7 gets ICMS 101, PIS 99 and a discount of 1.5; every third item, from the first,
    // has none. The COFINS code reuses :PIS. The amounts agree with each other: 1.25 x 39.9 rounds
    // to the base 49.88, and 1.65% of it to 0.82.
    for (int i = 0; i < kItensCupomGrande; ++i)
        execSatBench(db,
                     "INSERT INTO KAVRO_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO,"
                     " QUANTIDADE, VALOR_UNITARIO, VALOR_DESCONTO, VALOR_APROXIMADO_TRIBUTOS, ORIGEM, ICMS_CST, ICMS_ALIQUOTA, PIS_CST,"
                     " PIS_BASE, PIS_ALIQUOTA, PIS_VALOR, COFINS_CST, COFINS_BASE, COFINS_ALIQUOTA, COFINS_VALOR)"
                     " VALUES (:ID, :CUPOM, :SEQ, 1, 5102, 1.25, 39.9, :DESC, 2.1, 0, :ICMS, 17, :PIS, 49.88, 1.65, 0.82, :PIS, 49.88, 7.6, 3.79)",
                     {{"ID", i + 1}, {"CUPOM", kCupomGrande}, {"SEQ", i + 1}, {"DESC", i % 3 == 0 ? 0.0 : 1.5},
                      {"ICMS", QString::fromLatin1(icms[i % 5])}, {"PIS", QString::fromLatin1(pis[i % 4])}});
    // Payments alternate between forms 1 and 3, the two inserted above, with 25 rows each.
    for (int p = 0; p < kPagamentosCupomGrande; ++p)
        execSatBench(db,
                     "INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR)"
                     " VALUES (:ID, :CUPOM, :FORMA, 'M', 10.5)",
                     {{"ID", p + 1}, {"CUPOM", kCupomGrande}, {"FORMA", p % 2 == 0 ? 1 : 3}});
    t.commit();
}

void BM_Tx2CupomSat(benchmark::State& state)
{
    test::TestDatabase* banco = bancosSat[state.range(0)].get();
    if (!banco) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    // Built once, outside the loop, so its construction is not part of the measured time.
    edoc::TSAT sat(kCupomGrande, edoc::TTipoConexao::tcBDE);
    // Stands in for the parameter row that the generator receives. Fields are declared before the
    // dataset is opened, and the record's values follow the order of the fields: E is
    // FORMA_IMPRESSAO, Caixa is NFCE_IMPRESSORA.
    db::MemDataset parametros;
    parametros.addField(QStringLiteral("FORMA_IMPRESSAO"), db::FieldType::String);
    parametros.addField(QStringLiteral("NFCE_IMPRESSORA"), db::FieldType::String);
    parametros.open();
    parametros.appendRecord({QStringLiteral("E"), QStringLiteral("Caixa")});
    size_t linhas = 0;
    for (auto _ : state) {
        // A new record for each iteration, so the lines of one coupon are never added to those of
        // the one before.
        edoc::TNFCe r;
        r.id_NFCe = kCupomGrande;
        sat.GerarTX2Sat(0, r, parametros);
        linhas = size_t(r.NFCe.size());
        // Keeps the compiler from treating the result as unused and dropping work.
        benchmark::DoNotOptimize(linhas);
    }
    // Number of TX2 lines in the last iteration. Two backends that disagree here did not generate
    // the same text, and their times are not comparable.
    state.counters["linhas"] = double(linhas);
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}
// No fixed iteration count: the library repeats the loop until the timing is stable enough.
BENCHMARK(BM_Tx2CupomSat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kavro::bench::executaBenchmarksComBancos(argc, argv, bancosSat, [](const kavro::db::Database& d) { criaCupomGrande(d); });
}
