// The invoiced shipment at Ravex ("X"): the billed trip, one delivery per order, the authorised
// invoices under their delivery and the items under their invoice, each with the Ravex id it gets
// kept on its own record; the trip's cancellation clears every one of them. The queries are the
// trip's datasets that openQuerys("MonitoramentoRavex") reads again.
#include "core/U_KAVRO_Sessao.h"
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kavro::integrations {

namespace {

// A whole number of a column as text (the romaneio, the stored trip id); empty for a null.
QString inteiroViagemRavex(const db::Query& q, const char* campo)
{
    // The text is tested first, so a null column comes back as an empty string and never reaches
    // the number conversion.
    return textoCampoRavex(q, campo).isEmpty() ? QString() : numeroSimples(numeroMonitoramento(q, QLatin1String(campo)));
}

// Ending of the failure message for the steps that change something at Ravex: the four sends and
// the cancellation. The two searches do without it.
QString sufixoVeriqueViagemRavex() { return QStringLiteral(", verique no console de integração"); }

// The billed trip's id is kept in a numeric column: a numeric id is bound as a number.
void gravaViagemRavex(double romaneio, const QString& id)
{
    // The update goes through a query of its own, so the trip's dataset keeps its position, but it
    // also keeps the old id until it is read again.
    db::Query u(QStringLiteral("Data_Base"));
    u.sql() << "UPDATE kavro_ven.romaneio SET id_viagem_monitoramento = :id WHERE sequencial_romaneio = :chave";
    bool numerico = false;
    const double valor = id.trimmed().toDouble(&numerico);
    if (numerico)
        u.paramByName(QStringLiteral("id")).setAsFloat(valor);
    else
        u.paramByName(QStringLiteral("id")).setAsString(id);
    u.paramByName(QStringLiteral("chave")).setAsFloat(romaneio);
    u.execSql();
}

// One record's Ravex column back to null, by its key; table and columns are our own names.
void limpaIdViagemRavex(const char* tabela, const char* coluna, const char* chave, double valorChave)
{
    db::Query u(QStringLiteral("Data_Base"));
    // A parameter can stand for a value but not for a table or column name, so the names are put
    // into the text and the key alone is bound. For a delivery it reads UPDATE kavro_ven.pedido
    // SET id_entrega_monitoramento = NULL WHERE sequencial_pedido = :chave.
    u.sql() << QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = :chave").arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave));
    u.paramByName(QStringLiteral("chave")).setAsFloat(valorChave);
    u.execSql();
}

// Fills estimativafim on a row of the trip's dataset as the departure plus one day: a departure on
// 10 March at 08:00 gives 11 March at 08:00. The value stays in the dataset, since
// enviarViagemFaturada works out the two estimates it sends by itself.
void calculaViagemFaturadaRavex(db::Query& q)
{
    // A missing column and a null departure are treated alike: the end is cleared, so no date is
    // derived from an empty one.
    const db::Field* saida = q.findField(QStringLiteral("estimativainicio"));
    if (!saida || saida->isNull())
        q.fieldByName(QStringLiteral("estimativafim")).clear();
    else
        q.fieldByName(QStringLiteral("estimativafim")).setAsDateTime(saida->asDateTime().addDays(1));
}

} // namespace

// Sets the text of the four datasets and opens none, so it has to run before openQuerys or reabre
// touches them. The column aliases are a contract with the send methods, which look fields up by
// these names; a renamed alias must change there too. A trip without a Ravex id reads as 0 in
// id_monitoramento, while the delivery, invoice and item ids stay null. None of the queries
// filters on a Ravex id, so a record stays in its dataset whether or not it was sent.
void TF_IntegracaoMonitoramentoViagens::preparaConsultasViagemRavex()
{
    // a company 0 stands for any; a transshipment, a returned invoice or a cancelled romaneio gives no row
    Q_ViagemFaturada.sql() = QStringList{
        "SELECT r.sequencial_romaneio identificador, r.data_saida estimativainicio, 0 temperaturaminima, 0 temperaturamaxima,",
        "       'DIS' tipo,",
        "       (SELECT SUM(ns.peso_bruto) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_romaneio = r.sequencial_romaneio) pesobrutototal,",
        "       (SELECT SUM(ns.peso_liquido) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_romaneio = r.sequencial_romaneio) pesoliquidototal,",
        "       (SELECT SUM(ns.valor_total) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_romaneio = r.sequencial_romaneio) valor,",
        "       (SELECT SUM(ns.quantidade_volumes) FROM kavro_mat.nota_saida ns",
        "         WHERE ns.sequencial_romaneio = r.sequencial_romaneio) quantidadecaixas,",
        "       r.km_final kmestimado, 0 possuemordemespecial, 0 divisaoempresarial, 0 origemid, 0 destinoid, 0 tabelafreteid,",
        "       0 motoristaid, pa.id_embarcador_ravex, pa.id_empresa_ravex unidadeid, pp.id_integracao_ravex cooperativaid,",
        "       pp.id_integracao_ravex transportadoraid, eq.id_integracao_ravex veiculoid, 0 viagemplanejadaid, 0 projetoid,",
        "       COALESCE(r.id_viagem_monitoramento, 0) id_monitoramento",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_fis.empresa e ON e.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_fro.equipamento eq ON eq.codigo_equipamento = r.codigo_veiculo",
        "  LEFT JOIN kavro_fro.proprietario pp ON pp.codigo_proprietario = eq.codigo_proprietario",
        " WHERE r.sequencial_romaneio = :sequencial_romaneio",
        "   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)",
        "   AND COALESCE(r.transbordo_carga, 0) = 0",
        "   AND COALESCE(r.situacao, ' ') <> 'C'",
        "   AND NOT EXISTS (SELECT 1",
        "                     FROM kavro_ven.pedido p",
        "                     JOIN kavro_mat.nota_saida ns ON ns.sequencial_pedido = p.sequencial_pedido",
        "                     JOIN kavro_mat.nota_devolucao d ON d.sequencial_nota_saida = ns.sequencial_nota_saida",
        "                    WHERE p.sequencial_romaneio = r.sequencial_romaneio)",
    };
    // The SELECT has no estimativafim column, so the field is declared here for the callback to
    // write to; calculaViagemFaturadaRavex looks it up by this name.
    Q_ViagemFaturada.addCalculatedField(QStringLiteral("estimativafim"), db::FieldType::DateTime);
    Q_ViagemFaturada.autoCalcFields = false;
    // A plain function is enough as callback, since the calculation needs nothing beyond the row
    // it is given.
    Q_ViagemFaturada.onCalcFields = calculaViagemFaturadaRavex;

    // the orders in descending loading order, numbered in it (an order without one loads last)
    Q_Entregas.sql() = QStringList{
        "SELECT ROW_NUMBER() OVER (ORDER BY COALESCE(p.ordem_carregamento, 0) DESC, p.sequencial_pedido) sequencia,",
        "       1 quantidadeestimadanotasfiscais,",
        "       COALESCE(le.latitude, c.latitude) latitude, COALESCE(le.longitude, c.longitude) longitude,",
        "       NULL dataestimadainicioentrega, NULL dataestimadafimentrega, NULL agendamentodatahora,",
        "       (SELECT SUM(ns.peso_bruto) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_pedido = p.sequencial_pedido) peso_bruto,",
        "       (SELECT SUM(ns.peso_liquido) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_pedido = p.sequencial_pedido) peso_liquido,",
        "       0 cubagem, tc.descricao_tipo_cliente tipocliente,",
        "       CASE WHEN le.cidade IS NOT NULL THEN le.cidade ELSE c.cidade END || '/' ||",
        "       CASE WHEN le.uf IS NOT NULL THEN le.uf ELSE c.uf END cidade,",
        "       CASE WHEN le.bairro IS NOT NULL THEN le.bairro ELSE c.bairro END bairro,",
        "       c.id_integracao_ravex pontoreferenciaid, p.sequencial_pedido, p.id_entrega_monitoramento",
        "  FROM kavro_ven.pedido p",
        "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio",
        "  LEFT JOIN kavro_fin.cliente c ON c.codigo_cliente = p.codigo_cliente",
        "  LEFT JOIN kavro_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente",
        "  LEFT JOIN kavro_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega",
        " WHERE p.sequencial_romaneio = :sequencial_romaneio",
        "   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)",
        "   AND COALESCE(r.situacao, ' ') <> 'C'",
        " ORDER BY COALESCE(p.ordem_carregamento, 0) DESC, p.sequencial_pedido",
    };

    // one row per authorised document and active CT-e of its outgoing invoice
    Q_NotasFiscais.sql() = QStringList{
        "SELECT 1 sequencia, 'E' tipoocorrencia, nf.numero_documento numero, nf.serie, nf.peso_bruto pesobruto,",
        "       nf.peso_liquido pesoliquido, nf.valor_total valor, nf.quantidade_volumes quantidadecaixas,",
        "       ct.numero_documento numerocte, ct.data_emissao dataemissaocte, COALESCE(ct.valor_total_carga, 0) valorcte,",
        "       pa.id_embarcador_ravex remetendeid, nf.quantidade_volumes quantidadeestimadaitens, r.id_viagem_monitoramento,",
        "       ns.sequencial_nota_saida, p.id_entrega_monitoramento numeropedido, nf.id_integracao_monitoramento id_monitoramento_nota,",
        "       nf.id_nota_fiscal",
        "  FROM kavro_mat.nota_saida ns",
        "  JOIN kavro_nfe.nota_fiscal nf ON nf.id_nota_fiscal = ns.id_nota_fiscal",
        "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido AND p.sequencial_romaneio = ns.sequencial_romaneio",
        "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio",
        "  JOIN kavro_fis.empresa e ON e.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_fis.cte ct ON ct.sequencial_nota_saida = ns.sequencial_nota_saida AND ct.situacao = 'A'",
        "        AND EXISTS (SELECT 1 FROM kavro_fis.cte_viagem_pedido vp",
        "                      JOIN kavro_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem",
        "                     WHERE vp.id_cte_viagem_pedido = ct.id_cte_viagem_pedido)",
        " WHERE ns.sequencial_romaneio = :sequencial_romaneio",
        "   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)",
        "   AND nf.situacao = 'A'",
        "   AND COALESCE(r.situacao, ' ') <> 'C'",
        " ORDER BY ns.sequencial_nota_saida, nf.id_nota_fiscal, ct.id_cte",
    };

    // the items of one document, numbered in the query's own order (invoice, then item)
    Q_ItensNotasFiscais.sql() = QStringList{
        "SELECT ROW_NUMBER() OVER (ORDER BY ns.sequencial_nota_saida, i.id_item_nota) sequencia,",
        "       ROW_NUMBER() OVER (ORDER BY ns.sequencial_nota_saida, i.id_item_nota) prioridade,",
        "       i.codigo_produto referenciaitem, i.descricao descricaoitem, i.unidade_medida unidade,",
        "       i.valor_unitario valorunitario, i.quantidade_volumes quantidade,",
        "       CASE WHEN i.unidade_medida = 'KG' THEN i.quantidade_volumes ELSE i.quantidade_volumes * pr.peso_bruto END pesobruto,",
        "       CASE WHEN i.unidade_medida = 'KG' THEN i.quantidade_volumes ELSE i.quantidade_volumes * pr.peso_bruto END pesoliquido,",
        "       i.id_item_nota, i.id_integracao_monitoramento, i.id_nota_fiscal, pr.id_integracao_ravex produtoid",
        "  FROM kavro_nfe.item_nota i",
        "  JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = i.id_nota_fiscal",
        "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio",
        "  LEFT JOIN kavro_ven.produto pr ON CAST(CAST(pr.codigo_produto AS BIGINT) AS VARCHAR(20)) = i.codigo_produto",
        " WHERE i.id_nota_fiscal = :id_nota_fiscal",
        "   AND ns.sequencial_romaneio = :sequencial_romaneio",
        "   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)",
        "   AND COALESCE(r.situacao, ' ') <> 'C'",
        " ORDER BY ns.sequencial_nota_saida, i.id_item_nota",
    };
}

// A refused trip or delivery: the reply in red and vErro set; the walk goes on to its end.
void TF_IntegracaoMonitoramentoViagens::recusaComErroRavex(const RespostaRest& r)
{
    // The reply goes through mascara() before it reaches the log, as in the other refusal handlers
    // here.
    exibirLog(mascara().aplica(r.texto), corVermelhaMonitoramento());
    // The flag tells a refused trip or delivery apart from a refused item or cancellation, whose
    // handlers write the red line and leave vErro as it was.
    vErro = true;
}

// Asks Ravex for the trip by its romaneio number and returns the step's result. Like the other
// steps, it describes the call in a PassoRavex and leaves the running to executaRavex. No grava is
// set, so a trip that is found has no id stored by this step.
bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "localizarViagemFaturadaIdentificador", ARecurso, EstiloFalhaRavex::Sinaliza,
                              QStringLiteral("localizarViagemFaturadaIdentificador"), QStringLiteral("Localiza Viagem Faturada Pendente"),
                              QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - "));
    p.linha = QStringLiteral("Localizando Viagem Faturada");
    // The romaneio number is both what is searched for and, through chaveLog below, the key of the
    // log entry. It is read from the current row of Q_ViagemFaturada, which must already be open
    // on the trip.
    p.seguidoPor = inteiroViagemRavex(Q_ViagemFaturada, "identificador");
    p.linhaSucesso = QStringLiteral("Viagem Faturada encontrada");
    p.textoLog = QStringLiteral("Localiza Viagem Faturada");
    p.chaveLog = p.seguidoPor;
    // A trip that is not there is an ordinary answer to a search, so this handler writes a
    // highlighted line and leaves vErro alone.
    p.naoEncontrado = [this] { exibirLog(QStringLiteral("Viagem Faturada não encontrada"), corDestaqueMonitoramento()); };
    return executaRavex(p);
}

