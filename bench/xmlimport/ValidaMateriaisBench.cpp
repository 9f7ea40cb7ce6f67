// The import's re-check of every item row: validaMateriais over 500 rows of 50 materials with two
// linked purchase orders (each row's material look-up, units, factor, direct-order flag and warehouse
// selection).
//
//   kavro_valida_materiais_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_valida_materiais_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 300 ms a walk.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

constexpr int kLinhasValida = 500;
// Rows reuse the materials in turn, so each material is checked in ten of the 500 rows.
constexpr int kMateriaisValida = 50;

// Slot 0 is SQLite and slot 1 the other backend. Each is filled on first use and released by main.
std::unique_ptr<test::TestDatabase> bancosValida[2];

// Creates and fills the backend's database once and hands the same one back afterwards. The
// benchmark library may call the benchmark function several times while it settles the iteration
// count, and the inserts must not be repeated.
test::TestDatabase& bancoValida(Backend backend)
{
    auto& slot = bancosValida[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    inTransaction(db, [&] {
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'Caixa')");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        // Orders 2024/1 and 2024/2 belong to company 1 and supplier 10, the same ones the
        // benchmark sets on the engine.
        for (int o = 1; o <= 2; ++o)
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA)"
                              " VALUES (2024, :O, 1, 10, 0)",
                          {{"O", o}});
        for (int m = 1; m <= kMateriaisValida; ++m) {
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
                              " VALUES (:M, 'MATERIAL', 'KG', 'D', 0, 1)",
                          {{"M", m}});
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (:M, 'KG', 1)", {{"M", m}});
            // The rows under test use CX, not the material's own KG, so their unit has a factor
            // other than 1 to look up.
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (:M, 'CX', 12)", {{"M", m}});
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (:M, 1)", {{"M", m}});
            // Even materials go to order 1 and odd ones to order 2: material 3 gives 1 + 3 % 2 =
            // 2. Each order ends up with 25 materials.
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                              " CODIGO_MATERIAL, QUANTIDADE) VALUES (:M, :M, 2024, :O, :M, 10)",
                          {{"M", m}, {"O", 1 + m % 2}});
        }
    });
    return *slot;
}

// All the preparation stays outside the timed loop, and every iteration walks the same 500 rows.
void validaMateriais500(benchmark::State& state, Backend backend)
{
    const Database& db = bancoValida(backend).db();
    // The engine is given no database here; the connection is published under this name, and the
    // name is withdrawn at the end so that it does not outlast the run.
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    QString tipo = QStringLiteral("NFe");
    xmlimport::MotorImportacaoXml motor(xmlimport::terceiraGeracao());
    // The engine holds this address, so `tipo` is declared before it and destroyed after it.
    motor.tipoDocumentoXML = &tipo;
    motor.contexto.CodigoEmpresa = 1;
    motor.estado.codFornec = 10;
    motor.tabelas.abreTodas();
    MemDataset& itens = motor.tabelas.RxMemoryData;
    // The rows as the mapping leaves them, written without the rules.
    for (int i = 0; i < kLinhasValida; ++i)
        itens.appendRecord({});
    for (int i = 0; i < kLinhasValida; ++i) {
        itens.moveTo(i);
        itens.edit();
        // The handler is taken off while the material code is written, so its rule does not run
        // during preparation, and is put back before the row is posted. Only this field is treated
        // so.
        auto change = std::move(itens.fieldByName(QStringLiteral("ProdutoPara")).onChange);
        // Gives codes 1 to 50 in a cycle: row 49 gets 50 and row 50 gets 1 again.
        itens.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QString::number(1 + i % kMateriaisValida));
        itens.fieldByName(QStringLiteral("ProdutoPara")).onChange = std::move(change);
        itens.fieldByName(QStringLiteral("UnidadeMedida")).setAsString(QStringLiteral("CX"));
        itens.fieldByName(QStringLiteral("ProdutoQtde")).setAsFloat(2);
        itens.post();
    }
    // Year and number as text, naming the two orders inserted with the fixture.
    motor.itens().Memo_OrdemCompra = QStringList{QStringLiteral("2024/1"), QStringLiteral("2024/2")};
    // Filling the rows left the cursor on the last one, so it goes back to the start before the
    // first walk.
    itens.first();
    for (auto _ : state)
        motor.itens().validaMateriais();
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    // The first function registers the benchmark for the backend it is given; the second is the
    // clean-up that releases the databases.
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            // No iteration count is set, so the library chooses one from the time a walk takes.
            benchmark::RegisterBenchmark((std::string("Importacao500Itens/ValidaMateriais/") + name).c_str(), validaMateriais500, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // before the database layer's own statics go at exit
            for (auto& b : bancosValida)
                b.reset();
        });
}
