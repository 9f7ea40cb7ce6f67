// The login confirmation dialog, headless through the dialog service: against the real check of each
// backend (a role the test makes on PostgreSQL, the credential store on SQLite), and with a scripted
// check for the keys, the session's user and the unreachable server.
#include "../../framework/FormTestSupport.h"
#include "PortaFechada.h"
#include "TestDatabase.h"

#include "inbound/login/HashSenha.h"
#include "inbound/login/U_Login_Confirmacao.h"
#include "inbound/login/VerificadoresLogin.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>


using namespace kavro;
using namespace kavro::inbound;

namespace {

// A login role on the test server for the test's life (roles belong to the whole server).
class RoleLoginTeste {
public:
    // The handle and the name are kept because the destructor needs both to drop the role.
    RoleLoginTeste(const db::Database& d, const QString& nome, const QString& senha) : db_(d), nome_(nome)
    {
        // PostgreSQL takes no bound parameters in CREATE ROLE. The SELECT therefore binds the
        // values and returns the finished statement as text, which executa then runs.
        executa(QStringLiteral("SELECT FORMAT('CREATE ROLE %I LOGIN PASSWORD %L', :NOME, :SENHA) COMANDO"), senha);
    }
    ~RoleLoginTeste()
    {
        // An exception leaving a destructor would end the program, so a failed drop is ignored.
        try {
            executa(QStringLiteral("SELECT FORMAT('DROP ROLE IF EXISTS %I', :NOME) COMANDO"), {});
        } catch (...) {
        }
    }
    // A copy would drop the same role a second time, or while the first object still needs it.
    RoleLoginTeste(const RoleLoginTeste&) = delete;
    RoleLoginTeste& operator=(const RoleLoginTeste&) = delete;

private:
    // The server quotes the name and the password into the statement (%I, %L).
    void executa(const QString& sql, const QString& senha)
    {
        db::Query q(db_);
        q.sql() << sql;
        q.paramByName("NOME").setAsString(nome_);
        // The drop statement has no :SENHA, so the password is bound just where the parameter
        // exists. That lets one function serve both statements.
        if (q.findParam("SENHA"))
            q.paramByName("SENHA").setAsString(senha);
        q.open();
        // The first query only builds the text; this is the step that changes the server.
        db_.execNative(q.fieldByName("COMANDO").asString());
    }
    db::Database db_;
    QString nome_;
};

struct VerificadorFalsoForm : IVerificadorLogin {
    std::vector<ResultadoLogin> roteiro;
    // Both lists grow together: entry n of each belongs to call n.
    QStringList usuarios, senhas;
    ResultadoLogin verificar(const QString& usuario, const QString& senha) override
    {
        usuarios << usuario;
        senhas << senha;
        // The length of usuarios picks the answer, so clearing that list restarts the script from
        // its first entry.
        const auto i = size_t(usuarios.size() - 1);
        return i < roteiro.size() ? roteiro[i] : ResultadoLogin::Recusado;
    }
};

// Ten hexadecimal digits of a random UUID keep names apart between runs that share a server, where
// roles are visible to every database. The Id128 form has no dashes, so the result fits in a name
// as it is.
QString sufixoLogin() { return QUuid::createUuid().toString(QUuid::Id128).left(10).toLower(); }

const QString kScriptServidor = QStringLiteral(KAVRO_SOURCE_DIR "/scripts/pg-test-server.sh");

// True means the script ended normally with code 0. The output, when asked for, is stored trimmed
// even if the script failed.
bool rodaScriptServidor(const QStringList& argumentos, QString* saida = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{kScriptServidor} + argumentos);
    // A script that cannot start, or still runs after 120000 ms, gives false without adding a
    // failure; the caller has to assert on the result.
    if (!p.waitForFinished(120000))
        return false;
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The script's own error text goes into the test report, since the returned bool says nothing
    // about the cause.
    if (p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// The dialog reaches its database through the alias Data_Base, so the fixture points that alias at
// the test's connection and removes it afterwards. The alias is shared by the whole process, and
// one left behind would reach the next test.
class LoginConfirmacaoDb : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp returns from that function alone. Without this check the
        // lines below would go on to use a database the test does not have.
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        // The name box of a newly opened dialog starts with this name, which differs from the
        // logins made by the tests.
        db().session().userName = QStringLiteral("SESSAO");
    }
    void TearDown() override
    {
        // The drops run over the test's connection. Left to the fixture's destructor they would
        // come after the base TearDown.
        roles_.clear();   // while the connection is open
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // The user `usuario` gets `senha` where the backend keeps logins; returns the name to type.
    QString criaLogin(const QString& senha, const QString& nomeNoServidor = {})
    {
        // The generated name is all in lower case, for example conf_ and ten digits. A test that
        // types it in capitals therefore really exercises the matching of names.
        const QString nome = nomeNoServidor.isEmpty() ? "conf_" + sufixoLogin() : nomeNoServidor;
        if (isPostgres())
            roles_.push_back(std::make_unique<RoleLoginTeste>(db(), nome, senha));
        else
            gravaSenhaUsuario(db(), nome, senha);
        return nome;
    }

    // Without a verifier the form uses the real check of its backend. A verifier passed in is held
    // by pointer, so it must outlive the returned form.
    framework::FormPtr<TF_Login_Confirmacao> abre(IVerificadorLogin* verificador = nullptr)
    {
        framework::FormPtr<TF_Login_Confirmacao> d(framework::makeForm<TF_Login_Confirmacao>(verificador));
        // The window has to be active, because the tests later ask which widget has the focus.
        EXPECT_TRUE(framework::test::showActive(*d));
        return d;
    }
    // Types the user and password and presses "&OK".
    void tenta(TF_Login_Confirmacao& d, const QString& usuario, const QString& senha)
    {
        d.Usuario->setText(usuario);
        d.Senha->setText(senha);
        d.B_OK->click();
    }

    // It records the text of the message boxes in place of showing them. Tests that open several
    // dialogs clear it in between, so that each list of texts belongs to one dialog.
    ui::ScopedScriptedDialogs dialogos;
    std::vector<std::unique_ptr<RoleLoginTeste>> roles_;
};

TEST_P(LoginConfirmacaoDb, TheBackendsLoginConfirmsExactlyTheRightPassword)
{
    const QString senha = QStringLiteral("Senha-Com-MAIUSCULAS 9");
    const QString nome = criaLogin(senha);
    // The name matches whatever its capitals and outer blanks, the password only exactly.
    // Lower-cased and upper-cased passwords are both tried, so folding in either direction would
    // show up as a wrong acceptance.
    struct Caso {
        const char* nome;
        QString usuario, senha;
        bool conectou;
    } const casos[] = {
        {"as typed, user in lower case", nome, senha, true},
        {"user in capitals with blanks", "  " + nome.toUpper() + " ", senha, true},
        {"password lower-cased", nome, senha.toLower(), false},
        {"password upper-cased", nome, senha.toUpper(), false},
        {"empty password", nome, QString(), false},
        {"unknown user", "ninguem_" + sufixoLogin(), senha, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.clear();
        auto d = abre();
        tenta(*d, c.usuario, c.senha);
        EXPECT_EQ(d->conectou, c.conectou);
        EXPECT_TRUE(d->Senha->text().isEmpty()) << "the password box is emptied after the check";
        // QLineEdit keeps an undo history, and an emptied box may still give its old text back.
        // The empty text checked above is therefore not enough to show that the password is gone.
        d->Senha->undo();
        EXPECT_TRUE(d->Senha->text().isEmpty()) << "and its undo does not bring it back";
        if (c.conectou) {
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->current_user, nome.toUpper());
            EXPECT_EQ(d->Usuario->text(), nome.toUpper());
            EXPECT_TRUE(dialogos.texts().isEmpty()) << qPrintable(dialogos.texts().join(" | "));
        } else {
            EXPECT_TRUE(d->isVisible());
            // An unknown user gets the same message as a wrong password, so the text does not tell
            // which of the two was wrong.
            EXPECT_EQ(dialogos.texts(), QStringList{kMensagemSenhaNaoCombina});
            EXPECT_EQ(QApplication::focusWidget(), d->Senha);
            EXPECT_TRUE(d->current_user.isEmpty());
        }
    }
}

TEST_P(LoginConfirmacaoDb, ThreeWrongTriesCloseAndARightOneBeforeThemConfirms)
{
    const QString senha = QStringLiteral("Abc-123");
    const QString nome = criaLogin(senha);
    auto d = abre();
    tenta(*d, nome, QStringLiteral("errada"));
    // This differs from the right password in its capitals alone and counts as the second failed
    // try. One is left, and the right password on it still confirms.
    tenta(*d, nome, QStringLiteral("ABC-123"));
    EXPECT_TRUE(d->isVisible());
    tenta(*d, nome, senha);
    EXPECT_TRUE(d->conectou);
    EXPECT_FALSE(d->isVisible());

    dialogos.clear();
    // A new dialog counts from zero. The two failures in the first one do not carry over, so it
    // takes three more to close this one.
    auto e = abre();
    for (int i = 0; i < 3; ++i)
        tenta(*e, nome, QStringLiteral("errada"));
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(e->conectou);
    EXPECT_EQ(e->result(), int(QDialog::Rejected));
    // The third failure shows its message as well before the dialog closes, which makes three
    // texts, not two.
    EXPECT_EQ(dialogos.texts().size(), 3);
    // What was typed as a password must not appear in any message.
    for (const QString& t : dialogos.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("errada")));
}

