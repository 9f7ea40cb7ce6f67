#pragma once
// Applies a list of screen actions (inbound/EstadoTelaNota.h) to the controls of a form: the
// framework's helper (framework/AcoesTela.h) under the editor's names.
#include "framework/widgets/AcoesTela.h"
#include "inbound/nota/EstadoTelaNota.h"

namespace kavro::inbound {

using framework::LigaCliqueTela;
using framework::aplicaAcoesTela;

} // namespace kavro::inbound
