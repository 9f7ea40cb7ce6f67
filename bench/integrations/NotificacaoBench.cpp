// The e-mail queue on SQLite: 200 notifications with a 1 MB attachment each, each with its file as
// one unit of work.
//
//   kavro_notificacao_bench
//
// Target: 200 notifications under 2 s. BM_Limite200BlobsDe1MB is what bounds it: the same rows
// written through the connection's SQLite handle (statements prepared once, the blob bound as it
// is, the file read once, the page cache the queue writes an attachment with), one transaction a
// notification, and the sequence's own commit beside each (the id a notification takes outside its
// unit, so a failed one does not give it back).
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/FilaNotificacao.h"
#include "platform/db/PageCache.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kavro;

namespace {

constexpr int kNotificacoes = 200;

void BM_Notificar200ComAnexoDe1MB(benchmark::State& state)
{
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    host.attachHandle(banco.db());
    banco.db().session().userName = QStringLiteral("BENCH");
    ui::ScopedScriptedDialogs dialogs;
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("boleto.pdf"));
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("no temporary file");
        f.write(QByteArray(1 << 20, 'x'));
    }
    integrations::TListaNotificacoes lista;
    for (int i = 0; i < kNotificacoes; ++i) {
        auto n = std::make_unique<integrations::TNotificacoes>();
        n->chave = i + 1;
        n->tabela = QStringLiteral("KAVRO_FIN.TITULO_RECEBER");
        n->remetente = QStringLiteral("financeiro@frigo.com.br");
        n->destinatario = QStringLiteral("cliente@boavista.com.br");
        n->assunto = QStringLiteral("Boleto <NUMERO>");
        n->mensagem = QStringLiteral("Segue o boleto: <LISTA_ANEXO>.");
        n->idProcesso = 1;
        n->codigoEmpresa = 1;
        n->Entidade->idEntidade = i + 1;
        n->Entidade->adicionarTag(QStringLiteral("<NUMERO>"), i + 1);
        n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
        n->ListaAnexos.push_back({QStringLiteral("boleto.pdf"), caminho, QStringLiteral("1 Mb"), {}});
        lista.push_back(std::move(n));
    }
    for (auto _ : state)
        if (!integrations::notificar(lista))
            state.SkipWithError("a notification failed");
    state.counters["notificacoes"] = kNotificacoes;
}
BENCHMARK(BM_Notificar200ComAnexoDe1MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// The database's own part: one statement of each kind prepared once on the connection's handle.
void BM_Limite200BlobsDe1MB(benchmark::State& state)
{
    test::TestDatabase banco{db::Backend::SQLite};
    const QVariant h = banco.db().qt().driver()->handle();
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    const QByteArray anexo(1 << 20, 'x');
    const auto nome = [](const char* schema, const char* tabela) {
        return db::physicalName(QLatin1String(schema), QLatin1String(tabela), db::Backend::SQLite).toUtf8();
    };
    const QByteArray textos[] = {
        "UPDATE kavro__sequences SET value = value + increment WHERE name = 'kavro.sq_notificacao' RETURNING value",
        "INSERT INTO " + nome("KAVRO", "NOTIFICACAO") + " (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,"
            " TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
            " VALUES (?1, 1, '2026-12-18 00:00:00', 'BENCH', 'E', 'financeiro@frigo.com.br', 'cliente@boavista.com.br',"
            " 'Boleto', 'Segue o boleto: boleto.pdf.', 0, 'KAVRO_FIN.TITULO_RECEBER', ?1, 1)",
        "INSERT INTO " + nome("KAVRO", "NOTIFICACAO_ANEXO") + " (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
            " VALUES (?1, ?1, ?2, 'boleto.pdf')",
        "BEGIN", "COMMIT"};
    sqlite3_stmt* st[5] = {};
    for (int i = 0; i < 5; ++i)
        if (sqlite3_prepare_v2(handle, textos[i].constData(), int(textos[i].size()), &st[i], nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(handle));
    const auto passo = [&](sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(handle));
        sqlite3_reset(s);
    };
    for (auto _ : state)
        for (int i = 1; i <= kNotificacoes; ++i) {
            passo(st[0]);
            passo(st[3]);
            sqlite3_bind_int(st[1], 1, i);
            passo(st[1]);
            sqlite3_bind_int(st[2], 1, i);
            sqlite3_bind_blob(st[2], 2, anexo.constData(), int(anexo.size()), SQLITE_STATIC);
            {
                const db::LargeValueWrite grande(banco.db(), anexo.size());
                passo(st[2]);
            }
            passo(st[4]);
        }
    for (sqlite3_stmt* s : st)
        sqlite3_finalize(s);
    state.counters["notificacoes"] = kNotificacoes;
}
BENCHMARK(BM_Limite200BlobsDe1MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
