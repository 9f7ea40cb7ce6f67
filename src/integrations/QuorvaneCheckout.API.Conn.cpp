/*
 * Sends one REST call to a service row of the integration tables and turns the outcome into a
 * returned text. RequestJson resolves the row by id, picks the credentials, builds the address,
 * runs the call and logs it; the success path and the catch block go through the same logging
 * lambda. Look-ups and log use the session that SessaoIntegracao::para supplies, so connections
 * made for the same host share it.
 */
#include "integrations/QuorvaneCheckout.API.Conn.h"

#include "core/TDatabase.h"
#include "core/U_DataModule_Library.h"
#include "integrations/ChamadaServico.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/LogIntegracao.h"
#include "integrations/SessaoIntegracao.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

namespace kavro::integrations {
namespace {

// A null host falls back to the library's Database1. One filled parameter, SERVER NAME or USER
// NAME, is enough to pass; the error comes when both are empty or no host exists.
const core::TDatabase& hostDoCheckout(const core::TDatabase* host)
{
    if (!host && core::DataModule_Library)
        host = &core::DataModule_Library->Database1;
    if (!host || (host->paramValue(QStringLiteral("SERVER NAME")).isEmpty() && host->paramValue(QStringLiteral("USER NAME")).isEmpty()))
        throw Error(QStringLiteral("Não foi possível conectar ao banco de dados."));
    return *host;
}

// Turns the textual id into a whole number by cutting the fraction: " 42.7 " gives 42. Text that
// is no number gives 0, so the look-ups run with id 0 instead of raising.
double idServico(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? double(qlonglong(v)) : 0;
}

} // namespace

TQuorvaneCheckoutConn::TQuorvaneCheckoutConn() : sessao_(SessaoIntegracao::para(hostDoCheckout(nullptr))) {}

TQuorvaneCheckoutConn::TQuorvaneCheckoutConn(const core::TDatabase& host) : sessao_(SessaoIntegracao::para(hostDoCheckout(&host)))
{
}

TQuorvaneCheckoutConn::~TQuorvaneCheckoutConn() = default;

bool TQuorvaneCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso) const
{
    return recursoHabilitadoPorId(sessao_->db(), idServico(AIdAPI), ANomeRecurso);
}

QString TQuorvaneCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso) const
{
    return retornaNomeServicoPorId(sessao_->db(), idServico(AIdAPI), ANomeRecurso);
}

QString TQuorvaneCheckoutConn::RetornaOperacao(const QString& AOperacao) { return TConexao::RetornaOperacao(AOperacao); }

Json TQuorvaneCheckoutConn::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    return TConexao::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
}

Json TQuorvaneCheckoutConn::RetornaJsonExpirado()
{
    // The clock is read once so that the link, its order and its payment carry the same
    // createdDate. The Z is appended as plain text, with no shift of the hour.
    const std::string agora =
        (workstationNow().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')).toStdString();
    Json pagamento = Json::object();
    pagamento["$id"] = "3";
    pagamento["price"] = "0";
    pagamento["numberOfPayments"] = "1";
    pagamento["createdDate"] = agora;
    pagamento["status"] = "EXPIRED";
    Json pedido = Json::object();
    pedido["$id"] = "2";
    pedido["orderNumber"] = "";
    pedido["createdDate"] = agora;
    pedido["payment"] = std::move(pagamento);
    Json j = Json::object();
    j["$id"] = "1";
    j["productId"] = "";
    j["createdDate"] = agora;
    j["orders"] = Json::array({std::move(pedido)});
    return j;
}

// The returned text says whether the call counts as done, while the outputs keep the details: a
// 422 returns the error object yet leaves 422 and the server's reply in AStatusCode and
// AJsonRetorno, whereas a 503 leaves 0 and an empty reply.
QString TQuorvaneCheckoutConn::RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                                           const QString& ARecurso, const QString& Aid_integracao, const Json& AJson,
                                           const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                                           const QString& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                           bool ADataVigente)
{
    AJsonRetorno.clear();
    const int metodo = RetornaTipoOperacao(AOperacao);
    // The logged operation comes from AMetodoLog and the HTTP method from AOperacao, so the two
    // can differ.
    const int operacaoLog = RetornaTipoOperacao(AMetodoLog);
    const QString corpo = textoJson(AJson.is_null() ? Json::object() : AJson);
    // Declared outside the try and captured by reference, so the lambda and the catch block see
    // the mask that is filled once the credentials are known.
    MascaraSegredos mascara;
    QString recebido;   // the reply as received, for the log
    auto grava = [&](int status, const QString& retorno) {
        ChamadaLog c;
        c.nomeRecurso = ARecurso;
        c.idIntegracaoApi = idServico(AIdAPI);
        c.operacao = operacaoLog;
        c.status = status;
        c.chave = Aid_integracao;
        c.envio = corpo;
        c.retorno = retorno;
        GravaLogIntegracao(*sessao_, OpcoesLog::checkout(), c, mascara);
    };
    try {
        const std::optional<ServicoIntegracao> servico = servicoPorId(sessao_->db(), idServico(AIdAPI));
        if (!servico || servico->url.isEmpty()) {
            AStatusCode = 500;
            AJsonRetorno = RetornaJsonErro(QStringLiteral("URL API não informado."));
            throw Error(QStringLiteral("URL API não informado."));
        }
        CredenciaisServico credenciais;
        // A token set by usaToken wins over the row's, but only for bearer calls; Basic takes user
        // and password from the row.
        if (AAutenticacao == TAutenticacao::BASIC)
            credenciais = {Autenticacao::Basic, servico->usuario, servico->senha, {}};
        else
            credenciais = {Autenticacao::Bearer, {}, {}, token_.isEmpty() ? servico->token : token_};
        mascara = MascaraSegredos(credenciais);
        ChamadaServico chamada;
        chamada.metodo = metodoOperacao(metodo);
        chamada.url = servico->url + '/' + AServico + (AParametro.isEmpty() ? QString() : '/' + AParametro);
        chamada.cabecalhos = {{"Content-Type", "application/json"}};
        chamada.corpo = corpo.toUtf8();
        chamada.credenciais = credenciais;
        chamada.seguirRedirecionamentos = true;
        http::Response r;
        try {
            r = executaChamada(chamada);
        } catch (const http::HttpError&) {
            AStatusCode = 0;
            throw Error(QStringLiteral("Erro ao executar "));
        }
        if (r.status >= 500) {
            // the REST client fails before the reply is read
            AStatusCode = 0;
            throw Error(QStringLiteral("Erro ao executar "));
        }
        recebido = QString::fromUtf8(r.body);
        AJsonRetorno = recebido;
        AStatusCode = r.status;
        if (r.status >= 300) {
            // The one failure turned into a success: the reply becomes the synthetic object and OK
            // is returned, but AStatusCode stays 404 and the log receives the empty text that
            // really arrived.
            if (AVerificaVigencia && recebido.isEmpty() && r.status == 404 && !ADataVigente)
                AJsonRetorno = textoJson(RetornaJsonExpirado());
            else
                throw Error(QStringLiteral("Erro ao executar ") + mascara.aplica(trechoErroChamada(chamada, r)));
        }
        grava(AStatusCode, recebido);
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        // Error carries its text as a QString; other exceptions offer what(), read as UTF-8. The
        // log stores the error object here, in place of the server's reply.
        const auto* k = dynamic_cast<const Error*>(&e);
        const QString resultado = RetornaJsonErro(mascara.aplica(k ? k->message() : QString::fromUtf8(e.what())));
        grava(AStatusCode, resultado);
        return resultado;
    }
}

} // namespace kavro::integrations
