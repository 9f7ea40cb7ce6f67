// Selections through the IN-list table as the fiscal-document manager makes them, at 1,000 and at
// 10,000 keys, among 20,000 NF-e in typing (two items and one instalment each, each with its
// outbound invoice):
//   SelecaoGerenciador: the marked rows put under key 1, the selection query (Q_NFeSelecionada)
//     opened and walked by the observations' check;
//   ConferenciaNFe: the documents put under key 5, as the print does for those without an official
//     print, and the conference copy read and laid out (one page a document).
// Each is timed from the first key written, so the statistics the session table's fill brings are
// paid inside.
//
//   kavro_selecao_clausula_in_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_selecao_clausula_in_bench   SQLite and PostgreSQL
//
// Target: linear in the keys on either backend (10,000 in about ten times the 1,000).
#include "BancosBench.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/papeis/RelatorioConferenciaNFe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <memory>
#include <string>

using namespace kavro;
using namespace kavro::db;

namespace {

// Must be at least twice the largest selection, because the selections take every other note.
constexpr int kNotasClausula = 20000;

std::unique_ptr<test::TestDatabase> bancosClausula[2];

// Builds a backend's database on first use and hands the same one to later benchmarks. Callers ask
// for it before their timed loop, so the load is never measured.
test::TestDatabase& bancoClausula(Backend backend)
{
    auto& slot = bancosClausula[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& d = slot->db();
    using bench::executaSqlBench;
    // One transaction around some 100,000 rows: five for each note (note, outbound invoice, two
    // items, instalment). A commit for each row would make the load far slower.
    inTransaction(d, [&] {
        executaSqlBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, ENDERECO, NUMERO, BAIRRO,"
                           " CIDADE, UF, CEP) VALUES (1, 'Frigorífico Exemplo', 'Frigorífico', '11.222.333/0001-81', 'Rua A', '10',"
                           " 'Centro', 'Fortaleza', 'CE', '60000000')");
        executaSqlBench(d, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, NFE_TARJA_CANCELADA, IMPRIME_DOCUMENTO_PDF)"
                           " VALUES (1, 1, 0, 0)");
        executaSqlBench(d, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, ENDERECO, CIDADE, UF)"
                           " VALUES (1001, 'Cliente Exemplo', '44.555.666/0001-99', 'Rua B', 'Sobral', 'CE')");
        Query nfe(d);
        // :id fills both the key and the document number, and :criacao both dates, so setting each
        // parameter once is enough.
        nfe.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                     " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, DATA_CRIACAO, DATA_EMISSAO,"
                     " TOTAL_PRODUTOS, VALOR_TOTAL, NATUREZA_OPERACAO)"
                     " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, 'D', 1, 1001, 'Cliente Exemplo', :criacao, :criacao, 200, 200,"
                     " 'VENDA')";
        // The outbound invoice shares its note's id, which gives a one-to-one link.
        Query saida(d);
        saida.sql() << "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL)"
                       " VALUES (:id, :id, 1, :id)";
        Query item(d);
        item.sql() << "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
                      " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM)"
                      " VALUES (:item, :id, :numero, 'P01', 'Picanha bovina resfriada', '02013000', '000', '5101', 'KG', 10, '10.00', 100)";
        Query fatura(d);
        fatura.sql() << "INSERT INTO KAVRO_NFE.FATURA_NOTA (ID_FATURA_NOTA, ID_NOTA_FISCAL, NUMERO_FATURA, VALOR_ORIGINAL, VALOR_LIQUIDO,"
                        " DATA_VENCIMENTO, VALOR_DUPLICATA) VALUES (:id, :id, :id, 200, 200, :vencimento, 200)";
        for (int i = 1; i <= kNotasClausula; ++i) {
            // Notes are ten minutes apart: note 6 falls at 09:00 on 1 January, and the 20,000
            // spread over about 139 days, so dates are distinct.
            const QDateTime criacao = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 600);
            nfe.paramByName("id").setAsInteger(i);
            nfe.paramByName("criacao").setAsDateTime(criacao);
            nfe.execSql();
            saida.paramByName("id").setAsInteger(i);
            saida.execSql();
            for (int n = 1; n <= 2; ++n) {
                // Note 20000 gets item keys 200001 and 200002; the factor of ten leaves room for
                // up to nine items a note.
                item.paramByName("item").setAsInteger(i * 10 + n);
                item.paramByName("id").setAsInteger(i);
                item.paramByName("numero").setAsInteger(n);
                item.execSql();
            }
            fatura.paramByName("id").setAsInteger(i);
            // Due 30 days after creation: note 1, of 1 January, falls due on 31 January.
            fatura.paramByName("vencimento").setAsDate(criacao.date().addDays(30));
            fatura.execSql();
        }
    });
    // Comes after the load's transaction, since statistics taken earlier would not describe the
    // rows just written.
    bench::estatisticasComoEmUso(d);
    return *slot;
}

