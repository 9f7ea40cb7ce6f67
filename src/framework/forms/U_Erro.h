#pragma once
// TF_Erro: the error dialog. Every exception that escapes an event handler of the library's forms
// comes to Translate: it shows the user text of the message and keeps the raw one as technical detail;
// an error of the online accounting integration ("CTB_ONLINE") goes to the inconsistency list instead
// (the one instalaInconsistenciasContabeis gives; none: the error is dropped).
#include <QDialog>
#include <exception>
#include <functional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kavro::framework {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    QString sMensagemTecnica;

    // The application's exception handler.
    void Translate(const std::exception& e);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    // The text the copy command puts on the clipboard.
    QString informacoesTecnicas() const;

    // The user text of a database message; the raw text when the translation is empty or fails.
    static QString traduzMensagem(const QString& mensagem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void processaInconsistenciaContabil();
};

extern TF_Erro* F_Erro;

// Installs F_Erro.Translate as the application's exception handler.
void instalaTratamentoErros();

// What an error of the online accounting integration shows (the plug-in gives inbound's list of
// the session's inconsistencies); an empty function: nothing.
void instalaInconsistenciasContabeis(std::function<void()> mostra);

} // namespace kavro::framework
