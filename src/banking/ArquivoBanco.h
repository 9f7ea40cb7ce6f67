#pragma once
// The lines of a bank's remittance and return files, and the fixed-width records they hold.
//
// A bank file is 8-bit text, one character a byte, so that positions are byte positions: the lines
// are kept as bytes (a return as read, a remittance as written) and read or written field by field
// with the field fitter's rules, with no conversion of whole lines.
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::banking {

class LinhasArquivo {
public:
    LinhasArquivo() = default;
    // The lines of a file's bytes: ended by CR LF or LF, the last with or without its end; empty or
    // blank lines at the end are left out.
    static LinhasArquivo DeBytes(QByteArray conteudo);
    // Lines given as text, each character taken as one byte (Latin-1).
    static LinhasArquivo DeTexto(const QStringList& linhas);

    int Count() const { return gravadas_ + static_cast<int>(linhas_.size()); }
    bool isEmpty() const { return Count() == 0; }
    // A line still held (while writing to a device, only those of the block not yet written).
    std::string_view operator[](int i) const
    {
        const Trecho& t = linhas_[static_cast<std::size_t>(i - gravadas_)];
        return {dados_.data() + t.inicio, t.tamanho};
    }
    void Clear();
    void Reserve(int linhas, int bytesPorLinha);
    void Adicionar(std::string_view linha);

    // From here on the lines go to the device as they are added, a block of some BlocoGravacao bytes
    // at a time with their CR LF, and only the lines of the block not yet written are kept: a large
    // remittance is written from one small buffer instead of being built whole in memory first. A
    // null device takes the lines and writes nothing (the file could not be opened).
    void GravarEm(QIODevice* destino);
    // Writes the lines not yet written; false when a write to the device failed (then or before).
    bool Terminar();

    // The file to write: every line followed by CR LF, the last one included.
    QByteArray ComCRLF() const;
    QStringList ParaTexto() const;

    static constexpr qsizetype BlocoGravacao = 256 * 1024;

private:
    struct Trecho {
        std::size_t inicio;
        std::size_t tamanho;
    };
    void gravarBloco();
    void iniciarGravacaoNoDisco();

    QByteArray dados_;
    std::vector<Trecho> linhas_;
    bool gravando_ = false;
    QIODevice* destino_ = nullptr;
    bool falhou_ = false;
    int gravadas_ = 0;                 // lines already written (no longer held)
};

// A record being written: Tamanho blanks, filled field by field at the positions (from 1) of the
// layout's tables. Values are fitted with FormatarCampo.
class Registro {
public:
    // The longest record of the layouts (CNAB 400).
    static constexpr int MaiorTamanho = 400;
    explicit Registro(int Tamanho);

    // X(n): left-aligned, blanks on the right.
    Registro& X(int De, int Ate, std::string_view Utf8);
    // 9(n): right-aligned, zeros on the left.
    Registro& N(int De, int Ate, std::string_view Utf8);
    Registro& N(int De, int Ate, std::int64_t Valor);
    // Any other fitting.
    Registro& Campo(int De, int Ate, std::string_view Utf8, bool AlinharEsquerda, char Preenchimento);
    // Text exactly as given (a literal of the table).
    Registro& Literal(int De, std::string_view Texto)
    {
        std::memcpy(em(De, De + static_cast<int>(Texto.size()) - 1), Texto.data(), Texto.size());
        return *this;
    }
    Registro& Zeros(int De, int Ate)
    {
        std::memset(em(De, Ate), '0', static_cast<std::size_t>(Ate - De + 1));
        return *this;
    }
    // The amount in cents, rounded to whole cents, zeros on the left.
    Registro& Valor(int De, int Ate, const Currency& Valor);
    // "ddmmyy" and "ddmmyyyy"; a date not set writes zeros.
    Registro& DataDDMMAA(int De, const QDate& Data);
    Registro& DataDDMMAAAA(int De, const QDate& Data);
    Registro& HoraHHMMSS(int De, const QTime& Hora);

    std::string_view texto() const { return {texto_, tamanho_}; }

private:
    char* em(int De, int Ate)
    {
        Q_ASSERT(De >= 1 && Ate >= De && static_cast<std::size_t>(Ate) <= tamanho_);
        return texto_ + (De - 1);
    }
    std::size_t tamanho_;
    char texto_[MaiorTamanho];   // on the stack: a record a title, 100,000 of them in a file
};

// One line of a return file being read, with the file's name and the line's number (from 1) for the
// messages. A field that is cut by the end of the line, a number that is none or an impossible date
// fails with a kavro::Error naming the file, the line, the field, its positions and the text found.
class LeitorRegistro {
public:
    LeitorRegistro(const QString& Arquivo, int NumeroLinha, std::string_view Linha)
        : arquivo_(Arquivo), numero_(NumeroLinha), linha_(Linha)
    {
    }

    int NumeroLinha() const { return numero_; }
    std::string_view Linha() const { return linha_; }

    // The bytes of positions De..Ate as they are.
    std::string_view Bruto(int De, int Ate, const char* Campo) const;
    // The same without the blanks at its ends.
    std::string_view Aparado(int De, int Ate, const char* Campo) const;
    // The positions as Latin-1 text (for the titles' text fields).
    QLatin1StringView Texto(int De, int Ate, const char* Campo) const;
    QLatin1StringView TextoAparado(int De, int Ate, const char* Campo) const;
    // A whole number: digits, blanks allowed before them (and after them when aparar).
    std::int64_t Numero(int De, int Ate, const char* Campo, bool Aparar = false) const;
    // An amount written in cents.
    Currency Centavos(int De, int Ate, const char* Campo, bool Aparar = false) const;
    // "ddmmyy" (a year above 69 is 19yy, else 20yy) and "ddmmyyyy"; blanks or zeros are a date not set.
    QDate DataDDMMAA(int De, const char* Campo) const;
    QDate DataDDMMAAAA(int De, const char* Campo) const;

    [[noreturn]] void Falhar(int De, int Ate, const char* Campo, const QString& Problema) const;

private:
    [[noreturn, gnu::cold, gnu::noinline]] void FalharCurto(int De, int Ate, const char* Campo) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FalharNumero(int De, int Ate, const char* Campo) const;

    QString arquivo_;
    int numero_;
    std::string_view linha_;
};

// n bytes of a line from position pos (from 0), fewer or none where the line ends.
inline std::string_view Trecho(std::string_view linha, std::size_t pos, std::size_t n)
{
    return pos >= linha.size() ? std::string_view() : linha.substr(pos, n);
}

// The error of a return whose last line is not the trailer: the file was cut or is not whole.
[[noreturn]] void FalharSemTrailer(const QString& Arquivo, int NumeroLinha, std::string_view Linha);

// Amounts and dates in the user's (Brazilian) formats: "1.234,56", "dd/mm/yyyy", and date and time
// "dd/mm/yyyy hh:nn:ss" (the time left out at midnight).
QString ValorBrasileiro(const Currency& Valor);
QString DataBrasileira(const QDate& Data);
QString DataHoraBrasileira(const QDateTime& DataHora);

} // namespace kavro::banking
