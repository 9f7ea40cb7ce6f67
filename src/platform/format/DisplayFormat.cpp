/*
 * Formats numbers and dates by display masks, with Portuguese names and fixed separators that do
 * not follow the system locale. A number goes through three steps: its mask is parsed into
 * sections, the absolute value is rounded to decimal digits for the chosen section, and the digits
 * are merged with that section's literals. Dates are formatted in one pass over the mask, where
 * the letters already met decide whether an "m" is a month or minutes. The parsed number mask is
 * cached per thread, so formatting on several threads shares no changing state.
 */
#include "platform/format/DisplayFormat.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace kavro::format {

namespace {

constexpr QChar kDecimalSeparator = u',';
constexpr QChar kThousandSeparator = u'.';

// The absolute value rounded to `decimals` places, as digit strings of its integer and
// fractional parts. The double is first read back in 15 significant digits, so that a value
// typed as 2.675 rounds as 2.675 and not as its binary neighbour 2.67499999...
struct DecimalDigits {
    std::string integer;    // without leading zeros; empty for 0
    std::string fraction;   // exactly `decimals` digits
};

// Rounds on the decimal digits, not on the double, and half goes up. The sign is the caller's
// matter, so negative values round away from zero at a half.
DecimalDigits roundDecimal(double absValue, int decimals)
{
    // A whole number below 10^15 has all its digits in the 15 significant ones: nothing rounds.
    if (absValue < 1e15 && absValue == std::floor(absValue)) {
        DecimalDigits whole;
        // Zero leaves the integer part empty; the mask decides later whether a "0" is shown.
        if (absValue > 0)
            whole.integer = std::to_string(static_cast<std::uint64_t>(absValue));
        whole.fraction.assign(size_t(std::max(decimals, 0)), '0');
        return whole;
    }
    char buffer[64];
    // The precision counts the digits after the first one, so 14 gives 15 in all. One byte of the
    // buffer is held back for the terminator that the loop and atoi below rely on.
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer - 1, absValue, std::chars_format::scientific, 14);
    *printed.ptr = '\0';
    // d.dddddddddddddde[+-]XX
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    const bool zero = absValue == 0.0;
    std::string digits = zero ? std::string(1, '0') : mantissa;
    // The exponent places the point within the digits: 1234.5 has exponent 3, hence four digits
    // before the point.
    int point = zero ? 1 : exponent + 1;           // digits before the decimal point
    // A small value gets its leading zeros written out: 0.00234 has exponent -3 and point -2, so
    // its digits become "00234..." with the point at 0.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    // Beyond 15 digits the integer part is filled with zeros; 1e20 needs 21 digits and gets six.
    if (int(digits.size()) < point)
        digits.append(size_t(point - int(digits.size())), '0');
    // digits[keep] is the first digit to be dropped, and the padding makes sure it exists. For
    // 2.675 at two places keep is 3 and the dropped digit is 5, so "267" becomes "268".
    const int keep = point + decimals;
    if (int(digits.size()) < keep + 1)
        digits.append(size_t(keep + 1 - int(digits.size())), '0');
    const bool roundUp = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        // The carry runs left through the nines. If it leaves the first digit, a new 1 goes in
        // front and the point moves: 9.995 at two places turns "999" into "1000" and gives 10.00.
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    DecimalDigits result;
    result.integer = digits.substr(0, size_t(point));
    result.fraction = digits.substr(size_t(point));
    const size_t firstSignificant = result.integer.find_first_not_of('0');
    result.integer = firstSignificant == std::string::npos ? std::string() : result.integer.substr(firstSignificant);
    return result;
}

// One section of a mask after parsing. integerZeros is the least number of integer digits,
// fractionMax the number of decimals to round to and fractionZeros how many of them stay even when
// zero. "#,##0.0#" gives 1, 2 and 1, with grouping on.
struct NumberSection {
    QString prefix;
    QString suffix;
    int integerZeros = 0;
    int placeholders = 0;
    int fractionZeros = 0;
    int fractionMax = 0;
    bool grouping = false;
};

// Splits at semicolons outside quotes. The quotes stay in the text because parseSection needs them
// to recognise literals, and the result has at least one section, even for an empty mask.
QStringList splitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

