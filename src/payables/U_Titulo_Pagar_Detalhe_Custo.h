#pragma once
// TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): one cost share of a payable title, the
// current row of the detail form's Q_Custo_Titulo_Pagar (its MainTable): the amount, the cost object,
// the empenho (the ledger account under the unified chart), the note and the accounting history,
// with the searches and exits that check them. The share's save rules are CustoTituloPagar's; the
// detail form creates the dialog once and drives it.
#include "framework/forms/C_DetailGrid2.h"
#include "payables/CustoTituloPagar.h"
#include "platform/db/DataSource.h"

#include <functional>

class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBEdit;
class TDBMemo;
} // namespace kavro::framework

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe_Custo : public framework::TF_DetailGrid2, public IContaCustoTitulo {
    Q_OBJECT

public:
    // `custos` and `totais` are the detail form's DS_Custo_Titulo_Pagar and DS_Total_Custo.
    TF_Titulo_Pagar_Detalhe_Custo(db::DataSource* custos, db::DataSource* totais, QWidget* parent = nullptr);

    // What the dialog reads of the detail form, set by it.
    std::function<double()> empresaTitulo;          // the title's CODIGO_EMPRESA
    std::function<bool()> modoDevolucao;            // the list form's utiliza_devolucao
    std::function<bool()> notaFechada;              // v_nota_entrada_fechado
    std::function<void()> reabreTotais;             // Q_Total_Custo reopened for the title

    int plano_contas_unificado = 0;

    framework::TDBEdit* DBEdit1 = nullptr;    // VALOR
    framework::TDBEdit* DBEdit2 = nullptr;    // CODIGO_OBJETO_CUSTO
    framework::TDBEdit* DBEdit3 = nullptr;    // CODIGO_EMPENHO
    framework::TDBEdit* DBEdit4 = nullptr;    // CODIGO_HISTORICO
    framework::TDBMemo* DBMemo1 = nullptr;    // OBSERVACAO
    QToolButton* b_objeto = nullptr;
    QToolButton* b_empenho = nullptr;
    QToolButton* btn_historico = nullptr;
    QLabel* Label3 = nullptr;                 // "Empenho" / "Conta Contábil"
    QLabel* L_Conta_Contabil = nullptr;
    QLabel* LabelADistribuir = nullptr;       // "A Distribuir" when the title has no share
    QWidget* Panelhistorico = nullptr;
    QGroupBox* GroupBox1 = nullptr;           // "Destino"

    // IContaCustoTitulo
    int planoContasUnificado() const override { return plano_contas_unificado; }
    void verifica_conta_contabil(double codigo_empenho) override;
    db::Query& Q_ContaContabil() override { return conta_.Q_ContaContabil(); }

    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void B_GravaClick(QObject* Sender) override;
    void DBEdit2Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    // The title's VALOR in "A Distribuir" while the title has no share (empty text: the totals show).
    void mostraValorSemCustos(const QString& valor);

private:
    void travaObjeto(bool trava);
    bool origemAutomatica() const;
    double numeroCusto(const char* campo) const;
    void escreveCusto(const char* campo, const QVariant& valor);
    ContaCustoTitulo conta_;
    db::DataSource* custos_;
};

} // namespace kavro::payables
