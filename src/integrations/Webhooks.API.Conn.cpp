/*
 * Sends a JSON body to a webhook service, logs the exchange and hands the reply back as text or as
 * an error. The URL and credentials are looked up by name through the object's session, which the
 * log uses too. A missing URL and an HTTP error status come back as returned text, while a failed
 * transmission, a reply of the wrong shape and, when the status is asked for, one other than OK
 * are raised, so callers must handle both ways.
 */
#include "integrations/Webhooks.API.Conn.h"

#include "core/U_KAVRO_Verificacoes.h"
#include "integrations/ChamadaServico.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/LogIntegracao.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Exceptions.h"

namespace kavro::integrations {

TConexao::TConexao() : sessao_(SessaoIntegracao::doHost()) {}

TConexao::TConexao(const core::TDatabase& host) : sessao_(SessaoIntegracao::para(host)) {}

TConexao::~TConexao() = default;

QString TConexao::mensagemUrlNaoInformada() { return QStringLiteral("URL API não informado."); }

QString TConexao::mensagemForaDoPadrao()
{
    return QStringLiteral("Atenção Json fora do padrão esperado pelo Quorvane ERP! Campos esperados: status e message, "
                          "por favor verifique!");
}

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso) const
{
    return core::integracaoApiAtiva(ANomeApi, ANomeRecurso);
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso) const
{
    return retornaNomeServico(sessao_->host(), ANomeApi, ANomeRecurso);
}

// Only the first letter counts, and only in upper case: "DELETE" gives delete, "I" gives insert,
// and everything else, an empty text or "d" included, gives update.
QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    if (AOperacao.startsWith(QLatin1Char('D')))
        return QStringLiteral("delete");
    if (AOperacao.startsWith(QLatin1Char('I')))
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

Json TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    Json j = Json::object();
    j["documento"] = ADocumento.toStdString();
    j["operacao"] = AOperacao.toStdString();
    j["id_integracao"] = numeroJson(Aid_integracao);
    return j;
}

namespace {

// The result of a reply of the agreed shape when the caller asks for its status ("N").
QString resultadoDoStatus(const QString& resposta)
{
    Json j;
    try {
        j = jsonDeTexto(resposta);
    } catch (const nlohmann::json::exception&) {
        throw Error(QStringLiteral("O retorno do serviço não é um objeto JSON válido."));
    }
    // A list or a bare number is valid JSON and gets past the parser, hence this second test.
    if (!j.is_object())
        throw Error(QStringLiteral("O retorno do serviço não é um objeto JSON válido."));
    // RequestJson only looks for the word in the text, so it may sit deeper, as in
    // {"data":{"status":"OK"}}; such a reply goes back whole.
    const auto status = j.find("status");
    if (status == j.end())
        return resposta;
    // A status that isn't text is compared in its JSON form: 200 becomes "200", which isn't "OK"
    // and ends in an error.
    const QString valor = status->is_string() ? QString::fromStdString(status->get<std::string>())
                                              : QString::fromStdString(status->dump());
    if (valor == QLatin1String("OK"))
        return QStringLiteral("OK");
    const auto mensagem = j.find("message");
    if (mensagem == j.end())
        throw Error(QStringLiteral("O serviço respondeu com o status \"%1\" sem mensagem.").arg(valor));
    throw Error(mensagem->is_string() ? QString::fromStdString(mensagem->get<std::string>())
                                      : QString::fromStdString(mensagem->dump()));
}

} // namespace

