#pragma once
// DetailForm: the one edit form under TF_DetailGrid2 and TF_DetailGrid5. A browse form hands it its
// main query and asks it to insert, change, delete or show the current row; the form shows itself
// modally over that same dataset and saves through the dataset's cached updates in one unit of
// work: post (the dataset's rules run inside it), apply the cached updates, the save hook
// OnCommit(False), commit. A user barred from updating sees the record read-only.
//
// What a generation changes is its DetailGeneration (kDetalhe2, kDetalhe5): the frame and its
// captions, the questions, and where the focused edit's exit runs before a save.
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/FramedForm.h"

#include <QKeyCombination>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace kavro::db {
class Query;
} // namespace kavro::db

namespace kavro::framework {

// The answer of a Yes button, as ExcluiRegistro takes it in Retorno.
inline constexpr int mrYes = 6;

struct DetailGeneration {
    FrameGeneration frame;
    const char* objectName;
    const char* title;
    bool singleBorder;              // a fixed frame (otherwise the frame's default)
    const char* hintNovo;
    const char* hintGrava;
    const char* hintSair;
    bool separators;                // Template_Separator1 after B_Grava, Template_Separator2 after B_Sair
    QKeyCombination modifica;       // the shortcut of Modifica1
    // The language component of the menus (translated at each change of language), or of the two
    // questions (IDS_0 delete, IDS_1 save at close); nullptr: the Portuguese texts as they stand.
    const char* menuLanguage;
    const char* questionLanguage;
    bool firstTabFromFocus;         // FormCreate: FirstTabField is the focused control when unset
    bool firstTabMustBeEnabled;     // FormShow focuses FirstTabField only when enabled
    // Second generation: the buttons run the focused control's exit before Grava (which does not),
    // any focused control is left and entered again, and the close runs it while editing; first:
    // Grava runs the focused TDBEdit's exit, and the close counts what is being typed as a change.
    bool exitInButtons;
    bool consultaKeepsStates;       // ConsultaRegistro gives the save buttons back as they were
};

extern const DetailGeneration kDetalhe2;
extern const DetailGeneration kDetalhe5;

class DetailForm : public FramedForm {
    Q_OBJECT

public:
    ~DetailForm() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QToolButton* B_Sair = nullptr;
    QWidget* Template_Separator1 = nullptr;   // second generation only
    QWidget* Template_Separator2 = nullptr;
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
    // With Pergunta the user answers the delete question; otherwise Retorno is the answer (mrYes
    // deletes).
    void ExcluiRegistro(db::Query& MTable, bool Pergunta = true, int Retorno = 0);
    void ConsultaRegistro(db::Query& MTable);

    virtual void Novo();
    virtual void Grava();
    virtual void Altera();
    // The write step of Grava's unit of work: MainTable's post (its update object then applies).
    virtual void PostaRegistro();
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

protected:
    DetailForm(const DetailGeneration& generation, QWidget* parent);

private:
    void leDireitos();
    void restauraEstadosSalvos();
    void traduzMenus();
    QString pergunta(const char16_t* id, const QString& texto) const;

    const DetailGeneration& generation_;
    QString LogKavro;
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool onShowAssigned_ = true;
};

} // namespace kavro::framework
