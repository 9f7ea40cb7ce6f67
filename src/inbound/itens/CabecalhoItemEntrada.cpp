/*
 * Supplies the item editor's searches as SQL text and answers the look-ups its header needs, each
 * on a db::Query of its own, so nothing is kept between calls. The search functions only return a
 * SELECT; whoever runs it binds the named parameters first. Both material look-ups share one
 * column list and one reader, and the shipment search and its key look-up share one FROM and WHERE
 * text, so each pair changes together. Two functions write: one deletes a cost distribution and
 * commits by itself, the other copies a size grid inside db::inTransaction.
 */
#include "inbound/itens/CabecalhoItemEntrada.h"

#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

namespace kavro::inbound {

// With supplier codes, the LEFT JOIN leaves CODIGO_FORNECEDOR Null for a material no supplier has
// coded, and COALESCE then puts the parameter in its place, so the row passes. For supplier 10, an
// uncoded material compares 10 = 10 and is listed, one coded by 10 is listed with its code, and
// one coded by 20 alone compares 20 = 10 and is left out. A material with several products appears
// once for each of them.
QString sqlPesquisaMaterialItem(bool codigoFornecedor, bool soBoletim)
{
    const QString situacao = QStringLiteral(
        " CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END \"Situação\"");
    QString sql;
    // Both branches must end inside a WHERE clause, because the occurrence-report filter is
    // appended with AND; that is why the plain branch carries the otherwise idle 1 = 1. Name and
    // code stay the first two columns in both, since the result is taken by column position.
    if (codigoFornecedor)
        sql = QStringLiteral("SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", MF.CODIGO_MATERIAL_FORNECEDOR \"Código Fornecedor\","
                             " P.CODIGO_PRODUTO \"Código Produto\",")
              + situacao
              + QStringLiteral(" FROM KAVRO_MAT.MATERIAL M"
                               " LEFT JOIN KAVRO_MAT.MATERIAL_FORNECEDOR MF ON MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                               " LEFT JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                               " WHERE COALESCE(MF.CODIGO_FORNECEDOR, :CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR");
    else
        sql = QStringLiteral("SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\",") + situacao
              + QStringLiteral(" FROM KAVRO_MAT.MATERIAL M"
                               " LEFT JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                               " WHERE 1 = 1");
    // EXISTS only tests for an occurrence item, so a material with several of them does not gain
    // extra rows as it would through a join. The test goes through the product, because the
    // occurrence item holds a product key and no material code.
    if (soBoletim)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KAVRO_VEN.PRODUTO PB"
                              " WHERE I.SEQUENCIAL_PRODUTO = PB.SEQUENCIAL_PRODUTO AND PB.CODIGO_MATERIAL = M.CODIGO_MATERIAL)");
    return sql;
}

QString sqlPesquisaAlmoxarifadoItem()
{
    // The stock record decides what is offered: a warehouse of the company is listed only when it
    // has an active record for the material. The balance is not looked at, so a warehouse with
    // nothing in stock can still be chosen.
    return QStringLiteral("SELECT A.NOME \"Nome\", A.CODIGO_ALMOXARIFADO \"Código\""
                          "  FROM KAVRO_MAT.V_ALMOXARIFADO A, KAVRO_MAT.ESTOQUE E"
                          " WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                          "   AND A.CODIGO_EMPRESA = :EMPRESA"
                          "   AND E.ATIVO = 1"
                          "   AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL");
}

QString sqlBaseCreditoCfopItem()
{
    // Selecting the two subqueries from DUAL guarantees one row, and MIN turns several codes into
    // the lowest and no code into Null: codes 3 and 7 give 3. The descriptions need LEFT JOINs,
    // since an inner join would lose the whole row as soon as one of the codes is Null.
    return QStringLiteral(
        "SELECT X.CODIGO_BASE_CREDITO, BC.DESCRICAO DESCRICAO_BASE_CREDITO, X.CODIGO_TIPO_CREDITO, TC.DESCRICAO DESCRICAO_TIPO_CREDITO"
        "  FROM (SELECT (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KAVRO_FIS.BASE_CREDITO_CFOP B"
        "                 WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO) CODIGO_BASE_CREDITO,"
        "               (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KAVRO_FIS.TIPO_CREDITO_CFOP T"
        "                 WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO) CODIGO_TIPO_CREDITO"
        "          FROM KAVRO.DUAL) X"
        "  LEFT JOIN KAVRO_FIS.BASE_CREDITO_PIS_COFINS BC ON BC.CODIGO_CREDITO = X.CODIGO_BASE_CREDITO"
        "  LEFT JOIN KAVRO_FIS.TIPO_CREDITO_PIS_COFINS TC ON TC.CODIGO_CREDITO = X.CODIGO_TIPO_CREDITO");
}

QString sqlUnidadesMaterialItem()
{
    // The list comes from the conversion rows alone, so the material's own unit appears only if it
    // has a conversion row too.
    return QStringLiteral("SELECT U.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO"
                          "  FROM KAVRO_MAT.UNIDADE_MEDIDA U, KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO C"
                          " WHERE C.UNIDADE = U.CODIGO_UNIDADE_MEDIDA"
                          "   AND C.CODIGO_MATERIAL = :MATERIAL"
                          " ORDER BY U.CODIGO_UNIDADE_MEDIDA");
}

namespace {

// Shared by the shipment search and sequencialNotaRemessa, so a condition changed here changes
// both. It starts at FROM and ends inside the WHERE, which lets one caller add an ORDER BY and the
// other a further AND. The shipment is addressed to a client, so the invoice's supplier is matched
// through the ID_ENTIDADE that client and supplier records have in common.
const char* const kCondicoesRemessaItem =
    "   FROM KAVRO_MAT.NOTA_SAIDA NS, KAVRO_VEN.CATEGORIA_PEDIDO CP, KAVRO_FIN.CLIENTE CL, KAVRO_MAT.FORNECEDOR FR,"
    "        KAVRO_VEN.ITEM_SAIDA_PRODUTO I, KAVRO_VEN.PRODUTO PR"
    "  WHERE NS.SITUACAO = 'I'"
    "    AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
    "    AND CP.REMESSA_ARMAZENAGEM = 1"
    "    AND CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
    "    AND CL.ID_ENTIDADE = FR.ID_ENTIDADE"
    "    AND FR.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
    "    AND I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
    "    AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
    "    AND PR.CODIGO_MATERIAL = :CODIGO_MATERIAL";

// Opens a query whose parameters the caller has already bound and reads its first row; no row
// gives nullopt, which keeps an unknown material apart from one with empty fields. The SELECT must
// start with kColunasMaterialItem, because the fields are fetched by those names.
std::optional<MaterialItem> leMaterialPor(db::Query& q)
{
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    MaterialItem m;
    m.codigo = q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    m.nome = q.fieldByName(QStringLiteral("NOME")).asString();
    m.tipo = q.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString();
    m.aplicacaoDireta = int(q.fieldByName(QStringLiteral("APLICACAO_DIRETA")).asFloat());
    m.almoxarifado = q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    m.unidade = q.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString();
    return m;
}

// The FROM added by the caller must give MATERIAL the alias M. A column removed here must also go
// from leMaterialPor.
const char* const kColunasMaterialItem =
    "SELECT M.CODIGO_MATERIAL, M.NOME, M.TIPO_MATERIAL, COALESCE(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA,"
    "       M.CODIGO_ALMOXARIFADO, M.CODIGO_UNIDADE_MEDIDA";

} // namespace

QString sqlPesquisaNotaRemessaItem()
{
    // DISTINCT is needed because the conditions join the shipment's items: a shipment with three
    // items of the material would otherwise be listed three times. ORDER BY 2 sorts by position,
    // here the shipment date, so a column inserted before it would change the order.
    return QStringLiteral("SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"")
           + QString::fromLatin1(kCondicoesRemessaItem) + QStringLiteral(" ORDER BY 2");
}

QString situacaoMaterial(const db::Database& db, const QString& codigoMaterial)
{
    db::Query q(db);
    q.sql() << "SELECT SITUACAO FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL";
    // The text is checked before the query is opened, since the column is compared with a number:
    // " 120 " is trimmed and looked up as 120, while "12A" or an empty text returns at once. The
    // caller gets the same empty answer for such a text as for a code that does not exist.
    bool numerico = false;
    const double codigo = codigoMaterial.trimmed().toDouble(&numerico);
    if (!numerico)
        return QString();
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigo);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Only the existence of a row counts, so the SELECT returns a constant. Order and item are matched
// by number and year together, because the order key is made of both. Unlike
// copiaGradeOrdemCompra, this test requires APROVADO = 1.
bool possuiOrdemCompraAprovada(const db::Database& db, double codigo_material, double sequencial_nota_entrada)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1757*/ 1"
            << "  FROM KAVRO_MAT.V_ORDEM_COMPRA_ENTREGUE OCE, KAVRO_MAT.ITEM_COMPRA IC"
            << " WHERE IC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA"
            << "   AND IC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA"
            << "   AND IC.APROVADO = 1"
            << "   AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND OCE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigo_material);
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencial_nota_entrada);
    q.open();
    return !q.isEmpty();
}

