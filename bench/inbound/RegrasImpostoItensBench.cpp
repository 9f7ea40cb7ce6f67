// The automatic entry taxes of an invoice of 500 items over 50 materials, with no window: each item
// looks up its three rules (spread over every level of the three ladders), applies them through the
// exits' rules (the CFOP check, the tax engine for each situation and rate, the unit cost), then the
// 500 rows are written through UpdItemEntrada in one unit of work. Counters: the look-ups' share of
// the time (the same look-ups run again outside the walk) and the engine's runs per item.
//
//   kavro_regras_imposto_itens_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_regras_imposto_itens_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 2 s a walk.
#include "BancosBench.h"
#include "NotaImpostosBench.h"
#include "TestDatabase.h"

#include "inbound/itens/CustoUnitarioItem.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "inbound/tributos/RegrasImpostoAutomaticoItem.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

// The counter motor_por_item divides by this, and preparaRegras inserts this many rows, so both
// follow a change here; the invoice total of 50000 is written by hand and does not.
constexpr int kItensRegras = 500;
constexpr int kMateriaisRegras = 50;
constexpr double kNotaRegras = 1;

// 50 classifications, each with rules at a level of its own in each ladder, so the walk meets every
// level; a few decoys of other categories and states.
void insereRegrasBench(const Database& db)
{
    for (int m = 1; m <= kMateriaisRegras; ++m) {
        // The remainders spread the materials over 8 ICMS, 3 IPI and 5 PIS/COFINS levels: m = 1
        // gives levels 2, 2 and 2, m = 7 gives 8, 2 and 3, and m = 8 wraps ICMS back to 1.
        const int nivelIcms = 1 + m % 8, nivelIpi = 1 + m % 3, nivelPis = 1 + m % 5;
        // The flags a, b and c say whether the ICMS rule names the establishment's nature, its
        // classification regime and the fiscal classification. Each of the eight levels is a
        // different combination: level 1 has all three, 2 to 4 have two, 5 to 7 have one, 8 has
        // none.
        const bool a = nivelIcms == 1 || nivelIcms == 2 || nivelIcms == 3 || nivelIcms == 5;
        const bool b = nivelIcms == 1 || nivelIcms == 2 || nivelIcms == 4 || nivelIcms == 7;
        const bool c = nivelIcms == 1 || nivelIcms == 3 || nivelIcms == 4 || nivelIcms == 6;
        // A criterion the level leaves out is stored as 0. For m = 2 the level is 3, so A = 1, B =
        // 0 and C = 2; for m = 7 the level is 8 and all three are 0.
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM,"
                               " UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL,"
                               " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO, CREDITA_ICMS)"
                               " VALUES (:ID, 1, 'SP', 'SP', :A, :B, :C, 1102, '000', 12, 10, 1)",
                               {{"ID", m}, {"A", a ? 1 : 0}, {"B", b ? 2 : 0}, {"C", c ? m : 0}});
        // The decoys differ from what the walk asks in both category (2, not 1) and destination
        // state (RJ, not SP). Their ids start at 1001 to stay clear of the real rules' 1 to 50.
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM,"
                               " UF_DESTINO, ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA)"
                               " VALUES (:ID, 2, 'SP', 'RJ', :C, 2102, '000', 7)",
                               {{"ID", 1000 + m}, {"C", m}});
        // The walk asks for entity 7. Level 1 (m = 3) stores classification 3 with entity 7, level
        // 2 (m = 1) classification 1 with entity 9, and level 3 (m = 2) classification 0 with
        // entity 9.
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                               " ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_IPI)"
                               " VALUES (:ID, 1, :C, :E, '00', 5, 1)",
                               {{"ID", m}, {"C", nivelIpi == 3 ? 0 : m}, {"E", nivelIpi == 1 ? 7 : 9}});
        // The levels as classification, regime and entity: 1 is m, 2, 7; 2 is m, 2, 0; 3 is m, 0,
        // 7; 4 is m, 3, 9; 5 is 0, 3, 9. So m = 5 stores 5, 2, 7 and m = 4 stores 0, 3, 9.
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                               " ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA,"
                               " ALIQUOTA_PIS, ALIQUOTA_COFINS, CREDITA_PIS, CREDITA_COFINS) VALUES (:ID, 1, :C, :B, :E, '50', 1.65, 7.6, 1, 1)",
                               {{"ID", m}, {"C", nivelPis == 5 ? 0 : m}, {"B", nivelPis <= 2 ? 2 : (nivelPis == 3 ? 0 : 3)},
                                {"E", nivelPis == 1 || nivelPis == 3 ? 7 : (nivelPis == 2 ? 0 : 9)}});
    }
}