NumberSection parseSection(const QString& text)
{
    NumberSection s;
    QString pending;          // literal text since the last digit placeholder
    bool pointSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? text.size() : end;
            pending += text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (s.placeholders == 0)
                s.prefix += pending;
            else if (!pointSeen)
                s.prefix += pending;   // text between integer digits goes before the number
            else
                s.suffix += pending;   // and between decimals after it
            pending.clear();
            ++s.placeholders;
            if (pointSeen) {
                ++s.fractionMax;
                // A "0" makes the decimals before it compulsory as well: "0.#0" requires two.
                if (c == u'0')
                    s.fractionZeros = s.fractionMax;
            } else if (c == u'0') {
                ++s.integerZeros;
            }
        } else if (c == u'.' && !pointSeen) {
            pointSeen = true;
        } else if (c == u',' && !pointSeen) {
            // A comma anywhere before the point turns on grouping by threes; where it stands does
            // not matter. After the point, a comma or a second point is literal text.
            s.grouping = true;
        } else {
            pending += c;
        }
    }
    // A section without placeholders is pure text, held in the prefix, and renderNumber returns it
    // without the number.
    if (s.placeholders == 0)
        s.prefix += pending;
    else
        s.suffix += pending;
    return s;
}

// A mask's sections as formatFloat uses them: the negative and zero ones only when given and not
// empty. The last mask of the thread is kept, as a form formats a column with one mask row after row.
struct NumberMask {
    QString mask;
    NumberSection positive;
    std::optional<NumberSection> negative;
    std::optional<NumberSection> zero;
};

// The reference points into the thread's cache and holds until the next call with another mask, so
// a caller must finish with it before then.
const NumberMask& numberMask(const QString& mask)
{
    thread_local NumberMask last;
    // Tells a cache not yet filled from one that holds an empty mask.
    thread_local bool parsed = false;
    if (parsed && last.mask == mask)
        return last;
    const QStringList sections = splitSections(mask);
    NumberMask m;
    m.mask = mask;
    m.positive = parseSection(sections.at(0));
    // An empty section counts as not given: "0.00;;" prints negatives with the positive section
    // and a minus sign.
    if (sections.size() > 1 && !sections.at(1).isEmpty())
        m.negative = parseSection(sections.at(1));
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        m.zero = parseSection(sections.at(2));
    last = std::move(m);
    parsed = true;
    return last;
}

QString renderNumber(const NumberSection& s, const DecimalDigits& d)
{
    if (s.placeholders == 0)
        return s.prefix + s.suffix;
    QString integer = QString::fromStdString(d.integer);
    // Without a "0" before the point nothing is padded, so 0.5 under "#.00" prints ",50" and under
    // "0.00" prints "0,50".
    while (integer.size() < s.integerZeros)
        integer.prepend(u'0');
    if (s.grouping) {
        // Working from the right keeps the remaining positions valid after each insertion: 1234567
        // gets its separators at 4 and then at 1, giving 1.234.567.
        for (qsizetype pos = integer.size() - 3; pos > 0; pos -= 3)
            integer.insert(pos, kThousandSeparator);
    }
    QString fraction = QString::fromStdString(d.fraction);
    // Optional decimals lose their trailing zeros: 1.50 under "0.0#" prints "1,5".
    while (fraction.size() > s.fractionZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString out = s.prefix + integer;
    // The separator is left out along with the decimals, so 3 under "0.##" prints "3".
    if (!fraction.isEmpty())
        out += kDecimalSeparator + fraction;
    return out + s.suffix;
}

// Tests the rounded digits, not the value, so 0.001 at two places counts as zero.
bool isZero(const DecimalDigits& d)
{
    return d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos;
}

// Used without a mask and for values that are not finite. It shows up to 15 significant digits,
// ungrouped, and very large values come out with an exponent, such as 1e+20.
QString generalNumber(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', kDecimalSeparator);
    return text;
}

// The day tables start on Sunday. Qt numbers Monday 1 to Sunday 7, so dayOfWeek() % 7 gives the
// index.
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira", "sábado"};
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                   "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

} // namespace

