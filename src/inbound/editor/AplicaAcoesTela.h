#pragma once
// Applies a list of screen actions (inbound/EstadoTelaNota.h) to the controls of a form, found by
// their objectName among its children (widgets and menu actions).
#include "inbound/rules/EstadoTelaNota.h"

#include <functional>

class QObject;

namespace kavro::inbound {

// Gives back (true) or takes away (false) the click action of the named control.
using LigaCliqueTela = std::function<void(const QString& controle, bool ligado)>;

// Applies the actions in order; answers the names that matched no control (each once). Without
// `ligaClique` a control loses its click action by having its signals blocked: it still looks as it
// did, and a click (also one made by the program) reaches no handler, whoever connected it.
QStringList aplicaAcoesTela(QObject* raiz, const AcoesTela& acoes, const LigaCliqueTela& ligaClique = {});

} // namespace kavro::inbound
