/*
 * Turns database values into the texts that the layouts print. formata is the entry point: it
 * picks a formatter by Formato, after textoCampo or numeroDe has reduced the QVariant to a text or
 * a number. The difference matters for missing values, which become an empty text on the first
 * path and zero on the second.
 */
#include "printing/FormatosCampo.h"

#include "core/U_Utilitarios_Texto.h"
#include "platform/format/DisplayFormat.h"

#include <QDate>
#include <QDateTime>

namespace kavro::printing {

QString mascaraDocumento(const QString& digitos)
{
    // a party without a document prints nothing, not the mask's marks alone
    if (digitos.trimmed().isEmpty())
        return {};
    // Positions count from 1, as in the masks; mid() counts from 0.
    auto piece = [&](int from, int count) { return digitos.mid(from - 1, count); };
    // Up to 11 characters take the CPF mask, more take the CNPJ one: 12345678901 gives
    // 123.456.789-01 and 11222333000181 gives 11.222.333/0001-81. The input must be bare digits,
    // since marks already in it would be counted and shift the pieces.
    if (digitos.size() > 11)
        return piece(1, 2) + u'.' + piece(3, 3) + u'.' + piece(6, 3) + u'/' + piece(9, 4) + u'-' + piece(13, 2);
    return piece(1, 3) + u'.' + piece(4, 3) + u'.' + piece(7, 3) + u'-' + piece(10, 2);
}

QString formataValor(double valor) { return format::formatFloat(QStringLiteral("###,###,##0.00"), valor); }

QString formataValor10(double valor) { return core::alinhaDireita(formataValor(valor), 10); }

// The report layer's "0" digits always print, so "000.###" is the quantity mask "00#.###" of the
// layouts (at least three integer digits).
QString formataQuantidade(double quantidade) { return format::formatFloat(QStringLiteral("000.###"), quantidade); }

QString formataAliquota(double aliquota) { return format::formatFloat(QStringLiteral("#0.0"), aliquota); }

// Pads to six digits: 123 prints as 000123.
QString formataNumeroNota(double numero) { return format::formatFloat(QStringLiteral("000000"), numero); }

// left() returns the whole text for a negative count, so the count is raised to 0 and gives an
// empty text instead.
QString primeirosCaracteres(const QString& texto, int n) { return texto.left(qMax(0, n)); }

QString textoCampo(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    // Type ids match exactly: only a plain QDate gets the day-first form, and types not listed use
    // Qt's own text.
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return format::formatFloat(QString(), valor.toDouble());
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return valor.toString();
    }
}

// Null and text that is not a number both read as 0, so a numeric format prints a zero amount for
// them rather than a blank.
double numeroDe(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return 0;
    bool ok = false;
    const double d = valor.toDouble(&ok);
    return ok ? d : 0;
}

// largura counts only for T, Mascara and Direita, and mascara only for Mascara. T with the width
// left at 0 prints nothing.
QString formata(Formato formato, const QVariant& valor, int largura, const QString& mascara)
{
    switch (formato) {
    case Formato::Texto: return textoCampo(valor);
    case Formato::D: return mascaraDocumento(textoCampo(valor));
    case Formato::M: return formataValor(numeroDe(valor));
    case Formato::M10: return formataValor10(numeroDe(valor));
    case Formato::Q: return formataQuantidade(numeroDe(valor));
    case Formato::R: return formataAliquota(numeroDe(valor));
    case Formato::N: return formataNumeroNota(numeroDe(valor));
    case Formato::T: return primeirosCaracteres(textoCampo(valor), largura);
    case Formato::Mascara: {
        const QString t = format::formatFloat(mascara, numeroDe(valor));
        // Here width 0 means no alignment.
        return largura > 0 ? core::alinhaDireita(t, largura) : t;
    }
    case Formato::Direita: return core::alinhaDireita(textoCampo(valor), largura);
    }
    // Reached only by a value outside the enumerators handled above.
    return textoCampo(valor);
}

} // namespace kavro::printing
