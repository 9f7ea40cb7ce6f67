// The host before a database it cannot open: the clerk reads Portuguese that names the database without
// its password; the driver's own text is only in the log on standard error; the password is in nothing
// the host prints nor in its arguments (/proc/<pid>/cmdline).
#include "PortaFechada.h"
#include "TestDatabase.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kavro;

namespace {

// Runs the real kavro-host as a child process against databases that fail to open, and checks its
// exit code, its one-line message and its log. rodaHost starts the host in a cleaned environment
// and returns what it printed as a SaidaHost; its callback lets a test act while the host is still
// running. ServidorQueFecha plays a server that accepts and then hangs up, holding the host still
// long enough for its arguments to be read. The tests compare the message whole, and look for the
// driver's words and the passwords in the full error output.
struct SaidaHost {
    // Stays -1 when the host did not start or crashed, so it cannot be mistaken for the expected
    // exit code 2.
    int codigo = -1;
    QString erro;         // all of standard error: the host's message and the log
    QString mensagem;     // the host's own line, "kavro-host: …"
    QByteArray argumentos;   // /proc/<pid>/cmdline, read while it ran (when asked)
};

// Runs kavro-host without a display, its folders and settings the test's; `enquantoRoda` runs once it
// has started, before it is waited for.
SaidaHost rodaHost(const QStringList& args, const QTemporaryDir& casa, const QString& senhaAmbiente,
                   const std::function<void(qint64 pid, SaidaHost&)>& enquantoRoda = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Whatever the developer's shell sets would change the outcome: an inherited password, for
    // one, would spoil the "no password" case.
    for (const char* nome : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "KAVRO_DB_PASSWORD", "PGPASSWORD", "PGPASSFILE"})
        env.remove(QString::fromLatin1(nome));
    env.insert("HOME", casa.path());
    env.insert("XDG_DATA_HOME", casa.filePath("data"));
    env.insert("XDG_CONFIG_HOME", casa.filePath("config"));
    env.insert("KAVRO_SETTINGS", casa.filePath("kavro.ini"));
    // Points libpq at a file the test does not create, so no password can come from a .pgpass of
    // the user.
    env.insert("PGPASSFILE", casa.filePath("nenhum.pgpass"));
    if (!senhaAmbiente.isEmpty())
        env.insert("KAVRO_DB_PASSWORD", senhaAmbiente);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(KAVRO_HOST_PATH, args);
    SaidaHost s;
    if (!p.waitForStarted())
        return s;
    // Runs between start and wait, in the test's own thread; a callback that blocks delays
    // waitForFinished, not the host.
    if (enquantoRoda)
        enquantoRoda(p.processId(), s);
    p.waitForFinished(120000);
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.erro = QString::fromLocal8Bit(p.readAllStandardError());
    // Keeps the last line with the prefix, should there be more than one; with none, mensagem
    // stays empty and the comparisons fail.
    for (const QString& linha : s.erro.split(QLatin1Char('\n')))
        if (linha.startsWith(QLatin1String("kavro-host: ")))
            s.mensagem = linha;
    return s;
}

