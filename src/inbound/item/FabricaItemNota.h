#pragma once
// The item editor for the factory of ISubDialogs.h (registraSubDialogosProvisorios points it here).
#include "inbound/standins/ISubDialogs.h"

#include <memory>

class QWidget;

namespace kavro::inbound {

std::unique_ptr<INota_Entrada_Detalhe_Item_Novo> criaItemNota(QWidget* parent);

} // namespace kavro::inbound
