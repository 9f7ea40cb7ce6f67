#pragma once
// TF_Rel_Nota_Entrada_Unica: the dialog of the single-invoice report ("Nota de Entrada"). It shows
// the invoice and its company, asks for the destination company (typed, or chosen in the search
// with F3 or the button) and previews or prints the report for it.
#include "framework/forms/C_Print_Form.h"
#include "platform/db/Query.h"

#include <memory>

class QLineEdit;
class QToolButton;

namespace Ui {
class TF_Rel_Nota_Entrada_Unica;
}

namespace kavro::printing {

class TF_Rel_Nota_Entrada_Unica : public framework::TF_Print_Form {
    Q_OBJECT

public:
    // The invoice row (the browse form's Q_Nota_Entrada) must outlive the dialog.
    explicit TF_Rel_Nota_Entrada_Unica(const db::Query& notaEntrada, QWidget* parent = nullptr);
    ~TF_Rel_Nota_Entrada_Unica() override;

    QLineEdit* NotaEntradaID = nullptr;
    QLineEdit* EmpresaOrigemID = nullptr;
    QLineEdit* EmpresaOrigemRazaoSocial = nullptr;
    QLineEdit* EmpresaDestinoID = nullptr;
    QToolButton* BtnPesquisaEmpresaDestino = nullptr;
    QLineEdit* EmpresaDestinoRazaoSocial = nullptr;

    // CODIGO_EMPRESA and RAZAO_SOCIAL of a company (parameter CodEmpresa).
    db::Query BuscaEmpresa{QStringLiteral("Data_Base"), this};

    // The typed destination exists.
    bool empresaDestinoOK() const { return EmpresaDestinoOK; }

    void FormShow(QObject* Sender) override;
    virtual void BtnPesquisaEmpresaDestinoClick(QObject* Sender);
    virtual void EmpresaDestinoIDExit(QObject* Sender);
    // Both buttons: checks the destination, then previews ("&Visualiza") or prints ("&Imprime").
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;

private:
    void imprime(QObject* Sender);

    std::unique_ptr<Ui::TF_Rel_Nota_Entrada_Unica> ui_;
    const db::Query& notaEntrada_;
    bool EmpresaDestinoOK = false;
};

} // namespace kavro::printing
