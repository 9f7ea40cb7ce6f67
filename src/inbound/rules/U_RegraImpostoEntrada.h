#pragma once
// The switch of the automatic entry taxes: whether they are on and from which day (the single row of
// KAVRO.CONFIG_KAVRO). Database errors reach the caller.
#include <QVariant>

namespace kavro::inbound {

// True when the configuration row exists and its inicio_imposto_entrada_auto is set.
bool ImpostoEntradaAutomaticoAtivo();

// The date inicio_imposto_entrada_auto (a QDateTime); Null when the configuration table has no row;
// the date 0 (30/12/1899) when the row has none.
QVariant InicioImpostoEntradaAutomatico();

} // namespace kavro::inbound
