#pragma once
// KAVRO_FIN: routines of the finance schema outside its packages.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::dbpackages::KAVRO_FIN {

// COMPLEMENTO_TITULO(P_SEQUENCIAL_NOTA_ENTRADA, P_COMPLEMENTO_TITULO, p_numero_complemento,
// out P_COMPLEMENTO_TITULO_NUMERO): the number of a new payable title of the inbound invoice. The
// base is p_numero_complemento when it is given, else the invoice's number (NOTA_ENTRADA); with
// P_COMPLEMENTO_TITULO = 1 the company numbers the instalments: base + "/" + (the invoice's own
// titles, ORIGEM "M", already stored + 1). An invoice that does not exist gives an empty base.
// Reads only.
QString COMPLEMENTO_TITULO(const db::Database& db, double sequencialNota, const QVariant& complementoTitulo,
                           const QVariant& numeroComplemento);

// PARCELA(sequencial_titulo_receber): the instalment of a receivable title as the slips print it.
// How the database numbers a title's instalments is not part of this library: the stand-in
// answers "001" for every title. Touches no rows.
QString PARCELA(double sequencialTituloReceber);

// VALOR_INDICE(codigo_indice, data): the index's value on the day (KAVRO_FIN.VALOR_INDICE); a day
// without a row, or with 0, counts 1. Statements join the table by this same rule (sqlValorIndice).
double VALOR_INDICE(const db::Database& db, const QVariant& codigoIndice, const QVariant& data);
// The same rule over the table's row aliased `valorIndice`, for statements that join KAVRO_FIN.VALOR_INDICE.
inline QString sqlValorIndice(const QString& valorIndice = QStringLiteral("VI"))
{
    return QStringLiteral("COALESCE(NULLIF(%1.VALOR, 0), 1.0)").arg(valorIndice);
}

// DESCRICAO_TITULO(sequencial_titulo_pagar): the name a payable title is paid to: the favoured
// supplier's (CODIGO_FAVORECIDO above 0), else the supplier's, else the client's RAZAO_SOCIAL; Null
// when the title is not stored or names none. Reads only.
QVariant DESCRICAO_TITULO(const db::Database& db, double sequencialTituloPagar);

// PROCURA_CONTA_EMPENHO(codigo_empenho, codigo_empresa, codigo_objeto_custo): the ledger account
// (KAVRO_FIS.CONTA_CONTABIL.CONTA) a share of the empenho is booked to: the account whose
// ID_CONTA_CONTABIL the KAVRO_GER.EMPENHO_CONTA row of the empenho, the company and the cost object
// names (object 0 for a share without one), else the one KAVRO_GER.EMPENHO itself names; Null when
// neither names a stored account. Reads only.
QVariant PROCURA_CONTA_EMPENHO(const db::Database& db, double codigoEmpenho, double codigoEmpresa, double codigoObjetoCusto);

// VALOR_LIQUIDO_PAGAR(sequencial_titulo_pagar, data): what the payable title is worth on a receipt:
// once settled (DATA_BAIXA) what its payments paid (PKG_TITULO_PAGAR.VALOR_PAGO), else its updated
// value on the day (PKG_TITULO_PAGAR.VALOR_ATUALIZADO; today when Null). 0 for a title not stored.
// Reads only; nothing is rounded.
double VALOR_LIQUIDO_PAGAR(const db::Database& db, double titulo, const QVariant& data = {});

} // namespace kavro::dbpackages::KAVRO_FIN
