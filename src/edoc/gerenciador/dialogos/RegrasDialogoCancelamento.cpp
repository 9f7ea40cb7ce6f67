/*
 * Decides what the cancellation dialog may show and accept, from values handed in and from counts
 * read in the database. The two panel functions touch no data: paineisAoMostrar gives the first
 * state, and paineisDoMotivo takes a state and adjusts it to the chosen reason, so what it does
 * not set carries over. Each of the other checks opens its own query on the same database, binds
 * its parameters before opening and keeps nothing between calls. They return counts or flags and
 * leave messages and refusals to the caller.
 */
#include "edoc/gerenciador/dialogos/RegrasDialogoCancelamento.h"

#include "dbpackages/COMPOSICAO_VIRTUAL.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {
const QString kBaseDialogoCancelamento = QStringLiteral("Data_Base");
}

// Only the blanks at the ends are dropped; those between words count. Exactly 15 characters pass,
// and 14 letters padded with spaces do not.
bool justificativaCancelamentoValida(const QString& justificativa) { return justificativa.trimmed().size() >= 15; }

ParametrosCancelamentoVendas parametrosCancelamentoVendas(double codigo_empresa)
{
    db::Query q(kBaseDialogoCancelamento);
    q.sql() << "SELECT EXIGE_RECEPCAO_CANCELAMENTO, REALIZA_RECEPCAO_AUTO FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    // A company without a parameter row keeps the defaults, so both rules are off. A flag is on
    // only when its column is exactly 1.
    ParametrosCancelamentoVendas p;
    if (!q.eof()) {
        p.exigeRecepcao = q.fieldByName(QStringLiteral("EXIGE_RECEPCAO_CANCELAMENTO")).asInteger() == 1;
        p.recepcaoAutomatica = q.fieldByName(QStringLiteral("REALIZA_RECEPCAO_AUTO")).asInteger() == 1;
    }
    return p;
}

PaineisDialogoCancelamento paineisAoMostrar(const SelecaoDialogoCancelamento& s)
{
    PaineisDialogoCancelamento p;
    // One reader item uses the single panels, several use the grid. With the reception required
    // and 3 items, `unica` is false and `grade` true; with 1 item the reception and destination
    // panels show instead.
    const bool unica = s.existeItensLeitor && s.qtdComLeitor == 1;
    p.recepcao = s.parametros.exigeRecepcao && unica;
    p.recepcaoHabilitada = p.recepcao;
    p.pedidoDestino = unica;
    p.motivo = s.existeItensLeitor;
    p.grade = s.parametros.exigeRecepcao && s.qtdComLeitor > 1;
    // Comes last because it overrides everything above: without an invoicing note no panel shows,
    // whatever the counts say.
    if (!s.notaFaturamento) {
        p.motivo = p.recepcao = p.pedidoDestino = p.grade = false;
        p.recepcaoHabilitada = false;
    }
    return p;
}

PaineisDialogoCancelamento paineisDoMotivo(const SelecaoDialogoCancelamento& s, PaineisDialogoCancelamento p, bool desistencia,
                                           bool novoFaturamento)
{
    // Switched off first, so only a withdrawal with a single reader item, in a company that
    // requires the reception, turns it on again. A change to another reason thus disables it.
    p.recepcaoHabilitada = false;
    if (s.notaFaturamento && s.existeItensLeitor) {
        if (s.qtdComLeitor == 1) {
            // With any other reason `recepcao` keeps the value it came in with; only its enabling
            // is lost.
            if (desistencia) {
                p.recepcao = true;
                p.recepcaoHabilitada = s.parametros.exigeRecepcao;
            }
        } else {
            // A first answer by reason, which the test on the parameters further down may replace.
            // It stands as it is only when the reception is required and not automatic.
            if (desistencia)
                p.grade = s.parametros.exigeRecepcao ? s.qtdComLeitor > 1 : (s.parametros.recepcaoAutomatica && s.qtdComLeitor > 1);
            else if (novoFaturamento)
                p.grade = s.qtdComLeitor > 1;
            else
                p.grade = false;
            p.colunaRecepcao = desistencia;
            p.colunaRecepcaoEditavel = !s.parametros.recepcaoAutomatica;
            p.colunaDestino = novoFaturamento;
            // Automatic reception shows the grid for any reason. Where the reception is neither
            // automatic nor required, only a new invoicing does: with 3 items, a withdrawal gives
            // false and a new invoicing true.
            if (s.parametros.recepcaoAutomatica)
                p.grade = true;
            else if (!s.parametros.exigeRecepcao)
                p.grade = novoFaturamento;
        }
    }
    // Must run after `grade` has its final value. A new invoicing gets either the button or the
    // grid's columns, never both: with a single item and no grid it is the button.
    p.botaoTransferencia = !p.grade && novoFaturamento;
    p.colunasTransferencia = p.grade && novoFaturamento;
    return p;
}

