/*
 * Supplies the rates, amounts and yes/no answers that DIFAL handling needs. Three functions each
 * run a one-row query on the database given; the other two work on their arguments alone. The
 * answer of verificaDifalCte is the flag abaDifalVisivel takes as `cteDifal`.
 */
#include "inbound/rules/DifalItem.h"

#include "core/Arredondamento.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

double CalculaDiferencialAliquota(const db::Database& db, double aliquota_icms, double aliquota_icms_origem)
{
    db::Query q(db);
    q.sql() << "SELECT ABS(COALESCE(:ALIQUOTA_ICMS, 0) - COALESCE(:ALIQUOTA_ICMS_ORIGEM, 0)) DIFERENCIAL_ALIQUOTA FROM KAVRO.DUAL";
    q.paramByName("ALIQUOTA_ICMS").setAsFloat(aliquota_icms);
    q.paramByName("ALIQUOTA_ICMS_ORIGEM").setAsFloat(aliquota_icms_origem);
    q.open();
    return q.fieldByName("DIFERENCIAL_ALIQUOTA").asFloat();
}

// Example: base 1000, rate 18 and reduction 20 charge 800 x 18 % = 144.00 and exonerate 180 - 144
// = 36.00.
void CalculaIcmsComReducao(double& valor_icms, double& valor_desonerado, double base, double aliquota, double aliquota_reducao)
{
    const long double cobrado = (static_cast<long double>(base) - static_cast<long double>(base) * aliquota_reducao / 100) * aliquota / 100;
    valor_icms = core::arredondaMeioParEstendido(cobrado, 2);
    valor_desonerado = core::arredondaMeioParEstendido(static_cast<long double>(base) * aliquota / 100 - cobrado, 2);
}

// MAX without GROUP BY returns one row even for a company without parameters, and COALESCE makes
// it 0, so the field can be read without an isEmpty test.
bool marcaAutoDifalEmpresa(const db::Database& db, double empresa)
{
    db::Query q(db);
    q.sql() << "SELECT COALESCE(MAX(MARCAR_AUTO_NOTA_ENTRADA_DIFAL), 0) MARCA FROM KAVRO_MAT.PARAMETRO_MATERIAIS"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
    q.open();
    return q.fieldByName("MARCA").asFloat() > 0;
}

bool verificaDifalCte(const db::Database& db, const QString& modeloDocumento, double sequencialNota)
{
    // Other models are answered without touching the database.
    if (modeloDocumento.trimmed() != QLatin1String("57"))
        return false;
    db::Query q(db);
    q.sql() << "SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE(:SEQUENCIAL_NOTA_ENTRADA) DIFAL FROM KAVRO.DUAL";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.open();
    return q.fieldByName("DIFAL").asFloat() > 0;
}

bool abaDifalVisivel(double cfop, bool cteDifal)
{
    // The cast drops decimals, so the first digit is tested on whole-number text: 2102 passes,
    // 1102 does not.
    const QString texto = QString::number(qint64(cfop));
    return cteDifal || (cfop > 0 && (texto.startsWith(QLatin1Char('2')) || texto.startsWith(QLatin1Char('3'))));
}

} // namespace kavro::inbound
