#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos ("Importação de XML"): the first generation's import form (NF-e
// 2.00, CT-e 1.04), a view over the import engine with the first generation's policy and its own
// save. The items stand on "Itens Nota"; "Itens Compra" lists the items of the orders of the memo.
// Made by the source dialog, driven by the order of calls of its caller.
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <functional>
#include <memory>

namespace Ui {
class TF_Nota_Entrada_DE_PARA_Produtos;
}

namespace kavro::xmlimport {

class TF_Nota_Entrada_DE_PARA_Produtos;

namespace U_Nota_Entrada_DE_PARA_Produtos {
// "NFe" or "CTe": the kind of the document this generation imports; set by the loading.
inline QString vTipoDocumentoXML;
// The form variable: the form while it exists, cleared by its FormDestroy.
inline TF_Nota_Entrada_DE_PARA_Produtos* F_Nota_Entrada_DE_PARA_Produtos = nullptr;
} // namespace U_Nota_Entrada_DE_PARA_Produtos

class TF_Nota_Entrada_DE_PARA_Produtos : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_DE_PARA_Produtos";
    explicit TF_Nota_Entrada_DE_PARA_Produtos(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_DE_PARA_Produtos() override;

    // The caller's context, and what ExecutaWS reads.
    double CodigoEmpresa = 0;
    QString nEspecie;                 // "NFE" for an NF-e, any other value for a CT-e
    QString nChaveAcesso;
    QString CNPJEmitente;
    QString CNPJDestinatario;
    // The CT-e's payer and its role ("Remetente", ..., "Tomador"), filled by ExecutaWS.
    QString CNPJEmitenteCTe;
    QString CNPJTipoCTe;

    MotorImportacaoXml& motor() { return motor_; }
    Ui::TF_Nota_Entrada_DE_PARA_Produtos& ui() { return *ui_; }
    db::Query& qryItensCompra() { return qryItensCompra_; }

    // XMLDocument1, edt_DataEmi, edt_Data, edt_CategoriaEntrada.
    void setXml(const QString& texto);
    void setDataEmissao(const QDate& data);
    void setDataEntrada(const QDate& data);
    void setCategoriaEntrada(const QString& codigo);

    // Binds the document of the kind nEspecie names.
    void ExecutaWS();
    void edt_CategoriaEntradaExit(QObject* Sender);
    void B_GravaClick(QObject* Sender) override;
    void B_OrdemCompraClick(QObject* Sender);
    void B_LimpaOCClick(QObject* Sender);
    // The item grid's search buttons and keys.
    void botaoPesquisaItens(const QString& campo);
    bool teclaItens(const QString& campo, int tecla);
    void sbInserirTituloClick(QObject* Sender);
    void sbExcluirTituloClick(QObject* Sender);
    // "&DANFE": the loaded NF-e rendered by the fiscal-document service, opened by the desktop.
    void btnPreviewClick(QObject* Sender);
    // "&Imprimir Divergencias" (hidden): today's divergences of the company.
    void B_NovoClick(QObject* Sender);
    // The control the last refused check of the save focused (its object name), empty when none.
    const QString& focoGravacao() const { return focoGravacao_; }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;

private:
    void contextoParaMotor();
    void contextoDoMotor();
    void leTela();
    void aplicaTela();
    void atualizaItensCompra();
    void qryItensCompraAfterOpen();
    void executa(const std::function<void()>& f);

    MotorImportacaoXml motor_;
    std::unique_ptr<Ui::TF_Nota_Entrada_DE_PARA_Produtos> ui_;
    db::Query qryItensCompra_;
    bool aplicando_ = false;
    bool saindoCategoria_ = false;   // the category's exit is running
    QString focoGravacao_;
};

// The first generation's form as the source dialog makes it (framework::FormFactory of this class).
std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> criaImportacaoPrimeiraGeracao(QWidget* parent);
// Points the first generation's factory at this form.
void registraImportacaoPrimeiraGeracao();

} // namespace kavro::xmlimport
