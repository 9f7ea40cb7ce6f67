#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo ("Importação de XML CTe 2.00 e NFe 3.10"): the second
// generation's import form. The screen and the engine are the third generation's, run with the second
// generation's policy, with this generation's own order memo (its .ui) in place of the order grid;
// this class answers the second generation's interface and keeps its own unit variable.
#include "xmlimport/IImportacaoXml.h"

#include <QPointer>
#include <memory>

class QPlainTextEdit;

namespace Ui {
class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
}

namespace kavro::xmlimport {

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
class MotorImportacaoXml;

namespace U_Nota_Entrada_DE_PARA_Produtos_V2_Novo {
// "NFe" or "CTe": the kind of the document this generation imports; set by the loading.
inline QString vTipoDocumentoXML;
} // namespace U_Nota_Entrada_DE_PARA_Produtos_V2_Novo

class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo : public INota_Entrada_DE_PARA_Produtos_V2_Novo {
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo() override;

    MotorImportacaoXml& motor();
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& tela() { return *tela_; }

    void setXml(const QString& texto) override;
    QString xml() const override;
    void setDataEmissao(const QDate& data) override;
    void setDataEntrada(const QDate& data) override;
    void setCategoriaEntrada(const QString& codigo) override;
    QDialog& form() override;
    void ExecutaWS(const QString& sEspecie) override;
    void edt_CategoriaEntradaExit(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    int ShowModal() override;
    void FormShow(QObject* Sender) override;

private:
    // The interface's public fields onto the screen's, and back after each call.
    void contextoParaTela();
    void contextoDaTela();
    // The order memo with its two buttons, in place of the order grid.
    void montaMemoOrdemCompra();
    void mostraMemoOrdemCompra();

    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo> tela_;
    // The order memo group of this generation's own screen (the rest is the third generation's).
    std::unique_ptr<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo> uiV2_;
    QPointer<QPlainTextEdit> memoOrdemCompra_;
};

// The second generation's form as the workspace makes it.
std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> criaImportacaoV2(QWidget* parent);
// Points the second generation's factory at this form.
void registraImportacaoV2();

} // namespace kavro::xmlimport
