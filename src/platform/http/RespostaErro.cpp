#include "platform/http/RespostaErro.h"

#include <QLoggingCategory>
#include <QStringView>
#include <algorithm>
#include <charconv>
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

// One credential, by code points, and the ways each may be written in a reply.
class CredencialEcoada {
public:
    explicit CredencialEcoada(const QString& valor)
    {
        for (const uint u : valor.toUcs4())
            pontos_.push_back(char32_t(u));
        for (const char32_t cp : pontos_) {
            const QByteArray u = QString::fromUcs4(&cp, 1).toUtf8();
            utf8_.push_back(u);
        }
        primeiro_ = valor.at(0);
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
                escapado = casaEscapado(t, p, pontos_[i], utf8_[i]);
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
        return c == primeiro_ || c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('&')
            || (c == QLatin1Char('+') && pontos_.front() == U' ');
    }

private:
    static qsizetype casaDireto(QStringView t, qsizetype p, char32_t cp)
    {
        if (cp <= 0xFFFF)
            return t[p].unicode() == cp ? 1 : 0;
        return p + 1 < t.size() && t[p] == QChar::highSurrogate(cp) && t[p + 1] == QChar::lowSurrogate(cp) ? 2 : 0;
    }

    static qsizetype casaEscapado(QStringView t, qsizetype p, char32_t cp, const QByteArray& utf8)
    {
        const QChar c = t[p];
        if (c == QLatin1Char('+'))
            return cp == U' ' ? 1 : 0;
        if (c == QLatin1Char('%'))
            return casaPercentual(t, p, utf8);
        if (c == QLatin1Char('\\'))
            return casaJson(t, p, cp);
        if (c == QLatin1Char('&'))
            return casaEntidade(t, p, cp);
        return 0;
    }

    // "%XX" for each byte of the character's UTF-8 form.
    static qsizetype casaPercentual(QStringView t, qsizetype p, const QByteArray& utf8)
    {
        qsizetype q = p;
        for (const char b : utf8) {
            if (q >= t.size() || t[q] != QLatin1Char('%') || hexNaResposta(t, q + 1, 2) != qint64(static_cast<unsigned char>(b)))
                return 0;
            q += 3;
        }
        return q - p;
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
            if (cp <= 0xFFFF)
                return u == qint64(cp) ? 6 : 0;
            if (u != QChar::highSurrogate(cp))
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

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#NNN;", "&#xHH;".
    static qsizetype casaEntidade(QStringView t, qsizetype p, char32_t cp)
    {
        // the longest reference is "&#x10FFFF;"
        const qsizetype perto = t.mid(p + 1, 10).indexOf(QLatin1Char(';'));
        if (perto < 0)
            return 0;
        const qsizetype fim = p + 1 + perto;
        const QStringView nome = t.mid(p + 1, fim - p - 1);
        char32_t lido = 0;
        if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = nome.size() > 1 && (nome[1] == QLatin1Char('x') || nome[1] == QLatin1Char('X'));
            const uint v = hex ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok, 10);
            if (!ok)
                return 0;
            lido = v;
        } else if (nome == QLatin1String("amp")) {
            lido = U'&';
        } else if (nome == QLatin1String("lt")) {
            lido = U'<';
        } else if (nome == QLatin1String("gt")) {
            lido = U'>';
        } else if (nome == QLatin1String("quot")) {
            lido = U'"';
        } else if (nome == QLatin1String("apos")) {
            lido = U'\'';
        } else {
            return 0;
        }
        return lido == cp ? fim - p + 1 : 0;
    }

    static constexpr int kPassosMaximos = 1 << 16;
    std::vector<char32_t> pontos_;
    std::vector<QByteArray> utf8_;
    QChar primeiro_;
};

class MascaraResposta {
public:
    explicit MascaraResposta(const QStringList& valores, const QString& mascara = QStringLiteral("********")) : mascara_(mascara)
    {
        QStringList v;
        for (const QString& s : valores)
            if (s.size() >= 3 && !v.contains(s))
                v << s;
        // the longest first, so that a value inside another is not masked half
        std::sort(v.begin(), v.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& s : v)
            credenciais_.emplace_back(s);
    }

    // Walks the text, masking; with `simplifica`, runs of white space become one blank and the ends
    // are trimmed; stops once the result passes `max` characters (no bound when negative).
    QString aplica(QStringView texto, qsizetype max, bool simplifica, bool* cortado = nullptr) const
    {
        QString out;
        out.reserve(max >= 0 ? std::min<qsizetype>(texto.size(), max + 16) : texto.size());
        bool espaco = false;
        for (qsizetype p = 0; p < texto.size();) {
            if (max >= 0 && out.size() > max) {
                if (cortado)
                    *cortado = true;
                return out;
            }
            qsizetype n = 0;
            for (const CredencialEcoada& c : credenciais_)
                if (c.podeComecar(texto[p]) && (n = c.casa(texto, p)) > 0)
                    break;
            if (n > 0) {
                if (espaco)
                    out += QLatin1Char(' ');
                espaco = false;
                out += mascara_;
                p += n;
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
