#pragma once
// TF_GerarParcelasContasPagar ("Gerar Parcelas Contas Pagar"): the instalment generator's dialog.
// The detail form fills its inputs and shows it; OK asks, saves the current title through the
// detail form and runs the generation (GeracaoParcelas), whose outputs it keeps.
#include "framework/forms/C_Form.h"
#include "payables/GeracaoParcelas.h"

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace kavro::payables {

class TF_GerarParcelasContasPagar : public framework::TF_Single_Form {
    Q_OBJECT

public:
    explicit TF_GerarParcelasContasPagar(QWidget* parent = nullptr);

    // What the dialog reads of the detail form, set by it.
    std::function<double()> tituloAtual;             // the current title's key, after its save
    std::function<void()> gravaTitulo;               // step 3: the detail form's save when it applies
    std::function<void()> verificaRateio;            // the detail form's Verifica_Rateio
    std::function<QDate()> vencimentoDetalhe;        // "Data Fixa" copies the first due date again
    std::function<void()> preencheprevisao;          // "Previsão" fills the place, its name and the issue date
    bool contrato = false;
    double valorContrato = 0;
    // The copy of the cost rows (tests inject a failure); copiaCustoTitulo when unset.
    std::function<void(double, double, double)> copiaCusto;

    // Outputs.
    double v_new_sequencial = 0;
    QString v_numero_titulo;

    QLineEdit* Edit1 = nullptr;             // "Parcelas"
    QLabel* Label7 = nullptr;               // "Valor Parcela"
    QButtonGroup* Prazo = nullptr;          // 0 "Data Fixa", 1 "Dia Fixo", 2 "Projeção Dias"
    QLineEdit* cxDateEdit1 = nullptr;       // the base date
    QLineEdit* edtDiaFixo = nullptr;        // shown for "Dia Fixo"; no step reads it
    QLineEdit* Edit2 = nullptr;             // the day interval
    QButtonGroup* cxRadioGroup1 = nullptr;  // 0 "Manter  Origem", 1 "Previsão"
    QWidget* PanelPrevisao = nullptr;
    QLineEdit* EditEmpresaLocal = nullptr;
    QToolButton* B_EmpresaLocal = nullptr;
    QLabel* LabelEmpresaLocal = nullptr;
    QLineEdit* cxDateEdit2 = nullptr;       // "Emissão"
    QWidget* PanelContrato = nullptr;       // Label5, Label6, Label8, DBText1
    QLabel* LabelValorContrato = nullptr;
    QToolButton* B_OK = nullptr;

    void FormShow(QObject* Sender) override;
    void B_OKClick(QObject* Sender);
    void PrazoClick(int indice);
    void cxRadioGroup1Click(int indice);
    void Edit1Exit();
    void EditEmpresaLocalExit();
    void B_EmpresaLocalClick();
    // The inputs as the screen holds them.
    EntradaParcelas entrada(int parcelas) const;
};

} // namespace kavro::payables
