#include "dbpackages/COMPOSICAO_VIRTUAL.h"

namespace kavro::dbpackages {

int COMPOSICAO_VIRTUAL(const db::Database& /*db*/, double /*codigoMaterial*/) { return 0; }

} // namespace kavro::dbpackages
