#pragma once
// The simple forms of both generations. PlainForm is the frame without buttons of its own under
// TF_Global_Form and TF_Global_Form5. SingleFormOf<G> is the single screen under TF_Single_Form and
// TF_Single_Form5: B_Sair first on the tool bar closes it, Esc runs Sair1 (which clicks B_Sair) and
// Enter moves to the next field by the generation's rule. The generation G (GeracaoSimples2,
// GeracaoSimples5) names the plain form it stands on, the form's name, the Sair texts and the Enter
// rule.
#include "framework/widgets/FramedForm.h"
#include "framework/forms/SingleFormSupport.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

namespace kavro::framework {

class PlainForm : public FramedForm {
    Q_OBJECT

protected:
    // Titled "<Inserir um Título>", a fixed frame centred on the screen.
    PlainForm(FrameGeneration generation, const QString& name, QWidget* parent);
};

template <class G>
class SingleFormOf : public G::Plain {
public:
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    virtual void B_SairClick(QObject* /*Sender*/) { this->close(); }
    virtual void Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

    void FormCreate(QObject* Sender) override
    {
        G::Plain::FormCreate(Sender);
        QCoreApplication::processEvents();
    }
    void FormShow(QObject* Sender) override { G::Plain::FormShow(Sender); }
    void FormDestroy(QObject* Sender) override { G::Plain::FormDestroy(Sender); }
    void FormKeyPress(QObject* Sender, QChar& key) override
    {
        G::Plain::FormKeyPress(Sender, key);
        this->applyEnterRule(key, G::enter);
    }

protected:
    explicit SingleFormOf(QWidget* parent) : G::Plain(parent)
    {
        this->setObjectName(QString::fromUtf8(G::objectName));
        this->setBorderStyle(FormBorder::Sizeable);
        this->setBorderIcons(true, false);
        this->setKeyPreview(true);

        // B_Sair stays the first button: descendants' buttons go after it.
        const SairControls sair =
            criaControlesSair(*this, QString::fromUtf8(G::dicaSair), QString::fromUtf8(G::legendaSair1));
        B_Sair = sair.B_Sair;
        PopupMenu3 = sair.PopupMenu3;
        Sair1 = sair.Sair1;

        ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
        ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    }
};

} // namespace kavro::framework