// The rules, 500 items over the 50 materials, the invoice.
void preparaRegras(const Database& db)
{
    // Brings in the situations '000', '00' and '50' that the rules name, and category 1 of the
    // invoice.
    bench::insereSituacoesEntradaBench(db);
    // The ICMS rules of category 1 carry this same code, 1102; changing one means changing the
    // other.
    bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra', 'E')");
    insereRegrasBench(db);
    // Materials run from 1 to 50, ten items each: i = 49 gives 50 and i = 50 gives 1. At 100 an
    // item, the 500 items add up to the invoice's 50000.
    for (int i = 1; i <= kItensRegras; ++i)
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                               " QUANTIDADE_UND, QUANTIDADE_CONVERSAO, VALOR_TOTAL, VALOR_MERCADORIA, DESCONTO_NOTA, DESPESAS_ACESSORIAS)"
                               " VALUES (:I, :NOTA, :M, 10, 10, 100, 100, 0, 0)",
                               {{"I", i}, {"NOTA", kNotaRegras}, {"M", 1 + i % kMateriaisRegras}});
    bench::executaSqlBench(db,
                           "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                           " SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, VALOR_SERVICO) VALUES (:NOTA, 1, 1, 1, 50000, 0)",
                           {{"NOTA", kNotaRegras}});
}

// Ties the seeding to the databases. The rows live on between iterations, so a later walk reads
// items an earlier one has already written.
bench::BancosPorBackend bancosRegras(preparaRegras);

// The three look-ups of one item, as the rule application runs them: the time they take.
qint64 tempoConsultas(const inbound::CriteriosRegrasItem& c)
{
    QElapsedTimer t;
    t.start();
    // DoNotOptimize keeps the compiler from dropping look-ups whose answers nobody reads.
    benchmark::DoNotOptimize(inbound::BuscaRegraICMSEntrada(c.categoria, c.ufOrigem, c.ufDestino, c.natureza, c.enquadramento,
                                                            c.idClassificacaoFiscal, c.dataEntrada));
    benchmark::DoNotOptimize(inbound::BuscaRegraIPIEntrada(c.categoria, c.idClassificacaoFiscal, c.idEntidade, c.dataEntrada));
    benchmark::DoNotOptimize(
        inbound::BuscaRegraPisCofinsEntrada(c.categoria, c.idClassificacaoFiscal, c.enquadramento, c.idEntidade, c.dataEntrada));
    // Nanoseconds, the same unit as the walk's total, so the two divide directly.
    return t.nsecsElapsed();
}

// The item editor's exits as their rules: the CFOP check, the engine for a situation or a rate, the
// unit cost for a credit.
class AlvoBench : public inbound::IAlvoRegrasImposto {
public:
    // Only references and pointers are kept, so the query, the invoice, the engine and the cost
    // source must outlive the target.
    AlvoBench(Query& itens, MemDataset& nota, inbound::ImpostosItemEntrada& motor, inbound::FonteCustoItemBanco& custo)
        : itens_(itens), nota_(nota), motor_(motor), custo_(custo)
    {
        ctx_.item = &itens;
        ctx_.nota = &nota;
    }
    Query& item() override { return itens_; }
    void entra(const QString&) override {}
    void sai(const QString& controle) override
    {
        // This exit returns before the counter, so motor_por_item counts engine runs alone.
        if (controle == QLatin1String("DBEdit18")) {
            inbound::ValidaCFOPEntrada(itens_.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).asFloat());
            return;
        }
        ++execucoesMotor;
        // Whichever other control is left, the engine gets all three situations as the current row
        // holds them at that moment, so a new value must be in the row before its exit is called.
        motor_.verifica_situacao(ctx_, itens_.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).asString(),
                                 itens_.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")).asString(),
                                 itens_.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_PIS")).asString(),
                                 inbound::FlagsVerificaSituacao::todas(true));
    }
    void valorUnitario() override { inbound::Valor_Unitario(custo_, nota_, itens_); }
    void fechaFormatoIcmsSt() override {}
    // False for every item, with the fuel figure fixed at 0 and the recalculation empty, so none
    // of these adds work to the walk.
    bool tributacaoMonofasica() override { return false; }
    double dadosCombustivel() override { return 0; }
    void recalculaMonofasico() override {}
    int execucoesMotor = 0;