// Sends the trip and keeps the id it gets. The body comes from the current row of
// Q_ViagemFaturada, but the id is written to the romaneio in vSequencialRomaneio, so the caller
// must have both on the same trip or the id lands on the wrong record.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(double AIdAPI, const QString& ARecurso)
{
    // the estimates are the server's clock at the send, not the romaneio's departure
    const QDateTime agora = core::dataServidor();
    PassoRavex p = passoRavex(AIdAPI, "enviarViagemFaturada", ARecurso, EstiloFalhaRavex::Sinaliza, QStringLiteral("enviarViagemFaturada"),
                              QStringLiteral("Envio de Viagem Faturada Pendente"), QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - "),
                              sufixoVeriqueViagemRavex());
    p.linha = QStringLiteral("Enviando Viagem Faturada");
    const db::Query& v = Q_ViagemFaturada;
    // The clock is read once, so the two estimates are exactly one day apart: a send on 10 March
    // at 14:00 gives an end on 11 March at 14:00. The weights, value and box count are sums over
    // the romaneio's invoices and are null when it has none. The temperatures and the origin,
    // destination, freight table, driver, planned trip and project ids are constant zeros of the
    // query. Cooperative and carrier both take the id of the vehicle's owner.
    p.corpo = CorpoRavex()
                  .texto("identificador", inteiroViagemRavex(v, "identificador"))
                  .texto("estimativaInicio", dataIsoRavex(agora))
                  .texto("estimativaFim", dataIsoRavex(agora.addDays(1)))
                  .texto("temperaturaMinima", textoCampoRavex(v, "temperaturaminima"))
                  .texto("temperaturaMaxima", textoCampoRavex(v, "temperaturamaxima"))
                  .texto("produto", QString())
                  .texto("observacoes", QString())
                  .texto("tipo", textoCampoRavex(v, "tipo"))
                  .decimal("pesoBrutoTotal", textoCampoRavex(v, "pesobrutototal"))
                  .decimal("pesoLiquidoTotal", textoCampoRavex(v, "pesoliquidototal"))
                  .decimal("valor", textoCampoRavex(v, "valor"))
                  .texto("numeroOrdemCarregamento", QString())
                  .texto("kmEstimado", textoCampoRavex(v, "kmestimado"))
                  .texto("quantidadeCaixas", textoCampoRavex(v, "quantidadecaixas"))
                  .logico("possuiOrdemEspecial", false)
                  .texto("divisaoEmpresarial", textoCampoRavex(v, "divisaoempresarial"))
                  .logico("computarIndicador", true)
                  .texto("origemId", textoCampoRavex(v, "origemid"))
                  .texto("destinoId", textoCampoRavex(v, "destinoid"))
                  .texto("tabelaFreteId", textoCampoRavex(v, "tabelafreteid"))
                  .texto("motoristaId", textoCampoRavex(v, "motoristaid"))
                  .texto("embarcadorId", inteiroViagemRavex(v, "id_embarcador_ravex"))
                  .texto("unidadeId", inteiroViagemRavex(v, "unidadeid"))
                  .texto("cooperativaId", textoCampoRavex(v, "cooperativaid"))
                  .texto("transportadoraId", textoCampoRavex(v, "transportadoraid"))
                  .texto("veiculoId", textoCampoRavex(v, "veiculoid"))
                  .texto("viagemPlanejadaId", textoCampoRavex(v, "viagemplanejadaid"))
                  .texto("projetoId", textoCampoRavex(v, "projetoid"))
                  .json();
    const double romaneio = vSequencialRomaneio;
    // The key is captured by value, so the id goes to the romaneio the step was built for even if
    // the member changes meanwhile. The trip has its own writer because of its numeric column; the
    // other records go through gravaIdRavex.
    p.grava = [romaneio](const QString& id) { gravaViagemRavex(romaneio, id); };
    p.linhaSucesso = QStringLiteral("Viagem Faturada enviada com sucesso");
    p.textoLog = QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído");
    // Capturing this is enough here because the step runs before the method returns, while the
    // object is still there.
    p.recusa = [this](const RespostaRest& r) { recusaComErroRavex(r); };
    return executaRavex(p);
}

