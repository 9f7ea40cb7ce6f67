#pragma once
// The one way a form's rules set the state of its controls: a rule answers a list of actions on
// controls named by their objectName (enable, read-only, visible, caption, click, or one of the
// per-control states below) and the form applies the list in order (aplicaAcoesTela). The rules touch
// no widget; a later action on a control overrides an earlier one of the same kind.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace kavro::framework {

// The state of one edit with its colours (the base colour of the edit).
enum class EstadoCampo {
    Liberado,               // writable, light yellow, black text
    Retido,                 // read-only, button face, grey text
    Aberto,                 // enabled, window colour
    Bloqueado,              // disabled, menu colour
    Inativo,                // disabled, the inactive border's colour
    DesabilitadoFaceBotao,  // disabled, button face
    SomenteLeituraMenu,     // enabled but read-only, menu colour
};
void aplicaEstadoCampo(QWidget* campo, EstadoCampo estado);

struct AcaoTela {
    enum class Tipo {
        HabilitaControles,  // the recursive enable of a container's input controls
        Habilita,           // enabled
        SomenteLeitura,     // read-only
        Visivel,
        Legenda,            // caption of a button, group, label, tab or menu entry
        AcaoClique,         // the click handler connected (true) or taken away (false)
        Estado,             // an EstadoCampo, through aplicaEstadoCampo
        EdicaoControles,    // a container's controls editable or read-only (habilitaEdicaoControles)
        EdicaoControle,     // one control editable or read-only (configuraEdicaoControle)
        PaginaAtiva,        // a page control's current page: the page named in `texto`
        ItemHabilitado,     // a radio group's item `indice` enabled or not
        ItemEscolhido,      // a radio group's chosen item: `indice`
        TamanhoMaximo,      // an edit's maximum length: `indice`
    };
    Tipo tipo = Tipo::Habilita;
    QString controle;
    bool valor = false;
    QString texto;          // Legenda
    EstadoCampo estado = EstadoCampo::Aberto;  // Estado
    int indice = 0;         // ItemHabilitado, ItemEscolhido, TamanhoMaximo

    bool operator==(const AcaoTela&) const = default;
};
using AcoesTela = std::vector<AcaoTela>;

// What a list leaves on each control: the last value of each kind of action.
struct EstadoControleTela {
    std::optional<bool> controles;       // HabilitaControles
    std::optional<bool> habilitado;
    std::optional<bool> somenteLeitura;
    std::optional<bool> visivel;
    std::optional<QString> legenda;
    std::optional<bool> clique;
    std::optional<EstadoCampo> estado;
    std::optional<bool> edicao;          // EdicaoControles, EdicaoControle
    std::optional<QString> paginaAtiva;
    std::map<int, bool> itens;           // ItemHabilitado
    std::optional<int> itemEscolhido;
    std::optional<int> tamanhoMaximo;
};
std::map<QString, EstadoControleTela> estadoFinalTela(const AcoesTela& acoes);

// Gives back (true) or takes away (false) the click action of the named control.
using LigaCliqueTela = std::function<void(const QString& controle, bool ligado)>;

// Visible and caption of a page of a tab widget act on its tab.
// Applies the actions in order to the controls found by objectName among the children of `raiz`
// (widgets and menu actions); answers the names that matched no control (each once). Without
// `ligaClique` a control loses its click action by having its signals blocked: it still looks as it
// did, and a click (also one made by the program) reaches no handler, whoever connected it.
QStringList aplicaAcoesTela(QObject* raiz, const AcoesTela& acoes, const LigaCliqueTela& ligaClique = {});

} // namespace kavro::framework
