#include "platform/http/TextoResposta.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace kavro::http {
namespace {

struct Marca {
    QByteArrayView bytes;
    QStringConverter::Encoding codificacao;
};

// the UTF-32 marks first: "FF FE 00 00" begins as UTF-16's does
const Marca kMarcas[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// The charset parameter of a Content-Type ("text/plain; charset=UTF-16LE"), without quotes.
QByteArray charsetDe(const QByteArray& tipo)
{
    for (QByteArray parte : tipo.split(';')) {
        parte = parte.trimmed();
        if (parte.toLower().startsWith("charset=")) {
            QByteArray nome = parte.mid(8).trimmed();
            if (nome.size() >= 2 && (nome.startsWith('"') || nome.startsWith('\'')) && nome.endsWith(nome.front()))
                nome = nome.mid(1, nome.size() - 2);
            return nome;
        }
    }
    return {};
}

// UTF-16 without a mark: in the first bytes, a zero at every other place of one parity and none at
// the other (the replies of these services are mostly ASCII).
std::optional<QStringConverter::Encoding> utf16SemMarca(QByteArrayView corpo)
{
    const QByteArrayView inicio = corpo.first(std::min<qsizetype>(corpo.size(), 4096));
    if (inicio.size() < 2)
        return std::nullopt;
    qsizetype pares = 0, impares = 0;
    for (qsizetype i = 0; i < inicio.size(); ++i)
        if (inicio[i] == '\0')
            ++(i % 2 == 0 ? pares : impares);
    const qsizetype metade = inicio.size() / 2;
    if (pares == 0 && impares * 3 >= metade)
        return QStringConverter::Utf16LE;
    if (impares == 0 && pares * 3 >= metade)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

qsizetype bytesDaUnidade(QStringConverter::Encoding codificacao)
{
    switch (codificacao) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

std::optional<QString> decodifica(QByteArrayView bytes, QStringConverter::Encoding codificacao)
{
    QString texto;
    if (codificacao == QStringConverter::Utf8) {
        // a byte that is not UTF-8 stands as a replacement character, as these replies were always read
        texto = QString::fromUtf8(bytes);
    } else {
        // a unit cut short at the end is no character
        if (bytes.size() % bytesDaUnidade(codificacao) != 0)
            return std::nullopt;
        QStringDecoder decodificador(codificacao, QStringConverter::Flag::Stateless);
        texto = decodificador(bytes);
        if (decodificador.hasError())
            return std::nullopt;
    }
    if (texto.contains(QChar(u'\0')))
        return std::nullopt;
    return texto;
}

} // namespace

std::optional<QString> textoDoCorpo(const Response& resposta)
{
    const QByteArrayView corpo(resposta.body);
    for (const Marca& m : kMarcas)
        if (corpo.startsWith(m.bytes))
            return decodifica(corpo.sliced(m.bytes.size()), m.codificacao);
    if (const QByteArray charset = charsetDe(resposta.header("Content-Type")); !charset.isEmpty())
        if (const auto codificacao = QStringConverter::encodingForName(charset.constData()))
            if (*codificacao != QStringConverter::System)
                return decodifica(corpo, *codificacao);
    if (const auto utf16 = corpo.contains('\0') ? utf16SemMarca(corpo) : std::nullopt)
        return decodifica(corpo, *utf16);
    return decodifica(corpo, QStringConverter::Utf8);
}

} // namespace kavro::http
