#pragma once
// The preview of dot-matrix jobs in the library's report preview: its print button hands the job
// over, closing it does not. Installed at the library's load for every printer of the process.
#include "framework/report/U_Preview.h"

namespace kavro::printing {

class TF_PreviewMatricial : public framework::TF_Preview {
    Q_OBJECT

public:
    explicit TF_PreviewMatricial(QWidget* parent = nullptr);
    // The print button was pressed.
    bool imprimir() const { return imprimir_; }
    void B_ImprimeClick(QObject* Sender) override;

private:
    bool imprimir_ = false;
};

void instalaVisualizacaoMatricial();

} // namespace kavro::printing