// Asks Ravex whether the trip already has the delivery of the current row of Q_Entregas. Like the
// trip's search, it stores nothing.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "localizarEntrega", ARecurso, EstiloFalhaRavex::Sinaliza, QStringLiteral("localizarEntrega"),
                              QStringLiteral("Localiza Entrega Pendente"), QStringLiteral("Atenção! Falha no Localiza Entrega - "));
    // The delivery is identified by the trip's Ravex id and the client's reference point, not by
    // the order number. The trip therefore has to be sent and read again first; until then
    // id_monitoramento is 0.
    p.parametros = {{QStringLiteral(":id_viagem_monitoramento"), inteiroViagemRavex(Q_ViagemFaturada, "id_monitoramento")},
                    {QStringLiteral(":id_integracao_ravex_pedido"), textoCampoRavex(Q_Entregas, "pontoreferenciaid")}};
    p.linhaSucesso = QStringLiteral("Entrega encontrada");
    p.textoLog = QStringLiteral("Localiza Entrega");
    // The search is logged under the romaneio, whereas enviarEntrega logs under the order.
    p.chaveLog = inteiroViagemRavex(Q_ViagemFaturada, "identificador");
    p.naoEncontrado = [this] { exibirLog(QStringLiteral("Entrega não encontrada"), corDestaqueMonitoramento()); };
    return executaRavex(p);
}

