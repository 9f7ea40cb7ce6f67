#pragma once
// "Detalhes Imposto": one line of the invoice's other taxes (withholdings and the taxes the main tax
// grid does not hold), a row of the editor's Q_Outra_Tributacao. The type and retention code are
// chosen while inserting only; the value follows base × rate unless the user releases it.
#include "framework/forms/C_DetailGrid2.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/DataSource.h"

#include <memory>

class QFrame;
class QToolButton;

namespace kavro::framework {
class TDBCheckBox;
class TDBEdit;
class TDBText;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo : public framework::TF_DetailGrid2,
                                                      public INota_Entrada_Detalhe_Outra_Tributacao_Novo {
public:
    explicit TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* parent = nullptr);

    void NovoRegistro(db::Query& tabela) override;
    void AlteraRegistro(db::Query& tabela) override;
    void ExcluiRegistro(db::Query& tabela) override;
    QDialog& form() override { return *this; }
    bool codigoRetencaoVisivel() override;
    db::DataSource DS_Outra_Tributacao;

    framework::TDBEdit* DBEdit4 = nullptr;   // CODIGO_TIPO_IMPOSTO
    QToolButton* b_imposto = nullptr;
    framework::TDBText* DBText3 = nullptr;   // NOME_IMPOSTO
    QFrame* PanelCodigoRetencao = nullptr;
    framework::TDBEdit* DBEdit5 = nullptr;   // CODIGO_RETENCAO
    QToolButton* b_CodigoRetencao = nullptr;
    framework::TDBText* DBText1 = nullptr;   // DESCRICAO_CODIGO_RETENCAO
    framework::TDBEdit* DBEdit1 = nullptr;   // BASE_CALCULO
    framework::TDBEdit* DBEdit2 = nullptr;   // ALIQUOTA
    framework::TDBEdit* DBEdit3 = nullptr;   // IMPOSTO_CREDITADO
    framework::TDBCheckBox* chkLiberadoImposto = nullptr;   // LIBERADO_IMPOSTO_CREDITADO "1"/"0"

    void FormShow(QObject* Sender) override;
    void b_impostoClick(QObject* Sender);
    // The type's name, its category check, its fixed rate and the retention panel.
    void DBEdit4Exit(QObject* Sender);
    void b_CodigoRetencaoClick(QObject* Sender);
    void DBEdit5Exit(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void chkLiberadoImpostoClick(QObject* Sender);

private:
    // the type's exit; False when it stopped at the category warning
    bool verificaTipoImposto();
    void saidaValor(const char* campo, double& antigo, double& novo);
    double numeroNota(const char* campo) const;
    bool notaFechada() const;

    double baseCalculo_Old = 0;
    double baseCalculo_New = 0;
    double aliquota_Old = 0;
    double aliquota_New = 0;
};

std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> criaNota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* parent);

} // namespace kavro::inbound
