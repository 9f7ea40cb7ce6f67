#pragma once
// TF_PesquisaGlobal: the first search dialog. The caller fills the dialog's query with its SELECT
// (whose column aliases are the titles), binds its own parameters, sets ResultField and, for a
// search by text, WordSearch (the SELECT then holds the parameter WordSearch where the text
// applies). One instance, F_PesquisaGlobal, lives from load to LibExit.
#include "framework/FramedForm.h"
#include "framework/SearchQuery.h"
#include "platform/db/Query.h"

#include <QVariant>
#include <QVariantList>
#include <memory>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace Ui {
class TF_PesquisaGlobal;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::framework {

class TDBGrid;

class TF_PesquisaGlobal : public FramedForm {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    db::Query Query{QStringLiteral("Data_Base"), this};   // owned by the dialog, named "Query"
    int ResultField = 1;       // 1-based column returned
    bool WordSearch = false;   // search panel shown and :WordSearch bound

    QFrame* Panel1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;   // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr;   // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr;   // "Finalizado por"
    QLineEdit* Word_Search = nullptr;
    QPushButton* B_Pesquisa = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;   // F3
    QAction* OK1 = nullptr;          // Enter
    QAction* Cancela1 = nullptr;     // Escape
    QMenu* PopupMenu2 = nullptr;     // the search panel's menu
    QAction* Localizar1 = nullptr;

    // Shows the dialog on the query; the value of column ResultField of the chosen row (all its
    // columns kept for GetResults), Null on cancel. The query is closed afterwards.
    QVariant Open();
    // Column `index` (1-based) of the row chosen at the last OK.
    QVariant GetResults(int index) const;

    WordSearchMode searchMode() const;

    void B_PesquisaClick(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(const QString& fieldName);
    void FormShow(QObject* Sender) override;

    db::DatasetModel* gridModel() const { return gridModel_; }

private:
    void bindWordSearch();

    std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
    db::DatasetModel* gridModel_ = nullptr;
    QVariantList Results;
};

// The shared instance (nullptr until created at load).
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace kavro::framework
