#include "platform/http/RespostaErro.h"

#include <QLoggingCategory>
#include <QStringView>
#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcKavroHttp)

namespace kavro::http {
namespace {

// The number written in `n` hexadecimal digits at texto[p]; -1 when any is missing.
qint64 hexNaResposta(QStringView texto, qsizetype p, int n)
{
    if (p + n > texto.size() || n > 8)
        return -1;
    char digitos[8];
    for (int i = 0; i < n; ++i) {
        const char16_t u = texto[p + i].unicode();
        if (u > 0x7F)
            return -1;
        digitos[i] = char(u);
    }
    unsigned v = 0;
    const auto [fim, erro] = std::from_chars(digitos, digitos + n, v, 16);
    return erro == std::errc() && fim == digitos + n ? qint64(v) : -1;
}

// A character as a comparison sees it: case folded, so "SENHA" and "&#83;enha" stand for "senha" too.
char32_t dobrado(char32_t cp) { return QChar::toCaseFolded(cp); }

bool mesmoCaractere(char32_t lido, char32_t esperado) { return lido == esperado || dobrado(lido) == dobrado(esperado); }

// One credential, by code points, and the ways each may be written in a reply.
class CredencialEcoada {
public:
    explicit CredencialEcoada(const QString& valor)
    {
        for (const uint u : valor.toUcs4())
            pontos_.push_back(char32_t(u));
        primeiro_ = dobrado(pontos_.front());
    }

    // The length in `texto` of the credential written from p, or 0 when it is not there. A character
    // may stand both as itself and as the start of an escape ("\\" of a backslash, "%25" of a "%"):
    // the escaped reading is tried first, the plain one kept to go back to. A loop, with a bound on the
    // steps (a text of nothing but escapes against a credential of them could try every reading).
    qsizetype casa(QStringView t, qsizetype inicio) const
    {
        struct Leitura {
            qsizetype p;
            size_t i;
        };
        std::vector<Leitura> pendentes;
        qsizetype p = inicio;
        size_t i = 0;
        for (int passos = 0;; ++passos) {
            if (i == pontos_.size())
                return p - inicio;
            qsizetype escapado = 0, direto = 0;
            if (p < t.size() && passos < kPassosMaximos) {
                escapado = casaEscapado(t, p, pontos_[i]);
                direto = casaDireto(t, p, pontos_[i]);
            }
            if (escapado > 0 && direto > 0)
                pendentes.push_back({p + direto, i + 1});
            if (escapado > 0 || direto > 0) {
                p += escapado > 0 ? escapado : direto;
                ++i;
            } else if (!pendentes.empty() && passos < kPassosMaximos) {
                p = pendentes.back().p;
                i = pendentes.back().i;
                pendentes.pop_back();
            } else {
                return 0;
            }
        }
    }

    // A character at which the credential may start.
    bool podeComecar(QChar c) const
    {
        return (!c.isSurrogate() && dobrado(c.unicode()) == primeiro_) || c.isHighSurrogate() || c == QLatin1Char('\\')
            || c == QLatin1Char('%') || c == QLatin1Char('&') || (c == QLatin1Char('+') && pontos_.front() == U' ');
    }

private:
    static qsizetype casaDireto(QStringView t, qsizetype p, char32_t cp)
    {
        if (t[p].isHighSurrogate() && p + 1 < t.size() && t[p + 1].isLowSurrogate())
            return mesmoCaractere(QChar::surrogateToUcs4(t[p], t[p + 1]), cp) ? 2 : 0;
        return mesmoCaractere(t[p].unicode(), cp) ? 1 : 0;
    }

    static qsizetype casaEscapado(QStringView t, qsizetype p, char32_t cp)
    {
        const QChar c = t[p];
        if (c == QLatin1Char('+'))
            return cp == U' ' ? 1 : 0;
        if (c == QLatin1Char('%'))
            return casaPercentual(t, p, cp);
        if (c == QLatin1Char('\\'))
            return casaJson(t, p, cp);
        if (c == QLatin1Char('&'))
            return casaReferencia(t, p, cp);
        return 0;
    }

