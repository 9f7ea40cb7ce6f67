// The Ravex orders and routes of the trip-monitoring form: the order and its items sent to be
// planned, the route import that turns each planned route into a new romaneio with its route-return
// header and links the route's orders to it in loading order, and the routing cancellation.
#include "core/U_KAVRO_Sessao.h"
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QUrl>

namespace kavro::integrations {

namespace {

// The queries created in this part of the form open on this one name. Reads such as
// romaneioDaRotaRavex thus work on the same database as the import's own inserts; a new query of
// the import should use it too.
const QString kBaseRotasRavex = QStringLiteral("Data_Base");

QDateTime dataRotasRavex(const db::Query& q, const char* campo)
{
    // The order of the tests matters: an inactive query is not asked whether it is empty, and an
    // empty one is not asked for the field. A closed query, no row, an unknown column and a null
    // value all give an invalid date, which callers hand on to dataIsoRavex.
    const db::Field* f = q.active() && !q.isEmpty() ? q.findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->asDateTime() : QDateTime();
}

// The order's gross weight: per product of its items, the shipped weight of a shipped item, the
// quantity times the average stock weight of an item counted in units, else the quantity; the total
// of the products as text with two decimals and a point.
QString pesoPedidoRavex(double codigoEmpresa, double sequencialPedido)
{
    db::Query q(kBaseRotasRavex);
    // The first matching case wins, so a shipped item counted in units uses its shipped weight.
    // Shipped means expedido = 1 with a modo_embarque other than null or 'b'. For example, a
    // shipped item with weight 0 and quantity 30 counts 30, one of 10 units at 2.5 counts 25, and
    // another of quantity 12.5 counts 12.5, which makes "67.50". A missing average weight falls
    // back to the product's net weight, then to 0.
    q.sql() << "SELECT pr.codigo_produto, SUM(i.quantidade_caixa) quantidade_caixa, 0 volume,"
            << "       SUM(CASE WHEN i.expedido = 1 AND i.modo_embarque IS NOT NULL AND i.modo_embarque <> 'b'"
            << "                THEN CASE WHEN COALESCE(i.quantidade_peso, 0) = 0 THEN COALESCE(i.quantidade, 0) ELSE i.quantidade_peso END"
            << "                WHEN i.tipo_unidade = 'u'"
            << "                THEN COALESCE(i.quantidade, 0) * COALESCE(i.peso_medio_estoque, pr.peso_liquido, 0)"
            << "                ELSE COALESCE(i.quantidade, 0) END) peso_bruto"
            << "  FROM kavro_ven.item_pedido i"
            << "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido"
            << "  LEFT JOIN kavro_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
            << " WHERE p.codigo_empresa = :codigo_empresa AND p.sequencial_pedido = :sequencial_pedido"
            << " GROUP BY pr.codigo_produto, i.sequencial_produto"
            << " ORDER BY pr.codigo_produto";
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(sequencialPedido);
    q.open();
    // The database sums per product and this loop adds the products up. An order without items
    // leaves the total at 0, so the result is "0.00" and not an empty text.
    double total = 0;
    for (; !q.eof(); q.next())
        total += q.fieldByName(QStringLiteral("peso_bruto")).asFloat();
    // QString::number ignores the regional settings of the machine, so the decimal separator is a
    // point even where the desktop uses a comma.
    return QString::number(total, 'f', 2);
}

// A member as text: strings as they are, numbers in plain form, null and a missing member empty.
QString membroRotasRavex(const Json& objeto, const char* nome)
{
    // The type is tested first because at() throws on a value that is not an object or lacks the
    // name. Malformed routes thus give an empty text and do not break the import.
    return objeto.is_object() && objeto.contains(nome) ? textoValorJson(objeto.at(nome)) : QString();
}

// The romaneio that already carries a route's Ravex id, 0 when none.
double romaneioDaRotaRavex(double codigoEmpresa, const QString& idRota)
{
    db::Query q(kBaseRotasRavex);
    q.sql() << "SELECT r.sequencial_romaneio FROM kavro_ven.romaneio r"
            << " WHERE r.codigo_empresa = :codigo_empresa AND r.id_integracao_ravex = :id_rota";
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.paramByName(QStringLiteral("id_rota")).setAsString(idRota);
    q.open();
    // The number 0 stands for "no romaneio", which lets the caller use the result directly as a
    // condition. Only the first row is read, since the caller needs just one romaneio to name in
    // its message.
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

} // namespace

// Sends the order of the current row of Q_Pedido and stores the returned id on it. The client must
// already be a reference point, as its id goes along as pontoReferenciaId, and vSequencialPedido
// must be the order the query is open on. The items follow afterwards, one call each, through
// enviarItensPedido.
bool TF_IntegracaoMonitoramentoViagens::enviarPedido(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarPedido", ARecurso, EstiloFalhaRavex::Retorna, QStringLiteral("enviarPedido"),
                                   QStringLiteral("Envio de Pedido Pendente"), QStringLiteral("Atenção! Falha no Envio do Pedido - "),
                                   QStringLiteral(", verique no console de integração"));
    p.linha = QStringLiteral("Enviando Pedido");
    // Calculated once from the items and used for both weight members, so gross and net always
    // agree. It runs a query of its own, because Q_Pedido has no weight column.
    const QString peso = pesoPedidoRavex(vCodigoEmpresa, vSequencialPedido);
    p.corpo = CorpoRavex()
                  .texto("numero", textoCampoRavex(Q_Pedido, "sequencial_pedido"))
                  .texto("estimativaEntrega", dataIsoRavex(dataRotasRavex(Q_Pedido, "data_entrega")))
                  .texto("dataPedido", dataIsoRavex(dataRotasRavex(Q_Pedido, "data_emissao")))
                  .decimal("pesoBruto", peso)
                  .decimal("pesoLiquido", peso)
                  .decimal("valorPedido", textoCampoRavex(Q_Pedido, "valor"))
                  .texto("observacoes", textoCampoRavex(Q_Pedido, "observacao"))
                  .texto("unidadeId", textoCampoRavex(Q_Parametros, "id_empresa_ravex"))
                  .texto("pontoReferenciaId", textoCampoRavex(Q_Pedido, "pontoReferenciaId"))
                  .json();
    const double pedido = vSequencialPedido;
    // The stored id comes back through Q_ItemPedido as ped_integracao_ravex, which forms the
    // address of each item. That query therefore has to be opened, or reopened, after this step
    // has succeeded.
    p.grava = [pedido](const QString& id) { gravaIdRavex("kavro_ven.pedido", "id_integracao_ravex", "sequencial_pedido", pedido, id); };
    p.textoLog = QStringLiteral("Confirmação de Envio do Pedido Concluído");
    p.chaveEhId = true;
    return executaRavex(p);
}

// Sends one item, the current row of Q_ItemPedido; the loop over the items is the caller's. Order
// and product must both have their Ravex ids in that row, the first for the address and the second
// for the body, so enviarPedido and enviarProdutos come before it.
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(double AIdAPI, const QString& ARecurso)
{
    const QString item = numeroSimples(vSequencialItemPedido);
    // a refused item is shown and recorded as a failed one: the action stops with its reason
    PassoRavex p = passoRavex(AIdAPI, "enviarItensPedido", ARecurso, EstiloFalhaRavex::Retorna, QStringLiteral("enviarItensPedido"),
                                   QStringLiteral("Envio de Itens do Pedido Pendente"),
                                   QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "), sufixoConsoleRavex());
    p.linha = QStringLiteral("Enviando Item: ") + item;
    p.parametros = {{QStringLiteral(":id_pedido"), textoCampoRavex(Q_ItemPedido, "ped_integracao_ravex")}};
    p.corpo = CorpoRavex()
                  .texto("quantidade", textoCampoRavex(Q_ItemPedido, "quantidade"))
                  .decimal("valorUnitario", textoCampoRavex(Q_ItemPedido, "valor_unitario"))
                  .texto("produtoId", textoCampoRavex(Q_ItemPedido, "prod_integracao_ravex"))
                  .json();
    // The key is vSequencialItemPedido while quantity, price and ids come from the query, so the
    // caller has to set the member again each time it moves to the next row.
    const double sequencial = vSequencialItemPedido;
    p.grava = [sequencial](const QString& id) {
        gravaIdRavex("kavro_ven.item_pedido", "id_integracao_ravex", "sequencial_item_pedido", sequencial, id);
    };
    p.linhaSucesso = QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso...");
    p.textoLog = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído");
    p.chaveLog = item;
    return executaRavex(p);
}

// ---- the route import

bool TF_IntegracaoMonitoramentoViagens::obterRotas(double AIdAPI, const QString& ARecurso)
{
    const QString pendente = QStringLiteral("Atualização de Rotas Pendente");
    const QString linhaFalha = QStringLiteral("Atenção! Falha na Atualização de Rotas");
    // the failure path: the record, the red line without the reply, the import's uncommitted work undone
    auto falha = [this, &pendente, &linhaFalha](int status) {
        vStatusCode = status;
        vRecurso = QStringLiteral("obterRotas");
        vJsonEnvio = QStringLiteral("{}");
        vIdentificador = pendente;
        exibirLog(linhaFalha, corVermelhaMonitoramento());
        desfazTransacaoRotas();
        throw Abort();
    };

    // the window: one day from the resource's pointer
    consultaRecurso(AIdAPI, ARecurso);
    // Kept in a local right after consultaRecurso has positioned the query. The import runs nested
    // steps before the pointer is written at the end, and that update must not depend on what
    // Q_ParametrosIntegracao holds by then.
    const double idRecurso = numeroMonitoramento(Q_ParametrosIntegracao, QStringLiteral("id_integracao_recurso"));
    // The text has to match the pattern in full, with two digits for day, month and hour, or the
    // date is invalid. A start at 08:00 gives an end at 08:00 of the next day. Without a valid
    // start the end is a fixed date in 1899, so no day is added to an invalid value.
    const QDateTime inicio =
        QDateTime::fromString(textoCampoRavex(Q_ParametrosIntegracao, "dataInicial").trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString de = dataIsoRavex(inicio);
    const QString ate = dataIsoRavex(inicio.isValid() ? inicio.addDays(1) : QDateTime(QDate(1899, 12, 31), QTime(0, 0)));

    PassoRavex p = passoRavex(AIdAPI, "obterRotas", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("obterRotas"), pendente,
                                   linhaFalha, QString());
    p.linha = QStringLiteral("Localizando Rotas");
    OperacaoRest op = operacaoRestRavex(p);
    // Replaces whatever suffix operacaoRestRavex has set, because this resource takes its window
    // as two query values. Each date is encoded by itself, so that its colons become %3A, while
    // the names and the separators stay as they are.
    op.sufixoEndereco = QStringLiteral("pDataInicial=") + QString::fromLatin1(QUrl::toPercentEncoding(de)) + QStringLiteral("&pDataFinal=")
                      + QString::fromLatin1(QUrl::toPercentEncoding(ate));
    // This step does not use executaRavex, whose judgement stores one id in its own transaction;
    // here the reply is a list, and the work spans many rows. On success the judgement does
    // nothing, and the reply is handled after the call through r.
    op.julga = [&](const RespostaRest& r) {
        if (sucessoRavex(r.status, r.texto))
            return JulgamentoRest::SemEfeito;
        // the refused fetch's row stays stored: written once the import's work is undone
        desfazTransacaoRotas();
        GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, getCamposJsonString(r.texto, QStringLiteral("id")), op.corpo, r.texto,
                           QStringLiteral("Rotas Pendente"));
        // The undo inside falha then runs a second time, and the handler around the call adds a
        // third, so desfazTransacaoRotas has to accept being called with nothing open. The return
        // that follows only satisfies the signature, since falha throws.
        falha(r.status);
        return JulgamentoRest::Recusa;
    };

    // Opened before the request, so that the handler below can undo in the same way whether a
    // check, the network or the judgement failed. obterItensRota finds this transaction open and
    // leaves the final confirmation to this method.
    abreTransacaoRotas();
    RespostaRest r;
    try {
        executaOperacaoRest(op, &r);
    } catch (...) {
        desfazTransacaoRotas();
        throw;
    }

    // Set once the reply is accepted, and read again by the last handler: an error in the database
    // work after this point is recorded with 200, because the fetch itself went well.
    vStatusCode = 200;
    const QString idResposta = getCamposJsonString(r.texto, QStringLiteral("id"));
    // A reply without an object or without "data" becomes an empty list and takes the same path as
    // a day without routes. It is then logged and confirmed as a normal run and not treated as a
    // failure.
    const Json rotas = r.objeto && r.objeto->contains("data") ? r.objeto->at("data") : Json::array();
    QString conclusao;
    try {
        if (!rotas.is_array() || rotas.empty()) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), corDestaqueMonitoramento());
            conclusao = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), corPretaMonitoramento());
            for (const Json& rota : rotas) {
                exibirLog(QStringLiteral("Iniciando Roteirização"), corPretaMonitoramento());
                const QString idRota = membroRotasRavex(rota, "id");
                // a route imported before (an import that stopped) is not created twice
                if (const double existente = romaneioDaRotaRavex(vCodigoEmpresa, idRota)) {
                    exibirLog(QStringLiteral("Rota ") + idRota + QStringLiteral(" já importada no Romaneio ") + numeroSimples(existente),
                              corDestaqueMonitoramento());
                    // Skips the route before a number is drawn from the sequences, and before
                    // vSequencialRomaneio and vIdRota change. If the whole list was imported
                    // before, the loop ends with conclusao empty, and the run is still logged.
                    continue;
                }
                const QString modalidade =
                    vModalidadeFreteRoteirizador.trimmed().isEmpty() ? QStringLiteral("0") : vModalidadeFreteRoteirizador.trimmed();
                // The member is set and not a local, because obterItensRota takes no romaneio
                // argument: it links the orders to vSequencialRomaneio and asks for the items of
                // vIdRota. Both must therefore hold this route's values before that call.
                vSequencialRomaneio = Sequence(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
                // A route without a vehicle, or with one that has no plate, gives an empty plate.
                // It goes to the vehicle look-up as it is, and later to each order row of the
                // route.
                const QString placa = rota.is_object() && rota.contains("veiculo") ? membroRotasRavex(rota.at("veiculo"), "Placa") : QString();
                // The distance arrives in metres and is stored in kilometres: 152300 becomes
                // 152.3. The start reading is inserted as 0, so the same figure serves as km_final
                // and as the planned total.
                const double km = numeroJsonRavex(rota, "distanciaAjustadaemMetros") / 1000.0;
                double veiculo = 0;
                try {
                    veiculo = BuscaVeiculoPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
                } catch (const Abort&) {
                    // The Abort of the look-up is replaced by the one of falha, so that the
                    // import's own line and record are used. Because falha throws, the inserts
                    // below are never reached without a vehicle look-up that has succeeded.
                    falha(200);
                }
                vIdRota = idRota;
                const double idRetorno = Sequence(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
                const QDateTime agora = core::dataServidor();
                // The header goes in first, as its id is carried by the romaneio and by each order
                // row written in obterItensRota. That id is the thread by which the three can be
                // found together later.
                db::Query cabecalho(kBaseRotasRavex);
                cabecalho.sql() << "INSERT INTO kavro_ven.retorno_roteirizador"
                                << "       (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao)"
                                << " VALUES (:id, :codigo_empresa, :data_importacao, 'Retorno Integração RAVEX', 'F')";
                cabecalho.paramByName(QStringLiteral("id")).setAsFloat(idRetorno);
                cabecalho.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(vCodigoEmpresa);
                cabecalho.paramByName(QStringLiteral("data_importacao")).setAsDateTime(agora);
                cabecalho.execSql();

                // Creates the romaneio with the route's Ravex id in id_integracao_ravex, the
                // column romaneioDaRotaRavex searches, so this insert is what marks the route as
                // imported. The columns without a parameter get fixed starting values; a column
                // added to the list needs its value at the same position.
                db::Query romaneio(kBaseRotasRavex);
                romaneio.sql()
                    << "INSERT INTO kavro_ven.romaneio"
                    << "       (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio, codigo_empresa, exportacao,"
                    << "        tipo_transporte, expedido, liberado, valor_frete, local_expedicao, possui_romaneio_transbordo,"
                    << "        codigo_modalidade_frete, frete, data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao,"
                    << "        impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,"
                    << "        despesa_adicional_frete, expedicao_palm, usuario_visto, codigo_veiculo, valor_pedagio,"
                    << "        km_total_viagem_roteirizacao)"
                    << " VALUES (:id_rota, :id_retorno, :sequencial_romaneio, :codigo_empresa, 0,"
                    << "        'PR', 0, 1, 0, 'L', 0,"
                    << "        :modalidade, 'E', :data, :data_saida, :km_final, 0, 0, 0, 0,"
                    << "        0, 0, 0, 0, 0, 0,"
                    << "        0, 0, :usuario, :codigo_veiculo, 0,"
                    << "        :km_total)";
                romaneio.paramByName(QStringLiteral("id_rota")).setAsString(idRota);
                romaneio.paramByName(QStringLiteral("id_retorno")).setAsFloat(idRetorno);
                romaneio.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
                romaneio.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(vCodigoEmpresa);
                romaneio.paramByName(QStringLiteral("modalidade")).setAsString(modalidade);
                romaneio.paramByName(QStringLiteral("data")).setAsDateTime(agora);
                romaneio.paramByName(QStringLiteral("data_saida")).setAsDateTime(agora);
                romaneio.paramByName(QStringLiteral("km_final")).setAsFloat(km);
                romaneio.paramByName(QStringLiteral("usuario")).setAsString(core::usuarioAtual());
                romaneio.paramByName(QStringLiteral("codigo_veiculo")).setAsInteger(int(veiculo));
                romaneio.paramByName(QStringLiteral("km_total")).setAsFloat(km);
                romaneio.execSql();

                // False does not mean a technical failure, which would arrive as an exception, but
                // that at least one order was rejected. The method then returns without reading
                // the remaining routes of the reply and without reaching the pointer update or the
                // final log row.
                if (!obterItensRota(AIdAPI, QStringLiteral("obterItensRota"), placa, idRetorno)) {
                    // stopped at a rejected order: what was linked stays, the window is read again next time
                    confirmaTransacaoRotas();
                    return true;
                }
                conclusao = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
                exibirLog(conclusao, corVerdeMonitoramento());
            }
            // Reached only after the loop has run through the list. A rejected order returns
            // earlier and an exception skips it, so in those cases the pointer keeps its stored
            // value.
            db::Query ponteiro(kBaseRotasRavex);
            ponteiro.sql() << "UPDATE kavro_mat.integracao_recurso SET ponteiro_integracao = :ponteiro"
                           << " WHERE id_integracao_recurso = :id_integracao_recurso";
            ponteiro.paramByName(QStringLiteral("ponteiro")).setAsString(workstationNow().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            ponteiro.paramByName(QStringLiteral("id_integracao_recurso")).setAsFloat(idRecurso);
            ponteiro.execSql();
        }
        GravaLogIntegracao(ARecurso, 0, AIdAPI, 200, idResposta, op.corpo, r.texto, conclusao);
        confirmaTransacaoRotas();
    } catch (const Abort&) {
        // Receives the Aborts of falha as well as those of nested steps, and passes them on
        // unchanged after the undo. It must stand before the general handler, so that a failure
        // already shown and recorded is not reported a second time.
        desfazTransacaoRotas();
        throw;
    } catch (const std::exception&) {
        // Turns any other standard exception, such as a database error, into the import's failure
        // line and an Abort. Callers thus have one kind of exception to deal with, though the
        // original message is not passed on.
        falha(vStatusCode);
    }
    return true;
}

