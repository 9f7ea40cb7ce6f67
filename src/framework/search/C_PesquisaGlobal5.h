#pragma once
// TF_PesquisaGlobal5: as TF_PesquisaGlobal2, with an initial order, its own operator list
// (1 = "Iniciado"), no "ROWID" column, and a search with a single hit that confirms at once.
// One instance, F_PesquisaGlobal5, lives from load to LibExit.
#include "framework/search/SearchDialogBase.h"

#include <memory>

namespace Ui {
class TF_PesquisaGlobal5;
}

namespace kavro::framework {

class TF_PesquisaGlobal5 : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    QPushButton* B_Localiza = nullptr;

    // As TF_PesquisaGlobal2::Open; OrderField, when not empty, orders the rows at once.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = QString());
    // The same over a SELECT with parameters, which `bind` sets (the text never takes a value).
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField, const ParameterBinder& bind);

    void B_LocalizaClick(QObject* Sender) { Pesquisa(Sender); }
    void Word_SearchChange(QObject* Sender);
    void FormShow(QObject* Sender) override;

protected:
    const QStringList& operators() const override { return operadoresPesquisaGlobal5(); }
    QStringList hiddenFields() const override { return {QStringLiteral("ROWID")}; }
    void afterSearch() override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal5> ui_;
};

// The shared instance (nullptr until created at load).
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace kavro::framework
