/*
 * Turns data into a barcode, either as rectangles measured in modules (encodeBarcode) or as a
 * bitmap (barcodeImage). Both take the same fork: wide and narrow elements are laid out here from
 * a string of 0 and 1, while the other types are encoded by Zint and then rendered in the form
 * asked for. Each call makes and frees its own symbol, and content that cannot be encoded ends in
 * an Error.
 */
#include "platform/report/Barcode.h"

#include "platform/core/Exceptions.h"

#include <memory>
#include <zint.h>

namespace kavro::report {

namespace {

// Deleting a symbol also frees its bitmap and its vector, so results must be copied out while the
// pointer still lives.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

int symbologyOf(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Interleaved2of5: return BARCODE_C25INTER;
    case BarcodeType::Code128: return BARCODE_CODE128;
    case BarcodeType::QrCode: return BARCODE_QRCODE;
    // Does not get this far: both public functions handle this type before they call encode().
    case BarcodeType::WideNarrow: break;
    }
    return BARCODE_CODE128;
}

SymbolPtr encode(BarcodeType type, const QString& data)
{
    if (data.isEmpty())
        throw Error(QStringLiteral("Código de barras sem conteúdo."));
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        throw Error(QStringLiteral("Não foi possível gerar o código de barras."));
    symbol->symbology = symbologyOf(type);
    symbol->show_hrt = 0;
    // The bytes passed below are UTF-8, and UNICODE_MODE makes Zint read them so.
    symbol->input_mode = type == BarcodeType::Interleaved2of5 ? DATA_MODE : UNICODE_MODE;
    // Without quiet zones the size covers the symbol alone; the blank margin a scanner needs is
    // left to whoever places it.
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable after them.
    if (rc >= ZINT_ERROR)
        throw Error(QStringLiteral("Código de barras inválido (%1): %2")
                        .arg(data, QString::fromLatin1(symbol->errtxt)));
    return symbol;
}

// The bars of an element string, in narrow modules, one module high.
BarcodeSymbol wideNarrow(const QString& data)
{
    if (data.isEmpty())
        throw Error(QStringLiteral("Código de barras sem conteúdo."));
    BarcodeSymbol out;
    double x = 0;
    bool bar = true;
    for (QChar c : data) {
        if (c != u'0' && c != u'1')
            throw Error(QStringLiteral("Código de barras inválido (%1): só se aceitam os elementos 0 e 1.").arg(data));
        // Bars and spaces alternate, starting with a bar, and a 1 is three modules wide. "0110"
        // gives a bar at 0 of width 1, a space of 3, a bar at 4 of width 3 and a space of 1, so
        // the total is 8: a space at the end counts in the size.
        const double w = c == u'1' ? 3 : 1;
        if (bar)
            out.rects.emplace_back(x, 0, w, 1);
        x += w;
        bar = !bar;
    }
    out.size = QSizeF(x, 1);
    return out;
}

} // namespace

BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data)
{
    if (type == BarcodeType::WideNarrow)
        return wideNarrow(data);
    SymbolPtr symbol = encode(type, data);
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        throw Error(QStringLiteral("Não foi possível gerar o código de barras: %1")
                        .arg(QString::fromLatin1(symbol->errtxt)));
    // Vector units are twice the module at the default scale.
    const double unit = 2.0 * (symbol->scale > 0 ? symbol->scale : 1.0f);
    BarcodeSymbol out;
    out.matrix = type == BarcodeType::QrCode;
    out.size = QSizeF(symbol->vector->width / unit, symbol->vector->height / unit);
    // The list belongs to the symbol, so the rectangles are copied in modules. At scale 1 the unit
    // is 2, and one at 6 with width 4 becomes 3 with width 2.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        out.rects.emplace_back(r->x / unit, r->y / unit, r->width / unit, r->height / unit);
    return out;
}

QImage barcodeImage(BarcodeType type, const QString& data, int modulePixels, int heightPixels)
{
    if (type == BarcodeType::WideNarrow) {
        const BarcodeSymbol symbol = wideNarrow(data);
        modulePixels = qMax(1, modulePixels);
        // The widths are whole modules, so the cast loses nothing: 8 modules at 2 pixels make an
        // image 16 wide.
        QImage img(int(symbol.size.width()) * modulePixels, qMax(1, heightPixels), QImage::Format_RGB32);
        img.fill(Qt::white);
        for (const QRectF& r : symbol.rects)
            for (int x = int(r.left()) * modulePixels; x < int(r.right()) * modulePixels; ++x)
                for (int y = 0; y < img.height(); ++y)
                    img.setPixel(x, y, qRgb(0, 0, 0));
        return img;
    }
    SymbolPtr symbol = encode(type, data);
    modulePixels = qMax(1, modulePixels);
    symbol->scale = 0.5f * float(modulePixels);     // 0.5 gives one pixel a module
    // Zint takes the height in modules: 60 pixels at 3 a module make 20. A QR code's height
    // follows from its matrix, so the height asked for is ignored there.
    if (type != BarcodeType::QrCode)
        symbol->height = float(qMax(1, heightPixels)) / float(modulePixels);
    if (ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR || !symbol->bitmap)
        throw Error(QStringLiteral("Não foi possível gerar o código de barras: %1")
                        .arg(QString::fromLatin1(symbol->errtxt)));
    // This image only borrows the symbol's bitmap. The row length is given because the rows are
    // packed at 3 bytes a pixel, while QImage would otherwise expect them aligned to 4 bytes. The
    // conversion below makes the copy that outlives the symbol.
    const QImage view(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                      qsizetype(symbol->bitmap_width) * 3, QImage::Format_RGB888);
    return view.convertToFormat(QImage::Format_RGB32);
}

} // namespace kavro::report
