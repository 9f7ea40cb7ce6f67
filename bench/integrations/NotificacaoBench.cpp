// The e-mail queue on SQLite: 200 notifications with a 1 MB attachment each, each with its file as
// one unit of work.
//
//   kavro_notificacao_bench
//
// Target: 200 notifications under 2 s.
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/FilaNotificacao.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
