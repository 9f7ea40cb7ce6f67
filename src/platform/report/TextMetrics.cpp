/*
 * Measures and breaks text on an in-memory image of fixed resolution, so the results do not depend
 * on a screen or printer. Heights, widths and line breaks share that image and the same unhinted
 * copy of the font, so they agree with one another. Pixels are turned into millimetres on the way
 * out, and a box width back into pixels on the way in.
 */
#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace kavro::report::textmetrics {

namespace {

constexpr double kReferenceDpi = 1200.0;
// About 0.0212 mm per pixel, so a 50 mm box is about 2362 pixels wide.
constexpr double kMmPerPixel = 25.4 / kReferenceDpi;

const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kReferenceDpi / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return device;
}

} // namespace

QFont deviceIndependent(const QFont& font)
{
    QFont f(font);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double lineHeight(const QFont& font)
{
    return QFontMetricsF(deviceIndependent(font), &referenceDevice()).lineSpacing() * kMmPerPixel;
}

double width(const QString& text, const QFont& font)
{
    return QFontMetricsF(deviceIndependent(font), &referenceDevice()).horizontalAdvance(text) * kMmPerPixel;
}

QStringList lines(const QString& text, const QFont& font, double widthMm, bool wordWrap)
{
    QString normalized = text;
    // The pair goes first; otherwise "\r\n" would become two line breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    if (!wordWrap)
        return paragraphs;

    const QFont f = deviceIndependent(font);
    // A negative width counts as zero.
    const double widthPx = qMax(0.0, widthMm / kMmPerPixel);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList out;
    for (const QString& paragraph : paragraphs) {
        // Blank lines keep their place: "a\n\nb" gives three entries.
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, f, &referenceDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Spaces at a line's end are dropped only when wrapping; unwrapped paragraphs keep
            // theirs.
            while (piece.endsWith(u' '))
                piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

} // namespace kavro::report::textmetrics
