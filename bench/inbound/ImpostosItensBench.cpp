// 500 items of one invoice, each through the item's tax engine (every switch on) and its unit cost,
// with no window: the rows that do not change during the walk (configuration, category, company,
// supplier, situations) served once.
//
//   kavro_impostos_itens_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_impostos_itens_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 500 ms a walk.
#include "BancosBench.h"
#include "NotaImpostosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/itens/CustoUnitarioItem.h"
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "platform/db/MemDataset.h"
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

// Times a full walk over an invoice's items, computing taxes and unit cost on each row.
// preparaImpostos writes the items and then the invoice, and bancosImpostos uses it to supply a
// filled database per backend. percorreItens keeps the invoice header in memory and its queries
// across iterations, but makes the tax sources, state and engine anew for each walk. The alias
// "Data_Base" must point to the database while the walk runs.
constexpr int kItensImpostos = 500;
constexpr double kNotaImpostos = 1;

// 500 items of 20 materials, every tax on; the products total their sum.
void preparaImpostos(const Database& db)
{
    bench::insereSituacoesEntradaBench(db);
    double total = 0;
    for (int i = 1; i <= kItensImpostos; ++i) {
        // Values cycle through 100 to 112: item 1 is worth 101, item 12 is worth 112 and item 13
        // is worth 100. The 500 items add up to 52,985.
        const double valor = 100 + i % 13;
        total += valor;
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                               " QUANTIDADE_UND, QUANTIDADE_CONVERSAO, VALOR_TOTAL, VALOR_MERCADORIA, CODIGO_SITUACAO_TRIBUTARIA,"
                               " SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, ICMS, IPI, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS,"
                               " CREDITA_ICMS, CREDITA_PIS, CREDITA_COFINS, DESCONTO_NOTA, DESPESAS_ACESSORIAS)"
                               " VALUES (:I, :NOTA, :M, 10, 10, :V, :V, '000', '00', '50', 12, 5, 1.65, 7.6, 1, 1, 1, 0, 0)",
                               {{"I", i}, {"NOTA", kNotaImpostos}, {"M", 1 + i % 20}, {"V", valor}});
    }
    // Written after the items because TOTAL_PRODUTOS is the sum gathered in the loop.
    bench::executaSqlBench(db,
                           "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                           " SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, VALOR_SERVICO) VALUES (:NOTA, 1, 1, 1, :T, 0)",
                           {{"NOTA", kNotaImpostos}, {"T", total}});
}

bench::BancosPorBackend bancosImpostos(preparaImpostos);

void percorreItens(benchmark::State& state, Backend backend)
{
    const Database& db = bancosImpostos.banco(backend);
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // Reads back the stored total, so the header in memory agrees with the items without repeating
    // the sum.
    Query total(db);
    total.sql() << "SELECT TOTAL_PRODUTOS FROM KAVRO_MAT.NOTA_ENTRADA";
    total.open();
    MemDataset nota;
    bench::abreNotaBench(nota, kNotaImpostos, total.field(0).asFloat());
    Query itens(db);
    bench::preparaItensNotaBench(itens, kNotaImpostos);
    // Prepared once and lent to the cost source of each walk, so setting up their SQL is not
    // measured.
    Query complementar(db);
    Query origem(db);
    Query item(db);
    inbound::montaConsultasCustoItem(complementar, origem, item);
    for (auto _ : state) {
        itens.close();
        itens.open();
        // The memory source wraps the database source, and the engine works on it together with
        // estado and pares. Making them inside the loop means that nothing they hold passes from
        // one walk to the next, and each walk pays for its own first reads.
        inbound::FonteImpostosItemBanco banco(db);
        inbound::FonteImpostosItemMemoria fonte(banco);
        inbound::FonteCustoItemBanco custo(complementar, origem, item);
        inbound::EstadoImpostosItem estado;
        inbound::ParesComparacaoItem pares;
        inbound::ImpostosItemEntrada motor(fonte, estado, pares);
        // One context serves the whole walk: it points to the datasets, so it follows itens as the
        // cursor moves.
        inbound::ContextoImpostosItem ctx;
        ctx.item = &itens;
        ctx.nota = &nota;
        for (itens.first(); !itens.eof(); itens.next()) {
            itens.edit();
            // The three codes are the ones preparaImpostos stored in the items.
            motor.verifica_situacao(ctx, QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("50"),
                                    inbound::FlagsVerificaSituacao::todas(true));
            // Runs after the engine and within the same edit, so the unit cost is worked out on
            // the row as the engine left it.
            inbound::Valor_Unitario(custo, nota, itens);
            itens.post();
        }
    }
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksMsPorBanco(argc, argv, {{"Nota500Itens/VerificaSituacaoValorUnitario/", percorreItens}}, bancosImpostos);
}
