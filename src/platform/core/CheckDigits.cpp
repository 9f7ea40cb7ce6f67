#include "platform/core/CheckDigits.h"

#include "platform/core/BytesCurtos.h"
#include "platform/core/SomasDigitos.h"

#include <QLocale>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kavro {

namespace {

[[noreturn]] void naoDigito(QChar c)
{
    throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
}

// One implementation of each rule over QString and over UTF-8 bytes (SomasDigitos.h). The sums flag a
// character that is not a digit; the text is then read again in the routine's order, so that the
// conversion error names the character it would meet first (from the right: the last byte of a
// character of several bytes, which ErroNaoDigito names whole).
struct Digitos {
    const char16_t* u16 = nullptr;
    const char* u8 = nullptr;
    std::size_t n = 0;
};

Digitos digitos(const QString& valor)
{
    return {reinterpret_cast<const char16_t*>(valor.utf16()), nullptr, static_cast<std::size_t>(valor.size())};
}

Digitos digitos(std::string_view valor)
{
    return {nullptr, valor.data(), valor.size()};
}

std::size_t tamanhoDe(const QString& valor)
{
    return static_cast<std::size_t>(valor.size());
}

std::size_t tamanhoDe(std::string_view valor)
{
    return valor.size();
}

bool digitoEm(const QString& valor, std::size_t i)
{
    return static_cast<unsigned>(somas::valor(static_cast<char16_t>(valor.at(static_cast<qsizetype>(i)).unicode()))) <= 9;
}

bool digitoEm(std::string_view valor, std::size_t i)
{
    return static_cast<unsigned>(somas::valor(valor[i])) <= 9;
}

[[noreturn]] void naoDigitoEm(const QString& valor, std::size_t i)
{
    naoDigito(valor.at(static_cast<qsizetype>(i)));
}

[[noreturn]] void naoDigitoEm(std::string_view valor, std::size_t i)
{
    ErroNaoDigito(valor, i);
}

template <class Texto>
void verificarDaDireita(const Texto& valor)
{
    for (std::size_t i = tamanhoDe(valor); i-- > 0;) {
        if (!digitoEm(valor, i))
            naoDigitoEm(valor, i);
    }
}

template <class Texto>
void verificarDaEsquerda(const Texto& valor)
{
    for (std::size_t i = 0; i < tamanhoDe(valor); ++i) {
        if (!digitoEm(valor, i))
            naoDigitoEm(valor, i);
    }
}

template <class Texto>
int somaModulo10(const Texto& valor)
{
    const Digitos d = digitos(valor);
    int invalidos = 0;
    const unsigned soma = d.u16 ? somas::modulo10(d.u16, d.n, invalidos) : somas::modulo10(d.u8, d.n, invalidos);
    if (invalidos < 0)
        verificarDaDireita(valor);
    return static_cast<int>(soma);
}

// Weights 2 up to base from the rightmost digit, then 2 again.
template <class Texto>
int somaModulo11(const Texto& valor, int base)
{
    const Digitos d = digitos(valor);
    int invalidos = 0;
    unsigned soma = 0;
    if (base == 9) {
        soma = d.u16 ? somas::modulo11Base9(d.u16, d.n, invalidos) : somas::modulo11Base9(d.u8, d.n, invalidos);
    } else {
        unsigned peso = 2;
        for (std::size_t i = d.n; i-- > 0;) {
            const int v = d.u16 ? somas::valor(d.u16[i]) : somas::valor(d.u8[i]);
            soma += somas::termo11(v, peso, invalidos);
            if (++peso > static_cast<unsigned>(base))
                peso = 2;
        }
    }
    if (invalidos < 0)
        verificarDaDireita(valor);
    return static_cast<int>(soma);
}

int digitoModulo10(int soma)
{
    return somas::digitoModulo10(static_cast<unsigned>(soma));
}

int digitoModulo11(int resto)
{
    return somas::digitoModulo11(static_cast<unsigned>(resto));
}

int digitoVariante(int resto)
{
    return resto == 0 ? 1 : resto == 1 ? 0 : 11 - resto;
}

constexpr char Pesos1973[] = "019731973197319731973";
constexpr std::size_t TamanhoPesos1973 = sizeof(Pesos1973) - 1;

QString comoTexto(const QString& valor)
{
    return valor;
}

QString comoTexto(std::string_view valor)
{
    return QString::fromUtf8(valor.data(), static_cast<qsizetype>(valor.size()));
}

template <class Texto>
int restoPesos1973(const Texto& valor)
{
    if (tamanhoDe(valor) > TamanhoPesos1973)
        throw ErroConversao(QStringLiteral("'%1' tem mais de %2 dígitos").arg(comoTexto(valor)).arg(TamanhoPesos1973));
    verificarDaEsquerda(valor);
    const Digitos d = digitos(valor);
    int soma = 0;
    for (std::size_t i = 0; i < d.n; ++i)
        soma += (d.u16 ? somas::valor(d.u16[i]) : somas::valor(d.u8[i])) * (Pesos1973[i] - '0');
    return soma % 10;
}

bool ehLetraOuDigitoAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Blank, digits, ASCII letters and the printable ASCII signs except "?".
bool ehPermitido(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x20 && u <= 0x7E && u != '?';
}

QChar semAcento(QChar c)
{
    switch (c.unicode()) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: return QLatin1Char('A');
    case 0xC7: return QLatin1Char('C');
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return QLatin1Char('E');
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return QLatin1Char('I');
    case 0xD1: return QLatin1Char('N');
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: return QLatin1Char('O');
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return QLatin1Char('U');
    default: return QLatin1Char(' ');
    }
}

