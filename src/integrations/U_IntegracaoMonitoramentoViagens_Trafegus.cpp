// The operations of Trafegus ("T"): the vehicle, driver, assistant and carrier registers (looked up,
// sent when the service knows no code, updated by no caller) and the trip (inserted, effected,
// cancelled). Every request carries the application id "X-App-Trafegus" and a JSON body; the codes
// the service returns are stored in the plant's registers, the carrier's nowhere.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/ConsultasMonitoramento.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/ViagemTrafegus.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QUrl>

namespace kavro::integrations {

namespace {

// The operation kind written with each log row by GravaLogIntegracao().
constexpr int kInclusaoTrafegus = 0;
constexpr int kAlteracaoTrafegus = 1;
constexpr int kConsultaTrafegus = 2;
// enderecoTrafegus() refuses to return an address while this setting is blank, so no request
// starts without the application id.
const QString kSettingAplicacaoTrafegus = QStringLiteral("monitoramento/trafegus_aplicacao");

QString campoTrafegus(const db::Query& q, const char* nome)
{
    // A closed dataset, an empty one and a missing column all give an empty string. Callers can
    // read fields without checking first, but cannot tell these cases apart.
    const db::Field* f = q.active() && !q.isEmpty() ? q.findField(QLatin1String(nome)) : nullptr;
    return f ? f->asString() : QString();
}

// A register's body: {"membro":[{...}]} compact, or the object alone.
QString corpoRegistroTrafegus(const char* membro, std::initializer_list<std::pair<const char*, QString>> campos)
{
    // All values go out as JSON strings, numbers included. With membro "veiculo" and plate ABC1D23
    // the body is {"veiculo":[{"placa":"ABC1D23"}]}; with a null membro it is {"placa":"ABC1D23"}.
    Json o = Json::object();
    for (const auto& [nome, valor] : campos)
        o[nome] = valor.toStdString();
    if (!membro)
        return textoJson(o);
    Json raiz = Json::object();
    raiz[membro] = Json::array({std::move(o)});
    return textoJson(raiz);
}

// A top-level member of the reply as text; empty when there is none.
std::optional<QString> membroTopoTrafegus(const RespostaRest& r, const char* nome)
{
    // A missing member gives nullopt and not an empty string, so the callers can treat its absence
    // as an error.
    if (!r.objeto || !r.objeto->contains(nome))
        return std::nullopt;
    return textoValorJson(r.objeto->at(nome));
}

// The JSON text of a member of the reply when it is an array (any type when `qualquer`); else empty.
QString membroJsonTrafegus(const RespostaRest& r, const char* nome, bool qualquer = false)
{
    if (!r.objeto || !r.objeto->contains(nome))
        return {};
    const Json& v = r.objeto->at(nome);
    return (qualquer || v.is_array()) ? textoJson(v) : QString();
}

} // namespace

// The particulars of one register operation.
struct BuscaTrafegus {
    QString operacao;                      // vRecurso of a failure
    QString progresso;
    QString valor;                         // appended to the address
    bool limpaAntes = true;                // vMsgRetorno cleared before the request (else after the check)
    QString textoEncontrado, textoNaoEncontrado;
    QColor corEncontrado, corNaoEncontrado;
    // Both go into the log row: chave as the key of the record and identificador as the readable
    // text, which a failure also puts in vIdentificador.
    QString identificador, chave;
    bool logSempre = false;                // the row written right after the status check, whatever the outcome
    bool codigoTopo = false;               // the code stored is the reply's top-level "codigo"
    bool statusDaResposta = false;         // vStatusCode of a failure: the form's last reply
    QString envioFalha;                    // vJsonEnvio of a failure
    QString textoFalha;
    std::function<void(const QString&)> guarda;   // null: nothing stored
    // The registration tried when the lookup finds no code. buscaTrafegus() calls it without a
    // null check, so every lookup must set it.
    bool (TF_IntegracaoMonitoramentoViagens::*envia)(double, const QString&) = nullptr;
    QString recursoEnvio;
    // Makes enderecoTrafegus() throw Error when the resource is not registered, ahead of the
    // general resource checks.
    bool lancaSemRecurso = false;
};

// The particulars of one registration. The service's answer counts as a success only when it
// carries the member named by membroCodigo.
struct EnvioTrafegus {
    QString operacao, progresso, corpo;
    const char* membroCodigo = "";
    // How the error text is taken from the reply: "error" only when it is a JSON array, "error" of
    // any type, or the value found by getCamposJsonString().
    enum class Erro { Array, Qualquer, Campo } erro = Erro::Array;
    QString textoSucesso, identificador, chave;
    bool textoAntesDoLog = true;
    bool logAposResposta = false;          // a row right after the reply, with its status
    // textoExcecao begins the message shown when an exception ends the request, and nomeFalha is
    // what vRecurso receives then. A reply without a code uses neither.
    QString textoExcecao, nomeFalha;
    // May stay null, in which case the returned code is not stored.
    std::function<void(const QString&)> guarda;
};

// The particulars of one update. Unlike in the other two structures, guarda is called without a
// null check and must be set.
struct AtualizacaoTrafegus {
    QString operacao, progresso, valor, corpo;
    const char* membroCodigo = "codigo";
    bool codigoBuscado = false;            // the code found by getCamposJsonString, not the top-level member
    QString identificador, chave, textoFalha;
    std::function<void(const QString&)> guarda;
};

namespace {

// One UPDATE of a register's Trafegus code; the code is numeric in the plant's columns.
void guardaCodigoTrafegus(const char* tabela, const char* coluna, const char* colunaChave, const QString& codigo,
                          const QString& chave)
{
    db::Query u(QStringLiteral("Data_Base"));
    // Table and column names become part of the SQL text, so they must be fixed identifiers; the
    // values are bound. For a vehicle this gives UPDATE kavro_fro.equipamento SET
    // id_integracao_trafegus = :id_integracao_trafegus WHERE codigo_equipamento =
    // :codigo_equipamento.
    u.sql() << QStringLiteral("UPDATE %1 SET %2 = :%2 WHERE %3 = :%3").arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(colunaChave));
    bool ok = false;
    // " 123 " is trimmed and bound as the number 123, while "A12" does not convert and is bound as
    // text exactly as received.
    const double numero = codigo.trimmed().toDouble(&ok);
    if (ok)
        u.paramByName(QLatin1String(coluna)).setAsFloat(numero);
    else
        u.paramByName(QLatin1String(coluna)).setAsString(codigo);
    // A key that is empty or not numeric converts to 0, so the update then reaches only rows whose
    // key is 0.
    u.paramByName(QLatin1String(colunaChave)).setAsFloat(chave.toDouble());
    u.execSql();
}

} // namespace

