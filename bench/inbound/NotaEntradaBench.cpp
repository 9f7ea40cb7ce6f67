// The inbound-invoice workspace over 100,000 invoices of three years with their manifestation events:
// the list of the default filter (the last 60 days, the open situations) and a search by access key
// with "=", as the browse form runs them (Localiza: the statement, the per-row texts, the grid).
//
//   kavro_inbound_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_inbound_bench   SQLite and PostgreSQL
//
// Targets on SQLite: the key search under 50 ms, the 60-day list under 500 ms.
#include "BrowseFormBench.h"
#include "TestDatabase.h"

#include "framework/widgets/FramedForm.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;
using namespace kavro::db;

namespace {

// Upper bound of the generated series: i runs from 1 to kNotas and serves as id, document number
// and tail of the access key, so keys never repeat.
constexpr int kNotas = 100000;
// Invoices per entry day come to about 91 (100000 / 1095). Since 1095 is a multiple of 3 but odd,
// an entry day always falls to one supplier, while its invoices still run through all eight
// situations.
constexpr int kDias = 1095;

std::unique_ptr<test::TestDatabase> databases[2];

// The rows the generated invoices point at. Companies 1 and 2, category 1 and suppliers 101 to 103
// must stay in step with the expressions 1 + i % 2, the constant 1 and 101 + i % 3 in preenche.
// BENCH is tied to both companies.
const char* const kBase[] = {
    "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'PLANTA UM', '11222333000181', 'SP')",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'PLANTA DOIS', '11222333000262', 'MS')",
    "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BENCH', 1)",
    "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BENCH', 2)",
    "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_PARAMETROS (CODIGO_EMPRESA, UTILIZA_CONSOLE_DIVERGENCIA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (1, '55', 'NF-E', 1)",
    "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (1, 'COMPRA', 1)",
    "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (1, 'FORNECEDOR', 'J')",
    "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (101, 'FORNECEDOR A', '22333444000181', 'MS', 1)",
    "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (102, 'FORNECEDOR B', '33444555000181', 'SP', 1)",
    "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (103, 'FORNECEDOR C', '55666777000181', 'PR', 1)",
};

// Invoice i: company 1 or 2, one of eight situations, entered (i mod 1095) days ago, key of 44 digits
// ending in i; events: awareness for two keys in three, then a confirmation for one in six.
void preenche(const Database& db, Backend backend)
{
    // A new Query for each statement, because sql() << appends: a shared one would pile the
    // statements up in one text.
    for (const char* s : kBase) {
        Query q(db);
        q.sql() << s;
        q.execSql();
    }
    // The bulk inserts below are native SQL in each backend's own dialect, so they need the table
    // name as that backend holds it.
    const QString nota = physicalName("KAVRO_MAT", "NOTA_ENTRADA", backend);
    const QString hist = physicalName("KAVRO_NFE", "HISTORICO_MANIFESTO", backend);
    if (backend == Backend::SQLite) {
        // The recursive n counts from 1 and stops at kNotas. Traced for i = 1000: company 1,
        // situation 'A' (1000 % 8 = 0), supplier 102, entered 1000 days ago, total 1500, not
        // imported. Because situation and company both hang on i, company 1 gets only A, D, L and
        // R, and company 2 only V, O, C and F. 'localtime' is needed since SQLite's 'now' is UTC
        // and could otherwise land on another day.
        db.execNative(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO %2 (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SITUACAO, "
                              "ORIGEM, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_EMISSAO, DATA_ENTRADA, "
                              "CHAVE_ACESSO_NFE, VALOR_TOTAL, IMPORTADA) "
                              "SELECT i, 1 + i % 2, i, '1', 'NFE', substr('AVDOLCRF', 1 + i % 8, 1), 'M', 101 + i % 3, 1, "
                              "date('now', 'localtime', '-' || (i % %3) || ' days'), date('now', 'localtime', '-' || (i % %3) || ' days'), "
                              "printf('%044d', i), i * 1.5, i % 2 FROM n")
                          .arg(kNotas)
                          .arg(nota)
                          .arg(kDias));
    } else {
        // The same rows by generate_series; keep both SELECT lists equal, or the two backends time
        // different data. lpad gives the same 44-digit text as printf above, and CURRENT_DATE less
        // an integer is a date.
        db.execNative(QString("INSERT INTO %2 (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SITUACAO, "
                              "ORIGEM, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_EMISSAO, DATA_ENTRADA, "
                              "CHAVE_ACESSO_NFE, VALOR_TOTAL, IMPORTADA) "
                              "SELECT i, 1 + i % 2, i, '1', 'NFE', substr('AVDOLCRF', 1 + i % 8, 1), 'M', 101 + i % 3, 1, "
                              "CURRENT_DATE - (i % %3), CURRENT_DATE - (i % %3), lpad(i::text, 44, '0'), i * 1.5, i % 2 "
                              "FROM generate_series(1, %1) i")
                          .arg(kNotas)
                          .arg(nota)
                          .arg(kDias));
    }
    // Goes in before the '1' events. A remainder of 1 by 6 is also a remainder of 1 by 3, so each
    // key with a '1' already has its '2': invoice 7 gets both, 8 only the '2', 9 neither.
    db.execNative(QString("INSERT INTO %1 (CHAVE_ACESSO, EVENTO, USUARIO) SELECT CHAVE_ACESSO_NFE, '2', 'BENCH' FROM %2 "
                          "WHERE SEQUENCIAL_NOTA_ENTRADA % 3 <> 0 ORDER BY SEQUENCIAL_NOTA_ENTRADA")
                      .arg(hist, nota));
    db.execNative(QString("INSERT INTO %1 (CHAVE_ACESSO, EVENTO, USUARIO) SELECT CHAVE_ACESSO_NFE, '1', 'BENCH' FROM %2 "
                          "WHERE SEQUENCIAL_NOTA_ENTRADA % 6 = 1 ORDER BY SEQUENCIAL_NOTA_ENTRADA")
                      .arg(hist, nota));
    // Comes after the load, so the planner's statistics describe the full tables; both backends
    // accept the statement as it is.
    db.execNative("ANALYZE");
}

