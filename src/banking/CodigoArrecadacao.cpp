/*
 * Checks collection bar codes, converts them to and from the typable line, and extracts their
 * amount and date. Text is first reduced to a fixed array of digits, and the value identifier in
 * the code then selects one modulus for both the general digit and the block digits. The
 * conversions return nothing unless the check digits agree; the amount and date functions read
 * their positions without checking the code, so validate it beforehand where that matters.
 */
#include "banking/CodigoArrecadacao.h"

#include "platform/core/CheckDigits.h"

namespace kavro::banking {
namespace {

// The digits of a text as Latin-1 bytes; false on any other character.
template <std::size_t N>
bool digitosArrecadacao(QStringView texto, std::array<char, N>& saida)
{
    // The exact length is required before any indexing; on a false result saida may be partly
    // filled and must not be used.
    if (static_cast<std::size_t>(texto.size()) != N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const char16_t c = texto[static_cast<qsizetype>(i)].unicode();
        // Compares with the ASCII range, not isDigit, so digits of other scripts are refused and
        // the cast to char loses nothing.
        if (c < u'0' || c > u'9')
            return false;
        saida[i] = static_cast<char>(c);
    }
    return true;
}

int digitoArrecadacao(std::string_view digitos, int modulo)
{
    if (modulo == 10)
        return Modulo10Digito(digitos);
    if (modulo == 11)
        return Modulo11Digito(digitos, 9);
    return -1;
}

// The general digit over the code's bytes; -1 when the code's prefix is not a collection's.
int digitoGeralBytes(const std::array<char, 44>& codigo)
{
    // Index 2 is position 3 of the code. A code starting 816 gives modulus 10, one starting 818
    // gives 11, and one starting 716 gives 0 because of its first digit.
    const int modulo = codigo[0] == '8' ? ModuloArrecadacao(QChar(codigo[2])) : 0;
    if (modulo == 0)
        return -1;
    std::array<char, 43> outros{};
    // Index 3 is the general digit itself and is left out: indexes 0 to 2 stay in place and 4 to
    // 43 move down by one, filling the 43 places.
    for (std::size_t i = 0, j = 0; i < 44; ++i)
        if (i != 3)
            outros[j++] = codigo[i];
    return digitoArrecadacao(std::string_view(outros.data(), outros.size()), modulo);
}

} // namespace

int ModuloArrecadacao(QChar IdentificadorValor)
{
    switch (IdentificadorValor.unicode()) {
    case u'6':
    case u'7':
        return 10;
    case u'8':
    case u'9':
        return 11;
    default:
        return 0;
    }
}

int DigitoArrecadacao(QStringView Digitos, int Modulo)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(Digitos.size()));
    for (const QChar c : Digitos) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return -1;
        bytes += static_cast<char>(c.unicode());
    }
    return digitoArrecadacao(bytes, Modulo);
}

int DigitoGeralArrecadacao(QStringView Codigo)
{
    std::array<char, 44> codigo{};
    return digitosArrecadacao(Codigo, codigo) ? digitoGeralBytes(codigo) : -1;
}

bool CodigoArrecadacaoValido(QStringView Codigo)
{
    std::array<char, 44> codigo{};
    if (!digitosArrecadacao(Codigo, codigo))
        return false;
    const int digito = digitoGeralBytes(codigo);
    // A digit of -1 marks a code that is not a collection's, and is refused before the comparison.
    return digito >= 0 && digito == codigo[3] - '0';
}

std::optional<std::array<QString, 4>> LinhaDoCodigoArrecadacao(QStringView Codigo)
{
    std::array<char, 44> codigo{};
    if (!digitosArrecadacao(Codigo, codigo))
        return std::nullopt;
    const int geral = digitoGeralBytes(codigo);
    if (geral < 0 || geral != codigo[3] - '0')
        return std::nullopt;
    // Cannot be 0 here, since geral would have been -1; the block digits below therefore always
    // have a valid modulus.
    const int modulo = ModuloArrecadacao(QChar(codigo[2]));
    std::array<QString, 4> blocos;
    for (std::size_t b = 0; b < 4; ++b) {
        // Block b starts at b * 11: for b = 1 it takes indexes 11 to 21, positions 12 to 22, and
        // its digit goes to the twelfth place.
        const std::string_view onze(codigo.data() + b * 11, 11);
        std::array<char, 12> bloco{};
        std::copy(onze.begin(), onze.end(), bloco.begin());
        bloco[11] = static_cast<char>('0' + digitoArrecadacao(onze, modulo));
        blocos[b] = QString::fromLatin1(bloco.data(), 12);
    }
    return blocos;
}

std::optional<QString> CodigoDaLinhaArrecadacao(QStringView Linha)
{
    std::array<char, 48> linha{};
    std::size_t n = 0;
    for (const QChar c : Linha) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'-')
            continue;
        // The size test comes before the write, so a 49th digit is refused instead of running past
        // the array.
        if (u < u'0' || u > u'9' || n == linha.size())
            return std::nullopt;
        linha[n++] = static_cast<char>(u);
    }
    if (n != linha.size())
        return std::nullopt;
    std::array<char, 44> codigo{};
    // Drops each block's digit: the source advances by 12 and the target by 11, so line indexes
    // 11, 23, 35 and 47 are not copied.
    for (std::size_t b = 0; b < 4; ++b)
        std::copy_n(linha.data() + b * 12, 11, codigo.data() + b * 11);
    const int modulo = codigo[0] == '8' ? ModuloArrecadacao(QChar(codigo[2])) : 0;
    if (modulo == 0)
        return std::nullopt;
    for (std::size_t b = 0; b < 4; ++b)
        if (digitoArrecadacao(std::string_view(linha.data() + b * 12, 11), modulo) != linha[b * 12 + 11] - '0')
            return std::nullopt;
    // Checked after the blocks, on the rebuilt code, because the general digit covers digits from
    // all four.
    if (digitoGeralBytes(codigo) != codigo[3] - '0')
        return std::nullopt;
    return QString::fromLatin1(codigo.data(), 44);
}

double ValorArrecadacao(QStringView Codigo)
{
    bool ok = false;
    const qlonglong centavos = Codigo.mid(4, 11).toLongLong(&ok);
    // The eleven digits are cents: "00000012345" gives 123.45. mid shortens its result on a short
    // text, so the size test rejects an amount cut off before position 15.
    return ok && Codigo.size() >= 15 ? static_cast<double>(centavos) / 100.0 : 0.0;
}

QDate DataArrecadacao(QStringView Codigo)
{
    // Offset 23 is position 24 for segment 6, and 19 is position 20 for the others. A code too
    // short for eight characters from there gives a null date below.
    const qsizetype inicio = Codigo.size() > 1 && Codigo[1] == u'6' ? 23 : 19;
    const QStringView texto = Codigo.mid(inicio, 8);
    if (texto.size() != 8)
        return {};
    for (const QChar c : texto)
        if (!c.isDigit())
            return {};
    const QDate data(texto.left(4).toInt(), texto.mid(4, 2).toInt(), texto.mid(6, 2).toInt());
    return data.isValid() ? data : QDate();
}

} // namespace kavro::banking