// A server on 127.0.0.1 that takes a connection, says nothing and closes it when told; any connection
// after it (a client trying again) it closes at once.
class ServidorQueFecha {
public:
    ServidorQueFecha()
    {
        // The port is left at 0, so the system picks a free one and getsockname reads it back. If
        // any call fails, porta_ stays 0, which the test checks before it goes on.
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(escuta_, 8) == 0
            && ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            porta_ = ntohs(a.sin_port);
        // Started last, when the members it reads are already initialised.
        linha_ = std::thread([this] {
            bool primeira = true;
            while (!termina_) {
                pollfd p{escuta_, POLLIN, 0};
                // The 20 ms limit makes the loop look at termina_ again even when nobody connects,
                // so the destructor's join returns soon.
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                const int c = ::accept(escuta_, nullptr, nullptr);
                if (c < 0)
                    continue;
                // Only the first connection fulfils the promise, as a second set_value would
                // throw. It is then held open in silence until fecha() or the destructor; later
                // ones skip this block and are closed straight away.
                if (primeira) {
                    primeira = false;
                    conectou_.set_value();
                    while (!fecha_ && !termina_)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ::close(c);
            }
        });
    }
    ~ServidorQueFecha()
    {
        termina_ = true;
        // The thread must end before escuta_ is closed, since it polls that descriptor, and before
        // linha_ is destroyed, since destroying a joinable std::thread terminates the program.
        linha_.join();
        ::close(escuta_);
    }
    int porta() const { return porta_; }
    // Waits for the first connection (false when none came).
    bool esperaConexao() { return conectou_.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready; }
    void fecha() { fecha_ = true; }

private:
    int escuta_ = -1;
    int porta_ = 0;
    // Carries the news of the first connection from the server thread to the test. Its future can
    // be taken once only, so esperaConexao is to be called once per server.
    std::promise<void> conectou_;
    // Atomic because the test thread writes them while the server thread reads them without a
    // lock.
    std::atomic<bool> fecha_{false}, termina_{false};
    std::thread linha_;
};

// Linux gives the arguments separated by NUL bytes. An empty result means that the file could not
// be read or that the process had already ended.
QByteArray argumentosDe(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fragments of driver text, matched without regard to case. They are looked for in the host's own
// line only, as the log is expected to hold some of them.
const char* const kIngles[] = {"FATAL", "fe_sendauth", "refused", "does not exist", "authentication", "server closed",
                               "unable to open", "readonly", "attempt to write"};

void semIngles(const QString& mensagem)
{
    for (const char* palavra : kIngles)
        EXPECT_FALSE(mensagem.contains(QLatin1String(palavra), Qt::CaseInsensitive)) << palavra << ": " << qPrintable(mensagem);
}

} // namespace

TEST(HostBancoRecusado, PostgreSQLsFailuresAreToldInPortugueseWithoutThePassword)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    const db::ConnectionUrl servidor = db::ConnectionUrl::parse(qEnvironmentVariable("KAVRO_TEST_DB"));
    const QString senha = servidor.password;
    // The later checks that the password is absent need a real one: contains() is true for an
    // empty string.
    ASSERT_FALSE(senha.isEmpty());
    const QString errada = QStringLiteral("Errada-Kavro-5521");
    // Builds the address with a user but no password, so the host's message can be expected to
    // repeat it unchanged.
    const auto endereco = [&servidor](int porta, const QString& banco) {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(servidor.user).arg(porta).arg(banco);
    };
    const int fechada = test::portaFechadaLocal();
    // Each case varies one thing. The last two pass the correct password, so the closed port or
    // the missing database is what fails, and the search for it in the output has something to
    // find.
    const struct {
        const char* caso;
        QString url;
        QString senhaAmbiente;
        QString motivo;
        const char* textoDoDriver;   // in the log only
    } casos[] = {
        {"a wrong password", endereco(servidor.port, servidor.database), errada, QStringLiteral("o servidor recusou o usuário ou a senha."),
         "password authentication failed"},
        {"no password", endereco(servidor.port, servidor.database), {},
         QStringLiteral("o servidor pede uma senha e nenhuma foi informada (ela vai na variável de ambiente KAVRO_DB_PASSWORD ou em "
                        "database/password no arquivo de configurações)."),
         "no password supplied"},
        {"a port nothing listens on", endereco(fechada, servidor.database), senha,
         QStringLiteral("o servidor recusou a conexão (ele não está no ar nesse endereço e porta, ou a rede a bloqueia)."), "refused"},
        {"a database that does not exist", endereco(servidor.port, QStringLiteral("nao_existe_kavro")), senha,
         QStringLiteral("o banco de dados não existe nesse servidor."), "does not exist"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir casa;
        // Each case runs twice, without and with --init, in the same folder: the refusal must read
        // the same either way, eight runs in all.
        for (const QStringList& extra : {QStringList{}, QStringList{"--init"}}) {
            const SaidaHost s = rodaHost(QStringList{"--db", c.url} + extra, casa, c.senhaAmbiente);
            EXPECT_EQ(s.codigo, 2) << qPrintable(s.erro);
            EXPECT_EQ(s.mensagem, QStringLiteral("kavro-host: Não foi possível abrir o banco de dados %1: %2").arg(c.url, c.motivo))
                << qPrintable(s.erro);
            semIngles(s.mensagem);
            // Shows that the driver's reason is not lost: "refused", for example, must be in the
            // error output although semIngles bans it from the message.
            EXPECT_TRUE(s.erro.contains(QLatin1String(c.textoDoDriver), Qt::CaseInsensitive)) << qPrintable(s.erro);
            EXPECT_FALSE(s.erro.contains(senha)) << qPrintable(s.erro);
            EXPECT_FALSE(s.erro.contains(errada)) << qPrintable(s.erro);
        }
    }
}

// A server that closes the connection: told so; and while the host waited on it, its arguments held
// no password (it came from the environment).
TEST(HostBancoRecusado, AServerThatClosesTheConnectionIsToldAndTheArgumentsHoldNoPassword)
{
    ServidorQueFecha servidor;
    ASSERT_GT(servidor.porta(), 0);
    QTemporaryDir casa;
    const QString senha = QStringLiteral("Senha-Do-Ambiente-8841");
    const QString url = QStringLiteral("postgresql://kavro@127.0.0.1:%1/kavro").arg(servidor.porta());
    // The order matters: wait until the host is connected and blocked on the silent server, read
    // its arguments, then let the server hang up. fecha() is called even if no connection came, so
    // that a late one is not held.
    const SaidaHost s = rodaHost({"--init", "--db", url}, casa, senha, [&servidor](qint64 pid, SaidaHost& saida) {
        if (servidor.esperaConexao())
            saida.argumentos = argumentosDe(pid);
        servidor.fecha();
    });
    ASSERT_FALSE(s.argumentos.isEmpty()) << "the host was never seen waiting";
    // Finding the address proves that the right arguments were read, which gives the next check
    // its meaning.
    EXPECT_TRUE(s.argumentos.contains(url.toUtf8()));
    EXPECT_FALSE(s.argumentos.contains(senha.toUtf8()));
    EXPECT_EQ(s.codigo, 2) << qPrintable(s.erro);
    EXPECT_EQ(s.mensagem, QStringLiteral("kavro-host: Não foi possível abrir o banco de dados %1: o servidor encerrou a conexão.").arg(url))
        << qPrintable(s.erro);
    EXPECT_FALSE(s.erro.contains(senha)) << qPrintable(s.erro);
}

// SQLite: a read-only file (immutable for root, whom no mode stops) and a folder that cannot be made.
TEST(HostBancoRecusado, SQLitesFailuresAreToldInPortuguese)
{
    QTemporaryDir casa;
    const QString somenteLeitura = casa.filePath("somente-leitura.sqlite");
    // Creates an empty file; the temporary QFile closes it at the end of the statement, before it
    // is made read-only.
    QFile(somenteLeitura).open(QIODevice::WriteOnly);
    const bool root = ::geteuid() == 0;
    if (root) {
        if (QStandardPaths::findExecutable("chattr").isEmpty() || QProcess::execute("chattr", {"+i", somenteLeitura}) != 0)
            GTEST_SKIP() << "running as root without chattr +i: no file is read-only";
    } else {
        QFile::setPermissions(somenteLeitura, QFile::ReadOwner);
    }
    // Lifts the immutable flag on every way out of the test, a failed ASSERT included. Being
    // declared after casa, it is destroyed first, so the temporary folder can then delete the
    // file.
    struct Desfaz {
        QString arquivo;
        bool root;
        ~Desfaz()
        {
            if (root)
                QProcess::execute("chattr", {"-i", arquivo});
        }
    } desfaz{somenteLeitura, root};
    {
        // A plain file where the path needs a folder: nothing can be created beneath it, not even
        // by root.
        QFile f(casa.filePath("um-arquivo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString semPasta = casa.filePath("um-arquivo/pasta/banco.sqlite");
    // The two cases fail at different stages, hence the different wording: the read-only file
    // fails while being prepared, the impossible folder while being opened.
    const struct {
        const char* caso;
        QString arquivo;
        QString mensagem;
    } casos[] = {
        {"a read-only file", somenteLeitura,
         QStringLiteral("kavro-host: o banco de dados sqlite:%1 não pôde ser preparado: O arquivo do banco de dados é somente leitura: nada "
                        "foi gravado.")
             .arg(somenteLeitura)},
        {"a folder that cannot be made", semPasta,
         QStringLiteral("kavro-host: Não foi possível abrir o banco de dados sqlite:%1: o arquivo não pode ser aberto (a pasta não existe, ou o "
                        "arquivo ou a pasta não podem ser lidos ou escritos por este usuário).")
             .arg(semPasta)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const SaidaHost s = rodaHost({"--init", "--db", "sqlite:" + c.arquivo}, casa, {});
        EXPECT_EQ(s.codigo, 2) << qPrintable(s.erro);
        EXPECT_EQ(s.mensagem, c.mensagem) << qPrintable(s.erro);
        semIngles(s.mensagem);
    }
}