// Fetches the orders of the route in vIdRota and links each to vSequencialRomaneio. It returns
// false if at least one order belongs outside the company or already has a romaneio, but still
// goes through the rest of the list. Cancelled orders are passed over and do not change the
// result.
bool TF_IntegracaoMonitoramentoViagens::obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca,
                                                        double idRetornoRoterizador)
{
    const QString pendente = QStringLiteral("Atualização de Ítens Rotas Pendente");
    PassoRavex p = passoRavex(AIdAPI, "obterItensRota", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("obterItensRotas"),
                                   pendente, QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "), sufixoConsoleRavex());
    p.linha = QStringLiteral("Localizando Ítens Rotas...");
    p.parametros = {{QStringLiteral(":id_rota"), vIdRota}};
    OperacaoRest op = operacaoRestRavex(p);
    op.julga = [](const RespostaRest& r) { return sucessoRavex(r.status, r.texto) ? JulgamentoRest::SemEfeito : JulgamentoRest::Recusa; };

    // Must be read before the next line, which opens the transaction and would make the test false
    // in every case. Called from obterRotas it is false, so the confirmation stays with that
    // method; called alone, this method confirms its own work at the end.
    const bool propria = !transacaoRotas_;
    abreTransacaoRotas();
    RespostaRest r;
    try {
        executaOperacaoRest(op, &r);
    } catch (...) {
        // the checks record their own name; a failed fetch is recorded as the route import's
        if (vIdentificador == pendente)
            vRecurso = QStringLiteral("obterRotas");
        desfazTransacaoRotas();
        throw;
    }

    vStatusCode = 200;
    bool resultado = true;
    const QString idResposta = getCamposJsonString(r.texto, QStringLiteral("id"));
    const Json itens = r.objeto && r.objeto->contains("data") ? r.objeto->at("data") : Json::array();
    // Writes one log row per order, with the same request and reply and only the last text
    // different. The captures are by reference, which holds because it is called only inside this
    // method.
    auto linhaLog = [&](const QString& identificador) {
        GravaLogIntegracao(ARecurso, 0, AIdAPI, 200, idResposta, op.corpo, r.texto, identificador);
    };
    try {
        for (const Json& item : itens.is_array() ? itens : Json::array()) {
            // An element without "pedido" is read as an empty object, so the two numbers below are
            // still taken through numeroJsonRavex and do not raise an exception for the missing
            // member.
            const Json pedido = item.is_object() && item.contains("pedido") ? item.at("pedido") : Json::object();
            const double sequencialPedido = numeroJsonRavex(pedido, "numero");
            const double ordem = numeroJsonRavex(pedido, "ordemCarregamento");
            // The company check comes first, and the second check is skipped when it already
            // rejects the order. Rejecting an order that has a romaneio keeps the update below
            // from moving it away from the load it is on.
            if (PedidoForaEmpresa(sequencialPedido, vCodigoEmpresa, vSequencialRomaneio)
                || PedidoVinculadoRomaneio(sequencialPedido, vCodigoEmpresa, vSequencialRomaneio)) {
                resultado = false;
                linhaLog(pendente);
                gravaParcialRotas();
                continue;
            }
            // Not treated as a rejection: resultado stays as it was, so a route whose only
            // exception is a cancelled order still completes, and obterRotas goes on to the next
            // one. The log row names the order and the romaneio, so its absence can be explained
            // later.
            if (PedidoCancelado(sequencialPedido, vCodigoEmpresa, vSequencialRomaneio)) {
                linhaLog(QStringLiteral("O Pedido ") + numeroSimples(sequencialPedido)
                         + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") + numeroSimples(vSequencialRomaneio));
                gravaParcialRotas();
                continue;
            }
            // The loading order is kept in this row and not on the order itself. Together with the
            // plate and the header's id, it records the route as it was planned, apart from the
            // link made just below.
            db::Query linha(kBaseRotasRavex);
            linha.sql() << "INSERT INTO kavro_ven.retorno_roteirizador_pedido"
                        << "       (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento,"
                        << "        sequencial_pedido)"
                        << " VALUES (:id, :id_retorno, :codigo_empresa, :placa, :ordem, :sequencial_pedido)";
            linha.paramByName(QStringLiteral("id")).setAsFloat(Sequence(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO")));
            linha.paramByName(QStringLiteral("id_retorno")).setAsFloat(idRetornoRoterizador);
            linha.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(vCodigoEmpresa);
            linha.paramByName(QStringLiteral("placa")).setAsString(APlaca);
            linha.paramByName(QStringLiteral("ordem")).setAsFloat(ordem);
            linha.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(sequencialPedido);
            linha.execSql();
            db::Query vinculo(kBaseRotasRavex);
            // The condition names the order alone, without the company, and so relies on the
            // checks above to have let only this company's free orders through. Moving the update
            // before them would remove that protection.
            vinculo.sql() << "UPDATE kavro_ven.pedido SET sequencial_romaneio = :sequencial_romaneio,"
                          << "       usuario_inclusao_romaneio = :usuario, data_inclusao_romaneio = :data"
                          << " WHERE sequencial_pedido = :sequencial_pedido";
            vinculo.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
            vinculo.paramByName(QStringLiteral("usuario")).setAsString(core::usuarioAtual());
            vinculo.paramByName(QStringLiteral("data")).setAsDateTime(core::dataServidor());
            vinculo.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(sequencialPedido);
            vinculo.execSql();
            linhaLog(QStringLiteral("Atualização de Ítens Rotas Concluído"));
            // Called after each of the three outcomes, rejected, cancelled and linked, so that
            // each order's row and log entry are handled as one portion before the next order is
            // looked at.
            gravaParcialRotas();
        }
    } catch (...) {
        // Undoes the open work even when the transaction belongs to obterRotas, whose own handler
        // then undoes again. That fits, because an exception here ends the whole import and not
        // just this route.
        desfazTransacaoRotas();
        throw;
    }
    if (propria)
        confirmaTransacaoRotas();
    return resultado;
}

// ---- the routing cancellation

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double AIdAPI, const QString& ARecurso)
{
    // Cancels the routing in two requests, the route first and its orders second, both addressed
    // by vidRetornoRoteirizador. That member must be set by the caller before this step, and it
    // must not change between the two.
    PassoRavex p = passoRavex(AIdAPI, "cancelarRota", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("cancelarRota"),
                                   QStringLiteral("Cancelamento da Roteirização Pendente"),
                                   QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "), sufixoConsoleRavex());
    p.linha = QStringLiteral("Cancelando Rota...");
    p.parametros = {{QStringLiteral(":roteiro_integracao_ravex"), numeroSimples(vidRetornoRoteirizador)}};
    // the orders go after the route; the route's row is written once they are cancelled too
    p.grava = [this, AIdAPI](const QString&) { cancelarPedido(AIdAPI, QStringLiteral("cancelarPedido")); };
    // The log key is the vehicle's code when Q_Veiculo has a row and the routing's own number
    // otherwise. The query may be closed here, as a cancellation does not need a vehicle, hence
    // the test before reading it.
    p.chaveLog = Q_Veiculo.active() && !Q_Veiculo.isEmpty() ? textoCampoRavex(Q_Veiculo, "codigo_equipamento")
                                                            : numeroSimples(vidRetornoRoteirizador);
    return executaRavex(p);
}

// The second half of cancelarRota, called from its storing step. It has nothing of its own to
// store, so a success leaves just the log row and the closing line. Its log key follows the same
// rule as the route's, which puts both rows under one key.
bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "cancelarPedido", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("cancelarPedido"),
                                   QStringLiteral("Cancelamento da Roteirização Pendente"),
                                   QStringLiteral("Atenção! Falha no Cancelamento dos Pedidos da Roteirização - "), sufixoConsoleRavex());
    p.linha = QStringLiteral("Cancelando Pedidos...");
    p.parametros = {{QStringLiteral(":roteiro_integracao_ravex"), numeroSimples(vidRetornoRoteirizador)}};
    p.linhaSucesso = QStringLiteral("Roteirização Cancelada com sucesso...");
    p.chaveLog = Q_Veiculo.active() && !Q_Veiculo.isEmpty() ? textoCampoRavex(Q_Veiculo, "codigo_equipamento")
                                                            : numeroSimples(vidRetornoRoteirizador);
    return executaRavex(p);
}

} // namespace kavro::integrations
