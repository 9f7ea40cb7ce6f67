/*
 * Lays a dot-matrix job out in millimetres, one report page for each job page. ComposedPage
 * resolves the overprints of a page into pieces, and each piece becomes one text item at its line
 * and position. A font cache lives for one conversion and stretches the monospaced font until its
 * characters fill the printer's cell.
 */
#include "platform/dotmatrix/DotMatrixPdf.h"

#include "platform/report/TextMetrics.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kavro::dotmatrix {

namespace {

constexpr double kMmPerUnit = 25.4 / 60.0;   // ESC/P positions are 1/60 inch

QFont monospaced(double pointSize)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSizeF(pointSize);
    return f;
}

// The font of a style, its characters `charMm` wide.
class Fonts {
public:
    // The font height comes from the line height alone: at 6 lpi a line is 12 pt high, so the font
    // gets 12 * 0.82 = 9.84 pt. The width is then set by stretching.
    explicit Fonts(double lineMm) : pointSize_(lineMm / 25.4 * 72.0 * 0.82)
    {
        const QFont plain = monospaced(pointSize_);
        // Averaging over ten digits gives the unstretched character width that font() divides by.
        naturalMm_ = report::textmetrics::width(QStringLiteral("0000000000"), plain) / 10.0;
    }

    QFont font(TFonte style, double charMm)
    {
        // The key joins the style bits and the width in hundredths of a millimetre; a 10 cpi
        // character of 2.54 mm adds 254.
        const int key = int(style.toInt()) * 1000 + int(std::lround(charMm * 100));
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd())
            return *it;
        QFont f = monospaced(pointSize_);
        f.setBold(style.testFlag(negrito));
        f.setItalic(style.testFlag(italico));
        f.setUnderline(style.testFlag(sublinhado));
        // A zero natural width, from a font that could not be measured, leaves the stretch alone
        // instead of dividing by zero.
        if (naturalMm_ > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * charMm / naturalMm_)), 1, 4000));
        cache_.insert(key, f);
        return f;
    }

private:
    double pointSize_;
    double naturalMm_ = 0;
    QHash<int, QFont> cache_;
};

} // namespace

report::Document toDocument(const DotMatrixJob& job, const QString& title)
{
    const PageSettings& s = job.settings;
    const double lineMm = 25.4 / s.linesPerInch();
    const double cellMm = s.cellUnits() * kMmPerUnit;
    Fonts fonts(lineMm);
    report::Document doc;
    doc.title = title;
    for (const JobPage& page : job.pages) {
        const ComposedPage composed(s, page);
        report::Page out;
        // The width starts at the nominal page, 203.2 mm for 80 columns at 10 cpi, and grows with
        // each piece that ends further right.
        double rightMm = s.columns * cellMm;
        for (int line = 1; line <= composed.lastLine(); ++line) {
            for (const Piece& run : composed.pieces(line)) {
                const double charMm = charUnits(s.pitch, run.style) * kMmPerUnit;
                report::TextItem t;
                t.rect = QRectF(run.position * kMmPerUnit, (line - 1) * lineMm, run.text.size() * charMm, lineMm);
                t.text = run.text;
                t.font = fonts.font(run.style, charMm);
                t.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                t.clip = false;
                rightMm = std::max(rightMm, t.rect.right());
                out.commands.emplace_back(std::move(t));
            }
        }
        const double bottomMm = std::max(s.lines, composed.lastLine()) * lineMm;
        // ExactMatch keeps Qt from replacing the measured form with a standard paper of similar
        // size.
        out.pageSize = QPageSize(QSizeF(rightMm, bottomMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        out.orientation = QPageLayout::Portrait;
        doc.pages.push_back(std::move(out));
    }
    return doc;
}

} // namespace kavro::dotmatrix
