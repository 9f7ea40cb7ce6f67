// The operations of Ravex ("X"): the operation pattern every one of them runs, the queries of the
// route planner's registers and the registers themselves (client group, reference point, state and
// city, product, vehicle type, carrier, vehicle). Orders and routes are in _RavexRotas.cpp; the billed
// trip, its deliveries, invoices and items in _RavexViagem.cpp.
#include "dbpackages/PKG_ENTIDADE.h"
#include "dbpackages/SO_NUMERO.h"
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QUrl>

namespace kavro::integrations {

namespace {


// Goes through numeroMonitoramento to get the field as a number and then to plain text, so a
// numeric key reaches the log in the same form as the keys built with numeroSimples alone.
// ObterEstado and ObterCidade use it for the order number.
QString numeroRavex(const db::Query& q, const char* campo) { return numeroSimples(numeroMonitoramento(q, QLatin1String(campo))); }

// Q_Pedido's address texts: street with its number, the district (one blank when empty), the postal
// code's first 10 digits and the entity's phone, its first 20 digits.
void calculaPedidoRavex(db::Query& q)
{
    const QString rua = q.fieldByName(QStringLiteral("rua")).asString();
    const QString numero = q.fieldByName(QStringLiteral("numero_endereco")).asString().trimmed();
    // A blank number leaves the street alone, so no dangling comma is sent: "Rua A" with "12"
    // gives "Rua A, 12", and "Rua A" with only spaces stays "Rua A". The sources rua and
    // numero_endereco already come from the place chosen by the query of Q_Pedido, so no choice
    // between client and delivery place is made here.
    q.fieldByName(QStringLiteral("ENDERECO")).setAsString(numero.isEmpty() ? rua : rua + QStringLiteral(", ") + numero);
    const QString bairro = q.fieldByName(QStringLiteral("bairro_endereco")).asString();
    q.fieldByName(QStringLiteral("BAIRRO")).setAsString(bairro.isEmpty() ? QStringLiteral(" ") : bairro);
    // The digits are taken before the cut, so punctuation does not use up any of the ten places:
    // "01310-100" becomes "01310100". Cutting first could lose digits of a postal code typed with
    // separators.
    q.fieldByName(QStringLiteral("CEP")).setAsString(dbpackages::SO_NUMERO(q.fieldByName(QStringLiteral("cep_endereco")).value()).toString().left(10));
    const db::Field& entidade = q.fieldByName(QStringLiteral("id_entidade"));
    // The phone lives on the entity and not on the client row, so it takes a separate call on the
    // query's own database. A client without id_entidade skips that call, because a null key has
    // no entity to look up.
    const QVariant fone = entidade.isNull() ? QVariant() : dbpackages::PKG_ENTIDADE::TELEFONE_ENTIDADE(q.database(), entidade.asFloat());
    q.fieldByName(QStringLiteral("TELEFONE")).setAsString(dbpackages::SO_NUMERO(fone).toString().left(20));
}

// The vehicle's send and update: the returned id on the vehicle, its line, its equipment code as the key.
void gravaVeiculoRavex(PassoRavex& p, const db::Query& veiculo)
{
    // The code is read now and captured by value, since the lambda runs later, when the reply has
    // been judged. The id is thus stored on the vehicle the body was built from, even if the query
    // has moved by then. The send and the update share this, so a change here affects both.
    const double equipamento = numeroMonitoramento(veiculo, QStringLiteral("codigo_equipamento"));
    p.grava = [equipamento](const QString& id) {
        gravaIdRavex("kavro_fro.equipamento", "id_integracao_ravex", "codigo_equipamento", equipamento, id);
    };
    p.linhaSucesso = QStringLiteral("Veículo enviado com sucesso...");
    p.chaveLog = numeroSimples(equipamento);
}

} // namespace

// The frame's description of a Ravex step: the table's method and address, the body ({} without
// members), the failure texts and whether a failure aborts.
OperacaoRest operacaoRestRavex(const PassoRavex& p)
{
    // The table entry of the operation decides the method and the form of the address, while the
    // step supplies the values. Both executaRavex and obterRotas build their call here, and
    // obterRotas then sets its own address suffix and judgement on the result.
    const OperacaoTabelaRavex& t = operacaoTabelaRavex(p.operacao);
    OperacaoRest op;
    op.idApi = p.idApi;
    op.linha = p.linha;
    op.recurso = p.recurso;
    op.nomeFalha = p.nomeFalha;
    op.metodo = t.metodo;
    op.corpo = p.corpo.isEmpty() ? QStringLiteral("{}") : p.corpo;
    // Only one address form applies per operation: named parameters put into the path, or one
    // value appended to the address. An operation with any other form gets neither, even if the
    // step filled those members. The appended value is percent-encoded, so "12/34" becomes
    // "12%2F34" and its slash does not open a new path segment.
    if (t.endereco == EnderecoRavex::Parametros)
        op.parametrosCaminho = p.parametros;
    else if (t.endereco == EnderecoRavex::Seguido)
        op.sufixoEndereco = QString::fromLatin1(QUrl::toPercentEncoding(p.seguidoPor));
    op.identificadorPendente = p.pendente;
    op.textoFalha = p.prefixoFalha;
    op.sufixoFalha = p.sufixoFalha;
    op.abortaNaFalha = comportamentoFalhaRavex(p.estilo).abortaNaFalha;
    return op;
}

// Runs one step from start to end: builds the call, sends it through executaOperacaoRest, and
// judges the reply in a callback that stores the returned id and writes the log row. What a
// failure does to the caller depends on p.estilo: it can raise Abort, set vErro or just come back
// as false. The register methods below only fill a PassoRavex and call this.
bool TF_IntegracaoMonitoramentoViagens::executaRavex(const PassoRavex& p, RespostaRest* resposta)
{
    const ComportamentoFalhaRavex estilo = comportamentoFalhaRavex(p.estilo);
    OperacaoRest op = operacaoRestRavex(p);
    const QString envio = op.corpo;
    // The callback holds p and envio by reference, which is sound because executaOperacaoRest is
    // called further down in this same method, while both still exist. It must not be kept for use
    // after executaRavex returns.
    op.julga = [this, &p, &envio](const RespostaRest& r) {
        // A reply that is not a success has three outcomes, tested in this order: p.recusa takes
        // it over with the whole reply, p.naoEncontrado takes it as a look-up without a match, and
        // a step with neither reports Recusa to the frame, which holds the failure texts. The
        // first two return before the id is stored and the log row written, so a handler that
        // wants a trace must leave it itself.
        if (!sucessoRavex(r.status, r.texto)) {
            if (p.recusa) {
                p.recusa(r);
                return JulgamentoRest::SemEfeito;
            }
            if (!p.naoEncontrado)
                return JulgamentoRest::Recusa;
            p.naoEncontrado();
            return JulgamentoRest::SemEfeito;
        }
        vStatusCode = r.status;
        const QString id = getCamposJsonString(r.texto, p.membroId);
        // the stored id and its log row as one unit of work
        db::Transaction t(Q_ParametrosIntegracao.database());
        // The step's own storing runs before the log row, inside the transaction. If p.grava
        // throws, neither the log row nor the commit is reached, so no row claims a success whose
        // id was not stored. Steps without p.grava write the log row only.
        if (p.grava)
            p.grava(id);
        // The key is the id just returned when chaveEhId is set, else the key prepared by the
        // step: a client sent and answered with id 812 is logged under 812, while product 45 is
        // logged under 45. A step with an empty textoLog has the returned id as its log text.
        GravaLogIntegracao(p.recurso, 0, p.idApi, r.status, p.chaveEhId ? id : p.chaveLog, envio, r.texto,
                           p.textoLog.isEmpty() ? id : p.textoLog);
        t.commit();
        // Shown after the commit, so the green line appears only once the id and the log row are
        // stored. Steps that leave linhaSucesso empty finish silently and leave the message to
        // their caller or to a nested step.
        if (!p.linhaSucesso.isEmpty())
            exibirLog(p.linhaSucesso, corVerdeMonitoramento());
        return JulgamentoRest::SemEfeito;
    };
    bool ok = false;
    try {
        ok = executaOperacaoRest(op, resposta);
    } catch (const Abort&) {
        // only a failed check gets here for a flagging step: vErro is set and nothing was sent
        if (estilo.abortaNaVerificacao)
            throw;
        vErro = true;
        return false;
    }
    // This covers the failures that come back as false instead of as an exception. Only a flagging
    // style raises vErro here, and nothing in this method clears it, so it stays set for the steps
    // that test it, such as ObterEstado and ObterCidade.
    if (!ok && estilo.sinalizaErro)
        vErro = true;
    return ok;
}

// Sets the SQL texts and the calculated fields of the Ravex queries and ends with those of the
// trip. No query is opened and no parameter is bound here, so it has to run before the queries are
// opened for a step. The aliases are the names that the body builders below ask for; renaming one
// means changing its readers too.
void TF_IntegracaoMonitoramentoViagens::preparaConsultasRavex()
{
    // Street, number, district and postal code come together from the delivery place if the order
    // has one, even where one of them is empty there, so an address never mixes two places.
    // Coordinates, state and city fall back to the client one by one, and coordinates end at 0.
    // The client is the one the goods are shipped to, codigo_cliente_remessa, and the ordering
    // client only when that is null.
    Q_Pedido.sql() = QStringList{
        "SELECT p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao, c.codigo_cliente, c.cgc,",
        "       c.inscricao_estadual, c.razao_social, c.id_entidade, c.e_mail, c.contato,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.endereco ELSE le.endereco END rua,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END numero_endereco,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro_endereco,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END cep_endereco,",
        "       COALESCE(le.longitude, c.longitude, 0) longitude, COALESCE(le.latitude, c.latitude, 0) latitude,",
        "       COALESCE(le.uf, c.uf) uf, COALESCE(le.cidade, c.cidade) cidade,",
        "       CASE WHEN le.uf IS NOT NULL THEN 'localEntrega' ELSE 'cliente' END identificaUF,",
        "       CASE WHEN le.uf IS NOT NULL THEN le.id_cidade_ravex ELSE c.id_cidade_ravex END id_cidade_Ravex,",
        "       CASE WHEN le.uf IS NOT NULL THEN le.id_uf_ravex ELSE c.id_uf_ravex END id_uf_ravex,",
        "       le.sequencial_local_entrega, tc.id_integracao_ravex grupoReferenciaId,",
        "       c.id_integracao_ravex pontoReferenciaId, p.id_integracao_ravex ped_integracao_ravex",
        "  FROM kavro_ven.pedido p",
        "  JOIN kavro_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)",
        "  LEFT JOIN kavro_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente",
        "  LEFT JOIN kavro_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega",
        " WHERE p.codigo_empresa = :codigo_empresa",
        "   AND p.sequencial_pedido = :sequencial_pedido",
    };
    // The SELECT returns only the raw parts, under other names such as cep_endereco, and
    // calculaPedidoRavex turns them into these four. A name added here needs a matching assignment
    // in that handler, or its column is never filled.
    for (const char* campo : {"ENDERECO", "BAIRRO", "CEP", "TELEFONE"})
        Q_Pedido.addCalculatedField(QLatin1String(campo), db::FieldType::String, 200);
    Q_Pedido.autoCalcFields = false;
    Q_Pedido.onCalcFields = calculaPedidoRavex;

    // The client type is joined as optional, so a client without a type still returns its row,
    // with the type's id and description null. That lets a caller tell "client not found" from
    // "client has no type yet".
    Q_ValidaClienteRavex.sql() = QStringList{
        "SELECT c.codigo_cliente, c.sequencial_tipo_cliente, c.id_integracao_ravex cliente_integracao_ravex,",
        "       tc.id_integracao_ravex tipo_cliente_integracao_ravex, tc.descricao_tipo_cliente",
        "  FROM kavro_fin.cliente c",
        "  LEFT JOIN kavro_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente",
        " WHERE c.codigo_cliente = :codigo_cliente",
    };
    // One row per item of the order, carrying three Ravex ids: the item's, the order's and the
    // product's. The product join is optional, so an item whose product is not found still
    // appears. total_registro counts the items of the whole order and repeats the same number on
    // each row.
    Q_ItemPedido.sql() = QStringList{
        "SELECT i.quantidade, i.valor_unitario, i.sequencial_item_pedido, i.id_integracao_ravex item_integracao_ravex,",
        "       p.id_integracao_ravex ped_integracao_ravex, pr.id_integracao_ravex prod_integracao_ravex, pr.codigo_produto,",
        "       i.sequencial_produto, pr.descricao, pr.unidade_medida_indea, pr.peso_bruto, pr.peso_liquido, pr.preco_venda,",
        "       (SELECT COUNT(*) FROM kavro_ven.item_pedido x WHERE x.sequencial_pedido = p.sequencial_pedido) total_registro",
        "  FROM kavro_ven.item_pedido i",
        "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido",
        "  LEFT JOIN kavro_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto",
        " WHERE p.codigo_empresa = :codigo_empresa",
        "   AND p.sequencial_pedido = :sequencial_pedido",
        " ORDER BY i.sequencial_item_pedido",
    };
    // "peso" carries the type's cubic metres and "cubagem" its kilograms, as the platform holds them
    Q_TipoVeiculo.sql() = QStringList{
        "SELECT pp.cnpj_cpf, pp.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoVeiculoId,",
        "       e.numero_patrimonio frota, e.numero_placa, tf.capacidade_m3 peso, tf.capacidade_kg cubagem,",
        "       (SELECT MAX(x.tara_kg) FROM kavro_fro.equipamento x WHERE x.codigo_tipo = e.codigo_tipo) tara,",
        "       tf.codigo_tipo, pp.descricao nome, pp.codigo_proprietario, tf.id_integracao_ravex",
        "  FROM kavro_fro.v_equipamento e",
        "  LEFT JOIN kavro_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo",
        "  LEFT JOIN kavro_fro.proprietario pp ON pp.codigo_proprietario = e.codigo_proprietario",
        " WHERE e.codigo_equipamento = :CODIGO_EQUIPAMENTO",
    };
    // Here tara is the weight of this vehicle itself, while Q_TipoVeiculo takes the largest one
    // among the vehicles of the type. The alias tipo_rodado holds a number of axles, sent as
    // "eixos": model types '02' and '05' give 2 and the rest 3. A vehicle without a model also
    // gives 3, because a null does not match the list.
    Q_Veiculo.sql() = QStringList{
        "SELECT pp.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoVeiculoId, e.numero_patrimonio frota,",
        "       e.numero_placa placa, tf.capacidade_m3 peso, tf.capacidade_kg cubagem, e.tara_kg tara,",
        "       CASE WHEN m.tipo_rodado IN ('02', '05') THEN 2 ELSE 3 END tipo_rodado, pp.id_integracao_ravex,",
        "       pp.codigo_proprietario, pp.cnpj_cpf, e.codigo_equipamento, e.id_integracao_ravex equipamentoId",
        "  FROM kavro_fro.v_equipamento e",
        "  LEFT JOIN kavro_fro.modelo m ON m.id_modelo = e.id_modelo",
        "  LEFT JOIN kavro_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo",
        "  LEFT JOIN kavro_fro.proprietario pp ON pp.codigo_proprietario = e.codigo_proprietario",
        " WHERE e.codigo_equipamento = :CODIGO_EQUIPAMENTO",
    };
    preparaConsultasViagemRavex();
}

// ---- the registers

bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(double AIdAPI, const QString& ARecurso)
{
    // Registers the client type as a reference group. vSequencialTipoCliente and the row of
    // Q_ValidaClienteRavex must belong to the same type, since the description is read from the
    // query and the returned id is stored under the member's key. Q_Pedido later reads that id as
    // grupoReferenciaId.
    PassoRavex p = passoRavex(AIdAPI, "enviarGrupoReferencia", ARecurso, EstiloFalhaRavex::Levanta,
                                      QStringLiteral("enviarGrupoReferencia"), QStringLiteral("Envio de Grupo de Referência Pendente"),
                                      QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "));
    p.linha = QStringLiteral("Enviando Tipo de Cliente...");
    // the route-planning screen's description of the client type, else the type's own
    const QString descricao = vDescricaoTipoClienteRoteirizador.isEmpty() ? textoCampoRavex(Q_ValidaClienteRavex, "descricao_tipo_cliente")
                                                                          : vDescricaoTipoClienteRoteirizador;
    p.corpo = CorpoRavex().texto("nome", descricao).json();
    // Copied to a local so that the lambda does not depend on the form's member, which other steps
    // may change. The methods below follow the same pattern with their own keys.
    const double tipo = vSequencialTipoCliente;
    p.grava = [tipo](const QString& id) { gravaIdRavex("kavro_fin.tipo_cliente", "id_integracao_ravex", "sequencial_tipo_cliente", tipo, id); };
    p.linhaSucesso = QStringLiteral("Tipo de Cliente enviado com sucesso...");
    p.textoLog = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído");
    p.chaveLog = textoCampoRavex(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex");
    return executaRavex(p);
}

namespace {

// The reference point's members, from the current row of Q_Pedido; "tipoPessoa" is "F" for every client.
CorpoRavex corpoPontoReferenciaRavex(const db::Query& q)
{
    // Shared by the send and the update, so a member added here goes out in both. The city id is
    // left out on purpose of the shared part: enviarPontoReferencia appends it, and
    // alterarPontoReferencia sends none. The address members read the calculated fields, so the
    // query must be Q_Pedido or one with the same columns.
    CorpoRavex c;
    c.texto("codigo", textoCampoRavex(q, "codigo_cliente"))
        .texto("tipoPessoa", QStringLiteral("F"))
        .texto("cnPjCpf", textoCampoRavex(q, "cgc"))
        .texto("numeroIdentificacao", textoCampoRavex(q, "inscricao_estadual"))
        .texto("nome", textoCampoRavex(q, "razao_social"))
        .texto("telefone", textoCampoRavex(q, "TELEFONE"))
        .texto("email", textoCampoRavex(q, "e_mail"))
        .texto("contato", textoCampoRavex(q, "contato"))
        .texto("endereco", textoCampoRavex(q, "ENDERECO"))
        .texto("complemento", QString())
        .texto("bairro", textoCampoRavex(q, "BAIRRO"))
        .texto("cep", textoCampoRavex(q, "CEP"))
        .texto("latitude", textoCampoRavex(q, "latitude"))
        .texto("longitude", textoCampoRavex(q, "longitude"))
        .texto("grupoReferenciaId", textoCampoRavex(q, "grupoReferenciaId"));
    return c;
}

} // namespace

// Creates the client of the current order as a reference point and keeps the returned id on the
// client. It needs the row of Q_Pedido to hold the city id already, so ObterEstado and ObterCidade
// come first and the query has to be reopened after them.
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(double AIdAPI, const QString& ARecurso)
{
    const QString cidade = textoCampoRavex(Q_Pedido, "id_cidade_Ravex");
    // Checked before the step is built, so nothing is sent and no log row is written for a client
    // without a city id. The Abort leaves from outside executaRavex, so the step's failure style
    // has no say and the caller always gets the exception.
    if (cidade.isEmpty()) {
        exibirLog(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na plataforma "
                                 "Ravex e envie novamente."),
                  corVermelhaMonitoramento());
        throw Abort();
    }
    PassoRavex p = passoRavex(AIdAPI, "enviarPontoReferencia", ARecurso, EstiloFalhaRavex::Levanta,
                                      QStringLiteral("enviarPontoReferencia"), QStringLiteral("Envio de Ponto de Referência Pendente"),
                                      QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "));
    p.linha = QStringLiteral("Enviando Ponto de Referencia...");
    p.corpo = corpoPontoReferenciaRavex(Q_Pedido).texto("cidadeId", cidade).json();
    // The body describes the client of Q_Pedido, which is the shipping client when the order has
    // one, while the id is stored under vCodigoCliente. The caller must have set both to the same
    // client, or the id lands on another one.
    const double cliente = vCodigoCliente;
    p.grava = [cliente](const QString& id) { gravaIdRavex("kavro_fin.cliente", "id_integracao_ravex", "codigo_cliente", cliente, id); };
    p.linhaSucesso = QStringLiteral("Ponto de Referência enviado com sucesso...");
    p.textoLog = QStringLiteral("Envio de Ponto de Referência Concluído");
    p.chaveEhId = true;
    return executaRavex(p);
}

// Updates a reference point that already has a Ravex id; that id, read from Q_Pedido, closes the
// address and tells which point is changed. The id in the reply is written to the client again and
// serves as the log key. The body carries no city, so this step does not look for one.
bool TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "alterarPontoReferencia", ARecurso, EstiloFalhaRavex::Levanta,
                                      QStringLiteral("AlterarPontoReferencia"), numeroSimples(vSequencialRomaneio),
                                      QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - "), QString());
    p.linha = QStringLiteral("Alterando Ponto de Referência...");
    p.seguidoPor = textoCampoRavex(Q_Pedido, "pontoReferenciaId");
    p.corpo = corpoPontoReferenciaRavex(Q_Pedido).json();
    const double cliente = vCodigoCliente;
    p.membroId = QStringLiteral("id");
    p.grava = [cliente](const QString& id) { gravaIdRavex("kavro_fin.cliente", "id_integracao_ravex", "codigo_cliente", cliente, id); };
    p.linhaSucesso = QStringLiteral("Ponto de Referência alterado com sucesso...");
    p.textoLog = QStringLiteral("Update de Ponto de Referência Concluído");
    p.chaveEhId = true;
    return executaRavex(p);
}

// The state and city ids go to the order's delivery place when its state is the one sent, else to the client.
static void gravaLocalidadeRavex(const db::Query& pedido, const char* coluna, const QString& id)
{
    // The field is tested for presence and for null before its value is used, and either case
    // falls back to the client. A delivery place without its own state also gives "cliente": the
    // state sent was then the client's, so the ids found belong there. The query uses the same
    // rule when it picks which stored ids to read back.
    const db::Field* local = pedido.findField(QStringLiteral("sequencial_local_entrega"));
    if (textoCampoRavex(pedido, "identificaUF") == QLatin1String("localEntrega") && local && !local->isNull())
        gravaIdRavex("kavro_fin.local_entrega", coluna, "sequencial_local_entrega", local->asFloat(), id);
    else
        gravaIdRavex("kavro_fin.cliente", coluna, "codigo_cliente", numeroMonitoramento(pedido, QStringLiteral("codigo_cliente")), id);
}

// Looks up the Ravex id of the order's state, the first half of the search that ObterCidade
// completes. It does nothing when vErro is already set, so one failure stops the rest of the chain
// without another request.
bool TF_IntegracaoMonitoramentoViagens::ObterEstado(double AIdAPI, const QString& ARecurso)
{
    if (vErro)
        return false;
    PassoRavex p = passoRavex(AIdAPI, "ObterEstado", ARecurso, EstiloFalhaRavex::Sinaliza, QStringLiteral("ObterEstado"),
                                      QStringLiteral("Localiza ObterEstado Pendente"), QStringLiteral("Atenção! Falha no ObterEstado - "));
    p.linha = QStringLiteral("Buscando Estado...");
    p.parametros = {{QStringLiteral(":sigla"), textoCampoRavex(Q_Pedido, "uf")}, {QStringLiteral(":pais"), QStringLiteral("Brasil")}};
    p.membroId = QStringLiteral("id");
    p.grava = [this](const QString& id) {
        // The storing must come before the reopening: gravaLocalidadeRavex reads the current row
        // to know whether the id goes to the delivery place or to the client, and reabre replaces
        // that row.
        gravaLocalidadeRavex(Q_Pedido, "id_uf_ravex", id);
        // the city look-up that follows reads the state id just stored
        reabre(Q_Pedido, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
    };
    p.linhaSucesso = QStringLiteral("Estado encontrado com sucesso...");
    p.textoLog = QStringLiteral("ObterEstado");
    p.chaveLog = numeroRavex(Q_Pedido, "sequencial_pedido");
    p.naoEncontrado = [this] { exibirLog(QStringLiteral("Estado não encontrada"), corDestaqueMonitoramento()); };
    return executaRavex(p);
}

// Looks up the city within the state found by ObterEstado, which must run first because its id is
// one of the two search values. An error flagged there ends this step at once, with false and no
// request.
bool TF_IntegracaoMonitoramentoViagens::ObterCidade(double AIdAPI, const QString& ARecurso)
{
    if (vErro)
        return false;
    PassoRavex p = passoRavex(AIdAPI, "ObterCidade", ARecurso, EstiloFalhaRavex::Sinaliza, QStringLiteral("obterCidade"),
                                      QStringLiteral("Localiza ObterCidade Pendente"), QStringLiteral("Atenção! Falha no ObterCidade - "));
    p.linha = QStringLiteral("Buscando Cidade...");
    p.parametros = {{QStringLiteral(":estadoId"), textoCampoRavex(Q_Pedido, "id_uf_ravex")}, {QStringLiteral(":nome"), textoCampoRavex(Q_Pedido, "cidade")}};
    p.membroId = QStringLiteral("id");
    // Unlike the state step, this one does not reopen Q_Pedido, so the open row still shows the
    // old city id. Whoever goes on to enviarPontoReferencia has to reopen the query first, or its
    // check will not see the id just stored.
    p.grava = [this](const QString& id) { gravaLocalidadeRavex(Q_Pedido, "id_cidade_ravex", id); };
    p.linhaSucesso = QStringLiteral("Cidade encontrado com sucesso...");
    p.textoLog = QStringLiteral("ObterCidade");
    p.chaveLog = numeroRavex(Q_Pedido, "sequencial_pedido");
    p.naoEncontrado = [this] { exibirLog(QStringLiteral("Cidade não encontrada"), corDestaqueMonitoramento()); };
    return executaRavex(p);
}

// Sends the product of the current row of Q_ItemPedido. The body comes from that row, but the key
// for the id and the messages is vSequencialProduto, so the caller must set it from the same row
// before the call.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(double AIdAPI, const QString& ARecurso)
{
    const QString produto = numeroSimples(vSequencialProduto);
    PassoRavex p = passoRavex(AIdAPI, "enviarProdutos", ARecurso, EstiloFalhaRavex::Retorna, QStringLiteral("enviarProdutos"),
                                      QStringLiteral("Envio de Produto Pendente"), QStringLiteral("Atenção! Falha no Envio do Produto - "));
    p.linha = QStringLiteral("Enviando Produto: ") + produto;
    p.corpo = CorpoRavex()
                  .texto("codigo", textoCampoRavex(Q_ItemPedido, "codigo_produto"))
                  .texto("descricao", textoCampoRavex(Q_ItemPedido, "descricao"))
                  .texto("unidade", textoCampoRavex(Q_ItemPedido, "unidade_medida_indea"))
                  .texto("pesoLiquido", textoCampoRavex(Q_ItemPedido, "peso_liquido"))
                  .texto("pesoBruto", textoCampoRavex(Q_ItemPedido, "peso_bruto"))
                  .json();
    // The stored id is what Q_ItemPedido returns as prod_integracao_ravex and what
    // enviarItensPedido sends as "produtoId". The product therefore has to be sent, and the query
    // reopened, before its item.
    const double sequencial = vSequencialProduto;
    p.grava = [sequencial](const QString& id) { gravaIdRavex("kavro_ven.produto", "id_integracao_ravex", "sequencial_produto", sequencial, id); };
    p.linhaSucesso = QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!");
    p.textoLog = QStringLiteral("Envio de Produto Concluído");
    p.chaveLog = produto;
    return executaRavex(p);
}

bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarTipoVeiculo", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("enviarTipoVeiculo"),
                                      QStringLiteral("Envio de Tipo Veículo Pendente"), QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "));
    p.linha = QStringLiteral("Enviando Tipo Veículo...");
    p.corpo = CorpoRavex()
                  .texto("nome", textoCampoRavex(Q_TipoVeiculo, "nome"))
                  .texto("peso", textoCampoRavex(Q_TipoVeiculo, "peso"))
                  .texto("cubagem", textoCampoRavex(Q_TipoVeiculo, "cubagem"))
                  .texto("tara", textoCampoRavex(Q_TipoVeiculo, "tara"))
                  .texto("descricao", QString())
                  .logico("ehCavalo", false)
                  .json();
    // The key comes from the same row as the body, so no member of the form has to agree with it.
    // The id stored under it is the one that both vehicle queries return as tipoVeiculoId.
    const double tipo = numeroMonitoramento(Q_TipoVeiculo, QStringLiteral("codigo_tipo"));
    p.grava = [tipo](const QString& id) { gravaIdRavex("kavro_fro.tipo_frota", "id_integracao_ravex", "codigo_tipo", tipo, id); };
    p.linhaSucesso = QStringLiteral("Tipo Veículo enviado com sucesso...");
    p.textoLog = QStringLiteral("Envio de Tipo Veículo Concluído");
    p.chaveLog = numeroSimples(tipo);
    return executaRavex(p);
}

// Looks for the carrier by its tax number and reports the outcome through vExisteTransportadora,
// true when found and false when not. A caller should read that flag and not the return value,
// because a carrier that does not exist is an ordinary answer here and not a failure.
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "localizarTransportadora", ARecurso, EstiloFalhaRavex::Levanta,
                                      QStringLiteral("localizarTransportadora"), QStringLiteral("Consulta de Transportadora Pendente"),
                                      QStringLiteral("Atenção! Falha na Consulta da Transportadora - "));
    p.linha = QStringLiteral("Localizando Transportadora...");
    p.seguidoPor = textoCampoRavex(Q_TipoVeiculo, "cnpj_cpf");
    p.membroId = QStringLiteral("id");
    // The search uses the tax number from Q_TipoVeiculo, but the id is stored on the owner read
    // from Q_Veiculo. Both queries must be open on the same vehicle, or the id of one carrier
    // would go to another owner.
    const double proprietario = numeroMonitoramento(Q_Veiculo, QStringLiteral("codigo_proprietario"));
    p.grava = [this, proprietario](const QString& id) {
        vExisteTransportadora = true;
        gravaIdRavex("kavro_fro.proprietario", "id_integracao_ravex", "codigo_proprietario", proprietario, id);
    };
    p.linhaSucesso = QStringLiteral("Atualização Transportadora enviado com sucesso...");
    p.chaveLog = numeroSimples(proprietario);
    p.naoEncontrado = [this] { vExisteTransportadora = false; };
    return executaRavex(p);
}

