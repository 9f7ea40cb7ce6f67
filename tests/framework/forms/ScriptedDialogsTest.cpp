/*
 * Scripts the user's side of modal dialogs, file choosers and input boxes, and checks what the
 * calling code gets back. A test puts answers on a ScopedScriptedDialogs object first, then opens
 * the dialog or calls ui::dialogs(), and last reads the object's record of the requests. Queued
 * answers are used up in the order they were given, while a handler set with onDialog stays. A
 * request that finds no answer ends as a cancel and is still recorded. The filter test uses no
 * script and only compares translated texts.
 */
#include "framework/forms/C_Form5.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;

namespace {

// A small sub-dialog: its show handler prepares the field that the caller reads afterwards.
class TF_Pergunta_Valor : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Pergunta_Valor(QWidget* parent = nullptr) : TF_Single_Form5(parent)
    {
        // onDialog finds its handler by this name and dialogsRun() reports it, so the tests below
        // depend on the exact text.
        setObjectName(QStringLiteral("F_Pergunta_Valor"));
        // The client area becomes the Qt parent and deletes the edit with the form, so the class
        // needs no destructor for it.
        Valor = new QLineEdit(clientArea());
        Valor->setObjectName(QStringLiteral("Valor"));
    }
    void FormShow(QObject* Sender) override
    {
        TF_Single_Form5::FormShow(Sender);
        ++shows;
        // Each show starts again from "0", so a value other than "0" after ShowModal came from the
        // answer.
        Valor->setText(QStringLiteral("0"));
    }
    void FormClose(QObject* Sender, CloseAction& action) override
    {
        TF_Single_Form5::FormClose(Sender, action);
        ++closes;
    }
    QLineEdit* Valor = nullptr;
    int shows = 0;
    int closes = 0;
};

TEST(ScriptedDialogs, AHandlerAnswersAModalSubDialog)
{
    ui::ScopedScriptedDialogs dialogs;
    // The handler runs while the form is open, and the int it returns becomes the result of
    // ShowModal. It serves one run only.
    dialogs.answerDialog<TF_Pergunta_Valor>([](TF_Pergunta_Valor& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Valor->text(), QStringLiteral("0"));   // its show handler ran first
        d.Valor->setText(QStringLiteral("125,50"));
        return int(QDialog::Accepted);
    });

    TF_Pergunta_Valor form;
    EXPECT_EQ(form.ShowModal(), QDialog::Accepted);
    EXPECT_EQ(form.Valor->text(), QStringLiteral("125,50"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.shows, 1);

    // no handler left: the dialog is rejected, and the run is recorded
    EXPECT_EQ(form.ShowModal(), QDialog::Rejected);
    // Must be an ASSERT: the next checks index entries 0 and 1, which would be out of range in a
    // shorter list.
    ASSERT_EQ(dialogs.dialogsRun().size(), 2u);
    EXPECT_EQ(dialogs.dialogsRun()[0].objectName, QStringLiteral("F_Pergunta_Valor"));
    EXPECT_TRUE(dialogs.dialogsRun()[0].answered);
    EXPECT_FALSE(dialogs.dialogsRun()[1].answered);
}

TEST(ScriptedDialogs, AHandlerCanCloseTheDialogThroughItsOwnButtons)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("F_Pergunta_Valor"), [](QDialog& d) {
        // A cast to a reference throws std::bad_cast on another dialog type, so a wrong match
        // fails the test instead of giving a null pointer.
        auto& form = dynamic_cast<TF_Pergunta_Valor&>(d);
        // The click takes the form's own closing path, so FormClose runs and raises closes by one.
        // The handler then passes on the result which that path left.
        form.B_Sair->click();
        return form.result();
    });
    TF_Pergunta_Valor form;
    EXPECT_EQ(form.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ShowModal(), QDialog::Rejected);   // a persistent handler answers every time
    EXPECT_EQ(form.closes, 2);
}

