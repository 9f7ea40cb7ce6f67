#pragma once
// The slip query of invoiced documents: one row per open receivable title that gets a slip, with
// everything the fill of the slip component reads. Two variants of the text, the laser slip
// (`sql_boleto_laser`) and the slip of single documents (`sql_boleto_avulso`); each carries the
// optional sections "CRITERIO-00" (the titles under IN-list key 10) and "CRITERIO-01" (the notes
// under key 9), designed switched off, that the run switches with alternaMacrosSQL.
//
// What portable SQL cannot say is computed as calculated fields after each row is read: VALOR (by
// :OPCAO_VALOR, through the receivable package), DATA_VENCIMENTO_HSBC, DESCONTO_ABATIMENTO (the
// title's abatement instructions, read once per open for every title of the run), PARCELA,
// VALOR_MULTA, DATA_PROTESTO, VALOR_DESCONTO, VENCIMENTO_JULIANO and CODIGO_CEDENTE_FORMATADO.
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kavro::banking::boletos {

inline constexpr const char* kCriterioTitulos = "CRITERIO-00"; // titles under key 10
inline constexpr const char* kCriterioNotas = "CRITERIO-01";   // notes under key 9

// The designed texts.
QStringList sqlBoletoLaser();   // Q_Impressao_Boleto_Laser
QStringList sqlBoletoAvulso();  // Q_Impressao_Boleto_Avulsa_Laser

// Gives a closed query the calculated fields and their computation; its text is one of the
// variants (set before or after, as the run chooses).
void preparaConsultaBoleto(db::Query& Q_Impressao_Boleto_Laser);

// The rules of the calculated fields, on values.
// An instruction complement read as a number: blanks removed, "." read as the decimal comma, an
// empty text as 0; a text that is no number counts as 0.
double complementoNumerico(const QString& complemento);
// Day of the year (three digits) followed by the last digit of the year: 10/03/2025 -> "0695";
// empty for no date.
QString vencimentoJuliano(const QDate& vencimento);
// "DDMMYY"; empty for no date.
QString dataVencimentoHsbc(const QDate& vencimento);
// Due date plus the days to protest as "dd/mm/yyyy" when there are days (> 0); Null otherwise.
QVariant dataProtesto(const QDate& vencimento, const QVariant& diasProtesto);

} // namespace kavro::banking::boletos

namespace kavro::banking::boletos {

// Opens the slip query on a variant's text for a run: both sections off, then "CRITERIO-01" on for
// origin "A" (the notes under key 9), else "CRITERIO-00" (the titles under key 10); ordered by note
// and title for "A", by title otherwise (or by the ORDER BY line given); :DATA_BASE and :OPCAO_VALOR
// bound.
void abreConsultaBoleto(db::Query& Q_Impressao_Boleto_Laser, const QStringList& sqlVariante, const QString& origem,
                        int opcaoValor, const QDate& dataBase, const QString& ordem = QString());

} // namespace kavro::banking::boletos
