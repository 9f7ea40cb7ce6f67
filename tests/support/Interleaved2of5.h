#pragma once
// Reads an Interleaved 2 of 5 symbol back from one scan line of a rendered page or PDF picture:
// the digits, or a text saying why none could be read ("no symbol", "bad start", "bad digit",
// "bad stop").
#include <QImage>
#include <QString>

namespace kavro::test {

QString decodeInterleaved2of5(const QImage& image, int y);

} // namespace kavro::test
