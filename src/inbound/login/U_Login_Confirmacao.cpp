#include "inbound/login/U_Login_Confirmacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/login/VerificadoresLogin.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_Login_Confirmacao.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace kavro::inbound {
namespace {

// The key-down and exit handlers of the two boxes (after the form's key preview).
class TeclasLoginConfirmacao : public QObject {
public:
    TeclasLoginConfirmacao(TF_Login_Confirmacao& form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(event);
            int key = tecla->key();
            const bool ok = ui::guard([&] {
                if (watched == form_.Usuario)
                    form_.UsuarioKeyDown(watched, key, tecla->modifiers());
                else if (watched == form_.Senha)
                    form_.SenhaKeyDown(watched, key, tecla->modifiers());
            });
            if (!ok || key == 0)
                return true;
        } else if (event->type() == QEvent::FocusOut && watched == form_.Usuario) {
            ui::guard([&] { form_.UsuarioExit(watched); });
        }
        return false;
    }

private:
    TF_Login_Confirmacao& form_;
};

// The shared connection first (Query1): when it is down, the login cannot be confirmed at all.
class VerificacaoComConexao : public IVerificadorLogin {
public:
    VerificacaoComConexao(db::Query& teste, IVerificadorLogin& verificador) : teste_(teste), verificador_(verificador) {}

    ResultadoLogin verificar(const QString& usuario, const QString& senha) override
    {
        try {
            teste_.close();
            teste_.open();
        } catch (const std::exception&) {
            return ResultadoLogin::ServidorInacessivel;
        }
        return verificador_.verificar(usuario, senha);
    }

private:
    db::Query& teste_;
    IVerificadorLogin& verificador_;
};

bool ehEnterLogin(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TF_Login_Confirmacao::TF_Login_Confirmacao(IVerificadorLogin* verificador, QWidget* parent)
    : framework::TFilter(parent),
      Query1(QStringLiteral("Data_Base")),
      ui_(std::make_unique<Ui::TF_Login_Confirmacao>()),
      verificador_(verificador)
{
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    setWindowTitle(QStringLiteral("Login"));
    // system menu only
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(clientArea());
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Label3 = ui_->Label3;
    Usuario = ui_->Usuario;
    Senha = ui_->Senha;
    Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    setPopupMenu(PopupMenu1);
    // "Ok" shows its key only: Enter belongs to the boxes (the password box confirms with it)
    Ok1 = new QAction(QStringLiteral("Ok"), PopupMenu1);
    Ok1->setObjectName(QStringLiteral("Ok1"));
    Ok1->setShortcut(QKeySequence(Qt::Key_Return));
    Ok1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1->addAction(Ok1);
    Cancel1 = addMenuItem(PopupMenu1, QStringLiteral("Cancel1"), QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape));
    ui::connectGuarded(Cancel1, &QAction::triggered, this, [this] { BitBtn2Click(Cancel1); });

    auto* teclas = new TeclasLoginConfirmacao(*this);
    Usuario->installEventFilter(teclas);
    Senha->installEventFilter(teclas);
    ui::connectGuarded(Usuario, &QLineEdit::textEdited, this, [this] { mantemMaiusculas(); });

    // "* FROM DUAL" with DUAL dropped would select nothing: the one-row table itself
    Query1.sql() << "SELECT /*PRG #4760*/ * FROM KAVRO.DUAL";
    regra_ = std::make_unique<ConfirmacaoLogin>(verificacao());
}

TF_Login_Confirmacao::~TF_Login_Confirmacao()
{
    if (Senha)
        Senha->setText(QString());
}

IVerificadorLogin& TF_Login_Confirmacao::verificacao()
{
    if (!comConexao_) {
        if (!verificador_) {
            // made on first use: the backend is the one "Data_Base" names when the check runs
            struct DoBanco : IVerificadorLogin {
                std::unique_ptr<IVerificadorLogin> real;
                ResultadoLogin verificar(const QString& usuario, const QString& senha) override
                {
                    if (!real)
                        real = criaVerificadorLogin(db::Database::named(QStringLiteral("Data_Base")));
                    return real->verificar(usuario, senha);
                }
            };
            verificadorProprio_ = std::make_unique<DoBanco>();
            verificador_ = verificadorProprio_.get();
        }
        comConexao_ = std::make_unique<VerificacaoComConexao>(Query1, *verificador_);
    }
    return *comConexao_;
}