// Sends one order as a delivery of the trip. The body is read from the current row of Q_Entregas
// and the id is kept on the order in vSequencialPedido, so the caller sets that member from the
// same row before calling.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarEntrega", ARecurso, EstiloFalhaRavex::Sinaliza, QStringLiteral("enviarEntrega"),
                              QStringLiteral("Envio de Entrega Pendente"), QStringLiteral("Atenção! Falha no Envio de Entrega - "),
                              sufixoVeriqueViagemRavex());
    // The trip's id comes from the dataset as it was last read. An id that gravaViagemRavex has
    // just stored shows here after Q_ViagemFaturada is opened again.
    p.parametros = {{QStringLiteral(":id_viagem_monitoramento"), inteiroViagemRavex(Q_ViagemFaturada, "id_monitoramento")}};
    const db::Query& e = Q_Entregas;
    // The sequence follows the query's order: loading orders 3, 1 and null give sequences 1, 2 and
    // 3, and equal ones fall back on the order number. Coordinates, city, state and district come
    // from the order's delivery place, each one falling back on the client's when it is null
    // there. City and state travel as one text, such as Santos/SP. The estimated number of
    // invoices is a constant 1.
    p.corpo = CorpoRavex()
                  .texto("sequencia", textoCampoRavex(e, "sequencia"))
                  .texto("quantidadeEstimadaNotasFiscais", textoCampoRavex(e, "quantidadeestimadanotasfiscais"))
                  .texto("latitude", textoCampoRavex(e, "latitude"))
                  .texto("longitude", textoCampoRavex(e, "longitude"))
                  .nulo("dataEstimadaInicioEntrega")
                  .nulo("dataEstimadaFimEntrega")
                  .decimal("pesoBruto", textoCampoRavex(e, "peso_bruto"))
                  .decimal("pesoLiquido", textoCampoRavex(e, "peso_liquido"))
                  .numero("cubagem", 0)
                  .texto("tipoCliente", textoCampoRavex(e, "tipocliente"))
                  .texto("cidade", textoCampoRavex(e, "cidade"))
                  .texto("bairro", textoCampoRavex(e, "bairro"))
                  .texto("pontoReferenciaId", textoCampoRavex(e, "pontoreferenciaid"))
                  .nulo("agendamentoDataHora")
                  .json();
    const double pedido = vSequencialPedido;
    // The order's key is a copy, so the id is written to this order whatever vSequencialPedido
    // holds by then.
    p.grava = [pedido](const QString& id) { gravaIdRavex("kavro_ven.pedido", "id_entrega_monitoramento", "sequencial_pedido", pedido, id); };
    p.linhaSucesso = QStringLiteral("Entrega enviada com sucesso");
    p.textoLog = QStringLiteral("Confirmação de Envio de Entrega Concluído");
    p.chaveLog = numeroSimples(pedido);
    // A refused delivery raises vErro through the same handler as a refused trip.
    p.recusa = [this](const RespostaRest& r) { recusaComErroRavex(r); };
    return executaRavex(p);
}

