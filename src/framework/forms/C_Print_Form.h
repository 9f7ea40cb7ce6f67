#pragma once
// TF_Print_Form: the base of the first generation's print-parameter dialogs (PrintFormOf with
// GeracaoImpressao2): the print right enables the two buttons, a pop-up menu stands for them.
#include "framework/forms/C_Global_Form.h"
#include "framework/forms/PrintForm.h"

class QAction;
class QMenu;

namespace kavro::framework {

struct GeracaoImpressao2 {
    using Plain = TF_Global_Form;
    static constexpr const char* objectName = "F_Print_Form";
    static constexpr const char* dicaVisualiza = "Exibe o relatório no vídeo";
    static constexpr const char* dicaImprime = "Imprime o relatório";
    static constexpr const char* dicaSair = "Fecha a tela";
    static constexpr bool semBotoesMoldura = true;
    static constexpr bool botoesExportacao = false;
    static constexpr bool direitoImpressao = true;
    static constexpr EnterVariant enter = EnterVariant::A;
};

class TF_Print_Form : public PrintFormOf<GeracaoImpressao2> {
    Q_OBJECT

public:
    explicit TF_Print_Form(QWidget* parent = nullptr);
    ~TF_Print_Form() override;

    QMenu* PopupMenu1 = nullptr;
    QAction* Visualiza1 = nullptr;   // Ctrl+L
    QAction* Imprime1 = nullptr;     // Ctrl+P
    QAction* N1 = nullptr;
    QAction* Sair1 = nullptr;        // Esc
};

} // namespace kavro::framework
