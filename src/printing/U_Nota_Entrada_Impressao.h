#pragma once
// TF_Nota_Entrada_Impressao ("Impressão"): before an invoice is printed from the workspace, the
// user confirms on the invoice row the client, the carrier and the rural property the forms print.
// The configuration's calculo_faturamento ("METODO_A", "METODO_C", any other) decides which rows
// show and where properties come from. OK checks the client, saves the row and leaves the chosen
// property in PropriedadeRuralImpressao; Cancel reverts the row's pending edit.
#include "framework/filter/C_Filter.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Ui {
class TF_Nota_Entrada_Impressao;
}

namespace kavro::framework {
class TDBEdit;
class TDBText;
}

namespace kavro::printing {

class TF_Nota_Entrada_Impressao : public framework::TFilter {
    Q_OBJECT

public:
    // The invoice dataset (the browse form's Q_Nota_Entrada, cached updates) and its data source,
    // positioned on the invoice; both outlive the dialog (a null source: one of the dialog's own).
    explicit TF_Nota_Entrada_Impressao(db::Query& notaEntrada, db::DataSource* fonte = nullptr, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Impressao() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    framework::TDBEdit* DBEdit1 = nullptr;     // CODIGO_CLIENTE
    framework::TDBText* DBText1 = nullptr;     // RAZAO_SOCIAL_CLIENTE
    framework::TDBEdit* DBEdit2 = nullptr;     // SEQUENCIAL_TRANSPORTADORA
    QLineEdit* Edit_Propriedade = nullptr;
    QToolButton* b_Cliente = nullptr;
    QToolButton* b_transportadora = nullptr;
    QToolButton* b_propriedade = nullptr;
    QLabel* Lb_Transportadora = nullptr;
    QLabel* Lb_Propriedade = nullptr;

    // The rural property chosen for this print; 0: none.
    double PropriedadeRuralImpressao = 0;

    void FormShow(QObject* Sender) override;
    void B_OKClick(QObject* Sender) override;
    void B_CancelaClick(QObject* Sender) override;

    void DBEdit1Exit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void Edit_PropriedadeExit(QObject* Sender);
    void b_ClienteClick(QObject* Sender);
    void b_transportadoraClick(QObject* Sender);
    void b_propriedadeClick(QObject* Sender);

private:
    QString calculoFaturamento() const;
    bool clienteVisivel() const;

    std::unique_ptr<Ui::TF_Nota_Entrada_Impressao> ui_;
    db::Query& nota_;
    std::unique_ptr<db::DataSource> fontePropria_;
    bool postadoAqui_ = false;   // the row was posted into the cache by this dialog
};

// The property edit's text as an id: Null for an empty text; a clear error for one that is no number.
QVariant idPropriedadeDigitado(const QString& texto);

} // namespace kavro::printing