// Character by character, so that the length never changes (no "SS" for a sharp s).
QString maiusculas(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

} // namespace

QString Aparar(const QString& Texto)
{
    qsizetype inicio = 0;
    qsizetype fim = Texto.size();
    while (inicio < fim && Texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && Texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return Texto.mid(inicio, fim - inicio);
}

QString FormatarCampo(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento)
{
    if (!ehLetraOuDigitoAscii(Preenchimento))
        Preenchimento = QLatin1Char(' ');
    if (Tamanho <= 0)
        return {};

    QString texto = Aparar(maiusculas(Texto));
    for (QChar& c : texto) {
        if (!ehPermitido(c))
            c = semAcento(c);
    }

    const qsizetype faltam = qMax<qsizetype>(0, Tamanho - texto.size());
    const QString enchimento(faltam, Preenchimento);
    const QString r = AlinharEsquerda ? texto.left(Tamanho) + enchimento
                                      : enchimento + texto.right(Tamanho);
    return maiusculas(r);
}

namespace {

// What FormatarCampo leaves of an ASCII character: upper case, a control character or "?" a blank.
constexpr auto limpoAscii = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[static_cast<std::size_t>(c)] = c < 0x20 || c == 0x7F || c == '?' ? ' '
            : c >= 'a' && c <= 'z'                                       ? static_cast<char>(c - 'a' + 'A')
                                                                         : static_cast<char>(c);
    return t;
}();

// The classes of a text's bytes for the fitter: none when it is clean as it stands, Mudado when
// cleaning changes some (small letters, control characters, "?", DEL), ForaDoAscii when some is not
// ASCII.
constexpr unsigned char Mudado = 1;
constexpr unsigned char ForaDoAscii = 2;

std::uint64_t palavra(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

std::uint32_t meiaPalavra(const char* p)
{
    std::uint32_t x;
    std::memcpy(&x, p, 4);
    return x;
}

// The classes of all of Texto's bytes together, eight bytes at a time (the last eight overlapping
// the word before them; a shorter text read in overlapping halves, or byte by byte among capitals
// "A"): each test below sets a byte's high bit where it holds, with no carry between the bytes (each
// byte's low seven bits plus less than 0x80).
unsigned char classesDe(std::string_view texto)
{
    constexpr std::uint64_t um = 0x0101010101010101ULL;
    constexpr std::uint64_t alto = 0x80 * um;
    const char* p = texto.data();
    const std::size_t n = texto.size();
    std::uint64_t fora = 0;
    std::uint64_t mudados = 0;
    const auto somar = [&](std::uint64_t x) {
        fora |= x;
        const std::uint64_t b = x & ~alto;
        const std::uint64_t controle = ~(b + 0x60 * um);                    // below 0x20
        const std::uint64_t minuscula = (b + 0x1F * um) & ~(b + 0x05 * um); // 0x61 'a' to 0x7A 'z'
        const std::uint64_t interrogacao = ~((b ^ (0x3F * um)) + 0x7F * um);
        const std::uint64_t del = ~((b ^ (0x7F * um)) + 0x7F * um);
        mudados |= controle | minuscula | interrogacao | del;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            somar(palavra(p + i));
        somar(palavra(p + n - 8));
    } else if (n >= 4) {
        somar(meiaPalavra(p) | std::uint64_t{meiaPalavra(p + n - 4)} << 32);
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        somar(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16 | 0x4141414141000000ULL);
    }
    return (fora & alto) ? ForaDoAscii : (mudados & alto) ? Mudado : 0;
}

// What FormatarCampo leaves of a Latin-1 character from U+0080 on: its capital without the accent
// for the accented vowels, C and N, a blank for anything else.
constexpr auto limpoLatin1 = [] {
    std::array<char, 128> t{};
    for (int c = 0x80; c <= 0xFF; ++c) {
        const int u = c >= 0xE0 && c != 0xF7 && c != 0xFF ? c - 0x20 : c;   // the capital of a small letter
        t[static_cast<std::size_t>(c - 0x80)] = u >= 0xC0 && u <= 0xC4 ? 'A'
            : u == 0xC7                                           ? 'C'
            : u >= 0xC8 && u <= 0xCB                              ? 'E'
            : u >= 0xCC && u <= 0xCF                              ? 'I'
            : u == 0xD1                                           ? 'N'
            : u >= 0xD2 && u <= 0xD6                              ? 'O'
            : u >= 0xD9 && u <= 0xDC                              ? 'U'
                                                                  : ' ';
    }
    return t;
}();

// Fits characters already cleaned; `aparavel[i]` tells whether the i-th may be trimmed at the ends
// (an ASCII blank or control character).
void ajustarLimpos(const char* limpos, const bool* aparavel, std::size_t n, std::size_t tamanho, bool alinharEsquerda,
                   char enchimento, char* destino)
{
    std::size_t inicio = 0;
    std::size_t fim = n;
    while (inicio < fim && aparavel[inicio])
        ++inicio;
    while (fim > inicio && aparavel[fim - 1])
        --fim;
    const std::size_t tomados = std::min(fim - inicio, tamanho);
    const std::size_t faltam = tamanho - tomados;
    bytes::copiarCurto(destino + (alinharEsquerda ? 0 : faltam), limpos + (alinharEsquerda ? inicio : fim - tomados), tomados);
    bytes::encherCurto(alinharEsquerda ? destino + tomados : destino, faltam, enchimento);
}

// UTF-8 of Latin-1 (names and addresses with accents): each character cleaned as FormatarCampo
// cleans it, one byte for each; anything else (other scripts, broken UTF-8, a long text) goes
// through FormatarCampo itself. Apart, so that the ASCII fields do not pay for its buffers.
[[gnu::noinline]] void ajustarNaoAscii(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento,
                                       char enchimento, char* Destino)
{
    const auto tamanho = static_cast<std::size_t>(Tamanho);
    constexpr std::size_t MaiorTexto = 256;
    char limpos[MaiorTexto];
    bool aparavel[MaiorTexto];
    std::size_t n = 0;
    bool latin1 = Texto.size() <= MaiorTexto;
    for (std::size_t i = 0; latin1 && i < Texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(Texto[i]);
        if (c < 0x80) {
            limpos[n] = limpoAscii[c];
            aparavel[n++] = c <= 0x20;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < Texto.size()
                   && (static_cast<unsigned char>(Texto[i + 1]) & 0xC0) == 0x80) {
            const unsigned ponto = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(Texto[++i]) & 0x3Fu);
            limpos[n] = limpoLatin1[ponto - 0x80];
            aparavel[n++] = false;
        } else {
            latin1 = false;
        }
    }
    if (latin1) {
        ajustarLimpos(limpos, aparavel, n, tamanho, AlinharEsquerda, enchimento, Destino);
        return;
    }
    const QString r = FormatarCampo(QString::fromUtf8(Texto.data(), static_cast<qsizetype>(Texto.size())), Tamanho,
                                    AlinharEsquerda, QLatin1Char(Preenchimento));
    for (int i = 0; i < Tamanho; ++i)
        Destino[i] = static_cast<char>(r.at(i).unicode()); // the fitter leaves only ASCII
}

} // namespace

void AjustarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento, char* Destino)
{
    if (Tamanho <= 0)
        return;
    const unsigned char classes = classesDe(Texto);
    const auto c0 = static_cast<unsigned char>(Preenchimento);
    const bool letraOuDigito = (c0 >= '0' && c0 <= '9') || (c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z');
    const char enchimento = letraOuDigito ? limpoAscii[c0] : ' ';
    const auto tamanho = static_cast<std::size_t>(Tamanho);
    if (classes < ForaDoAscii) {
        // ASCII: upper-case, trim, clean and fit as FormatarCampo does, without leaving the bytes.
        std::size_t inicio = 0;
        std::size_t fim = Texto.size();
        while (inicio < fim && static_cast<unsigned char>(Texto[inicio]) <= 0x20)
            ++inicio;
        while (fim > inicio && static_cast<unsigned char>(Texto[fim - 1]) <= 0x20)
            --fim;
        const std::size_t tomados = std::min(fim - inicio, tamanho);
        const std::size_t faltam = tamanho - tomados;
        const char* origem = Texto.data() + (AlinharEsquerda ? inicio : fim - tomados);
        char* texto = Destino + (AlinharEsquerda ? 0 : faltam);
        if (classes == 0) {
            bytes::copiarCurto(texto, origem, tomados);   // already clean: capitals, digits, signs, blanks
        } else {
            for (std::size_t i = 0; i < tomados; ++i)
                texto[i] = limpoAscii[static_cast<unsigned char>(origem[i])];
        }
        bytes::encherCurto(AlinharEsquerda ? Destino + tomados : Destino, faltam, enchimento);
        return;
    }
    ajustarNaoAscii(Texto, Tamanho, AlinharEsquerda, Preenchimento, enchimento, Destino);
}

QString FormatarMascara(const QString& Mascara, const QString& Texto)
{
    // Split "body;save;blank" at the unescaped semicolons.
    QStringList partes{QString()};
    for (qsizetype i = 0; i < Mascara.size(); ++i) {
        const QChar c = Mascara.at(i);
        if (c == QLatin1Char('\\') && i + 1 < Mascara.size()) {
            partes.last() += c;
            partes.last() += Mascara.at(++i);
        } else if (c == QLatin1Char(';') && partes.size() < 3) {
            partes << QString();
        } else {
            partes.last() += c;
        }
    }
    const bool guardaLiterais = partes.size() < 2 || !partes.at(1).startsWith(QLatin1Char('0'));
    const QChar vazio = partes.size() >= 3 && !partes.at(2).isEmpty() ? partes.at(2).at(0) : QLatin1Char('_');

    struct Elemento {
        bool posicao;
        QChar literal;
        int caixa; // 0 unchanged, 1 upper, -1 lower
    };
    QVector<Elemento> elementos;
    bool preencheDaDireita = false;
    int caixa = 0;
    const QString& corpo = partes.at(0);
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        if (c == QLatin1Char('!')) {
            preencheDaDireita = true;
        } else if (c == QLatin1Char('<') && i + 1 < corpo.size() && corpo.at(i + 1) == QLatin1Char('>')) {
            caixa = 0;
            ++i;
        } else if (c == QLatin1Char('>')) {
            caixa = 1;
        } else if (c == QLatin1Char('<')) {
            caixa = -1;
        } else if (c == QLatin1Char('\\') && i + 1 < corpo.size()) {
            elementos.push_back({false, corpo.at(++i), 0});
        } else if (QStringLiteral("#09AaCcLl").contains(c)) {
            elementos.push_back({true, QChar(), caixa});
        } else if (c == QLatin1Char('_')) {
            elementos.push_back({false, QLatin1Char(' '), 0});
        } else {
            elementos.push_back({false, c, 0});
        }
    }

    // The characters that go into the positions, one per element when the text carries literals.
    const qsizetype vagas = guardaLiterais
        ? elementos.size()
        : std::count_if(elementos.cbegin(), elementos.cend(), [](const Elemento& e) { return e.posicao; });
    QString fonte = Texto;
    if (fonte.size() > vagas)
        fonte = preencheDaDireita ? fonte.right(vagas) : fonte.left(vagas);
    QVector<QChar> colocar(vagas, QChar());
    const qsizetype deslocamento = preencheDaDireita ? vagas - fonte.size() : 0;
    for (qsizetype i = 0; i < fonte.size(); ++i)
        colocar[deslocamento + i] = fonte.at(i);

    QString r;
    qsizetype k = 0;
    for (const Elemento& e : elementos) {
        if (!e.posicao) {
            r += e.literal;
            if (guardaLiterais)
                ++k;
            continue;
        }
        QChar c = colocar.value(k++);
        if (c.isNull() || c == QLatin1Char(' '))
            c = vazio;
        else if (e.caixa > 0)
            c = c.toUpper();
        else if (e.caixa < 0)
            c = c.toLower();
        r += c;
    }
    return r;
}

