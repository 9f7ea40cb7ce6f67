#pragma once
// TF_FiltroGlobal: the filter of the first-generation browse form. The user composes a selection
// criterion over the list's columns with the operator buttons (each value asked is a new bound
// parameter), chooses a sort order, and the dialog answers the list's new SQL text built on the
// browse form's initial SQL. A criterion edited by hand is accepted only within the grammar of
// FilterCriterion.h.
#include "framework/filter/FilterCriterion.h"
#include "framework/filter/FilterForm.h"
#include "platform/db/Query.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Ui {
class TF_FiltroGlobal;
}

namespace kavro::framework {

class TF_FiltroGlobal : public FilterForm {
    Q_OBJECT

public:
    explicit TF_FiltroGlobal(QWidget* parent = nullptr);
    ~TF_FiltroGlobal() override;

    QString SQL_MAINTABLE;        // the base SQL the filter wraps
    QString CONDICAO_EXTRA;       // a condition of the program always joined to the criterion
    QString ResultCommand;        // the resulting SQL text
    ListaParametros ParametersValues;   // value, name and type of each parameter
    int ParametersCount = 0;
    QString SQLCommand;           // not used by the dialog
    QString Valor;                // not used by the dialog
    // The list's columns; empty: the fields of the query given to Filtro.
    QList<ColunaLista> Colunas;
    // The captions the list shows its columns by (upper-case name -> caption): the field lists
    // offer those columns by their captions; empty: every column by its name.
    QHash<QString, QString> TitulosDaLista;

    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListFieldWhere = nullptr;
    QPlainTextEdit* MemoWhere = nullptr;
    QToolButton* SpeedButton1 = nullptr;    // "&Limpar"
    QToolButton* SpeedButton2 = nullptr;    // "&Restaurar"
    QGroupBox* GroupBox1 = nullptr;
    QToolButton* SpeedButton3 = nullptr;    // "="
    QToolButton* SpeedButton6 = nullptr;    // "<>"
    QToolButton* SpeedButton14 = nullptr;   // "<"
    QToolButton* SpeedButton16 = nullptr;   // ">"
    QToolButton* SpeedButton13 = nullptr;   // "<="
    QToolButton* SpeedButton15 = nullptr;   // ">="
    QToolButton* SpeedButton7 = nullptr;    // "Iniciado por"
    QToolButton* SpeedButton11 = nullptr;   // "Contendo"
    QToolButton* SpeedButton10 = nullptr;   // "Finalizado por"
    QToolButton* SpeedButton12 = nullptr;   // "Período"
    QToolButton* SpeedButton9 = nullptr;    // "E"
    QToolButton* SpeedButton8 = nullptr;    // "OU"
    QToolButton* SpeedButton4 = nullptr;    // "("
    QToolButton* SpeedButton5 = nullptr;    // ")"
    QListWidget* ListFieldOrder = nullptr;
    QListWidget* ListFieldOrderSelect = nullptr;
    QPushButton* B_adiciona = nullptr;
    QPushButton* B_Remove = nullptr;
    QCheckBox* ckDesc = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;

    // Takes the query's parameters and columns; with Oculto accepts the criterion and sort at once
    // (a refused one shows its message and aborts silently), otherwise shows the dialog. Answers
    // ResultCommand on OK, the query's current text on Cancel.
    QString Filtro(db::Query& MainTable, bool Oculto);

    // The criterion text and the sort list (comma text; a descending entry ends in " desc").
    QString criterio() const;
    void setCriterio(const QString& text);
    QString ordemCommaText() const;
    void setOrdemCommaText(const QString& commaText);

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);   // clears the criterion
    void SpeedButton2Click(QObject* Sender);   // the criterion the dialog opened with
    // Operator buttons: each appends to the criterion.
    void comparacaoClick(const QString& operador, const QString& caption);
    void likeClick(const QString& caption, const QString& before, const QString& after);
    void periodoClick();
    void appendCriterio(const QString& text);
    void B_adicionaClick(QObject* Sender);
    void B_RemoveClick(QObject* Sender);

private:
    const ColunaLista* selectedColumn() const;
    // The column as the clerk reads it: its caption, or its name when it has none.
    static QString rotulo(const ColunaLista& coluna);
    // An entry of a field list: shown by the column's caption, holding its name (a sort entry's
    // name may end in " desc").
    QListWidgetItem* itemDaLista(QListWidget* lista, const QString& entrada) const;
    static QString entradaDoItem(const QListWidgetItem* item);
    QString newParameter(const ColunaLista& column, const QString& text, bool like);
    void runOkStep();

    std::unique_ptr<Ui::TF_FiltroGlobal> ui_;
    db::Query* MTable = nullptr;
    QString StrWhere;
    db::Query Query1{QStringLiteral("Data_Base")};
    QList<ColunaLista> columns_;
};

} // namespace kavro::framework
