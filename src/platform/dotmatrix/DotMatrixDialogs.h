#pragma once
// The page model's own dialogs, run through the dialog service: the printer set-up and the preview
// shown when no other preview handler is installed.
#include "platform/dotmatrix/DotMatrixOutput.h"
#include "platform/report/Document.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavro::dotmatrix {

// The queue (CUPS) and the device or file of the printer; OK keeps them.
class DotMatrixSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit DotMatrixSetupDialog(const DotMatrixOutput& output, QWidget* parent = nullptr);

    QComboBox* E_Fila = nullptr;
    QLineEdit* E_Caminho = nullptr;

    DotMatrixOutput output() const;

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
