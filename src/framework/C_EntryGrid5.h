#pragma once
// TF_EntryGrid5: the second-generation browse form. It owns its main query (cached updates on the
// shared connection, update object UPD_MainTable filled by the descendant), enables its buttons from
// the user's rights and the list's content, filters through the criteria grid TF_FiltroGlobal2
// (keeping the criteria between two filters while the form is open) and sorts by column titles.
//
// The descendant fills MainTable's SQL and UPD_MainTable, binds its grid's title clicks to
// CliqueTitulo (or calls CliqueTituloCxGrid), and opens its TF_DetailGrid5 edit form from
// B_NovoClick, B_AlteraClick and B_ExcluiClick.
#include "framework/DBGrid.h"
#include "framework/FilterCriteriaRows.h"
#include "framework/FramedForm.h"

#include <QString>

class QAction;
class QMenu;
class QTableView;
class QToolButton;

namespace kavro::db {
class DataSource;
class DatasetModel;
class Field;
class MemDataset;
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::framework {

class TF_EntryGrid5 : public FramedForm {
    Q_OBJECT

public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QWidget* Template_Panel1 = nullptr;    // the tool-bar strip
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Pesquisa_Principal = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Sair = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QWidget* Template_Separator3 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

    db::Query* MainTable = nullptr;
    db::DataSource* DS_MainTable = nullptr;
    db::UpdateSQL* UPD_MainTable = nullptr;
    // The criteria rows kept between two filters: CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2.
    db::MemDataset* Q_Criterio_Filtro2 = nullptr;
    // The criteria rows the filter keeps in Q_Criterio_Filtro2 (none while the form is closed).
    ListaCriterios criteriosGuardados() const;
    void guardaCriterios(const ListaCriterios& rows);

    TDBGrid* Grid = nullptr;               // lists to print from, set by the descendant
    QTableView* cxGridTV = nullptr;
    QTableView* cxGridBandTV = nullptr;
    QString Log_Kavro;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, CloseAction& action) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;

    virtual void MainTableAfterOpen(db::Query& DataSet);
    virtual void MainTableAfterPost(db::Query& DataSet);
    virtual void MainTableAfterDelete(db::Query& DataSet);
    void Ativa_Desativa_Botoes();

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Sorts the column's query by it (second-generation lines).
    void CliqueTitulo(db::Field& Column);
    // Sorts the view's query by the clicked column, descending when the view shows that column
    // sorted ascending, ascending otherwise; the view then shows the new direction.
    void CliqueTituloCxGrid(QTableView* pGrid, int Column);
    // Binds a grid's title clicks to CliqueTitulo.
    void ligaCliqueTitulo(db::DatasetModel* model);

    bool noInsert() const { return NO_Insert; }
    bool noUpdate() const { return NO_Update; }
    bool noDelete() const { return NO_Delete; }

private:
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

} // namespace kavro::framework