TEST_P(LoginConfirmacaoDb, ACallerShowsItModallyAndReadsWhoConfirmed)
{
    const QString senha = QStringLiteral("Modal-42");
    const QString nome = criaLogin(senha);
    struct Caso {
        const char* nome;
        QString senha;
        bool conectou;
    } const casos[] = {{"right password", senha, true}, {"wrong three times", QStringLiteral("x"), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        framework::FormPtr<TF_Login_Confirmacao> d(framework::makeForm<TF_Login_Confirmacao>());
        // The handler is registered before ShowModal because that call does not return until the
        // dialog is done. The handler plays the user from inside it.
        dialogos.answerDialog<TF_Login_Confirmacao>([&](TF_Login_Confirmacao& f) {
            EXPECT_TRUE(framework::test::showActive(f));   // as a modal window becomes the active one
            EXPECT_EQ(f.Usuario->text(), QStringLiteral("SESSAO"));
            // The loop stops once the form hides itself. The right password ends it after one
            // pass, while the wrong one uses all three tries.
            for (int i = 0; i < 3 && f.isVisible(); ++i)
                tenta(f, nome, c.senha);
            // The form has already set its own result by closing, so the handler hands that value
            // back unchanged.
            return f.result();
        });
        d->ShowModal();
        EXPECT_EQ(d->conectou, c.conectou);
        // An accepted try rewrites the name box in capitals; after failed ones it keeps the name
        // as it was typed.
        EXPECT_EQ(d->Usuario->text(), c.conectou ? nome.toUpper() : nome);
        EXPECT_TRUE(d->Senha->text().isEmpty());
    }
}

TEST_P(LoginConfirmacaoDb, AServerThatDoesNotAnswerIsNotAWrongPassword)
{
    const QString senha = QStringLiteral("Xyz-987");
    const QString nome = criaLogin(senha);
    std::unique_ptr<IVerificadorLogin> verificador;
    db::Database outra;
    if (isPostgres()) {
        // The target starts as a copy of the working connection, and then the host, port and
        // timeout are replaced. The connection given as db() stays good, so it is the login
        // attempt itself that finds no server. The timeout bounds the wait of each of the four
        // tries.
        DestinoLoginPostgres destino = DestinoLoginPostgres::de(db());
        destino.host = QStringLiteral("127.0.0.1");
        destino.port = kavro::test::portaFechadaLocal();
        destino.timeoutSegundos = 2;
        verificador = std::make_unique<VerificadorLoginPostgres>(db(), destino);
    } else {
        // the store cannot be read: a connection that was closed
        const QString conexao = "fechada_" + sufixoLogin();
        // A second connection is opened and closed for this, so the fixture's own one stays usable
        // for the dialog and for TearDown.
        outra = database().openAnother(conexao);
        db::Database::close(conexao);
        verificador = std::make_unique<VerificadorLoginSqlite>(outra);
    }
    auto d = abre(verificador.get());
    // Four tries are one more than the number of wrong passwords that closes the dialog. If
    // unreachable answers were counted, it would be gone after the third.
    for (int i = 0; i < 4; ++i)
        tenta(*d, nome, senha);
    EXPECT_TRUE(d->isVisible()) << "an unreachable server spends no try";
    EXPECT_FALSE(d->conectou);
    EXPECT_EQ(d->tentativasFalhas(), 0);
    EXPECT_EQ(dialogos.texts(), QStringList(4, kMensagemServidorInacessivel));
    EXPECT_EQ(QApplication::focusWidget(), d->Senha);

    // the shared connection down: no check at all, the same message
    VerificadorFalsoForm falso;
    // The script would accept, so the empty list of calls below shows that the dialog looked at
    // its connection before asking the verifier.
    falso.roteiro = {ResultadoLogin::Aceito};
    auto e = abre(&falso);
    dialogos.clear();
    const QString conexao = "caida_" + sufixoLogin();
    db::Database caida = database().openAnother(conexao);
    // The dialog is already open when the alias moves to the other connection. The expected
    // message therefore depends on the alias being looked up at each try, not once when the form
    // is made.
    db::Database::setAlias(QStringLiteral("Data_Base"), caida);
    db::Database::close(conexao);
    tenta(*e, nome, senha);
    EXPECT_TRUE(falso.usuarios.isEmpty());
    EXPECT_EQ(dialogos.texts(), QStringList{kMensagemServidorInacessivel});
    EXPECT_FALSE(e->conectou);
}

TEST_P(LoginConfirmacaoDb, ARoleIsFoundByItsNameAsTheServerStoresIt)
{
    if (!isPostgres())
        GTEST_SKIP() << "roles are PostgreSQL's";
    const QString sufixo = sufixoLogin();
    const QString senha = QStringLiteral("Mixed-1");
    criaLogin(senha, "Misto_" + sufixo);   // quoted on the server: the capitals stay
    criaLogin(senha, "dois_" + sufixo);
    // This role differs from the one above in the capitals of its prefix and has another password,
    // so the result of a check tells which of the two was used.
    criaLogin(QStringLiteral("outra"), "DOIS_" + sufixo);
    VerificadorLoginPostgres v(db());
    struct Caso {
        QString digitado, role;
    } const casos[] = {
        {"MISTO_" + sufixo.toUpper(), "Misto_" + sufixo},
        {"DOIS_" + sufixo.toUpper(), "dois_" + sufixo},   // the lower-case role first
        {"NENHUM_" + sufixo.toUpper(), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(v.nomeRole(c.digitado), c.role) << qPrintable(c.digitado);
    // The dialog sends names in capitals, so the verifier has to find the role as stored before it
    // can log in. Here MISTO_ leads to the role Misto_.
    EXPECT_EQ(v.verificar("MISTO_" + sufixo.toUpper(), senha), ResultadoLogin::Aceito);
    EXPECT_EQ(v.verificar("DOIS_" + sufixo.toUpper(), senha), ResultadoLogin::Aceito);
    // The password outra belongs to the role in capitals. It is refused because the lower-case
    // role is chosen first, and there is no second attempt with the other one.
    EXPECT_EQ(v.verificar("DOIS_" + sufixo.toUpper(), QStringLiteral("outra")), ResultadoLogin::Recusado);
}

TEST_P(LoginConfirmacaoDb, PermissionToTakeAReturnByShippingListIsTheTypedUsers)
{
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_CLIENTE_DEV_ROMANEIO)"
         " VALUES (1, 'ANA', 'ANA', 1)");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_CLIENTE_DEV_ROMANEIO)"
         " VALUES (2, 'BIA', 'BIA', 0)");
    // The permission column is left out here, and a user without a value set must count as not
    // permitted.
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (3, 'CAIO', 'CAIO')");
    // The session's own user has the permission. A lookup by session instead of by the name box
    // would answer true for BIA and fail the test.
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_CLIENTE_DEV_ROMANEIO)"
         " VALUES (4, 'SESSAO', 'SESSAO', 1)");
    // DUDA has no row at all, which means no permission. The last name contains quotes: it has to
    // be compared as one plain value, which matches no user.
    struct Caso {
        const char* usuario;
        bool permite;
    } const casos[] = {{"ANA", true}, {"BIA", false}, {"CAIO", false}, {"DUDA", false}, {"ANA' OR '1'='1", false}};
    // One dialog serves all the names and no login takes place, so the answer has to be read anew
    // from the name box at each call.
    auto d = abre();
    for (const Caso& c : casos) {
        d->Usuario->setText(QString::fromLatin1(c.usuario));
        EXPECT_EQ(d->permiteClienteDevRomaneio(), c.permite) << c.usuario;
    }
}

