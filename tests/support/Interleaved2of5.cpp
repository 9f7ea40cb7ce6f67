/*
 * Turns one line of pixels into the widths of alternating bars and spaces, then reads those widths
 * as narrow or wide. A symbol is four narrow runs, ten runs for each pair of digits, and a stop of
 * three. The checks go in that order, and the first that fails decides the text returned.
 */
#include "Interleaved2of5.h"

#include <algorithm>
#include <vector>

namespace kavro::test {

QString decodeInterleaved2of5(const QImage& image, int y)
{
    std::vector<int> runs;          // bar, space, bar, ... from the first bar to the last
    int run = 0;
    bool dark = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        if (runs.empty() && run == 0) {
            if (d) {
                dark = true;
                run = 1;
            }
            continue;
        }
        if (d == dark) {
            ++run;
        } else {
            runs.push_back(run);
            dark = d;
            run = 1;
        }
    }
    // The margin after the last bar is a light run and is left out, so runs ends on a bar.
    if (dark && run)
        runs.push_back(run);
    if (runs.size() < 7)
        return QStringLiteral("no symbol");
    // Halfway between the extremes: widths of 2 and 6 pixels give 4.
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    const double threshold = (*lo + *hi) / 2.0;
    auto wide = [&](size_t i) { return runs[i] > threshold; };
    static const char* const patterns[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                           "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
    auto digitOf = [&](size_t start) -> int {
        QString p;
        for (size_t k = 0; k < 5; ++k)
            p += wide(start + 2 * k) ? u'w' : u'n';
        for (int d = 0; d < 10; ++d)
            if (p == QLatin1String(patterns[d]))
                return d;
        return -1;
    };
    for (size_t i = 0; i < 4; ++i)
        if (wide(i))
            return QStringLiteral("bad start");
    QString digits;
    size_t i = 4;
    // The first digit of a pair is in the five bars, the second in the spaces between them. One
    // pair makes 17 runs: i goes from 4 to 14, where the stop begins.
    for (; i + 10 <= runs.size() - 3; i += 10) {
        const int a = digitOf(i);
        const int b = digitOf(i + 1);
        if (a < 0 || b < 0)
            return QStringLiteral("bad digit");
        digits += QChar(u'0' + a);
        digits += QChar(u'0' + b);
    }
    if (i != runs.size() - 3 || !wide(i) || wide(i + 1) || wide(i + 2))
        return QStringLiteral("bad stop");
    return digits;
}

} // namespace kavro::test