// The trip's and the delivery's ids of the invoice vSequencialNota, read on its row of Q_NotasFiscais
// (the current row stays); with its own Ravex id when the step is one of its items.
void TF_IntegracaoMonitoramentoViagens::parametrosNotaRavex(PassoRavex& p)
{
    db::Query& notas = Q_NotasFiscais;
    // The three texts stay empty when the dataset is closed or empty or the invoice is not in it;
    // the parameters below are then still added, with empty values.
    QString viagem, entrega, nota;
    if (notas.active() && !notas.isEmpty()) {
        // recNo counts from 1 and moveTo from 0, hence the minus one: on the third row recNo is 3,
        // posicao is 2, and moveTo(2) comes back to the third row.
        const int posicao = notas.recNo() - 1;
        // The invoice is looked up by key because the current row need not be it:
        // enviaItensNotaRavex has the datasets read again before the items are sent. An invoice
        // with two active CT-es has two rows, but they carry the same ids, so either will do.
        if (notas.locate(QStringLiteral("id_nota_fiscal"), vSequencialNota)) {
            viagem = inteiroViagemRavex(notas, "id_viagem_monitoramento");
            // Despite its alias, numeropedido holds the order's id_entrega_monitoramento, which is
            // the id Ravex gave the delivery.
            entrega = textoCampoRavex(notas, "numeropedido");
            nota = textoCampoRavex(notas, "id_monitoramento_nota");
        }
        // Goes back whether or not the invoice was found. enviarNotasFiscais reads its body from
        // the current row right after this call, and a moved cursor would also upset a caller
        // walking through the invoices.
        notas.moveTo(posicao);
    }
    p.parametros = {{QStringLiteral(":id_viagem_monitoramento"), viagem}, {QStringLiteral(":id_entrega_monitoramento"), entrega}};
    // The text must stay equal to the operation name enviarItensNotasFiscais gives to passoRavex;
    // if just one of them is renamed, the items go out without their invoice's id. An invoice
    // being sent has no id of its own yet, so the parameter is left out for it.
    if (p.operacao == QLatin1String("enviarItensNotasFiscais"))
        p.parametros.append({QStringLiteral(":id_integracao_monitoramento_nota"), nota});
}

