#include "dbpackages/KAVRO_FIN.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Field.h"

namespace kavro::dbpackages::KAVRO_FIN {

namespace {
QString textoNumeroFin(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(qint64(d));
    return v.toString().trimmed();
}
} // namespace

QString COMPLEMENTO_TITULO(const db::Database& db, double sequencialNota, const QVariant& complementoTitulo,
                           const QVariant& numeroComplemento)
{
    QString base = textoNumeroFin(numeroComplemento);
    if (base.isEmpty()) {
        auto nota = consulta(db, "SELECT N.NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                             {{"NOTA", sequencialNota}});
        if (!nota->isEmpty())
            base = textoNumeroFin(nota->field(0).value());
    }
    if (db::convert::toFloat(complementoTitulo) != 1)
        return base;
    auto proprios = consulta(db,
                             "SELECT COUNT(*) QTD FROM KAVRO_FIN.TITULO_PAGAR T"
                             " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.ORIGEM = 'M'",
                             {{"NOTA", sequencialNota}});
    return base + QStringLiteral("/") + QString::number(qint64(proprios->field(0).asFloat()) + 1);
}

QString PARCELA(double)
{
    return QStringLiteral("001");
}

} // namespace kavro::dbpackages::KAVRO_FIN
