#pragma once
// TF_Banco: the browse of the bank register ("Banco"). Every bank with its account, ordered by the
// code; Novo, Altera (and a double click) and Exclui work through the detail form on the bank query,
// whose update object finds a row by the code it was read with.
#include "framework/forms/C_EntryGrid2.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

namespace Ui {
class TF_Banco;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::banking::cadastro {

class TF_Banco_Detalhe;

class TF_Banco : public framework::TF_EntryGrid2 {
    Q_OBJECT

public:
    explicit TF_Banco(QWidget* parent = nullptr);
    ~TF_Banco() override;

    db::Query Q_Banco{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Banco{this};
    db::DataSource DS_Banco{&Q_Banco, this};

    framework::TDBGrid* DBGrid1 = nullptr;
    db::DatasetModel* modeloGrade() const { return modelo_; }
    // The detail form, created with the browse and released with it.
    TF_Banco_Detalhe* detalhe() const { return detalhe_.get(); }

    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void DBGrid1DblClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_Banco> ui_;
    db::DatasetModel* modelo_ = nullptr;
    framework::FormPtr<TF_Banco_Detalhe> detalhe_;
};

// The browse while it lives.
extern TF_Banco* F_Banco;

// "Cadastrar Bancos": creates the browse into F_Banco, shows it modally and releases it.
void cadastrarBancos(QWidget* parent = nullptr);

} // namespace kavro::banking::cadastro
