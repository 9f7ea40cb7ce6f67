#include "banking/gbCobranca.h"

#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "platform/core/SomasDigitos.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>


namespace kavro::banking {

namespace {

// The account's bank code fitted to three characters ("000" without a code).
struct CodigoBanco {
    char digitos[3];
    std::string_view texto() const { return {digitos, 3}; }
    QString paraQString() const { return QString::fromLatin1(digitos, 3); }
};

bool somenteDigitos(std::string_view texto);

CodigoBanco tresDigitos(std::string_view codigo)
{
    CodigoBanco r;
    if (codigo.size() == 3 && somenteDigitos(codigo)) {
        // a code kept as its three digits, as it fits already (copied whole: the comparisons
        // that follow read its bytes in the widths this copy writes them)
        std::memcpy(r.digitos, codigo.data(), 3);
        return r;
    }
    AjustarCampo(codigo, 3, false, '0', r.digitos);
    return r;
}

// The bank number that the title operations show in messages and write into the bar code.
CodigoBanco numeroBancoTitulo(const CodigoBanco& codigo)
{
    return codigo.texto() == "229" ? CodigoBanco{{'2', '3', '7'}} : codigo;
}

const TgbRegraBanco& regraOuErro(const CodigoBanco& codigo, const CodigoBanco& numero, const char* mensagem)
{
    const TgbRegraBanco* regra = RegraBanco(codigo.texto());
    if (!regra)
        throw kavro::Error(mensagens::texto(mensagem).arg(numero.paraQString()));
    return *regra;
}

template <class F>
auto executar(const CodigoBanco& numero, F&& operacao)
{
    try {
        return operacao();
    } catch (const TgbRegraBanco::OperacaoIndisponivel& e) {
        throw kavro::Error(TgbRegraBanco::MensagemIndisponivel(e.operacao, numero.paraQString()));
    }
}

bool somenteDigitos(std::string_view texto)
{
    return soDigitosAscii(texto);
}

QString valorEmReais(const Currency& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDouble(), 'f', 2);
}

// The fields of the account, the beneficiary and the title that Assign carries over.
constexpr std::uint32_t bits(std::initializer_list<int> campos)
{
    std::uint32_t r = 0;
    for (const int c : campos)
        r |= 1u << c;
    return r;
}

constexpr std::uint32_t CamposCopiadosConta = bits({
    TgbContaBancaria::cCodigoAgencia, TgbContaBancaria::cDigitoAgencia, TgbContaBancaria::cPostoAgencia,
    TgbContaBancaria::cNumeroConta, TgbContaBancaria::cDigitoConta, TgbContaBancaria::cNomeCliente,
    TgbContaBancaria::cTipoConta, TgbContaBancaria::cUsoBanco, TgbContaBancaria::cTipoContrato,
    TgbContaBancaria::cNumeroContrato, TgbContaBancaria::cDigitoContrato,
});
constexpr std::uint32_t CamposCopiadosPessoa = bits({
    TgbPessoa::cNumeroCPFCGC, TgbPessoa::cNome, TgbPessoa::cRazaoSocial, TgbPessoa::cEnderecoCedente,
});
constexpr std::uint32_t CamposCopiadosCedente = CamposCopiadosPessoa | bits({
    TgbPessoa::cCodigoConvenio, TgbPessoa::cCodigoCedente, TgbPessoa::cDigitoCodigoCedente,
    TgbPessoa::cLinhaDigitavelRecibPagador,
});
constexpr std::uint32_t CamposCopiadosTitulo = bits({
    TgbTitulo::cOcorrenciaOriginal, TgbTitulo::cMotivoRejeicaoComando, TgbTitulo::cLocalPagamento,
    TgbTitulo::cSeuNumero, TgbTitulo::cNossoNumero, TgbTitulo::cNumeroDocumento, TgbTitulo::cCarteira,
    TgbTitulo::cParcela, TgbTitulo::cInstrucoes,
});

// Instruction lines in one field: each line followed by a byte that UTF-8 never holds.
constexpr char FimDeInstrucao = '\xFF';

// The 54 characters of the digitable line of a 44-character code (ASCII or UTF-16 units); the three
// field digits through Modulo10, which fails on a non-digit in their fields.
template <std::size_t N>
int modulo10Campo(const char* campo)
{
    int invalidos = 0;
    const unsigned soma = somas::modulo10(campo, somas::Fixo<N>{}, invalidos);
    if (invalidos < 0) // names the character that is not a digit
        return Modulo10Digito(std::string_view(campo, N));
    return somas::digitoModulo10(soma);
}

template <std::size_t N>
int modulo10Campo(const char16_t* campo)
{
    return Modulo10(QString(reinterpret_cast<const QChar*>(campo), N)).toInt();
}

template <class Ch>
void montarLinha(const Ch* c, Ch* linha)
{
    Ch campo1[10], campo2[11], campo3[11];
    std::copy(c, c + 4, campo1);
    std::copy(c + 19, c + 24, campo1 + 4);
    campo1[9] = static_cast<Ch>('0' + modulo10Campo<9>(campo1));
    std::copy(c + 24, c + 34, campo2);
    campo2[10] = static_cast<Ch>('0' + modulo10Campo<10>(campo2));
    std::copy(c + 34, c + 44, campo3);
    campo3[10] = static_cast<Ch>('0' + modulo10Campo<10>(campo3));

    Ch* p = linha;
    const auto copiar = [&p](const Ch* de, int n) { p = std::copy(de, de + n, p); };
    copiar(campo1, 5);
    *p++ = '.';
    copiar(campo1 + 5, 5);
    *p++ = ' ';
    copiar(campo2, 5);
    *p++ = '.';
    copiar(campo2 + 5, 6);
    *p++ = ' ';
    copiar(campo3, 5);
    *p++ = '.';
    copiar(campo3 + 5, 6);
    *p++ = ' ';
    *p++ = c[4];
    *p++ = ' ';
    copiar(c + 5, 14);
}

constexpr int TamanhoLinha = 54;

using somas::mascaraBytes;
using somas::palavra;

// The modulo-10 terms of the chosen characters of the eight at p (bit i: character i), doubled where
// Dobra says; a chosen character that is not a digit marks `ruins`.
template <unsigned Escolhidos, unsigned Dobra>
unsigned termos10(const char* p, std::uint64_t& ruins)
{
    constexpr std::uint64_t escolhidos = mascaraBytes(Escolhidos);
    constexpr std::uint64_t dobra = mascaraBytes(Dobra);
    return somas::termos10Palavra(somas::valoresPalavra(palavra(p), escolhidos, ruins), dobra);
}

// Eight bytes from `de` widened to eight UTF-16 units at `em`.
using Bytes8 = unsigned char __attribute__((vector_size(8)));
using Unidades8 = char16_t __attribute__((vector_size(16)));

void alargar8(char16_t* em, const char* de)
{
    Bytes8 bytes;
    std::memcpy(&bytes, de, sizeof bytes);
    const Unidades8 unidades = __builtin_convertvector(bytes, Unidades8);
    std::memcpy(em, &unidades, sizeof unidades);
}

// A word whose byte i is the i-th character (as somas::palavra reads them) written to p.
void guardarPalavra(char* p, std::uint64_t v) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// The code's 48-byte buffer as six words (byte i of word k: character 8k + i).
struct PalavrasCodigo {
    std::uint64_t w[6];

