/*
 * Packs and unpacks the text of a distributed document through zlib. Going out, the XML becomes
 * UTF-8 bytes, gzip data and then Base64; coming back, the same steps run in reverse. The two byte
 * functions know nothing of Base64, and the two text functions build on them. Any failure leaves
 * as an Error, so a caller gets a whole document or none.
 */
#include "edoc/simulator/DocZip.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <zlib.h>

namespace kavro::edoc::simulador {
namespace {

// 15 is zlib's largest window and adding 16 selects the gzip wrapper; both directions must use the
// same value.
constexpr int kJanelaGzip = 15 + 16;   // gzip header and trailer

} // namespace

QByteArray gzip(const QByteArray& dados)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kJanelaGzip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error(QStringLiteral("Não foi possível compactar o documento."));
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH is enough and no
    // output loop is needed.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = deflate(&z, Z_FINISH);
    const uLong total = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw Error(QStringLiteral("Não foi possível compactar o documento."));
    saida.resize(qsizetype(total));
    return saida;
}

QByteArray gunzip(const QByteArray& dados)
{
    z_stream z{};
    if (inflateInit2(&z, kJanelaGzip) != Z_OK)
        throw Error(QStringLiteral("Não foi possível descompactar o documento."));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    QByteArray saida;
    char bloco[16384];
    int rc = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // Only the filled part of the block is kept: 16384 less what inflate left free.
        saida.append(bloco, qsizetype(sizeof bloco - z.avail_out));
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    // Data cut short ends the loop with Z_OK or a buffer error, so only Z_STREAM_END proves that
    // the whole document came out.
    if (rc != Z_STREAM_END)
        throw Error(QStringLiteral("O conteúdo do docZip não é um documento compactado válido."));
    return saida;
}

QString compactaDocZip(const QString& xml) { return QString::fromLatin1(gzip(xml.toUtf8()).toBase64()); }

QString descompactaDocZip(const QString& docZip)
{
    QString texto = docZip;
    // Line breaks and spaces are dropped first, because the strict decoding below refuses
    // characters outside the Base64 alphabet.
    texto.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto decoded = QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Error(QStringLiteral("O conteúdo do docZip não é um documento compactado válido."));
    return QString::fromUtf8(gunzip(*decoded));
}

} // namespace kavro::edoc::simulador
