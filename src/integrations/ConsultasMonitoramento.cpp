/*
 * Prepares the trip-monitoring queries: each prepare function replaces the query's SQL text, and
 * the caller still has to bind the parameters and open it. Two of the queries also declare
 * calculated fields and install a callback, which reads the raw columns of the current row and
 * writes the converted values beside them. The callbacks find their columns by name, so the
 * aliases in the SQL and the names in the callbacks must change together. The two API queries
 * differ in their column lists and share one FROM and WHERE tail, so they pick the same resource
 * for the same parameters.
 */
#include "integrations/ConsultasMonitoramento.h"

#include "platform/db/Query.h"

namespace kavro::integrations {

// Outer blanks are dropped and the whole remainder must be an integer: " 7 " gives 7, "7A" gives
// 0. A caller therefore cannot tell a stored 0 from null or from letters.
int statusMonitoramento(const QVariant& texto)
{
    if (texto.isNull())
        return 0;
    bool ok = false;
    const int n = texto.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

SmpRomaneio divideSmp(const QVariant& idIntegracaoApisul)
{
    SmpRomaneio s;
    if (idIntegracaoApisul.isNull())
        return s;
    const QString t = idIntegracaoApisul.toString();
    const int barra = t.indexOf(QLatin1Char('/'));
    // The test is for below zero, not for zero: "/2024" has its bar at 0 and is still split,
    // giving a numero that is present but empty. "12/20/24" gives "12" and "20/24".
    if (barra < 0) {
        s.ano = t;
        return s;
    }
    s.numero = t.left(barra);
    s.ano = t.mid(barra + 1);
    return s;
}

// The pointer "05/03/2024 10:15:00" gives 12:15:00 of the same day. In the pattern MM is the month
// and mm the minute, so their case matters.
QDateTime validadeTokenMonitoramento(const QString& ponteiro)
{
    const QDateTime d = QDateTime::fromString(ponteiro.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return d.isValid() ? d.addSecs(kMinutosValidadeToken * 60) : QDateTime();
}

// A column the query does not have counts as 0 just like a null one, so a misspelt campo raises
// nothing here.
double numeroMonitoramento(const db::Query& q, const QString& campo)
{
    const db::Field* f = q.findField(campo);
    return (!f || f->isNull()) ? 0 : f->asFloat();
}

void preparaConsultaParametrosMonitoramento(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT p.layout_integracao, p.id_api_carga_pathfind, p.id_api_carga_trafegus, p.codigo_pgr_padrao,",
        "       p.id_api_ravex, p.id_empresa_ravex, p.id_embarcador_ravex, p.id_api_apisul, p.cnpj_embarcador_apisullog",
        "  FROM kavro_ven.parametros p",
        " WHERE p.codigo_empresa = :codigo_empresa",
    };
}

namespace {
void calculaRomaneioMonitoramento(db::Query& q)
{
    // The raw number has its own alias because the name sequencial_pedido belongs to the
    // calculated text field.
    const db::Field& pedido = q.fieldByName(QStringLiteral("sequencial_pedido_numero"));
    // Order 4512 becomes "000000000004512". The cast to qint64 keeps decimals and exponents out of
    // the text, and a null order gives an empty text instead of fifteen zeros.
    q.fieldByName(QStringLiteral("sequencial_pedido"))
        .setAsString(pedido.isNull() ? QString() : QString::number(qint64(pedido.asFloat())).rightJustified(15, QLatin1Char('0')));
    q.fieldByName(QStringLiteral("status_monitoramento"))
        .setAsInteger(statusMonitoramento(q.fieldByName(QStringLiteral("status_monitoramento_texto")).value()));
}

void calculaStatusRomaneio(db::Query& q)
{
    q.fieldByName(QStringLiteral("status_monitoramento"))
        .setAsInteger(statusMonitoramento(q.fieldByName(QStringLiteral("status_monitoramento_texto")).value()));
    const SmpRomaneio smp = divideSmp(q.fieldByName(QStringLiteral("id_integracao_apisul")).value());
    db::Field& numero = q.fieldByName(QStringLiteral("NumeroSMP"));
    db::Field& ano = q.fieldByName(QStringLiteral("AnoSMP"));
    // An absent half is written as an empty QVariant, which keeps it apart from a half that is
    // present but holds no characters.
    numero.setValue(smp.numero ? QVariant(*smp.numero) : QVariant());
    ano.setValue(smp.ano ? QVariant(*smp.ano) : QVariant());
}
} // namespace

// The vehicle is an inner join, so a shipment whose codigo_veiculo is not in equipamento gives no
// rows, while a missing model or driver only leaves its columns null. COALESCE turns a missing
// route id into 0, and rota_monitoramento_pendente keeps the fact that it was null. A tipo_rodado
// outside the listed codes gives null.
void preparaConsultaRomaneioMonitoramento(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT COALESCE(r.id_viagem_trafegus, 0) id_viagem_trafegus,",
        "       COALESCE(p.rota_monitoramento_id, 0) rota_monitoramento_id,",
        "       p.sequencial_pedido sequencial_pedido_numero,",
        "       r.status_monitoramento status_monitoramento_texto,",
        "       r.sequencial_romaneio,",
        "       CASE WHEN p.rota_monitoramento_id IS NULL THEN 1 ELSE 0 END rota_monitoramento_pendente,",
        "       r.codigo_veiculo, r.codigo_motorista,",
        "       REPLACE(r.placa_veiculo, ' ', '') placa_veiculo,",
        "       CASE m.tipo_rodado",
        "            WHEN '00' THEN 1 /* Carreta */",
        "            WHEN '03' THEN 2 /* Cavalo */",
        "            WHEN '01' THEN 3 /* Truck */",
        "            WHEN '04' THEN 5 /* Utilitário de Carga */",
        "            WHEN '05' THEN 6 /* Utilitário de Passeio */",
        "            WHEN '02' THEN 7 /* Toco */",
        "       END tipo_rodado,",
        "       en.cpf_cnpj cpf_cnpj_motorista, f.nome, f.id_entidade id_entidade_motorista, f.id_motorista_trafegus,",
        "       r.polyline_roteirizador",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio",
        "  JOIN kavro_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo",
        "  LEFT JOIN kavro_fro.modelo m ON m.id_modelo = e.id_modelo",
        "  LEFT JOIN kavro_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista",
        "  LEFT JOIN kavro_ven.entidade en ON en.id_entidade = f.id_entidade",
        " WHERE p.codigo_empresa = :codigo_empresa",
        "   AND r.sequencial_romaneio = :sequencial_romaneio",
        " ORDER BY p.sequencial_pedido",
    };
    // calculaRomaneioMonitoramento looks these two fields up by name, so they have to be declared
    // before the first row is calculated.
    q.addCalculatedField(QStringLiteral("sequencial_pedido"), db::FieldType::String, 15);
    q.addCalculatedField(QStringLiteral("status_monitoramento"), db::FieldType::Integer);
    q.autoCalcFields = false;
    q.onCalcFields = calculaRomaneioMonitoramento;
}

// The company is matched on the romaneio itself, so a shipment is found here even when it has no
// orders; preparaConsultaRomaneioMonitoramento matches it on the order.
void preparaConsultaStatusRomaneio(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT r.status_monitoramento status_monitoramento_texto, r.id_integracao_apisul",
        "  FROM kavro_ven.romaneio r",
        " WHERE r.codigo_empresa = :codigo_empresa",
        "   AND r.sequencial_romaneio = :sequencial_romaneio",
    };
    q.addCalculatedField(QStringLiteral("status_monitoramento"), db::FieldType::Integer);
    q.addCalculatedField(QStringLiteral("NumeroSMP"), db::FieldType::String, 30);
    q.addCalculatedField(QStringLiteral("AnoSMP"), db::FieldType::String, 30);
    q.autoCalcFields = false;
    q.onCalcFields = calculaStatusRomaneio;
}