TEST(ScriptedDialogs, FileChoosersReturnTheScriptedPathsAndRecordTheRequest)
{
    ui::ScopedScriptedDialogs dialogs;
    // Save, open and multiple open take these three answers in turn, whatever the kind of chooser.
    // The folder request comes fourth and finds the queue empty.
    dialogs.answerFile(QStringLiteral("/tmp/grid.xlsx"));
    dialogs.cancelFile();
    dialogs.answerFiles({QStringLiteral("/tmp/a.xml"), QStringLiteral("/tmp/b.xml")});

    ui::FileChooserRequest save;
    save.title = QStringLiteral("Exportar dados do grid");
    save.filter = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
    save.defaultExt = QStringLiteral("xlsx");
    EXPECT_EQ(ui::dialogs().saveFile(save), QStringLiteral("/tmp/grid.xlsx"));
    EXPECT_EQ(ui::dialogs().openFile({}), QString());
    EXPECT_EQ(ui::dialogs().openFiles({}), (QStringList{QStringLiteral("/tmp/a.xml"), QStringLiteral("/tmp/b.xml")}));
    EXPECT_EQ(ui::dialogs().chooseFolder(QStringLiteral("Selecione uma pasta")), QString());   // nothing left: cancelled

    const auto& requests = dialogs.fileRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, ui::FileChooserKind::Save);
    EXPECT_EQ(requests[0].title, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(requests[0].filter, save.filter);
    EXPECT_EQ(requests[1].kind, ui::FileChooserKind::Open);
    EXPECT_EQ(requests[2].kind, ui::FileChooserKind::OpenMany);
    EXPECT_EQ(requests[3].kind, ui::FileChooserKind::Folder);
    EXPECT_EQ(requests[3].title, QStringLiteral("Selecione uma pasta"));
}

TEST(ScriptedDialogs, InputBoxesGiveTheDefaultWhenCancelled)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerInput(QStringLiteral("10"));
    dialogs.cancelInput();
    EXPECT_EQ(ui::dialogs().inputBox(QStringLiteral("Valor igual a"), QString()), QStringLiteral("10"));
    // The cancel is used here, so the box returns its third argument, "x".
    EXPECT_EQ(ui::dialogs().inputBox(QStringLiteral("Contendo"), QString(), QStringLiteral("x")), QStringLiteral("x"));
    QString value = QStringLiteral("antes");
    // Both queued answers are gone by now. The query returns false and must leave the caller's
    // variable as it was.
    EXPECT_FALSE(ui::dialogs().inputQuery(QStringLiteral("Valor Inicial"), QString(), value));
    EXPECT_EQ(value, QStringLiteral("antes"));
    ASSERT_EQ(dialogs.inputRequests().size(), 3u);
    EXPECT_EQ(dialogs.inputRequests()[0].caption, QStringLiteral("Valor igual a"));
}

TEST(ScriptedDialogs, FiltersAreWrittenForQt)
{
    struct Case {
        QString filter;
        QString qt;
    };
    // A label and its patterns are separated by a bar, and Qt wants them as "label (patterns)"
    // joined by ";;". Each pattern gets its other letter case too: "*.xml" becomes "*.xml *.XML".
    // "*.*" becomes "*", which also matches names without a dot, and a text with no bar serves as
    // label and pattern at once.
    const std::vector<Case> cases = {
        {QStringLiteral("xml|*.xml"), QStringLiteral("xml (*.xml *.XML)")},
        {QStringLiteral("Todos|*.*"), QStringLiteral("Todos (*)")},
        {QStringLiteral("*.*"), QStringLiteral("*.* (*)")},
        {QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"),
         QStringLiteral("Excel XLSX (*.xlsx) (*.XLSX *.xlsx);;Excel XLS (*.xls) (*.XLS *.xls)")},
        {QStringLiteral("Imagens|*.png;*.jpg"), QStringLiteral("Imagens (*.png *.PNG *.jpg *.JPG)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::toQtFilter(c.filter), c.qt) << c.filter.toStdString();
}

} // namespace

#include "ScriptedDialogsTest.moc"
