#include "dbpackages/PKG_CTE.h"

#include "dbpackages/Comandos.h"

#include <QDateTime>

namespace kavro::dbpackages::PKG_CTE {
namespace {
const QString kChamadasCancelamentoCTe = QStringLiteral("KAVRO_FIS.CANCELAR_CTE.CHAMADAS");
}

void CANCELAR_CTE(const db::Database& db, const QVariant& idCte, const QVariant& dataCancelamento, const QVariant& situacao)
{
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(kChamadasCancelamentoCTe).toStringList();
    chamadas << QStringLiteral("CANCELAR_CTE(%1, %2, %3)").arg(idCte.toString(), dataCancelamento.toString(), situacao.toString());
    variaveis.insert(kChamadasCancelamentoCTe, chamadas);

    const QDateTime data = QDateTime::fromString(dataCancelamento.toString().trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString letra = situacao.toString().trimmed().toUpper();
    if (letra == QLatin1String("C") || letra == QLatin1String("G"))
        executa(db, QStringLiteral("UPDATE KAVRO_FIS.CTE SET DATA_CANCELAMENTO = :DATA, SITUACAO = :SITUACAO WHERE ID_CTE = :ID"),
                {{"DATA", data.isValid() ? QVariant(data) : QVariant()}, {"SITUACAO", letra}, {"ID", idCte}});
    else
        executa(db, QStringLiteral("UPDATE KAVRO_FIS.CTE SET DATA_CANCELAMENTO = :DATA WHERE ID_CTE = :ID"),
                {{"DATA", data.isValid() ? QVariant(data) : QVariant()}, {"ID", idCte}});
}

QStringList chamadasCancelamento(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasCancelamentoCTe).toStringList();
}

} // namespace kavro::dbpackages::PKG_CTE