    // "%XX" for each byte of a character's UTF-8 form.
    static qsizetype casaPercentual(QStringView t, qsizetype p, char32_t cp)
    {
        const qint64 b0 = hexNaResposta(t, p + 1, 2);
        if (b0 < 0)
            return 0;
        int resto = 0;
        char32_t lido = 0;
        if (b0 < 0x80) {
            lido = char32_t(b0);
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            lido = char32_t(b0 & 0x1F), resto = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            lido = char32_t(b0 & 0x0F), resto = 2;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            lido = char32_t(b0 & 0x07), resto = 3;
        } else {
            return 0;
        }
        qsizetype q = p + 3;
        for (int k = 0; k < resto; ++k, q += 3) {
            const qint64 b = q < t.size() && t[q] == QLatin1Char('%') ? hexNaResposta(t, q + 1, 2) : -1;
            if (b < 0x80 || b > 0xBF)
                return 0;
            lido = (lido << 6) | char32_t(b & 0x3F);
        }
        return mesmoCaractere(lido, cp) ? q - p : 0;
    }

    // "\/", "\"", "\\", "\n" and the like, "\uXXXX" (a pair of them beyond the basic plane).
    static qsizetype casaJson(QStringView t, qsizetype p, char32_t cp)
    {
        if (p + 1 >= t.size())
            return 0;
        const char16_t e = t[p + 1].unicode();
        if (e == 'u') {
            const qint64 u = hexNaResposta(t, p + 2, 4);
            if (u < 0)
                return 0;
            if (!QChar::isHighSurrogate(char32_t(u)))
                return mesmoCaractere(char32_t(u), cp) ? 6 : 0;
            if (cp <= 0xFFFF || u != QChar::highSurrogate(cp))
                return 0;
            if (p + 7 < t.size() && t[p + 6] == QLatin1Char('\\') && t[p + 7] == QLatin1Char('u'))
                return hexNaResposta(t, p + 8, 4) == QChar::lowSurrogate(cp) ? 12 : 0;
            return p + 6 < t.size() && t[p + 6] == QChar::lowSurrogate(cp) ? 7 : 0;
        }
        char32_t escapado = 0;
        switch (e) {
        case '/': case '"': case '\\': case '\'': escapado = e; break;
        case 'n': escapado = U'\n'; break;
        case 'r': escapado = U'\r'; break;
        case 't': escapado = U'\t'; break;
        case 'b': escapado = U'\b'; break;
        case 'f': escapado = U'\f'; break;
        default: return 0;
        }
        return escapado == cp ? 2 : 0;
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#NNN;", "&#xHH;", zeros before the number allowed,
    // the ";" too left out (as HTML still reads them). A number without its ";" may run on into the
    // digits that follow it: it is read as the character's own number and what follows is left.
    static qsizetype casaReferencia(QStringView t, qsizetype p, char32_t cp)
    {
        const auto fecha = [&t](qsizetype q) { return q < t.size() && t[q] == QLatin1Char(';') ? q + 1 : q; };
        if (p + 1 < t.size() && t[p + 1] == QLatin1Char('#')) {
            qsizetype q = p + 2;
            const bool hex = q < t.size() && (t[q] == QLatin1Char('x') || t[q] == QLatin1Char('X'));
            if (hex)
                ++q;
            for (int zeros = 0; q < t.size() && t[q] == QLatin1Char('0') && zeros < kZerosMaximos; ++zeros)
                ++q;
            const QStringView digitos = t.mid(q, std::min<qsizetype>(t.size() - q, 8));
            for (const char32_t alvo : {cp, char32_t(QChar::toUpper(cp)), char32_t(QChar::toLower(cp))}) {
                const QString numero = QString::number(uint(alvo), hex ? 16 : 10);
                if (!digitos.startsWith(numero, Qt::CaseInsensitive))
                    continue;
                const qsizetype fim = q + numero.size();
                // "&#640;" is another character than "&#64" followed by "0;"
                qsizetype r = fim;
                while (r < t.size() && digitoDe(t[r], hex))
                    ++r;
                if (r > fim && r < t.size() && t[r] == QLatin1Char(';'))
                    continue;
                return fecha(fim) - p;
            }
            return 0;
        }
        static const struct {
            QLatin1StringView nome;
            char32_t cp;
        } nomes[] = {{QLatin1StringView("amp"), U'&'}, {QLatin1StringView("lt"), U'<'}, {QLatin1StringView("gt"), U'>'},
                     {QLatin1StringView("quot"), U'"'}, {QLatin1StringView("apos"), U'\''}};
        for (const auto& n : nomes)
            if (n.cp == cp && t.mid(p + 1).startsWith(n.nome, Qt::CaseInsensitive))
                return fecha(p + 1 + n.nome.size()) - p;
        return 0;
    }

    static bool digitoDe(QChar c, bool hex)
    {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
    }

    static constexpr int kPassosMaximos = 1 << 16;
    static constexpr int kZerosMaximos = 32;
    std::vector<char32_t> pontos_;
    char32_t primeiro_;
};

// A value and the forms a service may echo it in besides the escapes: in Base64 and base64url, with
// and without the "=" that pads them, and a value that ends in "=" (itself a Base64 text) without it.
QStringList formasDoValor(const QString& valor)
{
    QStringList formas{valor};
    if (valor.endsWith(QLatin1Char('='))) {
        QString semIgual = valor;
        while (semIgual.endsWith(QLatin1Char('=')))
            semIgual.chop(1);
        formas << semIgual;
    }
    const QByteArray bytes = valor.toUtf8();
    for (const auto alfabeto : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding})
        for (const auto fim : {QByteArray::KeepTrailingEquals, QByteArray::OmitTrailingEquals})
            formas << QString::fromLatin1(bytes.toBase64(alfabeto | fim));
    return formas;
}

// The text percent-decoded once where a "%XX" gives a character of US-ASCII ("%2540" is "%40"), with
// each character's start in the original text; empty when nothing decodes.
struct TextoDecodificado {
    QString texto;
    std::vector<qint32> origem;   // one more than the characters: the end of the last
};

TextoDecodificado decodificaPercentual(QStringView t, const std::vector<qint32>& origem)
{
    TextoDecodificado d;
    d.texto.reserve(t.size());
    d.origem.reserve(size_t(t.size()) + 1);
    bool mudou = false;
    for (qsizetype p = 0; p < t.size();) {
        d.origem.push_back(origem[size_t(p)]);
        if (t[p] == QLatin1Char('%')) {
            if (const qint64 b = hexNaResposta(t, p + 1, 2); b >= 0 && b < 0x80) {
                d.texto += QChar(char16_t(b));
                p += 3;
                mudou = true;
                continue;
            }
        }
        d.texto += t[p++];
    }
    d.origem.push_back(origem[size_t(t.size())]);
    if (!mudou)
        return {};
    return d;
}

class MascaraResposta {
public:
    explicit MascaraResposta(const QStringList& valores, const QString& mascara = QStringLiteral("********")) : mascara_(mascara)
    {
        QStringList v;
        for (const QString& valor : valores)
            if (valor.size() >= 3)
                for (const QString& forma : formasDoValor(valor))
                    if (forma.size() >= 3 && !v.contains(forma))
                        v << forma;
        // the longest first, so that a value inside another is not masked half
        std::sort(v.begin(), v.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& s : v)
            credenciais_.emplace_back(s);
    }