// Registers the vehicle. Its body carries the Ravex ids of the carrier and of the vehicle type, so
// both must be stored first, by steps such as localizarTransportadora and enviarTipoVeiculo, and
// Q_Veiculo must be opened after that to see them.
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarVeiculoRavex", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("enviarVeiculo"),
                                      QStringLiteral("Envio de Veículo Pendente"), QStringLiteral("Atenção! Falha no Envio do Veículo - "));
    p.linha = QStringLiteral("Enviando Veículo");
    p.corpo = CorpoRavex()
                  .texto("transportadoraId", textoCampoRavex(Q_Veiculo, "transportadorid"))
                  .texto("tipoVeiculoId", textoCampoRavex(Q_Veiculo, "tipoVeiculoId"))
                  .texto("frota", textoCampoRavex(Q_Veiculo, "frota"))
                  .texto("placa", textoCampoRavex(Q_Veiculo, "placa"))
                  .decimal("peso", textoCampoRavex(Q_Veiculo, "peso"))
                  .texto("cubagem", textoCampoRavex(Q_Veiculo, "cubagem"))
                  .decimal("tara", textoCampoRavex(Q_Veiculo, "tara"))
                  .texto("eixos", textoCampoRavex(Q_Veiculo, "tipo_rodado"))
                  .logico("spot", false)
                  .logico("estrangeiro", false)
                  .json();
    gravaVeiculoRavex(p, Q_Veiculo);
    return executaRavex(p);
}

