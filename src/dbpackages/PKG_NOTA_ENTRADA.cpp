#include "dbpackages/PKG_NOTA_ENTRADA.h"

namespace kavro::dbpackages::PKG_NOTA_ENTRADA {
namespace {
const QString kNotaSuprimento = QStringLiteral("KAVRO_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO");
}

void SET_NOTA_SUPRIMENTO(const db::Database& db, double valor) { db.session().packageVariables.insert(kNotaSuprimento, valor); }

double GET_NOTA_SUPRIMENTO(const db::Database& db)
{
    return db.session().packageVariables.value(kNotaSuprimento, 0.0).toDouble();
}

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA
