/*
 * Scrambles text into hexadecimal pairs and back with a chained, keyed XOR. The first pair is the
 * seed; each later pair depends on the key character at its position and on the pair before it, so
 * decoding must run from the start with the same key. embaralhaTexto checks the input, joins the
 * key and, when scrambling, decodes each candidate before accepting it.
 */
#include "core/U_KAVRO_Embaralhador.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QRandomGenerator>

namespace kavro::core {

namespace {

const char* const chavePadrao = "Qv7#Rm2!Zt9$Kx4&Lp8*Wn3@Hd6%Bs1^Fj5+Yc0?Ge2=UaT";

// Position into the key: 1..L, advancing before each use and wrapping after L.
class CursorChave {
public:
    // Keeps a reference, so the key must outlive the cursor; it must also not be empty, since
    // proximo reads a character on every call.
    explicit CursorChave(const QString& chave) : chave_(chave) {}
    int proximo()
    {
        p_ = p_ < chave_.size() ? p_ + 1 : 1;
        return chave_.at(p_ - 1).unicode();
    }

private:
    const QString& chave_;
    qsizetype p_ = 0;
};

QString hex2(int valor)
{
    return QStringLiteral("%1").arg(valor, 2, 16, QLatin1Char('0')).toUpper();
}

QString embaralha(const QString& texto, const QString& chave, int semente)
{
    CursorChave cursor(chave);
    QString r = hex2(semente);
    int s = semente;
    for (const QChar c : texto) {
        // The remainder is at most 254 and key characters are at most 255, so the result fits one
        // pair. With seed 200, text character 65 and key character 107: 265 % 255 = 10, 10 ^ 107 =
        // 97, giving "C861".
        const int t = ((c.unicode() + s) % 255) ^ cursor.proximo();
        r += hex2(t);
        s = t;
    }
    return r;
}

int leHex(const QString& texto, qsizetype posicao)
{
    const QString par = texto.mid(posicao, 2);
    int valor = 0;
    for (const QChar c : par) {
        const int digito = QStringView(QStringLiteral("0123456789ABCDEF")).indexOf(c.toUpper());
        if (digito < 0)
            throw Error(QStringLiteral("Texto embaralhado inválido: '%1' não é um valor hexadecimal.").arg(par));
        valor = valor * 16 + digito;
    }
    if (par.isEmpty())
        throw Error(QStringLiteral("Texto embaralhado incompleto."));
    return valor;
}

QString desembaralha(const QString& texto, const QString& chave)
{
    CursorChave cursor(chave);
    int s = leHex(texto, 0);
    QString r;
    qsizetype posicao = 2;
    // The body runs once before the length is tested, so a text holding only the seed reaches
    // leHex with an empty pair and throws.
    do {
        const int c = leHex(texto, posicao);
        const int d = c ^ cursor.proximo();
        // Undoes the addition: 97 ^ 107 = 10, not above 200, so 10 - 200 + 255 = 65. Equal values
        // give 255, never 0, which is why code 0 is refused when scrambling.
        r += QChar(char16_t(d > s ? d - s : d - s + 255));
        s = c;
        posicao += 2;
    } while (posicao + 1 < texto.size());
    return r;
}

} // namespace

QString chaveInternaEmbaralhador()
{
    return setting(QStringLiteral("embaralhador/chave"), QString::fromLatin1(chavePadrao)).toString();
}

void embaralhaTexto(const QString& modo, const QString& texto, const QString& chaveAdicional, QString& resultado)
{
    // Cleared before `texto` is read, so the caller must not pass the same string as both.
    resultado.clear();
    if (modo != QLatin1String("E") && modo != QLatin1String("D"))
        return;

    // The additional key comes first; swapping the order would make existing scrambled texts
    // unreadable.
    const QString chave = chaveAdicional + chaveInternaEmbaralhador();
    if (chave.isEmpty())
        throw Error(QStringLiteral("A chave do embaralhador não está configurada."));

    if (modo == QLatin1String("D")) {
        resultado = desembaralha(texto, chave);
        return;
    }

    if (texto.isEmpty())
        throw Error(QStringLiteral("Não é possível embaralhar um texto vazio."));
    for (const QChar c : texto)
        if (c.unicode() == 0 || c.unicode() > 255)
            throw Error(QStringLiteral("Não é possível embaralhar o texto: o caractere de código %1 não é aceito.")
                            .arg(c.unicode()));
    for (const QChar c : chave)
        if (c.unicode() > 255)
            throw Error(QStringLiteral("Não é possível embaralhar com esta chave: o caractere de código %1 não é aceito.")
                            .arg(c.unicode()));

    // A character 255 right after a pair FF reads back wrong; such a seed is traded for another one.
    const int primeira = int(QRandomGenerator::global()->bounded(256));
    // Tries every seed once from a random start, wrapping after 255, and throws if none reads
    // back.
    for (int i = 0; i < 256; ++i) {
        const QString candidato = embaralha(texto, chave, (primeira + i) % 256);
        if (desembaralha(candidato, chave) == texto) {
            resultado = candidato;
            return;
        }
    }
    throw Error(QStringLiteral("Não é possível embaralhar o texto informado."));
}

QString embaralhaTexto(const QString& modo, const QString& texto, const QString& chaveAdicional)
{
    QString resultado;
    embaralhaTexto(modo, texto, chaveAdicional, resultado);
    return resultado;
}

} // namespace kavro::core
