#pragma once
// "Rateio de Frete": a row of the freight invoice's apportionment (the editor's Q_Frete_Nota): another
// inbound invoice of the same company, chosen by its supplier and its number, whose goods the freight
// belongs to. The number becomes the carried invoice's key when the row is saved.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"

#include <memory>

class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBText;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Frete_Novo : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid2, INota_Entrada_Frete_Novo> {
public:
    explicit TF_Nota_Entrada_Frete_Novo(QWidget* parent = nullptr);

    framework::TDBEdit* DBEdit1 = nullptr;   // CODIGO_FORNECEDOR
    QToolButton* b_fornecedor = nullptr;
    framework::TDBText* DBText1 = nullptr;   // RAZAO_SOCIAL
    framework::TDBEdit* DBEdit2 = nullptr;   // NOTA_ENTRADA
    QToolButton* b_Nota = nullptr;           // enabled once a supplier is typed

    void FormShow(QObject* Sender) override;
    void b_fornecedorClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_NotaClick(QObject* Sender);
    void B_GravaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    // The carried invoice's key from the typed number, the row's supplier and the invoice's company;
    // with two or more such invoices the user chooses one (a cancel keeps the key). A number that is
    // empty or not a whole number stops with a message and nothing is saved.
    void ObtemSequencialNota();
};

std::unique_ptr<INota_Entrada_Frete_Novo> criaNota_Entrada_Frete_Novo(QWidget* parent);

} // namespace kavro::inbound
