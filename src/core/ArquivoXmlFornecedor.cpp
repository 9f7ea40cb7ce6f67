/*
 * Turns the bytes of an XML file into text and back, with the encoding settled from the document's
 * own declaration both ways. Reading goes from the size check to textoArquivoXml, which first
 * rules out wide encodings and NUL bytes, then finds the declared name, maps it to one of four
 * encodings and decodes. Invalid bytes end in an error, so a returned text is a full decoding.
 * Writing in bytesDocumentoXml looks the declaration up again in the text, since the encoding is
 * not kept anywhere beside it.
 */
#include "core/ArquivoXmlFornecedor.h"

#include "core/LimiteArquivoXml.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Windows1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace kavro::core {

namespace {

// The encodings that can be decoded; codificacaoDoNome maps the aliases of a declaration to these
// and gives nullopt for other names.
enum class Codificacao { Utf8, Latin1, Ascii, Windows1252 };

const char kBomUtf8[] = "\xEF\xBB\xBF";

// The encoding name of the XML declaration at the start of the bytes (after a UTF-8 byte order mark);
// empty when there is no declaration or it names none.
QByteArray codificacaoDeclarada(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kBomUtf8, 3)))
        bytes = bytes.sliced(3);
    // A blank must follow "<?xml", or "<?xml-stylesheet" would pass for a declaration. The size
    // test comes first because bytes[5] needs six bytes.
    if (!bytes.startsWith("<?xml") || bytes.size() < 6 || !QChar::isSpace(uchar(bytes[5])))
        return {};
    const qsizetype fim = bytes.indexOf("?>");
    if (fim < 0)
        return {};
    // The search stops at "?>", so the word "encoding" further down in the document is not taken
    // for the declared one.
    const QByteArrayView declaracao = bytes.first(fim);
    const qsizetype p = declaracao.indexOf("encoding");
    if (p < 0)
        return {};
    // The name is 8 characters long; blanks may stand on both sides of the equals sign, as in
    // encoding = 'UTF-8'.
    qsizetype i = p + 8;
    while (i < declaracao.size() && QChar::isSpace(uchar(declaracao[i])))
        ++i;
    if (i >= declaracao.size() || declaracao[i] != '=')
        return {};
    ++i;
    while (i < declaracao.size() && QChar::isSpace(uchar(declaracao[i])))
        ++i;
    if (i >= declaracao.size() || (declaracao[i] != '"' && declaracao[i] != '\''))
        return {};
    // The value ends at the same kind of quote that opened it; without one the declaration counts
    // as naming no encoding.
    const char aspas = declaracao[i];
    const qsizetype fimNome = declaracao.indexOf(aspas, i + 1);
    if (fimNome < 0)
        return {};
    return declaracao.sliced(i + 1, fimNome - i - 1).toByteArray().trimmed();
}

// An empty name means UTF-8, while an unknown name gives nullopt. The two must stay apart:
// textoArquivoXml decodes the first and refuses the second.
std::optional<Codificacao> codificacaoDoNome(const QByteArray& nome)
{
    const QByteArray n = nome.toUpper();
    if (n.isEmpty() || n == "UTF-8" || n == "UTF8")
        return Codificacao::Utf8;
    if (n == "ISO-8859-1" || n == "ISO8859-1" || n == "ISO_8859-1" || n == "LATIN1" || n == "LATIN-1" || n == "L1")
        return Codificacao::Latin1;
    if (n == "US-ASCII" || n == "ASCII")
        return Codificacao::Ascii;
    if (n == "WINDOWS-1252" || n == "CP1252")
        return Codificacao::Windows1252;
    return std::nullopt;
}

// The first byte the code page leaves undefined; -1 when there is none.
qsizetype byteIndefinido1252(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // These five values have no character in Windows-1252, so they could not be decoded and
        // written back by the code page's table.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return i;
    }
    return -1;
}

// The first byte above 0x7F; -1 when there is none.
qsizetype byteForaAscii(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) > 0x7F)
            return i;
    return -1;
}

