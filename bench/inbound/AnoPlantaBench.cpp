// A plant's year on PostgreSQL, the backend of several workstations: n inbound invoices of five
// companies entered over the last 365 days, ten items and a payable title each, their manifestation
// events, and n sales titles. At each size the browse form's 60-day list and key search, the import
// of an NF-e of 500 items, the close of an invoice in the editor and the run over 10,000 stored slips,
// as the other benchmarks and the editor's tests run them.
// The database grows from one size to the next (set-based statements) and is analysed after each
// load, as a database in use is.
//
//   KAVRO_TEST_DB=postgresql://... kavro_ano_planta_bench
//   KAVRO_ANO_NOTAS=10000,100000 ...   other sizes (default 100000,1000000)
//
// Nothing runs on SQLite. Goal: the list and the key search at most 1.5x slower for 10x the invoices.
#include "BrowseFormBench.h"
#include "TestDatabase.h"
#include "geracaoboletos/BoletosArmazenados.h"
#include "xmlimport/Importacao500Itens.h"

#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

// Invoices 1 to kAbertas are the ones not closed yet, entered in the last 60 days; every other one is
// closed (one in forty cancelled) and entered on any day of the year. So the 60-day list shows the
// same open invoices at every size, among ever more closed ones.
constexpr int kAbertas = 10000;
constexpr int kTitulosBoletos = 10000;
// A closed invoice of company 1 entered 270 days ago, at every size.
constexpr int kNotaPesquisada = 270 + 365 * 28;
// An open invoice ("A") of company 1, entered 25 days ago, number 25.
constexpr int kNotaFechada = 25;

int notasCarregadas = 0;

const char* const kBase[] = {
    "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)"
    " VALUES (1, 'PLANTA UM', '44555666000199', 'RUA A', '10', 'CENTRO', 'GOIANIA', 'GO', '74000000')",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'PLANTA DOIS', '44555666000262', 'MS')",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (3, 'PLANTA TRES', '44555666000343', 'MT')",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (4, 'PLANTA QUATRO', '44555666000424', 'SP')",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (5, 'PLANTA CINCO', '44555666000505', 'PR')",
    "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT 'BENCH', CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA",
    "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_PARAMETROS (CODIGO_EMPRESA, UTILIZA_CONSOLE_DIVERGENCIA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (1, '55', 'NF-E', 1)",
    "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (3, '01', 'NF 1/1A', 0)",
    "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (1, 'COMPRA DE GADO', 1)",
    "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (2, 'COMPRA DE INSUMOS', 1)",
    "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (3, 'EMBALAGENS', 1)",
    "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (1, 'FORNECEDOR', 'J')",
    "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('MS', 'MATO GROSSO DO SUL', 50)",
    "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('SP', 'SAO PAULO', 35)",
};

// The invoices' suppliers 101 to 300, the warehouses; the invoices' sequences past any key the load writes.
const char* const kBaseNativa[] = {
    "INSERT INTO kavro_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade)"
    " SELECT f, 'FORNECEDOR ' || f, lpad((22333444 + f)::text, 8, '0') || '000181', 'MS', 1 FROM generate_series(101, 300) f",
    // a warehouse of each other company, holding every material
    "INSERT INTO kavro_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) SELECT e, 'CENTRAL ' || e, e FROM generate_series(2, 5) e",
    "INSERT INTO kavro_mat.estoque (codigo_material, codigo_almoxarifado) SELECT m, a FROM generate_series(1, 500) m, generate_series(2, 5) a",
    "SELECT setval('kavro_mat.sq_nota_entrada', 100000000)",
    "SELECT setval('kavro_mat.sq_item_entrada', 100000000)",
    "SELECT setval('kavro_fin.sq_titulo_pagar', 100000000)",
};

void preencheBase(const Database& db, Backend)
{
    inTransaction(db, [&] {
        for (const char* s : kBase)
            bench::executaSqlBench(db, QString::fromUtf8(s));
        bench::insereMundoImportacao500(db);
        bench::insereCobrancaBoletos(db);
    });
    for (const char* s : kBaseNativa)
        db.execNative(QString::fromUtf8(s));
}

