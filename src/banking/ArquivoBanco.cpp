/*
 * Holds a bank file as one byte buffer with a table of line spans, builds fixed-width records and
 * reads them back. A return goes through DeBytes, and its lines then through LeitorRegistro, whose
 * checks all end in Falhar. A remittance fills a Registro and hands its text to Adicionar, which
 * keeps it in memory or, after GravarEm, passes full blocks to the device. In that mode Terminar
 * must come last, as it writes the remaining block and reports the outcome.
 */
#include "banking/ArquivoBanco.h"

#include "platform/core/BytesCurtos.h"
#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "platform/core/Exceptions.h"

#include <QFileDevice>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace kavro::banking {

// --- lines ---------------------------------------------------------------------------------------

LinhasArquivo LinhasArquivo::DeBytes(QByteArray conteudo)
{
    LinhasArquivo r;
    r.dados_ = std::move(conteudo);
    const char* p = r.dados_.constData();
    const auto n = static_cast<std::size_t>(r.dados_.size());
    std::size_t inicio = 0;
    // Spans leave out the line end: "AB\r\nC" gives {0, 2} and {4, 1}. A CR is dropped only before
    // an LF, so one at the very end of the file stays in its line.
    while (inicio < n) {
        const void* lf = std::memchr(p + inicio, '\n', n - inicio);
        const std::size_t fim = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n;
        std::size_t tamanho = fim - inicio;
        if (lf && tamanho > 0 && p[fim - 1] == '\r')
            --tamanho;
        r.linhas_.push_back({inicio, tamanho});
        inicio = lf ? fim + 1 : n;
    }
    // Empty or blank lines at the end are no records.
    while (!r.linhas_.empty()) {
        // Only the end is trimmed; a blank line between records stays, so the numbers of the lines
        // after it do not shift.
        const std::string_view ultima = r[r.Count() - 1];
        if (!std::all_of(ultima.begin(), ultima.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }))
            break;
        r.linhas_.pop_back();
    }
    return r;
}

