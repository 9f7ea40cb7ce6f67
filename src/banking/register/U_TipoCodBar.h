#pragma once
// TF_TipoCodBar: a bar-code layout type of a bank ("Tipo de CodBar"). Its header is bound to the bank
// detail's types list; it owns the type's field lines (read with the text of their kind, grouped by
// kind) and the line dialog, which edits them. Adding or changing a line saves the type first.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

class QToolButton;

namespace Ui {
class TF_TipoCodBar;
}

namespace kavro::framework {
class TDBCheckBox;
class TDBEdit;
} // namespace kavro::framework

namespace kavro::banking::cadastro {

class TF_Config_Boleto;
class TGradeAgrupada;

class TF_TipoCodBar : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    TF_TipoCodBar(db::DataSource* tipos, QWidget* parent = nullptr);
    ~TF_TipoCodBar() override;

    db::Query Q_Config_Boleto{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Config_Boleto{this};
    db::DataSource DS_Config_Boleto{&Q_Config_Boleto, this};

    framework::TDBEdit* DBEdit_Codigo = nullptr;
    framework::TDBEdit* DBEdit_Descricao = nullptr;
    framework::TDBCheckBox* DBCheckBox_Padrao = nullptr;
    QToolButton* B_Adiciona = nullptr;
    QToolButton* B_Modifica = nullptr;
    QToolButton* B_Exclui = nullptr;
    TGradeAgrupada* Grid_Linhas = nullptr;

    TF_Config_Boleto* configBoleto() const { return configBoleto_.get(); }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;

    // Adiciona, Modifica and Exclui of the lines, told apart by the button.
    void ChamaCadastroConfigBoleto(QObject* Sender);

private:
    void reabreLinhas();
    QVariant idTipo() const;

    std::unique_ptr<Ui::TF_TipoCodBar> ui_;
    db::DataSource* tipos_;
    framework::FormPtr<TF_Config_Boleto> configBoleto_;
};

extern TF_TipoCodBar* F_TipoCodBar;

} // namespace kavro::banking::cadastro
