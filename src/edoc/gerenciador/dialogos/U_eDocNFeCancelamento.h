#pragma once
// TF_eDocNFeCancelamento ("Cancelamento"): what a cancellation needs before anything is sent: the
// justification and, for NF-e invoiced from a load list with items shipped by reader, the commercial
// reason ("Desistência da Venda": a closed physical reception; "Novo Faturamento": a destination order
// and the shipped boxes moved to it through TF_ExportacaoProdutosExpedidos). It answers through the
// callback given to it, once at the confirmation and once more when it is destroyed. The rules
// without controls are RegrasDialogoCancelamento.
#include "edoc/gerenciador/dialogos/RegrasDialogoCancelamento.h"
#include "framework/forms/C_Form5.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Ui {
class TF_eDocNFeCancelamento;
}

namespace kavro::db {
class DatasetModel;
class Query;
}

namespace kavro::edoc {

class TF_eDocNFeCancelamento : public framework::TF_Single_Form5 {
    Q_OBJECT

public:
    using Retorno = std::function<void(QObject* sender)>;
    TF_eDocNFeCancelamento(QWidget* AOwner, db::Query* Q_NFeSelecionada, db::Query* Q_ParametrosVendas, bool pTabRomaneioVisible,
                           Retorno pProcedure);
    ~TF_eDocNFeCancelamento() override;

    // Controls ("&OK" is the base form's B_Sair; SpeedButton3 "&Sair" closes)
    QToolButton* SpeedButton3 = nullptr;
    QWidget* pnlJustificativa = nullptr;
    QPlainTextEdit* MemoJustificativaCancelamento = nullptr;
    QWidget* pnlMotivoCancelamento = nullptr;
    QRadioButton* rdbDesistenciaVenda = nullptr;
    QRadioButton* rdbNovoFaturamento = nullptr;
    QWidget* pnlRecepcaoFisica = nullptr;
    QLineEdit* edtRecepcaoFisica = nullptr;
    QToolButton* spBtnPesquisaRecepFisica = nullptr;
    QWidget* pnlPedidoDestino = nullptr;
    QLineEdit* edtPedidoDestino = nullptr;
    QToolButton* spBtnPesquisaPedidoDestino = nullptr;
    QPushButton* btnTranferenciaExpedicao = nullptr;
    QWidget* pnlRealizouTransferencia = nullptr;
    QCheckBox* ckbRealizaTransferencia = nullptr;
    QWidget* pnlDocumentosItensLeitor = nullptr;
    QGroupBox* grpDocumentosItensLeitor = nullptr;
    QTableView* cxGrid2Level1NotasFat = nullptr;
    // The grid's columns shown (reception, destination, the two transfer columns).
    bool colunaRecepcaoVisivel = false;
    bool colunaRecepcaoEditavel = false;
    bool colunaDestinoVisivel = false;
    bool colunasTransferenciaVisiveis = false;

    // State
    bool vExistePedidoItensLeitor = false;
    int vQtdNfeSelecComLeitor = 0;
    bool vNotaFaturamento = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vRecepcaoAutomatica = false;
    bool vVariosDocumentosComLeitor = false;
    bool vConfirma = false;
    double oldPedido = 0;
    double newPedido = 0;
    int imprime = 0;
    QString vMotivoCancelamento = QStringLiteral("D");
    int vRecepcaoFisica = 0;
    int vPedidoDestino = 0;
    int vReimprime = 0;
    bool vCancelar = false;

    // The shipped-items transfer of one order to another (the user moves the boxes): whether it
    // finished; and its undo. By default through TF_ExportacaoProdutosExpedidos, made per call.
    std::function<bool(double origem, double destino)> transferirExpedicao;
    std::function<bool(double origem, double destino)> desfazerExpedicao;

    void validaReimpressao(const QString& tipo) {}
    void validaJustificativa(const QString& justificativa);
    void ValidarRecepcaoFisica();
    void ValidaPedidoDestino();
    bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
    void atualizaDadosCancelamento();

    // Handlers
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormDestroy(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;   // "&OK": the confirmation
    virtual void SpeedButton3Click();
    void rdbDesistenciaVendaClick();
    void rdbNovoFaturamentoClick();
    void edtRecepcaoFisicaExit();
    void edtPedidoDestinoExit();
    void spBtnPesquisaRecepFisicaClick();
    void spBtnPesquisaPedidoDestinoClick();
    void edtRecepcaoFisicaKeyDown(int key);
    void edtPedidoDestinoKeyDown(int key);
    void btnTranferenciaExpedicaoClick();
    // The grid: Enter in the current reason's column; the row's transfer button; the searches.
    void cxGrid2Level1NotasFatEditKeyDown(bool colunaDestino, const QVariant& valorAntigo, const QVariant& valorNovo);
    void cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick();
    void cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick();
    void cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick();
    void dtsDocumentosComLeitorDataChange();

protected:
    // Whether the selection was invoiced from a load list (the reasons apply): the caller's flag.
    virtual bool notaFaturamento() const { return vTabRomaneioVisible; }
    // The filter of the rows with reader items removed from the selection.
    void removeFiltroSelecao();
    // False for a dialog that answers only by its buttons (nothing at the destruction).
    bool retornoAoDestruir_ = true;

private:
    void verificaItensLeitor();
    void limpaDocumentosComLeitor();
    void carregaParametrosCancelamento();
    void atualizaControlesMotivo();
    void atualizaControlesTransferencia();
    void aplicaColunas();
    bool desfazTransferencia(double vOrigem, double vDestino);
    bool desfazTransferencias();
    bool validaTransferenciaConcluida();
    bool transferenciaFeita();
    void desfazEntradaDestino(bool editaAntes);
    bool modoUnico() const;
    double campoLinha(const char* nome) const;
    void gravaCampoLinha(const char* nome, const QVariant& valor);
    QVariant pesquisa(const QString& sql, int campoPadrao);
    SelecaoDialogoCancelamento selecaoDialogo() const;

    std::unique_ptr<Ui::TF_eDocNFeCancelamento> ui_;
    db::Query* vQ_NFeSelecionada = nullptr;
    db::Query* vQ_ParametrosVendas = nullptr;
    bool vTabRomaneioVisible = false;
    Retorno retorno_;
    PaineisDialogoCancelamento paineis_;
    std::unique_ptr<db::DatasetModel> modelo_;
};

} // namespace kavro::edoc
