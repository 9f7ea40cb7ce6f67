/*
 * Builds the SQL for an inbound item's batches, adds their quantities up in the stock unit and
 * decides whether a batch row may be posted and whether the total agrees with the item. An item's
 * batches come from two places, its own rows and the transfer rows that name it, and both the list
 * and the total unite them by the same rule. The total query must be prepared by montaTotalLote
 * before abreTotalLote binds its parameter, because the calculated field reads the item key back
 * from that parameter. The checks only read rows and return a message or a verdict; showing it and
 * selecting the column is left to the caller.
 */
#include "inbound/itens/LoteValidadeItem.h"

#include "inbound/nota/CamposLinha.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"

#include <cmath>

namespace kavro::inbound {
namespace {

// Shared by both halves of the union in loteValidade, so that their columns line up. The batch key
// must stay first: the list's ORDER BY 1 sorts by it. The aliases L, P and U have to exist in each
// FROM that uses this text.
const char* const kColunasLote =
    "L.ID_LOTE_VALIDADE, L.SEQUENCIAL_PRODUTO, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA, L.DOCUMENTO, L.REFERENCIA,"
    " L.REFERENCIA2, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA,"
    " P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA";
// Left joins, so that a batch whose product or unit is not found still appears in the list.
const char* const kProdutoLote =
    "  LEFT JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
    "  LEFT JOIN KAVRO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA";

// The rows the total converts: the item's own batches not lent back to it, and its transfer rows.
const char* const kQuantidadesLote =
    "SELECT /*PRG #1754*/ L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE L"
    " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA T"
    "                    WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)"
    " UNION ALL "
    "SELECT L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA T"
    "  JOIN KAVRO_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE"
    " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA";

// Converts each batch on its own, since batches of one item can be of different products, and adds
// up the results: two batches that convert to 24 and 3 give 27. Without rows it returns an empty
// QVariant, not 0, which leaves the total Null.
QVariant somaLotesConvertida(const db::Database& base, const QVariant& item)
{
    db::Query linhas(base);
    linhas.sql() << QString::fromLatin1(kQuantidadesLote);
    linhas.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(item);
    linhas.open();
    if (linhas.isEmpty())
        return {};
    db::Query conversao(base);
    conversao.sql() << "SELECT KAVRO_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(:PRODUTO, :QUANTIDADE) QTDE FROM DUAL";
    double soma = 0;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        // One query object serves all rows; it is closed before the parameters change so that
        // open() runs the function again for this row.
        conversao.close();
        conversao.paramByName(QStringLiteral("PRODUTO")).setAsFloat(campos::numero(linhas, "SEQUENCIAL_PRODUTO"));
        conversao.paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(campos::numero(linhas, "QUANTIDADE"));
        conversao.open();
        soma += conversao.field(0).asFloat();
    }
    return soma;
}

} // namespace

