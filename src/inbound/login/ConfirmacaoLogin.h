#pragma once
// The rule of the login confirmation: a person proves, by name and database password, who is at the
// screen before an action attributed to them. The check itself is a second login, behind
// IVerificadorLogin; this unit keeps the tries, the user-name form and the answers to the dialog.
#include <QString>

namespace kavro::inbound {

enum class ResultadoLogin {
    Aceito,               // the server accepted the typed user and password
    Recusado,             // wrong user or password, locked account
    ServidorInacessivel,  // the server could not be reached: says nothing about the credentials
    SenhaNaoConferida,    // the server let the user in without checking the password (trust, peer,
                          // ident): proves nothing, so it confirms no one
};

class IVerificadorLogin {
public:
    virtual ~IVerificadorLogin() = default;
    // The password is used for this call only; an implementation never logs or keeps it.
    virtual ResultadoLogin verificar(const QString& usuario, const QString& senha) = 0;
};

inline const QString kMensagemSenhaNaoCombina = QStringLiteral("Senha e usuário não combinam !");
inline const QString kMensagemServidorInacessivel =
    QStringLiteral("Não foi possível conectar ao servidor do banco de dados para confirmar o login.");

inline const QString kMensagemSenhaNaoConferida =
    QStringLiteral("O servidor do banco de dados aceitou o usuário sem conferir a senha, e o login não pode ser "
                   "confirmado. O administrador do banco de dados deve exigir senha (scram-sha-256) para os usuários "
                   "do sistema.");

// What the dialog does after one press of "&OK".
struct RespostaConfirmacao {
    bool fecha = false;        // the dialog closes (confirmed or out of tries)
    bool conectou = false;
    QString mensagem;          // error message to show, empty when none
    bool focaSenha = false;    // the password box gets the focus for another try
};

class ConfirmacaoLogin {
public:
    static constexpr int kTentativasMaximas = 3;

    explicit ConfirmacaoLogin(IVerificadorLogin& verificador, int tentativasMaximas = kTentativasMaximas);

    // The user name as the dialog keeps it: upper case, surrounding blanks dropped.
    static QString normalizaUsuario(const QString& usuario);

    // One confirmation try. The password goes to the check exactly as typed.
    RespostaConfirmacao confirmar(const QString& usuario, const QString& senha);
    // Cancel, Esc or the window button: no message, not confirmed.
    void cancelar();

    bool conectou() const { return conectou_; }
    const QString& current_user() const { return currentUser_; }
    int tentativasFalhas() const { return falhas_; }

private:
    IVerificadorLogin& verificador_;
    int maximo_;
    int falhas_ = 0;
    bool conectou_ = false;
    QString currentUser_;
};

} // namespace kavro::inbound
