#pragma once
// What the browse base forms hand to the filter dialogs and the printed listings. The forms reach
// them only through these hooks, so that each dialog can be replaced (tests) or connected later.
//
// The default hooks use TF_FiltroGlobal and TF_FiltroGlobal2 for the filters (each created for one
// use, owned by the browse form, and freed also on error) and the listings of ImprimeListagem.h.
#include "framework/filter/FilterCriteriaRows.h"
#include "framework/filter/FilterCriterion.h"
#include "framework/report/U_Listagem5.h"

#include <QHash>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// A first-generation filter: the browse form's filter state going in.
struct PedidoFiltroGlobal {
    QWidget* owner = nullptr;          // the browse form
    db::Query* tabela = nullptr;       // MainTableFiltro
    QString sqlInicial;                // SQL_INICIAL_Filtro: the base every filter wraps
    QString criterio;                  // the last criterion accepted
    QString condicaoExtra;             // the extra condition always joined to the criterion
    QString ordem;                     // the last sort list, as comma text
    bool oculto = false;               // accept criterion and sort at once, without showing the dialog
    QHash<QString, QString> titulos;   // the captions of the list's columns, by upper-case name
};

// What the filter answers: the new SQL text (the query's current text when cancelled) with the
// parameters to bind by name, and the criterion and sort list the dialog ended with.
struct RespostaFiltroGlobal {
    QString sql;
    ListaParametros parametros;
    QString criterio;
    QString ordem;
};

class BrowseHooks {
public:
    virtual ~BrowseHooks();

    virtual RespostaFiltroGlobal filtroGlobal(const PedidoFiltroGlobal& pedido) = 0;
    // The second-generation filter over the query: `criterios` holds the kept criteria rows going
    // in; true when a filter was applied (the query then has its new text and is open), and
    // `criterios` then holds the dialog's rows.
    virtual bool filtroGlobal2(QWidget* owner, db::Query& mainTable, ListaCriterios& criterios) = 0;
    // The printed listing of a first-generation ("Listagem " + caption) and of a second-generation
    // browse form (its translated title + caption).
    virtual void imprimeListagem(QTableView* grid, VistaGrade vista, const QString& caption) = 0;
    virtual void imprimeListagem5(QTableView* grid, VistaGrade vista, const QString& caption) = 0;
};

class DefaultBrowseHooks : public BrowseHooks {
public:
    RespostaFiltroGlobal filtroGlobal(const PedidoFiltroGlobal& pedido) override;
    bool filtroGlobal2(QWidget* owner, db::Query& mainTable, ListaCriterios& criterios) override;
    void imprimeListagem(QTableView* grid, VistaGrade vista, const QString& caption) override;
    void imprimeListagem5(QTableView* grid, VistaGrade vista, const QString& caption) override;
};

// The hooks in force (the defaults unless others are installed).
BrowseHooks& browseHooks();
// Installs hooks (not owned); nullptr restores the defaults.
void setBrowseHooks(BrowseHooks* hooks);

// Installs hooks for the lifetime of the object, then puts the previous ones back.
class ScopedBrowseHooks {
public:
    explicit ScopedBrowseHooks(BrowseHooks& hooks);
    ~ScopedBrowseHooks();
    ScopedBrowseHooks(const ScopedBrowseHooks&) = delete;
    ScopedBrowseHooks& operator=(const ScopedBrowseHooks&) = delete;

private:
    BrowseHooks* previous_;
};

// The list a browse form prints: Grid, else cxGridTV, else cxGridBandTV, each with its view;
// nothing when none is set.
void imprimeListaDoForm(QTableView* Grid, QTableView* cxGridTV, QTableView* cxGridBandTV,
                        const std::function<void(QTableView*, VistaGrade)>& imprime);

} // namespace kavro::framework
