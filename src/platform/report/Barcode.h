#pragma once
// Bar codes through libzint: the symbol as rectangles (vector drawing) or as an image.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace kavro::report {

enum class BarcodeType {
    Interleaved2of5,    // bank slips: digits only, an odd count gets a leading zero
    Code128,
    QrCode,             // PIX payloads and links; UTF-8
    // An element string already encoded by its owner (the bank slip's bar code from the slip
    // engine): "0" a narrow element, "1" a wide one of three narrow, bar and space alternating
    // from a bar. Anything but those two digits cannot be encoded.
    WideNarrow,
};

// The encoded symbol in module units: `size` is the whole symbol, `rects` the dark bars or
// modules. Linear symbols have a nominal height; they are meant to be stretched to their box.
struct BarcodeSymbol {
    QSizeF size;
    std::vector<QRectF> rects;
    bool matrix = false;     // two-dimensional: keep it square when drawn
};

// Throws kavro::Error when the data cannot be encoded in the type (e.g. a letter in 2 of 5).
BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data);

// The symbol as a black-on-white image, `modulePixels` pixels a module; linear symbols are
// `heightPixels` high.
QImage barcodeImage(BarcodeType type, const QString& data, int modulePixels = 1, int heightPixels = 50);

} // namespace kavro::report
