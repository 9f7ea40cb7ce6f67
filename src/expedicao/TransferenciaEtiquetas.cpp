/*
 * Moves boxes, the rows of ITEM_PEDIDO_LOTE, from a source order to a target order, where either
 * order may be in the local or in the master database. The two search functions tell which side
 * holds an order, GradeCaixas lists the boxes of the source, and caixaDaGrade turns a grid row
 * into the input of TransferenciaEtiquetas::transfere. That method finds a target item per box,
 * moves or copies the box, recounts the items touched, updates the local control records and
 * commits. The link text of an order picks its connection through ConexoesTransferencia::de. No
 * single transaction spans the two databases, so the order of the commits, and a delete that takes
 * the copies back, keep a box from being lost between them.
 */
#include "expedicao/TransferenciaEtiquetas.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "dbpackages/COMPOSICAO_VIRTUAL.h"
#include "dbpackages/Comandos.h"
#include "dbpackages/PKG_ITEM_PEDIDO_LOTE.h"
#include "dbpackages/PKG_RPL.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <utility>

namespace kavro::edoc {
namespace {
// Must end inside its WHERE clause: buscaPedidoTransferencia appends a further AND condition to
// this text for a target order.
const QString kSqlPedidoTransferencia = QStringLiteral(
    "SELECT C.RAZAO_SOCIAL, P.CODIGO_EMPRESA"
    "  FROM KAVRO_VEN.PEDIDO P"
    "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");

// The order's items of a product code; a local destination order is read with its items outer
// joined, so that one without items is found for code 0.
QString sqlItemPedidoTransferencia(bool comPedidoSemItens)
{
    // Both joins take the same word, since arg replaces every %1. With LEFT JOIN and code 0, an
    // order without items yields one row whose item and product columns are null; with a code such
    // as 1234 the null product fails the comparison and no row comes back.
    const QString juncao = comPedidoSemItens ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN");
    return QStringLiteral("SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO"
                          "  FROM KAVRO_VEN.PEDIDO P"
                          "  %1 KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                          "  %1 KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                          " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                          "   AND (:CODIGO_PRODUTO = 0 OR PR.CODIGO_PRODUTO = :CODIGO_PRODUTO)"
                          " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO")
        .arg(juncao);
}

// The box's product on the target order: the item of that product, or of a kit that has it as a
// component, or as a component of a component. First item wins.
const QString kSqlItemAlvoTransferencia = QStringLiteral(
    "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM KAVRO_VEN.ITEM_PEDIDO I"
    " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    "   AND (:SEQUENCIAL_ITEM_PEDIDO = 0 OR I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)"
    "   AND I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO_EXPEDIDO"
    " UNION "
    "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM KAVRO_VEN.ITEM_PEDIDO I"
    "  JOIN KAVRO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
    " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    "   AND (:SEQUENCIAL_ITEM_PEDIDO = 0 OR I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)"
    "   AND C.SEQUENCIAL_PRODUTO_COMPONENTE = :SEQUENCIAL_PRODUTO_EXPEDIDO"
    " UNION "
    "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM KAVRO_VEN.ITEM_PEDIDO I"
    "  JOIN KAVRO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
    "  JOIN KAVRO_VEN.COMPOSICAO C2 ON C2.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_COMPONENTE"
    " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    "   AND (:SEQUENCIAL_ITEM_PEDIDO = 0 OR I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)"
    "   AND C2.SEQUENCIAL_PRODUTO_COMPONENTE = :SEQUENCIAL_PRODUTO_EXPEDIDO"
    " ORDER BY 1");

// The columns a box keeps when it is copied into the other database.
const QString kSqlLeCaixaTransferencia = QStringLiteral(
    "SELECT ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_MOVIMENTACAO,"
    "       PESO_EMBALAGEM, DISTRIBUIDO, ID_LOTE_VALIDADE, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO"
    "  FROM KAVRO_VEN.ITEM_PEDIDO_LOTE"
    " WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE");

// The parameter names match the column names of kSqlLeCaixaTransferencia, because copia binds them
// by name; a column added to that read needs its parameter here. The new item, the new key and the
// user are bound separately. The five NULLs drop the current account, return, reception and exit
// links of the old row, and the copy starts with LIBERADO at 1.
const QString kSqlCopiaCaixaTransferencia = QStringLiteral(
    "INSERT /*PRG #6174*/ INTO KAVRO_VEN.ITEM_PEDIDO_LOTE"
    " (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO,"
    "  QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, DISTRIBUIDO, ID_LOTE_VALIDADE, ID_ITEM_PRATELEIRA,"
    "  CODIGO_ALMOXARIFADO, SEQUENCIAL_CONTA_CORRENTE, DATA_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO,"
    "  ID_ITEM_SAIDA_PRODUTO, CONTA_CORRENTE_CANCELADA, LIBERADO, USUARIO_CRIACAO)"
    " VALUES (:ID_ITEM_PEDIDO_LOTE, :SEQ_ITEM_PEDIDO_DESTINO, :ID_LOTE, :PESO, :NUMERO_CAIXA, :DATA_PRODUCAO,"
    "  :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_MOVIMENTACAO, :PESO_EMBALAGEM, :DISTRIBUIDO, :ID_LOTE_VALIDADE,"
    "  :ID_ITEM_PRATELEIRA, :CODIGO_ALMOXARIFADO, NULL, NULL, NULL, NULL, NULL, 1, :USUARIO_CRIACAO)");

// Serves twice: copia removes the source row with it after the insert, and transfere removes the
// copies with it when the second commit fails. The key must belong to the database it runs on, as
// a copied box has a different key on each side.
const QString kSqlExcluiCaixaTransferencia =
    QStringLiteral("DELETE /*PRG #6174*/ FROM KAVRO_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE");

// The box numbers as "15, 16" for the error texts of transfere; empty when no box was moved.
QString textoCaixas(const std::vector<CaixaMovida>& caixas)
{
    QStringList n;
    for (const CaixaMovida& c : caixas)
        n << c.numeroCaixa;
    return n.join(QStringLiteral(", "));
}

// The given transaction goes first; if its commit raises, the other open work of the connection is
// not committed here.
void commitDoLado(db::Transaction& t, const db::Database& d)
{
    t.commit();
    // the shared connection's open work goes with it, as the transfer commits what is active
    if (d.inTransaction())
        db::commitOpenTransaction(d);
}
} // namespace

// Any link other than kPedidoRemoto means the local database. A remote link without a valid master
// raises here, so callers that can do without the master test mestre.isValid() before asking.
db::Database ConexoesTransferencia::de(const QString& link) const
{
    if (link != QLatin1String(kPedidoRemoto))
        return local;
    if (!mestre.isValid())
        throw Error(QStringLiteral("O banco de dados mestre não está configurado (\"%1\").").arg(QLatin1String(core::kAjusteBancoMestre)));
    return mestre;
}

// The master connection may come back invalid when it is not set up; the searches then stay on the
// local side and de raises when the remote side is asked for.
ConexoesTransferencia conexoesTransferencia()
{
    ConexoesTransferencia c;
    c.local = db::Database::named(QStringLiteral("Data_Base"));
    c.mestre = core::conexaoDoAjuste(QLatin1String(core::kAjusteBancoMestre), c.local);
    return c;
}

// Looks on the local side first, so an order number that exists in both databases is reported as
// local. A target order with SITUACAO F or C counts as not found, and the search then goes on to
// the master.
std::optional<PedidoEncontrado> buscaPedidoTransferencia(const ConexoesTransferencia& c, double pedido, bool destino)
{
    const QString sql = kSqlPedidoTransferencia + (destino ? QStringLiteral(" AND P.SITUACAO NOT IN ('F', 'C')") : QString());
    for (const char* link : {kPedidoLocal, kPedidoRemoto}) {
        // Ends the search quietly when there is no master; calling de for the remote link would
        // raise instead.
        if (QLatin1String(link) == QLatin1String(kPedidoRemoto) && !c.mestre.isValid())
            break;
        const auto q_ = dbpackages::consulta(c.de(QLatin1String(link)), sql, {{"SEQUENCIAL_PEDIDO", pedido}});
        db::Query& q = *q_;
        if (!q.isEmpty())
            return PedidoEncontrado{QLatin1String(link), q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                    q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()};
    }
    return std::nullopt;
}

// Same search order as buscaPedidoTransferencia, but returns the first item of the order by item
// number. A codigoProduto of 0 accepts any product.
std::optional<ItemPedidoEncontrado> buscaItemPedidoTransferencia(const ConexoesTransferencia& c, double pedido,
                                                                 double codigoProduto, bool destino)
{
    for (const char* link : {kPedidoLocal, kPedidoRemoto}) {
        const bool remoto = QLatin1String(link) == QLatin1String(kPedidoRemoto);
        if (remoto && !c.mestre.isValid())
            break;
        // Only a target order on the local side is read with outer joins. A source order, or a
        // target order on the master, needs at least one item to be found.
        const auto q_ = dbpackages::consulta(c.de(QLatin1String(link)), sqlItemPedidoTransferencia(destino && !remoto),
                             {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_PRODUTO", codigoProduto}});
        db::Query& q = *q_;
        if (!q.isEmpty())
            return ItemPedidoEncontrado{QLatin1String(link), q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                        q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).asFloat()};
    }
    return std::nullopt;
}

// Tells whether the items of an order stand in the way of moving it whole. Composite products are
// tested first, so an order with both kinds reports Composto; an order without items gives
// Nenhuma. The database given must be the one that holds the order.
RestricaoPedido restricaoPedido(const db::Database& d, double pedido)
{
    const auto produtos_ = dbpackages::consulta(d, QStringLiteral("SELECT PR.ROMANEIO_COMPOSICAO, PR.CODIGO_MATERIAL"
                                        "  FROM KAVRO_VEN.ITEM_PEDIDO I"
                                        "  JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                                        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                         {{"SEQUENCIAL_PEDIDO", pedido}});
    db::Query& produtos = *produtos_;
    for (produtos.first(); !produtos.eof(); produtos.next()) {
        // Either sign is enough: the product's own flag, or COMPOSICAO_VIRTUAL answering 1 for its
        // material. The call is skipped when the flag is already 1, and the loop ends at the first
        // composite item.
        if (produtos.fieldByName(QStringLiteral("ROMANEIO_COMPOSICAO")).asFloat() == 1
            || dbpackages::COMPOSICAO_VIRTUAL(d, produtos.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()) == 1)
            return RestricaoPedido::Composto;
    }
    // An item counts as similar when its product appears on either side of a GRUPO_PRODUTO row, as
    // the product or as the one replaced. COUNT returns one row even for no match, so the result
    // is read without an empty test.
    const auto similares_ = dbpackages::consulta(d, QStringLiteral("SELECT COUNT(*) QTDE FROM KAVRO_VEN.ITEM_PEDIDO I"
                                        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                                        "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.GRUPO_PRODUTO G"
                                        "                WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                                        "                   OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)"),
                         {{"SEQUENCIAL_PEDIDO", pedido}});
    db::Query& similares = *similares_;
    return similares.fieldByName(QStringLiteral("QTDE")).asFloat() > 0 ? RestricaoPedido::Similar : RestricaoPedido::Nenhuma;
}

// The text for the user, empty for Nenhuma, so an empty result means that there is nothing to
// report.
QString mensagemRestricaoPedido(RestricaoPedido r)
{
    switch (r) {
    case RestricaoPedido::Composto:
        return QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
    case RestricaoPedido::Similar:
        return QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!");
    case RestricaoPedido::Nenhuma: break;
    }
    return {};
}

// Points the grid at the side of the order and sets its query, without opening it. Must run before
// abre, which fills the parameters named in this SQL, and again whenever the order is on another
// side.
void GradeCaixas::prepara(const ConexoesTransferencia& c, const QString& link)
{
    grade_.close();
    local_ = c.local;
    link_ = link;
    const db::Database d = c.de(link);
    // the text is one of two of our own; only the side's name is spliced
    const QString tipo = link == QLatin1String(kPedidoRemoto) ? QStringLiteral("'REMOTO'") : QStringLiteral("'LOCAL'");
    grade_.setDatabase(d);
    grade_.sql().clear();
    // The product filter looks at PI, the product ordered, while the code and description shown
    // come from PR, the product in the box. Filtering by a kit's code therefore lists the boxes of
    // its components under their own names.
    grade_.sql() << QStringLiteral(
                        "SELECT %1 TIPO, L.ID_ITEM_PEDIDO_LOTE, L.SEQUENCIAL_ITEM_PEDIDO, L.NUMERO_CAIXA, L.SEQUENCIAL_PRODUTO,"
                        "       PR.CODIGO_PRODUTO, PR.DESCRICAO, L.PESO, L.DATA_PRODUCAO, L.QUANTIDADE,"
                        "       I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO, L.SEQUENCIAL_PRODUTO PRODUTO_EXPEDIDO"
                        "  FROM KAVRO_VEN.ITEM_PEDIDO_LOTE L"
                        "  JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
                        "  JOIN KAVRO_VEN.PRODUTO PI ON PI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                        "  JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
                        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                        "   AND (:CODIGO_PRODUTO = 0 OR PI.CODIGO_PRODUTO = :CODIGO_PRODUTO)"
                        " ORDER BY L.NUMERO_CAIXA, L.ID_ITEM_PEDIDO_LOTE")
                        .arg(tipo);
    // The calculated fields are added only when absent, so prepara can run again on the same grid.
    if (!grade_.findField(QStringLiteral("PRODUTO")))
        grade_.addCalculatedField(QStringLiteral("PRODUTO"), db::FieldType::String, 250);
    if (!grade_.findField(QStringLiteral("CODIGO_SIF")))
        grade_.addCalculatedField(QStringLiteral("CODIGO_SIF"), db::FieldType::String, 10);
    // The callback holds this object's address, so the object must stay where it is while the grid
    // can still calculate fields.
    grade_.onCalcFields = [this](db::Query& q) { calculaCampos(q); };
}

// Loads the boxes of one order; codigoProduto 0 takes all products. The SIF numbers depend on the
// box numbers, so the rows are opened first, the map is filled from them, and the calculated
// fields are then worked out again.
void GradeCaixas::abre(double pedido, double codigoProduto)
{
    grade_.close();
    grade_.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(pedido);
    grade_.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(codigoProduto);
    sifPorCaixa_.clear();
    grade_.open();
    // the SIF of each box comes from the local production lots, whichever side holds the box
    const QString sqlSif = QStringLiteral("SELECT MAX(COALESCE(IT.SIF, LE.CODIGO_SIF)) SIF"
                                          "  FROM KAVRO_PCP.LOTE_ENTRADA LE"
                                          "  LEFT JOIN KAVRO_PCP.ITEM_TABELA_PCP IT ON IT.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"
                                          " WHERE LE.NUMERO_CAIXA = :NUMERO_CAIXA");
    const int campoCaixa = grade_.fieldByName(QStringLiteral("NUMERO_CAIXA")).index();
    // Reads the rows by index, which leaves the grid's cursor alone.
    for (int i = 0; i < grade_.recordCount(); ++i) {
        const QString caixa = grade_.valueAt(i, campoCaixa).toString();
        // One query per distinct box number: rows with 15, 15 and 16 cost two queries. A row
        // without a number gets no entry.
        if (caixa.isEmpty() || sifPorCaixa_.contains(caixa))
            continue;
        // MAX gives one row even when the box has no production lot, so the field can be read
        // without an empty test. An empty answer is stored too, which keeps a repeated number from
        // being asked again.
        const auto sif = dbpackages::consulta(local_, sqlSif, {{"NUMERO_CAIXA", caixa}});
        sifPorCaixa_.insert(caixa, sif->fieldByName(QStringLiteral("SIF")).asString());
    }
    // Without this the rows would keep the CODIGO_SIF worked out while the map was still empty.
    grade_.recalculateFields();
    grade_.first();
}

// Fills PRODUTO and CODIGO_SIF for the current row. It reads the map and runs no query, as it is
// called for row after row.
void GradeCaixas::calculaCampos(db::Query& q) const
{
    // Pads the code with zeros to eight digits: 1234 becomes "00001234" and the product text
    // "00001234 - " plus the description. A longer code is kept whole; the 250 character cut
    // matches the size given to the field in prepara.
    const QString codigo = QStringLiteral("%1").arg(qint64(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asFloat()), 8, 10, QLatin1Char('0'));
    q.fieldByName(QStringLiteral("PRODUTO")).setValue((codigo + " - " + q.fieldByName(QStringLiteral("DESCRICAO")).asString()).left(250));
    q.fieldByName(QStringLiteral("CODIGO_SIF")).setValue(sifPorCaixa_.value(q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString()));
}

// Takes the current row of a grid set up by prepara. The columns must exist, the calculated
// PRODUTO included, because the pointers from findField are used directly.
CaixaTransferencia caixaDaGrade(const db::Query& grade)
{
    CaixaTransferencia c;
    c.idItemPedidoLote = grade.findField(QStringLiteral("ID_ITEM_PEDIDO_LOTE"))->asFloat();
    c.sequencialItemPedido = grade.findField(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))->asFloat();
    c.numeroCaixa = grade.findField(QStringLiteral("NUMERO_CAIXA"))->asString();
    c.produtoExpedido = grade.findField(QStringLiteral("PRODUTO_EXPEDIDO"))->asFloat();
    c.produto = grade.findField(QStringLiteral("PRODUTO"))->asString();
    return c;
}

TransferenciaEtiquetas::TransferenciaEtiquetas(ConexoesTransferencia conexoes) : c_(std::move(conexoes)) {}

// Calls the hook when one is set. An Error thrown by the hook acts as a failure at that step, so
// one raised at kEtapaSegundoCommit goes through the same undo path as a failed commit.
void TransferenciaEtiquetas::etapa(const char* nome) const
{
    if (aoPassarEtapa)
        aoPassarEtapa(QLatin1String(nome));
}

// Moves the boxes it can and reports the rest: a box whose product has no item on the target order
// stays where it is and its product goes into mensagemProdutosFaltantes. The result pairs the old
// and the new key of the boxes moved. An Error during the moves leaves before either commit.
ResultadoTransferencia TransferenciaEtiquetas::transfere(const std::vector<CaixaTransferencia>& caixas,
                                                         const LadoTransferencia& fonte, const LadoTransferencia& alvo)
{
    ResultadoTransferencia r;
    // Resolved before any transaction is opened, so a missing master raises with nothing started.
    const db::Database dFonte = c_.de(fonte.link);
    const db::Database dAlvo = c_.de(alvo.link);
    const bool entreBancos = fonte.link != alvo.link;
    // Differs from entreBancos when both orders are on the master: that move uses the master but
    // crosses no database.
    const bool usaMestre = fonte.link == QLatin1String(kPedidoRemoto) || alvo.link == QLatin1String(kPedidoRemoto);
    // Lists 1 and 2 collect the source and target items below; they are emptied first so that
    // entries of an earlier run do not mix in.
    core::limpaClausulaIn(1);
    core::limpaClausulaIn(2);

    // The local transaction is opened even when both orders are on the master, because the control
    // records and the consistency deletes are written locally.
    std::optional<db::Transaction> tLocal(std::in_place, c_.local);
    std::optional<db::Transaction> tMestre;
    if (usaMestre)
        tMestre.emplace(c_.mestre);

    std::vector<double> itensFonte, itensAlvo;
    QString ultimoFaltante;
    for (const CaixaTransferencia& caixa : caixas) {
        const double item = itemAlvo(dAlvo, caixa, alvo);
        if (item == 0) {
            // A product is named once for a run of boxes in a row: missing products A, A, B add
            // two lines, A and B.
            if (caixa.produto != ultimoFaltante) {
                if (r.mensagemProdutosFaltantes.isEmpty())
                    r.mensagemProdutosFaltantes = QStringLiteral(
                        "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.");
                r.mensagemProdutosFaltantes += "\r" + caixa.produto;
                ultimoFaltante = caixa.produto;
            }
            continue;
        }
        // Within one database the key returned is the box's own; between databases it is the key
        // of the copy, which the undo below needs.
        const double novo = move(caixa, fonte, alvo, item);
        r.movidas.push_back({caixa.numeroCaixa, caixa.idItemPedidoLote, novo});
        itensFonte.push_back(caixa.sequencialItemPedido);
        itensAlvo.push_back(item);
        core::insereClausulaIn(1, caixa.sequencialItemPedido);
        core::insereClausulaIn(2, item);
    }
    excluiConsistencias(r.movidas, fonte);
    if (!r.movidas.empty()) {
        // The items that received boxes are also marked as shipped.
        recontaItens(dAlvo, itensAlvo, true);
        // the items the boxes left are recounted too, on their own side; their shipped mark stays
        recontaItens(dFonte, itensFonte, false);
    }
    // Runs before the commits, so the control records belong to the local transaction.
    gravaControleEtiquetas(r.movidas, fonte.pedido, alvo.pedido);

    // The side that received copies commits first: until the other side's delete is committed too,
    // a copied box is in both databases, never in neither.
    const bool mestrePrimeiro = usaMestre && (!entreBancos || alvo.link == QLatin1String(kPedidoRemoto));
    db::Transaction& primeiro = mestrePrimeiro ? *tMestre : *tLocal;
    const db::Database dPrimeiro = mestrePrimeiro ? c_.mestre : c_.local;
    etapa(kEtapaPrimeiroCommit);
    // An Error here leaves the method before the second side is committed.
    commitDoLado(primeiro, dPrimeiro);
    if (!usaMestre)
        return r;

    // The side not yet committed: the one the boxes were deleted from, or the local control work
    // when both orders are on the master.
    db::Transaction& segundo = mestrePrimeiro ? *tLocal : *tMestre;
    const db::Database dSegundo = mestrePrimeiro ? c_.local : c_.mestre;
    try {
        etapa(kEtapaSegundoCommit);
        commitDoLado(segundo, dSegundo);
    } catch (const Error& falha) {
        try {
            segundo.rollback();
        } catch (const Error&) {
            // the failed commit left nothing to undo
        }
        // With both orders on the master, the boxes have already been moved for good by the first
        // commit. They stay on the target order, and the message says that only the control record
        // failed.
        if (!entreBancos)
            throw Error(QStringLiteral("As caixas %1 foram transferidas, mas a gravação do controle de etiquetas falhou: %2")
                            .arg(textoCaixas(r.movidas), falha.message()));
        // the source kept its boxes: the copies go again, so each box is in one database only
        try {
            // The first commit can no longer be rolled back, so the copies are deleted by their
            // new keys in a transaction of their own.
            db::inTransaction(dAlvo, [&] {
                for (const CaixaMovida& m : r.movidas)
                    dbpackages::executa(dAlvo, kSqlExcluiCaixaTransferencia, {{"ID_ITEM_PEDIDO_LOTE", m.idNovo}});
            });
        } catch (const Error& desfazer) {
            // Both the second commit and the undo failed, so the message carries both causes and
            // names the boxes that are now on both orders.
            throw Error(QStringLiteral("A transferência das caixas não foi concluída: %1\r"
                                       "As cópias das caixas %2 no pedido destino não puderam ser excluídas: %3\r"
                                       "Essas caixas estão nos dois pedidos.")
                            .arg(falha.message(), textoCaixas(r.movidas), desfazer.message()));
        }
        // Raised after a successful undo too, so the caller does not take the transfer as done.
        throw Error(QStringLiteral("A transferência das caixas não foi concluída: %1\r"
                                   "As cópias das caixas %2 foram excluídas do pedido destino; elas continuam no pedido origem.")
                        .arg(falha.message(), textoCaixas(r.movidas)));
    }
    return r;
}

// Returns the item of the target order that takes the box, or 0 for none. An itemPedido of 0
// searches the whole order, any other value only that item. The query sorts by item number, so
// with 501 and 507 both fitting, 501 is used.
double TransferenciaEtiquetas::itemAlvo(const db::Database& alvo, const CaixaTransferencia& caixa, const LadoTransferencia& lado)
{
    const auto q_ = dbpackages::consulta(alvo, kSqlItemAlvoTransferencia,
                         {{"SEQUENCIAL_PEDIDO", lado.pedido},
                          {"SEQUENCIAL_ITEM_PEDIDO", lado.itemPedido},
                          {"SEQUENCIAL_PRODUTO_EXPEDIDO", caixa.produtoExpedido}});
    db::Query& q = *q_;
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

// Returns the key the box has after the move. On one side the row just changes its item and keeps
// its key; between sides it is copied and deleted.
double TransferenciaEtiquetas::move(const CaixaTransferencia& caixa, const LadoTransferencia& fonte,
                                    const LadoTransferencia& alvo, double itemDestino)
{
    if (fonte.link == alvo.link) {
        const db::Database d = c_.de(fonte.link);
        // The optional makes replication mode conditional on the master while still holding it
        // until the return, past the update and the consistency call.
        std::optional<dbpackages::PKG_RPL::ModoReplicacao> modo;
        if (fonte.link == QLatin1String(kPedidoRemoto))
            modo.emplace(d);
        dbpackages::executa(d,
                             QStringLiteral("UPDATE /*PRG #6174*/ KAVRO_VEN.ITEM_PEDIDO_LOTE"
                                            "   SET SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_DESTINO"
                                            " WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE"),
                             {{"SEQ_ITEM_PEDIDO_DESTINO", itemDestino}, {"ID_ITEM_PEDIDO_LOTE", caixa.idItemPedidoLote}});
        dbpackages::PKG_ITEM_PEDIDO_LOTE::atualiza_consist_item_recepcao(d, caixa.idItemPedidoLote);
        return caixa.idItemPedidoLote;
    }
    // replication mode on both sides while the box is copied and deleted, off again on every path
    dbpackages::PKG_RPL::ModoReplicacao modoLocal(c_.local);
    dbpackages::PKG_RPL::ModoReplicacao modoMestre(c_.mestre);
    return copia(c_.de(fonte.link), c_.de(alvo.link), caixa.idItemPedidoLote, itemDestino);
}

// Copies the row to the other database under a new key and deletes the original. The two
// statements run on different connections, and transfere decides which is committed first.
double TransferenciaEtiquetas::copia(const db::Database& de, const db::Database& para, double idCaixa, double itemDestino)
{
    const auto caixa_ = dbpackages::consulta(de, kSqlLeCaixaTransferencia, {{"ID_ITEM_PEDIDO_LOTE", idCaixa}});
    db::Query& caixa = *caixa_;
    // The box may have gone since the grid was read; raising here stops the whole transfer before
    // its commits.
    if (caixa.isEmpty())
        throw Error(QStringLiteral("A caixa %1 não existe mais no pedido origem.").arg(qint64(idCaixa)));
    // The key comes from the target's own sequence, since the source key may already belong to
    // another box there.
    const double novo = db::nextSequenceValue(para, QStringLiteral("KAVRO_VEN.SQ_ITEM_PEDIDO_LOTE"));
    db::Query insere(para);
    insere.sql() << kSqlCopiaCaixaTransferencia;
    // Binds the values by column name, so the order of the columns in the read does not matter.
    for (int i = 0; i < caixa.fieldCount(); ++i)
        insere.paramByName(caixa.field(i).fieldName()).assignField(caixa.field(i));
    insere.paramByName(QStringLiteral("ID_ITEM_PEDIDO_LOTE")).setValue(novo);
    insere.paramByName(QStringLiteral("SEQ_ITEM_PEDIDO_DESTINO")).setValue(itemDestino);
    // The local session's user is recorded even when the copy goes to the master.
    insere.paramByName(QStringLiteral("USUARIO_CRIACAO")).setValue(c_.local.session().userName);
    etapa(kEtapaCopiaCaixa);
    insere.execSql();
    // Runs after the insert, so a failed insert leaves the source row untouched.
    dbpackages::executa(de, kSqlExcluiCaixaTransferencia, {{"ID_ITEM_PEDIDO_LOTE", idCaixa}});
    return novo;
}

// Refreshes each item once, however many boxes it gave or received: 12, 10, 12 becomes 10, 12. The
// sort is required, because std::unique drops only neighbours that are equal.
void TransferenciaEtiquetas::recontaItens(const db::Database& d, const std::vector<double>& itens, bool marcaExpedido)
{
    std::vector<double> unicos = itens;
    std::sort(unicos.begin(), unicos.end());
    unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
    for (double item : unicos) {
        if (marcaExpedido)
            dbpackages::executa(d,
                                 QStringLiteral("UPDATE KAVRO_VEN.ITEM_PEDIDO SET EXPEDIDO = 1"
                                                " WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO"),
                                 {{"SEQUENCIAL_ITEM_PEDIDO", item}});
        dbpackages::PKG_ITEM_PEDIDO_LOTE::atualiza_item_pedido(d, item);
    }
}

// Removes the reception consistency rows of the moved boxes for the source order, when the order's
// category has GERA_CONSISTENCIA_ENTRADA at 1. The category is read on the side of the source, but
// the rows are deleted on the local side.
void TransferenciaEtiquetas::excluiConsistencias(const std::vector<CaixaMovida>& movidas, const LadoTransferencia& fonte)
{
    if (movidas.empty())
        return;
    const auto categoria_ = dbpackages::consulta(c_.de(fonte.link), QStringLiteral("SELECT CP.GERA_CONSISTENCIA_ENTRADA"
                                        "  FROM KAVRO_VEN.PEDIDO P"
                                        "  JOIN KAVRO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO"
                                        " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                         {{"SEQUENCIAL_PEDIDO", fonte.pedido}});
    db::Query& categoria = *categoria_;
    if (categoria.isEmpty() || categoria.field(0).asFloat() != 1)
        return;
    for (const CaixaMovida& m : movidas)
        dbpackages::executa(c_.local,
                             QStringLiteral("DELETE FROM KAVRO_VEN.CONSISTENCIA_ITEM_RECEPCAO"
                                            " WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                             {{"NUMERO_CAIXA", m.numeroCaixa}, {"SEQUENCIAL_PEDIDO", fonte.pedido}});
}

// Deletes the control record of a box when it links these two orders, in either direction, and
// tells whether it did. Only the record with the lowest key is looked at; if it names another
// pair, nothing is deleted and the result is false.
bool TransferenciaEtiquetas::excluirControleEtiqueta(const QString& numeroCaixa, double pedidoA, double pedidoB)
{
    const auto q_ = dbpackages::consulta(c_.local, QStringLiteral("SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO"
                                        "  FROM KAVRO_VEN.CONTROLE_ETIQUETA"
                                        " WHERE NUMERO_CAIXA = :NUMERO_CAIXA"
                                        " ORDER BY ID_CONTROLE_ETIQUETA"),
                         {{"NUMERO_CAIXA", numeroCaixa}});
    db::Query& q = *q_;
    if (q.isEmpty())
        return false;
    const double origem = q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM")).asFloat();
    const double destino = q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO")).asFloat();
    // After a move from 100 to 200, the way back arrives as 200 and 100 and matches through the
    // second half of the test.
    if (!((origem == pedidoA && destino == pedidoB) || (origem == pedidoB && destino == pedidoA)))
        return false;
    dbpackages::executa(c_.local,
                         QStringLiteral("DELETE FROM KAVRO_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID_CONTROLE_ETIQUETA"),
                         {{"ID_CONTROLE_ETIQUETA", q.fieldByName(QStringLiteral("ID_CONTROLE_ETIQUETA")).value()}});
    return true;
}

// Keeps a record only for boxes away from where they started: moving box 15 from 100 to 200
// inserts one, and moving it back deletes that one and adds none.
void TransferenciaEtiquetas::gravaControleEtiquetas(const std::vector<CaixaMovida>& movidas, double pedidoFonte, double pedidoAlvo)
{
    for (const CaixaMovida& m : movidas) {
        // The test itself does the delete; true means the earlier record is gone and no new one is
        // due.
        if (excluirControleEtiqueta(m.numeroCaixa, pedidoFonte, pedidoAlvo))
            continue;
        dbpackages::executa(
            c_.local,
            QStringLiteral("INSERT INTO KAVRO_VEN.CONTROLE_ETIQUETA"
                           " (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO,"
                           "  DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)"
                           " VALUES (:ID_CONTROLE_ETIQUETA, :NUMERO_CAIXA, :ORIGEM, :DESTINO, :DATA_TRANSFERENCIA, :USUARIO)"),
            {{"ID_CONTROLE_ETIQUETA", db::nextSequenceValue(c_.local, QStringLiteral("KAVRO_VEN.SQ_CONTROLE_ETIQUETA"))},
             {"NUMERO_CAIXA", m.numeroCaixa},
             {"ORIGEM", pedidoFonte},
             {"DESTINO", pedidoAlvo},
             {"DATA_TRANSFERENCIA", workstationNow()},
             {"USUARIO", c_.local.session().userName}});
    }
}

// Counts the boxes through the order's items, in the database given; false for an order without
// items or one that is not there.
bool pedidoTemCaixasLocais(const db::Database& local, double pedido)
{
    const auto q_ = dbpackages::consulta(local, QStringLiteral("SELECT COUNT(*) QTDE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE L"
                                        "  JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
                                        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                         {{"SEQUENCIAL_PEDIDO", pedido}});
    db::Query& q = *q_;
    return q.field(0).asFloat() > 0;
}

} // namespace kavro::edoc
