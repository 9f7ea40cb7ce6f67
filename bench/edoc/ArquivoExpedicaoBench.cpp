// The expedition file of one NF-e with 2,000 shipped boxes and a layout of 20 fields (numbers with a
// decimal comma, dates re-written, texts fitted to their width, a fixed text), written in the fixed
// format, queued for one billing address and deleted.
//
//   kavro_arquivo_expedicao_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_arquivo_expedicao_bench   SQLite and PostgreSQL
//
// Target: under 1 s on SQLite.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "expedicao/ArquivoExpedicaoEdoc.h"
#include "integrations/FilaNotificacao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;

namespace {

// Measures how long one expedition file takes from the box rows to the queued attachment. The
// shared main receives the database slots and the function that fills a database; the benchmark
// picks a slot by its argument and relies on the rows being there. It then installs the alias and
// the notification setup, reads the layout's fields once, and times the generation alone. Errors
// arrive through a message callback and are examined after the loop, and the global setup is
// undone at the end.
constexpr int kCaixasExpedicao = 2000;

std::unique_ptr<test::TestDatabase> bancosExpedicao[2];

void criaExpedicaoBench(const db::Database& db)
{
    // One transaction spans the whole fixture, so the 2,000 box inserts do not pay for a commit
    // each; the commit has to stay the last step.
    db::Transaction t(db);
    // Values travel as QVariant because the statements mix numbers, texts and dates; binding a
    // QDate also avoids a date literal that differs between backends.
    auto exec = [&](const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores = {}) {
        db::Query q(db);
        q.sql() << sql;
        for (const auto& [nome, valor] : valores)
            q.paramByName(QString::fromLatin1(nome)).setValue(valor);
        q.execSql();
    };
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE) VALUES (1, 'Frigorífico Exemplo', '11222333000181', 'CE', 'Fortaleza')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    // The notification rows form a chain whose keys must agree: company 1's parameters name text
    // 41, text 41 belongs to process 7, and process 7 holds the sender. The recipient is entity
    // 1001, through its 'FA' address.
    exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (7, 'expedicao@frigo.exemplo')");
    exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (41, 7, 'Expedição', 'Arquivo')");
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, ID_AUTO_TEXTO_EXPED_FAT_EMAIL) VALUES (1, 41)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 1001, 'FA', 'compras@cliente.exemplo')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, DATA_EMISSAO, ID_ENTIDADE_DEST)"
         " VALUES (1, 1, 4711, '1', '23261211222333000181550010000047111000047110', :EMISSAO, 1001)",
         {{"EMISSAO", QDate(2026, 12, 17)}});
    // This row joins the fiscal document to order 101, whose single item 1 owns all the boxes
    // inserted below.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (1, 4711, 1, 1, 101)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA) VALUES (101, 101, 1)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1, 101, 55)");
    // Weights run from 10.01 to 30.00, production dates cycle through 1 to 10 December, and lots
    // 7000 to 7049 get 40 boxes each. Box 2000, for example, weighs 30.00, was produced on 1
    // December and is in lot 7000.
    for (int i = 1; i <= kCaixasExpedicao; ++i)
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO, PESO_EMBALAGEM, QUANTIDADE,"
             " DATA_PRODUCAO, ID_LOTE) VALUES (:ID, 1, :ID, :PESO, 0.35, 1, :PRODUCAO, :LOTE)",
             {{"ID", i}, {"PESO", 10.0 + i / 100.0}, {"PRODUCAO", QDate(2026, 12, 1).addDays(i % 10)}, {"LOTE", 7000 + i % 50}});
    exec("INSERT INTO KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO, ATIVO, EXPEDICAO) VALUES (5, 'F', 1, 1)");
    // The array order becomes ORDEM. Five columns appear twice with different masks, so one value
    // is formatted in two ways in a line: PESO once with a decimal comma and once with a point,
    // DATA_PRODUCAO as yyyymmdd and as dd.mm.yy.
    const std::pair<const char*, const char*> campos[] = {
        {"NUMERO_DOCUMENTO", "999999999"}, {"SERIE", "XXX"},           {"CHAVE_ACESSO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
        {"DATA_EMISSAO", "dd/mm/yyyy"},    {"NOTA_SAIDA", "999999"},    {"NUMERO_PEDIDO", "99999999"},
        {"SEQUENCIAL_PRODUTO", "99999"},   {"NUMERO_CAIXA", "999999"},  {"PESO", "99990,000"},
        {"PESO_EMBALAGEM", "990,00"},      {"QUANTIDADE", "9990"},      {"DATA_PRODUCAO", "yyyymmdd"},
        {"ID_LOTE", "00000000"},           {"NUMERO_CAIXA", "0000000"}, {"PESO", "99999990.00"},
        {"DATA_PRODUCAO", "dd.mm.yy"},     {"SERIE", "XX"},             {"NUMERO_PEDIDO", "0000000000"},
        {"ID_NOTA_FISCAL", "9999999999"},  {"CODIGO_EMPRESA", "9999"},
    };
    exec("INSERT INTO KAVRO_VEN.EXP_EXPEDICAO_CAMPOS (CAMPO, DESCRICAO) VALUES ('CODIGO_EMPRESA', 'Empresa')");
    int ordem = 0;
    for (const auto& [campo, formato] : campos) {
        ++ordem;
        exec("INSERT INTO KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM)"
             " VALUES (:ID, 5, :CAMPO, :FORMATO, :ID)",
             {{"ID", ordem}, {"CAMPO", QString::fromLatin1(campo)}, {"FORMATO", QString::fromLatin1(formato)}});
    }
    t.commit();
}

