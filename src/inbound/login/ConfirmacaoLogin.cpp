/*
 * Answers each login attempt by normalising the name, asking the verifier and telling the caller
 * whether to close, what to show and where to focus. The connected flag and current user change
 * together, while the failure count carries over between calls.
 */
#include "inbound/login/ConfirmacaoLogin.h"

namespace kavro::inbound {

// A limit below 1 becomes 1; with 0 the dialog would close even on an unreachable server, which
// counts no failure.
ConfirmacaoLogin::ConfirmacaoLogin(IVerificadorLogin& verificador, int tentativasMaximas)
    : verificador_(verificador), maximo_(tentativasMaximas < 1 ? 1 : tentativasMaximas)
{
}

QString ConfirmacaoLogin::normalizaUsuario(const QString& usuario)
{
    return usuario.trimmed().toUpper();
}

RespostaConfirmacao ConfirmacaoLogin::confirmar(const QString& usuario, const QString& senha)
{
    RespostaConfirmacao r;
    const QString nome = normalizaUsuario(usuario);
    // Starting as refused makes an empty name, which is not sent to the verifier, spend a try.
    ResultadoLogin resultado = ResultadoLogin::Recusado;
    if (!nome.isEmpty()) {
        try {
            resultado = verificador_.verificar(nome, senha);
        } catch (...) {
            resultado = ResultadoLogin::Recusado;
        }
    }
    if (resultado == ResultadoLogin::Aceito) {
        conectou_ = true;
        currentUser_ = nome;
        r.fecha = true;
        r.conectou = true;
        return r;
    }
    conectou_ = false;
    currentUser_.clear();
    switch (resultado) {
    case ResultadoLogin::ServidorInacessivel: r.mensagem = kMensagemServidorInacessivel; break;
    case ResultadoLogin::SenhaNaoConferida: r.mensagem = kMensagemSenhaNaoConferida; break;
    default: r.mensagem = kMensagemSenhaNaoCombina; break;
    }
    // An unreachable server or one that checks no password is not a wrong guess: it spends no try.
    if (resultado == ResultadoLogin::Recusado)
        ++falhas_;
    // With a limit of 3, the third refusal closes.
    r.fecha = falhas_ >= maximo_;
    r.focaSenha = !r.fecha;
    return r;
}

void ConfirmacaoLogin::cancelar()
{
    conectou_ = false;
    currentUser_.clear();
}

} // namespace kavro::inbound