    // The eight characters from `de`, taken from the words.
    template <int De>
    std::uint64_t em() const noexcept
    {
        static_assert(De >= 0 && De / 8 + (De % 8 == 0 ? 0 : 1) < 6);
        if constexpr (De % 8 == 0)
            return w[De / 8];
        else
            return (w[De / 8] >> (8 * (De % 8))) | (w[De / 8 + 1] << (64 - 8 * (De % 8)));
    }
    template <int De>
    std::uint64_t byte() const noexcept
    {
        return (w[De / 8] >> (8 * (De % 8))) & 0xFF;
    }
};

template <unsigned Escolhidos, unsigned Dobra>
unsigned termos10(std::uint64_t oito, std::uint64_t& ruins)
{
    constexpr std::uint64_t escolhidos = mascaraBytes(Escolhidos);
    constexpr std::uint64_t dobra = mascaraBytes(Dobra);
    return somas::termos10Palavra(somas::valoresPalavra(oito, escolhidos, ruins), dobra);
}

// The line of a code of ASCII characters in its 48-byte buffer, as bytes or as UTF-16 units, its
// field sums eight digits at a time. A non-digit in a field leaves it to montarLinha, which names it.
// The bytes are read as the six words the code is written in and the line is written in words, so
// that no read waits for writes of other widths still on their way to memory.
template <class Ch>
void montarLinhaAscii(const char* c, Ch* linha)
{
    std::uint64_t ruins = 0;
    const auto digito = [](unsigned soma) { return static_cast<Ch>('0' + somas::digitoModulo10(soma)); };
    if constexpr (std::is_same_v<Ch, char>) {
        PalavrasCodigo p;
        for (int k = 0; k < 6; ++k)
            p.w[k] = palavra(c + 8 * k);
        // 1-4 and 20-24, 25-34, 35-44; each field's rightmost digit doubled
        const unsigned campo1 = termos10<0x0F, 0x05>(p.em<0>(), ruins) + termos10<0xF8, 0xA8>(p.em<16>(), ruins);
        const unsigned campo2 = termos10<0xFF, 0xAA>(p.em<24>(), ruins) + termos10<0x03, 0x02>(p.em<32>(), ruins);
        const unsigned campo3 = termos10<0xFF, 0xAA>(p.em<34>(), ruins) + termos10<0xC0, 0x80>(p.em<36>(), ruins);
        if (ruins) {
            montarLinha(c, linha);
            return;
        }
        const auto d = [&](unsigned soma) { return static_cast<std::uint64_t>(static_cast<unsigned char>(digito(soma))); };
        constexpr std::uint64_t ponto = '.', branco = ' ';
        constexpr std::uint64_t bytes4 = 0xFFFFFFFFULL, bytes5 = 0xFFFFFFFFFFULL;
        // the code's places from 1: 1-4 20 . 21-24 dv, 25-29 . 30-34 dv, 35-39 . 40-44 dv, 5, 6-19
        guardarPalavra(linha, (p.em<0>() & bytes4) | p.byte<19>() << 32 | ponto << 40 | (p.em<20>() & 0xFFFF) << 48);
        guardarPalavra(linha + 8, (p.em<22>() & 0xFFFF) | d(campo1) << 16 | branco << 24 | (p.em<24>() & bytes4) << 32);
        guardarPalavra(linha + 16, p.byte<28>() | ponto << 8 | (p.em<29>() & bytes5) << 16 | d(campo2) << 56);
        guardarPalavra(linha + 24, branco | (p.em<34>() & bytes5) << 8 | ponto << 48 | p.byte<39>() << 56);
        guardarPalavra(linha + 32, (p.em<40>() & bytes4) | d(campo3) << 32 | branco << 40 | p.byte<4>() << 48 | branco << 56);
        guardarPalavra(linha + 40, p.em<5>());
        guardarPalavra(linha + 46, p.em<11>());
    } else {
        const unsigned campo1 = termos10<0x0F, 0x05>(c, ruins) + termos10<0xF8, 0xA8>(c + 16, ruins);
        const unsigned campo2 = termos10<0xFF, 0xAA>(c + 24, ruins) + termos10<0x03, 0x02>(c + 32, ruins);
        const unsigned campo3 = termos10<0xFF, 0xAA>(c + 34, ruins) + termos10<0xC0, 0x80>(c + 36, ruins);
        if (ruins) {
            char bytes[TamanhoLinha];
            montarLinha(c, bytes);
            std::copy(std::begin(bytes), std::end(bytes), linha);
            return;
        }
        // the same places, each run written eight units wide and its excess by what follows
        alargar8(linha, c);
        linha[4] = static_cast<Ch>(c[19]);
        linha[5] = '.';
        alargar8(linha + 6, c + 20);
        linha[10] = digito(campo1);
        linha[11] = ' ';
        alargar8(linha + 12, c + 24);
        linha[17] = '.';
        alargar8(linha + 18, c + 29);
        linha[23] = digito(campo2);
        linha[24] = ' ';
        alargar8(linha + 25, c + 34);
        linha[30] = '.';
        alargar8(linha + 31, c + 39);
        linha[36] = digito(campo3);
        linha[37] = ' ';
        linha[38] = static_cast<Ch>(c[4]);
        linha[39] = ' ';
        alargar8(linha + 40, c + 5);
        alargar8(linha + 46, c + 11);
    }
}

// A line as printed, and the places of its 47 digits.
constexpr char16_t LinhaModelo[] = u"00000.00000 00000.000000 00000.000000 0 00000000000000";
static_assert(std::size(LinhaModelo) == TamanhoLinha + 1);
constexpr unsigned char PosicoesDigitosLinha[47] = {
    0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26, 27,
    28, 29, 31, 32, 33, 34, 35, 36, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
static_assert([] {
    int k = 0;
    for (int pos = 0; pos < TamanhoLinha; ++pos)
        if (LinhaModelo[pos] == u'0' && PosicoesDigitosLinha[k++] != pos)
            return false;
    return k == 47;
}());


// What each of the 47 digits of a line is in the checks: its place in the bar code, whose general
// digit weighs it.
struct PapelDigito {
    int posicaoCodigo; // 1..44 in the bar code; 0: a field's check digit, not in the code
    unsigned peso11;   // weight in the general digit (0 for that digit itself)
};

constexpr PapelDigito papel(std::size_t k)
{
    PapelDigito p{0, 0};
    if (k <= 8)
        p.posicaoCodigo = static_cast<int>(k < 4 ? k + 1 : 20 + (k - 4));
    else if (k >= 10 && k <= 19)
        p.posicaoCodigo = static_cast<int>(25 + (k - 10));
    else if (k >= 21 && k <= 30)
        p.posicaoCodigo = static_cast<int>(35 + (k - 21));
    else if (k == 32)
        p.posicaoCodigo = 5;
    else if (k >= 33 && k <= 46)
        p.posicaoCodigo = static_cast<int>(6 + (k - 33));
    // The 43 digits of the general digit are the code without position 5, weighed from the right.
    if (p.posicaoCodigo >= 6)
        p.peso11 = somas::pesoBase9(static_cast<std::size_t>(44 - p.posicaoCodigo));
    else if (p.posicaoCodigo >= 1 && p.posicaoCodigo <= 4)
        p.peso11 = somas::pesoBase9(static_cast<std::size_t>(43 - p.posicaoCodigo));
    return p;
}

// The printed line read in seven vectors of eight UTF-16 units (the last one from 46, its first two
// units already read), in lanes of 16 bits (the compiler's vector types: SSE2 or NEON where there is
// one, plain code elsewhere). Each lane less its place's base ('0' at a digit's place, the blank or
// dot at a separator's) must lie in 0..9 at a digit's place and be 0 at a separator's. The modulo-10
// term of a digit is its weight (1 or 2) times the digit, less 9 when a doubled digit is 5 or more;
// a field's check digit counts with weight 1, so a field is right when its sum ends in 0. Fields 1
// and 2 share one sum (field 2 times 128, above field 1's largest, 90); field 3 has its own. Every
// lane of a line of digits stays below 2^15.
using Lanes16 = std::int16_t __attribute__((vector_size(16)));
constexpr int VetoresLinha = 7;
constexpr int InicioVetor[VetoresLinha] = {0, 8, 16, 24, 32, 40, 46};
constexpr int UltimoVetorCampos12 = 2; // vectors 0-2 hold fields 1 and 2, vectors 3-4 field 3
constexpr int UltimoVetorCampo3 = 4;

struct TabelasLinha {
    std::int16_t base[VetoresLinha][8];
    std::int16_t faixa[VetoresLinha][8];  // 9 at a digit's place, 0 at a separator's
    std::int16_t peso10[VetoresLinha][8]; // field weight times the field's scale
    std::int16_t nove[VetoresLinha][8];   // 9 times the scale at a doubled digit
    std::int16_t peso11[VetoresLinha][8]; // weight in the general digit
};

constexpr TabelasLinha tabelasLinha = [] {
    constexpr int FimCampo[3] = {10, 23, 36}; // the fields' check digits
    bool digito[TamanhoLinha] = {};
    int campoDe[TamanhoLinha] = {};
    bool dobra[TamanhoLinha] = {};
    unsigned peso[TamanhoLinha] = {};
    for (std::size_t k = 0; k < 47; ++k) {
        const int pos = PosicoesDigitosLinha[k];
        digito[pos] = true;
        peso[pos] = papel(k).peso11;
    }
    for (int f = 0; f < 3; ++f) {
        campoDe[FimCampo[f]] = f + 1;
        // from the check digit leftwards: the first digit met doubled, then every other one
        bool dobrado = true;
        for (int pos = FimCampo[f] - 1, n = 0; n < (f == 0 ? 9 : 10); --pos) {
            if (!digito[pos])
                continue;
            campoDe[pos] = f + 1;
            dobra[pos] = dobrado;
            dobrado = !dobrado;
            ++n;
        }
    }
    TabelasLinha t{};
    for (int v = 0; v < VetoresLinha; ++v) {
        for (int i = 0; i < 8; ++i) {
            const int pos = InicioVetor[v] + i;
            t.base[v][i] = static_cast<std::int16_t>(LinhaModelo[pos]);
            t.faixa[v][i] = digito[pos] ? 9 : 0;
            if (v == VetoresLinha - 1 && pos < InicioVetor[v - 1] + 8)
                continue; // counted in the vector before
            const int escala = campoDe[pos] == 2 ? 128 : 1;
            t.peso10[v][i] = static_cast<std::int16_t>(campoDe[pos] == 0 ? 0 : (dobra[pos] ? 2 : 1) * escala);
            t.nove[v][i] = static_cast<std::int16_t>(dobra[pos] ? 9 * escala : 0);
            t.peso11[v][i] = static_cast<std::int16_t>(peso[pos]);
        }
    }
    return t;
}();

// Each field's places in the vectors that add into its sum.
static_assert([] {
    for (int v = 0; v < VetoresLinha; ++v)
        for (int i = 0; i < 8; ++i)
            if (tabelasLinha.peso10[v][i] != 0
                && (v > UltimoVetorCampo3 || (v <= UltimoVetorCampos12) != (InicioVetor[v] + i < 24)))
                return false;
    return true;
}());

Lanes16 carregar(const void* p)
{
    Lanes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sum of the lanes, each and the sum below 2^16.
unsigned somarLanes(Lanes16 v)
{
    std::uint64_t metades[2];
    std::memcpy(metades, &v, sizeof metades);
    return static_cast<unsigned>(((metades[0] + metades[1]) * 0x0001000100010001ULL) >> 48);
}

// The general digit over the 44 characters of a code of digits, position 5 left out: the code in
// its six words (the last holding four characters), each digit times its weight.
constexpr auto PesosCodigo = [] {
    std::array<std::array<std::int16_t, 8>, 6> t{};
    for (int v = 0; v < 6; ++v) {
        for (int i = 0; i < 8; ++i) {
            const int pos = 8 * v + i;
            if (pos >= 44)
                continue; // past the code
            // the 43 other digits weighed from the right
            const unsigned peso = pos < 4 ? somas::pesoBase9(42 - pos) : pos == 4 ? 0 : somas::pesoBase9(43 - pos);
            t[v][i] = static_cast<std::int16_t>(peso);
        }
    }
    return t;
}();

int digitoGeralDoCodigo(const PalavrasCodigo& codigo)
{
    Lanes16 soma{};
    for (int v = 0; v < 6; ++v) {
        std::uint64_t emOrdem = codigo.w[v];
        if constexpr (std::endian::native == std::endian::big)
            emOrdem = __builtin_bswap64(emOrdem);
        Bytes8 bytes;
        std::memcpy(&bytes, &emOrdem, sizeof bytes);
        soma += (__builtin_convertvector(bytes, Lanes16) - '0') * carregar(PesosCodigo[v].data());
    }
    return somas::digitoGeral(somarLanes(soma));
}

// The n digits of v (below 10^n, n up to 8) as characters, the first in the lowest byte.
template <int N>
std::uint64_t digitosEmPalavra(std::uint64_t v) noexcept
{
    static_assert(N > 0 && N <= 8);
    std::uint64_t r = 0;
    for (int i = 0; i < N; ++i, v /= 10)
        r = r << 8 | ('0' + v % 10);
    return r;
}

bool algumaNegativa(Lanes16 v)
{
    std::uint64_t metades[2];
    std::memcpy(metades, &v, sizeof metades);
    return ((metades[0] | metades[1]) & 0x8000800080008000ULL) != 0;
}

struct SomasLinha {
    Lanes16 ruins{}; // a negative lane: a place out of its range
    Lanes16 campos12{};
    Lanes16 campo3{};
    Lanes16 geral{};
};

template <int V>
void somarVetor(const char16_t* l, SomasLinha& s)
{
    const Lanes16 d = carregar(l + InicioVetor[V]) - carregar(tabelasLinha.base[V]);
    s.ruins |= d | (carregar(tabelasLinha.faixa[V]) - d);
    s.geral += d * carregar(tabelasLinha.peso11[V]);
    if constexpr (V <= UltimoVetorCampo3) {
        const Lanes16 termos =
            d * carregar(tabelasLinha.peso10[V]) - (reinterpret_cast<Lanes16>(d > 4) & carregar(tabelasLinha.nove[V]));
        if constexpr (V <= UltimoVetorCampos12)
            s.campos12 += termos;
        else
            s.campo3 += termos;
    }
}

template <int... V>
bool conferirLinhaImpressa(const char16_t* l, std::integer_sequence<int, V...>)
{
    SomasLinha s;
    (somarVetor<V>(l, s), ...);
    if (algumaNegativa(s.ruins))
        return false;
    const unsigned campos12 = somarLanes(s.campos12);
    return campos12 % 128 % 10 == 0 && campos12 / 128 % 10 == 0 && somarLanes(s.campo3) % 10 == 0
        && somas::digitoGeral(somarLanes(s.geral)) == static_cast<int>(l[38]) - '0';
}

// The checks of a line as printed: every place a digit or its separator, the three field digits and
// the general digit.
bool conferirLinhaImpressa(const char16_t* l)
{
    return conferirLinhaImpressa(l, std::make_integer_sequence<int, VetoresLinha>{});
}

// For each place of the bar code, the digit of the line that goes there.
constexpr auto DigitoDaLinhaNoCodigo = [] {
    std::array<unsigned char, 44> r{};
    for (std::size_t k = 0; k < 47; ++k) {
        if (papel(k).posicaoCodigo > 0)
            r[static_cast<std::size_t>(papel(k).posicaoCodigo - 1)] = static_cast<unsigned char>(k);
    }
    return r;
}();

// The bar code of a printed line of digits (bank and currency, general digit, factor and amount,
// free field), written in runs of eight units narrowed to bytes, what a run writes past its digits
// overwritten by what is written after it. The code's buffer takes the last run's three bytes past 44.
struct Trecho {
    int codigo, linha; // eight units from linha to codigo
    int certos;        // how many of them stay
};
constexpr Trecho TrechosCodigo[] = {{0, 0, 4},   {5, 40, 6},   {11, 46, 8},  {20, 6, 4},  {24, 12, 5},
                                    {29, 18, 5}, {34, 25, 5}, {39, 31, 5}};
constexpr int DigitoGeralNaLinha = 38, Campo1NaLinha = 4; // code places 4 and 19 (from 0), one unit each

static_assert([] {
    int escrito[48] = {}; // the line's place that each byte of the code holds in the end
    for (int& e : escrito)
        e = -1;
    for (const Trecho& t : TrechosCodigo)
        for (int j = 0; j < 8; ++j)
            escrito[t.codigo + j] = j < t.certos ? t.linha + j : -1;
    escrito[4] = DigitoGeralNaLinha;
    escrito[19] = Campo1NaLinha;
    for (std::size_t c = 0; c < 44; ++c)
        if (escrito[c] != PosicoesDigitosLinha[DigitoDaLinhaNoCodigo[c]])
            return false;
    return TrechosCodigo[std::size(TrechosCodigo) - 1].codigo + 8 <= 48;
}());

template <std::size_t... T>
void codigoDaLinhaImpressa(const char16_t* l, char* codigo, std::index_sequence<T...>)
{
    const auto trecho = [&](const Trecho& t) {
        const Bytes8 bytes = __builtin_convertvector(carregar(l + t.linha), Bytes8);
        std::memcpy(codigo + t.codigo, &bytes, sizeof bytes);
    };
    (trecho(TrechosCodigo[T]), ...);
    codigo[4] = static_cast<char>(l[DigitoGeralNaLinha]);
    codigo[19] = static_cast<char>(l[Campo1NaLinha]);
}

void codigoDaLinhaImpressa(const char16_t* l, char* codigo)
{
    codigoDaLinhaImpressa(l, codigo, std::make_index_sequence<std::size(TrechosCodigo)>{});
}

} // namespace

// --- parties -------------------------------------------------------------------------------------

void TgbBanco::SetCodigo(QAnyStringView Value)
{
    std::string utf8;
    acrescentarUtf8(utf8, Value);
    const CodigoBanco codigo = tresDigitos(utf8);
    if (codigo.texto() == "000") {
        tamanho_ = 0;
        return;
    }
    std::memcpy(codigo_, codigo.digitos, 3);
    tamanho_ = 3;
}

QString TgbBanco::Digito() const
{
    return tamanho_ == 0 ? QString() : QString::number(Modulo11Digito(CodigoUtf8(), 9));
}

QString TgbBanco::Nome() const
{
    const CodigoBanco codigo = tresDigitos(CodigoUtf8());
    const TgbRegraBanco& regra = regraOuErro(codigo, codigo, mensagens::BancoIndisponivel);
    return executar(codigo, [&] { return regra.GetNomeBanco(); });
}

void TgbContaBancaria::Assign(const TgbContaBancaria& AContaBancaria)
{
    Banco.Assign(AContaBancaria.Banco);
    textos_.copiar(AContaBancaria.textos_, CamposCopiadosConta);
}

void TgbPessoa::Assign(const TgbPessoa& APessoa)
{
    TipoInscricao = APessoa.TipoInscricao;
    textos_.copiar(APessoa.textos_, CamposCopiadosPessoa);
    Endereco.Assign(APessoa.Endereco);
    ContaBancaria.Assign(APessoa.ContaBancaria);
}

void TgbCedente::Assign(const TgbCedente& ACedente)
{
    TipoInscricao = ACedente.TipoInscricao;
    textos_.copiar(ACedente.textos_, CamposCopiadosCedente);
    Endereco.Assign(ACedente.Endereco);
    ContaBancaria.Assign(ACedente.ContaBancaria);
    Cedente7posicoes = ACedente.Cedente7posicoes;
}

// --- title ---------------------------------------------------------------------------------------

const QString TgbTitulo::LocalPagamentoPadrao = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");

namespace {
const std::string LocalPagamentoPadraoUtf8 = TgbTitulo::LocalPagamentoPadrao.toStdString();
}

QString TgbTitulo::LocalPagamento() const
{
    return localPagamentoPadrao_ ? LocalPagamentoPadrao : textos_.texto(cLocalPagamento);
}

std::string_view TgbTitulo::LocalPagamentoUtf8() const noexcept
{
    return localPagamentoPadrao_ ? std::string_view(LocalPagamentoPadraoUtf8) : textos_.utf8(cLocalPagamento);
}

void TgbTitulo::SetLocalPagamento(QAnyStringView Valor)
{
    localPagamentoPadrao_ = QAnyStringView::equal(Valor, LocalPagamentoPadrao);
    textos_.definir(cLocalPagamento, localPagamentoPadrao_ ? QAnyStringView() : Valor);
}

QStringList TgbTitulo::Instrucoes() const
{
    QStringList linhas;
    std::string_view resto = textos_.utf8(cInstrucoes);
    while (!resto.empty()) {
        const std::size_t fim = resto.find(FimDeInstrucao);
        linhas << QString::fromUtf8(resto.data(), static_cast<qsizetype>(std::min(fim, resto.size())));
        resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
    }
    return linhas;
}

void TgbTitulo::SetInstrucoes(const QStringList& Linhas)
{
    std::string texto;
    for (const QString& linha : Linhas) {
        acrescentarUtf8(texto, linha);
        texto += FimDeInstrucao;
    }
    textos_.definirUtf8(cInstrucoes, texto);
}

void TgbTitulo::Assign(const TgbTitulo& ATitulo)
{
    TipoOcorrencia = ATitulo.TipoOcorrencia;
    textos_.copiar(ATitulo.textos_, CamposCopiadosTitulo);
    localPagamentoPadrao_ = ATitulo.localPagamentoPadrao_;
    Cedente.Assign(ATitulo.Cedente);
    Sacado.Assign(ATitulo.Sacado);
    SacadoAvalista.Assign(ATitulo.SacadoAvalista);
    AceiteDocumento = ATitulo.AceiteDocumento;
    ImprimeComprovanteEntrega = ATitulo.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = ATitulo.ImprimeFichaRegistro;
    EspecieDocumento = ATitulo.EspecieDocumento;
    DataProcessamento = ATitulo.DataProcessamento;
    DataDocumento = ATitulo.DataDocumento;
    DataVencimento = ATitulo.DataVencimento;
    DataOcorrencia = ATitulo.DataOcorrencia;
    DataCredito = ATitulo.DataCredito;
    DataAbatimento = ATitulo.DataAbatimento;
    DataDesconto = ATitulo.DataDesconto;
    DataMoraJuros = ATitulo.DataMoraJuros;
    DataProtesto = ATitulo.DataProtesto;
    DataBaixa = ATitulo.DataBaixa;
    ValorDocumento = ATitulo.ValorDocumento;
    DescontoAbatimento = ATitulo.DescontoAbatimento;
    ValorCobrado = ATitulo.ValorCobrado;
    ValorDespesaCobranca = ATitulo.ValorDespesaCobranca;
    ValorAbatimento = ATitulo.ValorAbatimento;
    ValorDesconto = ATitulo.ValorDesconto;
    ValorMoraJuros = ATitulo.ValorMoraJuros;
    ValorIOF = ATitulo.ValorIOF;
    ValorOutrasDespesas = ATitulo.ValorOutrasDespesas;
    ValorOutrosCreditos = ATitulo.ValorOutrosCreditos;
    EmissaoBoleto = ATitulo.EmissaoBoleto;
    TipoIdentificadorBoleto = ATitulo.TipoIdentificadorBoleto;
    CobrancaRegistrada = ATitulo.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = ATitulo.GeraObsevacaoPadraoVariaveis;
}

QString TgbTitulo::CalcularDigitoNossoNumero() const
{
    const CodigoBanco codigo = tresDigitos(Cedente.ContaBancaria.Banco.CodigoUtf8());
    const CodigoBanco numero = numeroBancoTitulo(codigo);
    const TgbRegraBanco& regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);
    return executar(numero, [&] { return regra.CalcularDigitoNossoNumero(*this); });
}

void TgbTitulo::MontarDigitoNossoNumero(Montagem& ADigito) const
{
    const CodigoBanco codigo = tresDigitos(Cedente.ContaBancaria.Banco.CodigoUtf8());
    const CodigoBanco numero = numeroBancoTitulo(codigo);
    const TgbRegraBanco& regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);
    executar(numero, [&] { regra.MontarDigitoNossoNumero(*this, ADigito); });
}