QString RemoverZerosEsquerda(const QString& Texto)
{
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar c = Texto.at(i);
        if (c == QLatin1Char('-') || (c >= QLatin1Char('1') && c <= QLatin1Char('9')))
            return Texto.mid(i);
    }
    return {};
}

QString Modulo10(const QString& Valor)
{
    return QString::number(digitoModulo10(somaModulo10(Valor)));
}

QString Modulo11(const QString& Valor, int Base, bool Resto)
{
    const int resto = somaModulo11(Valor, Base) % 11;
    return QString::number(Resto ? resto : digitoModulo11(resto));
}

QString Modulo11Base9(const QString& Valor)
{
    return Modulo11(Valor, 9, false);
}

QString Modulo11Variante(const QString& Valor, int Base, bool Resto)
{
    const int resto = somaModulo11(Valor, Base) % 11;
    return QString::number(Resto ? resto : digitoVariante(resto));
}

QString Modulo10Pesos1973(const QString& Valor)
{
    return QString::number(restoPesos1973(Valor));
}

QString DigitoGeralCodigoBarra(const QString& Digitos43)
{
    return QString::number(somas::digitoGeral(static_cast<unsigned>(somaModulo11(Digitos43, 9))));
}

int Modulo10Digito(std::string_view Valor)
{
    return digitoModulo10(somaModulo10(Valor));
}

