#pragma once
// TF_Titulo_Pagar_Detalhe ("Título Pagar Detalhe"): the detail form of a payable title over the list
// form's DS_TituloPagar. It has no title dataset of its own: it edits the list's current record and
// saves it through the list's cached updates in one unit of work. This shell holds the header
// editors (named as the field rules address them, with their exits and searches), the origin choice,
// the instalment button and the title's cost rows; the tabs of values, costs, modalities,
// occurrences and attachments come with their own forms.
#include "framework/C_DetailGrid2.h"
#include "payables/ITitulosPagar.h"
#include "payables/OrigemTituloPagar.h"
#include "payables/TelaTituloDetalheWidgets.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QLabel;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBRadioGroup;
} // namespace kavro::framework

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe : public framework::TF_DetailGrid2, public IF_Titulo_Pagar_Detalhe {
    Q_OBJECT

public:
    TF_Titulo_Pagar_Detalhe(db::DataSource* titulos, QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_Detalhe() override;

    // The cost distribution of the title (KAVRO_FIN.CUSTO_TITULO_PAGAR), by SEQUENCIAL_TITULO_PAGAR.
    db::Query Q_Custo_Titulo_Pagar{QStringLiteral("Data_Base"), this};
    // The invoices of the title (none while their removal waits for the save).
    db::Query Q_NotaEntrada{QStringLiteral("Data_Base"), this};
    // The origin's rules and the invoice links' removal the save carries out.
    OrigemTituloPagar origem;

    bool AdiantamentoFornecedorDetalhe = false;   // the advance origin may be chosen
    framework::TDBRadioGroup* RG_Origem = nullptr;
    QToolButton* b_parcela = nullptr;             // the instalment generator
    framework::TDBEdit* DBEditEmpresa = nullptr;
    framework::TDBEdit* DBEditCodigoEspecie = nullptr;
    framework::TDBEdit* DBDateEmissao = nullptr;
    framework::TDBEdit* DBDateDesconto = nullptr;
    QToolButton* b_empresa = nullptr;
    QLabel* lbOrdemVenda = nullptr;

    QDialog& form() override { return *this; }
    QAction* Novo1() override { return TF_DetailGrid2::Novo1; }
    int ShowModal() override;
    void ExcluiRegistro(db::Query& tabela) override;

    // The cost shares of an invoice title, the lock of a hand-typed origin and the totals: nothing
    // yet, until the cost distribution and the values tab come.
    void GeraCustoTituloPagar() {}
    void desabilita_origem_avulso() {}
    void reabreTotais(double /*chave*/) {}
    // The cost rows of the current title.
    int linhasCusto();
    // The save: the title's unit of work, the invoice links' removal inside it.
    void Grava() override;
    void FormCreate(QObject* Sender) override;
    // RG_OrigemClick on the item index the user chose.
    void RG_OrigemClick(int indice);
    void reabreNotaEntrada();
    ITelaTituloDetalhe& tela() { return tela_; }

private:
    db::DataSource* titulos_;
    TelaTituloDetalheWidgets tela_{this};
};

} // namespace kavro::payables