TgbCobCodBar TgbTitulo::CodigoBarra()
{
    const CodigoBanco codigo = tresDigitos(Cedente.ContaBancaria.Banco.CodigoUtf8());
    const CodigoBanco numero = numeroBancoTitulo(codigo);
    const TgbRegraBanco& regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);

    // A code that a bank cannot read is refused rather than written: no due date, a factor that does
    // not fit four digits, an amount that does not fit ten.
    if (DataVencimento.isNull())
        throw kavro::Error(mensagens::texto(mensagens::VencimentoNaoInformado).arg(numero.paraQString()));
    const int fator = FatorVencimentoNumero(DataVencimento);
    if (fator < 0 || fator > 9999)
        throw kavro::Error(mensagens::texto(mensagens::VencimentoForaDaFaixa)
                               .arg(numero.paraQString(), DataVencimento.toString(QStringLiteral("dd/MM/yyyy")))
                               .arg(fator));
    const std::int64_t centavos = ValorDocumento.roundedCents();
    if (centavos < 0 || centavos > 9999999999LL)
        throw kavro::Error(
            mensagens::texto(mensagens::ValorForaDaFaixa).arg(numero.paraQString(), valorEmReais(ValorDocumento)));

    Montagem campoLivre;
    executar(numero, [&] { regra.MontarCampoLivre(*this, campoLivre); });
    if (campoLivre.tamanho() != 25 || !somenteDigitos(campoLivre.texto()))
        throw kavro::Error(mensagens::texto(mensagens::CampoLivreInvalido).arg(numero.paraQString(), campoLivre.paraQString()));

    // Bank, currency, general digit (position 5), factor, amount and free field, made in the six
    // words the code is written in: bytes written one by one and read back as words would make the
    // reads wait for the writes.
    const std::uint64_t fatorDigitos = digitosEmPalavra<4>(static_cast<std::uint64_t>(fator));
    // the amount's ten digits in two halves of five
    const std::uint64_t alto = digitosEmPalavra<5>(static_cast<std::uint64_t>(centavos / 100000));
    const std::uint64_t baixo = digitosEmPalavra<5>(static_cast<std::uint64_t>(centavos % 100000));
    const char* livre = campoLivre.texto().data();
    PalavrasCodigo p;
    p.w[0] = static_cast<unsigned char>(numero.digitos[0]) | std::uint64_t{static_cast<unsigned char>(numero.digitos[1])} << 8
             | std::uint64_t{static_cast<unsigned char>(numero.digitos[2])} << 16 | std::uint64_t{'9'} << 24
             | std::uint64_t{'0'} << 32 | fatorDigitos << 40;
    p.w[1] = fatorDigitos >> 24 | alto << 8 | baixo << 48;
    p.w[2] = baixo >> 16 | palavra(livre) << 24;
    p.w[3] = palavra(livre + 5);
    p.w[4] = palavra(livre + 13);
    p.w[5] = palavra(livre + 17) >> 32;
    p.w[0] |= std::uint64_t(digitoGeralDoCodigo(p)) << 32;

    TgbCobCodBar codigoBarra;
    char* destino = codigoBarra.abrirAscii(44);
    for (int k = 0; k < 6; ++k)
        guardarPalavra(destino + 8 * k, p.w[k]);
    textos_.definirUtf8(cChaveASBACE, codigo.texto() == "021" ? campoLivre.texto() : std::string_view());
    return codigoBarra;
}

