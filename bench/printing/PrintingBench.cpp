// The Famelo layout on 1,000 invoices of 20 items: from records in hand to ESC/P bytes and to text
// pages; and the whole path on SQLite (reading, composing, rendering, marking). A stored invoice
// layout of 200 elements over an invoice of 500 items on SQLite: loaded, read and laid out.
#include "dbpackages/StoredPackages.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/dotmatrix/EscP.h"
#include "platform/dotmatrix/TextPages.h"
#include "printing/ImpressaoLayoutNota.h"
#include "printing/LayoutsTitulosPagar.h"
#include "printing/QuadroNotaEntrada.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace kavro;
using namespace kavro::printing;

namespace {

constexpr int kNotas = 1000;
constexpr int kItens = 20;

// Builds one invoice in memory; only the invoice number and the title numbers derived from it
// change with n. Dates go in as ready text and amounts as numbers.
DadosNotaEntrada nota(int n)
{
    DadosNotaEntrada d;
    Registro c;
    c.define("NOTA_ENTRADA", 100000 + n);
    c.define("DESCRICAO_NATUREZA_OPERACAO", "Compra para industrialização");
    c.define("CODIGO_NATUREZA_OPERACAO", "1101/2101");
    c.define("RAZAO_SOCIAL_FORNECEDOR", "00004210 - Pecuária Boa Vista Ltda");
    c.define("CGC_FORNECEDOR", "11222333000181");
    c.define("DATA_EMISSAO", "05/03/2024");
    c.define("DATA_ENTRADA", "07/03/2024");
    c.define("ENDERECO_FORNECEDOR", "Rodovia BR 163 km 12");
    c.define("CEP_FORNECEDOR", "79000000");
    c.define("CIDADE_FORNECEDOR", "Campo Grande");
    c.define("FONE_FORNECEDOR", "67 3333-4444");
    c.define("UF_FORNECEDOR", "MS");
    c.define("IE_FORNECEDOR", "283112233");
    c.define("HORA_ENTRADA", "14:30:05");
    // The header figures agree with one another: 12% of 182100 is 21852, and 182100 plus 850 of
    // freight and no IPI gives 182950. They are fixed and are not the sum of the item lines below.
    c.define("BASE_CALCULO_ICMS", 182100.0);
    c.define("VALOR_ICMS", 21852.0);
    c.define("TOTAL_PRODUTOS", 182100.0);
    c.define("FRETE", 850.0);
    c.define("VALOR_IPI", 0.0);
    c.define("VALOR_TOTAL", 182950.0);
    c.define("RAZAO_SOCIAL_TRANSPORTADORA", "Transportes Estrela Ltda");
    c.define("TIPO_FRETE", 2);
    c.define("PLACA_CAMINHAO", "ABC1D23");
    c.define("CGC_TRANSPORTADORA", "22333444000155");
    c.define("ENDERECO_TRANSPORTADORA", "Av. Brasil 500");
    c.define("CIDADE_TRANSPORTADORA", "Dourados");
    c.define("UF_TRANSPORTADORA", "MS");
    c.define("IE_TRANSPORTADORA", "2829304");
    c.define("QUANTIDADE_VOLUMES", 50.0);
    c.define("ESPECIE_VOLUMES", "CABECAS");
    c.define("PESO_BRUTO", 21600.0);
    c.define("PESO_LIQUIDO", 20880.0);
    d.cabecalho = c;
    // Three instalments, numbered after the invoice: for n = 5 they are 100005/1 to 100005/3.
    for (int t = 1; t <= 3; ++t) {
        Registro r;
        r.define("NUMERO_TITULO", QStringLiteral("%1/%2").arg(100000 + n).arg(t));
        r.define("DATA_VENCIMENTO", "04/04/2024");
        r.define("VALOR", 60983.33);
        d.titulos.push_back(r);
    }
    // Quantity and price both grow with i, so the lines differ in value and printed width: item 2
    // is 21 at 3852, which gives 80892.
    for (int i = 1; i <= kItens; ++i) {
        Registro r;
        r.define("CODIGO_MATERIAL", 94000 + i);
        r.define("DESCRICAO", QStringLiteral("Boi gordo lote %1").arg(i));
        r.define("UNIDADE_ENTRADA", "CB");
        r.define("QUANTIDADE_UND", 10.5 * i);
        r.define("VALOR_UNITARIO", 3850.0 + i);
        r.define("VALOR_TOTAL", (10.5 * i) * (3850.0 + i));
        r.define("ALIQUOTA_ICMS", 12.0);
        d.itens.push_back(r);
    }
    return d;
}

// Shared body of the two in-memory benchmarks: composes the 1,000 invoices on a printer that gives
// its jobs to render, and sums the sizes that render returns. Only render differs between the
// callers.
template <typename Render>
void compoe(benchmark::State& state, Render render)
{
    std::vector<DadosNotaEntrada> notas;
    // The records are built before the loop, so filling them is not part of the measured time.
    for (int n = 0; n < kNotas; ++n)
        notas.push_back(nota(n));
    qint64 bytes = 0;
    for (auto _ : state) {
        dotmatrix::DotMatrixPrinter printer;
        // Rendering happens inside this callback, so it is timed together with the composing. It
        // captures bytes and render by reference; both outlive the printer, which lasts one
        // iteration.
        printer.setHandOver([&](const dotmatrix::DotMatrixJob& j) { bytes += render(j); });
        for (const DadosNotaEntrada& d : notas) {
            // The page is set up before the job is opened, and each invoice has its own Abrir and
            // Fechar, so invoices are not gathered into one long job.
            ajustaPagina(layoutFamelo(), printer);
            printer.Abrir();
            compoeNotaEntrada(layoutFamelo(), d, printer);
            printer.Novapagina();
            printer.Fechar();
        }
    }
    // The sum runs over all iterations, so dividing by them gives the size of one pass of 1,000
    // invoices, whatever number of iterations was chosen.
    state.counters["bytes"] = double(bytes) / double(state.iterations());
}

void BM_Famelo1000NotasEscP(benchmark::State& state)
{
    compoe(state, [](const dotmatrix::DotMatrixJob& j) { return qint64(dotmatrix::toEscP(j).size()); });
}
BENCHMARK(BM_Famelo1000NotasEscP)->Unit(benchmark::kMillisecond);

void BM_Famelo1000NotasPaginasTexto(benchmark::State& state)
{
    // Composing is the same as in the ESC/P run, so the difference in time between the two comes
    // from the rendering.
    compoe(state, [](const dotmatrix::DotMatrixJob& j) { return qint64(dotmatrix::toTextPages(j).size()); });
}
BENCHMARK(BM_Famelo1000NotasPaginasTexto)->Unit(benchmark::kMillisecond);

// Write calls (write, pwrite, ...) the process made so far, from /proc/self/io; -1 where unknown.
qint64 writeCalls()
{
    // This file exists only on Linux; elsewhere the open fails and the caller gets -1.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go because files under /proc report a size of zero, which makes a loop that
    // tests for the end of the file unreliable.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The whole path on a SQLite file: read each invoice, compose, render ESC/P, mark it printed
// (target: under 1.5 s, at most 10 writes a printed invoice).
void BM_Famelo1000NotasSqlite(benchmark::State& state)
{
    // Declared before the database handle, so it is destroyed after it and the directory outlives
    // the handle to the file inside.
    QTemporaryDir dir;
    db::Database d = db::Database::open("sqlite:" + dir.filePath("bench.sqlite"), "bench");
    db::migrate(d, db::embeddedMigrations(true));   // the demo invoice 9401 and what it refers to
    {
        // One transaction for the 19,000 inserts; otherwise SQLite would commit each one
        // separately and the preparation would take far longer. The block ends the transaction
        // before printing starts.
        db::Transaction t(d);
        for (int n = 0; n < kNotas; ++n) {
            const double chave = 500000 + n;
            db::Query q(d);
            // Copies the demo invoice under a new key, so the supplier, carrier and category it
            // refers to exist already. If invoice 9401 were absent, the SELECT would yield no row
            // and nothing would be inserted, without an error.
            q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_EMPRESA, ESPECIE, SERIE,"
                    << " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA,"
                    << " TOTAL_PRODUTOS, FRETE, VALOR_TOTAL, OBSERVACOES, SEQUENCIAL_TRANSPORTADORA)"
                    << " SELECT :K, :N, CODIGO_EMPRESA, ESPECIE, SERIE, DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR,"
                    << " CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, FRETE, VALOR_TOTAL, OBSERVACOES,"
                    << " SEQUENCIAL_TRANSPORTADORA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401";
            q.paramByName("K").setAsFloat(chave);
            q.paramByName("N").setAsFloat(n);
            q.execSql();
            for (int i = 1; i <= kItens - 2; ++i) {   // with the observation's two pieces: 20 lines
                db::Query it(d);
                it.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                         << " QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL, ICMS)"
                         << " VALUES (:I, :K, :M, :Q, 'CB', 3850, :T, 12)";
                // The invoice key times 100 leaves two digits for the item: invoice 500003, item 1
                // becomes 50000301. More than 99 items would run into the keys of the next
                // invoice.
                it.paramByName("I").setAsFloat(chave * 100 + i);
                it.paramByName("K").setAsFloat(chave);
                // Cycles through the five materials 94001 to 94005: item 1 takes 94002 and item 5
                // takes 94001.
                it.paramByName("M").setAsFloat(94001 + i % 5);
                it.paramByName("Q").setAsFloat(i);
                // Quantity i at the fixed price of 3850, so the line total agrees with its
                // factors: item 2 gives 7700.
                it.paramByName("T").setAsFloat(3850.0 * i);
                it.execSql();
            }
        }
        t.commit();
    }
    // The printing call below receives a key and no database, so the connection has to be
    // reachable by name before the loop starts.
    db::Database::setAlias("Data_Base", d);
    // A fixed clock keeps the time of the run out of the output, so the byte count can be compared
    // between runs.
    printing::setRelogioServidorImpressao([] { return QDateTime(QDate(2024, 3, 7), QTime(14, 30, 5)); });
    qint64 bytes = 0;
    // Read after the migration and the inserts, so their writes are not counted. Where the count
    // is unknown, both readings are -1 and the counter shows 0.
    const qint64 writesBefore = writeCalls();
    for (auto _ : state) {
        dotmatrix::DotMatrixPrinter printer;
        printer.Tag = 1;
        printer.setHandOver([&](const dotmatrix::DotMatrixJob& j) { bytes += dotmatrix::toEscP(j).size(); });
        // The keys are those inserted above, 500000 to 500999; the two loops have to stay in step.
        for (int n = 0; n < kNotas; ++n)
            imprime_nota_entrada_norvesa_famelo(nullptr, printer, 500000 + n);
    }
    state.counters["bytes"] = double(bytes) / double(state.iterations());
    // the jobs go to memory: what the process writes while printing is the database's (target: 10
    // a printed invoice)
    state.counters["writes_per_nota"] = double(writeCalls() - writesBefore) / double(state.iterations() * kNotas);
    db::Database::removeAlias("Data_Base");
    db::Database::close("bench");   // a repetition opens it again
}
// Printing marks the invoices, so a second iteration would start from invoices already marked. One
// iteration already averages over 1,000 of them.
BENCHMARK(BM_Famelo1000NotasSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The demo layout (NOTA FISCAL DEMONSTRAÇÃO) with texts added to its page header up to 200 elements,
// over a copy of the demo invoice 9401 with 500 items: the definition loaded and bound, the invoice
// and its items read, the pages laid out (goal: under 100 ms).
// The SQLite file of the layout bench, made once: Google Benchmark runs the function several times.
struct BaseLayoutNota {
    // Shared by the constructor, which stores the invoice, and the benchmark, which lays it out.
    static constexpr double kChave = 600000;
    // Must stay above d: members are destroyed in reverse order, so the handle goes before the
    // directory is deleted.
    QTemporaryDir dir;
    db::Database d;
    // The enlarged definition as JSON text, kept unparsed so that each iteration pays for loading
    // it.
    QByteArray texto;
    BaseLayoutNota();
};

BaseLayoutNota::BaseLayoutNota()
{
    // A connection name of its own, since the Famelo run closes the one called "bench".
    d = db::Database::open("sqlite:" + dir.filePath("layout.sqlite"), "bench_layout");
    db::migrate(d, db::embeddedMigrations(true));
    {
        db::Transaction t(d);
        db::Query q(d);
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_EMPRESA, ESPECIE, SERIE,"
                << " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA,"
                << " TOTAL_PRODUTOS, FRETE, VALOR_TOTAL, OBSERVACOES, SEQUENCIAL_TRANSPORTADORA)"
                << " SELECT :K, 7001, CODIGO_EMPRESA, ESPECIE, SERIE, DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR,"
                << " CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, FRETE, VALOR_TOTAL, OBSERVACOES,"
                << " SEQUENCIAL_TRANSPORTADORA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401";
        q.paramByName("K").setAsFloat(kChave);
        q.execSql();
        for (int i = 1; i <= 500; ++i) {
            db::Query it(d);
            it.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                     << " QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO, VALOR_TOTAL, ICMS)"
                     << " VALUES (:I, :K, :M, :Q, 'CB', 3850, :T, 12)";
            // Three digits are left for the item: the keys run from 600000001 to 600000500.
            it.paramByName("I").setAsFloat(kChave * 1000 + i);
            it.paramByName("K").setAsFloat(kChave);
            it.paramByName("M").setAsFloat(94001 + i % 5);
            it.paramByName("Q").setAsFloat(i);
            it.paramByName("T").setAsFloat(3850.0 * i);
            it.execSql();
        }
        t.commit();
    }
    // Set once and kept for as long as the benchmark may run. The Famelo run removes this same
    // alias when it ends, so it has to come before this constructor.
    db::Database::setAlias("Data_Base", d);
    // The ordered variant keeps the keys in the order of the stored text, so the definition
    // written back differs only by the added elements and the layout of the JSON.
    nlohmann::ordered_json definicao = nlohmann::ordered_json::parse(definicaoLayoutNota("NOTA FISCAL DEMONSTRAÇÃO").toStdString());
    int elementos = 0;
    // Counts the elements of all bands, since the target of 200 is for the whole layout and not
    // for the header alone.
    for (const auto& band : definicao["bands"])
        elementos += int(band["elements"].size());
    // A reference into the definition: a copy here would leave the saved text without the added
    // elements.
    auto& cabecalho = definicao["bands"][0]["elements"];
    // Eight positions side by side, 21 apart, all at height 43: text 9 lands at 21 on top of text
    // 1. A definition that already has 200 elements gets none. The nested pairs with a text key
    // become a JSON object, while the four numbers of rect stay an array.
    for (int i = 0; elementos < 200; ++i, ++elementos)
        cabecalho.push_back({{"type", "text"}, {"rect", {(i % 8) * 21.0, 43.0, 20, 1}}, {"text", "Texto " + std::to_string(i)}});
    texto = QByteArray::fromStdString(definicao.dump(2));
}

void BM_LayoutNota200Elementos500ItensSqlite(benchmark::State& state)
{
    // Built on the first call and reused by the later ones, outside the timed loop.
    static BaseLayoutNota base;
    for (auto _ : state) {
        // Loading, reading and laying out all happen in this one call, so the time cannot be split
        // between them.
        const report::Document doc = documentoLayoutNota(base.texto, BaseLayoutNota::kChave);
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_LayoutNota200Elementos500ItensSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is created, so it has to be set first. It replaces
    // a value from the environment, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Code that formats with the default locale gets Brazilian separators whatever the machine is
    // set to, so the text has the same width everywhere.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