    // Walks the text, masking; with `simplifica`, runs of white space become one blank and the ends
    // are trimmed; stops once the result passes `max` characters (no bound when negative).
    QString aplica(QStringView texto, qsizetype max, bool simplifica, bool* cortado = nullptr) const
    {
        const std::vector<Trecho> decodificados = trechosDecodificados(texto);
        auto proximo = decodificados.begin();
        QString out;
        out.reserve(max >= 0 ? std::min<qsizetype>(texto.size(), max + 16) : texto.size());
        bool espaco = false;
        for (qsizetype p = 0; p < texto.size();) {
            if (max >= 0 && out.size() > max) {
                if (cortado)
                    *cortado = true;
                return out;
            }
            qsizetype fim = p + casaAqui(texto, p);
            while (proximo != decodificados.end() && proximo->fim <= p)
                ++proximo;
            // a credential found only once the text was decoded, and any that runs on from it
            while (proximo != decodificados.end() && proximo->inicio <= std::max(p, fim - 1)) {
                fim = std::max(fim, proximo->fim);
                ++proximo;
            }
            if (fim > p) {
                if (espaco)
                    out += QLatin1Char(' ');
                espaco = false;
                out += mascara_;
                p = fim;
                continue;
            }
            const QChar ch = texto[p++];
            if (simplifica && ch.isSpace()) {
                espaco = !out.isEmpty();
                continue;
            }
            if (espaco)
                out += QLatin1Char(' ');
            espaco = false;
            out += ch;
        }
        if (cortado)
            *cortado = max >= 0 && out.size() > max;
        return out;
    }