QString TgbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    return kavro::ModuloHsbc(Valor1, Valor2, Valor3);
}

// --- bar code ------------------------------------------------------------------------------------

TgbCobCodBar TgbCobCodBar::DeUtf8(std::string_view ACodigo)
{
    TgbCobCodBar r;
    unsigned char bitsAltos = 0;
    for (const char c : ACodigo)
        bitsAltos |= static_cast<unsigned char>(c);
    if (bitsAltos < 0x80 && ACodigo.size() <= NoObjeto) {
        std::memcpy(r.ascii_, ACodigo.data(), ACodigo.size());
        r.tamanho_ = static_cast<std::uint8_t>(ACodigo.size());
    } else {
        r.emTexto_ = true;
        r.texto_ = QString::fromUtf8(ACodigo.data(), static_cast<qsizetype>(ACodigo.size()));
    }
    return r;
}

void TgbCobCodBar::definirAscii(const char* ACodigo, std::size_t ATamanho) noexcept
{
    std::memcpy(abrirAscii(ATamanho), ACodigo, ATamanho);
}

char* TgbCobCodBar::abrirAscii(std::size_t ATamanho) noexcept
{
    tamanho_ = static_cast<std::uint8_t>(ATamanho);
    if (emTexto_) {
        emTexto_ = false;
        texto_ = QString();
    }
    return ascii_;
}