// The keys of a selection: every other NF-e from the first, as many as `chaves`.
QVariantList idsSelecao(int chaves)
{
    QVariantList ids;
    ids.reserve(chaves);
    // Gives 1, 3, 5 and so on; 10,000 keys end at 19,999, still inside the table. The gaps keep
    // the selection from being one contiguous range of ids.
    for (int i = 0; i < chaves; ++i)
        ids << 1 + 2 * i;
    return ids;
}

// Times the manager's path from clearing the selection to the check over the open query. The row
// count is verified after the loop, so a selection that lost rows is reported as an error and not
// as a fast result.
void selecaoGerenciador(benchmark::State& state, Backend backend, int chaves)
{
    const Database& d = bancoClausula(backend).db();
    // Registered after the database exists and removed at the end, so that the next benchmark can
    // bind the name to its own backend.
    Database::setAlias(QStringLiteral("Data_Base"), d);
    ui::ScopedScriptedDialogs dialogos;
    const QVariantList ids = idsSelecao(chaves);
    int linhas = 0;
    for (auto _ : state) {
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc(ids);
        // A new query object in each iteration, so preparing the statement is measured along with
        // running it.
        Query selecao(d);
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        selecao.open();
        edoc::verificaSelecaoObservacoes(selecao);
        // Read after the check has walked the rows, and kept outside the loop for the test that
        // follows.
        linhas = selecao.recordCount();
    }
    if (linhas != chaves)
        state.SkipWithError("documents missing from the selection");
    state.counters["documents"] = linhas;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

// Times the conference copy: the keys go into the list one by one, unlike the selection above,
// which passes them as one list, and then the document is read and laid out.
void conferencia(benchmark::State& state, Backend backend, int chaves)
{
    const Database& d = bancoClausula(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), d);
    const QVariantList ids = idsSelecao(chaves);
    int notas = 0;
    int paginas = 0;
    for (auto _ : state) {
        // Cleared first, so that keys left under this number by an earlier run cannot add
        // documents to the copy.
        core::limpaClausulaIn(edoc::kChaveConferenciaEdoc);
        for (const QVariant& id : ids)
            core::insereClausulaIn(edoc::kChaveConferenciaEdoc, id);
        // The time is a fixed 10:00 rather than the clock, so this argument does not vary between
        // runs. The last argument names the key list just filled.
        const edoc::ConferenciaNFe c =
            edoc::documentoConferenciaNFe(d, std::nullopt, QTime(10, 0), {edoc::kChaveConferenciaEdoc, edoc::carimboConferenciaEdoc()});
        // Both figures are copied out because the document itself dies with the iteration.
        notas = c.notas;
        paginas = c.documento.pageCount();
    }
    if (notas != chaves)
        state.SkipWithError("documents missing from the copy");
    state.counters["documents"] = notas;
    // Reported next to the documents: with one page a document the two counters should be equal.
    state.counters["pages"] = paginas;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    // The runner receives two callbacks: the first registers the benchmarks for a given backend,
    // the second releases the databases.
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& nome, Backend banco) {
            for (const int chaves : {1000, 10000}) {
                // Backend and key count are passed on to the function after the state. One
                // iteration, so the cost of the first fill is not averaged away by later ones, and
                // real time, because CPU time would not count the wait for a database server.
                benchmark::RegisterBenchmark(("SelecaoGerenciador/" + std::to_string(chaves) + "/" + nome).c_str(), selecaoGerenciador,
                                             banco, chaves)
                    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
                benchmark::RegisterBenchmark(("ConferenciaNFe/" + std::to_string(chaves) + "/" + nome).c_str(), conferencia, banco, chaves)
                    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
            }
        },
        [] {
            // Drops the databases from here rather than leaving them to the destruction of statics
            // at exit.
            for (auto& b : bancosClausula)
                b.reset();
        });
}
