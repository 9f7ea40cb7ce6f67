#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo ("Importação de XML CTe 3.00 e NFe 4.00"): the third
// generation's import form, a view over the import engine (MotorImportacaoXml) with the third
// generation's policy. The screen applies the engine's state; the rules live in the engine.
#include "framework/forms/C_DetailGrid5.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace Ui {
class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::inbound {
class INota_Entrada_Detalhe_Item_RegrasImposto;
}

namespace kavro::xmlimport {

namespace U_Nota_Entrada_DE_PARA_Produtos_V3_Novo {
// "NFe" or "CTe": the kind of the document this generation imports; set by the loading.
inline QString vTipoDocumentoXML;
} // namespace U_Nota_Entrada_DE_PARA_Produtos_V3_Novo

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public framework::TF_DetailGrid5, public INota_Entrada_DE_PARA_Produtos_V3_Novo {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent = nullptr);
    // The same screen over the engine with another generation's policy (the second generation's form).
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent, const GeracaoImportacao& geracao);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() override;

    MotorImportacaoXml& motor() { return motor_; }
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& ui() { return *ui_; }

    // IImportacaoXml
    void setXml(const QString& texto) override;
    QString xml() const override;
    void setDataEmissao(const QDate& data) override;
    void setDataEntrada(const QDate& data) override;
    void setCategoriaEntrada(const QString& codigo) override;
    QDialog& form() override { return *this; }
    void ExecutaWS(const QString& sEspecie) override;
    void edt_CategoriaEntradaExit(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    // "&DANFE": the loaded NF-e rendered by the fiscal-document service, opened by the desktop.
    void btnPreviewClick(QObject* Sender);
    // "&Imprimir Divergencias" (hidden): today's divergences of the company.
    void B_NovoClick(QObject* Sender);
    int ShowModal() override;
    void HabilitaDesabilitaImpostoEntradaAutomatico() override;
    void CarregaDadosNotaFiscal() override;

    void HabilitaDesabilitaColunasImpostoAuto();
    // The item grid's search buttons, F3 and the tax-rule viewer button.
    void botaoPesquisaItens(const QString& campo);
    bool teclaItens(const QString& campo, int tecla);
    void btnVisualizaRegrasImpostosClick(QObject* Sender);
    void edt_DataPropertiesChange(QObject* Sender);
    void edt_DataPropertiesEditValueChanged(QObject* Sender);

    // The titles table and the cost distribution on the form.
    void geraTitulosAutomaticos();
    void sbInserirTituloClick(QObject* Sender);
    void sbExcluirTituloClick(QObject* Sender);
    void BIncluirDistribuicaoClick(QObject* Sender);
    void BExcluirDistribuicaoClick(QObject* Sender);
    // The category search and the category edit's keys and text.
    void b_PesquisaClick(QObject* Sender);
    void edt_CategoriaEntradaChange(QObject* Sender);
    bool edt_CategoriaEntradaKeyDown(int Key);
    // The category's panels: return reports, animal purchase orders and the expense contract.
    void btnAdicionaBOClick(QObject* Sender);
    void btnExcluiBOClick(QObject* Sender);
    void btnAdicionaOcAnimaisClick(QObject* Sender);
    void btnExcluiOcAnimaisClick(QObject* Sender);
    void btnContratoClick(QObject* Sender);
    void edtContratoExit(QObject* Sender);
    void btnParcelaClick(QObject* Sender);
    void edtParcelaExit(QObject* Sender);
    bool edtDataVencimentoExit(QObject* Sender);
    // The control the last refused check of the save focused (its object name), empty when none.
    const QString& focoGravacao() const { return focoGravacao_; }
    // The advance-title picker the loading opens with the document total.
    void abreSeletorAdiantamentos(double rVALOR_TOTAL);

protected:
    friend class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;

private:
    // The interface's public fields to the engine's context and back.
    void contextoParaMotor();
    void contextoDoMotor();
    // The engine's screen state onto the controls, and the controls' values into it.
    void aplicaTela();
    void leTela();
    // The item rules' column states, focus and the cost-distribution panel onto the grid.
    void aplicaColunasItens();
    void preparaGradeItens();
    void preparaDocumentosReferenciados();
    void preparaOrdensCompra();
    void preparaTitulos();
    void preparaDistribuicao();
    void aplicaFinanceiro();
    // The category's column states, panels and contract fields onto the form, and back.
    void preparaPaineis();
    void aplicaCategoria();
    void leContrato();
    // The save's focus and the financial rule's lock onto the form.
    void aplicaGravacao();
    // Runs a handler: a silent abort ends it, an error shows its message.
    void executa(const std::function<void()>& f);

    MotorImportacaoXml motor_;
    std::unique_ptr<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo> ui_;
    db::DatasetModel* modeloItens_ = nullptr;
    db::DatasetModel* modeloTitulos_ = nullptr;
    db::DatasetModel* modeloDistribuicao_ = nullptr;
    db::DatasetModel* modeloDocumentos_ = nullptr;
    QLabel* rodapeTitulos_ = nullptr;
    QLabel* rodapeDistribuicao_ = nullptr;
    bool aplicandoFinanceiro_ = false;
    QLineEdit* edtContrato_ = nullptr;
    QLineEdit* edtParcela_ = nullptr;
    QLabel* txtContrato_ = nullptr;
    QLabel* txtValor_ = nullptr;
    QDateEdit* edtDataVencimento_ = nullptr;
    bool aplicando_ = false;
    bool saindoCategoria_ = false;   // the category's exit is running
    QString focoGravacao_;
    // The entry tax-rule viewer this form made (none while the viewer is not installed).
    std::unique_ptr<inbound::INota_Entrada_Detalhe_Item_RegrasImposto> regrasImposto_;
};

// The third generation's form as the workspace makes it.
std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> criaImportacaoV3(QWidget* parent);
// Points the third generation's factory at this form.
void registraImportacaoV3();

} // namespace kavro::xmlimport
