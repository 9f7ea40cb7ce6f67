#pragma once
// TF_DetailGrid2: the first-generation edit form. A browse form hands it its main query and asks it
// to insert, change, delete or show the current row; the form shows itself modally over that same
// dataset and saves through the dataset's cached updates in one unit of work: post (the dataset's
// rules run inside it), apply the cached updates, the save hook OnCommit(False), commit. A user
// barred from updating sees the record read-only.
//
// A descendant builds its controls into clientArea(), binds them to the browse form's data source,
// sets FirstTabField and installs its OnCommit; it may override Novo and Grava (calling the base).
#include "framework/DetailGridSupport.h"
#include "framework/FramedForm.h"

#include <QString>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace kavro::db {
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

class TF_DetailGrid2 : public FramedForm {
    Q_OBJECT

public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);
    ~TF_DetailGrid2() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Sair1 = nullptr;
    // For the descendant's detail grids (shortcuts work while the menu is open).
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    db::Query* MainTable = nullptr;
    int ButtonResult = 0;                 // for descendants
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    SaveHook OnCommit;                    // inside the save: False for a save, True for a deletion
    SaveHook OnCancel;                    // not called by the base

    // Entry operations; each returns when the form is closed (ExcluiRegistro shows no form).
    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);

    virtual void Novo();
    virtual void Grava();
    void Altera();
    void Cancela();
    // Runs the exit validation of the data-aware edit that has the focus, once, with its text
    // written into its field.
    void ExecutaOnExit();

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormActivate(QObject* Sender) override;
    void FormClose(QObject* Sender, CloseAction& action) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_GravaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Grava1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Whether the form's show handler runs again after B_Novo (cleared while a record is shown
    // read-only).
    bool onShowAtribuido() const { return onShowAssigned_; }

private:
    void leDireitos();
    void restauraEstadosSalvos();
    void traduzMenus();

    QString LogKavro;
    QWidget* CurrentComponent = nullptr;
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool onShowAssigned_ = true;
};

} // namespace kavro::framework
