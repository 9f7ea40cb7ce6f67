#pragma once
// The editor's taxes tab: the CFOP picker, both tax grids with their buttons and menus, and the
// apportionment table. Their handlers: U_Nota_Entrada_Detalhe_Novo_Impostos.cpp.
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBGrid;
} // namespace kavro::framework

namespace kavro::inbound {

struct ControlesImpostosNotaDetalhe {
    // CFOP picker and tax grids
    QWidget* Panel8 = nullptr;                      // CFOP picker
    QComboBox* Edit1 = nullptr;                     // CFOP (free text)
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label32 = nullptr;                      // nature name
    QToolButton* b_gera_tributacao = nullptr;       // "Processar"
    QGroupBox* GrIcmsIpi = nullptr;                 // "ICMS/IPI/PIS/COFINS/ISS" or "IVA"
    framework::TDBGrid* view_Tributacao = nullptr;
    QWidget* Panel13 = nullptr;
    QToolButton* b_exclui_tributacao = nullptr;
    QMenu* PopupMenuTributacao = nullptr;
    QAction* MenuItem11 = nullptr;
    QGroupBox* GrOutrosImpostos = nullptr;
    framework::TDBGrid* view_OutraTributacao = nullptr;
    QWidget* Panel12 = nullptr;
    QToolButton* b_add_tributacao = nullptr;
    QToolButton* b_modifica_tributacao = nullptr;
    QToolButton* b_del_tributacao = nullptr;
    // the controls the tab adds to the frame's
    QToolButton* b_adiciona_tributacao = nullptr;
    QAction* MenuItemAdicionaTributacao = nullptr;  // main grid: "Adiciona" (Ins)
    QMenu* PopupMenuOutraTributacao = nullptr;
    QAction* MenuItemAdicionaOutraTributacao = nullptr;
    QAction* MenuItemModificaOutraTributacao = nullptr;
    QAction* MenuItemExcluiOutraTributacao = nullptr;

    // apportionment table
    QLineEdit* Edit2 = nullptr;                     // apportionment table
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Label39 = nullptr;
};

} // namespace kavro::inbound