QString TgbCobCodBar::Codigo() const
{
    return emTexto_ ? texto_ : QString::fromLatin1(ascii_, tamanho_);
}

void TgbCobCodBar::SetCodigo(QStringView ACodigo)
{
    const qsizetype n = ACodigo.size();
    const char16_t* u = ACodigo.utf16();
    char16_t bits = 0;
    if (n >= 8 && n <= NoObjeto) {
        // eight units at a time, the last eight from n - 8
        Unidades8 todos{};
        for (qsizetype i = 0;; i += 8) {
            i = std::min(i, n - 8);
            Unidades8 unidades;
            std::memcpy(&unidades, u + i, sizeof unidades);
            todos |= unidades;
            const Bytes8 bytes = __builtin_convertvector(unidades, Bytes8);
            std::memcpy(ascii_ + i, &bytes, sizeof bytes);
            if (i == n - 8)
                break;
        }
        std::uint64_t metades[2];
        std::memcpy(metades, &todos, sizeof metades);
        const std::uint64_t t = metades[0] | metades[1];
        bits = static_cast<char16_t>(t | t >> 16 | t >> 32 | t >> 48);
    } else if (n <= NoObjeto) {
        // through a buffer of its own, which the units cannot overlap
        char bytes[NoObjeto];
        for (qsizetype i = 0; i < n; ++i) {
            bits |= u[i];
            bytes[i] = static_cast<char>(u[i]);
        }
        std::memcpy(ascii_, bytes, static_cast<std::size_t>(n));
    }
    emTexto_ = bits >= 0x80 || n > NoObjeto;
    if (emTexto_) {
        texto_ = ACodigo.toString();
        tamanho_ = 0;
        return;
    }
    texto_.clear();
    tamanho_ = static_cast<std::uint8_t>(n);
}

