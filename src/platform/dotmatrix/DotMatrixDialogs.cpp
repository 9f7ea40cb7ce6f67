/*
 * Lets the user choose where dot-matrix jobs go and look at a job's pages before it is printed.
 * The set-up dialog fills its fields from a DotMatrixOutput and applies nothing itself: the caller
 * reads output() and preview() once it is accepted. The preview dialog renders the pages when
 * constructed and reports the choice through accept or reject.
 */
#include "platform/dotmatrix/DotMatrixDialogs.h"

#include "platform/report/Renderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace kavro::dotmatrix {

QStringList filasImpressao()
{
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return {};
    QProcess p;
    p.start(lpstat, {QStringLiteral("-e")});
    // Blocks the caller for up to 5 seconds. A timeout, a failed start and a non-zero exit code
    // all give an empty list, so the dialog still opens and a queue can be typed by hand.
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

DotMatrixSetupDialog::DotMatrixSetupDialog(const DotMatrixOutput& output, bool preview, bool previewFixed, QWidget* parent)
    : QDialog(parent), output_(output)
{
    setObjectName(QStringLiteral("DotMatrixSetupDialog"));
    setWindowTitle(QStringLiteral("Configurar impressora matricial"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    E_Formato = new QComboBox(this);
    E_Formato->setObjectName(QStringLiteral("E_Formato"));
    E_Formato->addItem(QStringLiteral("Impressora matricial (fila ou dispositivo)"), int(OutputFormat::EscP));
    E_Formato->addItem(QStringLiteral("Arquivo PDF"), int(OutputFormat::Pdf));
    E_Formato->addItem(QStringLiteral("Arquivo de texto"), int(OutputFormat::TextPages));
    // findData gives -1 for a format that is not listed; the first entry is then selected, so
    // output() has a value to read.
    E_Formato->setCurrentIndex(std::max(0, E_Formato->findData(int(output.format))));
    form->addRow(QStringLiteral("&Saída:"), E_Formato);
    E_Fila = new QComboBox(this);
    E_Fila->setObjectName(QStringLiteral("E_Fila"));
    E_Fila->setEditable(true);
    // The blank entry lets the user pick no queue from the list.
    E_Fila->addItem(QString());
    E_Fila->addItems(filasImpressao());
    // The box is editable, so a configured queue that lpstat did not list is still shown and kept
    // by output().
    E_Fila->setCurrentText(output.queue);
    form->addRow(QStringLiteral("&Fila de impressão (CUPS):"), E_Fila);
    E_Caminho = new QLineEdit(output.path, this);
    E_Caminho->setObjectName(QStringLiteral("E_Caminho"));
    form->addRow(QStringLiteral("&Dispositivo ou arquivo:"), E_Caminho);
    E_Visualizar = new QCheckBox(QStringLiteral("&Visualizar cada impressão antes de enviá-la"), this);
    E_Visualizar->setObjectName(QStringLiteral("E_Visualizar"));
    E_Visualizar->setChecked(preview || previewFixed);
    // When the layout fixes the preview, the box is ticked and locked, so preview() returns true
    // whatever `preview` was.
    E_Visualizar->setEnabled(!previewFixed);
    form->addRow(QString(), E_Visualizar);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("Com o gerenciador de impressão o trabalho vai à fila; sem ele, ao dispositivo. "
                                           "Quando só um está informado, ele serve aos dois. "
                                           "Em PDF e texto, o trabalho vai ao arquivo informado."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto syncFields = [this] { E_Fila->setEnabled(E_Formato->currentData().toInt() == int(OutputFormat::EscP)); };
    connect(E_Formato, qOverload<int>(&QComboBox::currentIndexChanged), this, syncFields);
    // The index was set before the connection was made, so the first state is set by hand. The
    // path field stays enabled for ESC/P too, since such a job can go to a device.
    syncFields();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

DotMatrixOutput DotMatrixSetupDialog::output() const
{
    // Starts from the output given to the constructor, so members without a field here, such as
    // codePage, survive the dialog.
    DotMatrixOutput o = output_;
    o.format = OutputFormat(E_Formato->currentData().toInt());
    o.queue = E_Fila->currentText().trimmed();
    o.path = E_Caminho->text().trimmed();
    return o;
}

bool DotMatrixSetupDialog::preview() const { return E_Visualizar->isChecked(); }

DotMatrixPreviewDialog::DotMatrixPreviewDialog(const report::Document& document, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DotMatrixPreviewDialog"));
    setWindowTitle(QStringLiteral("Visualização"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    auto* pages = new QWidget(scroll);
    auto* column = new QVBoxLayout(pages);
    for (const report::Page& page : document.pages) {
        auto* label = new QLabel(pages);
        // Pages become pixmaps up front, so opening time and memory grow with the page count.
        label->setPixmap(QPixmap::fromImage(report::renderPage(page, 96)));
        label->setFrameShape(QFrame::Box);
        column->addWidget(label);
    }
    // The layout must be on the widget before setWidget, or QScrollArea would not show the pages.
    scroll->setWidget(pages);
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    B_Imprime = buttons->addButton(QStringLiteral("&Imprime"), QDialogButtonBox::AcceptRole);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Sair = buttons->addButton(QStringLiteral("&Sair"), QDialogButtonBox::RejectRole);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace kavro::dotmatrix
