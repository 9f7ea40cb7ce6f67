// The NF-e text of inbound invoices on each backend: one invoice of 500 items (note and item
// queries, records, cleaning) and files of 20, 200 and 2,000 invoices of 20 items each, over one
// database that holds all of them (the file's time grows with its invoices, not with the database).
//
//   kavro_edoc_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_edoc_bench   SQLite and PostgreSQL
//
// Target on SQLite: the invoice under 100 ms, the file of 200 under 1 s, the file of 2,000 within 12
// times the one of 200.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/StoredPackages.h"
#include "edoc/textonfe/TextoNFeEntrada.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

// Key of the single large note. It must stay outside the range of the file notes, which starts at
// 100.
constexpr double kNotaGrande = 1;
constexpr int kItensNotaGrande = 500;
constexpr int kNotasArquivo = 2000;   // the largest file
constexpr int kItensNotaArquivo = 20;

std::unique_ptr<test::TestDatabase> databases[2];

// Binds numbers only; text and dates are written into the SQL itself. Item rows, which need bound
// text, use a query of their own.
void exec(const Database& db, const QString& sql, std::initializer_list<std::pair<const char*, double>> values = {})
{
    Query q(db);
    q.sql() << sql;
    for (const auto& [name, value] : values)
        q.paramByName(name).setAsFloat(value);
    q.execSql();
}

// Inserts one inbound note with four tax rows and its items. `item` is the last item key used in
// the whole database: it is taken by reference and advanced here, so successive calls never repeat
// a key.
void insereNota(const Database& db, double nota, int itens, double& item)
{
    // Note 100 gets number 1100, and with 20 items a total of 20 x 20.5 = 410, which equals the
    // sum of its item rows.
    exec(db,
         "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
         " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, TIPO_FRETE, SEQUENCIAL_TRANSPORTADORA, TOTAL_PRODUTOS, VALOR_TOTAL,"
         " PESO_LIQUIDO, PESO_BRUTO, OBSERVACOES) VALUES (:N, 1, :NUM, '1', 1, '2026-12-01', '2026-12-02', 10, 'C', 1, :T, :T,"
         " 1000.5, 1100.25, 'Observação da nota')",
         {{"N", nota}, {"NUM", 1000 + nota}, {"T", itens * 20.5}});
    // Tax types 1 to 4 also form the last digit of the key: note 100 takes 1001 to 1004, and note
    // 1 takes 11 to 14.
    for (int t = 1; t <= 4; ++t)
        exec(db,
             "INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
             " CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (:S, :N, :T, 1101, 1000, 12, 120)",
             {{"S", nota * 10 + t}, {"N", nota}, {"T", t}});
    // Seven ICMS codes against four PIS codes: the pairs repeat only after 28 items, and a note of
    // 20 items already meets each code at least once.
    static const char* const icms[] = {"000", "010", "020", "040", "041", "060", "090"};
    static const char* const pis[] = {"01", "03", "07", "99"};
    for (int i = 0; i < itens; ++i) {
        Query q(db);
        q.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                   " QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL, UNIDADE_ENTRADA, CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS,"
                   " SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE,"
                   " VALOR_ICMS_NFE, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS, VALOR_PIS_NFE, BASE_CALCULO_COFINS,"
                   " ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE)"
                   " VALUES (:I, :N, :M, 2, 2, 10.25, 20.5, 'KG', 1101, :ICMS, '00', :PIS, :PIS, 20.5, 12, 2.46, 20.5, 1.65, 0.34,"
                   " 20.5, 7.6, 1.56)";
        // Incremented before use, so the large note takes keys 1 to 500 and the first file note
        // starts at 501.
        q.paramByName("I").setAsFloat(++item);
        q.paramByName("N").setAsFloat(nota);
        // Materials cycle through 100 to 149, the 50 that the database setup creates; widening one
        // range requires widening the other.
        q.paramByName("M").setAsFloat(100 + i % 50);
        q.paramByName("ICMS").setAsString(QString::fromLatin1(icms[i % 7]));
        // Bound once, but used for both the PIS and the COFINS situation.
        q.paramByName("PIS").setAsString(QString::fromLatin1(pis[i % 4]));
        q.execSql();
    }
}

