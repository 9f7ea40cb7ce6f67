#pragma once
// The editor's financial area: the expense contract, the ledger account and cost object, the cost
// distribution, the payable and compensated titles, the equipment history, and the titles' state.
// Their handlers: U_Nota_Entrada_Detalhe_Novo_Financeiro.cpp, _Distribuicao.cpp.
#include "inbound/financeiro/EditorTitulosPagar.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBEdit;
class TDBGrid;
} // namespace kavro::framework

namespace kavro::inbound {

struct ControlesFinanceiroNotaDetalhe {
    // expense contract (right header), cost object (lower page control)
    QGroupBox* grbContratoDespesas = nullptr;       // expense contract
    QLineEdit* edtContrato = nullptr;
    QToolButton* btnContrato = nullptr;
    QLineEdit* edtParcela = nullptr;
    QToolButton* btnParcela = nullptr;
    QLineEdit* edtDataVencimento = nullptr;
    QWidget* PnlOBjCustoEmpenho = nullptr;
    framework::TDBEdit* DBEdit24 = nullptr;         // cost object
    QToolButton* b_objeto_custo = nullptr;

    // cost distribution and titles
    QGroupBox* GrCusto = nullptr;                   // financial distribution
    QWidget* pnDistribuicaoFinanceiraTopo = nullptr;
    QWidget* Panel16 = nullptr;                     // distribution buttons
    QToolButton* b_AdicionaCusto = nullptr;
    QToolButton* b_ModificaCusto = nullptr;
    QToolButton* b_ExcluiCusto = nullptr;
    QMenu* PopupMenuCusto = nullptr;
    QAction* MenuItem5 = nullptr;
    QLabel* L_Empenho = nullptr;                    // "Empenho" / "Conta Contábil"
    framework::TDBGrid* view_DistribuicaoCusto = nullptr;
    QTabWidget* pgcTitulos = nullptr;
    QWidget* tbsTituloPagar = nullptr;              // " Títulos a Pagar "
    QWidget* tbsTituloReceber = nullptr;            // " Título a Receber Compensados "
    QGroupBox* GrTitulo = nullptr;                  // the payable titles
    framework::TDBGrid* view_Titulo_Pagar = nullptr;
    QToolButton* b_add_vencimento = nullptr;
    QToolButton* b_modifica_vencimento = nullptr;
    QToolButton* b_exclui_vencimento = nullptr;
    QMenu* PopupMenuTitulos = nullptr;
    QAction* Adiciona2 = nullptr;
    QAction* Modifica2 = nullptr;
    QAction* Exclui2 = nullptr;
    framework::TDBGrid* view_Titulo_Compensacao = nullptr;
    // equipment history
    QToolButton* b_AdicionaHistorico = nullptr;
    QToolButton* b_ExcluiHistorico = nullptr;
    framework::TDBGrid* view_HistoricoEquip = nullptr;
    // ledger account, the contract instalment's value, the distribution's and the history's menus
    framework::TDBEdit* DBEdit23 = nullptr;         // the invoice's ledger account (CODIGO_EMPENHO)
    QToolButton* b_empenho = nullptr;
    QLabel* txtValor = nullptr;                     // the contract instalment's value
    QAction* MenuItem3 = nullptr;                   // the distribution grid's "Adiciona"
    QAction* MenuItem4 = nullptr;                   // and "Modifica"
    QToolButton* b_ModificaHist = nullptr;
    QMenu* PopupMenuHistorico = nullptr;
    QAction* AdicionaHist1 = nullptr;
    QAction* ModificaHist1 = nullptr;
    QAction* ExcluiHist1 = nullptr;
    // flag, InsereDataVencimentoTitulo and InseriuCompensacao of the titles; the category's switches
    // are the editor's own fields, read into it for each operation
    EstadoTitulosPagar estadoTitulos;
};

} // namespace kavro::inbound
