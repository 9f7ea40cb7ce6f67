// The coupon's operation log during a send by the point of sale's sending thread, on both backends:
// when each request of the send reaches the service, another session already reads in the coupon the
// lines logged before it (the whole tape so far, or the last line without a tape); at the end the
// thread has stored the same log as the manager's "Gravar" stores for the same replies.
#include "CuponsEdocFixture.h"

#include "edoc/cupons/CuponsEdoc.h"
#include "platform/db/Database.h"

#include <QScopeGuard>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

using namespace kavro;
using kavro::edoc::TOrigemEnvio_Log;
using kavro::edoc::TTipoConexao;
using kavro::edoc::TTipoEnvioNFCe;
using Roteiro = kavro::test::FakeEdocService::RoteiroCupom;

namespace {

using test::chaveCupomTeste;

class LogEnvioCupomDb : public test::CuponsEdocDb {
protected:
    struct Leitura {
        QString pedido;   // "METHOD path"
        QString log;      // the coupon's log another session read when it arrived
    };

    // Each request of these routes waits, before the service handles it, for the test's session to read
    // the coupon's log.
    void leLogACadaPedido(const std::vector<std::pair<QByteArray, QString>>& rotas)
    {
        for (const auto& [metodo, caminho] : rotas) {
            const test::FakeEdocService::Rota original = servico.rotaRegistrada(metodo, caminho);
            ASSERT_TRUE(original) << caminho.toStdString();
            const QString nome = QString::fromLatin1(metodo) + QLatin1Char(' ') + caminho;
            servico.rota(metodo, caminho, [this, original, nome](const test::PedidoHttp& p) {
                std::unique_lock trava(mutex_);
                if (!lendo_)
                    return original(p);
                pendente_ = nome;
                aviso_.notify_all();
                aviso_.wait(trava, [this] { return !pendente_; });
                trava.unlock();
                return original(p);
            });
        }
    }

    // The send of the coupon by the sending thread on a connection of its own; the test's session reads
    // the log column at each request meanwhile. The tape's text at the end, or empty without a tape.
    QString enviaPelaThread(int id, bool comFita, const char* coluna, std::vector<Leitura>& leituras)
    {
        const QString url = database().url();
        bool terminou = false;
        QString fitaFinal;
        QString erro;
        std::thread envio([&] {
            const auto fim = qScopeGuard([&] {
                std::lock_guard trava(mutex_);
                terminou = true;
                aviso_.notify_all();
            });
            try {
                db::Database conexao = db::Database::open(url, QStringLiteral("cupom_log_thread"));
                {
                    edoc::ContextoCuponsEdoc c;
                    c.conexaoPontoVenda = conexao;
                    c.ambiente = QStringLiteral("H");
                    edoc::CuponsEdoc unidade(std::move(c));
                    unidade.setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oeThreadEnvio);
                    edoc::FitaCupomDocumento fitaThread;
                    unidade.EnviarNFCe(id, comFita ? &fitaThread : nullptr, test::kNormalCupom, TTipoEnvioNFCe::teNFCE);
                    fitaFinal = fitaThread.toPlainText();
                }
                db::Database::close(QStringLiteral("cupom_log_thread"));
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
            }
        });
        const QString sql = QStringLiteral("SELECT %1 FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %2").arg(QLatin1String(coluna)).arg(id);
        {
            std::unique_lock trava(mutex_);
            lendo_ = true;
            for (;;) {
                aviso_.wait(trava, [&] { return pendente_ || terminou; });
                if (!pendente_)
                    break;
                leituras.push_back({*pendente_, valor(sql)});
                pendente_.reset();
                aviso_.notify_all();
            }
            lendo_ = false;
        }
        envio.join();
        EXPECT_EQ(erro, QString());
        return fitaFinal;
    }

    std::mutex mutex_;
    std::condition_variable aviso_;
    std::optional<QString> pendente_;
    bool lendo_ = false;   // a send by the thread is on: the requests wait for the reading
};

