// The login confirmation's rule: tries, the user-name form and what the dialog does after "&OK".
#include "inbound/login/ConfirmacaoLogin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace kavro::inbound;

namespace {

// Answers each call from a script and records what reached the server.
struct VerificadorRoteirizado : IVerificadorLogin {
    struct Chamada {
        QString usuario, senha;
    };
    // Answers are taken in call order. A call past the end of the list is refused, so an empty
    // script refuses each try.
    std::vector<ResultadoLogin> roteiro;
    // When set, the call is still recorded and then throws before the script is read.
    bool lanca = false;
    std::vector<Chamada> chamadas;

    ResultadoLogin verificar(const QString& usuario, const QString& senha) override
    {
        chamadas.push_back({usuario, senha});
        if (lanca)
            throw std::runtime_error("connection refused");
        // The call was pushed just above, so the index is the number of calls minus one: the first
        // call reads roteiro[0].
        const auto i = chamadas.size() - 1;
        return i < roteiro.size() ? roteiro[i] : ResultadoLogin::Recusado;
    }
};

using RL = ResultadoLogin;

} // namespace

TEST(ConfirmacaoLogin, TriesEndAsTheServerAnswers)
{
    struct Passo {
        RL servidor;
        bool fecha, conectou, focaSenha;
        QString mensagem;
    };
    // The last case guards the counting. Two wrong passwords bring the count to 2, the unreachable
    // answer leaves it there, and the fourth try still gets in. If the third answer were counted,
    // the dialog would close at that step and falhas would be 3.
    struct Caso {
        const char* nome;
        std::vector<Passo> passos;
        int falhas;
    } const casos[] = {
        {"accepted at once", {{RL::Aceito, true, true, false, {}}}, 0},
        {"wrong then right",
         {{RL::Recusado, false, false, true, kMensagemSenhaNaoCombina}, {RL::Aceito, true, true, false, {}}},
         1},
        {"three wrong tries close the dialog",
         {{RL::Recusado, false, false, true, kMensagemSenhaNaoCombina},
          {RL::Recusado, false, false, true, kMensagemSenhaNaoCombina},
          {RL::Recusado, true, false, false, kMensagemSenhaNaoCombina}},
         3},
        {"unreachable server has its own message and spends no try",
         {{RL::Recusado, false, false, true, kMensagemSenhaNaoCombina},
          {RL::Recusado, false, false, true, kMensagemSenhaNaoCombina},
          {RL::ServidorInacessivel, false, false, true, kMensagemServidorInacessivel},
          {RL::Aceito, true, true, false, {}}},
         2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        VerificadorRoteirizado v;
        for (const auto& p : c.passos)
            v.roteiro.push_back(p.servidor);
        // The count of failed tries lives in this object, so each case builds its own. The
        // verifier is declared before it and so outlives it.
        ConfirmacaoLogin login(v);
        for (const auto& p : c.passos) {
            const auto r = login.confirmar("comprador", "Segredo");
            EXPECT_EQ(r.fecha, p.fecha);
            EXPECT_EQ(r.conectou, p.conectou);
            EXPECT_EQ(login.conectou(), p.conectou);
            EXPECT_EQ(r.focaSenha, p.focaSenha);
            EXPECT_EQ(r.mensagem, p.mensagem);
            // A name is reported only after an accepted try, in capitals. After a refused one it
            // is empty, not the name that was typed.
            EXPECT_EQ(login.current_user(), p.conectou ? QString("COMPRADOR") : QString());
        }
        EXPECT_EQ(login.tentativasFalhas(), c.falhas);
    }
}

TEST(ConfirmacaoLogin, CredentialsReachTheServerAsTheDialogKeepsThem)
{
    // The name loses its outer blanks and goes out in capitals, and current_user reports that same
    // form. An empty password is still sent, so refusing it is left to the server.
    struct Caso {
        QString usuario, senha, usuarioEnviado;
    } const casos[] = {
        {"comprador", "Segredo", "COMPRADOR"},
        {"  Fiscal ", "ABC def 1", "FISCAL"},   // the password is never case-folded nor trimmed
        {"FINANCEIRO", "", "FINANCEIRO"},
    };
    for (const auto& c : casos) {
        VerificadorRoteirizado v;
        v.roteiro = {RL::Aceito};
        ConfirmacaoLogin login(v);
        EXPECT_TRUE(login.confirmar(c.usuario, c.senha).conectou);
        // This must stop the test on failure, because the next lines index the first call.
        ASSERT_EQ(v.chamadas.size(), 1u);
        EXPECT_EQ(v.chamadas[0].usuario, c.usuarioEnviado);
        EXPECT_EQ(v.chamadas[0].senha, c.senha);
        EXPECT_EQ(login.current_user(), c.usuarioEnviado);
    }
}

TEST(ConfirmacaoLogin, FailuresOutsideTheServerAnswerAreWrongCredentials)
{
    VerificadorRoteirizado lanca;
    lanca.lanca = true;
    ConfirmacaoLogin login(lanca);
    // The exception must not leave confirmar. It comes back as a refused try with the
    // wrong-password message, unlike a ServidorInacessivel answer, which has its own text.
    auto r = login.confirmar("comprador", "x");
    EXPECT_FALSE(r.conectou);
    EXPECT_EQ(r.mensagem, kMensagemSenhaNaoCombina);

    // an empty name never reaches the server
    VerificadorRoteirizado v;
    // The script would accept, so a refusal here shows that the blank name was stopped before the
    // call. It still costs one try.
    v.roteiro = {RL::Aceito};
    ConfirmacaoLogin vazio(v);
    r = vazio.confirmar("   ", "x");
    EXPECT_FALSE(r.conectou);
    EXPECT_TRUE(v.chamadas.empty());
    EXPECT_EQ(vazio.tentativasFalhas(), 1);
}

TEST(ConfirmacaoLogin, CancelAfterConfirmingReportsNotConfirmed)
{
    VerificadorRoteirizado v;
    v.roteiro = {RL::Aceito};
    ConfirmacaoLogin login(v);
    EXPECT_FALSE(login.conectou());   // a dialog closed by its window button reports False
    login.confirmar("comprador", "x");
    // Cancelling takes back an accepted login, both the flag and the user's name.
    login.cancelar();
    EXPECT_FALSE(login.conectou());
    EXPECT_TRUE(login.current_user().isEmpty());
}