// Sends one invoice and, once it is accepted, its items. The body comes from the current row of
// Q_NotasFiscais, while the parameters and the stored id go by vSequencialNota, so both must name
// the same invoice. The result speaks for the invoice alone: it is true even when an item fails
// afterwards.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarNotasFiscais", ARecurso, EstiloFalhaRavex::Retorna, QStringLiteral("enviarNotasFiscais"),
                              QStringLiteral("Envio de Notas Fiscais Pendente"), QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - "),
                              sufixoVeriqueViagemRavex());
    // Needs the step's operation name, so it comes after passoRavex. It leaves the cursor where it
    // was, and the body below can still read the current row.
    parametrosNotaRavex(p);
    db::Query& n = Q_NotasFiscais;
    CorpoRavex corpo;
    corpo.texto("sequencia", textoCampoRavex(n, "sequencia"))
        .texto("numero", textoCampoRavex(n, "numero"))
        .texto("serie", textoCampoRavex(n, "serie"))
        .texto("tipoOperacao", textoCampoRavex(n, "tipoocorrencia"))
        .nulo("estimativaInicio")
        .nulo("estimativaFim")
        .decimal("pesoBruto", textoCampoRavex(n, "pesobruto"))
        .decimal("pesoLiquido", textoCampoRavex(n, "pesoliquido"))
        .numero("cubagem", 0)
        .decimal("valor", textoCampoRavex(n, "valor"))
        .decimal("quantidadeCaixas", textoCampoRavex(n, "quantidadecaixas"))
        .nulo("observacoes")
        .nulo("numeroOrdem")
        .logico("ordemEspecial", false);
    // the CT-e's members only with an active CT-e
    if (!textoCampoRavex(n, "numerocte").isEmpty())
        corpo.texto("numeroCte", textoCampoRavex(n, "numerocte"))
            .texto("dataEmissaoCte", dataIsoRavex(n.fieldByName(QStringLiteral("dataemissaocte")).asDateTime()))
            .decimal("valorCte", textoCampoRavex(n, "valorcte"));
    // The column name remetendeid is spelled as the query's alias and has to match it. It holds
    // the company's shipper id from the parameters, the same one the trip sends as embarcadorId.
    // The body is continued here because the CT-e members above are optional.
    corpo.texto("remetenteId", inteiroViagemRavex(n, "remetendeid"))
        .decimal("quantidadeEstimadaItens", textoCampoRavex(n, "quantidadeestimadaitens"))
        .numero("gerenteId", 0)
        .numero("supervisorId", 0)
        .numero("vendedorId", 0)
        .texto("numeroPedido", textoCampoRavex(n, "numeropedido"));
    p.corpo = corpo.json();
    const double nota = vSequencialNota;
    // The id is stored on the invoice before the items are sent; each item's call needs it as a
    // parameter.
    p.grava = [nota](const QString& id) { gravaIdRavex("kavro_nfe.nota_fiscal", "id_integracao_monitoramento", "id_nota_fiscal", nota, id); };
    p.linhaSucesso = QStringLiteral("Nota Fiscal enviada com sucesso");
    p.textoLog = QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído");
    p.chaveLog = numeroSimples(nota);
    // Without an accepted invoice there is no Ravex id to hang the items on, so they are not
    // tried.
    if (!executaRavex(p))
        return false;
    // Nothing comes back from the items; a failure among them shows in the log and in the ids that
    // remain null.
    enviaItensNotaRavex(AIdAPI);
    return true;
}

