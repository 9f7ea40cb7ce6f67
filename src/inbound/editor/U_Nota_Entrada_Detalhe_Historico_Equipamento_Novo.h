#pragma once
// "Detalhes Histórico do Equipamento": a note on one asset the invoice's item costs were charged to
// (a row of the editor's Q_HistoricoEquip); the asset is looked up among those cost rows only.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"

#include <memory>

class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBMemo;
class TDBText;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo
    : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid2, INota_Entrada_Detalhe_Historico_Equipamento_Novo> {
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* parent = nullptr);

    static constexpr int kLimiteObservacoes = 512;
    framework::TDBEdit* DBEdit4 = nullptr;    // CODIGO_BEM, "Bem"
    QToolButton* b_equipamento = nullptr;
    framework::TDBText* DBText5 = nullptr;    // DESCRICAO
    framework::TDBMemo* DBMemo1 = nullptr;    // OBSERVACOES, "Observações"

    void FormCreate(QObject* Sender) override;
    void b_equipamentoClick(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
};

std::unique_ptr<INota_Entrada_Detalhe_Historico_Equipamento_Novo> criaNota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* parent);

} // namespace kavro::inbound
