#pragma once
// Text measurement in millimetres, the same for every output device: the layout breaks lines
// here and the renderers draw the lines it chose.
#include <QFont>
#include <QString>
#include <QStringList>

namespace kavro::report::textmetrics {

// The font as every report device uses it (no hinting, so that widths scale with resolution).
QFont deviceIndependent(const QFont& font);

double lineHeight(const QFont& font);
double width(const QString& text, const QFont& font);

// The lines of `text` in a box `widthMm` wide: explicit line breaks always split; with
// `wordWrap`, lines also break at word boundaries (inside a word only when it is wider than the box).
QStringList lines(const QString& text, const QFont& font, double widthMm, bool wordWrap);

} // namespace kavro::report::textmetrics
