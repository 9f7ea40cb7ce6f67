#pragma once
// The one place where the supplier document's texts become numbers and dates. Every amount,
// quantity, rate and date is read as the NF-e and CT-e layouts write it: digits, an optional decimal
// point and at most the layout's digits on each side, no sign, no thousands separator, no exponent;
// a date as YYYY-MM-DD within the layouts' years (2000 to 2099).
#include "xmlimport/DocumentoXml.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <bitset>
#include <optional>

namespace kavro::xmlimport {

// The digits the layout allows a decimal of a kind: integer part and decimal places.
struct FormatoDecimal {
    int inteiros;
    int decimais;
};
inline constexpr FormatoDecimal kValorXml{13, 2};          // amounts (vProd, vNF, vBC, vDup...)
inline constexpr FormatoDecimal kQuantidadeXml{11, 4};     // qCom, qTrib
inline constexpr FormatoDecimal kUnitarioXml{11, 10};      // vUnCom, vUnTrib
inline constexpr FormatoDecimal kAliquotaXml{3, 4};        // pICMS, pIPI, pRedBC...
inline constexpr FormatoDecimal kQuantidadeBaseXml{12, 4}; // qBCProd, qUnid, vAliqProd
inline constexpr FormatoDecimal kPesoXml{12, 3};           // pesoL, pesoB
// Any decimal of the document (the widest of the layout's kinds).
inline constexpr FormatoDecimal kDecimalXml{15, 10};

// Why a text is not a value of its kind.
enum class DefeitoValor { Nenhum, Vazio, Negativo, Formato, Digitos, Data };

// The text as a decimal of that format; the defect found, when one is.
std::optional<double> numeroXml(QStringView texto, FormatoDecimal formato, DefeitoValor* defeito = nullptr);
// The first ten characters as YYYY-MM-DD of a layout year (a date-time's time and zone not examined).
std::optional<QDate> dataLeiauteXml(QStringView texto);

// Refuses, before anything is written, a document with a value its layout does not allow: a required
// amount or quantity absent or empty, any present value or date empty, negative, written with a comma,
// a thousands separator, an exponent, NaN, infinity or hex, or with more digits than the layout's.
// The message names the group, the item's (or duplicate's) position and the field. Raises
// kavro::Error.
void verificaValoresDocumento(const DocumentoXml& documento);

// One NF-e item (det, at that position among the document's det from 1) read in one walk: its fields
// and tax groups, and its values checked as verificaValoresDocumento checks them, in the same order
// (nItem, det/prod's values, the leaves of det/imposto), the refusal of the first kept in the item.
ItemXml leItemXml(const pugi::xml_node& det, int posicao);

// The most characters of the supplier's product code (det/prod/cProd) the layout allows.
inline constexpr int kTamanhoCodigoProduto = 60;
// The most items (det) a document of the layout carries.
inline constexpr int kMaximoItensNFe = 990;

// The layout makes nItem the key of an item in its NF-e: the items as they are read, the one whose
// number an earlier item has refused ("o número de item N já é o de outro item"), as its values are.
class ItensNumerados {
public:
    void recusaRepetido(ItemXml& item, int posicao);

private:
    std::bitset<kMaximoItensNFe + 1> vistos_;
};
// The bound of a supplier XML in bytes: the setting importacao_xml/tamanho_maximo_mb, 20 MB when unset.
qint64 limiteTamanhoXml();
// Refuses (kavro::Error) a file or a text above that bound, before it is read or parsed.
void verificaTamanhoXml(qint64 bytes);
void verificaTamanhoXml(const QString& texto);
// Refuses an NF-e of more items than the layout allows.
void verificaQuantidadeItens(const DocumentoXml& documento);

// The message of a refused value: the group ("det/prod"), the position ("item 3", empty for the
// header), the field and the text.
QString mensagemValorInvalido(const QString& grupo, const QString& posicao, const QString& campo, const QString& texto,
                              DefeitoValor defeito, FormatoDecimal formato = kDecimalXml);

} // namespace kavro::xmlimport