std::optional<MaterialItem> leMaterialItem(const db::Database& db, double codigoMaterial)
{
    db::Query q(db);
    q.sql() << QString::fromLatin1(kColunasMaterialItem) << " FROM KAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    return leMaterialPor(q);
}

std::optional<MaterialItem> materialDoCodigoFornecedor(const db::Database& db, double fornecedor, const QString& codigo)
{
    db::Query q(db);
    q.sql() << QString::fromLatin1(kColunasMaterialItem) << " FROM KAVRO_MAT.MATERIAL M, KAVRO_MAT.MATERIAL_FORNECEDOR MF"
            << " WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "   AND MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
            << "   AND MF.CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR";
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
    // The supplier's code is bound as text exactly as received, so it may contain letters; only
    // the material's own code is numeric.
    q.paramByName("CODIGO_MATERIAL_FORNECEDOR").setAsString(codigo);
    return leMaterialPor(q);
}

QString descricaoUnidade(const db::Database& db, const QString& unidade)
{
    db::Query q(db);
    q.sql() << "SELECT DESCRICAO FROM KAVRO_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :UNIDADE";
    q.paramByName("UNIDADE").setAsString(unidade);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

std::optional<double> sequencialNotaRemessa(const db::Database& db, const QString& numero, double fornecedor, double material)
{
    db::Query q(db);
    // MIN reduces several matching shipments to one, the lowest key: with keys 120 and 340 under
    // the same number the answer is 120.
    q.sql() << "SELECT MIN(NS.SEQUENCIAL_NOTA_SAIDA) SEQUENCIAL_NOTA_SAIDA" << QString::fromLatin1(kCondicoesRemessaItem)
            << "    AND NS.NOTA_SAIDA = :NOTA_SAIDA";
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
    q.paramByName("CODIGO_MATERIAL").setAsFloat(material);
    // the note's number is numeric: a typed text that is no number matches no note
    bool numerico = false;
    const double nota = numero.trimmed().toDouble(&numerico);
    if (!numerico)
        return std::nullopt;
    q.paramByName("NOTA_SAIDA").setAsFloat(nota);
    q.open();
    // An aggregate without GROUP BY returns one row even when nothing matches, so "not found"
    // shows as a Null field and testing for an empty result would miss it.
    const db::Field& f = q.field(0);
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

// The rows are found by invoice, material and warehouse, not by an item key, so the values passed
// must be those the distribution was stored with. The COMMIT inside the block ends the session's
// current transaction, so earlier uncommitted work on the same connection becomes permanent too
// and a later rollback cannot bring the rows back.
void excluiDistribuicaoAplicacaoDireta(const db::Database& db, double sequencialNota, double codigoMaterial,
                                       double codigoAlmoxarifado)
{
    db::Query q(db);
    q.sql() << "BEGIN"
            << "  DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
            << "   WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "     AND CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "     AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO;"
            << "  COMMIT;"
            << "END;";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.paramByName("CODIGO_ALMOXARIFADO").setAsFloat(codigoAlmoxarifado);
    q.execSql();
}

// Reads the order sizes in key order and inserts one item row for each, inside a single
// transaction so that a failure halfway leaves no partial grid. Rows the item already has are not
// removed first, so a second call adds the sizes again. With no matching order item the loop does
// not run and the answer is 0.
int copiaGradeOrdemCompra(const db::Database& db, double sequencialItem, double codigoMaterial, double sequencialNota)
{
    return db::inTransaction(db, [&] {
        db::Query grade(db);
        grade.sql() << "SELECT G.T1, G.T2, G.T3, G.T4, G.T5, G.T6, G.T7, G.T8, G.T9, G.T10, G.DESTINO, G.TIPO"
                    << "  FROM KAVRO_MAT.ITEM_COMPRA_GRADE G, KAVRO_MAT.ITEM_COMPRA IC, KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE"
                    << " WHERE G.SEQUENCIAL_ITEM_COMPRA = IC.SEQUENCIAL_ITEM_COMPRA"
                    << "   AND IC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA"
                    << "   AND IC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA"
                    << "   AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                    << "   AND OCE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << " ORDER BY G.ID_ITEM_COMPRA_GRADE";
        grade.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
        grade.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
        grade.open();
        // One INSERT serves all rows; each pass sets every parameter again, so no value is carried
        // over from the row before.
        db::Query inclui(db);
        inclui.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_GRADE (ID_ITEM_ENTRADA_GRADE, SEQUENCIAL_ITEM_ENTRADA,"
                     << " T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, DESTINO, TIPO)"
                     << " VALUES (:ID, :ITEM, :T1, :T2, :T3, :T4, :T5, :T6, :T7, :T8, :T9, :T10, :DESTINO, :TIPO)";
        int escritas = 0;
        for (grade.first(); !grade.eof(); grade.next()) {
            // The key is drawn inside the loop because each new row needs its own.
            inclui.paramByName("ID").setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA_GRADE")));
            inclui.paramByName("ITEM").setAsFloat(sequencialItem);
            for (const char* c : {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "DESTINO", "TIPO"})
                inclui.paramByName(QString::fromLatin1(c)).setValue(grade.fieldByName(QString::fromLatin1(c)).value());
            inclui.execSql();
            ++escritas;
        }
        return escritas;
    });
}

} // namespace kavro::inbound