void TF_IntegracaoMonitoramentoViagens::preparaConsultasTrafegus()
{
    // Has to run before InserirViagem() and BuscarTransportador(), which reopen some of these
    // queries with new parameters. The delivery, conhecimento and NF-e queries are handed on to
    // the code that builds the trip document.
    preparaConsultaViagemTrafegus(Q_InserirViagemTrafegus);
    preparaConsultaVeiculoTrafegus(Q_VeiculoTrafegus);
    preparaConsultaMotoristaTrafegus(Q_MotoristaTrafegus);
    preparaConsultaOrigemTrafegus(Q_OrigemEmpresaTrafegus);
    preparaConsultaLocaisTrafegus(Q_LocalEntregaTrafegus);
    preparaConsultaConhecimentosTrafegus(Q_ConhecimentosTrafegus);
    preparaConsultaNFeConhecimentoTrafegus(Q_NFeConhecimentosTrafegus);
    preparaConsultaDestinoTrafegus(Q_ClienteUltimaEntregaTrafegus);
    preparaConsultaConhecimentoDestinoTrafegus(Q_ConhecimentoUltimaEntregaTrafegus);
}

QString TF_IntegracaoMonitoramentoViagens::enderecoTrafegus(double AIdAPI, const QString& ARecurso, const QString& operacao,
                                                            bool lancaSemRecurso)
{
    // nome_recurso is compared with the upper-case form of the requested name, so it has to be
    // held in upper case to match. The failure fields are filled before the throw because this
    // method runs outside its callers' try blocks.
    if (lancaSemRecurso && (!consultaRecurso(AIdAPI, ARecurso)
                            || campoTrafegus(Q_ParametrosIntegracao, "nome_recurso") != ARecurso.toUpper())) {
        vStatusCode = kStatusFalhaMonitoramento;
        vRecurso = operacao;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        vErro = true;
        throw Error(mensagemRecursoAusenteMonitoramento(ARecurso, AIdAPI));
    }
    falhaVerificacoesRecurso(AIdAPI, operacao, ARecurso, true);
    // Checked before any address is returned, so a station without the application id stops here
    // with Abort and sends nothing.
    if (setting(kSettingAplicacaoTrafegus).toString().trimmed().isEmpty()) {
        falhaConfiguracao(operacao, QStringLiteral("Aplicação Pendente"),
                          QStringLiteral("Atenção, identificador da aplicação Trafegus (%1) não configurado nesta estação, "
                                         "nenhuma requisição enviada.")
                              .arg(kSettingAplicacaoTrafegus));
        throw Abort();
    }
    return campoTrafegus(Q_ParametrosIntegracao, "recurso");
}

void TF_IntegracaoMonitoramentoViagens::executaTrafegus(const QString& endereco, const QByteArray& metodo, const QString& corpo,
                                                        RespostaRest& r)
{
    ChamadaServico c = chamadaMonitoramento(endereco, metodo);
    c.corpo = corpo.toUtf8();
    c.cabecalhos.append(http::Header("Content-Type", "application/json"));
    // The reply and the last status are cleared before the call. If executaChamada() throws, the
    // callers' catch blocks find recebida false and report status 0 instead of the status of an
    // earlier request.
    r = RespostaRest();
    statusUltimaResposta_ = 0;
    const http::Response h = executaChamada(c);
    // the REST client fails before the status is taken
    if (h.status >= 500)
        throw Error(QStringLiteral("Erro ao executar ") + trechoErroChamada(c, h));
    r.recebida = true;
    r.status = h.status;
    r.texto = QString::fromUtf8(h.body);
    statusUltimaResposta_ = h.status;
    // Parsing runs without exceptions, so text that is not JSON does not fail here. Only a JSON
    // object is kept in r.objeto; for anything else the callers still have r.texto.
    Json j = Json::parse(h.body.toStdString(), nullptr, false);
    if (j.is_object())
        r.objeto = std::move(j);
}