// After an invoice was sent: the trip's datasets read again and its items not yet integrated sent;
// a failed item ends the items.
void TF_IntegracaoMonitoramentoViagens::enviaItensNotaRavex(double AIdAPI)
{
    // The invoice's id has just been written to the table, but Q_NotasFiscais still holds the row
    // from before. Without this second read parametrosNotaRavex would hand the items an empty or
    // outdated invoice id.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    // The item query takes one invoice at a time, so it is opened with the current key. The
    // romaneio and company narrow it as in the other datasets, with company 0 matching any.
    reabre(Q_ItensNotasFiscais,
           {{"id_nota_fiscal", vSequencialNota}, {"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"), corPretaMonitoramento());
    // active() is tested before eof(), so a dataset that did not open gives no rounds.
    for (; Q_ItensNotasFiscais.active() && !Q_ItensNotasFiscais.eof(); Q_ItensNotasFiscais.next()) {
        const QString item = inteiroViagemRavex(Q_ItensNotasFiscais, "id_item_nota");
        // An item that already has an id is not sent twice, which lets a later run resume. If the
        // third of five items fails, the first two keep their ids; the next run reports those two
        // as integrated and sends the third, fourth and fifth.
        if (textoCampoRavex(Q_ItensNotasFiscais, "id_integracao_monitoramento").isEmpty()) {
            // Has to be set before the call: enviarItensNotasFiscais stores the returned id under
            // this key and logs with it.
            vSequencialItemNota = numeroMonitoramento(Q_ItensNotasFiscais, QStringLiteral("id_item_nota"));
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, corPretaMonitoramento());
            // Leaves the loop at the first failure, so the items after it keep a null id and stay
            // due for a later run.
            if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais")))
                break;
        } else {
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"), corDestaqueMonitoramento());
        }
    }
}

// Sends the item on the current row of Q_ItensNotasFiscais, under the invoice in vSequencialNota.
// The loop in enviaItensNotaRavex sets up the row and the key.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "enviarItensNotasFiscais", ARecurso, EstiloFalhaRavex::Retorna, QStringLiteral("enviarItensNotasFiscais"),
                              QStringLiteral("Envio de Itens da Nota Fiscal Pendente"),
                              QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - "), sufixoVeriqueViagemRavex());
    // Adds the invoice's own id to those of the trip and the delivery, since an item hangs under
    // all three.
    parametrosNotaRavex(p);
    const db::Query& i = Q_ItensNotasFiscais;
    // The gross weight depends on the unit: 12 of an item in KG weigh 12, while 10 of an item in
    // another unit whose product weighs 2.5 give 25. With no matching product, the weight of an
    // item not in KG is null, and so is produtoId. Sequence and priority are the same running
    // number.
    p.corpo = CorpoRavex()
                  .texto("sequencia", textoCampoRavex(i, "sequencia"))
                  .texto("referenciaItem", textoCampoRavex(i, "referenciaitem"))
                  .texto("descricaoItem", textoCampoRavex(i, "descricaoitem"))
                  .texto("unidade", textoCampoRavex(i, "unidade"))
                  .decimal("valorUnitario", textoCampoRavex(i, "valorunitario"))
                  .decimal("quantidade", textoCampoRavex(i, "quantidade"))
                  .decimal("pesoBruto", textoCampoRavex(i, "pesobruto"))
                  .decimal("pesoLiquido", textoCampoRavex(i, "pesoliquido"))
                  .texto("prioridade", textoCampoRavex(i, "prioridade"))
                  .nulo("validoAte")
                  .nulo("dataFabricacao")
                  .texto("produtoId", textoCampoRavex(i, "produtoid"))
                  .json();
    const double item = vSequencialItemNota;
    // The id goes to the item's own record, and that is the column the loop tests to skip items
    // already sent.
    p.grava = [item](const QString& id) { gravaIdRavex("kavro_nfe.item_nota", "id_integracao_monitoramento", "id_item_nota", item, id); };
    p.linhaSucesso = QStringLiteral("Itens da Nota Fiscal enviado com sucesso...");
    p.textoLog = QStringLiteral("Envio Itens da Nota Fiscal Concluído");
    p.chaveLog = numeroSimples(item);
    // A refused item shows its reply but does not raise vErro, unlike a refused trip or delivery.
    p.recusa = [this](const RespostaRest& r) { exibirLog(mascara().aplica(r.texto), corVermelhaMonitoramento()); };
    return executaRavex(p);
}

