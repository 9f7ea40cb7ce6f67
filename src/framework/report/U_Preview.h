#pragma once
// TF_Preview: the library's report preview. The caller creates it, hands it the report through
// Execute (which shows it modally) and frees it afterwards. The report is produced once a show, when
// the page-number field first gets the focus; the field then drives the viewer from the keyboard:
// Enter goes to the typed page, Page Up/Down scroll by ten steps and turn the page at either end,
// Ctrl+Home/Ctrl+End go to the first/last page, Home/End to the top/bottom of the page, the arrows
// scroll one step.
#include "framework/widgets/FramedForm.h"
#include "framework/report/ReportViewer.h"

#include <functional>

class QComboBox;
class QLabel;
class QToolButton;

namespace kavro::report {
class Report;
}

namespace kavro::framework {

class TNumEdit;

class TF_Preview : public FramedForm {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* parent = nullptr);

    ReportViewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* SpeedButton3 = nullptr;   // first page
    QToolButton* SpeedButton4 = nullptr;   // previous page
    QToolButton* SpeedButton5 = nullptr;   // next page
    QToolButton* SpeedButton6 = nullptr;   // last page
    QLabel* Label2 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Sair1 = nullptr;

    // The report the viewer shows, then the form modally; returns when it closes. The report (or the
    // producing function) must outlive the call.
    void Execute(report::Report& Report);
    void Execute(report::Document document);
    void Execute(std::function<report::Document()> produce);

    // What Execute hands the viewer, without showing the form.
    void setReport(report::Report& report);
    void setDocument(report::Document document);
    void setProducer(std::function<report::Document()> produce);

    // The report has been produced into the viewer since the form was last shown.
    bool executed() const { return Executed; }

    void FormShow(QObject* Sender) override;
    virtual void NumEdit1Enter(QObject* Sender);
    virtual void NumEdit1Exit(QObject* Sender);
    virtual void NumEdit1KeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift);
    virtual void ppViewer1PageChange(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void SpeedButton2Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    virtual void AdrockComboBox1Change(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Produces the report into the viewer unless it was produced since the last show.
    void produce();

    bool Executed = false;
    std::function<report::Document()> producer_;
};

// The preview while TF_Print_Form5::Preview shows one.
extern TF_Preview* F_Preview;

} // namespace kavro::framework