// Invoices, items, titles, events and sales titles of keys de + 1 to ate.
const char* const kAno[] = {
    "INSERT INTO kavro_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, especie, situacao, origem,"
    " codigo_fornecedor, sequencial_categoria_entrada, id_modelo_documento_efd, data_emissao, data_entrada, chave_acesso_nfe,"
    " total_produtos, valor_total, importada, sequencial_titulo_pagar)"
    " SELECT i, 1 + i % 5, i, '1', 'NFE',"
    " CASE WHEN i <= %3 THEN substr('AVDOL', 1 + (i / 5) % 5, 1) WHEN i % 40 = 0 THEN 'C' ELSE 'F' END,"
    " 'M', 101 + i % 200, 1 + i % 3, 1, d - 1, d, lpad(i::text, 44, '0'), 2550, 2550, i % 2, i"
    " FROM (SELECT i, CURRENT_DATE - CASE WHEN i <= %3 THEN i % 60 ELSE i % 365 END AS d FROM generate_series(%1 + 1, %2) i) s",
    "INSERT INTO kavro_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado,"
    " quantidade, quantidade_und, valor_unitario, valor_total)"
    " SELECT s, (s + 9) / 10, 1 + s % 500, 1 + ((s + 9) / 10) % 5, 10, 10, 25.5, 255 FROM generate_series(%1 * 10 + 1, %2 * 10) s",
    // the invoices' titles are of materials, one in two thousand an advance and one a contract's
    "INSERT INTO kavro_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, numero_titulo, valor, data_emissao,"
    " data_vencimento, sequencial_nota_entrada, origem)"
    " SELECT sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada || '/1', valor_total, data_entrada,"
    " data_entrada + 30, sequencial_nota_entrada,"
    " CASE sequencial_nota_entrada % 2000 WHEN 0 THEN 'A' WHEN 1000 THEN 'T' ELSE 'M' END FROM kavro_mat.nota_entrada WHERE sequencial_nota_entrada > %1 AND sequencial_nota_entrada <= %2",
    // awareness of two keys in three, then a confirmation of one in six
    "INSERT INTO kavro_nfe.historico_manifesto (chave_acesso, evento, usuario) SELECT lpad(i::text, 44, '0'), '2', 'BENCH'"
    " FROM generate_series(%1 + 1, %2) i WHERE i % 3 <> 0 ORDER BY i",
    "INSERT INTO kavro_nfe.historico_manifesto (chave_acesso, evento, usuario) SELECT lpad(i::text, 44, '0'), '1', 'BENCH'"
    " FROM generate_series(%1 + 1, %2) i WHERE i % 6 = 1 ORDER BY i",
    // the sales titles: the first 10,000 of company 1, due on the slip run's month
    "INSERT INTO kavro_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa)"
    " SELECT i, i, CASE WHEN i <= 10000 THEN 1 ELSE 1 + i % 5 END FROM generate_series(%1 + 1, %2) i",
    "INSERT INTO kavro_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente, numero_titulo,"
    " data_emissao, data_vencimento, valor, multa, mora_diaria, codigo_banco, id_especie_cobranca)"
    " SELECT sequencial_nota_saida, codigo_empresa, codigo_empresa, 1, 'T', DATE '2025-02-10' - (sequencial_nota_saida % 365)::int,"
    " DATE '2025-03-10' - (sequencial_nota_saida % 365)::int, 100 + sequencial_nota_saida % 900, 2, 0.5, 237, 1"
    " FROM kavro_mat.nota_saida WHERE sequencial_nota_saida > %1 AND sequencial_nota_saida <= %2",
    "INSERT INTO kavro_fin.relacionamento_titulo_receber (id_relacionamento_titulo_rec, sequencial_titulo_receber, sequencial_pedido,"
    " sequencial_nota_saida) SELECT i, i, 0, i FROM generate_series(%1 + 1, %2) i",
};

// The database of `notas` invoices, grown from what it holds, its statistics gathered; false on SQLite
// or without a server.
bool anoCom(benchmark::State& state, int notas)
{
    if (!test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return false;
    }
    bench::AmbienteNotaEntrada& a = bench::ambienteNotaEntrada(Backend::PostgreSQL, preencheBase);
    const Database& db = a.banco->db();
    if (notasCarregadas < notas) {
        for (const char* s : kAno)
            db.execNative(QString::fromUtf8(s)
                              .replace(QLatin1String("%1"), QString::number(notasCarregadas))
                              .replace(QLatin1String("%2"), QString::number(notas))
                              .replace(QLatin1String("%3"), QString::number(kAbertas)));
        notasCarregadas = notas;
        db.execNative(QStringLiteral("VACUUM ANALYZE"));
    }
    return true;
}

