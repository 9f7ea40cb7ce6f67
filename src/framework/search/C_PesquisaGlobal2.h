#pragma once
// TF_PesquisaGlobal2: the search dialog that takes a SELECT, wraps it and lets the user filter on
// any of its columns with an operator. One instance, F_PesquisaGlobal2, lives from load to LibExit.
#include "framework/search/SearchDialogBase.h"

#include <memory>

namespace Ui {
class TF_PesquisaGlobal2;
}

namespace kavro::framework {

class TF_PesquisaGlobal2 : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    QPushButton* B_Pesquisa = nullptr;

    // The value of column ResultField (1-based) of the chosen row, Null on cancel. DefaultField is
    // the 1-based column preselected for the search, DefaultOperator the 1-based operator
    // (1 = "Contendo").
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    // The same over a SELECT with parameters, which `bind` sets (the text never takes a value).
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const ParameterBinder& bind);

    void B_PesquisaClick(QObject* Sender) { Pesquisa(Sender); }
    void FormShow(QObject* Sender) override;

protected:
    const QStringList& operators() const override { return operadoresPesquisaGlobal2(); }

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal2> ui_;
};

// The shared instance (nullptr until created at load).
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace kavro::framework
