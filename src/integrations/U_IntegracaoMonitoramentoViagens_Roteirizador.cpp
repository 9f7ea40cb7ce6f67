// The Ravex route-planner actions of the trip-monitoring form: the vehicle load, the orders the
// route-planning screen lists, the vehicle by plate and the order checks of the route import.
#include "core/U_KAVRO_Sessao.h"
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::integrations {

namespace {

// The connection shared by the queries, the written rows and the route transaction. They have to
// stay on the same database, because BuscaVeiculoPlaca() asks it whether a transaction is open
// before choosing how to write its row.
const QString kBaseRoteirizador = QStringLiteral("Data_Base");

// The dataset has a row whose field is null (a dataset without SQL, not opened, has none).
bool campoNuloRoteirizador(const db::Query& q, const char* campo)
{
    // Without a row the answer is false, so the callers' tests of the form "send when the code is
    // null" skip the sending step instead of sending a record that was not read.
    if (!q.active() || q.isEmpty())
        return false;
    const db::Field* f = q.findField(QLatin1String(campo));
    // A column the dataset does not have counts as null. A query that lacks the integration code
    // column therefore makes the caller send the record, just as a null code does.
    return !f || f->isNull();
}

} // namespace

// Works in order of dependency: vehicle type, carrier lookup, vehicle. A failed step before the
// vehicle ends the operation. The type and the vehicle are sent only while their integration code
// is null, so a repeated run skips what already has one.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao)
{
    if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    reabre(Q_TipoVeiculo, {{"CODIGO_EQUIPAMENTO", vCodigoEquipamentoRoteirizador}});
    if (campoNuloRoteirizador(Q_TipoVeiculo, "Id_Integracao_Ravex") && !enviarTipoVeiculo(AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return;
    reabre(Q_Veiculo, {{"CODIGO_EQUIPAMENTO", vCodigoEquipamentoRoteirizador}});
    // Cleared for each load so that a carrier found earlier cannot suppress this vehicle. When
    // CNPJ_CPF is null the lookup is skipped and the flag stays false.
    vExisteTransportadora = false;
    if (Q_TipoVeiculo.active() && !Q_TipoVeiculo.isEmpty() && !campoNuloRoteirizador(Q_TipoVeiculo, "CNPJ_CPF")) {
        // The return value tells only whether the operation may go on. Whether the carrier was
        // found is read from vExisteTransportadora afterwards.
        if (!localizarTransportadora(AIdAPI, QStringLiteral("localizarTransportadora")))
            return;
        if (!vExisteTransportadora)
            exibirLog(QStringLiteral("Transportadora não localizada"), corDestaqueMonitoramento());
    }
    // The vehicle is sent only when no carrier was found and its own code is null. With no row in
    // Q_Veiculo the null test is false and nothing is sent.
    if (!vExisteTransportadora && campoNuloRoteirizador(Q_Veiculo, "equipamentoId"))
        enviarVeiculoRavex(AIdAPI, QStringLiteral("enviarVeiculo"));
}

// Each order passes through its prerequisites before it is sent: customer group, state and city,
// reference point, products, then the order and its items. The first step that returns false ends
// the whole run, so the remaining orders are not tried.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao)
{
    if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    db::Query pedidos(kBaseRoteirizador);
    // The selection is taken from the kavro.clausula_in rows with chave = 1, which must be filled
    // before the call. With no such rows the loop body never runs.
    pedidos.sql() << "SELECT p.sequencial_pedido FROM kavro_ven.pedido p"
                  << " WHERE p.sequencial_pedido IN (SELECT c.numero FROM kavro.clausula_in c WHERE c.chave = 1)";
    pedidos.open();
    const QColor preto = corPretaMonitoramento();
    for (; !pedidos.eof(); pedidos.next()) {
        // The send methods receive only the API id and a resource name. The current order, and
        // further down the current product and item, reach them through the form's fields, so
        // these must be set before each call.
        vSequencialPedido = numeroMonitoramento(pedidos, QStringLiteral("sequencial_pedido"));
        const QString numero = numeroSimples(vSequencialPedido);
        exibirLog(QStringLiteral("Integrando Pedido ") + numero + QStringLiteral("..."), preto);
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (campoNuloRoteirizador(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex")
            && !enviarGrupoReferencia(AIdAPI, QStringLiteral("enviarGrupoReferencia")))
            return;
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (campoNuloRoteirizador(Q_Pedido, "id_cidade_Ravex")) {
            // The state is obtained only when the city is missing too, and before the city. With
            // the city code present, neither service is called.
            if (campoNuloRoteirizador(Q_Pedido, "id_uf_ravex") && !ObterEstado(AIdAPI, QStringLiteral("obterEstado")))
                return;
            if (!ObterCidade(AIdAPI, QStringLiteral("obterCidade")))
                return;
        } else {
            exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."), preto);
        }
        if (campoNuloRoteirizador(Q_ValidaClienteRavex, "cliente_integracao_ravex")) {
            openQuerys(QStringLiteral("EnviaPedidoRavex"));
            if (!enviarPontoReferencia(AIdAPI, QStringLiteral("enviarPontoReferencia")))
                return;
        }
        // Holds the key values of this order for both openings of Q_ItemPedido, so the product
        // pass and the item pass read the same order.
        const std::initializer_list<std::pair<const char*, QVariant>> itens = {{"codigo_empresa", vCodigoEmpresa},
                                                                               {"sequencial_pedido", vSequencialPedido}};
        // First pass over the items: it only makes sure that each product has its integration
        // code. The items themselves wait for the second pass, after the order has been sent.
        reabre(Q_ItemPedido, itens);
        for (; Q_ItemPedido.active() && !Q_ItemPedido.eof(); Q_ItemPedido.next()) {
            vSequencialProduto = numeroMonitoramento(Q_ItemPedido, QStringLiteral("sequencial_produto"));
            if (campoNuloRoteirizador(Q_ItemPedido, "prod_integracao_ravex") && !enviarProdutos(AIdAPI, QStringLiteral("enviarProdutos")))
                return;
        }
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (campoNuloRoteirizador(Q_Pedido, "ped_integracao_ravex") && !enviarPedido(AIdAPI, QStringLiteral("enviarPedido")))
            return;
        // The first pass left the dataset at its end, so it is opened again to walk the same items
        // from the first row.
        reabre(Q_ItemPedido, itens);
        // Counts the items that passed, whether sent now or already carrying a code. With three
        // items of which two were sent in an earlier run, the count still reaches 3 and can match
        // total_registro.
        int enviados = 0;
        for (; Q_ItemPedido.active() && !Q_ItemPedido.eof(); Q_ItemPedido.next()) {
            vSequencialItemPedido = numeroMonitoramento(Q_ItemPedido, QStringLiteral("sequencial_item_pedido"));
            if (campoNuloRoteirizador(Q_ItemPedido, "item_integracao_ravex")
                && !enviarItensPedido(AIdAPI, QStringLiteral("enviarItensPedido")))
                return;
            ++enviados;
        }
        // every item of the order passed: the order counts as sent
        if (Q_ItemPedido.active() && enviados == int(numeroMonitoramento(Q_ItemPedido, QStringLiteral("total_registro")))) {
            // The query is closed before its parameter changes and opened again for this order, so
            // the choice between insert and update rests on the current order's row.
            Q_PedidoIntegracao.close();
            Q_PedidoIntegracao.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(vSequencialPedido);
            Q_PedidoIntegracao.open();
            db::Query grava(kBaseRoteirizador);
            // No row yet means an insert with situacao_integracao 'E'; a row in another state is
            // updated to 'E'; a row already at 'E' is left untouched. Running the same order again
            // therefore adds no second row.
            if (Q_PedidoIntegracao.isEmpty()) {
                grava.sql() << "INSERT INTO kavro_ven.pedido_integracao"
                            << "       (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)"
                            << " VALUES (:id_pedido_integracao, :sequencial_pedido, 'F', 'E', 'API')";
                grava.paramByName(QStringLiteral("id_pedido_integracao")).setAsFloat(Sequence(QStringLiteral("kavro_ven.sq_pedido_integracao")));
                grava.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(vSequencialPedido);
                grava.execSql();
            } else if (Q_PedidoIntegracao.fieldByName(QStringLiteral("situacao_integracao")).asString() != QLatin1String("E")) {
                grava.sql() << "UPDATE kavro_ven.pedido_integracao SET situacao_integracao = 'E'"
                            << " WHERE id_pedido_integracao = :id_pedido_integracao";
                grava.paramByName(QStringLiteral("id_pedido_integracao"))
                    .setAsFloat(numeroMonitoramento(Q_PedidoIntegracao, QStringLiteral("id_pedido_integracao")));
                grava.execSql();
            }
            exibirLog(QStringLiteral("Pedido ") + numero + QStringLiteral(" integrado com sucesso..."), corVerdeMonitoramento());
        }
        exibirLog(QString(36, QLatin1Char('.')), preto);
    }
}

// ---- the route import's checks

// Inside a caller's transaction the import works in a savepoint of it: it never commits the caller's work.
void TF_IntegracaoMonitoramentoViagens::abreTransacaoRotas()
{
    // Calling it again while a route transaction is held changes nothing, so the work already done
    // stays in the same transaction.
    if (!transacaoRotas_)
        transacaoRotas_ = std::make_unique<db::Transaction>(db::Database::named(kBaseRoteirizador));
}

// Keeps the import's work so far and leaves a transaction held for the rest. Without one it does
// nothing.
void TF_IntegracaoMonitoramentoViagens::gravaParcialRotas()
{
    if (!transacaoRotas_)
        return;
    const db::Database d = db::Database::named(kBaseRoteirizador);
    // As the outermost transaction, the open work is committed on the database and transacaoRotas_
    // stays in place. Inside a caller's transaction that would commit the caller's rows too, hence
    // the separate path below.
    if (transacaoRotas_->isOutermost()) {
        db::commitOpenTransaction(d);
        return;
    }
    // The commit must come before the assignment: the new Transaction is constructed before the
    // old object is destroyed.
    transacaoRotas_->commit();
    transacaoRotas_ = std::make_unique<db::Transaction>(d);
}

void TF_IntegracaoMonitoramentoViagens::confirmaTransacaoRotas()
{
    // If commit() throws, the reset below is not reached and the pointer stays set, so
    // desfazTransacaoRotas() can still roll back.
    if (transacaoRotas_)
        transacaoRotas_->commit();
    transacaoRotas_.reset();
}

void TF_IntegracaoMonitoramentoViagens::desfazTransacaoRotas()
{
    if (transacaoRotas_)
        transacaoRotas_->rollback();
    transacaoRotas_.reset();
}

// Returns the code of an active vehicle by plate. When none matches, it records an inconsistency
// and throws Abort, so a caller never receives a "not found" value.
double TF_IntegracaoMonitoramentoViagens::BuscaVeiculoPlaca(const QString& APlaca, double ACodigoEmpresa, double ASequencialRomaneio)
{
    db::Query q(kBaseRoteirizador);
    // Both plates are compared without hyphens and spaces: "ABC-1D23" and "ABC 1D23" both become
    // "ABC1D23". Letter case is not changed. If several active vehicles share a plate, the
    // ordering makes the lowest code win.
    q.sql() << "SELECT e.codigo_equipamento"
            << "  FROM kavro_fro.equipamento e"
            << "  LEFT JOIN kavro_fis.bem b ON b.id_bem = e.id_bem"
            << "  LEFT JOIN kavro_fro.modelo m ON m.id_modelo = e.id_modelo"
            << " WHERE e.ativo_inativo = 'A'"
            << "   AND REPLACE(TRIM(REPLACE(e.numero_placa, '-', ' ')), ' ', '') = REPLACE(TRIM(REPLACE(:placa, '-', ' ')), ' ', '')"
            << " ORDER BY e.codigo_equipamento";
    q.paramByName(QStringLiteral("placa")).setAsString(APlaca);
    q.open();
    if (!q.isEmpty())
        return numeroMonitoramento(q, QStringLiteral("codigo_equipamento"));

    // Captures copies, not references, because the third path below runs it after this method has
    // already left through Abort.
    auto inconsistencia = [APlaca, ACodigoEmpresa, ASequencialRomaneio](const db::Database& d) {
        db::Query i(d);
        i.sql() << "INSERT INTO kavro_ven.retorno_roteirizador_inconsis"
                << "       (id_inconsistencia, sequencial_romaneio, descricao_inconsistencia, codigo_empresa, data_importacao,"
                << "        sequencial_pedido, placa)"
                << " VALUES (:id_inconsistencia, :sequencial_romaneio, :descricao, :codigo_empresa, :data_importacao, 0, :placa)";
        i.paramByName(QStringLiteral("id_inconsistencia")).setAsFloat(integrations::Sequence(d, QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")));
        i.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(ASequencialRomaneio);
        i.paramByName(QStringLiteral("descricao")).setAsString(QStringLiteral("Veículo não cadastrado."));
        i.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(ACodigoEmpresa);
        i.paramByName(QStringLiteral("data_importacao")).setAsDateTime(core::dataServidor());
        i.paramByName(QStringLiteral("placa")).setAsString(APlaca);
        i.execSql();
    };
    const db::Database d = db::Database::named(kBaseRoteirizador);
    if (!d.inTransaction()) {
        inconsistencia(d);
    } else if (transacaoRotas_ && transacaoRotas_->isOutermost()) {
        // the import's own work up to here is kept with the row
        inconsistencia(d);
        db::commitOpenTransaction(d);
    } else {
        // a caller's transaction is neither committed nor lost: the row waits for its end
        d.afterTransaction([d, inconsistencia](bool) {
            // The callback ignores the outcome it is given, so the row is written after a commit
            // and after a rollback alike. An Error is shown here because the method that
            // registered the callback has already ended.
            try {
                inconsistencia(d);
            } catch (const Error& e) {
                ui::dialogs().error(QStringLiteral("Não foi possível gravar a inconsistência do roteirizador: %1").arg(e.message()));
            }
        });
    }
    exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), corVermelhaMonitoramento());
    throw Abort();
}

// True means the order is refused. An order number that does not exist finds no row either, so it
// is reported in the same way as an order of another company.
bool TF_IntegracaoMonitoramentoViagens::PedidoForaEmpresa(double ASequencialPedido, double ACodigoEmpresa, double)
{
    db::Query q(kBaseRoteirizador);
    q.sql() << "SELECT 1 existe FROM kavro_ven.pedido p"
            << " WHERE p.sequencial_pedido = :sequencial_pedido AND p.codigo_empresa = :codigo_empresa";
    q.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(ASequencialPedido);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(ACodigoEmpresa);
    q.open();
    if (!q.isEmpty())
        return false;
    exibirLog(QStringLiteral("Pedido não é da empresa corrente"), corVermelhaMonitoramento());
    return true;
}

// The inner join requires an existing romaneio, so an order with a null sequencial_romaneio is not
// linked. An order of another company also gives false, which leaves that case to
// PedidoForaEmpresa().
bool TF_IntegracaoMonitoramentoViagens::PedidoVinculadoRomaneio(double ASequencialPedido, double ACodigoEmpresa, double)
{
    db::Query q(kBaseRoteirizador);
    q.sql() << "SELECT 1 existe FROM kavro_ven.pedido p"
            << "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio"
            << " WHERE p.sequencial_pedido = :sequencial_pedido AND p.codigo_empresa = :codigo_empresa";
    q.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(ASequencialPedido);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(ACodigoEmpresa);
    q.open();
    if (q.isEmpty())
        return false;
    exibirLog(QStringLiteral("Pedido já está vinculado a um romaneio"), corVermelhaMonitoramento());
    return true;
}

// Both 'C' and 'R' count as cancelled and give the same message. The romaneio number takes no part
// in the query; it only completes the text.
bool TF_IntegracaoMonitoramentoViagens::PedidoCancelado(double ASequencialPedido, double ACodigoEmpresa, double ASequencialRomaneio)
{
    db::Query q(kBaseRoteirizador);
    q.sql() << "SELECT 1 existe FROM kavro_ven.pedido p"
            << " WHERE p.sequencial_pedido = :sequencial_pedido AND p.codigo_empresa = :codigo_empresa"
            << "   AND p.situacao IN ('C', 'R')";
    q.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(ASequencialPedido);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(ACodigoEmpresa);
    q.open();
    if (q.isEmpty())
        return false;
    exibirLog(QStringLiteral("O Pedido ") + numeroSimples(ASequencialPedido) + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ")
                  + numeroSimples(ASequencialRomaneio),
              corVermelhaMonitoramento());
    return true;
}

} // namespace kavro::integrations
