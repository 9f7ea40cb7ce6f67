#pragma once
// The pieces of the NF-e text layout: the number formats of its fields, the telephone and name
// rules, and the framing of a record (tag, "|", each field and "|", a carriage return).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::edoc {

// A number as the layout writes it: "." as decimal point, no thousands separator, a leading "-",
// exactly `decimais` decimals (rounded as the database rounds), at most `inteiros` digits before
// the point. Nullopt when the value needs more digits than that.
std::optional<QString> formataNumeroNFe(double valor, int inteiros, int decimais);

// The formats of the layout's fields, by digits before and after the point.
struct FormatoNFe {
    int inteiros;
    int decimais;
};
inline constexpr FormatoNFe kDinheiroNFe{15, 2};          // money
inline constexpr FormatoNFe kPercentualNFe{5, 2};         // percentage
inline constexpr FormatoNFe kPesoNFe{15, 3};              // weight
inline constexpr FormatoNFe kContagemNFe{15, 0};          // whole count
inline constexpr FormatoNFe kQuantidadeNFe{12, 4};        // quantity
inline constexpr FormatoNFe kValorUnitarioNFe{11, 4};     // unit value
inline constexpr FormatoNFe kBaseQuantidadeNFe{16, 4};    // quantity base
inline constexpr FormatoNFe kQuatroDecimaisNFe{15, 4};    // a value with four decimals

// Telephone: the digits of the number; with 11 or more, the 2nd to the 11th; blank without digits.
QString telefoneNFe(const QString& numero);

// Each word with an initial capital and the rest in small letters ("SÃO JOSÉ" → "São José"); a word
// begins after any character that is not a letter or a digit.
QString iniciaisMaiusculas(const QString& texto);

// Only the digits of a text.
QString soDigitos(const QString& texto);

// The digits of a text left-padded with zeros to `largura`; empty for a text without digits.
QString digitosComZeros(const QString& texto, int largura);

// A field's value ready to stand between two separators: every "|", carriage return and line feed
// becomes a blank, so that no value moves the fields after it.
QString valorCampoNFe(const QString& valor);

// The text of records, appended one by one.
class TextoRegistrosNFe {
public:
    // tag, "|", each field and "|", then a carriage return.
    void registro(const QString& tag, const QStringList& campos = {});
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

// The bytes of the file: Windows-1252, whatever the machine's own code page.
QByteArray textoWindows1252(const QString& texto);

} // namespace kavro::edoc
