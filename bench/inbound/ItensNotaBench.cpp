// Items entered one after another into one invoice through the invoice editor: the 200th item's save
// (GravacaoItemEntrada, without an item editor) with its checks, the immediate write of the row, the
// regeneration of the invoice's taxes, the totals and the invoice's save.
//
//   kavro_itens_nota_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_itens_nota_bench   SQLite and PostgreSQL
//
// Target on SQLite: the 200th post under 100 ms.
#include "BrowseFormBench.h"
#include "TestDatabase.h"

#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QToolButton>
#include <benchmark/benchmark.h>

using namespace kavro;
using namespace kavro::db;

namespace {

// Times the posting of one more item to an invoice that already has 199, using the real browse
// form and editor. preencheItens loads the invoice and its items; posta200 finds the invoice in
// the list and opens the editor through the form's own handler. The editor is modal, so the
// measured loop runs inside the scripted answer to its dialog. After each post the new item is
// deleted with the clock paused, which brings the invoice back to 199 items.
constexpr int kItensAntes = 199;
constexpr double kNotaItensBench = 1;

// The statements run in this order, with the invoice last, after the supplier and the category it
// names.
const char* const kMundoItens[] = {
    "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'PLANTA UM', '11222333000181', 'SP')",
    "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BENCH', 1)",
    "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (1, '55', 'NF-E', 1)",
    "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (1, 'COMPRA', 1)",
    "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (1, 'FORNECEDOR', 'J')",
    "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (101, 'FORNECEDOR A', '22333444000181', 'MS', 1)",
    "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1, 'PARAFUSO', 'UN')",
    "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'CENTRAL', 1)",
    "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (1, 1, 1)",
    "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)",
    "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SITUACAO, ORIGEM,"
    " CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_INDICE)"
    " VALUES (1, 1, 1, '1', 'NFE', 'A', 'M', 101, 1, SYSDATE, SYSDATE, 0, 0, 1)",
};

void preencheItens(const Database& db, Backend)
{
    inTransaction(db, [&] {
        for (const char* s : kMundoItens) {
            Query q(db);
            q.sql() << s;
            q.execSql();
        }
        // Two units at 5 make the value of 10, the same figures that posta200 enters for the new
        // item.
        for (int i = 1; i <= kItensAntes; ++i) {
            Query q(db);
            q.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                    << " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL,"
                    << " CODIGO_SITUACAO_TRIBUTARIA, CODIGO_NATUREZA_OPERACAO, ICMS, UTILIZACAO)"
                    << " VALUES (:I, 1, 1, 1, 2, 2, 5, 10, 10, '000', 1102, 12, 'C')";
            // The keys run from -1 to -199.
            q.paramByName("I").setAsFloat(-i);   // below the sequence's numbers
            q.execSql();
        }
    });
}

void posta200(benchmark::State& state, Backend backend)
{
    if (backend == Backend::PostgreSQL && !test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    bench::AmbienteNotaEntrada& a = bench::ambienteNotaEntrada(backend, preencheItens);
    inbound::TF_Nota_Entrada_Novo& f = *a.form;
    // Fills the list first, since locate can only find the invoice among the rows loaded; it also
    // makes it the current row, the one B_AlteraClick opens.
    f.btnLocalizaClick(f.btnLocaliza);
    if (!f.Q_Nota_Entrada.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), kNotaItensBench)) {
        state.SkipWithError("the invoice is not listed");
        return;
    }
    int itens = 0;
    // Must be set before B_AlteraClick, which opens the dialog. Capturing by reference works
    // because the answer runs during that call, while these locals are still alive.
    a.dialogos->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
        // The editor is reached through its global pointer, which is used only here, while its
        // dialog is open.
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = *inbound::F_Nota_Entrada_Detalhe_Novo;
        for (auto _ : state) {
            db::Query& q = e.Q_Item_Entrada;
            q.append();
            // Comes before the values below, so that they replace whatever it puts in the same
            // fields.
            e.iniciaItem(q, {});
            const std::pair<const char*, QVariant> valores[] = {
                {"CODIGO_MATERIAL", 1}, {"CODIGO_ALMOXARIFADO", 1}, {"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2},
                {"VALOR_UNITARIO_ITEM", 5}, {"VALOR_MERCADORIA", 10}, {"VALOR_TOTAL", 10}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                {"ICMS", 12}};
            for (const auto& [campo, valor] : valores)
                q.fieldByName(QString::fromLatin1(campo)).setValue(valor);
            // The measured time covers the append, the field values and this save; the clean-up
            // that follows is paused.
            e.gravaItem(q, {});
            state.PauseTiming();
            // Counted before the delete, so it holds 200 when the new item was added to the 199.
            itens = q.recordCount();
            const QVariant chave = q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value();
            // The delete goes straight to the database and bypasses the editor, so reabreItens has
            // to reload its items. Without both steps the next iteration would post the 201st
            // item.
            Query apaga(a.banco->db());
            apaga.sql() << "DELETE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I";
            apaga.paramByName("I").setValue(chave);
            apaga.execSql();
            e.reabreItens();
            state.ResumeTiming();
        }
        // Closes the editor so that B_AlteraClick can return once the loop has ended.
        e.close();
        return 0;
    });
    // The whole measurement happens inside this call. If the editor does not open, itens stays 0
    // and the check below reports it.
    f.B_AlteraClick(f.B_Altera);
    state.counters["itens"] = itens;
    if (itens != kItensAntes + 1)
        state.SkipWithError("the post was not the 200th");
}

} // namespace

int main(int argc, char** argv)
{
    // Both backends are registered whether or not PostgreSQL is set up, and posta200 skips itself
    // when it is not. Registration has to come before the call below, which runs the benchmarks.
    for (const auto& [nome, backend] : {std::pair{"SQLite", Backend::SQLite}, std::pair{"PostgreSQL", Backend::PostgreSQL}})
        benchmark::RegisterBenchmark((std::string("Nota200Itens/PostaItem/") + nome).c_str(), posta200, backend)
            ->Unit(benchmark::kMillisecond);
    return bench::executaBenchmarksNotaEntrada(argc, argv);
}