// The browse form shown on the database of the backend (made once).
inbound::TF_Nota_Entrada_Novo& formDe(Backend backend)
{
    return *bench::ambienteNotaEntrada(backend, preenche).form;
}

void lista60Dias(benchmark::State& state, Backend backend)
{
    // Tested before formDe, so that without a PostgreSQL server nothing tries to build its form;
    // the run is reported as skipped with an error instead of as a time.
    if (backend == Backend::PostgreSQL && !test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    inbound::TF_Nota_Entrada_Novo& f = formDe(backend);
    // The alias is shared by the whole process and both backends run in it, so each bench points
    // it at its own database before the form searches. Slot 0 is SQLite, slot 1 PostgreSQL.
    Database::setAlias(QStringLiteral("Data_Base"), bench::ambientesNotaEntrada[backend == Backend::SQLite ? 0 : 1].banco->db());
    // The form is shared with pesquisaPorChave, so the search field and text are set here rather
    // than taken as found; an empty text leaves the narrowing to the default filter.
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::Documento));
    f.Word_Search->clear();
    int linhas = 0;
    for (auto _ : state) {
        f.btnLocalizaClick(f.btnLocaliza);
        linhas = f.Q_Nota_Entrada.recordCount();
    }
    state.counters["linhas"] = linhas;
    // An empty list would give a fine time for no work, so it counts as a failure.
    if (linhas == 0)
        state.SkipWithError("the list is empty");
}

void pesquisaPorChave(benchmark::State& state, Backend backend)
{
    if (backend == Backend::PostgreSQL && !test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    inbound::TF_Nota_Entrada_Novo& f = formDe(backend);
    Database::setAlias(QStringLiteral("Data_Base"), bench::ambientesNotaEntrada[backend == Backend::SQLite ? 0 : 1].banco->db());
    // The key set below is 77778 padded to 44 digits with a blank after every four, ending in
    // "0007 7778 ". The table holds it without blanks, so "=" can match only once the form has
    // taken them out.
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::ChaveAcesso));
    // Looked up by its text, so the order of the operators in the combo does not matter.
    f.ComboOperador->setCurrentIndex(f.ComboOperador->findText(QStringLiteral("=")));
    // an invoice of company 1 entered 9 months ago (outside the period), typed as the user reads it
    f.Word_Search->setText(QString::number(77778).rightJustified(44, u'0').replace(QRegularExpression("(\\d{4})"), "\\1 "));
    int linhas = 0;
    for (auto _ : state) {
        f.btnLocalizaClick(f.btnLocaliza);
        linhas = f.Q_Nota_Entrada.recordCount();
    }
    // Leaves the shared form without a key for the bench that runs next.
    f.Word_Search->clear();
    if (linhas != 1)
        state.SkipWithError("the key did not find its invoice");
}

} // namespace

// The macros register at static initialization, before main. The PostgreSQL pair is always
// registered and decides inside the function whether it can run.
BENCHMARK_CAPTURE(lista60Dias, sqlite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pesquisaPorChave, sqlite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lista60Dias, postgresql, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pesquisaPorChave, postgresql, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::executaBenchmarksNotaEntrada(argc, argv);
}
