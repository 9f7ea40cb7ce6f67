// The login confirmation on a PostgreSQL server of the test's own that lets one role in without
// checking its password (trust over 127.0.0.1) and asks the others for theirs (scram-sha-256): the
// trusted role confirms no one, whatever was typed; the others exactly with the right password.
#include "TestDatabase.h"

#include "inbound/ConfirmacaoLogin.h"
#include "inbound/VerificadoresLogin.h"
#include "platform/db/Database.h"
#include "platform/db/ScopeExit.h"

#include <QDir>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// KAVRO_SOURCE_DIR has to be defined by the build as a string literal, because the path is made by
// joining adjacent literals.
const QString kScriptServidor = QStringLiteral(KAVRO_SOURCE_DIR "/scripts/pg-test-server.sh");

// A port of 127.0.0.1 free at the time of the call.
int portaLivreServidor()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the struct, so sin_port is 0 and bind lets the system choose a free port;
    // getsockname then reads back which one it chose. If either call fails, porta stays 0.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// Returns true only when the script ended normally with code 0. A script that does not start or
// runs past 120 seconds gives false with saida untouched; one that ends with another code has
// still filled saida.
bool rodaScriptServidor(const QStringList& argumentos, QString* saida = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{kScriptServidor} + argumentos);
    if (!p.waitForFinished(120000))
        return false;
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The stop call below drops the return value, so this recorded failure, with the script's
    // stderr, is what shows that a stop went wrong.
    if (p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(LoginServidorConfiado, AServerThatChecksNoPasswordConfirmsNoOne)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set: no PostgreSQL server binaries for the run";
    // Ten hex digits of a random UUID keep runs at the same time from sharing a data folder.
    const QString pasta = QDir::tempPath() + "/kavro-pg-confiado-" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QString url;
    ASSERT_TRUE(rodaScriptServidor({"start", pasta, QString::number(portaLivreServidor()), "kavro_confiado"}, &url));
    // Declared before fecha, so it is destroyed after it: the connection is closed first, then the
    // server is stopped.
    db::ScopeExit para{[&] { rodaScriptServidor({"stop", pasta}); }};

    const QString conexao = QStringLiteral("servidor_confiado");
    db::Database admin = db::Database::open(url, conexao);
    db::ScopeExit fecha{[&] { db::Database::close(conexao); }};
    // PostgreSQL folds unquoted names to lower case, so the roles are stored as written here while
    // the cases below ask for them in capitals.
    admin.execNative(QStringLiteral("CREATE ROLE kavro_confiado LOGIN PASSWORD 'Certa-Confiado-1'"));
    admin.execNative(QStringLiteral("CREATE ROLE kavro_conferido LOGIN PASSWORD 'Certa-Conferido-2'"));

    VerificadorLoginPostgres verificador(admin);
    struct Caso {
        const char* nome;
        QString usuario, senha;
        ResultadoLogin esperado;
    } const casos[] = {
        {"trusted role, wrong password", "KAVRO_CONFIADO", "errada", ResultadoLogin::SenhaNaoConferida},
        {"trusted role, its own password", "KAVRO_CONFIADO", "Certa-Confiado-1", ResultadoLogin::SenhaNaoConferida},
        {"checked role, right password", "KAVRO_CONFERIDO", "Certa-Conferido-2", ResultadoLogin::Aceito},
        {"checked role, wrong password", "KAVRO_CONFERIDO", "errada", ResultadoLogin::Recusado},
    };
    // The first role gets the same result for a wrong and for its own password, since the server
    // lets it in either way and the login proves nothing.
    for (const Caso& c : casos)
        EXPECT_EQ(verificador.verificar(c.usuario, c.senha), c.esperado) << c.nome;

    // the dialog's rule: not confirmed, our message, no try spent, the password in no text
    ConfirmacaoLogin confirmacao(verificador);
    const RespostaConfirmacao r = confirmacao.confirmar(QStringLiteral("kavro_confiado"), QStringLiteral("errada"));
    EXPECT_FALSE(r.conectou);
    EXPECT_FALSE(confirmacao.conectou());
    EXPECT_TRUE(confirmacao.current_user().isEmpty());
    EXPECT_EQ(r.mensagem, kMensagemSenhaNaoConferida);
    EXPECT_FALSE(r.mensagem.contains(QStringLiteral("errada")));
    EXPECT_EQ(confirmacao.tentativasFalhas(), 0);
    EXPECT_TRUE(confirmacao.confirmar(QStringLiteral("kavro_conferido"), QStringLiteral("Certa-Conferido-2")).conectou);
    // The name was typed in lower case and is reported in capitals.
    EXPECT_EQ(confirmacao.current_user(), QStringLiteral("KAVRO_CONFERIDO"));
}