// Creates and fills a backend's database at the first request and returns the same one afterwards.
// The benchmarks therefore share one database that holds the large note and the 2,000 file notes,
// 40,500 items in total.
test::TestDatabase& benchDatabase(Backend backend)
{
    auto& slot = databases[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // The registers come first and the notes last, because the notes refer to company 1, supplier
    // 10, carrier 1 and the materials by fixed ids.
    inTransaction(db, [&] {
        exec(db, "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, RECUPERA_IPI) VALUES (1, 1)");
        exec(db, "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (1, 'SÃO PAULO', 'SP', 3550308)");
        exec(db, "INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('01001000', 1)");
        exec(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, CEP, FONE)"
                 " VALUES (1, 'Frigorífico', '11222333000181', 'SP', 'SÃO PAULO', '01001000', '(11) 3105-2000')");
        exec(db, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE) VALUES (1, '2.00')");
        exec(db, "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compra')");
        exec(db, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, CEP, FONE)"
                 " VALUES (10, 'Fornecedor', 'J', '22333444000181', '01001000', '1133334444')");
        exec(db, "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (10, 'Fornecedor', 10)");
        exec(db, "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE)"
                 " VALUES (1, 'Transportadora', '33444555000181', 10)");
        exec(db, "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (1101, 'Compra para industrialização')");
        exec(db, "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (1, '0102.29.90')");
        for (int m = 0; m < 50; ++m)
            exec(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (:M, 'Material', 1)",
                 {{"M", 100 + m}});
        double item = 0;
        insereNota(db, kNotaGrande, kItensNotaGrande, item);
        // File notes take the keys 100 to 2099 without gaps; the benchmark picks a file as a run
        // of consecutive keys from 100.
        for (int n = 0; n < kNotasArquivo; ++n)
            insereNota(db, 100 + n, kItensNotaArquivo, item);
    });
    // After the transaction, so the statistics describe the loaded tables.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// Generates the text of `notas` consecutive notes starting at key `primeira`. They must exist in
// the database, or the count inside the loop will not match.
void texto(benchmark::State& state, Backend backend, double primeira, int notas)
{
    const Database& db = benchDatabase(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // The generator is given only the database, so the choice of notes reaches it through key list
    // 1. The list is filled once, before the loop, and is not part of the measured time.
    core::limpaClausulaIn(1);
    for (int n = 0; n < notas; ++n)
        core::insereClausulaIn(1, primeira + n);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto arquivo = edoc::textoArquivoNFe(db);
        // Guards the figures: a text with fewer notes than requested would look faster than it is.
        if (arquivo.quantidade != notas)
            state.SkipWithError("notes missing");
        bytes = arquivo.texto.size();
    }
    // Length of the generated text, to show how the output grows from one file size to the next.
    state.counters["chars"] = double(bytes);
    Database::removeAlias(QStringLiteral("Data_Base"));
}

void notaGrande(benchmark::State& s, Backend b) { texto(s, b, kNotaGrande, 1); }
// Starts at 100, the first key the setup gives to file notes; `notas` may not exceed the number
// inserted there.
void arquivo(benchmark::State& s, Backend b, int notas) { texto(s, b, 100, notas); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Done before any database is created; the databases come into being only when the first
    // benchmark of a backend runs.
    dbpackages::registerStoredPackages();
    std::vector<std::pair<const char*, Backend>> backends{{"SQLite", Backend::SQLite}};
    // Without PostgreSQL its benchmarks are not registered at all, so the report has no skipped
    // entries.
    if (test::postgresAvailable())
        backends.push_back({"PostgreSQL", Backend::PostgreSQL});
    for (const auto& [name, backend] : backends) {
        // The 500 in this name, like the 20 items in the names below, is plain text and does not
        // follow the constants.
        benchmark::RegisterBenchmark((std::string("TextoNFe/Nota500Itens/") + name).c_str(), notaGrande, backend)
            ->Unit(benchmark::kMillisecond);
        // Yields names such as TextoNFe/Arquivo200Notas20Itens/SQLite; the count is also passed to
        // the function as its last argument.
        for (int notas : {20, 200, kNotasArquivo})
            benchmark::RegisterBenchmark(
                (std::string("TextoNFe/Arquivo") + std::to_string(notas) + "Notas20Itens/" + name).c_str(), arquivo, backend,
                notas)
                ->Unit(benchmark::kMillisecond);
    }
    // Takes the library's own options out of the command line, such as a name filter, so it must
    // precede the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The array is static and would outlive `app`; releasing the databases here closes them while
    // the application object still exists.
    for (auto& d : databases)
        d.reset();
    return 0;
}
