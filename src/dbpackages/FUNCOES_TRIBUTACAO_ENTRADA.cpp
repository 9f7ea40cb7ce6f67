/*
 * Gathers an invoice's ICMS and IPI figures in one pass over its tax lines: bases and taxes are
 * added up, while the rate and operation codes are settled after the loop. The single-value
 * functions each call tributosNota and keep one field, so a caller that needs several should take
 * the whole struct and query once.
 */
#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"

#include "platform/db/Query.h"

#include <QStringList>
#include <set>

namespace kavro::dbpackages::FUNCOES_TRIBUTACAO_ENTRADA {

namespace {

// These must agree with the literal list IN (1, 2) in the query of tributosNota.
constexpr int kIcms = 1;
constexpr int kIpi = 2;

// Drops the decimals of a whole number, so 1102.0 reads "1102"; other values keep their trimmed
// text.
QString textoCodigo(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && d == double(qint64(d)))
        return QString::number(qint64(d));
    return v.toString().trimmed();
}

} // namespace

TributosNota tributosNota(const db::Database& db, double sequencialNotaEntrada)
{
    db::Query q(db);
    q.sql() << "SELECT T.CODIGO_TIPO_IMPOSTO, T.CODIGO_NATUREZA_OPERACAO, T.BASE_CALCULO, T.ALIQUOTA, T.IMPOSTO_CREDITADO"
            << "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T"
            << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND T.CODIGO_TIPO_IMPOSTO IN (1, 2)"
            << " ORDER BY T.SEQUENCIAL_TRIBUTACAO_ENTRADA";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    TributosNota t;
    // A code that is not numeric counts as 0 here, so it sorts ahead of positive codes and then by
    // its text.
    std::set<std::pair<double, QString>> naturezas;   // numeric codes in numeric order
    bool primeiraIcms = true;
    bool aliquotaComum = true;
    for (; !q.eof(); q.next()) {
        const int tipo = q.fieldByName("CODIGO_TIPO_IMPOSTO").asInteger();
        const QVariant natureza = q.fieldByName("CODIGO_NATUREZA_OPERACAO").value();
        if (!natureza.isNull())
            naturezas.insert({natureza.toDouble(), textoCodigo(natureza)});
        if (tipo == kIcms) {
            t.baseIcms += q.fieldByName("BASE_CALCULO").asFloat();
            t.valorIcms += q.fieldByName("IMPOSTO_CREDITADO").asFloat();
            const double aliquota = q.fieldByName("ALIQUOTA").asFloat();
            // The ORDER BY decides which line is first. A flag marks it, since a first rate of 0
            // could not be told from no rate yet. A Null code on that line stays Null even if
            // later lines have one.
            if (primeiraIcms) {
                t.naturezaDevolucao = natureza;
                t.aliquotaIcms = aliquota;
            } else if (aliquota != t.aliquotaIcms) {
                aliquotaComum = false;
            }
            primeiraIcms = false;
        } else if (tipo == kIpi) {
            t.valorIpi += q.fieldByName("IMPOSTO_CREDITADO").asFloat();
        }
    }
    // Rates 18 and 18 leave 18; 18 and 12 give 0. A result of 0 can therefore mean mixed rates, no
    // ICMS line or a true zero rate.
    if (!aliquotaComum)
        t.aliquotaIcms = 0;
    QStringList codigos;
    for (const auto& n : naturezas)
        if (!codigos.contains(n.second))
            codigos << n.second;
    t.naturezaOperacao = codigos.join(u'/');
    return t;
}

double F_BASE_ICMS(const db::Database& db, double s) { return tributosNota(db, s).baseIcms; }
double F_VALOR_ICMS(const db::Database& db, double s) { return tributosNota(db, s).valorIcms; }
double F_VALOR_IPI(const db::Database& db, double s) { return tributosNota(db, s).valorIpi; }
QString F_NATUREZA_OPERACAO(const db::Database& db, double s) { return tributosNota(db, s).naturezaOperacao; }
QVariant NATUREZA_DEVOLUCAO(const db::Database& db, double s) { return tributosNota(db, s).naturezaDevolucao; }
double F_ALIQUOTA_ICMS(const db::Database& db, double s) { return tributosNota(db, s).aliquotaIcms; }

} // namespace kavro::dbpackages::FUNCOES_TRIBUTACAO_ENTRADA
