#pragma once
// The SQL of the trip-monitoring form's own queries, with what portable SQL cannot say computed after
// each row is read (the status as a number, the SMP's number and year, the order number in 15
// digits), and the token's validity from the login resource's pointer.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::integrations {

// status_monitoramento is text (the SOAP trip service writes letters into it): its number, 0 when
// null or no number.
int statusMonitoramento(const QVariant& texto);

// id_integracao_apisul "number/year": the text before the first "/" and the text after it; without
// "/", no number and the whole text as year; null gives neither.
struct SmpRomaneio {
    std::optional<QString> numero, ano;
};
SmpRomaneio divideSmp(const QVariant& idIntegracaoApisul);

// The token stored at a login counts until 120 minutes after the login resource's pointer
// ("dd/mm/yyyy hh:mm:ss"); invalid when the pointer is not such a text.
QDateTime validadeTokenMonitoramento(const QString& ponteiro);
constexpr int kMinutosValidadeToken = 120;

// Q_Parametros (codigo_empresa): the company's monitoring parameters.
void preparaConsultaParametrosMonitoramento(db::Query& q);
// Q_Romaneio (codigo_empresa, sequencial_romaneio): one row per order with its vehicle and driver.
void preparaConsultaRomaneioMonitoramento(db::Query& q);
// Q_ValidaStatusRomaneio (codigo_empresa, sequencial_romaneio): status_monitoramento, NumeroSMP, AnoSMP.
void preparaConsultaStatusRomaneio(db::Query& q);
// Q_ValidaRotaIdRomaneio: the shipment's orders without a route id.
void preparaConsultaRotaIdRomaneio(db::Query& q);
// Q_ValidaRotaMonitoramentoPOI: the distinct (rota_monitoramento_poi, rota_monitoramento_id) of the
// shipment's orders with a point of interest.
void preparaConsultaRotaPoiRomaneio(db::Query& q);
// Q_BuscaAjudanteRomaneio (codigo_empresa, sequencial_romaneio): the delivery assistants,
// possui_entregador and the first assistant's entity, CPF and name.
void preparaConsultaAjudanteRomaneio(db::Query& q);
// Q_ParametrosIntegracao and Q_ValidaToken (id_integracao_api, nome_recurso).
void preparaConsultaParametrosIntegracao(db::Query& q);
void preparaConsultaValidaToken(db::Query& q);
// Q_PedidoIntegracao (sequencial_pedido).
void preparaConsultaPedidoIntegracao(db::Query& q);

// A field's value as a number, 0 when null.
double numeroMonitoramento(const db::Query& q, const QString& campo);

} // namespace kavro::integrations
