/*
 * Takes manifests through the component held in the context, as the road that FluxoMDFe works
 * over. A send or a resolve from the tab first passes the selection checks, then runs inside
 * executarEReselecionar, with a workflow made by fluxo() for that call. The workflow gets its
 * replies and results through the request methods here, which turn the component's text into
 * TRetornoManager readings. Cancellation and closing first load the manifest with eventoMDFe. What
 * outlives a call is the context's callbacks and the flag transmitido_, which tells a request that
 * failed before transmission from one that may have gone out.
 */
#include "edoc/rotas/componente/EnvioMDFe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/PKG_MDFE.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioMDFe = QStringLiteral("Data_Base");

// The manifest with its company state's zone, for the events.
struct EventoMDFe {
    bool achou = false;
    QString chave, protocolo, situacao, fuso, codigoUF, codigoMunicipio, dataEncerramento;
};

// Both joins are LEFT, so a manifest whose company or state row is absent is still found, with an
// empty fuso. When no manifest has the id, achou stays false and all the strings are empty.
EventoMDFe eventoMDFe(double id_mdfe)
{
    db::Query q(kBaseEnvioMDFe);
    q.sql() << "SELECT M.CHAVE_ACESSO, M.NUMERO_PROTOCOLO, M.SITUACAO_MDFE, E.FUSO_HORARIO, M.EMITENTE_UF_CODIGO_IBGE,"
            << "       M.EMITENTE_MUNICIPIO_CODIGO, M.DATA_ENCERRAMENTO"
            << "  FROM KAVRO_FIS.MDFE M"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO E ON E.UF = EM.UF"
            << " WHERE M.ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    EventoMDFe e;
    if (q.eof())
        return e;
    e.achou = true;
    e.chave = q.field(0).asString();
    e.protocolo = q.field(1).asString();
    e.situacao = q.field(2).asString();
    e.fuso = q.field(3).asString();
    // A null IBGE code becomes an empty string, so that a missing code is not passed on as a
    // number; the same holds for the municipality below.
    e.codigoUF = q.field(4).isNull() ? QString() : QString::number(q.field(4).asInteger());
    e.codigoMunicipio = q.field(5).isNull() ? QString() : QString::number(q.field(5).asInteger());
    // A manifest with no closing date takes the server's current day. The time of day is dropped
    // in both cases.
    e.dataEncerramento = (q.field(6).isNull() ? core::dataServidor().date() : q.field(6).asDateTime().date()).toString(QStringLiteral("yyyy-MM-dd"));
    return e;
}

QString dataHoraEventoAgoraMDFe(const QString& fuso) { return core::formatarDataHoraFuso(core::dataServidor(), fuso); }

} // namespace

EnvioMDFe::EnvioMDFe(ContextoEnvioMDFe contexto) : c_(std::move(contexto)) {}

void EnvioMDFe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

void EnvioMDFe::verificaNotasRomaneioMDFe(db::Query& selecao) { selecaoMDFe().verificaNotasRomaneioMDFe(selecao); }

bool EnvioMDFe::verificaSelecaoEnvioResolucaoMDFe(char operacao, db::Query& selecao)
{
    return selecaoMDFe().verificaSelecaoEnvioResolucaoMDFe(operacao, selecao);
}

// The notes check returns nothing, so it can stop the send only by throwing; the second check
// stops it by returning false. Both come before the log is cleared, so a refused selection leaves
// the previous run's log on screen.
void EnvioMDFe::transmitirMDFe(db::Query& selecao, const QStringList& ordemGrade)
{
    verificaNotasRomaneioMDFe(selecao);
    if (!verificaSelecaoEnvioResolucaoMDFe('E', selecao))
        return;
    if (c_.limparLog)
        c_.limparLog();
    executarEReselecionar(selecao, [&] {
        enviarLoteMDFe(selecao, ordemGrade);
        log(QString());
    });
}

void EnvioMDFe::executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo)
{
    selecaoMDFe().executarEReselecionar(selecao, corpo);
}

SelecaoMDFe EnvioMDFe::selecaoMDFe() const { return SelecaoMDFe({c_.log, c_.formaEmissao, c_.reselecionar}); }

FluxoMDFe EnvioMDFe::fluxo()
{
    PassosFluxoMDFe p;
    p.log = c_.log;
    p.formaEmissao = c_.formaEmissao;
    p.tx2 = c_.tx2;
    // The selection is reopened before the e-mail callback gets it, so the callback works on rows
    // loaded after the send. The lambda holds this object's pointer, so the workflow must not
    // outlive the EnvioMDFe that made it.
    p.aposEnvio = [this](db::Query& selecao) {
        abrirMDFeSelecionado(selecao);
        if (c_.email)
            c_.email(selecao);
    };
    return FluxoMDFe(*this, std::move(p));
}

core::TRetornoManager EnvioMDFe::enviarLoteMDFe(db::Query& selecao, const QStringList& ordemGrade) { return fluxo().enviar(selecao, ordemGrade); }

