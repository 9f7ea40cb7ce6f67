// The request frame of the trip-monitoring form: the login with its token cache, the operation frame
// every REST operation runs, the form's log writer, the communication-failure check and the progress
// log.
#include "integrations/ConsultasMonitoramento.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/LogIntegracao.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

namespace kavro::integrations {

QColor corPretaMonitoramento() { return QColor(Qt::black); }
QColor corVermelhaMonitoramento() { return QColor(Qt::red); }
QColor corVerdeMonitoramento() { return QColor(0, 128, 0); }
QColor corAzulMonitoramento() { return QColor(Qt::blue); }
// Read from the application palette at each call, so the colour follows the theme in force when
// the line is written.
QColor corDestaqueMonitoramento() { return QGuiApplication::palette().color(QPalette::Highlight); }

namespace {

const QString kLoginMonitoramento = QStringLiteral("Authenticate");

// A closed query, an empty result and an absent column all give an empty string, so callers test a
// missing row and a blank value the same way.
QString campoQuadro(const db::Query& q, const char* nome)
{
    const db::Field* f = q.active() && !q.isEmpty() ? q.findField(QLatin1String(nome)) : nullptr;
    return f ? f->asString() : QString();
}


// The address with each path parameter (":name") replaced, every occurrence, by its value
// percent-encoded; longer names first, so ":idRoute" is not taken for ":id".
QString enderecoComParametrosQuadro(QString endereco, QList<QPair<QString, QString>> parametros)
{
    std::sort(parametros.begin(), parametros.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [nome, valor] : parametros) {
        // Names are accepted with or without the leading colon: "idRoute" and ":idRoute" replace
        // the same marker.
        const QString marca = nome.startsWith(QLatin1Char(':')) ? nome : QLatin1Char(':') + nome;
        // The encoding also covers "/" and ":", so "a/b" goes in as "a%2Fb" and an inserted value
        // can't hold a marker that a later, shorter name would match.
        endereco.replace(marca, QString::fromLatin1(QUrl::toPercentEncoding(valor)));
    }
    return endereco;
}

} // namespace

QString mensagemRecursoAusenteMonitoramento(const QString& recurso, double idApi)
{
    return QStringLiteral("Atenção, recurso ") + recurso + QStringLiteral(" não parametrizado na API ") + numeroSimples(idApi)
         + QStringLiteral(", verifique no console de Integração.");
}

// Leaves Q_ParametrosIntegracao open on the row found, and callers read address, user and password
// from it afterwards. Each call replaces that row, so whatever is still needed from the previous
// one must be read first.
bool TF_IntegracaoMonitoramentoViagens::consultaRecurso(double AIdAPI, const QString& ARecurso)
{
    Q_ParametrosIntegracao.close();
    Q_ParametrosIntegracao.paramByName(QStringLiteral("id_integracao_api")).setAsFloat(AIdAPI);
    Q_ParametrosIntegracao.paramByName(QStringLiteral("nome_recurso")).setAsString(ARecurso);
    Q_ParametrosIntegracao.open();
    return !Q_ParametrosIntegracao.isEmpty();
}

// Records the failure in the form's fields and shows it, but doesn't throw: the caller decides
// whether the step ends.
void TF_IntegracaoMonitoramentoViagens::falhaConfiguracao(const QString& recurso, const QString& identificador,
                                                          const QString& mensagem)
{
    vStatusCode = kStatusFalhaMonitoramento;
    vRecurso = recurso;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(mensagem, corVermelhaMonitoramento());
    vErro = true;
}

// The two checks of a resource: its login's credentials and its name. True when one failed; with
// `interrompe` the first failure ends the step at once, as an operation's does.
bool TF_IntegracaoMonitoramentoViagens::falhaVerificacoesRecurso(double AIdAPI, const QString& nomeFalha,
                                                                 const QString& ARecurso, bool interrompe)
{
    const bool achou = consultaRecurso(AIdAPI, ARecurso);
    bool falhou = false;
    // A missing row fails this check and the next one. Without `interrompe` both messages are
    // shown, and the fields keep the second failure, "Recurso Pendente".
    if (!achou || campoQuadro(Q_ParametrosIntegracao, "usuario").isEmpty() || campoQuadro(Q_ParametrosIntegracao, "senha").isEmpty()) {
        falhaConfiguracao(nomeFalha, QStringLiteral("Autenticação Pendente"),
                          QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
        if (interrompe)
            throw Abort();
        falhou = true;
    }
    // Only the requested name is upper-cased, so the query has to deliver nome_recurso in
    // capitals: "liberarViagem" is compared as "LIBERARVIAGEM".
    if (!achou || campoQuadro(Q_ParametrosIntegracao, "nome_recurso") != ARecurso.toUpper()) {
        falhaConfiguracao(nomeFalha, QStringLiteral("Recurso Pendente"), mensagemRecursoAusenteMonitoramento(ARecurso, AIdAPI));
        if (interrompe)
            throw Abort();
        falhou = true;
    }
    return falhou;
}

// Uses the credentials that Autenticacao left in credenciais_, so the login has to come before the
// first operation.
ChamadaServico TF_IntegracaoMonitoramentoViagens::chamadaMonitoramento(const QString& endereco, const QByteArray& metodo) const
{
    ChamadaServico c;
    c.metodo = metodo;
    c.url = endereco;
    c.credenciais = credenciais_;
    c.seguirRedirecionamentos = true;
    if (layoutIntegracao() == QLatin1String("T")) {
        // the application id that Trafegus assigned to the system
        const QString aplicacao = setting(QStringLiteral("monitoramento/trafegus_aplicacao")).toString().trimmed();
        // A blank setting sends no header at all, rather than an empty one.
        if (!aplicacao.isEmpty())
            c.cabecalhos.append(http::Header("X-App-Trafegus", aplicacao.toUtf8()));
    }
    return c;
}

// Layout "T" only builds Basic credentials; "P" and "X" get a bearer token, reused from the
// database or requested anew; any other layout returns true with credenciais_ untouched. Missing
// configuration throws Abort, while a login call that fails returns false with vErro set.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Executando Autenticação"), corPretaMonitoramento());
    // The mask starts afresh at each login, then collects the secret field names, the password and
    // the token. It has to be filled before a text holding them is shown.
    mascara_ = MascaraSegredos();
    for (const char* campo : {"uuid", "password", "token", "access_token"})
        mascara_.adicionaCampo(QLatin1String(campo));
    // Passing false lets both checks show their messages before the step is aborted here.
    if (falhaVerificacoesRecurso(AIdAPI, kLoginMonitoramento, ARecurso, false))
        throw Abort();
    const QString usuario = campoQuadro(Q_ParametrosIntegracao, "usuario");
    const QString senha = campoQuadro(Q_ParametrosIntegracao, "senha");
    mascara_.adiciona(senha);
    const QString layout = layoutIntegracao();
    if (layout == QLatin1String("T")) {
        credenciais_ = {integrations::Autenticacao::Basic, usuario, senha, {}};
        // The Basic header carries user and password in base64, so that form is masked as well:
        // "ab" and "cd" travel as "YWI6Y2Q=", which the plain password would not match.
        mascara_.adiciona(QString::fromLatin1((usuario + ':' + senha).toUtf8().toBase64()));
        return true;
    }
    if (layout != QLatin1String("P") && layout != QLatin1String("X"))
        return true;

    bool resultado = true;
    Q_ValidaToken.close();
    Q_ValidaToken.paramByName(QStringLiteral("id_integracao_api")).setAsFloat(AIdAPI);
    Q_ValidaToken.paramByName(QStringLiteral("nome_recurso")).setAsString(ARecurso);
    Q_ValidaToken.open();
    const QString guardado = campoQuadro(Q_ValidaToken, "token").trimmed();
    const QDateTime validade = validadeTokenMonitoramento(campoQuadro(Q_ValidaToken, "ponteiro"));
    // The stored token is reused only when it is not blank and its validity, derived from the
    // pointer, is a valid date not yet passed; the exact moment of expiry still counts. No request
    // is made in that case.
    if (!guardado.isEmpty() && validade.isValid() && workstationNow() <= validade) {
        accessToken = guardado;
    } else {
        const bool pathfind = layout == QLatin1String("P");
        QString envio, retorno;
        int status = 0;
        statusUltimaResposta_ = 0;
        ChamadaServico c;
        c.metodo = "POST";
        c.url = campoQuadro(Q_ParametrosIntegracao, "recurso");
        c.seguirRedirecionamentos = true;
        if (pathfind) {
            Json corpo = Json::object();
            corpo["operationCode"] = campoQuadro(Q_ParametrosIntegracao, "operador").toStdString();
            corpo["userCode"] = usuario.toStdString();
            corpo["uuid"] = senha.toStdString();
            envio = textoJson(corpo);
            c.corpo = envio.toUtf8();
            c.cabecalhos = {{"Content-Type", "application/json"}};
        } else {
            // The form body holds the password, so the text kept for the log is only "{}".
            envio = QStringLiteral("{}");
            c.corpo = http::formUrlEncoded({{QStringLiteral("password"), senha},
                                            {QStringLiteral("username"), usuario},
                                            {QStringLiteral("grant_type"), QStringLiteral("password")}});
            c.cabecalhos = {{"Content-Type", "application/x-www-form-urlencoded"}};
        }
        const std::string membro = pathfind ? "token" : "access_token";
        try {
            const http::Response r = executaChamada(c);
            // Thrown before status and retorno are filled, so a server error is reported with
            // status 0 and no reply text.
            if (r.status >= 500)
                throw Error(QStringLiteral("Erro ao executar "));
            status = r.status;
            statusUltimaResposta_ = r.status;
            retorno = QString::fromUtf8(r.body);
            // With exceptions turned off, a reply that is not JSON yields a discarded value. It
            // fails the is_object test below, just like a JSON reply without the token member.
            const Json j = Json::parse(r.body.toStdString(), nullptr, false);
            if (!j.is_object() || !j.contains(membro))
                throw Error(QStringLiteral("Erro ao executar ") + retorno);
            accessToken = textoValorJson(j.at(membro));
            // Masked before anything is logged, because retorno contains the new token.
            mascara_.adiciona(accessToken);
            db::Query u(QStringLiteral("Data_Base"));
            u.sql() << "UPDATE kavro_mat.integracao_api SET token = :token WHERE id_integracao_api = :id_integracao_api";
            u.paramByName(QStringLiteral("token")).setAsString(accessToken);
            // The id comes from the login row still open in Q_ParametrosIntegracao.
            // GravaLogIntegracao opens that query again, so the update stays ahead of it.
            u.paramByName(QStringLiteral("id_integracao_api")).setAsFloat(numeroMonitoramento(Q_ParametrosIntegracao, QStringLiteral("id_integracao_api")));
            u.execSql();
            GravaLogIntegracao(ARecurso, 0, AIdAPI, status, numeroRomaneio(), envio, retorno, QStringLiteral("Atualização Token"));
        } catch (const Abort&) {
            // Keeps an Abort from being handled as a failed login by the handler below.
            throw;
        } catch (const std::exception&) {
            vStatusCode = status;
            vRecurso = kLoginMonitoramento;
            vJsonEnvio = mascara_.aplica(envio);
            vIdentificador = QStringLiteral("Validação Token Pendente");
            exibirLog(QStringLiteral("Erro ao executar ") + mascara_.aplica(retorno), corVermelhaMonitoramento());
            resultado = false;
            vErro = true;
            // the failed login keeps the pointer where the last login left it: an older token stays expired
            GravaLogIntegracao(ARecurso, 0, AIdAPI, kStatusFalhaMonitoramento, numeroRomaneio(), envio, retorno,
                               QStringLiteral("Atualização Token Falha"), false);
        }
    }
    credenciais_ = {integrations::Autenticacao::Bearer, {}, {}, accessToken};
    // A token reused from the database reaches the mask only here.
    mascara_.adiciona(accessToken);
    return resultado;
}

// Runs one operation: checks the resource, builds the address, calls, and lets op.julga sort the
// reply. Sucesso applies the effect and logs it, SemEfeito returns true without either, and Recusa
// or an exception goes to the failure path at the end.
bool TF_IntegracaoMonitoramentoViagens::executaOperacaoRest(const OperacaoRest& op, RespostaRest* resposta)
{
    if (!op.linha.isEmpty())
        exibirLog(op.linha, corPretaMonitoramento());
    // A configuration failure throws Abort here even when op.abortaNaFalha is false; that flag
    // governs only the failure of the call itself.
    falhaVerificacoesRecurso(op.idApi, op.nomeFalha, op.recurso, true);
    // Must follow the check above, which opened the row that holds the address.
    const QString endereco =
        enderecoComParametrosQuadro(campoQuadro(Q_ParametrosIntegracao, "recurso"), op.parametrosCaminho) + op.sufixoEndereco;
    if (op.limpaMsgRetorno)
        vMsgRetorno.clear();
    ChamadaServico c = chamadaMonitoramento(endereco, op.metodo);
    if (!op.corpo.isEmpty()) {
        c.corpo = op.corpo.toUtf8();
        c.cabecalhos.append(http::Header("Content-Type", "application/json"));
    }
    const QString envio = op.envioEhEndereco ? endereco : op.corpo;
    const QString chave = op.chave.isEmpty() ? numeroRomaneio() : op.chave;

    RespostaRest r;
    statusUltimaResposta_ = 0;
    try {
        const http::Response h = executaChamada(c);
        // the REST client fails before the status is taken
        if (h.status >= 500)
            throw Error(QStringLiteral("Erro ao executar "));
        r.recebida = true;
        r.status = h.status;
        r.texto = QString::fromUtf8(h.body);
        statusUltimaResposta_ = h.status;
        Json j = Json::parse(h.body.toStdString(), nullptr, false);
        // A reply that is not JSON, such as an empty body or plain "OK", still reaches the judge
        // with r.objeto empty. Valid JSON that is not an object, such as "[]", counts as a
        // failure.
        if (!j.is_discarded()) {
            if (!j.is_object())
                throw Error(QStringLiteral("Erro ao executar ") + r.texto);
            r.objeto = std::move(j);
        }
        // Without a judge of its own, an operation succeeds on any status from 200 to 299.
        const JulgamentoRest julgamento = op.julga ? op.julga(r)
                                                   : (r.status >= 200 && r.status <= 299 ? JulgamentoRest::Sucesso : JulgamentoRest::Recusa);
        // The reply is valid but changes nothing yet: for the PathFind query, a status other than
        // "DONE". vStatusCode stays as it was and the shipment is not updated.
        if (julgamento == JulgamentoRest::SemEfeito) {
            if (resposta)
                *resposta = r;
            return true;
        }
        if (julgamento == JulgamentoRest::Sucesso) {
            vStatusCode = r.status;
            // The effect is applied before the log is written. An exception in either one leads to
            // the failure path, which then shows the status received, for example 200.
            if (op.aplica)
                op.aplica(r);
            GravaLogIntegracao(op.recurso, op.operacaoLog, op.idApi, r.status, chave, envio, r.texto, op.identificadorSucesso);
            if (!op.linhaSucesso.isEmpty())
                exibirLog(op.linhaSucesso, corVerdeMonitoramento());
            if (resposta)
                *resposta = r;
            return true;
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        // the failure path below
    }
    // Reached by a refusal and by an exception alike. Without a usable reply, as after a 500, the
    // status is 0 and the message carries no reply text.
    vStatusCode = r.recebida ? r.status : 0;
    vRecurso = op.nomeFalha;
    vJsonEnvio = mascara_.aplica(op.prefixoEnvioFalha + envio);
    vIdentificador = op.identificadorPendente;
    exibirLog(op.textoFalha + mascara_.aplica(r.texto) + op.sufixoFalha, corVermelhaMonitoramento());
    if (resposta)
        *resposta = r;
    if (op.abortaNaFalha)
        throw Abort();
    return false;
}

void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const QString& recurso, int operacao, double idApi, int status,
                                                           const QString& chave, const QString& envio, const QString& retorno,
                                                           const QString& identificador, bool movePonteiro)
{
    // An unknown resource writes no log and raises no error. The lookup also moves
    // Q_ParametrosIntegracao to this resource's row.
    if (!consultaRecurso(idApi, recurso))
        return;
    ChamadaLog c;
    c.nomeRecurso = recurso;
    c.idIntegracaoApi = idApi;
    c.operacao = operacao;
    c.status = status;
    c.chave = chave;
    c.envio = envio;
    c.retorno = retorno;
    c.identificador = identificador;
    if (layoutIntegracao() == QLatin1String("T"))
        c.mensagem = vMsgRetorno;
    OpcoesLog opcoes = OpcoesLog::monitoramento();
    // the login resource's pointer starts the stored token's validity: only a login that got one moves it
    const bool login = recurso.compare(kLoginMonitoramento, Qt::CaseInsensitive) == 0
                    && identificador != QStringLiteral("Atualização Token");
    // For the login resource only the exact identifier "Atualização Token" moves the pointer.
    // Changing that text in Autenticacao alone would stop the pointer, and the token's validity is
    // counted from it.
    if (!movePonteiro || login || recurso == QLatin1String("obterRotas"))
        opcoes.movimento = OpcoesLog::Movimento::Nunca;
    integrations::GravaLogIntegracao(Q_ParametrosIntegracao.database(), opcoes, c, mascara_);
}

// The specific codes come before the general 4xx test, which is left with cases such as 405 or
// 429. A status outside 400 to 499, including 0 and 5xx, passes without an exception.
void TF_IntegracaoMonitoramentoViagens::ValidaStatusComunicacao(int status) const
{
    if (status == 404 || status == 400)
        throw Error(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (status == 403)
        throw Error(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    if (status == 401)
        throw Error(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (status >= 400 && status <= 499)
        throw Error(QStringLiteral("Falha de Comunicação"));
}

QString TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& value) const
{
    // The namespace is needed: the member of the same name hides the free function, and an
    // unqualified call would call itself.
    return integrations::getCamposJsonString(json, value);
}

double TF_IntegracaoMonitoramentoViagens::Sequence(const QString& ANome_Sequence) const
{
    return integrations::Sequence(db::Database::named(QStringLiteral("Data_Base")), ANome_Sequence);
}

// When the progresso callback is set it receives the line instead of the memo, and memoRetorno is
// not touched.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, const QColor& cor)
{
    if (progresso) {
        progresso(texto, cor);
        return;
    }
    QTextCursor cursor(memoRetorno->document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the empty document's existing block; a new block there would leave
    // a blank line on top.
    if (!memoRetorno->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat formato;
    formato.setForeground(cor);
    // Black lines report ordinary progress in normal weight; any other colour is also set in bold.
    formato.setFontWeight(cor == corPretaMonitoramento() ? QFont::Normal : QFont::Bold);
    cursor.insertText(texto, formato);
    memoRetorno->repaint();
    // Lets the window refresh while an operation holds the thread. Pending user events are handled
    // here too, so other handlers of the form can run before this call returns.
    QCoreApplication::processEvents();
}

} // namespace kavro::integrations
