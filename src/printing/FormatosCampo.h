#pragma once
// The field formats of the inbound-invoice dot-matrix layouts, one place for every layout.
//
//   D    CPF or CNPJ mask on a text of digits: longer than 11 characters "dd.ddd.ddd/dddd-dd",
//        otherwise "ddd.ddd.ddd-dd"; pieces past the end are empty; an empty text prints nothing
//   M    amount "###,###,##0.00" (1.234,50)
//   M10  M right-aligned in a field of 10 (a longer text is printed whole)
//   Q    quantity: at least three integer digits, up to three decimals (5 -> 005, 12,5 -> 012,5)
//   R    rate "#0.0" (12 -> 12,0)
//   N    invoice number "000000"
//   Tn   the first n characters of the text
//   text the value as the statement gives it: texts as they are, numbers without thousands
//        separator and without trailing zeros (20, 12,5)
// and two for the masks of one layout:
//   mask a number in a mask of its own ("#,##0.00", "##0.00", "#0"), right-aligned in a field
//        of n when n is given
//   Rn   the text right-aligned in a field of n
#include <QString>
#include <QVariant>

namespace kavro::printing {

enum class Formato { Texto, D, M, M10, Q, R, N, T, Mascara, Direita };

QString mascaraDocumento(const QString& digitos);     // D
QString formataValor(double valor);                    // M
QString formataValor10(double valor);                  // M10
QString formataQuantidade(double quantidade);          // Q
QString formataAliquota(double aliquota);              // R
QString formataNumeroNota(double numero);              // N
QString primeirosCaracteres(const QString& texto, int n);   // Tn
QString textoCampo(const QVariant& valor);             // text

// A value in a format (largura: n of Tn and Rn, the field of a mask; mascara: the mask). Null is an
// empty text as text, Tn, Rn and D, and 0 in the numeric formats (an empty amount box
// prints "0,00").
QString formata(Formato formato, const QVariant& valor, int largura = 0, const QString& mascara = {});

// The number of a value for the "only above zero" rule and the numeric formats (Null and texts
// that are no number count as 0).
double numeroDe(const QVariant& valor);

} // namespace kavro::printing
