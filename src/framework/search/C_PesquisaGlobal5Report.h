#pragma once
// TF_PesquisaGlobal5Report: the search dialog that can let the user tick several rows and restrict
// the rows to active or inactive ones. The caller fills parametrosPesquisa (at least Sql) before
// each Open and gets the chosen values as texts. One instance, F_PesquisaGlobal5Report, lives from
// load to LibExit.
//
// Conventions for the caller's SELECT: in multi-select mode the first column is the tick column
// SEL (0 or 1, e.g. "0 SEL"); an active-flag column (1 active, 0 inactive) is the last one.
#include "framework/search/SearchDialogBase.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QCheckBox;
class QTableView;
class QToolButton;

namespace Ui {
class TF_PesquisaGlobal5Report;
}

namespace kavro::framework {

struct TParametrosPesquisa {
    QString Sql;                         // the caller's SELECT; its aliases are the titles
    QVariant ResultField = 1;            // multi-select: 0-based column returned per ticked row (SEL is 0)
    QVariant DefaultField = 2;           // 1-based position in the searchable columns
    QVariant DefaultOperator = 3;        // 1-based operator ("Contendo")
    QString nomeCampoAtivo;              // upper-case name of the active-flag column; empty: none
    pgStyle Style = pgWordSearch;        // kept for symmetry: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;   // hide the two boxes; the active filter still applies
};

// What the dialog answers for the rows of its query: single-select, every column of the current
// row; multi-select, the column `resultField` (0-based) of each ticked row in row order, or of the
// only row when the filter left exactly one. Values as the user reads them.
QStringList resultadoPesquisa(db::Query& query, bool multiSelect, int resultField);

// Its layout: no panel menu (Localizar1 is the F3 action), the rows in the table view
// cxGrid1DBTableView1 (DBGrid1 stays null), SEL ticked in the rows in memory.
class TF_PesquisaGlobal5Report : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    QPushButton* B_Localiza = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QTableView* cxGrid1DBTableView1 = nullptr;

    // Shows the dialog; nullopt on cancel, otherwise the chosen values. The parameters are reset
    // afterwards, whatever the outcome; an error is raised to the caller.
    std::optional<QStringList> Open();

    // The parameters as a new dialog has them.
    void resetParametros();
    // Whether the active filter applies (the active panel is shown).
    bool filtroAtivo() const { return activeFilter_; }

    void B_LocalizaClick(QObject* Sender);
    void B_OKClick(QObject* Sender) override;
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void FormShow(QObject* Sender) override;
    void Pesquisa(QObject* Sender) override { B_LocalizaClick(Sender); }
    void DBGrid1DblClick(QObject* Sender) override { cxGrid1DBTableView1DblClick(Sender); }
    // The titles do not sort this dialog's rows.
    void DBGrid1TitleClick(const QString& /*fieldName*/) override {}
    // Whether a row is drawn as inactive (red).
    bool linhaInativa(int row) const;

private:
    void setTicks(int mode);   // 1 all, 0 none, -1 inverted
    QString activeColumnSql() const;
    void showGridColumns();

protected:
    const QStringList& operators() const override { return operadoresPesquisaGlobal5(); }

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui_;
    bool multi_ = false;
    bool accepted_ = false;    // OK pressed, also by a search before the dialog shows
    bool activeFilter_ = false;
    QString activeField_;      // the active-flag field of the query, when it has one
    QStringList searchable_;
};

// The shared instance (nullptr until created at load).
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace kavro::framework
