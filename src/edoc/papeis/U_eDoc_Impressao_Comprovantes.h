#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which receipts of the selected documents
// a manager prints (the delivery receipt, the list of stubs), and whether it prints or previews.
// Either button refuses an empty choice; both close the dialog with OK, "&Visualiza" with vVisualiza
// set; "&Sair" closes it with Cancel.
#include "framework/forms/C_Print_Form5.h"

class QCheckBox;

namespace kavro::edoc {

class TF_eDoc_Impressao_Comprovantes : public framework::TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_eDoc_Impressao_Comprovantes(QWidget* parent = nullptr);

    QCheckBox* cbxComprovanteEntrega = nullptr;   // "Comprovante de Entrega"
    QCheckBox* cbxRelacaoCanhotos = nullptr;      // "Relação de Canhotos"
    // The user chose the preview.
    bool vVisualiza = false;

    void FormShow(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;

private:
    void confirma(bool visualiza);
};

} // namespace kavro::edoc