KAVRO_DB_TEST_SUITE(LoginConfirmacaoDb);

// The dialog's own behaviour, with a scripted check, on the embedded database.
class LoginConfirmacaoForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Database::setAlias(QStringLiteral("Data_Base"), banco.db());
        banco.db().session().userName = QStringLiteral("SESSAO");
        // The form keeps a pointer to the scripted verifier. Since d is the last member, it is
        // destroyed before falso even if TearDown does not run.
        d.reset(framework::makeForm<TF_Login_Confirmacao>(&falso));
        ASSERT_TRUE(framework::test::showActive(*d));
    }
    void TearDown() override
    {
        // The form goes first, while the alias it uses still exists.
        d.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
    }

    // The embedded database is asked for by name, so these tests run without a server.
    test::TestDatabase banco{db::Backend::SQLite};
    ui::ScopedScriptedDialogs dialogos;
    VerificadorFalsoForm falso;
    framework::FormPtr<TF_Login_Confirmacao> d;
};

TEST_F(LoginConfirmacaoForm, OpensOnTheSessionsUserAndKeepsATypedOneAfterAFailedTry)
{
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(d->objectName(), QStringLiteral("F_Login_Confirmacao"));
    EXPECT_EQ(d->Usuario->text(), QStringLiteral("SESSAO"));
    EXPECT_EQ(d->Senha->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(d->conectou);

    // The box still holds SESSAO, and typed keys would be added to it.
    d->Usuario->clear();
    QTest::keyClicks(d->Usuario, QStringLiteral("compras"));
    EXPECT_EQ(d->Usuario->text(), QStringLiteral("COMPRAS")) << "letters are kept in upper case";
    d->Senha->setText(QStringLiteral("x"));
    d->B_OK->click();
    // Activation is what could put the session's user back into the box. It is called by hand to
    // show that a second activation leaves a typed name alone.
    d->FormActivate(d.get());   // the dialog active again after the message box
    EXPECT_EQ(d->Usuario->text(), QStringLiteral("COMPRAS"));
    EXPECT_EQ(falso.usuarios, QStringList{QStringLiteral("COMPRAS")});
}

TEST_F(LoginConfirmacaoForm, EnterConfirmsOnlyFromThePasswordAndEscCancelsSilently)
{
    falso.roteiro = {ResultadoLogin::Aceito};
    d->Usuario->setFocus();
    // The script is set to accept, so if Enter confirmed from this box, the login would go through
    // and the dialog would close.
    QTest::keyClick(d->Usuario, Qt::Key_Return);
    EXPECT_TRUE(falso.usuarios.isEmpty()) << "Enter in the name box does nothing";
    EXPECT_TRUE(d->isVisible());

    d->Senha->setFocus();
    QTest::keyClicks(d->Senha, QStringLiteral("MiXeD"));
    QTest::keyClick(d->Senha, Qt::Key_Return);
    EXPECT_EQ(falso.senhas, QStringList{QStringLiteral("MiXeD")}) << "the password goes as typed";
    EXPECT_TRUE(d->conectou);
    // Nobody typed a name in this test, so the one confirmed is the session's user that the box
    // opened with.
    EXPECT_EQ(d->current_user, QStringLiteral("SESSAO"));
    EXPECT_FALSE(d->isVisible());

    struct Caso {
        const char* nome;
        bool naSenha;
    } const casos[] = {{"Esc in the name box", false}, {"Esc in the password box", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The script still accepts, so a check started by Esc would show both as a recorded call
        // and as a confirmed login.
        falso.roteiro = {ResultadoLogin::Aceito};
        falso.usuarios.clear();
        // This is the same form that has just confirmed someone. Shown again and left with Esc, it
        // must not report that earlier login.
        ASSERT_TRUE(framework::test::showActive(*d));
        QLineEdit* caixa = c.naSenha ? d->Senha : d->Usuario;
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->conectou);
        EXPECT_TRUE(d->current_user.isEmpty());
        EXPECT_TRUE(falso.usuarios.isEmpty());
    }
    EXPECT_TRUE(dialogos.texts().isEmpty()) << qPrintable(dialogos.texts().join(" | "));
}

TEST_F(LoginConfirmacaoForm, TheDemoUsersPasswordIsTheOneTheReadmeNames)
{
    // The migrations are run with true before the check, which relies on the DEMO login being in
    // the credential table.
    db::migrate(banco.db(), db::embeddedMigrations(true));
    VerificadorLoginSqlite v(banco.db());
    EXPECT_EQ(v.verificar(QStringLiteral("DEMO"), QStringLiteral("Demo-Kavro-1")), ResultadoLogin::Aceito);
    EXPECT_EQ(v.verificar(QStringLiteral("DEMO"), QStringLiteral("demo-kavro-1")), ResultadoLogin::Recusado);
    db::Query q(banco.db());
    q.sql() << "SELECT HASH_SENHA FROM KAVRO.CREDENCIAL_USUARIO WHERE USUARIO = 'DEMO'";
    q.open();
    // The column must hold the hash and not the password in readable form.
    EXPECT_FALSE(q.fieldByName("HASH_SENHA").asString().contains(QStringLiteral("Demo-Kavro-1")));
}

// The login confirmation on a PostgreSQL server of the test's own that lets one role in without
// checking its password (trust over 127.0.0.1) and asks the others for theirs (scram-sha-256): the
// trusted role confirms no one, whatever was typed; the others exactly with the right password.
TEST(LoginServidorConfiado, AServerThatChecksNoPasswordConfirmsNoOne)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set: no PostgreSQL server binaries for the run";
    // The random suffix gives each run a data folder of its own, so runs at the same time do not
    // meet.
    const QString pasta = QDir::tempPath() + "/kavro-pg-confiado-" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QString url;
    // The script prints the connection address on its standard output, which ends up in url.
    // Nothing after this line makes sense without the server, hence the assertion.
    ASSERT_TRUE(rodaScriptServidor({"start", pasta, QString::number(kavro::test::portaFechadaLocal()), "kavro_confiado"}, &url));
    // The guard stops the server on each way out of the test, failed assertions included. Guards
    // run in reverse order of declaration, so the connection opened below is closed before the
    // server stops.
    db::ScopeExit para{[&] { rodaScriptServidor({"stop", pasta}); }};

    const QString conexao = QStringLiteral("servidor_confiado");
    db::Database admin = db::Database::open(url, conexao);
    db::ScopeExit fecha{[&] { db::Database::close(conexao); }};
    // Both roles get a real password. What sets them apart is how the server lets them in, not
    // whether a password exists.
    admin.execNative(QStringLiteral("CREATE ROLE kavro_confiado LOGIN PASSWORD 'Certa-Confiado-1'"));
    admin.execNative(QStringLiteral("CREATE ROLE kavro_conferido LOGIN PASSWORD 'Certa-Conferido-2'"));

    VerificadorLoginPostgres verificador(admin);
    // The trusted role's own password is not accepted either, because a server that asks for none
    // has proved nothing about what was typed. SenhaNaoConferida keeps this apart from Recusado,
    // where the password was checked and found wrong.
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
    for (const Caso& c : casos)
        EXPECT_EQ(verificador.verificar(c.usuario, c.senha), c.esperado) << c.nome;

    // the dialog's rule: not confirmed, our message, no try spent, the password in no text
    ConfirmacaoLogin confirmacao(verificador);
    // The name is typed in lower case here, whereas the cases above pass capitals straight to the
    // verifier. confirmar makes the capitals itself.
    const RespostaConfirmacao r = confirmacao.confirmar(QStringLiteral("kavro_confiado"), QStringLiteral("errada"));
    EXPECT_FALSE(r.conectou);
    EXPECT_FALSE(confirmacao.conectou());
    EXPECT_TRUE(confirmacao.current_user().isEmpty());
    EXPECT_EQ(r.mensagem, kMensagemSenhaNaoConferida);
    EXPECT_FALSE(r.mensagem.contains(QStringLiteral("errada")));
    EXPECT_EQ(confirmacao.tentativasFalhas(), 0);
    // The same object goes on to confirm the other role, so the unconfirmed answer before it
    // leaves nothing behind that blocks a later try.
    EXPECT_TRUE(confirmacao.confirmar(QStringLiteral("kavro_conferido"), QStringLiteral("Certa-Conferido-2")).conectou);
    EXPECT_EQ(confirmacao.current_user(), QStringLiteral("KAVRO_CONFERIDO"));
}
