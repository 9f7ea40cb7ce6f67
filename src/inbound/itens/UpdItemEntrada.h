#pragma once
// The update object of the invoice's item rows (Upd_Item_Entrada): the insert, modify and delete
// statements that write KAVRO_MAT.ITEM_ENTRADA from the row's fields of the same names.
//
// Amounts, quantities, rates and credit flags that the item editor may leave empty are written as 0;
// MOTREDADREM as 9 when empty; ALIQUOTA_ICMS_NFE and ALIQUOTA_IPI_NFE take the item's ICMS and IPI
// rates. SITUACAO_TRIBUTARIA_ICMS takes the ICMS CST on insert and keeps its own field on modify.
// The five release flags and LIBERA_VALOR_DESONERACAO are written from the fields the query reads
// them under (…1). SEQUENCIAL_MATERIAL is written on insert only, OPERACAO_ST_DIEF on modify only.
//
// The same unit writes the row for the import: a writer lays out the columns it fills
// (`LayoutItemEntrada`), fills a `RegistroItemEntrada` with the values and hands it to
// `preparaInsercaoItemEntrada` / `insereItemEntrada`; the recalculation's partial updates are its
// statements too. No other C++ unit writes KAVRO_MAT.ITEM_ENTRADA (the stored package's stand-in
// PKG_ITEM_ENTRADA aside).
#include "platform/db/Field.h"
#include "platform/db/SqlFragment.h"
#include "platform/db/UpdateSQL.h"

#include <QStringList>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kavro::inbound {

QStringList sqlInsereItemEntrada();
// Modify and delete by :OLD_SEQUENCIAL_ITEM_ENTRADA.
QStringList sqlAlteraItemEntrada();
QStringList sqlExcluiItemEntrada();

// Fills the three statements of an update object.
void montaUpdItemEntrada(db::UpdateSQL& upd);

// The item row (read from KAVRO_MAT.ITEM_ENTRADA and not written since) is what the modify statement
// would write again: every field it binds holds its value as read, and every column it sets holds,
// as read, its expression's value. Writing it would change nothing but the record's version. False
// when a field or column it needs is missing.
bool itemComoGravado(const db::Query& item);

// The columns an item row is inserted with, in their order: each bound under its own name
// (":COLUNA") unless the layout gives it an expression of the program's own SQL (a literal, a
// look-up on another bound column such as ":CODIGO_NATUREZA_OPERACAO"). A column not named keeps
// the table's default. Made once and kept (a static of the writer): the record points at it.
class LayoutItemEntrada {
public:
    struct Coluna {
        const char* nome;
        std::optional<db::SqlFragment> expressao = std::nullopt;
    };
    LayoutItemEntrada(std::initializer_list<Coluna> colunas) : LayoutItemEntrada(std::vector<Coluna>(colunas)) {}
    explicit LayoutItemEntrada(const std::vector<Coluna>& colunas);

    // The INSERT of the layout's columns.
    const QStringList& insercao() const { return insercao_; }
    // The bound columns, in their order.
    const QStringList& vinculadas() const { return vinculadas_; }
    // The place of a bound column among vinculadas(); nullopt when the layout does not bind it.
    std::optional<size_t> posicao(std::string_view coluna) const;

private:
    QStringList insercao_;
    QStringList vinculadas_;
    std::unordered_map<std::string_view, size_t> posicoes_;
};

// Look-ups a layout may give a column: the CFOP's credit type and credit base (on the row's
// :CODIGO_NATUREZA_OPERACAO), the material's flag of the IPI in the ICMS base (on :CODIGO_MATERIAL).
inline constexpr db::SqlFragment kTipoCreditoDaNatureza(
    "(SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KAVRO_FIS.TIPO_CREDITO_CFOP T WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)");
inline constexpr db::SqlFragment kBaseCreditoDaNatureza(
    "(SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KAVRO_FIS.BASE_CREDITO_CFOP B WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)");
inline constexpr db::SqlFragment kDestacaIpiDoMaterial(
    "(SELECT M.DESTACA_IPI_BASE_CALCULO_ICMS FROM KAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL)");

// One item row to insert: the values of its layout's bound columns, each typed as it is bound.
class RegistroItemEntrada {
public:
    explicit RegistroItemEntrada(const LayoutItemEntrada& layout);

    // The value of a bound column (std::logic_error for a column the layout does not bind).
    db::Param& coluna(std::string_view nome);
    const db::Param& coluna(std::string_view nome) const;
    void numero(std::string_view nome, double v) { coluna(nome).setAsFloat(v); }
    void texto(std::string_view nome, const QString& v) { coluna(nome).setAsString(v); }
    // A Null number.
    void nulo(std::string_view nome);
    // Null when `v` is Null or invalid, else its number.
    void numeroOuNulo(std::string_view nome, const QVariant& v);

    const LayoutItemEntrada& layout() const { return *layout_; }
    const std::vector<db::Param>& valores() const { return valores_; }

private:
    const LayoutItemEntrada* layout_;
    std::vector<db::Param> valores_;
};

// Puts the record's INSERT and values into `insercao` (std::logic_error for a column left without a
// value); the caller runs it, after its own checks of the values if it has any.
void preparaInsercaoItemEntrada(db::Query& insercao, const RegistroItemEntrada& registro);
// Inserts the record on `base`; answers the rows written.
int insereItemEntrada(const db::Database& base, const RegistroItemEntrada& registro);

// The recalculation's updates of rows already written (statements of its blocks): the invoice's
// discount and expenses spread with the item's ICMS, the release flags cleared (by
// :sequencial_item_entrada); the leftover cents of the spread added to one item (by
// :sequencial_item_entrada and :sequencial_nota_entrada); the unit value (by :SEQUENCIAL_ITEM_ENTRADA).
QString sqlRateioNotaItemEntrada();
QString sqlSobraRateioItemEntrada();
QStringList sqlValorUnitarioItemEntrada();

} // namespace kavro::inbound