// Updates a vehicle already registered, found by the id that enviarVeiculoRavex stored earlier.
// Plate, carrier and axles are not part of this body, so a change to one of them is not carried
// over by this step.
bool TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "alterarVeiculoRavex", ARecurso, EstiloFalhaRavex::Levanta, QStringLiteral("alterarVeiculo"),
                                      QStringLiteral("Atualização de Veículo Pendente"), QStringLiteral("Atenção! Falha na Atualização do Veículo - "));
    p.linha = QStringLiteral("Enviando Atualização Veículo...");
    // the vehicle's own Ravex id
    p.seguidoPor = textoCampoRavex(Q_Veiculo, "equipamentoId");
    p.corpo = CorpoRavex()
                  .texto("tipoVeiculoId", textoCampoRavex(Q_Veiculo, "tipoVeiculoId"))
                  .texto("frota", textoCampoRavex(Q_Veiculo, "frota"))
                  .texto("peso", textoCampoRavex(Q_Veiculo, "peso"))
                  .texto("cubagem", textoCampoRavex(Q_Veiculo, "cubagem"))
                  .texto("tara", textoCampoRavex(Q_Veiculo, "tara"))
                  .logico("spot", true)
                  .json();
    gravaVeiculoRavex(p, Q_Veiculo);
    return executaRavex(p);
}

} // namespace kavro::integrations