// Every Ravex id of the trip back to null: the romaneio's, then each delivery's, invoice's and item's,
// as one unit of work.
void TF_IntegracaoMonitoramentoViagens::limpaIdsViagemRavex()
{
    // The transaction is opened before the first update, on the database of the trip's dataset.
    db::Transaction t(Q_ViagemFaturada.database());
    limpaIdViagemRavex("kavro_ven.romaneio", "id_viagem_monitoramento", "sequencial_romaneio", vSequencialRomaneio);
    // Reads the trip's deliveries and invoices for the two walks below. Clearing the romaneio's id
    // first does not lose any of them, because the queries select by romaneio and not by Ravex id.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    for (Q_Entregas.first(); Q_Entregas.active() && !Q_Entregas.eof(); Q_Entregas.next()) {
        // The walks use the class's current-record members as they go, so afterwards these stand
        // on the last order, invoice and item cleared, not on what they held before the call.
        vSequencialPedido = numeroMonitoramento(Q_Entregas, QStringLiteral("sequencial_pedido"));
        limpaIdViagemRavex("kavro_ven.pedido", "id_entrega_monitoramento", "sequencial_pedido", vSequencialPedido);
    }
    // The dataset holds authorised invoices only, so these are the ones cleared. An invoice with
    // two active CT-es comes up twice, and the second pass merely writes null over null.
    for (Q_NotasFiscais.first(); Q_NotasFiscais.active() && !Q_NotasFiscais.eof(); Q_NotasFiscais.next()) {
        vSequencialNota = numeroMonitoramento(Q_NotasFiscais, QStringLiteral("id_nota_fiscal"));
        limpaIdViagemRavex("kavro_nfe.nota_fiscal", "id_integracao_monitoramento", "id_nota_fiscal", vSequencialNota);
        // The items belong to one invoice at a time, so the dataset is opened again for each one
        // after vSequencialNota has been moved to it.
        reabre(Q_ItensNotasFiscais,
               {{"id_nota_fiscal", vSequencialNota}, {"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
        for (; Q_ItensNotasFiscais.active() && !Q_ItensNotasFiscais.eof(); Q_ItensNotasFiscais.next()) {
            vSequencialItemNota = numeroMonitoramento(Q_ItensNotasFiscais, QStringLiteral("id_item_nota"));
            limpaIdViagemRavex("kavro_nfe.item_nota", "id_integracao_monitoramento", "id_item_nota", vSequencialItemNota);
        }
    }
    // Reached when every update went through; an exception on the way leaves the method before the
    // commit.
    t.commit();
}

// Cancels the trip at Ravex and then forgets its ids here, so that the romaneio, its orders,
// invoices and items count as not sent and can be sent again. It works from vSequencialRomaneio
// and vCodigoEmpresa and opens the trip itself.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(double AIdAPI, const QString& ARecurso)
{
    PassoRavex p = passoRavex(AIdAPI, "cancelarViagemFaturada", ARecurso, EstiloFalhaRavex::Retorna, QString(), QString(),
                              QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - "), sufixoVeriqueViagemRavex());
    p.linha = QStringLiteral("Cancelando Viagem Faturada");
    // The trip is read again so that the id is the one stored now; a dataset opened before the
    // trip was sent would still show 0. This must come before the parameters are filled.
    reabre(Q_ViagemFaturada, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    p.parametros = {{QStringLiteral(":id_viagem_monitoramento"), inteiroViagemRavex(Q_ViagemFaturada, "id_monitoramento")}};
    p.corpo = CorpoRavex().numero("motivoId", 20020).json();
    // Where the other steps store the id they receive, this one ignores it and clears the stored
    // ones. It captures this instead of a copied key because limpaIdsViagemRavex works from the
    // members.
    p.grava = [this](const QString&) { limpaIdsViagemRavex(); };
    p.linhaSucesso = QStringLiteral("Viagem Faturada cancelada com sucesso");
    p.textoLog = QStringLiteral("Cancelamento Viagem Faturada Concluído");
    p.recusa = [this](const RespostaRest& r) {
        // The reply is shown in red when its success field reads false; with another value this
        // handler writes nothing. vErro is not touched in either case.
        if (getCamposJsonString(r.texto, QStringLiteral("success")) == QLatin1String("false"))
            exibirLog(mascara().aplica(r.texto), corVermelhaMonitoramento());
    };
    return executaRavex(p);
}

} // namespace kavro::integrations
