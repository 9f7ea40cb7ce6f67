#pragma once
// The series of an invoice in the number format of its document model (FORMATO_SERIE): the digit
// masks the models use, "0" a digit always written and "9" a digit written only when significant
// ("000" turns 1 into "001", "999" leaves 1 as "1"), with an optional "FM" in front. The leading blank
// a number format keeps for the sign is not part of the result.
#include <QString>

namespace kavro::inbound {

struct SerieFormatada {
    QString serie;       // the formatted series, or the series as typed when it cannot be formatted
    QString mensagem;    // why the series stays as typed (empty when formatted or nothing to do)
};

// An empty mask or an empty series leaves the series as typed, without a message. A series that is
// not a number, a number too long for the mask or a mask of other characters keeps the typed text
// and says why.
SerieFormatada formataSerie(const QString& formato, const QString& serie);

} // namespace kavro::inbound