// No rows means that no order of the shipment lacks a route id, which is also the answer for a
// shipment without orders.
void preparaConsultaRotaIdRomaneio(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT p.sequencial_pedido",
        "  FROM kavro_ven.pedido p",
        " WHERE p.codigo_empresa = :codigo_empresa",
        "   AND p.sequencial_romaneio = :sequencial_romaneio",
        "   AND p.rota_monitoramento_id IS NULL",
        " ORDER BY p.sequencial_pedido",
    };
}

// Orders that share both values collapse into one row, but one point of interest with two route
// ids gives two rows. Only the point is filtered, so the route id can be null.
void preparaConsultaRotaPoiRomaneio(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT DISTINCT p.rota_monitoramento_poi, p.rota_monitoramento_id",
        "  FROM kavro_ven.pedido p",
        " WHERE p.codigo_empresa = :codigo_empresa",
        "   AND p.sequencial_romaneio = :sequencial_romaneio",
        "   AND p.rota_monitoramento_poi IS NOT NULL",
        " ORDER BY p.rota_monitoramento_id, p.rota_monitoramento_poi",
    };
}

// possui_entregador looks at both assistant columns, whereas the joins follow codigo_entregador
// alone. With just codigo_entregador2 filled, the flag is 1 and the entity, CPF and name are null.
void preparaConsultaAjudanteRomaneio(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT r.codigo_entregador, r.codigo_entregador2,",
        "       CASE WHEN r.codigo_entregador IS NULL AND r.codigo_entregador2 IS NULL THEN 0 ELSE 1 END possui_entregador,",
        "       fe.id_entidade id_entidade_entregador, ee.cpf_cnpj cpf_cnpj_entregador, fe.nome entregador_nome",
        "  FROM kavro_ven.romaneio r",
        "  LEFT JOIN kavro_rh.funcionario fe ON fe.codigo_funcionario = r.codigo_entregador",
        "  LEFT JOIN kavro_ven.entidade ee ON ee.id_entidade = fe.id_entidade",
        " WHERE r.codigo_empresa = :codigo_empresa",
        "   AND r.sequencial_romaneio = :sequencial_romaneio",
    };
}

