#pragma once
// TF_Titulo_Pagar ("Título a Pagar"): the payable-title list, a browse form over Q_TituloPagar with
// the company box, the search, the status boxes, the grid and the buttons new, change, delete, print
// and receipt. It owns the title row's dataset (rules in RegrasTituloPagar) and creates the detail
// form. The invoice editor creates it without showing it and drives its dataset and detail form.
#include "framework/forms/C_EntryGrid2.h"
#include "framework/widgets/FramedForm.h"
#include "payables/ITitulosPagar.h"
#include "payables/ListaTitulosPagar.h"
#include "payables/RegrasTituloPagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_DataPagamento;

class TF_Titulo_Pagar : public framework::TF_EntryGrid2, public ITitulo_Pagar, private IEstadoTituloPagar {
    Q_OBJECT

public:
    explicit TF_Titulo_Pagar(QWidget* parent = nullptr);
    ~TF_Titulo_Pagar() override;

    db::Query Q_TituloPagarLista{QStringLiteral("Data_Base"), this};
    db::Query Q_EmpresaLista{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdateSQL1{this};
    db::DataSource DS_TituloPagar{&Q_TituloPagarLista, this};
    db::DataSource DSEmpresa{&Q_EmpresaLista, this};

    QString sql_titulo_pagar;
    bool v_CadastroContrato = false;
    double v_ValorContrato = 0;
    bool vCapitalGiro = false;
    int utiliza_devolucao = 0;
    // 1 while the opening of a title's modalities saves the title with its uncovered amount.
    int v_atualiza_modalidade = 0;
    double v_EmpresaDevolucao = 0, v_ClienteDevolucao = 0, v_ValorDevolucao = 0;

    QComboBox* Combo_Empresa = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QRadioButton* RB_Maiusculas = nullptr;
    QRadioButton* RB_Minusculas = nullptr;
    QRadioButton* RB_Identico = nullptr;
    QCheckBox* CB_Abertos = nullptr;
    QCheckBox* CB_Liquidados = nullptr;
    QCheckBox* CB_Vencidos = nullptr;
    QCheckBox* CB_PagFor = nullptr;
    framework::TDBGrid* DBGrid1 = nullptr;
    QToolButton* B_Recibo = nullptr;
    // The payment-date dialog of the receipts, made with the list.
    framework::FormPtr<TF_Titulo_Pagar_DataPagamento> F_Titulo_Pagar_DataPagamento;
    void B_ReciboClick(QObject* Sender);
    // The current title's calculated values read anew (after the detail form reloaded it).
    void releValoresTitulo() { valores_.releTitulo(Q_TituloPagarLista); }

    // ITitulo_Pagar
    QDialog& form() override { return *this; }
    db::Query& Q_TituloPagar() override { return Q_TituloPagarLista; }
    db::Query& Q_Empresa() override { return Q_EmpresaLista; }
    IF_Titulo_Pagar_Detalhe& F_Titulo_Pagar_Detalhe() override;
    TF_Titulo_Pagar_Detalhe& detalhe() { return *detalhe_; }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void B_PrintClick(QObject* Sender) override;
    void B_PesquisaClick(QObject* Sender);
    void Combo_EmpresaCloseUp(QObject* Sender);
    void ComboBox1Change(QObject* Sender);
    void CB_PagForClick(QObject* Sender);
    void CB_LiquidadosClick(QObject* Sender);

    // The search box as it stands.
    PesquisaTitulos pesquisa() const;
    // The company box's list filled from Q_Empresa; "<Todas>" chosen.
    void carregaEmpresas();

    // habilitarDataEmissao and Registra_Log_Kavro of the form.
    bool habilitarDataEmissao() { return payables::habilitarDataEmissao(Q_TituloPagarLista); }
    void Registra_Log_Kavro(QString& log, const QString& acao, const QString& formulario)
    {
        payables::Registra_Log_Kavro(log, acao, formulario);
    }

private:
    // IEstadoTituloPagar
    double empresaEscolhida() override;
    QString origemLista() const override { return v_origem; }
    const ContextoNotaEntrada& contextoNota() const override { return ITitulo_Pagar::contextoNota; }
    int linhasCustoTitulo() override;
    bool adiantamentoFornecedor() const override;
    void focaDataDesconto() override;
    void focaCodigoEspecie() override;
    void desabilitaDataEmissao() override;
    void restringeOrigens(bool todas, bool adiantamento) override;
    void desabilitaOrigemAvulso() override;
    void geraCustoTituloPagar() override;
    void bloqueiaEmpresa() override;
    void mostraOrdemVenda(const QString& descricao) override;

    void abreComStatus();
    void montaTela();

    ValoresListaTitulos valores_;
    framework::FormPtr<TF_Titulo_Pagar_Detalhe> detalhe_;
};

// Makes the real list form (the payable-title factory's maker).
std::unique_ptr<ITitulo_Pagar> criaTituloPagar(QWidget* parent);
// Points the payable-title factory at the real forms.
void registraTitulosPagar();

} // namespace kavro::payables
