/*
 * Answers questions about payable titles, indexes and ledger accounts, mostly with one
 * parameterised select per call and no state kept between calls. The routines do not depend on
 * each other, except that title numbering uses the local number-to-text helper and the index
 * look-up shares its SQL rule with statements elsewhere. When a row is missing, each database
 * routine has its own answer, such as 1 for an index, 0 for an amount or Null for a name.
 */
#include "dbpackages/KAVRO_FIN.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/db/Field.h"

namespace kavro::dbpackages::KAVRO_FIN {

namespace {
// Gives a number as text without decimals, so 1234.0 becomes "1234" and a fraction is cut off. A
// value that is already text is only trimmed, which keeps leading zeros: "00123" stays as it is.
// Null gives an empty text.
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
    // A complement of blanks only is trimmed to nothing and so also falls back to the invoice's
    // number.
    if (base.isEmpty()) {
        auto nota = consulta(db, "SELECT N.NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                             {{"NOTA", sequencialNota}});
        if (!nota->isEmpty())
            base = textoNumeroFin(nota->field(0).value());
    }
    // Any value other than 1 returns the bare base, without counting titles.
    if (db::convert::toFloat(complementoTitulo) != 1)
        return base;
    auto proprios = consulta(db,
                             "SELECT COUNT(*) QTD FROM KAVRO_FIN.TITULO_PAGAR T"
                             " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.ORIGEM = 'M'",
                             {{"NOTA", sequencialNota}});
    // COUNT gives a row even when no title matches, so the field is read without a check. With
    // base "1234" and two titles stored, the result is "1234/3"; the first title gets "/1".
    return base + QStringLiteral("/") + QString::number(qint64(proprios->field(0).asFloat()) + 1);
}

QString PARCELA(double)
{
    return QStringLiteral("001");
}

} // namespace kavro::dbpackages::KAVRO_FIN

namespace kavro::dbpackages::KAVRO_FIN {

double VALOR_INDICE(const db::Database& db, const QVariant& codigoIndice, const QVariant& data)
{
    auto q = consulta(db,
                      QStringLiteral("SELECT %1 VALOR FROM KAVRO_FIN.VALOR_INDICE VI WHERE VI.CODIGO_INDICE = :INDICE AND VI.DATA = :DATA")
                          .arg(sqlValorIndice()),
                      {{"INDICE", db::convert::toFloat(codigoIndice)}, {"DATA", db::convert::toDate(data)}});
    // The SQL rule already turns a null or zero value into 1; this covers the day without a row. A
    // caller multiplying by the index then keeps its amount unchanged.
    return q->isEmpty() ? 1.0 : q->field(0).asFloat();
}

QVariant DESCRICAO_TITULO(const db::Database& db, double sequencialTituloPagar)
{
    // The outer joins keep the title when a party is absent. The favoured supplier is chosen by
    // its code, not by a name being found: a code above 0 without a stored supplier gives Null and
    // does not fall through to the others.
    auto q = consulta(db,
                      "SELECT CASE WHEN T.CODIGO_FAVORECIDO > 0 THEN FV.RAZAO_SOCIAL"
                      "            WHEN F.CODIGO_FORNECEDOR IS NOT NULL THEN F.RAZAO_SOCIAL"
                      "            ELSE C.RAZAO_SOCIAL END NOME"
                      "  FROM KAVRO_FIN.TITULO_PAGAR T"
                      "  LEFT JOIN KAVRO_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO"
                      "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                      "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
                      " WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO",
                      {{"TITULO", sequencialTituloPagar}});
    return q->isEmpty() || q->field(0).isNull() ? QVariant() : q->field(0).value();
}

QVariant PROCURA_CONTA_EMPENHO(const db::Database& db, double codigoEmpenho, double codigoEmpresa, double codigoObjetoCusto)
{
    // The inner joins drop a half whose account id has no stored account, which leaves the other
    // half to answer.
    auto q = consulta(db,
                      "SELECT CC.CONTA FROM KAVRO_GER.EMPENHO_CONTA EC"
                      "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = EC.CODIGO_CONTA_CONTABIL"
                      " WHERE EC.CODIGO_EMPENHO = :EMPENHO AND EC.CODIGO_EMPRESA = :EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :OBJETO"
                      " UNION ALL"
                      " SELECT CC.CONTA FROM KAVRO_GER.EMPENHO E"
                      "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL"
                      " WHERE E.CODIGO_EMPENHO = :EMPENHO",
                      {{"EMPENHO", codigoEmpenho}, {"EMPRESA", codigoEmpresa}, {"OBJETO", codigoObjetoCusto}});
    if (q->isEmpty())
        return {};
    return q->fieldByName("CONTA").value();
}

double VALOR_LIQUIDO_PAGAR(const db::Database& db, double titulo, const QVariant& data)
{
    auto q = consulta(db, "SELECT DATA_BAIXA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", titulo}});
    if (q->isEmpty())
        return 0;
    // The settlement date only chooses the branch and is not compared with the day asked for, so a
    // settled title gives its paid amount even for an earlier day.
    const QVariant v = q->field(0).isNull() ? PKG_TITULO_PAGAR::VALOR_ATUALIZADO(db, titulo, data) : PKG_TITULO_PAGAR::VALOR_PAGO(db, titulo);
    return db::convert::toFloat(v);
}

} // namespace kavro::dbpackages::KAVRO_FIN