// Looks one record up by the value appended to the address. A code in the reply means the record
// is known and its code may be stored; no code hands over to the registration in b.envia, whose
// result becomes the result of the lookup.
bool TF_IntegracaoMonitoramentoViagens::buscaTrafegus(const BuscaTrafegus& b, double AIdAPI, const QString& ARecurso)
{
    exibirLog(b.progresso, corPretaMonitoramento());
    // Built outside the try block, so the failure fields set by enderecoTrafegus() are not
    // overwritten by the catch below. The value is percent-encoded: "ABC 1234" becomes
    // "ABC%201234" and a slash becomes "%2F".
    const QString endereco = enderecoTrafegus(AIdAPI, ARecurso, b.operacao, b.lancaSemRecurso)
                           + QString::fromLatin1(QUrl::toPercentEncoding(b.valor));
    RespostaRest r;
    try {
        if (b.limpaAntes)
            vMsgRetorno.clear();
        executaTrafegus(endereco, "GET", QStringLiteral("{}"), r);
        ValidaStatusComunicacao(r.status);
        // In this variant whatever the status check left in vMsgRetorno is erased, so the row
        // written for a known record starts from a clean message.
        if (!b.limpaAntes)
            vMsgRetorno.clear();
        const QString codigo = getCamposJsonString(r.texto, QStringLiteral("codigo"));
        // The row is written for both outcomes, with "Sucesso" only when a code came back. The
        // later write tests the same flag, so a known record does not get two rows.
        if (b.logSempre) {
            if (!codigo.isEmpty())
                vMsgRetorno = QStringLiteral("Sucesso");
            GravaLogIntegracao(ARecurso, kConsultaTrafegus, AIdAPI, r.status, b.chave, endereco, r.texto, b.identificador);
        }
        if (codigo.isEmpty()) {
            exibirLog(b.textoNaoEncontrado, b.corNaoEncontrado);
            // Runs inside this try block. If the registration throws a standard exception, the
            // catch below replaces its failure fields with those of the lookup before passing the
            // exception on.
            return (this->*b.envia)(AIdAPI, b.recursoEnvio);
        }
        exibirLog(b.textoEncontrado, b.corEncontrado);
        vMsgRetorno = QStringLiteral("Sucesso");
        if (!b.logSempre)
            GravaLogIntegracao(ARecurso, kConsultaTrafegus, AIdAPI, r.status, b.chave, endereco, r.texto, b.identificador);
        // Storing comes after the log row. With codigoTopo the code must be a direct member of the
        // reply, and its absence raises an error even though the search above found a value.
        if (b.guarda) {
            const std::optional<QString> topo = b.codigoTopo ? membroTopoTrafegus(r, "codigo") : std::optional<QString>(codigo);
            if (!topo)
                throw Error(QStringLiteral("Resposta sem o membro \"codigo\""));
            b.guarda(*topo);
        }
        return true;
    } catch (const std::exception&) {
        // The usual status is that of this method's own reply, or 0 when none arrived. With
        // statusDaResposta it is the form's last one, which may belong to the registration request
        // made from here.
        vStatusCode = b.statusDaResposta ? statusUltimaResposta_ : (r.recebida ? r.status : 0);
        vRecurso = b.operacao;
        vJsonEnvio = b.envioFalha;
        vIdentificador = b.identificador;
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(b.textoFalha + mascara_.aplica(r.texto), corVermelhaMonitoramento());
        // Rethrows the original exception, so the caller can still tell an Error from an Abort.
        // The registrations and updates below replace it with Abort.
        throw;
    }
}

// Registers one record by POST. True does not mean accepted: a reply without a code also returns
// true, with vErro set and "Falha" in vMsgRetorno, so callers must look at those fields.
bool TF_IntegracaoMonitoramentoViagens::enviaTrafegus(const EnvioTrafegus& e, double AIdAPI, const QString& ARecurso)
{
    exibirLog(e.progresso, corPretaMonitoramento());
    const QString endereco = enderecoTrafegus(AIdAPI, ARecurso, e.operacao);
    RespostaRest r;
    // Declared outside the try block so that the catch can still show the service's error text
    // when a later step, such as storing the code, throws.
    QString erro;
    try {
        vMsgRetorno.clear();
        executaTrafegus(endereco, "POST", e.corpo, r);
        // No status check follows the request. A 400 with an error text and a 200 without a code
        // are handled alike, by the missing code below.
        if (e.erro == EnvioTrafegus::Erro::Campo)
            erro = getCamposJsonString(r.texto, QStringLiteral("error"));
        else
            erro = membroJsonTrafegus(r, "error", e.erro == EnvioTrafegus::Erro::Qualquer);
        if (e.logAposResposta)
            GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, r.status, e.chave, e.corpo, r.texto, e.identificador);
        const QString codigo = getCamposJsonString(r.texto, QLatin1String(e.membroCodigo));
        if (codigo.isEmpty()) {
            exibirLog(QStringLiteral("Falha! ") + mascara_.aplica(erro), corVermelhaMonitoramento());
            vErro = true;
            vMsgRetorno = QStringLiteral("Falha");
            // Logged with the fixed failure status and not the HTTP one, so a refusal that came
            // with status 200 is not recorded as a success. With logAposResposta this is the
            // second row, after the one holding the real status.
            GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, kStatusFalhaMonitoramento, e.chave, e.corpo, r.texto, e.identificador);
            return true;
        }
        // The code is stored before any success text or success row, so a failed update goes to
        // the catch without success having been announced.
        if (e.guarda)
            e.guarda(codigo);
        if (e.textoAntesDoLog)
            exibirLog(e.textoSucesso, corVerdeMonitoramento());
        vMsgRetorno = QStringLiteral("Sucesso");
        if (!e.logAposResposta)
            GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, r.status, e.chave, e.corpo, r.texto, e.identificador);
        if (!e.textoAntesDoLog)
            exibirLog(e.textoSucesso, corVerdeMonitoramento());
        return true;
    } catch (const std::exception&) {
        vStatusCode = r.recebida ? r.status : 0;
        vRecurso = e.nomeFalha;
        vJsonEnvio = e.corpo;
        vIdentificador = e.identificador;
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(e.textoExcecao + mascara_.aplica(erro), corVermelhaMonitoramento());
        // The failure has been shown and its fields filled, so the original exception ends here
        // and only Abort goes on to the caller.
        throw Abort();
    }
}

