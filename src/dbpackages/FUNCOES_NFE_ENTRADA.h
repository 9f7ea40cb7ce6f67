#pragma once
// Stand-alone functions of the database that the NF-e text of an inbound invoice calls, one a row.
// Each reads only; none writes a row.
//
// - KAVRO_MAT.CHAVE_ACESSO_NFE(invoice, kind): the invoice's 44-character access key. Kind "E"
//   (inbound) only; another kind, or an invoice that is not found, gives Null. The stored
//   KAVRO_MAT.NOTA_ENTRADA.CHAVE_ACESSO_NFE when it holds 44 digits; otherwise the key composed at the
//   positions the key check reads: 1-2 the state code of the company's state (CODIGO_UF_IBGE),
//   3-4 and 5-6 the year and month of DATA_EMISSAO, 7-20 the digits of the company's CGC padded to 14,
//   21-22 the model (the category's document model, "55" without one), 23-25 the digits of SERIE
//   padded to 3 (1 without digits), 26-34 NOTA_ENTRADA padded to 9, 35-43 the invoice key padded to 9,
//   44 the modulo-11 check digit of positions 1 to 43 (weights 2 to 9 from the right; remainder 0 or
//   1 gives 0). Null when a part is missing (no state code, no emission date, no CGC, no number) or
//   a part overflows its positions.
// - KAVRO.CODIGO_UF_IBGE(uf): the numeric state code: the first two digits of the lowest
//   CODIGO_MUNICIPIO_IBGE of the state's cities in KAVRO_FIN.CIDADE; Null when the state has none.
// - KAVRO_MAT.CONCATENA_CFOP_ENTRADA(invoice): the NOME of each distinct operation code of the
//   invoice's ICMS and IPI tax lines (as F_NATUREZA_OPERACAO finds them, in its order), trimmed and
//   joined by "/"; a code without a row in KAVRO_MAT.NATUREZA_OPERACAO is left out. Null when none.
// - KAVRO.COMPLETAR_IE(ie, uf, kind): the state registration trimmed, as stored ("ISENTO" stays);
//   Null when null or blank. The state and the person kind do not change it.
// - KAVRO_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(invoice), KAVRO_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(invoice):
//   the sums of BASE_CALCULO_ICMS_ST and VALOR_ICMS_ST of the invoice's items (KAVRO_MAT.ITEM_ENTRADA);
//   0 without items.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::dbpackages::FUNCOES_NFE_ENTRADA {

QVariant CHAVE_ACESSO_NFE(const db::Database& db, double sequencialNotaEntrada, const QString& tipo);
QVariant CODIGO_UF_IBGE(const db::Database& db, const QVariant& uf);
QVariant CONCATENA_CFOP_ENTRADA(const db::Database& db, double sequencialNotaEntrada);
QVariant COMPLETAR_IE(const QVariant& inscricao, const QVariant& uf, const QVariant& tipoPessoa);

struct IcmsSubstituicao {
    double base = 0;
    double valor = 0;
};
// Both sums from one reading of the items.
IcmsSubstituicao icmsSubstituicaoEntrada(const db::Database& db, double sequencialNotaEntrada);
double BASE_ICMS_SUBSTITUICAO_ENTR(const db::Database& db, double sequencialNotaEntrada);
double VALOR_ICMS_SUBSTITUICAO_ENTR(const db::Database& db, double sequencialNotaEntrada);

// The modulo-11 check digit of an access key's first 43 digits.
int digitoChaveAcesso(const QString& digitos43);

} // namespace kavro::dbpackages::FUNCOES_NFE_ENTRADA