namespace LoteValidadeSql {

// An own batch that also has a transfer row for this same item is left out of the first half,
// because the second half returns it with the transfer's quantity. An own batch of 10 with such a
// transfer of 4 is therefore listed once, with 4. UNION ALL removes no duplicates, so dropping the
// NOT EXISTS would list it twice. For a lent batch, the item key shown is the owner's when the
// batch has one.
QStringList loteValidade()
{
    return {QStringLiteral("SELECT /*PRG #1754*/ %1, L.SEQUENCIAL_ITEM_ENTRADA, L.QUANTIDADE").arg(QLatin1String(kColunasLote)),
            QStringLiteral("  FROM KAVRO_MAT.LOTE_VALIDADE L%1").arg(QLatin1String(kProdutoLote)),
            " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA",
            "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA T",
            "                    WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)",
            "UNION ALL",
            QStringLiteral("SELECT %1, NVL(L.SEQUENCIAL_ITEM_ENTRADA, T.SEQUENCIAL_ITEM_ENTRADA), T.QUANTIDADE").arg(QLatin1String(kColunasLote)),
            QStringLiteral("  FROM KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA T JOIN KAVRO_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE%1")
                .arg(QLatin1String(kProdutoLote)),
            " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA",
            " ORDER BY 1"};
}

// Delete and modify find the row by the key's old value. SEQUENCIAL_ITEM_ENTRADA is written on
// insert only, so an edit cannot move a batch to another item.
void montaUpdLoteValidade(db::UpdateSQL& upd, bool soValidade)
{
    upd.insertSQL() = QStringList{
        "INSERT /*PRG #1754*/ INTO KAVRO_MAT.LOTE_VALIDADE",
        "  (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_VALIDADE, NUMERO_LOTE_FABRICA,",
        "   DOCUMENTO, REFERENCIA, REFERENCIA2)",
        "VALUES",
        "  (:ID_LOTE_VALIDADE, :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA,",
        "   :DOCUMENTO, :REFERENCIA, :REFERENCIA2)"};
    upd.deleteSQL() = QStringList{"DELETE /*PRG #1754*/ FROM KAVRO_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"};
    // With soValidade an edit of any other column is not written to the table, since the statement
    // names only the date.
    if (soValidade)
        upd.modifySQL() = QStringList{"UPDATE /*PRG #1754*/ KAVRO_MAT.LOTE_VALIDADE SET DATA_VALIDADE = :DATA_VALIDADE",
                                      " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"};
    else
        upd.modifySQL() = QStringList{
            "UPDATE /*PRG #1754*/ KAVRO_MAT.LOTE_VALIDADE SET",
            "  SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, DATA_VALIDADE = :DATA_VALIDADE,",
            "  NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO, REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2",
            " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"};
}

// PR and P both range over the material's products, so the count is the number of products times
// the number of those in the material's unit with a box of 1. Three products with one such give 3,
// with none 0; it is not a plain count of products.
QStringList contaProdutosUnidadeBase()
{
    return {"SELECT /*PRG #1754*/ COUNT(*) QTDE",
            "  FROM KAVRO_MAT.MATERIAL M, KAVRO_VEN.PRODUTO PR, KAVRO_VEN.PRODUTO P",
            " WHERE M.CODIGO_MATERIAL = :MATERIAL",
            "   AND PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL",
            "   AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL",
            "   AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA",
            "   AND P.QUANTIDADE_CAIXA = 1"};
}

// The first column's caption differs between the two modes, "Codigo" and "Código", so whoever
// reads the chosen row by caption must use the one of its mode.
QString pesquisaProdutos(bool outrasUnidades)
{
    QString sql = QStringLiteral(
        "SELECT P.CODIGO_PRODUTO \"%1\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\""
        "  FROM KAVRO_VEN.PRODUTO P"
        "  LEFT JOIN KAVRO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA"
        "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
        " WHERE P.CODIGO_MATERIAL = :material")
                      .arg(outrasUnidades ? QStringLiteral("Codigo") : QStringLiteral("Código"));
    // A product without a unit fails this comparison as well and is not offered.
    if (outrasUnidades)
        sql += QStringLiteral("   AND P.CODIGO_UNIDADE_MEDIDA <> M.CODIGO_UNIDADE_MEDIDA");
    return sql + QStringLiteral(" ORDER BY P.DESCRICAO");
}

// The material is part of the condition, so a code that belongs to another material returns no
// row.
QStringList produtoEscolhido()
{
    return {"SELECT /*PRG #1754*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO \"Unidade Medida\"",
            "  FROM KAVRO_VEN.PRODUTO P",
            "  LEFT JOIN KAVRO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA",
            " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND P.CODIGO_MATERIAL = :MATERIAL"};
}

// The block commits by itself, so it also makes permanent whatever its session had pending.
QStringList geraLoteValidade()
{
    return {"BEGIN /*PRG #1757*/", "  kavro_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item, :codigo_material);", "  COMMIT;",
            "END;"};
}

// Only zero quantities go; a batch with a Null quantity does not match and stays.
QStringList excluiLotesVazios()
{
    return {"DELETE /*PRG #1754*/ FROM KAVRO_MAT.LOTE_VALIDADE WHERE QUANTIDADE = 0 AND SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"};
}

} // namespace LoteValidadeSql

