#pragma once
// TF_Single_Form5: the single screen of the second generation. B_Sair (first on the tool bar, before
// Panel_Separator_1) closes it, Esc runs Sair1, and Enter moves to the next field except in memos and
// grids (Enter rule, variant C).
#include "framework/C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace kavro::framework {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;
};

} // namespace kavro::framework
