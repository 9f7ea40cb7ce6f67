/*
 * Looks up from which day a technical note applies and decides whether it is in force. The
 * look-ups end in one database function; the MDF-e variant first reads the company and model from
 * the manifest. The two tests treat an unknown date as not in force, but they differ in the lower
 * limit they set.
 */
#include "edoc/motor/NotaTecnicaEdoc.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

QDate dataVigenciaNotaTecnica(const QString& codigoTecnico, const QString& modelo, const QString& ambiente, double versao,
                              const QVariant& empresa, const QString& banco)
{
    db::Query q(banco);
    q.sql() << QStringLiteral("SELECT kavro_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO,"
                              " :AMBIENTE) AS DATA_VIGENCIA FROM DUAL");
    q.paramByName(QStringLiteral("CODTECNICO")).setAsString(codigoTecnico);
    q.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
    q.paramByName(QStringLiteral("MODELO_DOCUMENTO")).setAsString(modelo);
    q.paramByName(QStringLiteral("VERSAO")).setValue(versao);
    q.paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente);
    q.open();
    // The empty test comes first so that field 0 is read only when there is a row. A null date
    // gives an invalid QDate, which both tests below refuse.
    return q.isEmpty() || q.field(0).isNull() ? QDate() : q.field(0).asDate();
}

QDate dataVigenciaNotaTecnicaEmpresa(const QString& codigoTecnico, const QString& modelo, const QString& ambiente, double versao,
                                     const QVariant& empresa, const QString& banco)
{
    return dataVigenciaNotaTecnica(codigoTecnico, modelo, ambiente, versao, empresa, banco);
}

QDate dataVigenciaNotaTecnicaMDFe(const QString& codigoTecnico, double versao, const QVariant& id_mdfe, const QString& ambiente)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT CODIGO_EMPRESA, COALESCE(MODELO_CODIGO_DOCUMENTO, '58') AS MODELO FROM KAVRO_FIS.MDFE"
                              " WHERE ID_MDFE = :id_mdfe");
    q.paramByName(QStringLiteral("id_mdfe")).setValue(id_mdfe);
    q.open();
    // notaTecnicaVigente wants a date later than this one, so a manifest that is not found counts
    // as not in force there. notaTecnicaEmVigor has no such limit and would accept this date.
    if (q.isEmpty())
        return QDate(2021, 1, 1);
    return dataVigenciaNotaTecnica(codigoTecnico, q.field(1).asString(), ambiente, versao, q.field(0).value());
}

bool notaTecnicaEmVigor(const QDate& vigencia, const QDate& hoje)
{
    // An invalid QDate sorts before every valid one, so without isValid() a note with no date
    // would pass as in force.
    return vigencia.isValid() && vigencia <= hoje;
}

bool notaTecnicaVigente(const QString& codigoTecnico, double versao, const QVariant& id_mdfe, const QString& ambiente)
{
    const QDate d = dataVigenciaNotaTecnicaMDFe(codigoTecnico, versao, id_mdfe, ambiente);
    // Both comparisons matter at their edges: exactly 01/01/2021 is refused, today's date is
    // accepted. Today is the server's day, read only when the earlier tests pass.
    return d.isValid() && d > QDate(2021, 1, 1) && d <= core::dataServidor().date();
}

} // namespace kavro::edoc
