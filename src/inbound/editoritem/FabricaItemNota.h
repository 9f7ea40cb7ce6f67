#pragma once
// The item editor for the factory of ISubDialogs.h and the entry tax-rule viewer for that of
// IRegrasImpostoItem.h.
#include "inbound/nota/ISubDialogs.h"
#include "xmlimport/IRegrasImpostoItem.h"

#include <memory>

class QWidget;

namespace kavro::inbound {

std::unique_ptr<INota_Entrada_Detalhe_Item_Novo> criaItemNota(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_Item_RegrasImposto> criaRegrasImpostoItem(QWidget* parent);

// Points both factories here.
void instalaItemNota();

} // namespace kavro::inbound
