#pragma once
// What TF_PesquisaGlobal2 and TF_PesquisaGlobal5 share: the query on the shared connection, the
// grid over it, the search panel (column, operator, text, case), OK and Cancel, the pop-up menu
// (F3 search, Enter OK, Escape cancel) and the title sort. Each dialog brings its own layout, its
// operator list and what it does after a search.
#include "framework/FramedForm.h"
#include "framework/SearchSql.h"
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
    // Declared for symmetry with the first search dialog; not used.
    bool WordSearch = false;

    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;       // the query's columns
    QComboBox* ComboBox2 = nullptr;       // the operators
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "&Maiúsculas"
    QRadioButton* RadioButton2 = nullptr; // "Mi&núsculas"
    QRadioButton* RadioButton3 = nullptr; // "&Idêntico"
    TDBGrid* DBGrid1 = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;        // F3: the search button
    QAction* OK1 = nullptr;               // Enter
    QAction* Cancela1 = nullptr;          // Escape
    QMenu* PopupMenu2 = nullptr;          // the search panel's menu
    QAction* Localizar1 = nullptr;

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

    // Picks up the named widgets of the layout and wires them; called once the layout is set up.
    void attachWidgets(QPushButton* searchButton);
    QPushButton* searchButton() const { return searchButton_; }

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
    pgStyle style_ = pgSingle;
};

} // namespace kavro::framework