// Gives one reading per manifest, in the order of the batch. An exception on the way discards the
// readings gathered so far.
std::vector<core::TRetornoManager> EnvioMDFe::pedirEnvioMDFe(const std::vector<MDFeDoLote>& lote)
{
    std::vector<core::TRetornoManager> leituras;
    // Cleared at the start of each request, so that envioNaoTransmitidoMDFe answers for this
    // request and not for an earlier one.
    transmitido_ = false;
    for (const MDFeDoLote& m : lote) {
        QStringList tx2{QStringLiteral("Formato=tx2")};
        tx2 << m.mdfe.MDFe;
        const QString xml = c_.spdMDFe->ConverterTx2ParaXml(tx2.join(QStringLiteral("\r\n")));
        const QString assinado = c_.spdMDFe->AssinarMDFe(xml);
        // Set after the conversion and the signature but before the send. A failure in those two
        // steps on the first manifest leaves it false, so nothing went out; a failure in the send
        // itself leaves it true, because the request may have arrived. With two manifests, a
        // conversion failure on the second also finds it true, since the first was already handed
        // over.
        transmitido_ = true;
        const QString resposta = c_.spdMDFe->EnviarMDFeSincrono(assinado);
        if (c_.validaException)
            c_.validaException(resposta);
        core::TRetornoManager leitura = core::lerRetornoEnvio(resposta);
        // A reply that carries no key takes the key of its own row, because retornoEnvioMDFe looks
        // for the XML by that key.
        if (leitura.chaveAcesso.trimmed().isEmpty())
            leitura.chaveAcesso = m.chaveLinha;
        leituras.push_back(leitura);
    }
    return leituras;
}

core::TRetornoManager EnvioMDFe::retornoEnvioMDFe(const MDFeDoLote& m, const core::TRetornoManager& leitura)
{
    // The XML is stored only when the component's folder yields a file for the key; otherwise the
    // result is still built, without it.
    if (const auto arquivo = xmlDestinatarioMDFe(c_.spdMDFe->GetDiretorioXmlDestinatario(), leitura.chaveAcesso))
        gravarXmlMDFe(m.mdfe.id_mdfe, *arquivo);
    core::TRetornoManager resultado = montarRetornoNFe(m.mdfe.id_mdfe, leitura, m.mdfe.descricaoFormaEmissao);
    resultado.descricaoFormaEmissao = m.mdfe.descricaoFormaEmissao;
    return resultado;
}

RespostaCancelamentoMDFe EnvioMDFe::pedirCancelamentoMDFe(double id_mdfe, const QString& justificativa)
{
    const EventoMDFe e = eventoMDFe(id_mdfe);
    const QString resposta =
        c_.spdMDFe->CancelarMDFe(e.chave, e.protocolo, justificativa, dataHoraEventoAgoraMDFe(e.fuso), QStringLiteral("1"), e.fuso);
    const core::TRetornoManager r = core::lerRetornoEvento(resposta);
    // the event's status and reason as the reader keeps them
    RespostaCancelamentoMDFe lida;
    lida.protocolo = r.protocoloCancelamento;
    // Code and message fall back separately: a blank codigoRetorno with situacao "X" gives code
    // "X", while a filled descricaoRetorno is still kept as the message.
    lida.codigo = r.codigoRetorno.trimmed().isEmpty() ? r.situacao : r.codigoRetorno;
    lida.mensagem = r.descricaoRetorno.trimmed().isEmpty() ? r.descricaoSituacao : r.descricaoRetorno;
    lida.data = r.dataCancelamento;
    return lida;
}

// Nothing of the reply is returned, so a refusal can reach the caller only as an exception, from
// the component or from validaException.
void EnvioMDFe::pedirEncerramentoMDFe(double id_mdfe)
{
    const EventoMDFe e = eventoMDFe(id_mdfe);
    const QString resposta = c_.spdMDFe->EncerrarMDFe(e.chave, e.protocolo, dataHoraEventoAgoraMDFe(e.fuso), QStringLiteral("1"),
                                                      e.dataEncerramento, e.codigoUF, e.codigoMunicipio, e.fuso, QString());
    if (c_.validaException)
        c_.validaException(resposta);
}

void EnvioMDFe::resolverMDFeSelecionados(db::Query& selecao)
{
    if (c_.limparLog)
        c_.limparLog();
    // Code 1 is the one form let through. Without the callback, a default-built form is what gets
    // tested.
    const TFormaEmissao forma = c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{};
    if (forma.codigo != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (!verificaSelecaoEnvioResolucaoMDFe('R', selecao))
        return;
    executarEReselecionar(selecao, [&] { fluxo().resolverSelecao(selecao); });
}

void EnvioMDFe::resolverMDFe(double id_mdfe, const QString& chave) { fluxo().resolver(id_mdfe, chave, QString()); }

core::TRetornoManager EnvioMDFe::pedirResolucaoMDFe(double, const QString&, const QString&, const core::TRetornoManager& consultado)
{
    // The consult already holds the final answer on this road, so it is handed back unchanged and
    // no second request is made.
    return consultado;
}

void EnvioMDFe::completarXmlMDFe(double id_mdfe, const core::TRetornoManager& r)
{
    if (r.situacao != QLatin1String("A"))
        return;
    db::Query q(kBaseEnvioMDFe);
    q.sql() << "SELECT ARQUIVO_MDFE FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    // Fills the column only while it is empty, so an XML already stored is not overwritten.
    if (!q.eof() && q.field(0).asString().isEmpty())
        if (const auto arquivo = xmlDestinatarioMDFe(c_.spdMDFe->GetDiretorioXmlDestinatario(), r.chaveAcesso))
            gravarXmlMDFe(id_mdfe, *arquivo);
}

void EnvioMDFe::aplicarRetornoMDFe(const core::TRetornoManager& resultado, bool resolvendo) { aplicarSituacaoMDFe(resultado, resolvendo); }

core::TRetornoManager EnvioMDFe::consultarSituacaoMDFe(const QString& chave, double id_mdfe)
{
    // The key asked for goes to the reader along with the reply, and the reading is then tied to
    // the manifest's id.
    return normalizarRetorno(lerConsultaMDFe(c_.spdMDFe->ConsultarMDFe(chave), chave), id_mdfe);
}

void EnvioMDFe::exibirResultadoMDFe(const core::TRetornoManager& resultado) { fluxo().exibirResultado(resultado); }

} // namespace kavro::edoc