QString TgbCobCodBar::LinhaDigitavel() const
{
    if (!emTexto_) {
        if (tamanho_ != 44)
            throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(Codigo()));
        QString linha(TamanhoLinha, Qt::Uninitialized);
        montarLinhaAscii(ascii_, reinterpret_cast<char16_t*>(linha.data()));
        return linha;
    }
    if (texto_.size() != 44)
        throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(texto_));
    char16_t linha[TamanhoLinha];
    montarLinha(reinterpret_cast<const char16_t*>(texto_.utf16()), linha);
    return QString(reinterpret_cast<const QChar*>(linha), TamanhoLinha);
}

void TgbCobCodBar::LinhaDigitavel(Montagem& Linha) const
{
    if (emTexto_) {
        std::string utf8;
        acrescentarUtf8(utf8, LinhaDigitavel());
        Linha.bruto(utf8);
        return;
    }
    if (tamanho_ != 44)
        throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(Codigo()));
    // written in place: a copy would read back bytes still on their way to memory
    const std::size_t antes = Linha.tamanho();
    try {
        montarLinhaAscii(ascii_, Linha.espaco(TamanhoLinha));
    } catch (...) {
        Linha.voltarA(antes);
        throw;
    }
}

QString TgbCobCodBar::GetPadraoBarras() const
{
    static const char* const padroes[] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};
    const QString codigo = Codigo();
    QString elementos;
    for (QChar c : codigo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Erro");
        elementos += QLatin1String(padroes[c.unicode() - '0']);
    }
    if (codigo.size() % 2 != 0)
        elementos.prepend(QLatin1String(padroes[0]));

    // Two digits at a time: the first gives the bars, the second the spaces between them.
    QString entrelacado;
    entrelacado.reserve(elementos.size());
    for (qsizetype i = 0; i + 10 <= elementos.size(); i += 10) {
        for (int k = 0; k < 5; ++k) {
            entrelacado += elementos.at(i + k);
            entrelacado += elementos.at(i + 5 + k);
        }
    }
    return QStringLiteral("0000") + entrelacado + QStringLiteral("100");
}