// COUNT(*) without grouping returns one row even for an item without batches, which gives the
// calculated field a row to stand on. LOTES counts the item's own rows only while QUANTIDADE also
// takes transfers, so LOTES can be 0 beside a filled QUANTIDADE.
void montaTotalLote(db::Query& total)
{
    total.sql() = QStringList{"SELECT /*PRG #1754*/ COUNT(*) LOTES FROM KAVRO_MAT.LOTE_VALIDADE",
                              " WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"};
    total.addCalculatedField(QStringLiteral("QUANTIDADE"), db::FieldType::Float);
    total.onCalcFields = [](db::Query& q) {
        const QVariant item = q.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value();
        q.fieldByName(QStringLiteral("QUANTIDADE")).setValue(somaLotesConvertida(q.database(), item));
    };
    total.afterOpen = [](db::Query& q) { q.fieldByName(QStringLiteral("QUANTIDADE")).displayFormat = QStringLiteral("###,###,##0.000"); };
}

// Calling it again with the same item is how the total is refreshed after a batch changes, as the
// sum is worked out only on reading.
void abreTotalLote(db::Query& total, const QVariant& sequencialItemEntrada)
{
    total.close();
    total.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(sequencialItemEntrada);
    total.open();
}

void formataLoteValidade(db::Query& lotes)
{
    if (db::Field* f = lotes.findField(QStringLiteral("QUANTIDADE")))
        f->displayFormat = QStringLiteral("###,###,##0.000");
    if (db::Field* f = lotes.findField(QStringLiteral("DATA_VALIDADE")))
        f->displayFormat = QStringLiteral("dd/mm/yyyy");
}

// The first rule broken decides the answer. A Null quantity reads as 0 and is refused with the
// zero message.
std::optional<RecusaLote> recusaPostLote(const db::Query& lote, bool clickAdiciona, const QDateTime& agora)
{
    if (!clickAdiciona) {
        const double quantidade = campos::numero(lote, "QUANTIDADE");
        if (quantidade == 0)
            return RecusaLote{QStringLiteral("Quantidade do Lote não pode ser zero! "), kColunaQtdeLote};
        // a negative batch would cancel out others in the total the close compares
        if (quantidade < 0)
            return RecusaLote{QStringLiteral("Quantidade do Lote não pode ser negativa! "), kColunaQtdeLote};
        if (campos::nulo(lote, "DATA_VALIDADE"))
            return RecusaLote{QStringLiteral("Data de Validade não pode ser nula! "), kColunaValidadeLote};
        if (campos::texto(lote, "NUMERO_LOTE_FABRICA").isEmpty())
            return RecusaLote{QStringLiteral("Número do Lote não pode ser nulo! "), kColunaLoteFabrica};
        // The comparison includes the time of day: a validity of today at 00:00 is already past
        // and refused, tomorrow at 00:00 passes. The null check above has to come first, so that
        // there is a date to compare.
        if (db::convert::toDateTime(campos::valor(lote, "DATA_VALIDADE")) <= agora)
            return RecusaLote{QStringLiteral("Data de Validade tem que ser maior que a Data Atual !"), kColunaValidadeLote};
    }
    // Checked in both modes, since a batch without its item would belong to nothing; there is no
    // grid column to select for it.
    if (campos::nulo(lote, "SEQUENCIAL_ITEM_ENTRADA"))
        return RecusaLote{QStringLiteral("Sequencial Item Entrada não pode ser nulo !"), -1};
    return std::nullopt;
}

// Only a total above the item's quantity is reported; a smaller one is normal while batches are
// still being entered.
QString excessoTotalLote(const db::Query& total, double quantidadeUnd)
{
    if (campos::numero(total, "QUANTIDADE") > quantidadeUnd)
        return QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !");
    return {};
}

// quantities have four places: the converted sum is compared to them
bool totalLoteConfere(const db::Query& total, double quantidadeUnd)
{
    // Rounding to whole ten-thousandths removes binary noise: 0.1 + 0.2 and 0.3 both become 3000,
    // while 1.0001 and 1.0002 stay apart as 10001 and 10002.
    return std::llround(campos::numero(total, "QUANTIDADE") * 10000) == std::llround(quantidadeUnd * 10000);
}

// Only the first letter of the situation counts, and an empty situation does not exclude the
// invoice.
bool lotesControlados(const QString& utilizaLote, double transferencia, const QString& situacao)
{
    const QString s = situacao.left(1);
    return utilizaLote == QLatin1String("S") && transferencia == 0 && s != QLatin1String("C") && s != QLatin1String("R");
}

} // namespace kavro::inbound