// Changes a known record by PUT and stores the code the reply returns. As in enviaTrafegus(), the
// address is built outside the try block so that its failure fields survive.
bool TF_IntegracaoMonitoramentoViagens::atualizaTrafegus(const AtualizacaoTrafegus& a, double AIdAPI, const QString& ARecurso)
{
    exibirLog(a.progresso, corPretaMonitoramento());
    const QString endereco = enderecoTrafegus(AIdAPI, ARecurso, a.operacao) + QString::fromLatin1(QUrl::toPercentEncoding(a.valor));
    RespostaRest r;
    try {
        vMsgRetorno.clear();
        executaTrafegus(endereco, "PUT", a.corpo, r);
        // Only status 200 goes on. Another status below 500 returns true with vMsgRetorno empty,
        // no stored code and no log row; from 500 up executaTrafegus() has already thrown.
        if (r.status != 200)
            return true;
        exibirLog(a.progresso, corPretaMonitoramento());
        // The searched code is always wrapped in a value, so the missing-member error below can
        // arise only for the top-level variant.
        const std::optional<QString> codigo = a.codigoBuscado ? std::optional<QString>(getCamposJsonString(r.texto, QStringLiteral("codigo")))
                                                              : membroTopoTrafegus(r, a.membroCodigo);
        if (!codigo)
            throw Error(QStringLiteral("Resposta sem o membro \"%1\"").arg(QLatin1String(a.membroCodigo)));
        a.guarda(*codigo);
        vMsgRetorno = QStringLiteral("Sucesso");
        GravaLogIntegracao(ARecurso, kAlteracaoTrafegus, AIdAPI, r.status, a.chave, a.corpo, r.texto, a.identificador);
        return true;
    } catch (const std::exception&) {
        vStatusCode = r.recebida ? r.status : 0;
        vRecurso = a.operacao;
        vJsonEnvio = a.corpo;
        vIdentificador = numeroRomaneio();
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(a.textoFalha + mascara_.aplica(r.texto), corVermelhaMonitoramento());
        throw Abort();
    }
}

namespace {

void guardaVeiculoTrafegus(const db::Query& romaneio, const QString& codigo)
{
    // The vehicle is taken from the current row of Q_Romaneio at the moment of storing, so that
    // dataset must still be on the same shipment when the reply arrives.
    guardaCodigoTrafegus("kavro_fro.equipamento", "id_integracao_trafegus", "codigo_equipamento", codigo,
                         campoTrafegus(romaneio, "codigo_veiculo"));
}

void guardaPessoaTrafegus(const QString& idEntidade, const QString& codigo)
{
    // Drivers and assistants share this column, each found by id_entidade. Someone who serves in
    // both roles keeps the code stored last.
    guardaCodigoTrafegus("kavro_rh.funcionario", "id_motorista_trafegus", "id_entidade", codigo, idEntidade);
}

} // namespace

// Looks the vehicle up by the plate of the current shipment. The log row is keyed by the shipment
// number, not by the vehicle.
bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(Q_Romaneio, "placa_veiculo");
    BuscaTrafegus b;
    b.operacao = QStringLiteral("BuscarVeiculo");
    b.progresso = QStringLiteral("Buscando veículo");
    b.valor = placa;
    b.limpaAntes = false;
    b.textoEncontrado = QStringLiteral("Veículo encontrado, iniciando atualização do veículo");
    b.corEncontrado = corVerdeMonitoramento();
    b.textoNaoEncontrado = QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo");
    b.corNaoEncontrado = corPretaMonitoramento();
    b.identificador = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    b.chave = numeroRomaneio();
    // EnviarVeiculoTrafegus() runs inside this lookup, so after its failure the status reported is
    // that of the registration's reply.
    b.statusDaResposta = true;
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    b.guarda = [this](const QString& codigo) { guardaVeiculoTrafegus(Q_Romaneio, codigo); };
    b.envia = &TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus;
    b.recursoEnvio = QStringLiteral("EnviarVeiculo");
    return buscaTrafegus(b, AIdAPI, ARecurso);
}