namespace {
// The resource of an API whose name matches without regard to case; the first one.
QStringList recursoDaApiMonitoramento()
{
    // The lines hold no SELECT and end in ORDER BY, so they must come last in the text. The query
    // may return several rows; the lowest id_integracao_recurso comes first, and taking that row
    // is up to the reader.
    return {
        "  FROM kavro_mat.integracao_api a",
        "  JOIN kavro_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api",
        " WHERE a.id_integracao_api = :id_integracao_api",
        "   AND UPPER(r.nome_recurso) = UPPER(:nome_recurso)",
        " ORDER BY r.id_integracao_recurso",
    };
}
} // namespace

// recurso is the url followed directly by stored_procedure, with no separator added: "abc/" and
// "login" give "abc/login". COALESCE keeps one null part from making the whole text null.
void preparaConsultaParametrosIntegracao(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT a.id_integracao_api, a.nome integracao, TRIM(a.dominio) operador, TRIM(a.usuario) usuario,",
        "       TRIM(a.senha) senha, TRIM(a.token) token, UPPER(r.nome_recurso) nome_recurso,",
        "       COALESCE(a.url, '') || COALESCE(r.stored_procedure, '') recurso, r.id_integracao_recurso,",
        "       r.ponteiro_integracao dataInicial, r.frequencia",
    };
    q.sql() << recursoDaApiMonitoramento();
}

// Token and pointer come from the same row, so the validity worked out from ponteiro belongs to
// the token read with it.
void preparaConsultaValidaToken(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT a.nome integracao, UPPER(r.nome_recurso) nome_recurso, TRIM(a.token) token,",
        "       r.ponteiro_integracao ponteiro, r.frequencia",
    };
    q.sql() << recursoDaApiMonitoramento();
}

// One order can have several integration records; ascending ids put the one with the highest id
// last.
void preparaConsultaPedidoIntegracao(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT i.id_pedido_integracao, i.sequencial_pedido, i.situacao_pedido, i.situacao_integracao, i.nome_arquivo",
        "  FROM kavro_ven.pedido_integracao i",
        " WHERE i.sequencial_pedido = :sequencial_pedido",
        " ORDER BY i.id_pedido_integracao",
    };
}

} // namespace kavro::integrations
