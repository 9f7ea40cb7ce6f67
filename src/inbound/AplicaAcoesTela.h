#pragma once
// Applies a list of screen actions (inbound/EstadoTelaNota.h) to the controls of a form, found by
// their objectName among its children (widgets and menu actions).
#include "inbound/EstadoTelaNota.h"

#include <functional>

class QObject;

namespace kavro::inbound {

// Connects (true) or takes away (false) the click handler of the named control.
using LigaCliqueTela = std::function<void(const QString& controle, bool ligado)>;

// Applies the actions in order; answers the names that matched no control (each once).
QStringList aplicaAcoesTela(QObject* raiz, const AcoesTela& acoes, const LigaCliqueTela& ligaClique = {});

} // namespace kavro::inbound