// The CPU time of the server's process that serves the connection (the server of the benchmark runs
// on this machine), in milliseconds; 0 where it cannot be read.
double cpuServidorMs(const Database& db)
{
    static qint64 pid = 0;
    if (pid == 0) {
        Query q(db);
        q.sql() << "SELECT pg_backend_pid() PID";
        q.open();
        pid = q.fieldByName(QStringLiteral("PID")).asInteger();
    }
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = f.readAll();
    // the fields after the command's name in parentheses: utime and stime are the 12th and 13th
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The server's CPU an iteration, from the reading before the loop.
void contaCpuServidor(benchmark::State& state, const Database& db, double antes)
{
    if (state.iterations() > 0)
        state.counters["cpu_servidor_ms"] = (cpuServidorMs(db) - antes) / double(state.iterations());
}

inbound::TF_Nota_Entrada_Novo& form() { return *bench::ambientesNotaEntrada[1].form; }
const Database& banco() { return bench::ambientesNotaEntrada[1].banco->db(); }

// "Localizar" clicked at each iteration, with the server's CPU; answers the rows of the last list.
int localiza(benchmark::State& state, inbound::TF_Nota_Entrada_Novo& f)
{
    int linhas = 0;
    const double servidor = cpuServidorMs(banco());
    for (auto _ : state) {
        f.btnLocalizaClick(f.btnLocaliza);
        linhas = f.Q_Nota_Entrada.recordCount();
    }
    contaCpuServidor(state, banco(), servidor);
    return linhas;
}

void lista60Dias(benchmark::State& state, int notas)
{
    if (!anoCom(state, notas))
        return;
    inbound::TF_Nota_Entrada_Novo& f = form();
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::Documento));
    f.Word_Search->clear();
    const int linhas = localiza(state, f);
    state.counters["linhas"] = linhas;
    if (linhas == 0)
        state.SkipWithError("the list is empty");
}

// The search by the key typed as the user reads it, in groups of four digits.
void digitaChave(inbound::TF_Nota_Entrada_Novo& f, QString chave)
{
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::ChaveAcesso));
    f.ComboOperador->setCurrentIndex(f.ComboOperador->findText(QStringLiteral("=")));
    f.Word_Search->setText(chave.replace(QRegularExpression("(\\d{4})"), "\\1 "));
}

QString chaveDaCarga(int nota) { return QString::number(nota).rightJustified(44, u'0'); }

void pesquisaPorChave(benchmark::State& state, int notas)
{
    if (!anoCom(state, notas))
        return;
    inbound::TF_Nota_Entrada_Novo& f = form();
    digitaChave(f, chaveDaCarga(kNotaPesquisada));
    const int linhas = localiza(state, f);
    f.Word_Search->clear();
    if (linhas != 1)
        state.SkipWithError("the key did not find its invoice");
}

// The imported invoice taken away again: its children and itself (the year's rows stay).
void removeImportada(const Database& db)
{
    inTransaction(db, [&] {
        for (const char* t : {"KAVRO_MAT.ITEM_ENTRADA", "KAVRO_FIN.TITULO_PAGAR", "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.NOTA_ENTRADA"}) {
            Query q(db);
            q.sql() << QStringLiteral("DELETE FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA IN (SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM"
                                      " KAVRO_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = :CHAVE)")
                           .arg(QLatin1String(t));
            q.paramByName("CHAVE").setAsString(QLatin1String(bench::kChaveMapeamento));
            q.execSql();
        }
    });
}

void importacao500Itens(benchmark::State& state, int notas)
{
    if (!anoCom(state, notas))
        return;
    const Database& db = banco();
    ui::ScopedScriptedDialogs dialogos;
    const QString xml = bench::nfeMapeamento500();
    double servidor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double antes = cpuServidorMs(db);
        state.ResumeTiming();
        const std::string falha = bench::importaNFe500(xml, dialogos);
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
        state.PauseTiming();
        servidor += cpuServidorMs(db) - antes;
        removeImportada(db);
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        state.counters["cpu_servidor_ms"] = servidor / double(state.iterations());
}

// The invoice made a paper one (model 01, no key): the close checks an NF-e's key against the
// issuer, the month and the number, which the load's keys do not carry.
void notaEmPapel(const Database& db, int nota)
{
    Query q(db);
    q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 3, CHAVE_ACESSO_NFE = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
    q.paramByName("N").setAsFloat(nota);
    q.execSql();
}

