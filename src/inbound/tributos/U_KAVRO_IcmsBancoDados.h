#pragma once
// What the item ICMS calculation reads from the database, through "Data_Base": the configuration, the
// invoice's currency index and the invoice's stored items.
#include "inbound/tributos/U_KAVRO_Icms.h"

namespace kavro::core {

FonteCalculoIcms fonteCalculoIcmsBancoDados();

} // namespace kavro::core
