#pragma once
// TF_Rel_Nota_Avulsa_Certificado_Inspecao: the print form of the sanitary certificate or transit
// guide of one outbound invoice ("Parâmetros de Impressão do Certificado / Guia"). It asks for the
// document's parameters, reads the invoice's products, sets its own dot-matrix printer to the page of
// the plant's form and hands the printing to the layout routine the configuration names
// ("imprime_guia_transito", "imprime_certificado_inspecao"; see RotinasCertificado.h). The routine
// prints through RDprint1, Q_Relatorio, the controls and public fields below and the totals blocks.
#include "framework/forms/C_Print_Form.h"
#include "platform/db/Query.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "printing/ICertificadoSanitario.h"
#include "printing/TotaisCertificado.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

namespace Ui {
class TF_Rel_Nota_Avulsa_Certificado_Inspecao;
}

namespace kavro::framework {
class TNumEdit;
}

namespace kavro::printing {

class GrupoRadio;

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public framework::TF_Print_Form {
    Q_OBJECT

public:
    explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(const NotaCertificado& nota, QWidget* parent = nullptr);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    // The outbound invoice and the NF-e's company name and city.
    const NotaCertificado& nota() const { return nota_; }

    GrupoRadio* rgTipoDocumento = nullptr;      // 0 "Guia Trânsito", 1 "Certificado Sanitário"
    QLineEdit* edSerie = nullptr;
    QLineEdit* edGrau1 = nullptr;
    QLineEdit* edGrau2 = nullptr;
    framework::TNumEdit* edVias = nullptr;
    QTimeEdit* AdrockDateTimeEdit3 = nullptr;   // the seal's time
    QLineEdit* edNumeroLacre = nullptr;
    QLineEdit* edtEstabelecimentoOrigem = nullptr;
    QLineEdit* edMeioTransporte = nullptr;
    QLineEdit* edPlaca = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* EdtSif = nullptr;
    QLabel* LblSIF = nullptr;

    // The form's printer: 44 lines of 142 columns, 6 lines per inch, S17cpp, without accents, to the
    // output of the settings file; open only while a layout routine runs.
    dotmatrix::DotMatrixPrinter RDprint1{this};

    db::Query Q_Relatorio{QStringLiteral("Data_Base"), this};
    db::Query Q_RelatorioLumeta{QStringLiteral("Data_Base"), this};
    db::Query Q_Verifica_Imprime_Dados{QStringLiteral("Data_Base"), this};
    db::Query Q_Parametro_Impressao{QStringLiteral("Data_Base"), this};

    // For the layout routines.
    double Total_Quantidade = 0;
    double Total_Peso = 0;
    double Total_Formulario_Qtde = 0;
    double Total_Formulario_Peso = 0;
    QString Consignatario_Ini;
    QString Consignatario_Fim;
    QString Destino_Ini;
    QString Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    int layout_comestivel = 0;

    void FormShow(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;

    // Operations for the layout routines.
    void VerificaDiversos();
    QString RemoveChar(const QString& linha) const;
    int VerificaProdutoComestivelNaoComestivel();
    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisCertificadoSanitarioBrezanti();
    void ImprimeTotaisGuiaTransitoLumeta();
    void ImprimeTotaisGuiaTransitoLumetaVintoreja();
    void ImprimeTotaisGuiaTransitoBrezanti();
    void ImprimeTotaisGuiaTransitoCaldevo();

    // What the totals blocks print: the form's values and those of Q_Relatorio's current row.
    DadosTotaisCertificado dadosTotais() const;
    OpcoesTotais opcoesTotais() const;

private:
    void imprime(QObject* Sender);
    void chamaRotina(const QString& nome, const QString& mensagemFalta);
    void imprimeTotais(TextosTotais (*bloco)(const DadosTotaisCertificado&, const OpcoesTotais&, int));

    std::unique_ptr<Ui::TF_Rel_Nota_Avulsa_Certificado_Inspecao> ui_;
    NotaCertificado nota_;
    int LinIni = 0;
    int Lin = 0;
    int Col = 0;
};

} // namespace kavro::printing