    bool vazia() const { return credenciais_.empty(); }

private:
    struct Trecho {
        qsizetype inicio, fim;
    };

    // The length of the credential written from p; 0 when none is.
    qsizetype casaAqui(QStringView t, qsizetype p) const
    {
        for (const CredencialEcoada& c : credenciais_)
            if (c.podeComecar(t[p]))
                if (const qsizetype n = c.casa(t, p); n > 0)
                    return n;
        return 0;
    }

    // The stretches of the text that hold a credential once percent-decoded again and again, until
    // nothing more decodes (a credential encoded twice, "%2540" for "@"), by their place in the text.
    std::vector<Trecho> trechosDecodificados(QStringView texto) const
    {
        std::vector<Trecho> trechos;
        if (credenciais_.empty() || !texto.contains(QLatin1Char('%')) || texto.size() >= std::numeric_limits<qint32>::max())
            return trechos;
        std::vector<qint32> origem(size_t(texto.size()) + 1);
        for (size_t i = 0; i < origem.size(); ++i)
            origem[i] = qint32(i);
        TextoDecodificado nivel = decodificaPercentual(texto, origem);
        for (int vezes = 0; vezes < kDecodificacoesMaximas && !nivel.texto.isEmpty(); ++vezes) {
            const QStringView t = nivel.texto;
            for (qsizetype p = 0; p < t.size();) {
                if (const qsizetype n = casaAqui(t, p); n > 0) {
                    trechos.push_back({nivel.origem[size_t(p)], nivel.origem[size_t(p + n)]});
                    p += n;
                } else {
                    ++p;
                }
            }
            nivel = decodificaPercentual(t, nivel.origem);
        }
        std::sort(trechos.begin(), trechos.end(), [](const Trecho& a, const Trecho& b) { return a.inicio < b.inicio; });
        return trechos;
    }

    static constexpr int kDecodificacoesMaximas = 8;
    std::vector<CredencialEcoada> credenciais_;
    QString mascara_;
};

} // namespace

QString mascaraCredenciais(const QString& texto, const QStringList& valores, const QString& mascara)
{
    const MascaraResposta m(valores, mascara);
    return m.vazia() ? texto : m.aplica(texto, -1, false);
}

void registraRespostaErro(const QString& origem, const QString& texto, const QStringList& credenciais)
{
    if (texto.isEmpty() || !lcKavroHttp().isDebugEnabled())
        return;
    qCDebug(lcKavroHttp).noquote() << origem + QLatin1Char(':') << mascaraCredenciais(texto, credenciais);
}

QString trechoErro(const QString& texto, const QStringList& credenciais, const QString& origem, int maxCaracteres)
{
    registraRespostaErro(origem, texto, credenciais);
    const MascaraResposta m(credenciais);
    bool cortado = false;
    QString trecho = m.aplica(texto, std::max(0, maxCaracteres), true, &cortado);
    if (cortado || trecho.size() > maxCaracteres)
        trecho = trecho.left(std::max(0, maxCaracteres)) + QStringLiteral("…");
    return trecho;
}

QString trechoResposta(const QString& texto, const QStringList& credenciais, const QString& origem, int maxCaracteres)
{
    if (texto.size() <= maxCaracteres) {
        const QString mascarado = mascaraCredenciais(texto, credenciais);
        if (mascarado.size() <= maxCaracteres)
            return mascarado;
    }
    return trechoErro(texto, credenciais, origem, maxCaracteres);
}

QString resumoErro(const QString& codigo, const QString& texto, const QStringList& credenciais, const QString& origem,
                   const QString& separador, int maxCaracteres)
{
    const QString trecho = trechoErro(texto, credenciais, origem, maxCaracteres);
    if (trecho.isEmpty())
        return codigo;
    return codigo.isEmpty() ? trecho : codigo + separador + trecho;
}

} // namespace kavro::http
