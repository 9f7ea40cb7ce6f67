#pragma once
// TF_Login_Confirmacao ("Login"): a person proves, by name and database password, who is at the
// screen before an action attributed to them (the write-off of an invoice's divergences). The
// caller creates the dialog, shows it modally, reads `conectou` and the user, and frees it.
// The check goes through IVerificadorLogin (the one of the shared connection's backend unless one is
// given); the tries and answers are ConfirmacaoLogin's. The typed password lives in the password
// box until the check has run, and no longer.
#include "framework/filter/C_Filter.h"
#include "inbound/login/ConfirmacaoLogin.h"
#include "platform/db/Query.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace Ui {
class TF_Login_Confirmacao;
}

namespace kavro::inbound {

class TF_Login_Confirmacao : public framework::TFilter {
    Q_OBJECT

public:
    // `verificador` (not owned) serves the check; null: the one of the backend of "Data_Base".
    explicit TF_Login_Confirmacao(IVerificadorLogin* verificador = nullptr, QWidget* parent = nullptr);
    ~TF_Login_Confirmacao() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Usuario = nullptr;
    QLineEdit* Senha = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Ok1 = nullptr;       // "Ok" (Enter): no action of its own
    QAction* Cancel1 = nullptr;   // "Cancel" (Esc)
    db::Query Query1;

    // Read by the callers.
    bool conectou = false;
    QString current_user;

    void FormActivate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;
    void B_OKClick(QObject* Sender) override;
    void B_CancelaClick(QObject* Sender) override;
    void BitBtn2Click(QObject* Sender);
    void UsuarioExit(QObject* Sender);
    void UsuarioKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift);
    void SenhaKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift);

    // True when PERMITE_CLIENTE_DEV_ROMANEIO is 1 for the user typed in the dialog.
    bool permiteClienteDevRomaneio();

    int tentativasFalhas() const { return regra_ ? regra_->tentativasFalhas() : 0; }

private:
    IVerificadorLogin& verificacao();
    void mantemMaiusculas();

    std::unique_ptr<Ui::TF_Login_Confirmacao> ui_;
    IVerificadorLogin* verificador_ = nullptr;
    std::unique_ptr<IVerificadorLogin> verificadorProprio_;
    std::unique_ptr<IVerificadorLogin> comConexao_;
    std::unique_ptr<ConfirmacaoLogin> regra_;
    bool usuarioPreenchido_ = false;   // the session's user was put in the box during this show
};

} // namespace kavro::inbound