int recepcoesEncerradasCancelamento(double recepcao, double codigo_empresa, double sequencial_nota)
{
    db::Query q(kBaseDialogoCancelamento);
    // EXISTS keeps the count per reception: one with several items of the note still counts once.
    // The inner EXISTS asks for at least one order item with MODO_EMBARQUE 'L'.
    q.sql() << "SELECT COUNT(*) TOTAL FROM KAVRO_VEN.RECEPCAO_PRODUTO RP"
            << " WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO AND RP.TIPO_RECEPCAO = 'N'"
            << "   AND RP.DATA_ENCERRAMENTO IS NOT NULL AND RP.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IRP"
            << "                 JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = IRP.SEQUENCIAL_NOTA_SAIDA"
            << "                WHERE IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO"
            << "                  AND IRP.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
            << "                  AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_PEDIDO IP"
            << "                               WHERE IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND IP.MODO_EMBARQUE = 'L'))";
    q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(recepcao);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.paramByName("SEQUENCIAL_NOTA").setAsFloat(sequencial_nota);
    q.open();
    // COUNT without GROUP BY returns one row even when nothing matches, so no eof test is needed
    // and "none" reads as 0.
    return q.fieldByName(QStringLiteral("TOTAL")).asInteger();
}

PedidoDestinoCancelamento pedidoDestinoCancelamento(double destino, double codigo_empresa)
{
    db::Query q(kBaseDialogoCancelamento);
    // The aggregates return one row even for an unknown order, and COALESCE turns their nulls into
    // 0. If a romaneio holds orders 10 and 11 with 4 and 2 batch items, destination 10 gives
    // EXPEDIDO_PEDIDO 2 and EXPEDIDO_PEDIDO_ATUAL 4.
    q.sql() << "SELECT COUNT(*) TOTAL, COALESCE(MAX(R.EXPEDIDO), 0) EXPEDIDO,"
            << "       COALESCE(MAX((SELECT COUNT(*) FROM KAVRO_VEN.ITEM_PEDIDO_LOTE L"
            << "                       JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
            << "                       JOIN KAVRO_VEN.PEDIDO O ON O.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
            << "                      WHERE O.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
            << "                        AND O.SEQUENCIAL_PEDIDO <> P.SEQUENCIAL_PEDIDO)), 0) EXPEDIDO_PEDIDO,"
            << "       COALESCE(MAX((SELECT COUNT(*) FROM KAVRO_VEN.ITEM_PEDIDO_LOTE L"
            << "                       JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
            << "                      WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)), 0) EXPEDIDO_PEDIDO_ATUAL"
            << "  FROM KAVRO_VEN.PEDIDO P"
            << "  JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
            << " WHERE P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL"
            << "   AND P.SEQUENCIAL_PEDIDO = :DESTINO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("DESTINO").setAsFloat(destino);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    PedidoDestinoCancelamento p;
    // `total` has to be looked at first: when it is 0 no order qualified, and the other zeros say
    // nothing about shipping.
    p.total = q.fieldByName(QStringLiteral("TOTAL")).asInteger();
    p.expedido = q.fieldByName(QStringLiteral("EXPEDIDO")).asInteger();
    p.expedidoPedido = q.fieldByName(QStringLiteral("EXPEDIDO_PEDIDO")).asInteger();
    p.expedidoPedidoAtual = q.fieldByName(QStringLiteral("EXPEDIDO_PEDIDO_ATUAL")).asInteger();
    return p;
}

bool pedidoComGrupoProduto(double pedido)
{
    db::Query q(kBaseDialogoCancelamento);
    // An item matches from either side of the group table, as the group's product or as the one
    // substituted.
    q.sql() << "SELECT COUNT(*) TOTAL FROM KAVRO_VEN.ITEM_PEDIDO I"
            << " WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.GRUPO_PRODUTO G"
            << "                WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)";
    q.paramByName("PEDIDO").setAsFloat(pedido);
    q.open();
    return q.fieldByName(QStringLiteral("TOTAL")).asInteger() > 0;
}

bool pedidoComComposicao(double pedido)
{
    db::Query q(kBaseDialogoCancelamento);
    q.sql() << "SELECT PR.ROMANEIO_COMPOSICAO, PR.CODIGO_MATERIAL FROM KAVRO_VEN.ITEM_PEDIDO I"
            << "  JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
            << " WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO"
            << " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
    q.paramByName("PEDIDO").setAsFloat(pedido);
    q.open();
    // Only the first item by SEQUENCIAL_ITEM_PEDIDO is looked at; later ones do not change the
    // answer. An order without items is not composed.
    if (q.eof())
        return false;
    // The flag is tested first, so COMPOSICAO_VIRTUAL runs only when ROMANEIO_COMPOSICAO is not 1,
    // on the query's own database.
    return q.fieldByName(QStringLiteral("ROMANEIO_COMPOSICAO")).asInteger() == 1
           || dbpackages::COMPOSICAO_VIRTUAL(q.database(), q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()) == 1;
}

} // namespace kavro::edoc
