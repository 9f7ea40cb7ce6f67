#pragma once
// The editor's items tab and its bottom panel (weights, observations, the header values). Their
// handlers: U_Nota_Entrada_Detalhe_Novo_Itens.cpp, _Totais.cpp.
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBEdit;
class TDBMemo;
class TDBGrid;
} // namespace kavro::framework

namespace kavro::inbound {

struct ControlesItensNotaDetalhe {
    // items
    QWidget* Panel7 = nullptr;                      // item buttons
    QToolButton* b_add_item = nullptr;
    QToolButton* b_modifica_item = nullptr;
    QToolButton* b_exclui_item = nullptr;
    QToolButton* b_Historico_OC = nullptr;
    QToolButton* b_MarcarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QGroupBox* GroupBox2 = nullptr;                 // " Pesquisa "
    QComboBox* cbCampoPesq = nullptr;               // "Código", "Descrição"
    QLineEdit* edtPesq = nullptr;
    framework::TDBGrid* view_ItensEntrada = nullptr;
    QMenu* PopupMenuItens = nullptr;

    // ---- bottom panel ----
    QWidget* pnBottom = nullptr;
    QWidget* Panel35 = nullptr;                     // weights and observations
    QWidget* PnlPeso = nullptr;
    framework::TDBEdit* DBEditPesoBruto = nullptr;
    framework::TDBEdit* DBEditPesoLiquido = nullptr;
    QWidget* PnlQuantVol = nullptr;
    framework::TDBMemo* DBMemoObservacoes = nullptr;
    framework::TDBMemo* DBMemoInformacoesFisco = nullptr;
    QWidget* Panel3 = nullptr;                      // header values
    framework::TDBEdit* DBEdit7 = nullptr;          // TOTAL_PRODUTOS
    framework::TDBEdit* DBEdit6 = nullptr;          // FRETE
    framework::TDBEdit* DBEdit27 = nullptr;         // VALOR_IPI
    framework::TDBEdit* DBEdit29 = nullptr;         // VALOR_SERVICO
    framework::TDBEdit* DBEdit8 = nullptr;          // DESCONTOS
    framework::TDBEdit* DBEdit9 = nullptr;          // DESPESAS_ACESSORIAS
    framework::TDBEdit* DBEdit26 = nullptr;         // SUBSTITUICAO_ICMS
    framework::TDBEdit* DBEditValorTotal = nullptr; // VALOR_TOTAL
    framework::TDBEdit* DBEdit10 = nullptr;         // the same control as DBEditValorTotal
};

} // namespace kavro::inbound
