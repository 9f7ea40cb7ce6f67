#pragma once
// Rules of the payment groups (YA/YB) and e-mail lines shared by the coupon and NF-e TX2 documents.
#include <QString>
#include <QStringList>

namespace kavro::edoc {

// tBand_YA06 of a coupon's card: the operator's description (else the administrator's name),
// upper-cased; the first brand it contains wins ("AMERICAN%EXPRESS": any text between); 99 otherwise.
QString bandeiraCartaoCupom(const QString& descricao);
// The same rule as a SQL expression over a text expression of our own (the coupon's payment query).
QString bandeiraCartaoCupomSql(const QString& expressao);
// tBand_YA06 of an NF-e's card transaction: the brand upper-cased and compared for equality; 99 otherwise.
// "AMEREICAN EXPRESS" (the stored spelling) and "AMERICAN EXPRESS" both give 03.
QString bandeiraCartaoNFe(const QString& bandeira);
// The same rule as a SQL expression over a text expression of our own (the NF-e's card query).
QString bandeiraCartaoNFeSql(const QString& expressao);

// True when tPag_YA02 is one of the codes 16 to 19, valid only from technical note 2020.006.
bool codigoPagamentoNotaTecnica2020006(const QString& tPag);

// The e-mail lines of a coupon's TX2: none when the trimmed e-mail is empty.
enum class TipoEnvioEmailCupom { NFCe, NFe };
QStringList linhasEmailCupom(const QString& email, TipoEnvioEmailCupom tipo);

} // namespace kavro::edoc