// Looks the driver up by CPF and falls back to EnviarMotorista(). The entity id is read at the
// start and captured by value, so the code goes to that person even if Q_Romaneio moves in the
// meantime.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(Q_Romaneio, "id_entidade_motorista");
    BuscaTrafegus b;
    b.operacao = QStringLiteral("BuscarMotorista");
    b.progresso = QStringLiteral("Buscando motorista");
    b.valor = campoTrafegus(Q_Romaneio, "cpf_cnpj_motorista");
    b.textoEncontrado = QStringLiteral("Motorista encontrado, iniciando atualização do motorista");
    b.corEncontrado = corVerdeMonitoramento();
    b.textoNaoEncontrado = QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista");
    b.corNaoEncontrado = corPretaMonitoramento();
    b.identificador = QStringLiteral("BuscarMotorista Romaneio: ") + numeroRomaneio();
    b.chave = entidade;
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Motorista - ");
    b.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    b.envia = &TF_IntegracaoMonitoramentoViagens::EnviarMotorista;
    b.recursoEnvio = QStringLiteral("EnviarMotorista");
    b.lancaSemRecurso = true;
    return buscaTrafegus(b, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(double AIdAPI, const QString& ARecurso)
{
    // only the first assistant is registered: without its CPF there is nothing to look up
    const QString cpf = campoTrafegus(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador").trimmed();
    // Returning true lets the caller go on: a shipment without an assistant is a normal case, and
    // neither a request nor a log row is made.
    if (cpf.isEmpty())
        return true;
    const QString entidade = campoTrafegus(Q_BuscaAjudanteRomaneio, "id_entidade_entregador");
    BuscaTrafegus b;
    b.operacao = QStringLiteral("BuscarAjudante");
    b.progresso = QStringLiteral("Buscando Ajudante");
    b.valor = cpf;
    b.textoEncontrado = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante");
    b.corEncontrado = corPretaMonitoramento();
    b.textoNaoEncontrado = QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante");
    b.corNaoEncontrado = corVerdeMonitoramento();
    b.identificador = QStringLiteral("BuscarAjudante Romaneio:") + numeroRomaneio();
    b.chave = entidade;
    // The row is written even when the assistant is unknown, so an inclusion leaves the lookup's
    // row followed by those of EnviarAjudante().
    b.logSempre = true;
    b.codigoTopo = true;
    b.envioFalha = QStringLiteral("{}");
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca do Ajudante - ");
    b.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    b.envia = &TF_IntegracaoMonitoramentoViagens::EnviarAjudante;
    b.recursoEnvio = QStringLiteral("EnviarAjudante");
    return buscaTrafegus(b, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(double AIdAPI, const QString& ARecurso)
{
    // Reopened for the current shipment because the document comes from it. EnviarTransportador()
    // reads the same row without opening the query, so it depends on this having run first.
    reabre(Q_InserirViagemTrafegus, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    const QString documento = campoTrafegus(Q_InserirViagemTrafegus, "documento_transportador");
    BuscaTrafegus b;
    b.operacao = QStringLiteral("BuscarTransportador");
    b.progresso = QStringLiteral("Buscando Transportador");
    b.valor = documento;
    b.textoEncontrado = QStringLiteral("Transportador encontrado");
    b.corEncontrado = corVerdeMonitoramento();
    b.textoNaoEncontrado = QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador");
    b.corNaoEncontrado = corVerdeMonitoramento();
    b.identificador = QStringLiteral("BuscarTransportador Romaneio: ") + numeroRomaneio();
    b.chave = documento;
    b.envioFalha = QStringLiteral("{}");
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca do Transportador - ");
    // guarda stays null for the carrier: the lookup only decides whether a registration is needed.
    b.envia = &TF_IntegracaoMonitoramentoViagens::EnviarTransportador;
    b.recursoEnvio = QStringLiteral("EnviarTransportador");
    return buscaTrafegus(b, AIdAPI, ARecurso);
}

// Registers the vehicle by plate and tipo_rodado. The code is read from "codigo_veiculo" and
// stored through the same helper as the lookup's, so both paths end in the same column.
bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(Q_Romaneio, "placa_veiculo");
    EnvioTrafegus e;
    e.operacao = QStringLiteral("EnviarVeiculo");
    e.progresso = QStringLiteral("Enviando veículo");
    e.corpo = corpoRegistroTrafegus("veiculo", {{"placa", placa}, {"tipo_veiculo", campoTrafegus(Q_Romaneio, "tipo_rodado")}});
    e.membroCodigo = "codigo_veiculo";
    e.erro = EnvioTrafegus::Erro::Qualquer;
    e.textoSucesso = QStringLiteral("Veículo enviado com sucesso!");
    e.identificador = QStringLiteral("EnviarVeiculo Placa: ") + placa;
    e.chave = numeroRomaneio();
    e.textoAntesDoLog = false;
    e.textoExcecao = QStringLiteral("Atenção! Falha no Envio de Veículo - ");
    e.nomeFalha = QStringLiteral("BuscarVeiculo");
    e.guarda = [this](const QString& codigo) { guardaVeiculoTrafegus(Q_Romaneio, codigo); };
    return enviaTrafegus(e, AIdAPI, ARecurso);
}

// Registers the driver from the current row of Q_Romaneio and keeps the returned
// "codigo_motorista" under the entity id read at the start.
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(Q_Romaneio, "id_entidade_motorista");
    EnvioTrafegus e;
    e.operacao = e.nomeFalha = QStringLiteral("EnviarMotorista");
    e.progresso = QStringLiteral("Enviando Motorista");
    e.corpo = corpoRegistroTrafegus("motorista", {{"cpf_motorista", campoTrafegus(Q_Romaneio, "cpf_cnpj_motorista")},
                                                  {"nome", campoTrafegus(Q_Romaneio, "nome")}});
    e.membroCodigo = "codigo_motorista";
    e.textoSucesso = QStringLiteral("Motorista enviado com sucesso!");
    e.identificador = QStringLiteral("EnviarMotorista Romaneio: ") + numeroRomaneio();
    e.chave = entidade;
    e.textoExcecao = QStringLiteral("Atenção! Falha no Envio do Motorista - ");
    e.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    return enviaTrafegus(e, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(Q_BuscaAjudanteRomaneio, "id_entidade_entregador");
    EnvioTrafegus e;
    e.operacao = e.nomeFalha = QStringLiteral("EnviarAjudante");
    e.progresso = QStringLiteral("Enviando ajudante");
    e.corpo = corpoRegistroTrafegus("ajudante", {{"cpf_ajudante", campoTrafegus(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")},
                                                 {"nome", campoTrafegus(Q_BuscaAjudanteRomaneio, "entregador_nome")}});
    // The assistant's code arrives under a different member name than the driver's, yet it is
    // stored in the same employee column.
    e.membroCodigo = "codigo_embarcador";
    e.erro = EnvioTrafegus::Erro::Campo;
    e.textoSucesso = QStringLiteral("Ajudante enviado com sucesso!");
    e.identificador = QStringLiteral("EnviarAjudante Romaneio: ") + numeroRomaneio();
    e.chave = entidade;
    e.textoAntesDoLog = false;
    // Keeps a row with the real HTTP status even when the reply has no code. An accepted assistant
    // gets just this one row, since the success row is then skipped.
    e.logAposResposta = true;
    e.textoExcecao = QStringLiteral("Atenção! Falha no Envio do Ajudante - ");
    e.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    return enviaTrafegus(e, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(double AIdAPI, const QString& ARecurso)
{
    // Reads the row that BuscarTransportador() opened. Called on its own with that query closed,
    // it would send empty fields.
    const QString documento = campoTrafegus(Q_InserirViagemTrafegus, "documento_transportador");
    const QString razao = campoTrafegus(Q_InserirViagemTrafegus, "razao_social");
    EnvioTrafegus e;
    e.operacao = e.nomeFalha = QStringLiteral("EnviarTransportador");
    e.progresso = QStringLiteral("Enviando Transportador");
    // The carrier always goes out as "pjur", and razao_social fills both name members.
    e.corpo = corpoRegistroTrafegus("transportador", {{"documento_transportador", documento},
                                                      {"tipo_pessoa", QStringLiteral("pjur")},
                                                      {"nome", razao},
                                                      {"razao_social", razao}});
    e.membroCodigo = "codigo_transportador";
    e.erro = EnvioTrafegus::Erro::Campo;
    e.textoSucesso = QStringLiteral("Transportador enviado com sucesso!");
    e.identificador = QStringLiteral("EnviarTransportador Romaneio: ") + numeroRomaneio();
    e.chave = documento;
    e.textoExcecao = QStringLiteral("Atenção! Falha no Envio do Transportador - ");
    return enviaTrafegus(e, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo(double AIdAPI, const QString& ARecurso)
{
    const QString placa = campoTrafegus(Q_Romaneio, "placa_veiculo");
    AtualizacaoTrafegus a;
    a.operacao = QStringLiteral("AtualizarVeiculo");
    a.progresso = QStringLiteral("Atualizando veículo");
    a.valor = placa;
    // The null member name sends the object alone, {"placa":...,"tipo_veiculo":...}, where
    // EnviarVeiculoTrafegus() wraps the same fields in a "veiculo" array.
    a.corpo = corpoRegistroTrafegus(nullptr, {{"placa", placa}, {"tipo_veiculo", campoTrafegus(Q_Romaneio, "tipo_rodado")}});
    a.codigoBuscado = true;
    a.identificador = placa;
    a.chave = numeroRomaneio();
    a.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    a.guarda = [this](const QString& codigo) { guardaVeiculoTrafegus(Q_Romaneio, codigo); };
    return atualizaTrafegus(a, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarMotorista(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(Q_Romaneio, "id_entidade_motorista");
    AtualizacaoTrafegus a;
    a.operacao = QStringLiteral("AtualizarMotorista");
    a.progresso = QStringLiteral("Atualizando motorista");
    // The driver is addressed by the Trafegus code in Q_Romaneio, not by CPF as in the lookup. The
    // dataset must have been opened after that code was stored, or the address ends without it.
    a.valor = campoTrafegus(Q_Romaneio, "id_motorista_trafegus");
    a.corpo = corpoRegistroTrafegus(nullptr, {{"cpf_motorista", campoTrafegus(Q_Romaneio, "cpf_cnpj_motorista")},
                                              {"nome", campoTrafegus(Q_Romaneio, "nome")}});
    a.identificador = numeroRomaneio();
    a.chave = entidade;
    a.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Motorista - ");
    a.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    return atualizaTrafegus(a, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarAjudante(double AIdAPI, const QString& ARecurso)
{
    const QString entidade = campoTrafegus(Q_BuscaAjudanteRomaneio, "id_entidade_entregador");
    const QString cpf = campoTrafegus(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador");
    AtualizacaoTrafegus a;
    a.operacao = QStringLiteral("AtualizarAjudante");
    a.progresso = QStringLiteral("Atualizando judante");
    // Unlike the driver's update, this one addresses the assistant by CPF, so it does not need a
    // code stored earlier.
    a.valor = cpf;
    a.corpo = corpoRegistroTrafegus(nullptr, {{"cpf_ajudante", cpf}, {"nome", campoTrafegus(Q_BuscaAjudanteRomaneio, "entregador_nome")}});
    // Must be a direct member of the reply; when it is missing, atualizaTrafegus() raises an error
    // instead of storing an empty code.
    a.membroCodigo = "codigo_embarcador";
    a.identificador = numeroRomaneio();
    a.chave = entidade;
    a.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Ajudante - ");
    a.guarda = [entidade](const QString& codigo) { guardaPessoaTrafegus(entidade, codigo); };
    return atualizaTrafegus(a, AIdAPI, ARecurso);
}

// Sends the complete trip of the current shipment and, when the service returns a trip code,
// stores it and marks the shipment as sent. A refusal returns true with vErro set; an exception is
// rethrown unchanged.
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Enviando Viagem"), corPretaMonitoramento());
    // Resolved first, so a missing resource or application id stops the operation before the
    // queries run.
    const QString endereco = enderecoTrafegus(AIdAPI, ARecurso, QStringLiteral("InserirViagem"));
    const std::initializer_list<std::pair<const char*, QVariant>> chave = {{"sequencial_romaneio", vSequencialRomaneio},
                                                                           {"codigo_empresa", vCodigoEmpresa}};
    reabre(Q_InserirViagemTrafegus, chave);
    reabre(Q_VeiculoTrafegus, chave);
    reabre(Q_MotoristaTrafegus, chave);
    reabre(Q_OrigemEmpresaTrafegus, chave);
    reabre(Q_ClienteUltimaEntregaTrafegus, chave);
    // The first five queries and Q_Romaneio supply the trip's data. The delivery, conhecimento and
    // NF-e queries are passed without being opened here.
    ConsultasViagemTrafegus consultas{Q_InserirViagemTrafegus, Q_VeiculoTrafegus, Q_MotoristaTrafegus, Q_OrigemEmpresaTrafegus,
                                      Q_ClienteUltimaEntregaTrafegus, Q_LocalEntregaTrafegus, Q_ConhecimentosTrafegus,
                                      Q_NFeConhecimentosTrafegus, Q_ConhecimentoUltimaEntregaTrafegus, Q_Romaneio};
    // Built outside the try block: an exception while assembling the document leaves directly,
    // without the failure fields set by the catch below.
    const QString documento = documentoViagemTrafegus(consultas, vCodigoEmpresa, vSequencialRomaneio, workstationNow());
    const QString identificador = QStringLiteral("InserirViagem Romaneio: ") + numeroRomaneio();

    RespostaRest r;
    QString mensagem;
    try {
        vMsgRetorno.clear();
        executaTrafegus(endereco, "POST", documento, r);
        ValidaStatusComunicacao(r.status);
        // The "mensagem" array has priority and the "error" array is the fallback. A value of
        // another type counts as no message, and a refusal then shows the whole reply.
        mensagem = membroJsonTrafegus(r, "mensagem");
        if (mensagem.isEmpty())
            mensagem = membroJsonTrafegus(r, "error");
        const QString viagem = getCamposJsonString(r.texto, QStringLiteral("cod_viagem"));
        if (viagem.isEmpty()) {
            // a reply without a message shows itself
            exibirLog(mascara_.aplica(mensagem.isEmpty() ? r.texto : mensagem), corVermelhaMonitoramento());
            vErro = true;
            vMsgRetorno = QStringLiteral("Falha");
            // A refusal is logged with the fixed failure status, and the shipment keeps its
            // monitoring status, so no trip code is recorded.
            GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, kStatusFalhaMonitoramento, numeroRomaneio(), documento, r.texto,
                               identificador);
            return true;
        }
        vStatusCode = r.status;
        db::Query u(QStringLiteral("Data_Base"));
        // The status and the trip code are written in one statement, so a shipment marked '1' here
        // also has the code that the effect and the cancel need.
        u.sql() << "UPDATE kavro_ven.romaneio SET status_monitoramento = '1', id_viagem_trafegus = :id_viagem_trafegus"
                << " WHERE sequencial_romaneio = :sequencial_romaneio";
        bool numero = false;
        const double codigo = viagem.toDouble(&numero);
        if (numero)
            u.paramByName(QStringLiteral("id_viagem_trafegus")).setAsFloat(codigo);
        else
            u.paramByName(QStringLiteral("id_viagem_trafegus")).setAsString(viagem);
        u.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
        u.execSql();
        exibirLog(QStringLiteral("Viagem enviado com sucesso!"), corVerdeMonitoramento());
        vMsgRetorno = QStringLiteral("Sucesso");
        // Set only after the shipment was updated. If the update throws, the catch reports a
        // failure although the service has already returned a trip code.
        vViagemFaturada = true;
        GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, r.status, numeroRomaneio(), documento, r.texto, identificador);
        return true;
    } catch (const std::exception&) {
        vStatusCode = r.recebida ? r.status : 0;
        vRecurso = ARecurso;
        vJsonEnvio = documento;
        vIdentificador = identificador;
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + mascara_.aplica(mensagem), corVermelhaMonitoramento());
        throw;
    }
}

// The effect (status 1 sent, shipment 2) or the cancel (status 2 sent, shipment 3) of the trip.
bool TF_IntegracaoMonitoramentoViagens::statusViagemTrafegus(bool cancela, double AIdAPI, const QString& ARecurso)
{
    exibirLog(cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("Efetivando Viagem"), corPretaMonitoramento());
    QString endereco = enderecoTrafegus(AIdAPI, ARecurso, cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("AtualizarViagem"));
    // Reopened so that a trip code stored by InserirViagem() after the dataset was last opened is
    // seen here.
    reabre(Q_Romaneio, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    QString viagem = campoTrafegus(Q_Romaneio, "id_viagem_trafegus");
    if (viagem.isEmpty())
        viagem = QStringLiteral("0");
    // The registered address holds the marker ":id_viagem" in its path. With code 4521,
    // "/viagem/:id_viagem" becomes "/viagem/4521"; a shipment without a code uses 0.
    endereco.replace(QStringLiteral(":id_viagem"), QString::fromLatin1(QUrl::toPercentEncoding(viagem)));
    const QString corpo = cancela ? QStringLiteral(" {\"status_viagem\": {\"id_novo_status\": 2}}")
                                  : QStringLiteral(" {\"status_viagem\": {\"id_novo_status\": 1}}");
    const QString identificador = cancela ? QStringLiteral("Cancelamento viagem") : QStringLiteral("Efetivando viagem");
    RespostaRest r;
    try {
        vMsgRetorno.clear();
        executaTrafegus(endereco, "PUT", corpo, r);
        // Only 201 changes the shipment. A 200 takes the other branch: the reply is shown,
        // vMsgRetorno becomes "Falha" and the monitoring status stays as it was.
        if (r.status == 201) {
            vStatusCode = 201;
            db::Query u(QStringLiteral("Data_Base"));
            u.sql() << "UPDATE kavro_ven.romaneio SET status_monitoramento = :status_monitoramento"
                    << " WHERE sequencial_romaneio = :sequencial_romaneio";
            u.paramByName(QStringLiteral("status_monitoramento")).setAsString(cancela ? QStringLiteral("3") : QStringLiteral("2"));
            u.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
            u.execSql();
            exibirLog(cancela ? QStringLiteral("Viagem Cancelada com sucesso!") : QStringLiteral("Viagem Efetivada com sucesso!"),
                      corVerdeMonitoramento());
            vMsgRetorno = QStringLiteral("Sucesso");
        } else {
            exibirLog(mascara_.aplica(r.texto), corVermelhaMonitoramento());
            vMsgRetorno = QStringLiteral("Falha");
        }
        // Written for both outcomes with the real HTTP status, while vMsgRetorno tells success
        // from failure. The method returns true in both cases, so true means only that a reply was
        // handled.
        GravaLogIntegracao(ARecurso, kInclusaoTrafegus, AIdAPI, r.status, numeroRomaneio(), corpo, r.texto, identificador);
        return true;
    } catch (const std::exception&) {
        vStatusCode = r.recebida ? r.status : 0;
        vRecurso = cancela ? QStringLiteral("CancelarViagem") : ARecurso;
        vJsonEnvio = corpo;
        vIdentificador = identificador + QStringLiteral(" Pendente");
        vMsgRetorno = QStringLiteral("Falha");
        // The two operations end differently after an exception: a cancel returns false and lets
        // the caller continue, while an effect throws Abort and stops it.
        if (cancela) {
            exibirLog(QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + mascara_.aplica(r.texto)
                          + QStringLiteral(", verique no console de integração"),
                      corVermelhaMonitoramento());
            return false;
        }
        exibirLog(QStringLiteral("Atenção! Falha na efetivação da viagem - ") + mascara_.aplica(r.texto), corVermelhaMonitoramento());
        throw Abort();
    }
}

// The false selects the effect: status 1 goes to the service and the shipment moves to '2' on a
// 201. A failed request leaves through Abort.
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(double AIdAPI, const QString& ARecurso)
{
    return statusViagemTrafegus(false, AIdAPI, ARecurso);
}

// The true selects the cancel: status 2 goes to the service and the shipment moves to '3'. Callers
// have to test the result, since an exception during the request arrives here as false.
bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(double AIdAPI, const QString& ARecurso)
{
    return statusViagemTrafegus(true, AIdAPI, ARecurso);
}

} // namespace kavro::integrations
