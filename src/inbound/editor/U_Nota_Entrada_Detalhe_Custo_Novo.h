#pragma once
// "Detalhes Distribuição Financeira": one financial cost line of the invoice (a row of the editor's
// Q_DistribuicaoCusto): the ledger account ("Empenho", or "Conta Contábil" in the unified chart), the
// cost object the account allows or dictates, the accounting account and the value.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/Query.h"

#include <memory>

class QLabel;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Custo_Novo
    : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid2, INota_Entrada_Detalhe_Custo_Novo> {
public:
    explicit TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* parent = nullptr);

    framework::TDBEdit* DBEdit2 = nullptr;    // CODIGO_EMPENHO
    framework::TDBEdit* DBEdit1 = nullptr;    // CODIGO_OBJETO_CUSTO
    framework::TDBEdit* DBEdit3 = nullptr;    // CONTA
    framework::TDBEdit* DBEdit4 = nullptr;    // VALOR
    QToolButton* b_empenho = nullptr;
    QToolButton* b_ObjetoCusto = nullptr;
    QToolButton* b_ContaContabil = nullptr;
    QLabel* Label2 = nullptr;

    // The ledger account typed and the one in force when its edit was entered.
    double new_conta = 0;
    double old_conta = 0;

    db::Query& Q_ContaContabil() override { return contaContabil_; }
    void verifica_conta_contabil(double codigo_empenho) override;

    void FormShow(QObject* Sender) override;
    void b_empenhoClick(QObject* Sender);
    void DBEdit2Enter(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void b_ObjetoCustoClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_ContaContabilClick(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    // The accounting account's row (DBEdit3 and its button) is shown in the classic chart only.
    bool contaContabilVisivel() const;

private:
    // The classic chart's account of the row's ledger account and cost object: its first row sets
    // CONTA and the accounting account's exit runs.
    void consultaConta();
    // The invoice's reference state, read at each search and look-up.
    double referenciadaCusto() const;
    void travaObjetoCusto(bool trava);
    void habilitaEntradas(bool habilita);

    db::Query contaContabil_;
};

std::unique_ptr<INota_Entrada_Detalhe_Custo_Novo> criaNota_Entrada_Detalhe_Custo_Novo(QWidget* parent);

} // namespace kavro::inbound
