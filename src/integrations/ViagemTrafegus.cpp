/*
 * Builds the JSON document that describes a shipment as a trip, and the SQL behind it. The prepara
 * functions only set the text of the queries; the caller opens those for the trip, vehicle,
 * driver, origin, destination and shipment. documentoViagemTrafegus reads these and itself opens
 * the ones for delivery places, CT-e and NF-e, again for every place or CT-e it visits. Values
 * leave as text, and absent data becomes an empty string instead of an error.
 */
#include "integrations/ViagemTrafegus.h"

#include "platform/db/Query.h"

#include <QRegularExpression>

namespace kavro::integrations {

namespace {

// The shipment of the company (0: any company).
const char* const kFiltroRomaneioTrafegus = "   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)";

// The delivery place of an order: the order's place when it has one, else its client.
QStringList colunasLocalTrafegus()
{
    // The fragment starts in the middle of a column list, so the SELECT placed before it must end
    // with a comma. The CASE tests the place's key, not each value: a delivery place without a
    // number yields an empty number and never borrows the client's. A null state becomes ' '
    // because a comparison with null would drop the row; state 'EX' is left out.
    return {
        "       c.nome_fantazia,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.endereco ELSE le.endereco END rua,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END numero,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cidade ELSE le.cidade END municipio,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END estado,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END cep,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.latitude ELSE le.latitude END latitude,",
        "       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.longitude ELSE le.longitude END longitude,",
        "       c.cgc cnpj, ci.codigo_municipio_ibge",
        "  FROM kavro_ven.pedido p",
        "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio",
        "  JOIN kavro_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)",
        "  LEFT JOIN kavro_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega",
        "  LEFT JOIN kavro_fin.cidade ci ON ci.id_cidade = COALESCE(le.id_cidade, c.id_cidade)",
        " WHERE p.sequencial_romaneio = :sequencial_romaneio",
        kFiltroRomaneioTrafegus,
        "   AND UPPER(COALESCE(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END, ' ')) <> 'EX'",
    };
}

// The authorised CT-e of the shipment's outbound invoices, with one more join when given.
QStringList conhecimentosRomaneioTrafegus(const char* juncao = nullptr)
{
    // Supplies everything from FROM to the WHERE conditions. Callers put their SELECT before it
    // and may append further AND lines and an ORDER BY; an additional join has to be passed in,
    // since it must stand before WHERE.
    QStringList linhas{
        "  FROM kavro_mat.nota_saida n",
        "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = n.sequencial_romaneio",
        "  JOIN kavro_fis.cte_viagem_pedido vp ON vp.sequencial_pedido = n.sequencial_pedido",
        "  JOIN kavro_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem",
        "  JOIN kavro_fis.cte ct ON ct.id_cte = vp.id_cte",
    };
    if (juncao)
        linhas << QLatin1String(juncao);
    linhas << " WHERE n.sequencial_romaneio = :sequencial_romaneio" << kFiltroRomaneioTrafegus << "   AND ct.situacao = 'A'";
    return linhas;
}

// Gives an empty string when the query is closed, has no current row or lacks the column, so
// callers can read without testing first.
QString textoTrafegus(const db::Query& q, const char* nome)
{
    const db::Field* f = q.active() && !q.isEmpty() && !q.eof() ? q.findField(QLatin1String(nome)) : nullptr;
    return f ? f->text() : QString();
}

// Closes the query so that it runs again with new values. Parameters the query does not declare
// are skipped, which lets one key list serve several queries.
void abreTrafegus(db::Query& q, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    q.close();
    for (const auto& [nome, valor] : parametros)
        if (db::Param* p = q.findParam(QLatin1String(nome)))
            p->setValue(valor);
    q.open();
}

// The CT-e rows from the current one (at most `maximo`, 0 all) with their NF-e.
Json conhecimentosTrafegus(ConsultasViagemTrafegus& c, db::Query& ctes, double empresa, double romaneio, size_t maximo = 0)
{
    Json lista = Json::array();
    // Starts at the current row without rewinding, so the query must have just been opened. With
    // maximo 1 the size goes from 0 to 1 and the loop ends after one CT-e.
    for (; !ctes.eof() && (maximo == 0 || lista.size() < maximo); ctes.next()) {
        Json cte = Json::object();
        cte["vlco_numero"] = textoTrafegus(ctes, "numero_documento").toStdString();
        cte["vlco_valor"] = textoTrafegus(ctes, "valor_prestacao_servico_total").toStdString();
        // The one NF-e query is reopened for this CT-e, with the id read from the row ctes stands
        // on; its previous rows are lost, so they must already be in the JSON.
        abreTrafegus(c.nfes, {{"codigo_empresa", empresa}, {"sequencial_romaneio", romaneio},
                              {"id_cte", ctes.fieldByName(QStringLiteral("id_cte")).value()}});
        Json nfes = Json::array();
        for (; !c.nfes.eof(); c.nfes.next()) {
            Json nfe = Json::object();
            for (const char* membro : {"vnfi_numero", "vnfi_pedido", "vnfi_valor"})
                nfe[membro] = textoTrafegus(c.nfes, membro).toStdString();
            nfes.push_back(std::move(nfe));
        }
        cte["notas_fiscais"] = std::move(nfes);
        lista.push_back(std::move(cte));
    }
    return lista;
}

// A delivery place of Q_LocalEntregaTrafegus or the destination (whose street is the street alone).
Json lugarEntregaTrafegus(const db::Query& q, bool destino)
{
    const QString rua = semAcentosTrafegus(textoTrafegus(q, "rua"));
    Json l = Json::object();
    // The accent replacement swaps one character for another, so the cut at 30 counts the same
    // before or after it.
    l["vloc_descricao"] = semAcentosTrafegus(textoTrafegus(q, "nome_fantazia")).left(30).toStdString();
    l["logradouro"] = (destino ? rua : logradouroTrafegus(rua, textoTrafegus(q, "numero"))).toStdString();
    l["complemento"] = "";
    // Keeps digits only: "88.010-000" becomes "88010000".
    l["cep"] = textoTrafegus(q, "cep").remove(QRegularExpression(QStringLiteral("[^0-9]"))).toStdString();
    l["numero"] = textoTrafegus(q, "numero").toStdString();
    l["bairro"] = textoTrafegus(q, "bairro").left(30).toStdString();
    l["cida_descricao_ibge"] = textoTrafegus(q, "codigo_municipio_ibge").toStdString();
    l["sigla_estado"] = textoTrafegus(q, "estado").toStdString();
    l["pais"] = "";
    // The limit of ten characters includes sign and point: "-23.5505199" is cut to "-23.550519",
    // not rounded.
    l["refe_latitude"] = textoTrafegus(q, "latitude").left(10).toStdString();
    l["refe_longitude"] = textoTrafegus(q, "longitude").left(10).toStdString();
    return l;
}

} // namespace

// Writes the time with milliseconds and its UTC offset, or Z when the offset is zero.
QString textoIsoTrafegus(const QDateTime& t)
{
    QString s = t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    const int offset = t.offsetFromUtc();
    if (offset == 0)
        return s + QLatin1Char('Z');
    // The sign is written separately, so the division works on the absolute value: -12600 seconds
    // are 210 minutes, giving "-03:30".
    const int minutos = std::abs(offset) / 60;
    return s + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
         + QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Replaces only the capitals Ç, Ã and Õ: "AÇÃO" becomes "ACAO", while lower-case letters and other
// accents pass unchanged. The length stays the same.
QString semAcentosTrafegus(QString texto)
{
    return texto.replace(QChar(0x00C7), QLatin1Char('C')).replace(QChar(0x00C3), QLatin1Char('A')).replace(QChar(0x00D5), QLatin1Char('O'));
}

// Joins street and number with a comma within 50 characters by shortening the street, never the
// number. For "123" the street keeps 50 - 1 - 3 = 46 characters. The lower bound of 0 matters
// because left() with a negative length returns the whole string. An empty number still leaves the
// comma.
QString logradouroTrafegus(const QString& rua, const QString& numero)
{
    const QString r = rua.trimmed();
    const QString n = numero.trimmed();
    return r.left(std::max<qsizetype>(0, 50 - 1 - n.size())) + QLatin1Char(',') + n;
}

// The trip type is '2' as soon as one invoice has a destination state different from its own, else
// '1'. The inner join to the invoices means a shipment without any returns no row, and so an empty
// trip. Company parameters are optional: without them the plan code is null. A null situation
// counts as not cancelled.
void preparaConsultaViagemTrafegus(db::Query& q)
{
    q.sql() = QStringList{
        "-- inserirViagem",
        "SELECT r.sequencial_romaneio viag_codigo_externo,",
        "       CASE WHEN EXISTS (SELECT 1 FROM kavro_mat.nota_saida d",
        "                          WHERE d.sequencial_romaneio = r.sequencial_romaneio AND d.uf_dest <> d.uf)",
        "            THEN '2' ELSE '1' END viag_ttra_codigo,",
        "       pa.codigo_pgr_padrao viag_pgpg_codigo,",
        "       t.cgc documento_transportador, t.razao_social, t.id_entidade,",
        "       ROUND(SUM(COALESCE(n.valor_total, 0)), 2) viag_valor_carga",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_mat.nota_saida n ON n.sequencial_romaneio = r.sequencial_romaneio",
        "  JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora",
        "  LEFT JOIN kavro_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa",
        " WHERE r.sequencial_romaneio = :sequencial_romaneio",
        kFiltroRomaneioTrafegus,
        "   AND COALESCE(r.situacao, ' ') <> 'C'",
        " GROUP BY r.sequencial_romaneio, pa.codigo_pgr_padrao, t.cgc, t.razao_social, t.id_entidade",
    };
}

// A shipment whose vehicle has no match returns no row, and the document then carries an empty
// vehicle list.
void preparaConsultaVeiculoTrafegus(db::Query& q)
{
    q.sql() = QStringList{
        "-- Veiculos",
        "SELECT e.numero_placa placa, e.uf_placa",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo",
        " WHERE r.sequencial_romaneio = :sequencial_romaneio",
        kFiltroRomaneioTrafegus,
    };
}

// The entity is joined optionally, so a driver without one is still listed, with an empty
// cpf_moto.
void preparaConsultaMotoristaTrafegus(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT f.nome motorista_nome, en.cpf_cnpj cpf_moto",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista",
        "  LEFT JOIN kavro_ven.entidade en ON en.id_entidade = f.id_entidade",
        " WHERE r.sequencial_romaneio = :sequencial_romaneio",
        kFiltroRomaneioTrafegus,
    };
}

// The coordinates come from a client with the company's own cgc, if there is one. Several clients
// may share it; the ordering puts the lowest client code first, and the document reads a single
// row.
void preparaConsultaOrigemTrafegus(db::Query& q)
{
    q.sql() = QStringList{
        "-- dados empresa romaneio",
        "SELECT em.nome_fantasia, em.endereco, em.cep, em.numero, em.bairro, em.cidade, em.uf,",
        "       c.latitude refe_latitude, c.longitude refe_longitude, c.codigo_cliente",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_fis.empresa em ON em.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_fin.cliente c ON c.cgc = em.cgc",
        " WHERE r.sequencial_romaneio = :sequencial_romaneio",
        kFiltroRomaneioTrafegus,
        " ORDER BY c.codigo_cliente",
    };
}

// DISTINCT merges orders that agree in client, loading order and delivery place, so three such
// orders give one stop. The 1 in ORDER BY is the client code, the first column selected.
void preparaConsultaLocaisTrafegus(db::Query& q)
{
    q.sql() = QStringList{"SELECT DISTINCT COALESCE(p.codigo_cliente_remessa, p.codigo_cliente) codigo_cliente, p.ordem_carregamento,",
                          "       p.sequencial_local_entrega,"};
    q.sql() << colunasLocalTrafegus();
    q.sql() << " ORDER BY p.ordem_carregamento, 1, p.sequencial_local_entrega";
}

// Sorted by loading order and then order number. The document uses only the row the query stands
// on, which after opening is the first. The sort on a column outside the SELECT list is possible
// because there is no DISTINCT here.
void preparaConsultaDestinoTrafegus(db::Query& q)
{
    q.sql() = QStringList{"SELECT COALESCE(p.codigo_cliente_remessa, p.codigo_cliente) codigo_cliente, p.ordem_carregamento,",
                          "       p.sequencial_local_entrega,"};
    q.sql() << colunasLocalTrafegus();
    q.sql() << " ORDER BY p.ordem_carregamento, p.sequencial_pedido";
}

// One CT-e can cover several invoices of the client, and the joins repeat it for each; DISTINCT
// reduces it to one row.
void preparaConsultaConhecimentosTrafegus(db::Query& q)
{
    q.sql() = QStringList{"SELECT DISTINCT ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte"};
    q.sql() << conhecimentosRomaneioTrafegus();
    q.sql() << "   AND n.codigo_cliente = :codigo_cliente"
            << " ORDER BY ct.id_cte";
}

void preparaConsultaNFeConhecimentoTrafegus(db::Query& q)
{
    q.sql() = QStringList{"SELECT nf.numero_documento vnfi_numero, n.sequencial_pedido vnfi_pedido, nf.valor_total vnfi_valor"};
    q.sql() << conhecimentosRomaneioTrafegus("  JOIN kavro_nfe.nota_fiscal nf ON nf.id_nota_fiscal = n.id_nota_fiscal");
    q.sql() << "   AND vp.id_cte = :id_cte"
            << " ORDER BY n.sequencial_nota_saida";
}

// Sorts by the same leading keys as the destination query. The document takes only the first row,
// the CT-e of the earliest order that has one.
void preparaConsultaConhecimentoDestinoTrafegus(db::Query& q)
{
    q.sql() = QStringList{"SELECT ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte"};
    q.sql() << conhecimentosRomaneioTrafegus("  JOIN kavro_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido");
    q.sql() << " ORDER BY p.ordem_carregamento, p.sequencial_pedido, ct.id_cte";
}

// Needs the trip, vehicle, driver, origin, destination and shipment queries opened by the caller.
// The two times derive from agora. Without a trip row the result is still a "viagem" array,
// holding one empty object.
QString documentoViagemTrafegus(ConsultasViagemTrafegus& c, double empresa, double romaneio, const QDateTime& agora)
{
    Json viagem = Json::object();
    const bool temViagem = c.viagem.active();
    if (temViagem)
        c.viagem.first();
    for (; temViagem && !c.viagem.eof(); c.viagem.next()) {
        for (const char* membro : {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo", "documento_transportador"})
            viagem[membro] = textoTrafegus(c.viagem, membro).toStdString();
        // The amount must carry a decimal point whatever the text form of the field: "1234,56"
        // becomes "1234.56".
        viagem["viag_valor_carga"] = textoTrafegus(c.viagem, "viag_valor_carga").replace(QStringLiteral(","), QStringLiteral(".")).toStdString();
        Json veiculos = Json::array();
        for (c.veiculo.first(); c.veiculo.active() && !c.veiculo.eof(); c.veiculo.next())
            veiculos.push_back(Json{{"placa", textoTrafegus(c.veiculo, "placa").toStdString()}});
        viagem["veiculos"] = std::move(veiculos);
        Json motoristas = Json::array();
        for (c.motorista.first(); c.motorista.active() && !c.motorista.eof(); c.motorista.next())
            motoristas.push_back(Json{{"cpf_moto", textoTrafegus(c.motorista, "cpf_moto").toStdString()}});
        viagem["motoristas"] = std::move(motoristas);
        // The start is planned 600 seconds after agora and the end 24 hours after it: for 10:00
        // that is 10:10 today and 10:00 tomorrow.
        viagem["viag_previsao_inicio"] = textoIsoTrafegus(agora.addSecs(600)).toStdString();
        viagem["viag_previsao_fim"] = textoIsoTrafegus(agora.addSecs(24 * 3600)).toStdString();
        viagem["coordenadas"] = textoTrafegus(c.romaneio, "polyline_roteirizador").toStdString();

        // The origin is copied as stored, without the accent replacement, digit filter and length
        // limits that lugarEntregaTrafegus applies to the other places.
        Json origem = Json::object();
        origem["vloc_descricao"] = textoTrafegus(c.origem, "nome_fantasia").toStdString();
        origem["logradouro"] = textoTrafegus(c.origem, "endereco").toStdString();
        origem["complemento"] = "";
        origem["cep"] = textoTrafegus(c.origem, "cep").toStdString();
        origem["numero"] = textoTrafegus(c.origem, "numero").toStdString();
        origem["bairro"] = textoTrafegus(c.origem, "bairro").toStdString();
        origem["cida_descricao_ibge"] = textoTrafegus(c.origem, "cidade").toStdString();
        origem["sigla_estado"] = textoTrafegus(c.origem, "uf").toStdString();
        origem["pais"] = "";
        origem["refe_latitude"] = textoTrafegus(c.origem, "refe_latitude").toStdString();
        origem["refe_longitude"] = textoTrafegus(c.origem, "refe_longitude").toStdString();
        viagem["origem"] = std::move(origem);

        const std::initializer_list<std::pair<const char*, QVariant>> chave = {{"codigo_empresa", empresa},
                                                                               {"sequencial_romaneio", romaneio}};
        abreTrafegus(c.locais, chave);
        Json locais = Json::array();
        for (; !c.locais.eof(); c.locais.next()) {
            Json l = lugarEntregaTrafegus(c.locais, false);
            // Runs again for this place's client, so two places of one client list the same CT-e.
            abreTrafegus(c.conhecimentos, {{"codigo_empresa", empresa}, {"sequencial_romaneio", romaneio},
                                           {"codigo_cliente", c.locais.fieldByName(QStringLiteral("codigo_cliente")).value()}});
            // The member is left out altogether when the client has no CT-e, instead of being
            // written as an empty array.
            if (!c.conhecimentos.isEmpty())
                l["conhecimentos"] = conhecimentosTrafegus(c, c.conhecimentos, empresa, romaneio);
            locais.push_back(std::move(l));
        }
        viagem["locais"] = std::move(locais);

        Json destino = lugarEntregaTrafegus(c.destino, true);
        abreTrafegus(c.conhecimentoDestino, chave);
        // The limit of 1 gives the destination a single CT-e at most, with its NF-e.
        if (!c.conhecimentoDestino.isEmpty())
            destino["conhecimentos"] = conhecimentosTrafegus(c, c.conhecimentoDestino, empresa, romaneio, 1);
        viagem["destino"] = std::move(destino);
    }
    Json raiz = Json::object();
    raiz["viagem"] = Json::array({std::move(viagem)});
    // Indents by two spaces and keeps non-ASCII characters as they are. The replace handler
    // substitutes invalid UTF-8 where the default would throw.
    return QString::fromStdString(raiz.dump(2, ' ', false, Json::error_handler_t::replace));
}

} // namespace kavro::integrations