QImage TgbCobCodBar::Imagem() const
{
    constexpr int altura = 50;
    const QString padrao = GetPadraoBarras();
    int largura = 0;
    for (QChar c : padrao)
        largura += c == QLatin1Char('0') ? 1 : 3;

    const bool erro = padrao == QLatin1String("Erro");
    QFont fonte;
    if (erro) // wide enough for the word to be read
        largura = qMax(largura, QFontMetrics(fonte).horizontalAdvance(padrao) + 1);

    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    if (erro) {
        pintor.setFont(fonte);
        pintor.setPen(Qt::black);
        pintor.drawText(QRect(0, 0, largura, altura), Qt::AlignLeft | Qt::AlignTop, padrao);
        return imagem;
    }
    int x = 0;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const int colunas = padrao.at(i) == QLatin1Char('0') ? 1 : 3;
        pintor.fillRect(x, 0, colunas, altura, i % 2 == 0 ? Qt::black : Qt::white);
        x += colunas;
    }
    return imagem;
}

bool ValidarLinhaDigitavel(QStringView ALinha, TgbCobCodBar* ACodigoBarra)
{
    const char16_t* l = ALinha.utf16();
    char16_t arrumada[TamanhoLinha];
    if (ALinha.size() != TamanhoLinha || !conferirLinhaImpressa(l)) {
        // Digits among blanks and dots anywhere: put at their places in a printed line (a printed
        // line that failed comes out the same and fails again).
        std::copy(std::begin(LinhaModelo), std::end(LinhaModelo) - 1, arrumada);
        int n = 0;
        for (qsizetype i = 0; i < ALinha.size(); ++i) {
            const char16_t u = l[i];
            if (static_cast<unsigned>(u - '0') <= 9) {
                if (n == 47)
                    return false;
                arrumada[PosicoesDigitosLinha[n++]] = u;
            } else if (u != ' ' && u != '.') {
                return false;
            }
        }
        if (n != 47 || !conferirLinhaImpressa(arrumada))
            return false;
        l = arrumada;
    }
    if (ACodigoBarra)
        codigoDaLinhaImpressa(l, ACodigoBarra->abrirAscii(44));
    return true;
}

QString CodigoBarraDaLinhaDigitavel(QStringView ALinha)
{
    QString codigo;
    codigo.reserve(44);
    for (const unsigned char k : DigitoDaLinhaNoCodigo)
        if (k < ALinha.size())
            codigo += ALinha.at(k);
    return codigo;
}

int FatorVencimentoNumero(const QDate& Data)
{
    static const qint64 reinicio = QDate(2025, 2, 22).toJulianDay();
    static const qint64 base = QDate(1997, 10, 7).toJulianDay();
    static const qint64 diaZero = QDate(1899, 12, 30).toJulianDay();
    const qint64 dia = Data.isNull() ? diaZero : Data.toJulianDay();
    return static_cast<int>(dia >= reinicio ? 1000 + (dia - reinicio) : dia - base);
}

QString FatorVencimento(const QDate& Data)
{
    return QString::number(FatorVencimentoNumero(Data));
}

} // namespace kavro::banking