void TF_Login_Confirmacao::mantemMaiusculas()
{
    const QString texto = Usuario->text();
    const QString maiusculas = texto.toUpper();
    if (texto == maiusculas)
        return;
    const int cursor = Usuario->cursorPosition();
    Usuario->setText(maiusculas);
    Usuario->setCursorPosition(qMin(cursor, int(maiusculas.size())));
}

void TF_Login_Confirmacao::FormShow(QObject* Sender)
{
    TFilter::FormShow(Sender);
    // one confirmation a show: a dialog shown again starts with no try spent and nothing confirmed
    regra_ = std::make_unique<ConfirmacaoLogin>(verificacao());
    conectou = false;
    current_user.clear();
    Senha->setText(QString());
    usuarioPreenchido_ = false;
    Query1.close();
    Query1.open();
}

void TF_Login_Confirmacao::FormActivate(QObject* Sender)
{
    TFilter::FormActivate(Sender);
    // The session's user once a show: filled again on every activation, the name typed before a
    // failed try would turn back into the session's after the message box.
    if (usuarioPreenchido_)
        return;
    usuarioPreenchido_ = true;
    Usuario->setText(core::usuarioAtual());
}

void TF_Login_Confirmacao::FormClose(QObject* Sender, framework::CloseAction& action)
{
    TFilter::FormClose(Sender, action);
    Senha->setText(QString());
    Query1.close();
}

void TF_Login_Confirmacao::FormKeyPress(QObject* /*Sender*/, QChar& /*key*/)
{
    // no move to the next control on Enter here: Enter in the password box confirms
}

void TF_Login_Confirmacao::B_OKClick(QObject* /*Sender*/)
{
    RespostaConfirmacao r;
    {
        const QString senha = Senha->text();
        // the box is emptied whatever the answer: the password is kept no longer than the check
        Senha->setText(QString());
        r = regra_->confirmar(Usuario->text(), senha);
    }
    conectou = r.conectou;
    current_user = regra_->current_user();
    if (r.conectou) {
        Usuario->setText(current_user);
        setModalResult(QDialog::Accepted);
        close();
        return;
    }
    if (!r.mensagem.isEmpty())
        ui::dialogs().error(r.mensagem);
    if (r.fecha) {
        close();
        return;
    }
    if (r.focaSenha)
        Senha->setFocus(Qt::OtherFocusReason);
}

void TF_Login_Confirmacao::B_CancelaClick(QObject* Sender)
{
    TFilter::B_CancelaClick(Sender);
    BitBtn2Click(Sender);
}

void TF_Login_Confirmacao::BitBtn2Click(QObject* /*Sender*/)
{
    regra_->cancelar();
    conectou = false;
    current_user.clear();
    Senha->setText(QString());
    close();
}

void TF_Login_Confirmacao::UsuarioExit(QObject* /*Sender*/)
{
    const QString maiusculas = Usuario->text().toUpper();
    if (maiusculas != Usuario->text())
        Usuario->setText(maiusculas);
}

void TF_Login_Confirmacao::UsuarioKeyDown(QObject* /*Sender*/, int& key, Qt::KeyboardModifiers /*shift*/)
{
    if (key == Qt::Key_Escape) {
        key = 0;
        B_Cancela->click();
    }
}

void TF_Login_Confirmacao::SenhaKeyDown(QObject* /*Sender*/, int& key, Qt::KeyboardModifiers /*shift*/)
{
    if (ehEnterLogin(key)) {
        key = 0;
        B_OK->click();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        B_Cancela->click();
    }
}

bool TF_Login_Confirmacao::permiteClienteDevRomaneio()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT PERMITE_CLIENTE_DEV_ROMANEIO" << "  FROM KAVRO_RH.FUNCIONARIO" << " WHERE USERNAME = :USUARIO";
    q.paramByName("USUARIO").setAsString(Usuario->text());
    q.open();
    if (q.isEmpty())
        return false;
    const db::Field& f = q.fieldByName("PERMITE_CLIENTE_DEV_ROMANEIO");
    return !f.isNull() && f.asFloat() == 1;
}

} // namespace kavro::inbound
