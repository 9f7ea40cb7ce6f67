#pragma once
// TF_DetailGrid5: the second-generation edit form. The protocol of TF_DetailGrid2 (entry
// operations, one unit of work per save and per deletion, the save hook OnCommit, the read-only
// display of a user barred from updating), with these differences: Novo and Grava are not virtual
// (a descendant cannot replace the save) and Grava does not run the focused edit's exit itself
// (the buttons do, first); the delete question may be answered by the caller; the questions follow
// the active language.
#include "framework/DetailGridSupport.h"
#include "framework/FramedForm.h"

#include <QString>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace kavro::db {
class DatasetModel;
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

// The answer of a Yes button, as ExcluiRegistro takes it in Retorno.
inline constexpr int mrYes = 6;

class TF_DetailGrid5 : public FramedForm {
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QToolButton* B_Sair = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Sair1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    db::Query* MainTable = nullptr;
    int ButtonResult = 0;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    SaveHook OnCommit;
    SaveHook OnCancel;

    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);
    // With Pergunta the user answers the delete question; otherwise Retorno is the answer (mrYes
    // deletes).
    void ExcluiRegistro(db::Query& MTable, bool Pergunta = true, int Retorno = 0);

    void Novo();
    void Grava();
    void Altera();
    void Cancela();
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

    // Sorts the column's query by it (second-generation lines; the WHERE marker goes in at the
    // first sort).
    void CliqueTitulo(db::Field& Column);
    void ligaCliqueTitulo(db::DatasetModel* model);

    bool onShowAtribuido() const { return onShowAssigned_; }

private:
    void leDireitos();
    void restauraEstadosSalvos();

    QString LogKavro;
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool onShowAssigned_ = true;
};

} // namespace kavro::framework
