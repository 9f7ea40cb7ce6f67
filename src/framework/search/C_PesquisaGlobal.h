#pragma once
// TF_PesquisaGlobal: the first search dialog. The caller fills the dialog's query with its SELECT
// (whose column aliases are the titles), binds its own parameters, sets ResultField and, for a
// search by text, WordSearch (the SELECT then holds the parameter WordSearch where the text
// applies). One instance, F_PesquisaGlobal, lives from load to LibExit.
#include "framework/search/SearchDialogBase.h"
#include "framework/search/SearchQuery.h"

#include <QVariantList>
#include <memory>

namespace Ui {
class TF_PesquisaGlobal;
}

namespace kavro::framework {

class TF_PesquisaGlobal : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // The query (named "Query") is the caller's SELECT as it stands; WordSearch shows the search
    // panel and binds :WordSearch. Its radio buttons: RadioButton1 "Conteúdo", RadioButton2
    // "Iniciado por", RadioButton3 "Finalizado por".
    QPushButton* B_Pesquisa = nullptr;

    // Shows the dialog on the query; the value of column ResultField of the chosen row (all its
    // columns kept for GetResults), Null on cancel. The query is closed afterwards.
    QVariant Open();
    // Column `index` (1-based) of the row chosen at the last OK.
    QVariant GetResults(int index) const;

    WordSearchMode searchMode() const;

    void B_PesquisaClick(QObject* Sender);
    void DBGrid1TitleClick(const QString& fieldName) override;
    void Pesquisa(QObject* Sender) override { B_PesquisaClick(Sender); }
    void FormShow(QObject* Sender) override;

protected:
    const QStringList& operators() const override;

private:
    void bindWordSearch();

    std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
    QVariantList Results;
};

// The shared instance (nullptr until created at load).
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace kavro::framework