LinhasArquivo LinhasArquivo::DeTexto(const QStringList& linhas)
{
    LinhasArquivo r;
    for (const QString& linha : linhas) {
        const QByteArray bytes = linha.toLatin1();
        r.Adicionar(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    return r;
}

void LinhasArquivo::Clear()
{
    // The device, the writing mode and an earlier write failure are left as they are.
    dados_.clear();
    linhas_.clear();
    gravadas_ = 0;
}

void LinhasArquivo::Reserve(int linhas, int bytesPorLinha)
{
    // Call GravarEm first, or room is taken for the whole file. For lines of 240 bytes a block
    // needs 262144 / 242 + 1 = 1084 spans.
    if (gravando_) {
        // one block and the line that passes it
        dados_.reserve(BlocoGravacao + bytesPorLinha + 2);
        linhas_.reserve(static_cast<std::size_t>(BlocoGravacao / (bytesPorLinha + 2) + 1));
        return;
    }
    linhas_.reserve(static_cast<std::size_t>(linhas));
    dados_.reserve(static_cast<qsizetype>(linhas) * (bytesPorLinha + 2));
}

void LinhasArquivo::Adicionar(std::string_view linha)
{
    // Kept with its CR LF, so that the file to write is the buffer itself.
    const auto inicio = static_cast<std::size_t>(dados_.size());
    // The resize may move the buffer, so linha must not be a view of a line held in this same
    // object.
    dados_.resize(static_cast<qsizetype>(inicio + linha.size() + 2));
    char* destino = dados_.data() + inicio;
    std::memcpy(destino, linha.data(), linha.size());
    std::memcpy(destino + linha.size(), "\r\n", 2);
    linhas_.push_back({inicio, linha.size()});
    // Tested once the line is complete, so a block ends at a line's end and no span crosses two
    // blocks.
    if (gravando_ && dados_.size() >= BlocoGravacao)
        gravarBloco();
}

void LinhasArquivo::GravarEm(QIODevice* destino)
{
    // Lines already held are not written here; they leave with the first block. The device is not
    // owned and must live until Terminar returns.
    gravando_ = true;
    destino_ = destino;
}

bool LinhasArquivo::Terminar()
{
    gravarBloco();
    // Also false with a null device, even though its lines were taken and counted.
    return !falhou_ && destino_ != nullptr;
}

void LinhasArquivo::gravarBloco()
{
    if (!gravando_ || dados_.isEmpty())
        return;
    if (destino_ && !falhou_) {
        // A short write counts as a failure, and after one nothing more is sent. Lines are still
        // counted and dropped below, so memory stays bounded and Count() stays right.
        falhou_ = destino_->write(dados_) != dados_.size();
        // Must come before the buffer is emptied, because it takes the block's length from dados_.
        iniciarGravacaoNoDisco();
    }
    gravadas_ += static_cast<int>(linhas_.size());
    linhas_.clear();
    dados_.resize(0);   // the room stays for the next block
}

void LinhasArquivo::iniciarGravacaoNoDisco()
{
    // The disk starts writing the block now, while the next ones are made, instead of the whole file
    // at the commit's sync; only a start: the sync at the commit still waits for every byte.
    auto* arquivo = qobject_cast<QFileDevice*>(destino_);
    // The flush hands Qt's own buffer to the system, since sync_file_range acts only on data the
    // kernel already has.
    if (!arquivo || falhou_ || !arquivo->flush())
        return;
    const auto tamanho = static_cast<off_t>(dados_.size());
    // The position is now just past the block, so its start lies one block length back.
    const auto inicio = static_cast<off_t>(arquivo->pos()) - tamanho;
    if (arquivo->handle() >= 0 && inicio >= 0)
        ::sync_file_range(arquivo->handle(), inicio, tamanho, SYNC_FILE_RANGE_WRITE);
}

QByteArray LinhasArquivo::ComCRLF() const
{
    QByteArray r;
    std::size_t total = 0;
    for (const Trecho& t : linhas_)
        total += t.tamanho + 2;
    // Equal sizes do not prove CR LF ends. "AB\nC\n\n\n" has 7 bytes, and its two kept lines also
    // need 4 + 3 = 7, so each span's place and its CR are checked too.
    if (total == static_cast<std::size_t>(dados_.size())) {
        // Lines written one after another with their CR LF: the buffer is the file.
        bool contiguas = true;
        std::size_t esperado = 0;
        for (const Trecho& t : linhas_) {
            contiguas = contiguas && t.inicio == esperado && dados_.at(static_cast<qsizetype>(t.inicio + t.tamanho)) == '\r';
            esperado = t.inicio + t.tamanho + 2;
        }
        if (contiguas)
            return dados_;
    }
    r.reserve(static_cast<qsizetype>(total));
    for (int i = 0; i < Count(); ++i) {
        const std::string_view linha = (*this)[i];
        r.append(linha.data(), static_cast<qsizetype>(linha.size()));
        r.append("\r\n", 2);
    }
    return r;
}

QStringList LinhasArquivo::ParaTexto() const
{
    QStringList r;
    r.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const std::string_view linha = (*this)[i];
        r << QString::fromLatin1(linha.data(), static_cast<qsizetype>(linha.size()));
    }
    return r;
}

// --- records written -----------------------------------------------------------------------------

Registro::Registro(int Tamanho) : tamanho_(static_cast<std::size_t>(std::clamp(Tamanho, 0, MaiorTamanho)))
{
    // Where assertions are compiled out, the clamp above alone keeps the length within texto_: 500
    // becomes 400 and -1 becomes 0.
    Q_ASSERT(Tamanho >= 0 && Tamanho <= MaiorTamanho);
    std::memset(texto_, ' ', tamanho_);
}

Registro& Registro::Campo(int De, int Ate, std::string_view Utf8, bool AlinharEsquerda, char Preenchimento)
{
    // Both positions belong to the field, so 9 to 14 is 6 bytes.
    AjustarCampo(Utf8, Ate - De + 1, AlinharEsquerda, Preenchimento, em(De, Ate));
    return *this;
}

Registro& Registro::X(int De, int Ate, std::string_view Utf8)
{
    return Campo(De, Ate, Utf8, true, ' ');
}

Registro& Registro::N(int De, int Ate, std::string_view Utf8)
{
    // a value of digits, as most numbers are, fitted without the fitter
    if (soDigitosAscii(Utf8)) {
        encaixarDigitos(Utf8, static_cast<std::size_t>(Ate - De + 1), em(De, Ate));
        return *this;
    }
    return Campo(De, Ate, Utf8, false, '0');
}

namespace {

// "00" to "99", two digits a store.
constexpr auto ParesDeDigitos = [] {
    std::array<char, 200> pares{};
    for (int i = 0; i < 100; ++i) {
        // The pair of n starts at 2 * n: 47 is at 94 and 95.
        pares[2 * i] = static_cast<char>('0' + i / 10);
        pares[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pares;
}();

} // namespace

Registro& Registro::N(int De, int Ate, std::int64_t Valor)
{
    // The decimal text of the number fitted as any other 9(n) value, without the fitter: digits and
    // a minus sign are their own clean text, with no blanks to trim. Written straight into the field
    // from its right end (its rightmost places when it is longer), zeros before it.
    const auto tamanho = static_cast<std::size_t>(Ate - De + 1);
    char* destino = em(De, Ate);
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    std::uint64_t resto = Valor < 0 ? 0 - static_cast<std::uint64_t>(Valor) : static_cast<std::uint64_t>(Valor);
    std::size_t livres = tamanho;
    // livres is how many places on the left are still free. For -123 in 5 places, "23" goes in,
    // then "1", then the minus, then one zero: "0-123". For 12345 in 3 places, "45" and "3" fill
    // the field: "345".
    while (resto >= 10 && livres >= 2) {
        livres -= 2;
        std::memcpy(destino + livres, &ParesDeDigitos[2 * (resto % 100)], 2);
        resto /= 100;
    }
    // With no digits left, a zero is written only into an untouched field; otherwise -12 in 5
    // places would become "0-012" instead of "00-12".
    if (livres > 0 && (resto > 0 || livres == tamanho)) {
        destino[--livres] = static_cast<char>('0' + resto % 10);
        resto /= 10;
    }
    if (Valor < 0 && resto == 0 && livres > 0)
        destino[--livres] = '-';
    bytes::encherCurto(destino, livres, '0');
    return *this;
}

Registro& Registro::Valor(int De, int Ate, const Currency& Valor)
{
    return N(De, Ate, Valor.roundedCents());
}

namespace {

// Day, month and year of a date as QDate::getDate gives them, from its Julian day by the civil
// calendar's arithmetic (years from 1 on; earlier ones, with no year 0, are left to QDate).
void diaMesAno(const QDate& data, int& dia, int& mes, int& ano)
{
    const qint64 z = data.toJulianDay() - 1721120;   // days since 0000-03-01
    // 0001-01-01 is day 306, so the first weeks of year 1 go to QDate as well. The cut also keeps
    // negative values out of the divisions below, which would round them towards zero.
    if (z < 366) {
        data.getDate(&ano, &mes, &dia);
        return;
    }
    // An era is 400 years, or 146097 days, after which the calendar repeats. Years are counted
    // from 1 March, which puts the leap day last. For 2024-03-01, z is 739251, era 5, doe 8766,
    // yoe 24, doy 0 and mp 0, giving day 1, month 3, year 2024.
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in the March before, hence the added 1.
    ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
}

void doisDigitos(char* destino, int valor)
{
    // valor must not be negative, or the index would fall before the table.
    std::memcpy(destino, &ParesDeDigitos[static_cast<std::size_t>(2 * (valor % 100))], 2);
}

// "ddmmyyyy" of a valid date of the years 1 to 9999 into destino; false for any other year. The
// dates last written are kept by their day (the titles of a file share a few dates).
bool ddmmaaaa(const QDate& data, char* destino)
{
    struct Escrita {
        // A QDate that is not set has this same Julian day and would match an empty slot, so
        // callers test isValid() first.
        qint64 dia = std::numeric_limits<qint64>::min();
        char texto[8];
    };
    // One table per thread, so no lock is needed. Days 64 apart share a slot, and the later one
    // replaces the earlier.
    thread_local std::array<Escrita, 64> escritas;
    const qint64 dia = data.toJulianDay();
    Escrita& e = escritas[static_cast<std::size_t>(dia) % escritas.size()];
    if (e.dia != dia) {
        int ano = 0, mes = 0, d = 0;
        diaMesAno(data, d, mes, ano);
        // Leaves before the slot or destino is touched, so the date kept there stays usable and
        // the caller can fill the field another way.
        if (ano < 1 || ano > 9999)
            return false;
        doisDigitos(e.texto, d);
        doisDigitos(e.texto + 2, mes);
        doisDigitos(e.texto + 4, ano / 100);
        doisDigitos(e.texto + 6, ano % 100);
        e.dia = dia;
    }
    std::memcpy(destino, e.texto, sizeof e.texto);
    return true;
}

} // namespace

Registro& Registro::DataDDMMAA(int De, const QDate& Data)
{
    if (!Data.isValid())
        return Zeros(De, De + 5);
    char texto[8];
    if (ddmmaaaa(Data, texto)) {
        char* destino = em(De, De + 5);
        // Day and month, then the last two digits of the year: "05032024" becomes "050324".
        std::memcpy(destino, texto, 4);
        std::memcpy(destino + 4, texto + 6, 2);
        return *this;
    }
    int ano = 0, mes = 0, dia = 0;
    diaMesAno(Data, dia, mes, ano);
    // The remainder of a negative year is negative too, which N can write and doisDigitos cannot
    // index.
    if (ano < 0)
        return N(De, De + 1, dia).N(De + 2, De + 3, mes).N(De + 4, De + 5, ano % 100);
    char* destino = em(De, De + 5);
    doisDigitos(destino, dia);
    doisDigitos(destino + 2, mes);
    doisDigitos(destino + 4, ano % 100);
    return *this;
}

Registro& Registro::DataDDMMAAAA(int De, const QDate& Data)
{
    if (!Data.isValid())
        return Zeros(De, De + 7);
    if (ddmmaaaa(Data, em(De, De + 7)))
        return *this;
    int ano = 0, mes = 0, dia = 0;
    diaMesAno(Data, dia, mes, ano);
    // Years outside 1 to 9999 end here; N keeps the rightmost four places, so 12345 is written as
    // "2345".
    return N(De, De + 1, dia).N(De + 2, De + 3, mes).N(De + 4, De + 7, ano);
}

Registro& Registro::HoraHHMMSS(int De, const QTime& Hora)
{
    // A time that is not set is written as "000000".
    const QTime h = Hora.isValid() ? Hora : QTime(0, 0);
    return N(De, De + 1, h.hour()).N(De + 2, De + 3, h.minute()).N(De + 4, De + 5, h.second());
}

// --- records read --------------------------------------------------------------------------------

namespace {

QString latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view semBrancosNasPontas(std::string_view v)
{
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return v;
}

bool brancosOuZeros(std::string_view v)
{
    // Blanks and zeros may be mixed: "00  00" also counts as a date not set.
    return std::all_of(v.begin(), v.end(), [](char c) { return c == ' ' || c == '0'; });
}

} // namespace

void LeitorRegistro::Falhar(int De, int Ate, const char* Campo, const QString& Problema) const
{
    // substr throws when it starts past the end, so the start is held to the line's length; a cut
    // field is quoted as far as it goes.
    const std::size_t inicio = std::min(linha_.size(), static_cast<std::size_t>(De - 1));
    const std::string_view encontrado = linha_.substr(inicio, static_cast<std::size_t>(Ate - De + 1));
    // One arg() for all, so that a "%" in the file's name or text is never taken for a placeholder.
    throw kavro::Error(mensagens::texto(mensagens::CampoInvalidoRetorno)
                           .arg(arquivo_, QString::number(numero_), QString::fromLatin1(Campo), QString::number(De),
                                QString::number(Ate), latin1(encontrado), Problema));
}

void LeitorRegistro::FalharCurto(int De, int Ate, const char* Campo) const
{
    Falhar(De, Ate, Campo, mensagens::texto(mensagens::RegistroCurto).arg(static_cast<qsizetype>(linha_.size())));
}

void LeitorRegistro::FalharNumero(int De, int Ate, const char* Campo) const
{
    Falhar(De, Ate, Campo, mensagens::texto(mensagens::NaoENumero));
}

std::string_view LeitorRegistro::Bruto(int De, int Ate, const char* Campo) const
{
    if (static_cast<std::size_t>(Ate) > linha_.size())
        FalharCurto(De, Ate, Campo);
    // The view points into the line's own bytes and is valid only while their owner keeps them.
    return std::string_view(linha_.data() + (De - 1), static_cast<std::size_t>(Ate - De + 1));
}

std::string_view LeitorRegistro::Aparado(int De, int Ate, const char* Campo) const
{
    return semBrancosNasPontas(Bruto(De, Ate, Campo));
}

QLatin1StringView LeitorRegistro::Texto(int De, int Ate, const char* Campo) const
{
    const std::string_view v = Bruto(De, Ate, Campo);
    return QLatin1StringView(v.data(), static_cast<qsizetype>(v.size()));
}

QLatin1StringView LeitorRegistro::TextoAparado(int De, int Ate, const char* Campo) const
{
    const std::string_view v = Aparado(De, Ate, Campo);
    return QLatin1StringView(v.data(), static_cast<qsizetype>(v.size()));
}

std::int64_t LeitorRegistro::Numero(int De, int Ate, const char* Campo, bool Aparar) const
{
    if (static_cast<std::size_t>(Ate) > linha_.size())
        FalharCurto(De, Ate, Campo);
    const char* p = linha_.data() + (De - 1);
    const char* fim = linha_.data() + Ate;
    while (p < fim && *p == ' ')
        ++p;
    // Without Aparar a blank after the digits stays in the range and fails as a character that is
    // no digit.
    if (Aparar) {
        while (fim > p && fim[-1] == ' ')
            --fim;
    }
    // A field of blanks is an error, not zero. The limit counts what is left after the blanks,
    // leading zeros included.
    if (p == fim || fim - p > 18)
        FalharNumero(De, Ate, Campo);
    // unsigned: a character that is no digit is only seen after the loop, and what it added to the
    // sum may not overflow meanwhile (18 digits always fit)
    std::uint64_t n = 0;
    unsigned invalidos = 0;
    for (; p < fim; ++p) {
        // Characters below '0', such as a blank or a minus sign, wrap to a huge unsigned value, so
        // one comparison catches both sides.
        const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        invalidos |= d > 9 ? 1u : 0u;
        n = n * 10 + d;
    }
    if (invalidos)
        FalharNumero(De, Ate, Campo);
    return static_cast<std::int64_t>(n);
}

Currency LeitorRegistro::Centavos(int De, int Ate, const char* Campo, bool Aparar) const
{
    return Currency::fromCents(Numero(De, Ate, Campo, Aparar));
}

QDate LeitorRegistro::DataDDMMAA(int De, const char* Campo) const
{
    const std::string_view v = Bruto(De, De + 5, Campo);
    if (brancosOuZeros(v))
        return {};
    const auto doisDigitos = [&](std::size_t i) {
        if (v[i] < '0' || v[i] > '9' || v[i + 1] < '0' || v[i + 1] > '9')
            Falhar(De, De + 5, Campo, mensagens::texto(mensagens::NaoEData));
        return (v[i] - '0') * 10 + (v[i + 1] - '0');
    };
    const int dia = doisDigitos(0), mes = doisDigitos(2), ano = doisDigitos(4);
    // 69 gives 2069 and 70 gives 1970. An impossible day such as 31/02 yields an invalid QDate,
    // caught below.
    const QDate data(ano > 69 ? 1900 + ano : 2000 + ano, mes, dia);
    if (!data.isValid())
        Falhar(De, De + 5, Campo, mensagens::texto(mensagens::NaoEData));
    return data;
}

QDate LeitorRegistro::DataDDMMAAAA(int De, const char* Campo) const
{
    const std::string_view v = Bruto(De, De + 7, Campo);
    if (brancosOuZeros(v))
        return {};
    // Must come before numero, which turns characters into digits without checking them.
    if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        Falhar(De, De + 7, Campo, mensagens::texto(mensagens::NaoEData));
    const auto numero = [&](std::size_t i, std::size_t n) {
        int r = 0;
        for (std::size_t k = i; k < i + n; ++k)
            r = r * 10 + (v[k] - '0');
        return r;
    };
    const QDate data(numero(4, 4), numero(2, 2), numero(0, 2));
    if (!data.isValid())
        Falhar(De, De + 7, Campo, mensagens::texto(mensagens::NaoEData));
    return data;
}

void FalharSemTrailer(const QString& Arquivo, int NumeroLinha, std::string_view Linha)
{
    // Quotes at most the first 40 bytes of the last line.
    throw kavro::Error(mensagens::texto(mensagens::RetornoSemTrailer)
                           .arg(Arquivo, QString::number(NumeroLinha), latin1(Linha.substr(0, 40))));
}

// --- Brazilian formats ---------------------------------------------------------------------------

QString ValorBrasileiro(const Currency& Valor)
{
    const std::int64_t centavos = Valor.roundedCents();
    const std::uint64_t absoluto = static_cast<std::uint64_t>(centavos < 0 ? -centavos : centavos);
    const QString inteiro = QString::number(absoluto / 100);
    // The sign is kept apart because the whole part can be zero: -50 cents gives "-0,50".
    QString r = centavos < 0 ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < inteiro.size(); ++i) {
        // A dot goes before a digit when the digits left, itself included, are a multiple of
        // three: "1234" becomes "1.234", while "123" gets none at its start.
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            r += QLatin1Char('.');
        r += inteiro.at(i);
    }
    return r + QLatin1Char(',') + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

QString DataBrasileira(const QDate& Data)
{
    return Data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DataHoraBrasileira(const QDateTime& DataHora)
{
    if (!DataHora.isValid())
        return {};
    // A real time of exactly midnight cannot be told from a date without time, and shows as the
    // date alone.
    if (DataHora.time() == QTime(0, 0))
        return DataBrasileira(DataHora.date());
    return DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace kavro::banking