// AOperacao picks the HTTP method and AMetodoLog the operation written to the log, so the two may
// differ. AJsonRetorno "N" asks for the judged status, any other value for the reply itself.
// AStatusCode is set only once a reply has arrived; without one it keeps the caller's value.
QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const Json& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    const QString corpo = textoJson(AJson);
    const int metodo = RetornaTipoOperacao(AOperacao);
    const int operacaoLog = RetornaTipoOperacao(AMetodoLog);

    const std::optional<ServicoIntegracao> servico = servicoPorNome(sessao_->db(), ANomeApi);
    if (!servico || servico->url.isEmpty())
        return RetornaJsonErro(mensagemUrlNaoInformada());

    CredenciaisServico credenciais{Autenticacao::Basic, servico->usuario, servico->senha, {}};
    const MascaraSegredos mascara(credenciais);
    // Stays true only when writing the log throws, which lets the catch below tell that failure
    // apart and not try to log again.
    bool gravandoLog = false;
    auto grava = [&](int status, const QString& retorno, std::optional<QString> mensagem) {
        ChamadaLog c;
        c.nomeApi = ANomeApi;
        c.servico = AServico;
        c.operacao = operacaoLog;
        c.status = status;
        c.chave = Aid_integracao;
        c.envio = corpo;
        c.retorno = retorno;
        c.mensagem = std::move(mensagem);
        gravandoLog = true;
        GravaLogIntegracao(*sessao_, OpcoesLog::webhook(), c, mascara);
        gravandoLog = false;
    };

    QString resposta;
    bool foraDoPadrao = false;
    try {
        // Any other operation number sends nothing: the reply stays empty and fails the shape test
        // below.
        if (metodo == 0 || metodo == 1 || metodo == 3) {
            ChamadaServico chamada;
            chamada.metodo = metodoOperacao(metodo);
            chamada.url = servico->url + '/' + AServico;
            chamada.cabecalhos = {{"Content-Type", "application/json"},
                                  {"Content-Encoding", "UTF-8"},
                                  {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                                  {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
            chamada.corpo = corpo.toUtf8();
            chamada.credenciais = credenciais;
            const http::Response r = executaChamada(chamada);
            AStatusCode = r.status;
            if (r.status < 200 || r.status > 299) {
                // the client's HTTP error: answered, not raised; of its body only the first part, masked
                // (the whole page goes to the diagnostic log), since callers show it as their message
                const QString corpoErro = trechoErroChamada(chamada, r);
                const QString resultado = mascara.aplica(r.status == 403 && corpoErro.isEmpty()
                                                             ? RetornaJsonErro(QStringLiteral("403 : Permissão negada"))
                                                             : corpoErro);
                grava(r.status, resultado, std::nullopt);
                return resultado;
            }
            resposta = QString::fromUtf8(r.body);
        }
        // Later code looks for one key name only. The 10 is the eight letters plus both quotes,
        // and just the first occurrence is renamed.
        const qsizetype chave = resposta.indexOf(QLatin1String("\"mensagem\""));
        if (chave >= 0)
            resposta.replace(chave, 10, QStringLiteral("\"message\""));
        if (!resposta.contains(QLatin1String("status")) || !resposta.contains(QLatin1String("message"))) {
            // Tells the catch to log the reply as it came, with the message beside it, instead of
            // an error JSON built from the message.
            foraDoPadrao = true;
            throw Error(mensagemForaDoPadrao());
        }
        grava(AStatusCode, resposta, std::nullopt);
        if (AJsonRetorno != QLatin1String("N"))
            return mascara.aplica(resposta);
        return mascara.aplica(resultadoDoStatus(resposta));
    } catch (const std::exception& e) {
        if (gravandoLog)
            throw;   // a failure of the log itself reaches the caller as it is
        QString mensagem;
        // Logged for failures other than a refused connection, even if a reply came: a 200 of the
        // wrong shape is logged as 404, while AStatusCode keeps 200.
        int status = 404;
        if (const auto* h = dynamic_cast<const http::HttpError*>(&e)) {
            mensagem = h->message();
            if (h->kind() == http::HttpError::Kind::Refused)
                status = kStatusConexaoRecusada;
        } else if (const auto* k = dynamic_cast<const Error*>(&e)) {
            mensagem = k->message();
        } else {
            mensagem = QString::fromUtf8(e.what());
        }
        // Masked before its uses below, so the log and the raised error carry the same text.
        mensagem = mascara.aplica(mensagem);
        const QString resultado = foraDoPadrao ? resposta : RetornaJsonErro(mensagem);
        grava(status, resultado, foraDoPadrao ? std::optional<QString>(mensagem) : std::nullopt);
        // Raised anew as Error, so callers can't tell a refused connection by the exception's
        // type.
        throw Error(mensagem);
    }
}

} // namespace kavro::integrations
