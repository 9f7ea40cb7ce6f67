/*
 * Registers the creators of the item editor and the tax-rule viewer, each under its own interface.
 */
#include "inbound/editoritem/FabricaItemNota.h"

#include "framework/widgets/FormFactory.h"

namespace kavro::inbound {

void instalaItemNota()
{
    framework::FormFactory<INota_Entrada_Detalhe_Item_Novo>::set(criaItemNota);
    framework::FormFactory<INota_Entrada_Detalhe_Item_RegrasImposto>::set(criaRegrasImpostoItem);
}

} // namespace kavro::inbound