// The name shown in messages, one for each encoding whatever alias the file used: a file declaring
// "latin1" is reported as ISO-8859-1.
QString nomeCodificacao(Codificacao c)
{
    switch (c) {
    case Codificacao::Utf8:
        return QStringLiteral("UTF-8");
    case Codificacao::Latin1:
        return QStringLiteral("ISO-8859-1");
    case Codificacao::Ascii:
        return QStringLiteral("US-ASCII");
    case Codificacao::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

// An unknown name falls back to UTF-8 here, where textoArquivoXml would refuse it. The declaration
// is sought in the first 512 characters only.
Codificacao codificacaoDoTexto(const QString& texto)
{
    QStringView inicio = QStringView(texto).left(512);
    // The mark is U+FEFF in the text, which toLatin1 cannot represent; left in place, it would
    // hide the "<?xml" behind it.
    if (inicio.startsWith(QChar(0xFEFF)))
        inicio = inicio.mid(1);
    return codificacaoDoNome(codificacaoDeclarada(inicio.toLatin1())).value_or(Codificacao::Utf8);
}

// The encoding of 16 or 32 bits a file is in, by its byte order mark or, without one, by where the
// zeros of its first character fall (an XML document starts with a character of US-ASCII); empty for
// a file of bytes.
QString codificacaoLarga(QByteArrayView bytes)
{
    // UTF-32 is tested before UTF-16 because FF FE 00 00 also starts with FF FE. The lengths are
    // explicit because the literals contain zeros.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16");
    if (bytes.size() < 4)
        return {};
    const auto zero = [&bytes](int i) { return bytes[i] == '\0'; };
    // The character "<" is 3C, so UTF-32 starts as 00 00 00 3C or 3C 00 00 00, depending on the
    // byte order.
    if ((zero(0) && zero(1) && zero(2) && !zero(3)) || (!zero(0) && zero(1) && zero(2) && zero(3)))
        return QStringLiteral("UTF-32 (sem a marca de ordem dos bytes)");
    // In UTF-16 the zeros alternate: "<?" is 3C 00 3F 00, or 00 3C 00 3F in the other order.
    if ((zero(0) && !zero(1) && zero(2) && !zero(3)) || (!zero(0) && zero(1) && !zero(2) && zero(3)))
        return QStringLiteral("UTF-16 (sem a marca de ordem dos bytes)");
    return {};
}

} // namespace

QString textoArquivoXml(const QByteArray& bytes, const QString& nomeArquivo)
{
    const QString& nome = nomeArquivo;
    // This test precedes the NUL test, which would otherwise report a UTF-16 file as having a
    // stray null byte instead of naming its encoding.
    if (const QString larga = codificacaoLarga(bytes); !larga.isEmpty())
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele está codificado em %2, e a importação lê arquivos "
                                   "em UTF-8, ISO-8859-1, US-ASCII ou Windows-1252.")
                        .arg(nome, larga));
    // no XML document holds a NUL, in any encoding: a file with one is not what it seems
    if (const qsizetype nulo = bytes.indexOf('\0'); nulo >= 0)
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele tem um byte nulo (0x00) na posição %2, que nenhum "
                                   "documento XML tem.")
                        .arg(nome)
                        .arg(nulo));
    const QByteArray declarada = codificacaoDeclarada(bytes);
    const std::optional<Codificacao> codificacao = codificacaoDoNome(declarada);
    if (!codificacao)
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele declara a codificação \"%2\", e a importação lê arquivos "
                                   "em UTF-8, ISO-8859-1, US-ASCII ou Windows-1252.")
                        .arg(nome, QString::fromLatin1(declarada)));
    // The mark proves UTF-8, so a declaration of another encoding contradicts it and neither is
    // preferred. A missing declaration already counts as UTF-8 and passes.
    const bool comBom = bytes.startsWith(kBomUtf8);
    if (comBom && *codificacao != Codificacao::Utf8)
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele começa com a marca de UTF-8, mas declara a codificação \"%2\".")
                        .arg(nome, QString::fromLatin1(declarada)));
    // Builds the error and leaves the throw to the caller. Without a declaration the message
    // explains why UTF-8 was assumed, since the file itself never says so.
    const auto recusa = [&](const QString& onde) {
        if (declarada.isEmpty())
            return Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele não declara a codificação, por isso é lido em UTF-8, e %2 "
                                        "não é válido em UTF-8.")
                             .arg(nome, onde));
        return Error(QStringLiteral("O arquivo \"%1\" não pode ser importado: ele declara a codificação %2, e %3 não é válido nela.")
                         .arg(nome, nomeCodificacao(*codificacao), onde));
    };
    // Positions count from zero, and the value is written as two hexadecimal digits, such as 0x8D.
    const auto byteEm = [&](qsizetype i) {
        return QStringLiteral("o byte 0x%1 na posição %2").arg(QString::number(uchar(bytes[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'))).arg(i);
    };
    switch (*codificacao) {
    case Codificacao::Utf8: {
        // The byte order mark stays a character of the text, so the bytes come back whole.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // The decoder returns a lazy result that is converted when stored in the QString, so
        // hasError is meaningful only after this line.
        QString texto = utf8(bytes);
        if (utf8.hasError())
            throw recusa(QStringLiteral("o seu conteúdo"));
        return texto;
    }
    // Each of the 256 byte values is a character in this encoding, so there is nothing to refuse.
    case Codificacao::Latin1:
        return QString::fromLatin1(bytes);
    case Codificacao::Ascii:
        if (const qsizetype i = byteForaAscii(bytes); i >= 0)
            throw recusa(byteEm(i));
        return QString::fromLatin1(bytes);
    case Codificacao::Windows1252:
        if (const qsizetype i = byteIndefinido1252(bytes); i >= 0)
            throw recusa(byteEm(i));
        return fromWindows1252(bytes);
    }
    return {};
}

// The path also serves as the file name in the messages of the size check and of the decoding.
QString leArquivoXmlFornecedor(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    // the size first: a file above the bound is never read into memory
    verificaTamanhoArquivoXml(caminho, f.size());
    return textoArquivoXml(f.readAll(), caminho);
}

// The declaration in the text decides, so changing its encoding name changes the bytes produced. A
// leading U+FEFF becomes the three mark bytes again in UTF-8.
QByteArray bytesDocumentoXml(const QString& texto)
{
    switch (codificacaoDoTexto(texto)) {
    case Codificacao::Utf8:
        return texto.toUtf8();
    case Codificacao::Latin1:
    // US-ASCII shares this branch because its characters have the same byte values in ISO-8859-1.
    case Codificacao::Ascii:
        return texto.toLatin1();
    case Codificacao::Windows1252:
        return toWindows1252(texto);
    }
    return texto.toUtf8();
}

} // namespace kavro::core
