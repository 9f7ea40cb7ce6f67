#pragma once
// The stand-in of the payable-title forms until the payables subsystem builds them: the browse form
// holds the titles' dataset with its parameters, its optional section "CRITERIO-01", its cached updates
// and the rule that gives a new title its key (KAVRO_FIN.SQ_TITULO_PAGAR); its detail form edits the
// title's main fields and saves it in one unit of work.
#include "payables/ITitulosPagar.h"

#include <memory>

class QWidget;

namespace kavro::payables {

std::unique_ptr<ITitulo_Pagar> criaTituloPagarProvisorio(QWidget* parent);

// Points the payable-title factory at the stand-in.
void registraTitulosPagarProvisorios();

} // namespace kavro::payables
