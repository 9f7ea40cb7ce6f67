#pragma once
// "Detalhes Ordem Compra": links one purchase order of the invoice's supplier to the invoice the editor
// is editing (a row of its Q_Ordem_Compra_Entregue), and makes the invoice's items from the order's
// pending items. The link and its items are written together or not at all.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TF_PesquisaGlobal;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Ordem_Novo
    : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid2, INota_Entrada_Detalhe_Ordem_Novo> {
public:
    explicit TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Ordem_Novo() override;

    framework::TDBEdit* DBEdit1 = nullptr;   // NUMERO_ORDEM, "Ordem Compra"
    QToolButton* b_pesquisa = nullptr;
    QLabel* Edit1 = nullptr;                 // "Data"
    QLabel* Edit2 = nullptr;                 // "Processo Compra"
    QLabel* Edit4 = nullptr;                 // "Valor"
    QMenu* PopupMenu3 = nullptr;
    QAction* Enter1 = nullptr;               // hidden, Enter: the look-up of the number

    void FormShow(QObject* Sender) override;
    void b_pesquisaClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void Enter1Click(QObject* Sender);
    void B_GravaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;

    // With the configuration's GERAR_ITEM_ENTRADA 1 and the editor's items tab shown: saves the link
    // and makes its items in one unit of work, reopens the editor's item list and recomputes the
    // invoice's totals. Otherwise nothing.
    void GeraItemEntrada();
    // The invoice's product, service, IPI, discount and expense totals from all its linked orders.
    void atualizaDados();

    // The search dialog of the orders (the dialog's own).
    framework::TF_PesquisaGlobal& pesquisaOrdens();

private:
    void limpaRotulos();
    bool geraItens() const;
    // The link saved and its items made as one unit; on any refusal or error neither is written and the
    // row is left in edit with what was typed.
    void gravaComItens();

    std::unique_ptr<framework::TF_PesquisaGlobal> pesquisa_;
};

std::unique_ptr<INota_Entrada_Detalhe_Ordem_Novo> criaNota_Entrada_Detalhe_Ordem_Novo(QWidget* parent);
// Points the factories of the editor's sub-dialogs at them: the purchase-order link, the tax line, the
// other-tax line, the freight apportionment, the advance and compensation titles, the divergence
// dialogs, the cost line, the equipment history, the related documents, the attachments and the
// purchase-order history.
void instalaSubDialogosEditor();

} // namespace kavro::inbound
