#pragma once
// TF_ExportacaoProdutosExpedidos ("Exportação de Produtos Expedidos"): moves the labelled boxes shipped
// under the order of a cancelled invoice (the origin) to the order that invoices the goods again (the
// destination), or back. Each order may live in the local or in the master database
// (TransferenciaEtiquetas.h does the moves). An origin order without composed or similar products is
// moved whole when the form opens; otherwise the user moves the boxes item by item.
#include "expedicao/TransferenciaEtiquetas.h"
#include "framework/forms/C_Form.h"
#include "platform/db/Query.h"

#include <memory>

class QGroupBox;
class QLabel;
class QTableView;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TNumEdit;
}

namespace kavro::edoc {

class TF_ExportacaoProdutosExpedidos : public framework::TF_Single_Form {
    Q_OBJECT

public:
    explicit TF_ExportacaoProdutosExpedidos(QWidget* parent = nullptr);
    ~TF_ExportacaoProdutosExpedidos() override;

    // The two entry operations of the NF-e cancellation dialogs (one per instance).
    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);
    // Every box of the origin order has left it (read after SetarPedidoOrigemDestino).
    bool vFinalizadaTransferencia = false;

    // Controls
    QGroupBox* grpOrigem = nullptr;
    QGroupBox* grpDestino = nullptr;
    QWidget* pnlBotoes = nullptr;
    framework::TNumEdit* nedtPedOrigem = nullptr;
    framework::TNumEdit* nedtPedDestino = nullptr;
    framework::TNumEdit* Edt_ItemOrigem = nullptr;
    framework::TNumEdit* Edt_ItemDestino = nullptr;
    QToolButton* btnPesqPedOrigem = nullptr;
    QToolButton* btnPesqPedDestino = nullptr;
    QToolButton* btnPesqItemOrigem = nullptr;
    QToolButton* btnPesqItemDestino = nullptr;
    QLabel* lblClienteOrigem = nullptr;
    QLabel* lblClienteDestino = nullptr;
    QLabel* lblItemOrigem = nullptr;
    QLabel* lblItemDestino = nullptr;
    QTableView* grdOrigem = nullptr;
    QTableView* grdDestino = nullptr;
    QToolButton* btnInsereSelecionado = nullptr;   // ">"
    QToolButton* btnInsereTodos = nullptr;         // ">>"
    QToolButton* btnRetornaSelecionado = nullptr;  // "<"
    QToolButton* btnRetornaTodos = nullptr;        // "<<"

    db::Query Q_Origem;
    db::Query Q_Destino;

    // Handlers
    void FormShow(QObject* Sender) override;
    void nedtPedOrigemExit();
    void nedtPedDestinoExit();
    void Edt_ItemOrigemExit();
    void Edt_ItemDestinoExit();
    void btnInsereSelecionadoClick();
    void btnInsereTodosClick();
    void btnRetornaSelecionadoClick();
    void btnRetornaTodosClick();
    void btnPesqPedOrigemClick();
    void btnPesqPedDestinoClick();
    void btnPesqItemOrigemClick();
    void btnPesqItemDestinoClick();
    void HabilitarBotoesTransferencia();

    // Where each order lives once looked up ("LOCAL" or "REMOTO"; empty before).
    const QString& linkPedidoOrigem() const { return link_PedidoOrigem; }
    const QString& linkPedidoDestino() const { return link_PedidoDestino; }
    bool similarComposicao() const { return vSimilarComposicao; }
    // A test's hook into the transfer's stages (see TransferenciaEtiquetas).
    std::function<void(const QString& etapa)> aoPassarEtapaTransferencia;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buscaPedido(bool destino);
    void buscaItem(bool destino);
    void TransferirEtiquetas(bool deOrigem, int todos);
    void concluiTransferencia();
    std::vector<CaixaTransferencia> caixasSelecionadas(QTableView* grade, db::Query& dados, bool todas);
    void reabreGrades();

    ConexoesTransferencia conexoes_;
    std::unique_ptr<GradeCaixas> gradeOrigem_;
    std::unique_ptr<GradeCaixas> gradeDestino_;
    double pedidoOrigemAntigo = 0;
    double pedidoDestinoAntigo = 0;
    double nSeqItemPedidoOrigem = 0;
    double nSeqItemPedidoDestino = 0;
    double codigoItemOrigemAberto_ = 0;
    double codigoItemDestinoAberto_ = 0;
    int nTodos = 0;
    QString link_PedidoOrigem;
    QString link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
    bool concluida_ = false;
};

} // namespace kavro::edoc
