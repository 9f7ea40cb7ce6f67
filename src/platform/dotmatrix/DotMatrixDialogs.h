#pragma once
// The page model's own dialogs, run through the dialog service: the printer set-up and the preview
// shown when no other preview handler is installed.
#include "platform/dotmatrix/DotMatrixOutput.h"
#include "platform/report/Document.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavro::dotmatrix {

// The output of the jobs (the printer's queue in CUPS, its device, or a file: ESC/P, PDF or text
// pages) and whether each job is shown in the preview before it goes out; OK keeps them.
class DotMatrixSetupDialog : public QDialog {
    Q_OBJECT

public:
    // `previewFixed`: the layout asks for the preview itself; the choice shows it and cannot undo it.
    explicit DotMatrixSetupDialog(const DotMatrixOutput& output, bool preview = false, bool previewFixed = false,
                                  QWidget* parent = nullptr);

    QComboBox* E_Formato = nullptr;
    QComboBox* E_Fila = nullptr;
    QLineEdit* E_Caminho = nullptr;
    QCheckBox* E_Visualizar = nullptr;

    DotMatrixOutput output() const;
    bool preview() const;

private:
    DotMatrixOutput output_;
};

// The pages of a job as images; "Imprimir" accepts, "Fechar" rejects.
class DotMatrixPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit DotMatrixPreviewDialog(const report::Document& document, QWidget* parent = nullptr);

    QPushButton* B_Imprime = nullptr;
    QPushButton* B_Sair = nullptr;
};

// The CUPS queues of the machine (empty without CUPS).
QStringList filasImpressao();

} // namespace kavro::dotmatrix