TEST_P(LogEnvioCupomDb, EachRequestOfTheThreadsSendFindsTheLinesBeforeItInTheCouponAndTheEndTheManagersLog)
{
    struct Pedido {
        const char* nome;
        int linhas;   // lines of the tape logged before it
    };
    struct Caso {
        const char* nome;
        Roteiro roteiro;
        std::vector<Pedido> pedidos;
        int linhasFinais;
    };
    Roteiro autorizado;
    Roteiro rejeitado;
    rejeitado.situacao = QStringLiteral("REJEITADA");
    rejeitado.motivo = QStringLiteral("Rejeicao: CNPJ do emitente invalido");
    Roteiro emEspera;
    emEspera.respostaEnvia = servico.excecao(QStringLiteral("EspdManNFCeStandByException"), QStringLiteral("Servico em espera"));
    // the opening three lines go before the numbering's request, "Enviando arquivo..." before the POST,
    // "Aguardando retorno..." before the consult; a rejected coupon's discard logs dashes and
    // "Descartando NFCe..." after "Processando retorno..."; the end: the result or the failure, a
    // blank, "Término ..." and dashes
    const Caso casos[] = {
        {"autorizado", autorizado,
         {{"GET /ManagerAPIWeb/nfce/modo", 3}, {"POST /ManagerAPIWeb/nfce/envia", 4}, {"GET /ManagerAPIWeb/nfce/consulta", 5}}, 10},
        {"rejeitado", rejeitado,
         {{"GET /ManagerAPIWeb/nfce/modo", 3},
          {"POST /ManagerAPIWeb/nfce/envia", 4},
          {"GET /ManagerAPIWeb/nfce/consulta", 5},
          {"POST /ManagerAPIWeb/nfce/descarta", 8}},
         14},
        {"em espera", emEspera,
         {{"GET /ManagerAPIWeb/nfce/modo", 3}, {"POST /ManagerAPIWeb/nfce/envia", 4}, {"GET /ManagerAPIWeb/nfce/consulta", 5}}, 10},
    };
    leLogACadaPedido({{"GET", "/ManagerAPIWeb/nfce/modo"},
                      {"POST", "/ManagerAPIWeb/nfce/envia"},
                      {"GET", "/ManagerAPIWeb/nfce/consulta"},
                      {"POST", "/ManagerAPIWeb/nfce/descarta"}});
    auto gerenciador = cupons(TOrigemEnvio_Log::oeGerenciadoreDOC);
    int id = 7100;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const auto novoCupom = [&] {
            ++id;
            cupom(id, QStringLiteral("D"), chaveCupomTeste(id));
            servico.roteiroCupom(chaveCupomTeste(id), k.roteiro);
            return id;
        };

        // with a tape: the whole tape so far at each request, the whole tape at the end
        std::vector<Leitura> comFita;
        const int idFita = novoCupom();
        const QString fitaThread = enviaPelaThread(idFita, true, "LOG_OPERACAO_VENDA", comFita);
        const QStringList linhasFita = fitaThread.split(QLatin1Char('\n'));
        ASSERT_EQ(linhasFita.size(), k.linhasFinais) << fitaThread.toStdString();
        ASSERT_EQ(comFita.size(), k.pedidos.size()) << fitaThread.toStdString();
        for (size_t i = 0; i < k.pedidos.size(); ++i) {
            EXPECT_EQ(comFita[i].pedido, QString::fromLatin1(k.pedidos[i].nome));
            EXPECT_EQ(comFita[i].log.toStdString(), linhasFita.mid(0, k.pedidos[i].linhas).join(QLatin1Char('\n')).toStdString())
                << comFita[i].pedido.toStdString();
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(idFita)), fitaThread);

        // without a tape: the last line before each request, the closing dashes at the end
        std::vector<Leitura> semFita;
        const int idSemFita = novoCupom();
        enviaPelaThread(idSemFita, false, "LOG_OPERACAO_ENVIO", semFita);
        ASSERT_EQ(semFita.size(), k.pedidos.size());
        for (size_t i = 0; i < k.pedidos.size(); ++i)
            EXPECT_EQ(semFita[i].log.toStdString(), linhasFita[k.pedidos[i].linhas - 1].mid(3).toStdString()) << semFita[i].pedido.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT LOG_OPERACAO_ENVIO, LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(idSemFita)),
                  QString(40, QLatin1Char('-')) + QLatin1Char('|'));

        // the manager's send writes nothing until "Gravar", which stores the same log
        const int idGerenciador = novoCupom();
        edoc::FitaCupomDocumento fitaGerenciador;
        gerenciador->EnviarNFCe(idGerenciador, &fitaGerenciador, test::kNormalCupom, TTipoEnvioNFCe::teNFCE);
        const QString antes = valor(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(idGerenciador));
        gerenciador->RegistrarLogNFCe(QStringLiteral("Gravar"), &fitaGerenciador, idGerenciador);
        EXPECT_EQ(antes, QString());
        EXPECT_EQ(fitaGerenciador.toPlainText(), fitaThread);
        EXPECT_EQ(valor(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(idGerenciador)), fitaThread);
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(LogEnvioCupomDb);
