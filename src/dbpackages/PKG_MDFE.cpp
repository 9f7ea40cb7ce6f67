/*
 * Turns an issuer type code into its description through a fixed table, giving a null QVariant for
 * whatever the table does not hold.
 */
#include "dbpackages/PKG_MDFE.h"

#include "platform/db/Field.h"

#include <QHash>
#include <QString>

namespace kavro::dbpackages::PKG_MDFE {

QVariant DESCRICAO_TIPO_EMITENTE(const QVariant& tipo)
{
    if (tipo.isNull() || db::convert::toString(tipo).trimmed().isEmpty())
        return {};
    const double codigo = db::convert::toFloat(tipo);
    static const QHash<int, QString> tipos{{1, QStringLiteral("Prestador de serviço de transporte")},
                                           {2, QStringLiteral("Transportador de Carga Própria")},
                                           {3, QStringLiteral("Prestador de serviço de transporte que emitirá CT-e Globalizado")}};
    // A fractional code is refused before the look-up, since 2.5 cut to an int would find the text
    // of 2.
    if (codigo != double(int(codigo)))
        return {};
    const auto it = tipos.constFind(int(codigo));
    return it == tipos.constEnd() ? QVariant() : QVariant(*it);
}

} // namespace kavro::dbpackages::PKG_MDFE
