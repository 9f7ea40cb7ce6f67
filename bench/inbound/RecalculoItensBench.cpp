// A header discount spread again over an invoice of 200 items, each item written as it is done (its
// ICMS share, its cost distribution, the leftover cents, the unit values and the automatic taxes).
//
//   kavro_recalculo_itens_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_recalculo_itens_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 3 s a recalculation.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/itens/RecalculoItensNota.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

constexpr int kItensRecalculo = 200;
constexpr double kNotaRecalculo = 1;

// 200 items of 20 materials, each with two cost-distribution rows; the products total their sum.
void preparaRecalculo(const Database& db)
{
    bench::executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)");
    for (int m = 1; m <= 20; ++m)
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (:M, 'MATERIAL', 'KG')",
                               {{"M", m}});
    // Summed while the items are written, so the invoice's products total agrees with them
    // exactly.
    double total = 0;
    for (int i = 1; i <= kItensRecalculo; ++i) {
        // Values run from 100 to 112 and repeat every 13 items: item 1 is 101, item 13 is 100. The
        // 200 items add up to 21,185, a sum that leaves cents over when a round discount is
        // spread.
        const double valor = 100 + i % 13;
        total += valor;
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                               " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, VALOR_TOTAL, VALOR_MERCADORIA, CODIGO_SITUACAO_TRIBUTARIA, ICMS,"
                               " CODIGO_NATUREZA_OPERACAO, TRIBUTACAO_ALTERADA_MANUAL, DESCONTO_NOTA, DESPESAS_ACESSORIAS, ACRESCIMO_NOTA)"
                               " VALUES (:I, :NOTA, :M, 1, 10, :V, :V, '000', 12, 1102, 0, 0, 0, 0)",
                               {{"I", i}, {"NOTA", kNotaRecalculo}, {"M", 1 + i % 20}, {"V", valor}});
        // Two halves that add up to the item's value. Ids i * 2 + o do not collide: item 1 takes 2
        // and 3, item 2 takes 4 and 5.
        for (int o = 0; o < 2; ++o)
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA,"
                                   " VALOR, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:ID, :I, :V, :M, 1, :NOTA)",
                                   {{"ID", i * 2 + o}, {"I", i}, {"V", valor / 2}, {"M", 1 + i % 20}, {"NOTA", kNotaRecalculo}});
    }
    // Written last because its total is known only after the loop.
    bench::executaSqlBench(db,
                           "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, TOTAL_PRODUTOS, VALOR_SERVICO)"
                           " VALUES (:NOTA, 1, :T, 0)",
                           {{"NOTA", kNotaRecalculo}, {"T", total}});
}

// Takes the fill function above; recalculaDesconto asks it for the database of its backend.
bench::BancosPorBackend bancosRecalculo(preparaRecalculo);

// Times a full recalculation with a changed discount. The items stay written between passes, so
// each pass starts from the shares the one before it left.
void recalculaDesconto(benchmark::State& state, Backend backend)
{
    const Database& db = bancosRecalculo.banco(backend);
    // The recalculation below is given the invoice row and the editor but no database, so the
    // alias has to name the one under test.
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // Stands for the whole function, since nobody is there to answer a dialog during the run.
    ui::ScopedScriptedDialogs dialogos;
    MemDataset nota;
    for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO"})
        nota.addField(QString::fromLatin1(c), FieldType::Float);
    nota.open();
    nota.append();
    Query total(db);
    // Needs no WHERE: the load writes a single invoice.
    total.sql() << "SELECT TOTAL_PRODUTOS FROM KAVRO_MAT.NOTA_ENTRADA";
    total.open();
    nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(kNotaRecalculo);
    nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setValue(total.field(0).asFloat());
    inbound::IEditorRecalculoItens editor;
    // Old and new products total are equal, so the discount is the only header value that changes.
    editor.old_total_produtos = editor.new_total_produtos = total.field(0).asFloat();
    double desconto = 100;
    for (auto _ : state) {
        // Starts at 100, so the first pass applies 250, the second 100, and so on.
        desconto = desconto == 100 ? 250 : 100;   // a change every time, so the items are spread again
        nota.fieldByName(QStringLiteral("DESCONTOS")).setValue(desconto);
        // The discount goes to both the invoice row and the editor, and the two must agree.
        editor.new_descontos = desconto;
        // A new object for every pass, so nothing it holds carries over; its construction is part
        // of the time.
        inbound::RecalculoItensNota(nota, editor).RecalculaImpostoItens();
    }
    // The name does not outlive the bench; the next backend sets its own.
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    // Each entry pairs a bench name with its function; another timing on the same data is one more
    // pair in this list.
    return bench::executaBenchmarksMsPorBanco(argc, argv, {{"Nota200Itens/RecalculaDesconto/", recalculaDesconto}}, bancosRecalculo);
}
