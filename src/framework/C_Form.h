#pragma once
// TF_Single_Form: the single screen of the first generation. B_Sair closes it, Esc runs Sair1 (which
// clicks B_Sair), and Enter moves to the next field (Enter rule, variant A).
#include "framework/C_Global_Form.h"

class QAction;
class QMenu;
class QToolButton;

namespace kavro::framework {

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT

public:
    explicit TF_Single_Form(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    void B_SairClick(QObject* Sender) override;
    virtual void Sair1Click(QObject* Sender);
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;
};

} // namespace kavro::framework
