/*
 * Turns one reclassification document into JSON and posts it through a webhook connection.
 * Post_Reclassificacao makes the connection, asks whether the resource is enabled, lets documento
 * read the data, wraps it in the head object and hands it to RequestJson. documento runs two
 * queries chosen by the same kind code: the first decides whether there is a document at all, the
 * second lists the material changes with warehouse, quantity and weight. Both use the parameter
 * :id_reclassificacao, and their column aliases have to match the fields declared in documento.
 * Failures while reading or sending come back as text, so a caller compares the result with "OK".
 */
#include "integrations/Webhooks.API.Reclassificacao.h"

#include "integrations/Webhooks.API.Conn.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::integrations {
namespace {

// Both queries of documento name this database, so head and items are read through the same one.
const QString kDataBaseReclassificacao = QStringLiteral("Data_Base");

// A product code as text on both databases (a number column read whole).
QString codigoTexto(const QString& coluna)
{
    // The inner cast drops the decimals, so a code held as 1500.00 becomes "1500"; 20 characters
    // hold the longest BIGINT, 19 digits and a sign.
    return QStringLiteral("CAST(CAST(%1 AS BIGINT) AS VARCHAR(20))").arg(coluna);
}

// The document query of a kind; empty for a kind of no document.
QStringList sqlDocumento(const QString& tipo)
{
    // Order 812 gives the document "OP812". The EXISTS asks for one entry lot whose material has
    // ID_TIPO_ITEM_EFD filled; it does not ask whether the material changed, so an order can pass
    // here and still have no item rows, which documento raises as an error.
    if (tipo == QLatin1String("OP"))
        return {"SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO DATA, 'OP' || CAST(T.ID_TABELA_PCP AS BIGINT) DOCUMENTO",
                "  FROM KAVRO_PCP.TABELA_PCP T",
                " WHERE T.ID_TABELA_PCP = :id_reclassificacao",
                "   AND T.OPERACAO = 'C'",
                "   AND EXISTS (SELECT 1 FROM KAVRO_PCP.ITEM_TABELA_PCP IT",
                "                 JOIN KAVRO_PCP.LOTE_ENTRADA L ON L.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP",
                "                 JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO",
                "                 JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL",
                "                WHERE IT.ID_TABELA_PCP = T.ID_TABELA_PCP",
                "                  AND M.ID_TIPO_ITEM_EFD IS NOT NULL)"};
    // The document text starts with "NE", not with the kind code: invoice 55 gives "NE55". The
    // reception is matched by invoice number, series and the supplier's entity together. The
    // received product may be the head of a composition or one of its components; either way the
    // head's material has to be on the invoice.
    if (tipo == QLatin1String("NF"))
        return {"SELECT NE.CODIGO_EMPRESA, NE.DATA_ENTRADA DATA, 'NE' || CAST(NE.SEQUENCIAL_NOTA_ENTRADA AS BIGINT) DOCUMENTO",
                "  FROM KAVRO_MAT.NOTA_ENTRADA NE",
                " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :id_reclassificacao",
                "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.RECEPCAO_PRODUTO R",
                "                 JOIN KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO",
                "                 JOIN KAVRO_VEN.COMPOSICAO C ON (C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO",
                "                                              OR C.SEQUENCIAL_PRODUTO_COMPONENTE = IR.SEQUENCIAL_PRODUTO)",
                "                 JOIN KAVRO_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO",
                "                 JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.CODIGO_MATERIAL = PP.CODIGO_MATERIAL",
                "                                              AND IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA",
                "                WHERE R.NUMERO_NOTA_ENTRADA = NE.NOTA_ENTRADA",
                "                  AND R.SERIE = NE.SERIE",
                "                  AND R.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR F",
                "                                         WHERE F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR))"};
    // The key is the romaneio, not the order, so several orders can match and the query can return
    // several rows; documento builds the head from the first one.
    if (tipo == QLatin1String("FAT"))
        return {"SELECT P.CODIGO_EMPRESA, P.DATA_EMISSAO DATA, 'ROM' || CAST(P.SEQUENCIAL_ROMANEIO AS BIGINT) DOCUMENTO",
                "  FROM KAVRO_VEN.PEDIDO P",
                " WHERE P.SEQUENCIAL_ROMANEIO = :id_reclassificacao",
                "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_PEDIDO IP",
                "                 JOIN KAVRO_VEN.CONTA_CORRENTE_PRODUTO CC ON CC.ID_CONTA_CORRENTE_PRODUTO = IP.ID_CONTA_CORRENTE_PRODUTO",
                "                 JOIN KAVRO_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
                "                WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"};
    // Reads the same table as "OP" but without the OPERACAO filter; what qualifies the order is a
    // weighing whose product heads a composition.
    if (tipo == QLatin1String("EP"))
        return {"SELECT T.CODIGO_EMPRESA, T.DATA_CRIACAO DATA, 'EP' || CAST(T.ID_TABELA_PCP AS BIGINT) DOCUMENTO",
                "  FROM KAVRO_PCP.TABELA_PCP T",
                " WHERE T.ID_TABELA_PCP = :id_reclassificacao",
                "   AND EXISTS (SELECT 1 FROM KAVRO_PCP.ITEM_TABELA_PCP IT",
                "                 JOIN KAVRO_PEC.PESAGEM_DESOSSA PD ON PD.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP",
                "                WHERE IT.ID_TABELA_PCP = T.ID_TABELA_PCP",
                "                  AND EXISTS (SELECT 1 FROM KAVRO_VEN.COMPOSICAO C",
                "                               WHERE C.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO))"};
    // The comparisons are case-sensitive, so "op" ends here as well as an unknown kind.
    return {};
}

// The columns of every item query, from the origin, destination, warehouse, quantity and weight
// expressions (both address columns a single blank, the destination warehouse the origin's).
QStringList colunasItem(const QString& origem, const QString& destino, const QString& almoxarifado,
                        const QString& quantidade, const QString& peso)
{
    // The order of the columns matters: sqlItens sorts by position, with the origin product as
    // column 1 and the destination product as column 4. The quantity and weight arguments are
    // aggregates, so the product and warehouse expressions must be in the caller's GROUP BY.
    return {"SELECT " + codigoTexto(origem) + " CODIGO_PRODUTO_ORIGEM,",
            "       " + almoxarifado + " CODIGO_ALMOXARIFADO_ORIGEM,",
            "       ' ' ID_ENDERECO_ORIGEM,",
            "       " + codigoTexto(destino) + " CODIGO_PRODUTO_DESTINO,",
            "       " + almoxarifado + " CODIGO_ALMOXARIFADO_DESTINO,",
            "       ' ' ID_ENDERECO_DESTINO,",
            "       " + quantidade + " QUANTIDADE,",
            "       " + peso + " PESO"};
}

// Knows the same four kinds as sqlDocumento and returns an empty list for others. Each kind drops
// the rows whose origin and destination material are equal, since nothing was reclassified there,
// and sums the rest by origin, destination and warehouse.
QStringList sqlItens(const QString& tipo)
{
    QStringList s;
    if (tipo == QLatin1String("OP")) {
        // From the material of the order item to that of the entry lot. The quantity is the number
        // of lots: three lots weighing 10, 12 and 8 with the same materials and warehouse give
        // quantity 3 and weight 30.
        s << colunasItem("PO.CODIGO_MATERIAL", "PD.CODIGO_MATERIAL", "L.CODIGO_ALMOXARIFADO", "COUNT(*)", "SUM(L.PESO)")
          << "  FROM KAVRO_PCP.ITEM_TABELA_PCP IT"
          << "  JOIN KAVRO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = IT.ID_TABELA_PCP"
          << "  JOIN KAVRO_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
          << "  JOIN KAVRO_PCP.LOTE_ENTRADA L ON L.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP"
          << "  JOIN KAVRO_VEN.PRODUTO PD ON PD.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
          << " WHERE IT.ID_TABELA_PCP = :id_reclassificacao"
          << "   AND T.OPERACAO = 'C'"
          << "   AND PO.CODIGO_MATERIAL <> PD.CODIGO_MATERIAL"
          << " GROUP BY PO.CODIGO_MATERIAL, PD.CODIGO_MATERIAL, L.CODIGO_ALMOXARIFADO";
    } else if (tipo == QLatin1String("NF")) {
        // The origin is looked up for each received item, so it sits in a derived table that the
        // outer filter and grouping can use. MAX keeps it to one value when several compositions
        // fit; it is null when none does, and the row is dropped. The quantity is the sum of the
        // composition when ROMANEIO_COMPOSICAO is 1; otherwise a received quantity of 12 counts as
        // 12 only when APURACAO_QUANTIDADE_EXPEDIDA is neither null nor 0, else as 1.
        s << colunasItem("X.ORIGEM", "X.DESTINO", "X.ALMOXARIFADO", "SUM(X.QUANTIDADE)", "SUM(X.PESO)")
          << "  FROM (SELECT (SELECT MAX(PP.CODIGO_MATERIAL)"
          << "                  FROM KAVRO_VEN.COMPOSICAO C"
          << "                  JOIN KAVRO_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO"
          << "                 WHERE (C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO"
          << "                        OR C.SEQUENCIAL_PRODUTO_COMPONENTE = IR.SEQUENCIAL_PRODUTO)"
          << "                   AND EXISTS (SELECT 1 FROM KAVRO_MAT.ITEM_ENTRADA IE"
          << "                                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
          << "                                  AND IE.CODIGO_MATERIAL = PP.CODIGO_MATERIAL)) ORIGEM,"
          << "               P.CODIGO_MATERIAL DESTINO,"
          << "               IR.CODIGO_ALMOXARIFADO ALMOXARIFADO,"
          << "               IR.PESO PESO,"
          << "               CASE WHEN P.ROMANEIO_COMPOSICAO = 1"
          << "                    THEN (SELECT SUM(CQ.QUANTIDADE) FROM KAVRO_VEN.COMPOSICAO CQ"
          << "                           WHERE CQ.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)"
          << "                    WHEN COALESCE(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1"
          << "                    WHEN COALESCE(IR.QUANTIDADE, 0) = 0 THEN 1"
          << "                    ELSE IR.QUANTIDADE END QUANTIDADE"
          << "          FROM KAVRO_MAT.NOTA_ENTRADA NE"
          << "          JOIN KAVRO_VEN.RECEPCAO_PRODUTO R ON R.NUMERO_NOTA_ENTRADA = NE.NOTA_ENTRADA AND R.SERIE = NE.SERIE"
          << "          JOIN KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"
          << "          JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO"
          << "         WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :id_reclassificacao"
          << "           AND R.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR F"
          << "                                  WHERE F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR)) X"
          << " WHERE X.ORIGEM IS NOT NULL"
          << "   AND X.ORIGEM <> X.DESTINO"
          << " GROUP BY X.ORIGEM, X.DESTINO, X.ALMOXARIFADO";
    } else if (tipo == QLatin1String("FAT")) {
        // From the material of the lot to that of the product on the order item's current account.
        // The sums run over all orders of the romaneio, although the head shows only one of them.
        s << colunasItem("PL.CODIGO_MATERIAL", "PC.CODIGO_MATERIAL", "L.CODIGO_ALMOXARIFADO", "COUNT(*)", "SUM(L.PESO)")
          << "  FROM KAVRO_VEN.PEDIDO P"
          << "  JOIN KAVRO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
          << "  JOIN KAVRO_VEN.CONTA_CORRENTE_PRODUTO CC ON CC.ID_CONTA_CORRENTE_PRODUTO = IP.ID_CONTA_CORRENTE_PRODUTO"
          << "  JOIN KAVRO_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
          << "  JOIN KAVRO_VEN.PRODUTO PL ON PL.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
          << "  JOIN KAVRO_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = CC.SEQUENCIAL_PRODUTO"
          << " WHERE P.SEQUENCIAL_ROMANEIO = :id_reclassificacao"
          << "   AND PL.CODIGO_MATERIAL <> PC.CODIGO_MATERIAL"
          << " GROUP BY PL.CODIGO_MATERIAL, PC.CODIGO_MATERIAL, L.CODIGO_ALMOXARIFADO";
    } else if (tipo == QLatin1String("EP")) {
        // From the component's material to that of the order item. A weighing whose product has
        // two qualifying components counts in full under each. The stock movement is tested with
        // EXISTS because a join would repeat the weighing for every matching movement and inflate
        // COUNT and SUM.
        s << colunasItem("PF.CODIGO_MATERIAL", "PO.CODIGO_MATERIAL", "IT.CODIGO_ALMOXARIFADO", "COUNT(*)", "SUM(PD.PESO)")
          << "  FROM KAVRO_PCP.ITEM_TABELA_PCP IT"
          << "  JOIN KAVRO_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
          << "  JOIN KAVRO_PEC.PESAGEM_DESOSSA PD ON PD.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP"
          << "  JOIN KAVRO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO"
          << "  JOIN KAVRO_VEN.PRODUTO PF ON PF.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_COMPONENTE"
          << " WHERE IT.ID_TABELA_PCP = :id_reclassificacao"
          << "   AND PF.CODIGO_MATERIAL <> PO.CODIGO_MATERIAL"
          << "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.CONTA_CORRENTE_PRODUTO CC"
          << "                WHERE CC.ID_TABELA_PCP = IT.ID_TABELA_PCP"
          << "                  AND CC.SEQUENCIAL_PRODUTO = PF.SEQUENCIAL_PRODUTO"
          << "                  AND CC.CLASSIFICACAO = 'R'"
          << "                  AND CC.OPERACAO = 'S'"
          << "                  AND CC.QUANTIDADE > 0"
          << "                  AND CC.QUANTIDADE2 > 0)"
          << " GROUP BY PF.CODIGO_MATERIAL, IT.CODIGO_ALMOXARIFADO, PO.CODIGO_MATERIAL";
    }
    // Skipped for an unknown kind, so that its list stays empty instead of holding a lone ORDER
    // BY. The product codes are text here, so "10" sorts before "9".
    if (!s.isEmpty())
        s << " ORDER BY 1, 4";
    return s;
}

// Blanks around the number are ignored and text that is no number gives 0: " 812 " becomes 812,
// "8a" becomes 0. A double holds whole numbers exactly up to 2^53, far above usual keys.
double idDocumento(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

// The lambda only runs when a post asks for a connection, so creating this object opens no
// session.
TReclassificacao::TReclassificacao() : fabrica_([] { return std::make_unique<TConexao>(); }) {}

// The factory is called once in each post and must return an object, as the pointer is used at
// once; an empty function raises std::bad_function_call at that point.
TReclassificacao::TReclassificacao(FabricaConexao fabrica) : fabrica_(std::move(fabrica)) {}

TReclassificacao::~TReclassificacao() = default;

QString TReclassificacao::mensagemSemItens()
{
    // Ends with a colon and a blank because documento appends the id to it.
    return QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ");
}

std::optional<Json> TReclassificacao::documento(const QString& AId_Reclassificacao, const QString& ATipoReclassificacao)
{
    const QStringList doc = sqlDocumento(ATipoReclassificacao);
    // An unknown kind leaves before any query is opened, and the post answers "OK" for it.
    if (doc.isEmpty())
        return std::nullopt;
    db::Query d(kDataBaseReclassificacao);
    for (const QString& linha : doc)
        d.sql() << linha;
    // By date, then by document text. This decides the head when there are several rows: for a
    // romaneio with several orders it is the one with the earliest issue date.
    d.sql() << " ORDER BY 2, 3";
    d.paramByName("id_reclassificacao").setAsFloat(idDocumento(AId_Reclassificacao));
    d.addField(QStringLiteral("codigo_empresa"), db::FieldType::Float);
    d.addField(QStringLiteral("data"), db::FieldType::DateTime);
    d.addField(QStringLiteral("documento"), db::FieldType::String);
    d.open();
    // A known kind whose document does not qualify is no error, just nothing to send.
    if (d.isEmpty())
        return std::nullopt;

    // The head query stays open on its first row meanwhile, because that row is turned into JSON
    // only after the items are known to exist.
    db::Query i(kDataBaseReclassificacao);
    for (const QString& linha : sqlItens(ATipoReclassificacao))
        i.sql() << linha;
    i.paramByName("id_reclassificacao").setAsFloat(idDocumento(AId_Reclassificacao));
    // The product codes are strings because codigoTexto casts them; the warehouse codes come
    // uncast and stay numbers.
    i.addField(QStringLiteral("codigo_produto_origem"), db::FieldType::String);
    i.addField(QStringLiteral("codigo_almoxarifado_origem"), db::FieldType::Float);
    i.addField(QStringLiteral("id_endereco_origem"), db::FieldType::String);
    i.addField(QStringLiteral("codigo_produto_destino"), db::FieldType::String);
    i.addField(QStringLiteral("codigo_almoxarifado_destino"), db::FieldType::Float);
    i.addField(QStringLiteral("id_endereco_destino"), db::FieldType::String);
    i.addField(QStringLiteral("quantidade"), db::FieldType::Float);
    i.addField(QStringLiteral("peso"), db::FieldType::Float);
    i.open();
    // A qualifying head without items is an error, unlike a missing head. Post_Reclassificacao
    // catches it and returns the text with the id.
    if (i.isEmpty())
        throw Error(mensagemSemItens() + AId_Reclassificacao);

    Json dados = linhaParaObjeto(d);
    Json itens = Json::array();
    for (i.first(); !i.eof(); i.next())
        itens.push_back(linhaParaObjeto(i));
    dados["itens"] = std::move(itens);
    return dados;
}

QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    const QString api = QStringLiteral("QuorvaneWebhooks");
    const QString recurso = QStringLiteral("Reclassificacao");
    // Made outside the try block, so a failed connection reaches the caller as an exception and
    // not as a returned message; the same holds for the resource check below.
    const std::unique_ptr<TConexao> conexao = fabrica_();
    // A disabled resource gives the same "OK" as an accepted document, and no document is read.
    if (!conexao->RecursoHabilitado(api, recurso))
        return QStringLiteral("OK");
    try {
        const std::optional<Json> dados = documento(AId_Reclassificacao, ATipoReclassificacao);
        if (!dados)
            return QStringLiteral("OK");
        // For the id 812 and an operation starting with "D" the head is
        // {"documento":"Reclassificacao","operacao":"delete","id_integracao":812}; the document
        // goes beside it under "dados".
        Json j = TConexao::RetornaHeadJson(recurso, TConexao::RetornaOperacao(AOperacao), AId_Reclassificacao);
        j["dados"] = *dados;
        int status = 0;
        // The letter is fixed at "I", so a deletion is sent with the same method as an insertion.
        // The real operation travels in the body, and AOperacao is passed on for the log.
        return conexao->RequestJson(api, QStringLiteral("I"), conexao->RetornaNomeServico(api, recurso), AId_Reclassificacao,
                                    j, status, AOperacao, AJsonRetorno);
    } catch (const Error& e) {
        // Covers the message of the missing items as well as failures of the queries and the
        // request that arrive as Error.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace kavro::integrations