QString situacao(const Database& db, int nota)
{
    Query q(db);
    q.sql() << "SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
    q.paramByName("N").setAsFloat(nota);
    q.open();
    return q.fieldByName(QStringLiteral("SITUACAO")).asString();
}

// "&Fechar Nota" in the editor on an open invoice of company 1 with its ten items and its title, found
// by its number; the reopen after each close is not timed.
void fechamento(benchmark::State& state, int notas)
{
    if (!anoCom(state, notas))
        return;
    const Database& db = banco();
    inbound::TF_Nota_Entrada_Novo& f = form();
    // the close and the reopen say what they did
    ui::ScopedScriptedDialogs dialogos;
    notaEmPapel(db, kNotaFechada);
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::Documento));
    f.ComboOperador->setCurrentIndex(f.ComboOperador->findText(QStringLiteral("=")));
    f.Word_Search->setText(QString::number(kNotaFechada));
    f.btnLocalizaClick(f.btnLocaliza);
    if (f.Q_Nota_Entrada.recordCount() != 1) {
        state.SkipWithError("the number did not find the invoice to close");
        return;
    }
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = *inbound::F_Nota_Entrada_Detalhe_Novo;
    e.MainTable = &f.Q_Nota_Entrada;
    e.FormShow(&e);
    e.auxT = 1;
    e.numero_antigo = f.Q_Nota_Entrada.fieldByName(QStringLiteral("NOTA_ENTRADA")).asFloat();
    for (const inbound::DatasetFilhoNota& filho : e.datasetsFilhos())
        inbound::TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(filho, kNotaFechada);
    e.Altera();
    const double servidor = cpuServidorMs(db);
    double reabertura = 0;
    std::string falha;
    for (auto _ : state) {
        e.b_conferir_nota->click();
        state.PauseTiming();
        if (const QString agora = situacao(db, kNotaFechada); agora != QLatin1String("F")) {
            falha = ("the invoice was not closed (" + agora + ", close " + QString::number(state.iterations()) + "): " + dialogos.texts().join(QStringLiteral(" | ")))
                        .toStdString();
            state.SkipWithError(falha.c_str());
            break;
        }
        const double antes = cpuServidorMs(db);
        e.b_conferir_nota->click();
        reabertura += cpuServidorMs(db) - antes;
        if (situacao(db, kNotaFechada) != QLatin1String("A")) {
            state.SkipWithError("the invoice was not reopened");
            break;
        }
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        state.counters["cpu_servidor_ms"] = (cpuServidorMs(db) - servidor - reabertura) / double(state.iterations());
    if (f.Q_Nota_Entrada.editing())
        f.Q_Nota_Entrada.cancel();
    f.Word_Search->clear();
}

void armazenados10000(benchmark::State& state, int notas)
{
    if (!anoCom(state, notas))
        return;
    const Database& db = banco();
    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    bench::notasGeracao(db, kTitulosBoletos);
    bench::gravaBoletosArmazenados(db, kTitulosBoletos);
    const double servidor = cpuServidorMs(db);
    for (auto _ : state) {
        if (const char* falha = bench::geraBoletosArmazenados(state); *falha)
            state.SkipWithError(falha);
    }
    contaCpuServidor(state, db, servidor);
    if (!desktop.printed.isEmpty())
        state.SkipWithError("merged while invoicing");
    state.counters["titles"] = kTitulosBoletos;
}

std::vector<int> tamanhos()
{
    std::vector<int> n;
    const QString valor = qEnvironmentVariable("KAVRO_ANO_NOTAS", QStringLiteral("100000,1000000"));
    for (const QString& t : valor.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int v = t.trimmed().toInt(); v > kNotaPesquisada && (n.empty() || v > n.back()))
            n.push_back(v);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    for (const int n : tamanhos()) {
        const std::string s = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("AnoPlanta/lista60Dias" + s).c_str(), lista60Dias, n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AnoPlanta/pesquisaPorChave" + s).c_str(), pesquisaPorChave, n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AnoPlanta/Importacao500Itens" + s).c_str(), importacao500Itens, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("AnoPlanta/fechamento" + s).c_str(), fechamento, n)->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark(("AnoPlanta/armazenados10000" + s).c_str(), armazenados10000, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    return bench::executaBenchmarksNotaEntrada(argc, argv);
}