QString formatFloat(const QString& mask, double value)
{
    if (mask.isEmpty())
        return generalNumber(value);
    if (!std::isfinite(value))
        return generalNumber(value);
    const NumberMask& parsed = numberMask(mask);
    const NumberSection& positive = parsed.positive;
    const bool negative = value < 0;
    // A negative section brings its own sign marks: -5 under "0.00;(0.00)" prints "(5,00)".
    const bool ownNegative = negative && parsed.negative;
    const NumberSection& section = ownNegative ? *parsed.negative : positive;

    const DecimalDigits digits = roundDecimal(std::fabs(value), section.fractionMax);
    // A value that rounds to zero drops its sign and its negative section: -0.001 under "0.00"
    // prints "0,00".
    if (isZero(digits)) {
        if (parsed.zero)
            return renderNumber(*parsed.zero, roundDecimal(0.0, parsed.zero->fractionMax));
        return renderNumber(positive, roundDecimal(0.0, positive.fractionMax));
    }
    const QString text = renderNumber(section, digits);
    // The minus goes before the literals too: -5 under "R$ 0.00" prints "-R$ 5,00".
    return negative && !ownNegative ? QStringLiteral("-") + text : text;
}

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    const QDate date = value.date();
    // A value without a valid time is formatted as midnight.
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    QString out;
    QChar lastToken;        // the last date or time letter; "m" after "h" means minutes
    const qsizetype n = mask.size();
    auto runOf = [&](qsizetype i) {
        const QChar c = mask.at(i).toLower();
        qsizetype j = i;
        while (j < n && mask.at(j).toLower() == c)
            ++j;
        return int(j - i);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = mask.at(i);
        const QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Tested before the single letters, or the "m" would be read as a month or as minutes.
        if (mask.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const int run = runOf(i);
        // The number of mask letters this token consumes. Where it is less than the run, the rest
        // is read as a new token: "hhh" is "hh" followed by "h".
        int used = run;
        switch (lower.unicode()) {
        case u'd':
            // Five and six letters stand for a whole short or long date. Their masks hold no run
            // of "d" longer than four, so the recursion stops after one level.
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += twoDigits(date.day());
            else if (run == 3) out += QString::fromUtf8(kShortDays[date.dayOfWeek() % 7]);
            else if (run == 4) out += QString::fromUtf8(kLongDays[date.dayOfWeek() % 7]);
            else if (run == 5) out += formatDateTime(QStringLiteral("dd/mm/yyyy"), value), used = 5;
            else out += formatDateTime(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"), value), used = 6;
            lastToken = u'd';
            break;
        case u'm':
            // In "dd/mm/yyyy hh:mm" the first "mm" is the month and the second the minutes.
            // Literals such as ":" leave lastToken alone, and setting it to "n" makes a later "m"
            // a month again.
            if (lastToken == u'h' && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                lastToken = u'n';
            } else {
                if (run == 1) out += QString::number(date.month());
                else if (run == 2) out += twoDigits(date.month());
                else if (run == 3) out += QString::fromUtf8(kShortMonths[date.month() - 1]);
                else out += QString::fromUtf8(kLongMonths[date.month() - 1]), used = 4;
                lastToken = u'm';
            }
            break;
        case u'y':
            // One or two letters give two digits, so 2005 prints "05"; longer runs give the full
            // year.
            if (run <= 2) out += twoDigits(date.year() % 100);
            else out += QString::number(date.year());
            lastToken = u'y';
            break;
        case u'h':
            used = qMin(run, 2);
            out += used == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            lastToken = u'h';
            break;
        case u'n':
            used = qMin(run, 2);
            out += used == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            lastToken = u'n';
            break;
        case u's':
            used = qMin(run, 2);
            out += used == 1 ? QString::number(time.second()) : twoDigits(time.second());
            lastToken = u's';
            break;
        case u'z':
            used = run >= 3 ? 3 : 1;
            out += used == 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QChar(u'0')) : QString::number(time.msec());
            lastToken = u'z';
            break;
        case u't':
            used = qMin(run, 2);
            // These masks write minutes as "nn" and contain no "t", so the recursion ends here.
            out += formatDateTime(used == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), value);
            lastToken = u't';
            break;
        default:
            // Other characters are copied with their case, "/" and ":" among them, whatever the
            // locale's separators.
            out += c;
            used = 1;
            break;
        }
        i += used;
    }
    return out;
}

} // namespace kavro::format
