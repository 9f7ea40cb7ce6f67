#pragma once
// BrowseForm: the one browse form under TF_EntryGrid2 and TF_EntryGrid5. A list over one main query
// with New, Alter, Delete, Filter, Print and Exit, the user's rights on the three editing
// operations, a sort by a click on a column title and the print of the list. The form edits
// nothing itself: the descendant's B_NovoClick, B_AlteraClick and B_ExcluiClick open its edit form.
//
// What a generation changes is its BrowseGeneration (kLista2, kLista5): the frame, the tool bar,
// the Enter rule and the listing it prints; the filter, the sort and when the buttons are enabled
// are the generation's class.
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/EnterRule.h"
#include "framework/widgets/FramedForm.h"

#include <QString>

class QAction;
class QMenu;
class QTableView;
class QToolButton;

namespace kavro::db {
class DatasetModel;
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

struct BrowseGeneration {
    FrameGeneration frame;
    const char* objectName;
    const char* title;
    bool sizeable;                  // a sizeable frame that previews the keys (otherwise centred)
    bool searchButtons;             // B_Localiza, the hidden B_Pesquisa_Principal and the separators
    bool printStartsDisabled;
    const char* hintSair;
    bool permissionsMenu;           // N3 and Permisses1 at the end of the pop-up menu
    EnterVariant enter;
    bool listagem5;                 // prints through the second generation's listing
};

extern const BrowseGeneration kLista2;
extern const BrowseGeneration kLista5;

class BrowseForm : public FramedForm {
    Q_OBJECT

public:
    ~BrowseForm() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Localiza = nullptr;              // second generation only
    QToolButton* B_Pesquisa_Principal = nullptr;    // second generation only
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Sair = nullptr;
    QWidget* Template_Separator1 = nullptr;         // second generation only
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
    QAction* N3 = nullptr;                          // first generation only
    QAction* Permisses1 = nullptr;                  // first generation only

    db::Query* MainTable = nullptr;
    TDBGrid* Grid = nullptr;                 // lists to print from, set by the descendant
    QTableView* cxGridTV = nullptr;
    QTableView* cxGridBandTV = nullptr;
    QString Log_Kavro;                       // filled by descendants; not used here
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    // The filter button shows whether a filter of the user narrows the list: pressed, and its hint says so.
    void sinalizaFiltro(bool ativo);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Binds a grid's title clicks to the generation's sort.
    void ligaCliqueTitulo(db::DatasetModel* model);

protected:
    BrowseForm(const BrowseGeneration& generation, QWidget* parent);

    // The sort of a title click.
    virtual void ordenaPeloTitulo(db::Field& Column) = 0;
    // The user's rights into NO_Insert, NO_Update, NO_Delete.
    void leDireitos();

private:
    const BrowseGeneration& generation_;
};

} // namespace kavro::framework
