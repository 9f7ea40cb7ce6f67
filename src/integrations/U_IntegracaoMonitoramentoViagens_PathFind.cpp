// The operations of PathFind ("P"): the loading confirmation of the shipment's orders on their
// monitoring routes, the trip's release, its query and its reversal. Each one moves the shipment's
// status_monitoramento (1 confirmed, 2 release sent, 3 released, 0 reverted) and logs with the
// shipment number as key.
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace kavro::integrations {

namespace {

void gravaStatusPathFind(double sequencialRomaneio, int status)
{
    db::Query u(QStringLiteral("Data_Base"));
    u.sql() << "UPDATE kavro_ven.romaneio SET status_monitoramento = :status_monitoramento"
            << " WHERE sequencial_romaneio = :sequencial_romaneio";
    u.paramByName(QStringLiteral("status_monitoramento")).setAsString(QString::number(status));
    u.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(sequencialRomaneio);
    u.execSql();
}

// The member "status" of a reply that is a JSON object; nothing when the reply has none.
std::optional<QString> statusRespostaPathFind(const RespostaRest& r)
{
    if (!r.objeto || !r.objeto->is_object() || !r.objeto->contains("status"))
        return std::nullopt;
    const Json& s = r.objeto->at("status");
    return s.is_string() ? QString::fromStdString(s.get<std::string>()) : QString::fromStdString(s.dump());
}

// The judge of the query and of the reversal: a reply without "status" fails, the awaited one is the
// success, any other only shows its line.
std::function<JulgamentoRest(const RespostaRest&)> julgaStatusPathFind(const char* esperado, std::function<void(const RespostaRest&)> outro)
{
    return [esperado, outro = std::move(outro)](const RespostaRest& r) {
        const std::optional<QString> status = statusRespostaPathFind(r);
        if (!status)
            return JulgamentoRest::Recusa;
        if (*status == QLatin1String(esperado))
            return JulgamentoRest::Sucesso;
        outro(r);
        return JulgamentoRest::SemEfeito;
    };
}

} // namespace

void TF_IntegracaoMonitoramentoViagens::preparaConsultasPathFind() {}

// One object per route, each with its own points of interest, in the order of the points' rows.
QString TF_IntegracaoMonitoramentoViagens::corpoCarregamentoPathFind()
{
    Json rotas = Json::array();
    db::Query& poi = Q_ValidaRotaMonitoramentoPOI;
    if (poi.active()) {
        for (poi.first(); !poi.eof(); poi.next()) {
            const std::string rota = poi.fieldByName(QStringLiteral("rota_monitoramento_id")).asString().toStdString();
            const std::string ponto = poi.fieldByName(QStringLiteral("rota_monitoramento_poi")).asString().toStdString();
            auto it = std::find_if(rotas.begin(), rotas.end(), [&rota](const Json& r) { return r["idRoute"] == rota; });
            if (it == rotas.end())
                rotas.push_back(Json{{"idRoute", rota}, {"pois", Json::array()}}), it = rotas.end() - 1;
            (*it)["pois"].push_back(ponto);
        }
        poi.first();
    }
    return textoJson(rotas);
}

// The operations on the trip's address: ":idRoute" takes the route of the shipment's first order,
// the request text is the address and a failure records it after "Apenas url: ".
OperacaoRest TF_IntegracaoMonitoramentoViagens::operacaoViagemPathFind(double AIdAPI, const QString& ARecurso) const
{
    OperacaoRest op;
    op.idApi = AIdAPI;
    op.recurso = ARecurso;
    op.corpo = QStringLiteral("{}");
    const QString rota = Q_Romaneio.active() && !Q_Romaneio.isEmpty() ? numeroSimples(numeroMonitoramento(Q_Romaneio, QStringLiteral("rota_monitoramento_id")))
                                                                      : QStringLiteral("0");
    op.parametrosCaminho = {{QStringLiteral(":idRoute"), rota}};
    op.envioEhEndereco = true;
    op.prefixoEnvioFalha = QStringLiteral("Apenas url: ");
    return op;
}

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.idApi = AIdAPI;
    op.linha = QStringLiteral("Enviando Carregamento dos Pedidos");
    op.recurso = ARecurso;
    op.nomeFalha = QStringLiteral("confirmarCarregamento");
    op.corpo = corpoCarregamentoPathFind();
    op.identificadorPendente = QStringLiteral("Confirmação de Careregamento Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - ");
    op.sufixoFalha = QStringLiteral(", verique no console de integração");
    op.identificadorSucesso = QStringLiteral("Confirmação de Careregamento Concluído");
    op.linhaSucesso = QStringLiteral("Carregamento de Pedidos confirmado");
    op.julga = [](const RespostaRest& r) { return r.status == 200 ? JulgamentoRest::Sucesso : JulgamentoRest::Recusa; };
    const double romaneio = vSequencialRomaneio;
    op.aplica = [romaneio](const RespostaRest&) { gravaStatusPathFind(romaneio, 1); };
    return executaOperacaoRest(op);
}

bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op = operacaoViagemPathFind(AIdAPI, ARecurso);
    op.linha = QStringLiteral("Enviando Liberação de Viagem");
    op.nomeFalha = QStringLiteral("liberarViagem");
    op.identificadorPendente = QStringLiteral("Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    op.identificadorSucesso = QStringLiteral("Liberação de Viagem Concluído");
    op.julga = [](const RespostaRest& r) { return r.status == 202 ? JulgamentoRest::Sucesso : JulgamentoRest::Recusa; };
    const double romaneio = vSequencialRomaneio;
    op.aplica = [this, romaneio](const RespostaRest&) {
        gravaStatusPathFind(romaneio, 2);
        exibirLog(QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo "
                                 "sistema de monitoramento"),
                  corDestaqueMonitoramento());
    };
    return executaOperacaoRest(op);
}

bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op = operacaoViagemPathFind(AIdAPI, ARecurso);
    op.linha = QStringLiteral("Consultando Liberação de Viagem");
    op.metodo = "GET";
    op.nomeFalha = QStringLiteral("ConsultarLiberacaoViagem");
    op.identificadorPendente = QStringLiteral("Processo de Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    op.identificadorSucesso = QStringLiteral("Processo de Liberação de Viagem Concluído");
    op.linhaSucesso = op.identificadorSucesso;
    op.julga = julgaStatusPathFind("DONE", [this](const RespostaRest&) {
        exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), corDestaqueMonitoramento());
    });
    const double romaneio = vSequencialRomaneio;
    op.aplica = [romaneio](const RespostaRest&) { gravaStatusPathFind(romaneio, 3); };
    return executaOperacaoRest(op);
}

bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op = operacaoViagemPathFind(AIdAPI, ARecurso);
    op.linha = QStringLiteral("Cancelando Liberação de Viagem");
    op.nomeFalha = QStringLiteral("ReverterLiberacaoViagem");
    op.identificadorPendente = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ");
    // the cancel dispatcher does not test the result: a failed call ends the action normally
    op.abortaNaFalha = false;
    op.identificadorSucesso = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído");
    op.linhaSucesso = QStringLiteral("Liberação de Viagem Cancelada");
    op.julga = julgaStatusPathFind("REVERTED", [this](const RespostaRest& r) {
        exibirLog(QStringLiteral("statuscode: ") + QString::number(r.status) + QStringLiteral(" error: ") + mascara().aplica(r.texto),
                  corVermelhaMonitoramento());
    });
    const double romaneio = vSequencialRomaneio;
    op.aplica = [romaneio](const RespostaRest&) { gravaStatusPathFind(romaneio, 0); };
    return executaOperacaoRest(op);
}

} // namespace kavro::integrations