private:
    Query& itens_;
    MemDataset& nota_;
    inbound::ImpostosItemEntrada& motor_;
    inbound::FonteCustoItemBanco& custo_;
    // Points at the same query the walk moves, so the engine follows the cursor without being told
    // of each new item.
    inbound::ContextoImpostosItem ctx_;
};

void aplicaRegrasItens(benchmark::State& state, Backend backend)
{
    const Database& db = bancosRegras.banco(backend);
    // The look-ups and the CFOP check are given no database, so this run's one is put under the
    // alias before the walk and taken off at the end.
    Database::setAlias(QStringLiteral("Data_Base"), db);
    MemDataset nota;
    bench::abreNotaBench(nota, kNotaRegras, 50000);
    Query itens(db);
    UpdateSQL upd;
    inbound::montaUpdItemEntrada(upd);
    bench::preparaItensNotaBench(itens, kNotaRegras);
    itens.setUpdateObject(&upd);
    Query complementar(db);
    Query origem(db);
    Query item(db);
    // The three cost queries are set up once, outside the clock, and reused by the cost source of
    // each iteration.
    inbound::montaConsultasCustoItem(complementar, origem, item);
    qint64 consultas = 0;
    qint64 total = 0;
    int motor = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        // Reopening is part of the measured walk: each iteration reads the 500 rows afresh.
        itens.close();
        itens.open();
        inbound::FonteImpostosItemBanco banco(db);
        // Sources, state and engine are built anew in each iteration, so nothing they hold passes
        // from one walk to the next. Each takes the ones before it, hence the order.
        inbound::FonteImpostosItemMemoria fonte(banco);
        inbound::FonteCustoItemBanco custo(complementar, origem, item);
        inbound::EstadoImpostosItem estado;
        inbound::ParesComparacaoItem pares;
        inbound::ImpostosItemEntrada motorImpostos(fonte, estado, pares);
        AlvoBench alvo(itens, nota, motorImpostos, custo);
        std::vector<inbound::CriteriosRegrasItem> criterios;
        for (itens.first(); !itens.eof(); itens.next()) {
            itens.edit();
            const int m = itens.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger();
            inbound::CriteriosRegrasItem c;
            c.categoria = 1;
            c.ufOrigem = c.ufDestino = QStringLiteral("SP");
            c.natureza = 1;
            c.enquadramento = 2;
            // The material's code serves as its classification, matching the rules seeded with C =
            // m for 1 to 50.
            c.idClassificacaoFiscal = m;
            c.idEntidade = 7;
            c.dataEntrada = QDate(2025, 6, 10);
            criterios.push_back(c);
            const inbound::ResultadoRegrasItem r = inbound::aplicaRegrasImpostoItem(alvo, c);
            if (!r.erro.isEmpty() || r.falta())
                state.SkipWithError("a rule is missing or failed");
            itens.post();
        }
        // One transaction for the whole batch, so the walk pays for one commit and not for 500.
        inTransaction(db, [&] {
            itens.applyUpdates();
            itens.commitUpdates();
        });
        // Read before the pause, so the total covers the reopening, the rules and the write, but
        // not the repeated look-ups.
        total += relogio.nsecsElapsed();
        motor += alvo.execucoesMotor;
        // the look-ups' share: the same look-ups again, outside the walk's time
        state.PauseTiming();
        for (const inbound::CriteriosRegrasItem& c : criterios)
            consultas += tempoConsultas(c);
        state.ResumeTiming();
    }
    // A ratio of two separate timings: 50 ms of repeated look-ups against walks of 200 ms shows
    // 25. The test avoids dividing by zero when no walk was timed.
    state.counters["consultas_%"] = total ? 100.0 * double(consultas) / double(total) : 0;
    // Runs are summed over all iterations: 6000 runs in 3 iterations are 2000 a walk, or 4 an
    // item.
    state.counters["motor_por_item"] = double(motor) / double(state.iterations()) / kItensRegras;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    // The runner gets the same bancosRegras from which aplicaRegrasItens takes its database.
    return bench::executaBenchmarksMsPorBanco(argc, argv, {{"Nota500Itens/RegrasImpostoEntrada/", aplicaRegrasItens}}, bancosRegras);
}
