#pragma once
// The editor's conference: the tool bar's close, protocol and analysis buttons and their menus, the
// conference page (divergences, write-off, workflow, physical receipt) and the key check's timer.
// Their handlers: U_Nota_Entrada_Detalhe_Novo_Conferencia.cpp, _Fechamento.cpp.
class QAction;
class QGroupBox;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBMemo;
class TDBGrid;
} // namespace kavro::framework

namespace kavro::inbound {

struct ControlesConferenciaNotaDetalhe {
    // ---- tool bar and menus ----
    QToolButton* b_conferir_nota = nullptr;   // "&Fechar Nota" / "&Reabrir Nota"
    QToolButton* btnProtocolo = nullptr;      // "Protocolo"
    QToolButton* b_EnviarAnalise = nullptr;
    QAction* FecharNota1 = nullptr;           // form menu: "Fechar Nota" / "Reabrir Nota"
    QAction* Protocolo1 = nullptr;
    QMenu* PopupMenuConferencia = nullptr;
    QAction* BaixarDivergncias1 = nullptr;    // "Baixar Divergências"
    QAction* ReabrirDivergncias1 = nullptr;   // "Reabrir Divergências"

    // conference page
    QTabWidget* pgcConferencia = nullptr;
    QWidget* tbsDivergenciaNota = nullptr;          // "Divergências Nota"
    QWidget* tbsDivergenciaCompra = nullptr;        // "Divergências Ordem Compra x Nota"
    QWidget* tbsDivergenciaResolvida = nullptr;     // "Divergências Resolvidas pelo Console"
    framework::TDBGrid* view_Conferencia = nullptr;
    QGroupBox* grd_RecepcaoFisica = nullptr;        // physical receipt group
    framework::TDBGrid* view_RecepcaoFisica = nullptr;
    framework::TDBGrid* view_RecepcaoFisicaDet = nullptr;
    QToolButton* b_baixar = nullptr;
    QToolButton* b_reabrir = nullptr;
    // conference: write-off, workflow, analysis, physical receipt (U_Nota_Entrada_Detalhe_Novo_Conferencia.cpp)
    QWidget* Panel36 = nullptr;                     // the direct write-off's date, user and justification
    QWidget* pnlWorkflow = nullptr;                 // the write-off requests, newest first
    framework::TDBGrid* view_Workflow = nullptr;
    framework::TDBGrid* cxGridDBTableView1 = nullptr;   // divergences the console has not resolved
    framework::TDBGrid* view_ItensOcorencias = nullptr;
    framework::TDBMemo* memoComoResolver = nullptr; // COMO_RESOLVER of the current material

    QTimer* TimerSefaz = nullptr;                   // disabled at creation, 6000 ms
};

} // namespace kavro::inbound
