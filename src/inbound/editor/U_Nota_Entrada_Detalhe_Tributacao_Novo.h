#pragma once
// "Nota Entrada Tributação Detalhe ": a manual line of the invoice's ICMS/IPI book grid (a row of the
// editor's Q_Grid_Tributacao): an exempt or "other" amount with its base, corresponding ICMS rate and
// observation. An automatic line, and any line of a freight invoice, is shown only.
#include "framework/forms/C_DetailGrid2.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/DataSource.h"

#include <memory>

class QFrame;

namespace kavro::framework {
class TDBEdit;
class TDBRadioGroup;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public framework::TF_DetailGrid2, public INota_Entrada_Detalhe_Tributacao_Novo {
public:
    explicit TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* parent = nullptr);

    void NovoRegistro(db::Query& tabela) override;
    void AlteraRegistro(db::Query& tabela) override;
    void ExcluiRegistro(db::Query& tabela) override;
    QDialog& form() override { return *this; }
    db::DataSource ds_grid_tributacao;

    QFrame* PnlTributacao = nullptr;
    framework::TDBEdit* DBEdit1 = nullptr;   // BASE_CALCULO
    framework::TDBEdit* DBEdit2 = nullptr;   // ALIQUOTA
    framework::TDBEdit* DBEdit3 = nullptr;   // IMPOSTO_CREDITADO
    framework::TDBEdit* DBEdit4 = nullptr;   // ALIQUOTA_ICMS_CORRESP
    framework::TDBEdit* DBEdit5 = nullptr;   // OBSERVACOES
    framework::TDBRadioGroup* rtipoimposto = nullptr;   // "ICMS" 1, "IPI" 2
    framework::TDBRadioGroup* cx = nullptr;             // "Tributado" 1 … "Substituição Tributária" 5

    int tipoImpostoSelecionado() override;
    int tipoTributacaoSelecionado() override;

    void FormShow(QObject* Sender) override;
    // Editable only for a line being inserted, or a manual one being changed, of an invoice that is not
    // a freight invoice; then only "Isentas" and "Outras" may be chosen.
    void HabilitaDesabilita();
    void rtipoimpostoClick(QObject* Sender);
    // Leaving the taxation group while inserting: the editor's observation for the line.
    void cxExit(QObject* Sender);
    void B_NovoClick(QObject* Sender) override;
    void DBEdit2Exit(QObject* Sender);

private:
    void focoMudou(QWidget* antes, QWidget* agora);
};

std::unique_ptr<INota_Entrada_Detalhe_Tributacao_Novo> criaNota_Entrada_Detalhe_Tributacao_Novo(QWidget* parent);

} // namespace kavro::inbound
