#pragma once
// The value formatters of the customers' file layouts, as plain code: the database's number format
// model and date masks the layouts hold, the right fill to a width, the edit-mask text formatting of
// the workstation (blank character " ") and its date formatter's patterns. A mask a formatter does not
// understand raises an Error naming it; the file writer turns that into its format-problem line.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro::edoc {

// TO_CHAR(valor, 'FM' || mascara) left-filled or cut to the mask's length and trimmed, with every
// "," of the mask read as the decimal point and every "FM" removed; when the mask holds a ",", the
// result's "." become ",". Elements: 9, 0, ".", "D", "G", "S" (first or last), "MI" (last), "$".
QString formatarNumeroMascara(const QString& mascara, double valor);

// TO_CHAR(TO_DATE(valor, 'DD/MM/YYYY HH24:MI:SS'), mascara) with every "," of the mask as ".".
// A text that is not such a moment raises, as does an element the mask does not know.
QString formatarDataHoraMascara(const QString& valor, const QString& mascara);

// RPAD(valor, length of the width mask): the value as text (one blank when Null or empty) cut to, or
// filled with blanks to, as many characters as the mask has; empty for an empty mask.
QString preencherDireita(const QString& mascara, const QVariant& valor);

// The edit-mask text formatting: the literals of the mask laid in at their places, each mask position
// taking the next character of the text, the missing ones blank (the mask's own blank character when
// its third field names one, else `branco`); "!" fills from the end.
QString formatarTextoMascara(const QString& mascara, const QString& texto, QChar branco = QLatin1Char(' '));

// The workstation's short date ("dd/mm/yyyy", also with a two-digit year): the date the text reads
// as, an invalid date when it is none.
QDate lerDataEstacao(const QString& texto);

// The workstation's date formatter: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm
// a/p ampm, "/" and ":" as the separators, quoted text as it stands, any other character as it is.
QString formatarDataEstacao(const QString& padrao, const QDateTime& momento);

// A value as the workstation writes it as text: dates "dd/mm/yyyy" (with " hh:nn:ss" when the time is
// not midnight), numbers in the general format with a decimal comma, other values as they are.
QString textoValorEstacao(const QVariant& valor);

} // namespace kavro::edoc
