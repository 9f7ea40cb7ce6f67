#pragma once
// The one base of the search dialogs (TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5,
// TF_PesquisaGlobal5Report): the query on the shared connection, the grid over it, the search panel
// (column, operator, text, case), OK and Cancel, the pop-up menu (F3 search, Enter OK, Escape
// cancel) and the title sort. Each dialog is a configuration: its layout (SearchLayout), its
// operator list, its search, its sort and what it does after a search.
#include "framework/widgets/FramedForm.h"
#include "framework/search/SearchSql.h"
#include "platform/db/Query.h"

#include <QVariant>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace kavro::db {
class DatasetModel;
}

namespace kavro::framework {

class TDBGrid;

class SearchDialogBase : public FramedForm {
    Q_OBJECT

public:
    ~SearchDialogBase() override;

    // The dialog's query, on "Data_Base".
    db::Query Query{QStringLiteral("Data_Base")};
    // 1-based position of the column returned.
    int ResultField = 1;
    // The first dialog's search panel: shown, and :WordSearch bound (the others leave it false).
    bool WordSearch = false;

    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;       // the query's columns
    QComboBox* ComboBox2 = nullptr;       // the operators
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "&Maiúsculas"
    QRadioButton* RadioButton2 = nullptr; // "Mi&núsculas"
    QRadioButton* RadioButton3 = nullptr; // "&Idêntico"
    TDBGrid* DBGrid1 = nullptr;           // the result grid, when the layout's grid is a TDBGrid
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;        // F3: the search button (named as the layout says)
    QAction* OK1 = nullptr;               // Enter
    QAction* Cancela1 = nullptr;          // Escape
    QMenu* PopupMenu2 = nullptr;          // the search panel's menu, when the layout has one
    QAction* Localizar1 = nullptr;        // its item; without a panel menu, the F3 action

    db::DatasetModel* gridModel() const { return gridModel_; }

    // The predicate of the filter line for an operator and its value.
    TPredicado Predicado(const QString& operador, const QString& valor) const;
    CaseMode caseMode() const;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    // Sorts ascending by the clicked column; the filter line stays.
    virtual void DBGrid1TitleClick(const QString& fieldName);
    // The search button: filters by the chosen column, operator and text.
    virtual void Pesquisa(QObject* Sender);

protected:
    explicit SearchDialogBase(QWidget* parent);

    // What differs in the dialogs' layouts.
    struct SearchLayout {
        QPushButton* searchButton = nullptr;
        QTableView* grid = nullptr;            // the result grid; default the TDBGrid "DBGrid1"
        bool readOnlyGrid = true;              // false: the rows may be ticked (cached, never applied)
        bool panelMenu = true;                 // PopupMenu2 with Localizar1 on the search panel
        QString searchActionName = QStringLiteral("Pesquisar1");
        QString searchActionCaption;           // default: the search button's text
    };

    // Picks up the named widgets of the layout and wires them; called once the layout is set up.
    void attachWidgets(const SearchLayout& layout);
    void attachWidgets(QPushButton* searchButton)
    {
        SearchLayout layout;
        layout.searchButton = searchButton;
        attachWidgets(layout);
    }
    QPushButton* searchButton() const { return searchButton_; }
    QTableView* resultGrid() const { return grid_; }

    // The operators of ComboBox2 (a layout without one offers none).
    virtual const QStringList& operators() const = 0;
    // Field names the dialog neither shows nor offers for searching (upper case).
    virtual QStringList hiddenFields() const { return {}; }
    // After the search has re-opened the query.
    virtual void afterSearch() {}

    // Binds the parameters of the caller's SELECT (they keep their values through the searches).
    using ParameterBinder = std::function<void(db::Query& query)>;

    // Opening: wraps and opens the SELECT, prepares the panel, shows the dialog; the value of
    // column `resultField` of the chosen row, Null on cancel. The query is closed afterwards.
    QVariant openWrapped(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                         const QString& orderField, const ParameterBinder& bind = {});
    pgStyle style() const { return style_; }

private:
    void showGridColumns();

    db::DatasetModel* gridModel_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTableView* grid_ = nullptr;
    pgStyle style_ = pgSingle;
};

} // namespace kavro::framework
