#pragma once
// The search of a code edit: a small button beside the edit opens one of the search dialogs, the
// value chosen goes into the edit's field and the edit's own exit handler runs, so that a chosen
// value is checked exactly like a typed one; a cancelled search (Null) changes nothing. F3 in the
// edit clicks the button, while it is enabled or always, as each form says.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::framework {

class TDBEdit;
class TF_PesquisaGlobal;

// F3 (key code 114, no modifier) in `edit` clicks `botao`: only while the button is enabled, unless
// `sempre`. `pesquisa`, when set, runs in place of the click. Owned by the edit.
class TeclaPesquisa : public QObject {
public:
    TeclaPesquisa(QWidget* edit, QAbstractButton* botao, bool sempre = false);
    std::function<void()> pesquisa;
    // When set, decides in place of the button's enabling whether F3 clicks it (a disabled button's
    // handler runs all the same).
    std::function<bool()> permite;
    // F3 with any shift state, not only alone.
    bool qualquerModificador = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QAbstractButton* botao_;
    bool sempre_;
};

// One search: which dialog, its SELECT (column aliases are the captions) and how it opens.
struct PesquisaCampo {
    enum class Dialogo { Global, Global2, Global5 };
    Dialogo dialogo = Dialogo::Global;
    QString sql;
    int colunaResultado = 1;                  // 1-based
    // the first dialog
    bool wordSearch = false;
    int largura = 0;                          // the dialog's width in pixels while it is open (0: its own)
    TF_PesquisaGlobal* instancia = nullptr;   // a dialog of the caller's own in place of F_PesquisaGlobal
    // the field-and-operator dialogs
    int campoPadrao = 1;                      // 1-based column preselected
    int operadorPadrao = 1;                   // 1-based operator (1 = "Contendo" in the second dialog)
    bool palavra = true;                      // the word search on (pgWordSearch), else a single search
    // the SELECT's parameters
    std::function<void(db::Query&)> vincula;
};

// The field-and-operator search (F_PesquisaGlobal2) with its word search and "Contendo" preselected.
PesquisaCampo pesquisaContendo(const QString& sql, int resultado, int padrao, std::function<void(db::Query&)> vincula = {});

// Opens the search: the value of the result column of the chosen row, Null when cancelled.
QVariant abrePesquisa(const PesquisaCampo& pesquisa);

// The button's click: focuses the edit, opens the search `monta` gives, writes a non-Null value into
// the edit's field (the dataset put into edit) and runs the edit's exit handler. True when a value
// was chosen.
bool pesquisaCampo(TDBEdit* edit, const PesquisaCampo& pesquisa);

// Ties the edit to its button: the click runs pesquisaCampo over what `monta` answers at that moment,
// and F3 clicks the button as TeclaPesquisa does.
TeclaPesquisa* ligaPesquisaCampo(TDBEdit* edit, QAbstractButton* botao, std::function<PesquisaCampo()> monta,
                                 bool f3Sempre = false);

} // namespace kavro::framework