int Modulo11Resto(std::string_view Valor, int Base)
{
    return somaModulo11(Valor, Base) % 11;
}

int Modulo11Digito(std::string_view Valor, int Base)
{
    return digitoModulo11(Modulo11Resto(Valor, Base));
}

int Modulo11VarianteDigito(std::string_view Valor, int Base)
{
    return digitoVariante(Modulo11Resto(Valor, Base));
}

int Modulo10Pesos1973Resto(std::string_view Valor)
{
    return restoPesos1973(Valor);
}

int DigitoGeral(std::string_view Digitos43)
{
    return somas::digitoGeral(static_cast<unsigned>(somaModulo11(Digitos43, 9)));
}

void ErroNaoDigito(std::string_view Texto, std::size_t Posicao)
{
    // Back to the first byte of the character, then the character whole.
    std::size_t inicio = Posicao;
    while (inicio > 0 && (static_cast<unsigned char>(Texto[inicio]) & 0xC0) == 0x80)
        --inicio;
    std::size_t fim = inicio + 1;
    while (fim < Texto.size() && (static_cast<unsigned char>(Texto[fim]) & 0xC0) == 0x80)
        ++fim;
    const QString caractere = QString::fromUtf8(Texto.data() + inicio, static_cast<qsizetype>(fim - inicio));
    naoDigito(caractere.isEmpty() ? QChar() : caractere.at(0));
}

QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    long double soma = 0;
    for (const QString* valor : {&Valor1, &Valor2, &Valor3}) {
        bool ok = false;
        const double numero = local.toDouble(Aparar(*valor), &ok);
        if (!ok)
            throw ErroConversao(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(*valor));
        soma += numero;
    }
    return local.toString(static_cast<double>(soma), 'g', 15);
}

} // namespace kavro
