// The payable-title list over 100,000 titles (10,000 open) with 200,000 payments: a search by key
// (target on SQLite: under 50 ms) and the default list, "Abertos" (target on SQLite: under 1 s),
// each opened as the list form opens it, with its calculated values.
//
//   kavro_titulos_pagar_bench                                 SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_titulos_pagar_bench   SQLite and PostgreSQL
#include "BancosBench.h"
#include "TestDatabase.h"

#include "payables/ListaTitulosPagar.h"
#include "payables/RegrasTituloPagar.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/UpdateSQL.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;
using namespace kavro::db;

namespace {

// Times opening the payables list, once for a single key and once for the open titles. base fills
// a database on first use with set-based inserts over a series of numbers; serie, deSerie and dia
// supply the parts of the SQL that differ between SQLite and PostgreSQL. abreLista then lets
// montaListaTitulosPagar build the query, binds the filters, opens it and checks the row count.
// The query finds its database through the alias that base registers, so base has to run first.
constexpr int kTitulos = 100000;
// Bound to the seeding, which leaves every tenth title open: it must stay a tenth of kTitulos, or
// the row check of the default list fails.
constexpr int kAbertos = 10000;
// Two payments for each title, as the seeding goes round the titles twice.
constexpr int kPagamentos = 200000;

// Stands in for the list form: questions get fixed answers, and requests to move the focus or
// disable fields do nothing, so no widget work enters the time.
class EstadoBench : public payables::IEstadoTituloPagar {
public:
    // A member because contextoNota returns a reference to it.
    payables::ContextoNotaEntrada nota;
    double empresaEscolhida() override { return 0; }
    QString origemLista() const override { return QStringLiteral("T"); }
    const payables::ContextoNotaEntrada& contextoNota() const override { return nota; }
    int linhasCustoTitulo() override { return 0; }
    bool adiantamentoFornecedor() const override { return false; }
    void focaDataDesconto() override {}
    void focaCodigoEspecie() override {}
    void desabilitaDataEmissao() override {}
    void restringeOrigens(bool, bool) override {}
    void desabilitaOrigemAvulso() override {}
    void geraCustoTituloPagar() override {}
    void bloqueiaEmpresa() override {}
    void mostraOrdemVenda(const QString&) override {}
};

std::unique_ptr<test::TestDatabase> bases[2];

// On SQLite, the recursive prefix that yields s(i) with i from 1 to n; on PostgreSQL nothing,
// because deSerie supplies the whole series there. Both must be called with the same n.
QString serie(Backend b, int n)
{
    return b == Backend::SQLite ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(n)
                                : QString();
}
// The tail that closes the SELECT. Either way the number is called i, so one select list serves
// both backends.
QString deSerie(Backend b, int n)
{
    return b == Backend::SQLite ? QStringLiteral(" FROM s") : QStringLiteral(" FROM generate_series(1, %1) i").arg(n);
}
// Today's date moved by a number of days, where dias is an SQL expression and not a value. The
// parentheses keep an expression such as -(i % 300) whole before the text or the cast is applied;
// for i = 305 it gives five days ago.
QString dia(Backend b, const QString& dias)
{
    return b == Backend::SQLite ? QStringLiteral("date('now', 'localtime', (%1) || ' days')").arg(dias)
                                : QStringLiteral("(CURRENT_DATE + (%1)::int)").arg(dias);
}

test::TestDatabase& base(Backend b)
{
    // One slot for each backend, so both benchmarks of a backend share one filled database.
    auto& slot = bases[b == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(b);
    const Database& db = slot->db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    // The rows below give this user company 1, the title kind and the right to view titles, which
    // ties the session to the seeded titles.
    db.session().userName = QStringLiteral("JOAO");
    db.session().company = 1;
    const auto exec = [&](const QString& sql) {
        Query q(db);
        q.sql() << sql;
        q.execSql();
    };
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Matriz', 1)");
    exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 1)");
    exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'REAL')");
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, MOEDA_NACIONAL) VALUES (1, 1)");
    exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')");
    exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (1, 'JOAO')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Frigorífico')");
    // The bulk inserts go through execNative, so they name the tables as the given backend stores
    // them.
    const QString titulos = physicalName("KAVRO_FIN", "TITULO_PAGAR", b);
    const QString pagamentos = physicalName("KAVRO_FIN", "PAGAMENTO_TITULO", b);
    // every tenth title open, due from today on; the others settled
    db.execNative(serie(b, kTitulos) +
                  QStringLiteral("INSERT INTO %1 (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
                                 " numero_titulo, valor, data_emissao, data_vencimento, data_vencimento_original, data_baixa, origem,"
                                 " sequencial_especie_titulo, codigo_indice, tipo_desconto, usuario_criacao)"
                                 " SELECT i, 1, 1, 10, 'T' || i, 100 + (i %% 900), %2, %3, %3,"
                                 " CASE WHEN i %% 10 = 0 THEN NULL ELSE %2 END, 'D', 1, 1, 'P', 'JOAO'")
                      .arg(titulos, dia(b, QStringLiteral("-(i % 300)")), dia(b, QStringLiteral("i % 60")))
                      .replace(QStringLiteral("%%"), QStringLiteral("%")) +
                  deSerie(b, kTitulos));
    // Payment i goes to title 1 + (i - 1) % 100000, so title 12340 gets payments 12340 and 112340.
    // The doubled percent signs pass through arg untouched and become SQL's modulo in the replace.
    db.execNative(serie(b, kPagamentos) +
                  QStringLiteral("INSERT INTO %1 (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor_bruto, valor_liquido)"
                                 " SELECT i, 1 + ((i - 1) %% %2), %3, 10, 10")
                      .arg(pagamentos)
                      .arg(kTitulos)
                      .arg(dia(b, QStringLiteral("-(i % 30)")))
                      .replace(QStringLiteral("%%"), QStringLiteral("%")) +
                  deSerie(b, kPagamentos));
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// A chave of 0 asks for the default list; another value searches for that one title. esperados is
// the row count the seeded data must give.
void abreLista(benchmark::State& state, Backend b, double chave, int esperados)
{
    // Called for its effect: the first call fills the database and sets the alias, before the
    // clock starts.
    base(b);
    for (auto _ : state) {
        // Query, update object, values and state are made anew in each iteration, so the time
        // covers building the list as well as opening it.
        Query q(QStringLiteral("Data_Base"));
        UpdateSQL upd;
        payables::ValoresListaTitulos valores;
        EstadoBench estado;
        payables::montaListaTitulosPagar(q, upd, valores, estado);
        q.paramByName(QStringLiteral("chave")).setAsFloat(chave);
        q.paramByName(QStringLiteral("empresa")).setAsFloat(0);
        q.paramByName(QStringLiteral("aberto")).setAsString(QStringLiteral("S"));
        // The default list takes open titles only. A key search switches all three flags to S, so
        // the title is not left out because of its state.
        q.paramByName(QStringLiteral("liquidado")).setAsString(chave == 0 ? QStringLiteral("N") : QStringLiteral("S"));
        q.paramByName(QStringLiteral("vencido")).setAsString(chave == 0 ? QStringLiteral("N") : QStringLiteral("S"));
        q.open();
        // Reports an error when the filters let through more or fewer rows than seeded, so a wrong
        // list cannot pass as a fast one.
        if (q.recordCount() != esperados)
            state.SkipWithError("unexpected row count");
    }
}

// The name is copied into a string at once, but the backend is captured by value, as the function
// runs only after registration.
void registra(Backend b, const char* nome)
{
    // 12340 is divisible by 10, so the key search lands on one of the open titles.
    benchmark::RegisterBenchmark((std::string("BM_TitleKeySearch/") + nome).c_str(),
                                 [b](benchmark::State& s) { abreLista(s, b, 12340, 1); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_TitleListOpen/") + nome).c_str(),
                                 [b](benchmark::State& s) { abreLista(s, b, 0, kAbertos); })
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registra(Backend::SQLite, "SQLite");
    // Without this variable only the SQLite pair is registered.
    if (!qEnvironmentVariableIsEmpty("KAVRO_TEST_DB"))
        registra(Backend::PostgreSQL, "PostgreSQL");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Drops the databases while the application object still exists, not during static destruction
    // after main.
    bases[0].reset();
    bases[1].reset();
    return 0;
}