void BM_ArquivoExpedicao2000x20(benchmark::State& state)
{
    // Argument 0 is SQLite and 1 PostgreSQL. An empty slot ends the run before any global setup,
    // so nothing has to be undone on that path.
    test::TestDatabase* banco = bancosExpedicao[state.range(0)].get();
    if (!banco) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    integrations::instalaComposicaoNotificacao();
    QTemporaryDir pasta;
    QStringList vermelhas;
    // The callback keeps red messages and drops the others. It holds vermelhas by reference, so
    // the list is declared before the object that calls it. The second function answers the
    // fixture's order number, 101.
    edoc::ArquivoExpedicaoEdoc expedicao(edoc::ContextoArquivoExpedicao{
        [&](const QString& t, const QColor& c) {
            if (c == QColor(Qt::red))
                vermelhas << t;
        },
        [] { return QStringLiteral("101"); }, pasta.path() + QLatin1Char('/')});
    db::Query campos(banco->db());
    // The inner join drops a layout field that has no row in the description view; the counter
    // campos set after the loop would then show fewer than 20.
    campos.sql() << "SELECT TABELA.CAMPO, D.DESCRICAO, TABELA.FORMATO FROM KAVRO_VEN.V_ARQUIVO_EXPEDICAO TABELA, KAVRO_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D"
                    " WHERE TABELA.CAMPO = D.CAMPO AND TABELA.ID_LAYOUT_ARQUIVO_EXP_REC = 5 ORDER BY TABELA.ORDEM";
    campos.open();
    std::vector<QStringList> lista;
    for (; !campos.eof(); campos.next())
        lista.push_back({campos.field(0).asString(), campos.field(1).asString(), campos.field(2).asString()});
    qint64 bytes = 0;
    for (auto _ : state) {
        // The number 4711, layout 5 and recipient 1001 repeat keys of the fixture and must change
        // together with it.
        expedicao.gerarArquivoExpedicao(lista, QStringLiteral("4711"), 1, QStringLiteral("Cliente"), 5, 1, 1001);
        // Reading the result back is kept out of the timing. The size comes from the stored
        // attachment with the highest key, the newest one; 0 means that none was queued.
        state.PauseTiming();
        db::Query q(banco->db());
        q.sql() << "SELECT ANEXO FROM KAVRO.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO DESC";
        q.open();
        bytes = q.eof() ? 0 : q.field(0).value().toByteArray().size();
        state.ResumeTiming();
    }
    // A red message from any pass marks the whole run as failed, so a fast time from a file that
    // was not made is not reported as a result.
    if (!vermelhas.isEmpty())
        state.SkipWithError(vermelhas.first().toUtf8().constData());
    state.counters["bytes"] = double(bytes);
    state.counters["campos"] = double(lista.size());
    // Both settings are global to the process; clearing them lets the run on the other backend
    // start with its own.
    integrations::instalaNotificacao({});
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}
// A fixed count of 3 keeps the library from repeating the function to find one.
BENCHMARK(BM_ArquivoExpedicao2000x20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return kavro::bench::executaBenchmarksComBancos(argc, argv, bancosExpedicao, [](const kavro::db::Database& d) { criaExpedicaoBench(d); });
}
