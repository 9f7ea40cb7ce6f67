/*
 * Sends manifests to the fiscal-document service over HTTP, reads what it reports and writes that
 * to each manifest's row. FluxoMDFe runs the workflow and calls back into this class for the
 * requests: the lot's POST with a consult per key of its reply, the cancellation, the closing and
 * the resolve. Consult lines are positional, so the field lists in the paths and the code that
 * reads the lines must agree. The one state that changes between calls is postado_, set by the
 * send and read afterwards to judge whether a failed lot had left.
 */
#include "edoc/rotas/servico/EnvioMDFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/SelecaoMDFe.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioMDFeServico = QStringLiteral("Data_Base");
// The reply's columns follow this list. It lacks the cstat that the single consult below asks for
// between chave and motivo, so linhaConsultaLoteMDFe puts an empty column there before the line is
// read.
const QString kCaminhoConsultaLoteMDFe = QStringLiteral(
    "/ManagerAPIWeb/mdfe/consulta?Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,"
    "nprotcanc,dtEncerramento,nprotenc,nlote&Filtro=chave=");
// consultarMDFe hands a line of this list unchanged to normalizarRetornoServico, so this order is
// the layout the lot's lines are brought to.
const QString kCaminhoConsultaMDFe = QStringLiteral(
    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
    "nmdf,serie,nprotcanc,dtencerramento,nprotenc&Filtro=chave=");
const QString kCaminhoXmlMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=");
const QString kCaminhoXmlCancelamentoMDFe =
    QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=");
const QString kFimCancelamentoMDFe = QStringLiteral("</procCancMDFe>");
const QString kNaoEncontradaMDFe = QStringLiteral("EspdManCTeHandleNotFoundException");
// Marks an exception reply in salvarXmlMDFe: not empty, so it can still be written, yet distinct
// from real XML.
const QString kXmlEmBrancoMDFe = QStringLiteral("  ");
constexpr int kTamanhoLogRetornoMDFe = 1800;

// Separators become blanks before the trim, so one at the end drops out too: "107|" gives "107".
QString textoStatusMDFe(QString texto) { return texto.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed(); }

// The text after the first `marca` (empty when absent).
QString aposMarcaMDFe(const QString& texto, const QString& marca)
{
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? QString() : texto.mid(i + marca.size());
}

// Without `marca` the whole text stays, unlike aposMarcaMDFe, so a status text cut short still
// yields its last part.
QString antesMarcaMDFe(const QString& texto, const QString& marca)
{
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? texto : texto.left(i);
}

// An HttpError is taken as a request that got no reply; any other failure counts as the service's
// answer.
bool semRespostaMDFeServico(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

// Empty when the manifest has no row; salvarXmlMDFe then finds nothing to protect from the blanks.
QString xmlGuardadoMDFe(double id_mdfe)
{
    db::Query q(kBaseEnvioMDFeServico);
    q.sql() << "SELECT ARQUIVO_MDFE FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Q_CancelamentoMDFe and Q_EncerramentoMDFe: the manifest's row (empty when it has none).
void abrirEventoMDFe(db::Query& q, double id_mdfe)
{
    q.sql() << "SELECT M.* FROM KAVRO_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
}

// A missing column and a null one both give an empty text, so the field still goes out in the body
// with nothing after its "=".
QString campoEventoMDFe(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asString() : QString();
}

// Read as an integer so that a numeric column is written in plain digits, with no decimal part.
QString codigoEventoMDFe(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? QString::number(f->asInteger()) : QString();
}

// DATA_ENCERRAMENTO_MDFE: the closing date, else the server's day, "yyyy-MM-dd".
QString dataEncerramentoEventoMDFe(const db::Query& q)
{
    const db::Field* f = q.findField(QStringLiteral("DATA_ENCERRAMENTO"));
    return (f && !f->isNull() ? f->asDateTime().date() : core::dataServidor().date()).toString(QStringLiteral("yyyy-MM-dd"));
}

// One body line of fields, every value URL-encoded.
QStringList corpoEventoMDFe(const QList<QPair<QString, QString>>& campos)
{
    QStringList partes;
    for (const auto& [nome, valor] : campos)
        partes << nome + QLatin1Char('=') + codificaValorServico(valor);
    // A list of one entry, since the pairs are already joined, as in
    // "ChaveNota=123&SequenciaEvento=1".
    return {partes.join(QLatin1Char('&'))};
}

} // namespace

// Each marker is searched in the text after the one before, so they must come in this order.
// "AMBIENTE=Producao MODOATUAL=Normal NORMAL=107|Em Operacao[Estatística]" gives ambiente
// "Producao", modo "Normal", indiceModo 0 and sefaz "Em Operacao".
StatusServicoMDFe lerStatusMDFe(const QString& retorno)
{
    StatusServicoMDFe s;
    QString texto = retorno;
    texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // When this marker is missing the text becomes empty, so the three texts end up empty and
    // indiceModo is 1.
    texto = aposMarcaMDFe(texto, QStringLiteral("AMBIENTE="));
    s.ambiente = textoStatusMDFe(antesMarcaMDFe(texto, QStringLiteral("MODOATUAL")));
    texto = aposMarcaMDFe(texto, QStringLiteral("MODOATUAL="));
    // The test ignores case but the text keeps its own: "NORMAL" passes here and still gives index
    // 1 below. Another mode is cut at 12 characters, just enough for "Contingência".
    s.modo = (texto.left(10).toUpper().contains(QLatin1String("NORMAL")) ? texto.left(6) : texto.left(12)).trimmed();
    s.indiceModo = s.modo == QLatin1String("Normal") ? 0 : 1;
    // the authority's status code and its delimiter come before its situation: three digits as a rule,
    // any count of them read here
    QString sefaz = aposMarcaMDFe(texto, QStringLiteral("NORMAL="));
    qsizetype p = 0;
    while (p < sefaz.size() && sefaz.at(p).isDigit())
        ++p;
    // Skips one delimiter, but never a letter: "107|Em Operacao" is read from position 4, "107Em
    // Operacao" from 3.
    if (p < sefaz.size() && !sefaz.at(p).isLetter())
        ++p;
    s.sefaz = textoStatusMDFe(antesMarcaMDFe(sefaz.mid(p), QStringLiteral("[Estatística]")));
    return s;
}

// With "|", "12|3524|ok" gives "3524", and "3524|CONTINGÊNCIA" gives "3524" too because it is read
// from its start. A line without the delimiter comes back whole, trimmed.
QString chaveLinhaLoteMDFe(const QString& linha, const QString& delimitador)
{
    QString resto = linha;
    if (!linha.contains(QLatin1String("999")) && !linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"))) {
        // indexOf finds an empty text at position 0, so an empty delimiter is treated as not
        // found, here and below.
        const qsizetype i = delimitador.isEmpty() ? -1 : linha.indexOf(delimitador);
        resto = i < 0 ? linha : linha.mid(i + delimitador.size());
    }
    const qsizetype fim = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    return (fim < 0 ? resto : resto.left(fim)).trimmed();
}

QString linhaConsultaLoteMDFe(const QString& linha, const QString& delimitador)
{
    QStringList campos = camposLinhaServico(linha, delimitador);
    // A line this short has no key and motivo to realign, and inserting at 2 would be out of range
    // with fewer than two columns.
    if (campos.size() < 2)
        return linha;
    // "p|k|motivo|A" becomes "p|k||motivo|A": motivo moves from index 2 to 3, where the single
    // consult has it.
    campos.insert(2, QString());
    return campos.join(delimitador);
}

EnvioMDFeServico::EnvioMDFeServico(ContextoEnvioMDFeServico contexto) : c_(std::move(contexto))
{
    // Refused here so that servico() can dereference the pointer without a test. The connection is
    // not owned and must outlive this object.
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void EnvioMDFeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& EnvioMDFeServico::servico() const { return *c_.servico; }

// Asked again at each call, so a change of mode is followed without rebuilding this object.
TFormaEmissao EnvioMDFeServico::forma() const
{
    return c_.formaEmissao ? c_.formaEmissao() : formaEmissaoMDFe(0, QString());
}

void EnvioMDFeServico::registra(const QString& texto) const
{
    if (c_.registraRetorno)
        c_.registraRetorno(texto);
}

void EnvioMDFeServico::exibirResultadoMDFe(const core::TRetornoManager& resultado) { fluxo().exibirResultado(resultado); }

// --- The send

void EnvioMDFeServico::enviarMDFe(db::Query& selecao)
{
    // Both checks run ahead of executarEReselecionar, so a refused selection neither clears the
    // log nor refreshes the status.
    SelecaoMDFe regras = regrasMDFe();
    regras.verificaNotasRomaneioMDFe(selecao);
    if (!regras.verificaSelecaoEnvioResolucaoMDFe('E', selecao))
        return;
    executarEReselecionar(selecao, [&] {
        if (c_.limparLog)
            c_.limparLog();
        montarEnviarLoteMDFe(selecao);
        log(QString());
    });
}

// The callback captures this object, so the returned rules must not outlive it; the callers here
// use them within one action.
SelecaoMDFe EnvioMDFeServico::regrasMDFe()
{
    ContextoSelecaoMDFe c;
    c.formaEmissao = [this] { return forma(); };
    c.log = c_.log;
    c.reselecionar = c_.reselecionar;
    return SelecaoMDFe(std::move(c));
}

void EnvioMDFeServico::executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo)
{
    regrasMDFe().executarEReselecionar(selecao, [&] {
        // Part of the body handed to SelecaoMDFe, so a failing refresh is handled like a failing
        // action and `corpo` does not start.
        if (!selecao.isEmpty() && c_.atualizarStatus)
            c_.atualizarStatus();
        corpo();
    });
}

// Built anew for each call with this object as its road: FluxoMDFe steers and comes back through
// the IRotaMDFe overrides. It must not outlive this object.
FluxoMDFe EnvioMDFeServico::fluxo()
{
    PassosFluxoMDFe p;
    p.log = c_.log;
    p.formaEmissao = [this] { return forma(); };
    p.tx2 = c_.tx2;
    return FluxoMDFe(*this, std::move(p));
}

void EnvioMDFeServico::montarEnviarLoteMDFe(db::Query& selecao) { fluxo().enviar(selecao, {}); }

void EnvioMDFeServico::verificarEnvioMDFe()
{
    // Without the callback, or with an answer other than "1", the send goes on.
    if (c_.numeracaoAutomatica && c_.numeracaoAutomatica() == QLatin1String("1"))
        throw Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática ativa no ManagerEdoc."));
}

// Relies on postado_, so it speaks only of the latest pedirEnvioMDFe made on this same object.
bool EnvioMDFeServico::envioNaoTransmitidoMDFe(const std::exception& falha) const { return envioRecusadoServico(falha, postado_); }

std::vector<core::TRetornoManager> EnvioMDFeServico::pedirEnvioMDFe(const std::vector<MDFeDoLote>& mdfes)
{
    // One format line serves the whole lot, followed by a TX2 per manifest.
    QStringList lote{QStringLiteral("Formato=tx2")};
    for (const MDFeDoLote& m : mdfes)
        lote << m.mdfe.MDFe;
    const QString ultimo = mdfes.empty() ? QString() : mdfes.back().numero;
    // Cleared before the POST and set only once it returns: a throw from post leaves false, while
    // a failure in the reply's check or in a consult finds true. Setting it after those checks
    // would make an answered lot look unsent.
    postado_ = false;
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/envia"), corpoArquivoServico(lote));
    postado_ = true;
    // Recorded ahead of validaException, so a refused lot still leaves its reply in the return
    // log, under the number of the lot's last manifest.
    registra(QStringLiteral("Retorno MDFE - ") + ultimo + QStringLiteral(" - ") + resposta.left(kTamanhoLogRetornoMDFe).trimmed());
    validaException(resposta, servico().delimitador);

    QStringList consultas;
    for (const QString& linha : linhasRespostaServico(resposta)) {
        const QString chave = chaveLinhaLoteMDFe(linha, servico().delimitador);
        // An empty key would send the consult with an empty filter.
        if (chave.isEmpty())
            continue;
        consultas << linhasRespostaServico(servico().get(kCaminhoConsultaLoteMDFe + codificaValorServico(chave)));
        // Written once per key with all the lines gathered so far: with one line per consult, the
        // second entry holds two, cut at 1800 characters.
        registra(QStringLiteral("Consulta MDFE - ") + ultimo + QStringLiteral(" - ")
                 + consultas.join(QStringLiteral("\r\n")).left(kTamanhoLogRetornoMDFe).trimmed());
    }
    // Built after the last consult, so a consult that throws leaves the caller with no readings
    // from this lot.
    std::vector<core::TRetornoManager> leituras;
    for (const QString& consulta : consultas) {
        core::TRetornoManager l;
        l.retorno_completo = linhaConsultaLoteMDFe(consulta, servico().delimitador);
        const QStringList campos = camposLinhaServico(l.retorno_completo, servico().delimitador);
        // The column added at index 2 leaves the key at 1. A line with fewer than two columns gets
        // an empty key.
        l.chaveAcesso = campos.size() > 1 ? campos.at(1).trimmed() : QString();
        leituras.push_back(l);
    }
    return leituras;
}

core::TRetornoManager EnvioMDFeServico::retornoEnvioMDFe(const MDFeDoLote& m, const core::TRetornoManager& leitura)
{
    // The line was consulted a moment ago in pedirEnvioMDFe, so it is handed over with reconsultar
    // false.
    core::TRetornoManager r = montarRetorno(m.mdfe.id_mdfe, leitura.chaveAcesso, false, leitura.retorno_completo);
    r.descricaoFormaEmissao = forma().descricao;
    return r;
}

RespostaCancelamentoMDFe EnvioMDFeServico::pedirCancelamentoMDFe(double id_mdfe, const QString& justificativa)
{
    db::Query q(kBaseEnvioMDFeServico);
    abrirEventoMDFe(q, id_mdfe);
    const QStringList corpo = corpoEventoMDFe({{QStringLiteral("ChaveNota"), campoEventoMDFe(q, "CHAVE_ACESSO")},
                                               {QStringLiteral("Justificativa"), justificativa},
                                               {QStringLiteral("DHEvento"), dataHoraEventoMDFe(q)}});
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), corpo);
    validaException(resposta, servico().delimitador);
    // "protocol|status|message"; the service's answer carries no date
    const QString& d = servico().delimitador;
    // With "|", "935|135|Evento registrado" gives protocol "935", code "135" and the rest as
    // message. Without a delimiter the whole reply is the protocol and the other two stay empty;
    // further delimiters remain in the message.
    const qsizetype p1 = d.isEmpty() ? -1 : resposta.indexOf(d);
    const QString resto = p1 < 0 ? QString() : resposta.mid(p1 + d.size());
    const qsizetype p2 = d.isEmpty() ? -1 : resto.indexOf(d);
    RespostaCancelamentoMDFe r;
    r.protocolo = (p1 < 0 ? resposta : resposta.left(p1)).trimmed();
    r.codigo = (p2 < 0 ? resto : resto.left(p2)).trimmed();
    r.mensagem = p2 < 0 ? QString() : resto.mid(p2 + d.size()).trimmed();
    return r;
}

void EnvioMDFeServico::pedirEncerramentoMDFe(double id_mdfe)
{
    db::Query q(kBaseEnvioMDFeServico);
    abrirEventoMDFe(q, id_mdfe);
    // closed in the issuer's own municipality
    const QStringList corpo = corpoEventoMDFe({{QStringLiteral("ChaveNota"), campoEventoMDFe(q, "CHAVE_ACESSO")},
                                               {QStringLiteral("DHEvento"), dataHoraEventoMDFe(q)},
                                               {QStringLiteral("NumProtocolo"), campoEventoMDFe(q, "NUMERO_PROTOCOLO")},
                                               {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                                               {QStringLiteral("DataEncerramento"), dataEncerramentoEventoMDFe(q)},
                                               {QStringLiteral("CodUfEncerramento"), codigoEventoMDFe(q, "EMITENTE_UF_CODIGO_IBGE")},
                                               {QStringLiteral("CodMunicipioEncerramento"), codigoEventoMDFe(q, "EMITENTE_MUNICIPIO_CODIGO")}});
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"), corpo);
    // An exception reply throws here, so it never reaches the log line below as if it were the
    // closing's answer.
    validaException(resposta, servico().delimitador);
    log(resposta, Qt::red);
}

// The send passes its consulted line with the current emission form; the resolve passes
// reconsultar true, which leaves both empty and relies on the callback to consultarMDFe.
core::TRetornoManager EnvioMDFeServico::montarRetorno(double id, const QString& chave, bool reconsultar, const QString& linha)
{
    AbaRetornoServico aba;
    aba.mdfe = true;
    return montarRetornoServico(id, chave, reconsultar, reconsultar ? QString() : forma().descricao, linha, servico().delimitador, aba,
                                [this](const QString& k, double i) { return consultarMDFe(k, i); });
}

// --- Results and states

void EnvioMDFeServico::tratarRetornoMDFe(const core::TRetornoManager& r, bool resolvendo)
{
    // Comes before the state: a failed fetch is swallowed inside, but an abort or a failing write
    // leaves here with the state untouched.
    salvarXmlMDFe(r);
    // The cancelled state and the discard need the service again, so they are passed in as
    // callbacks to this class.
    aplicarSituacaoMDFe(
        r, resolvendo, [this](const core::TRetornoManager& c) { setarSituacaoMDFeCancelado(c.chaveAcesso, c.id_documento); },
        [this](const core::TRetornoManager& d) { descartarMDFe(d.chaveAcesso); });
}

void EnvioMDFeServico::salvarXmlMDFe(const core::TRetornoManager& r)
{
    QString xml = r.xmlDestinatario;
    // The service is asked only when the result did not bring the XML with it.
    if (xml.isEmpty()) {
        try {
            xml = servico().get(kCaminhoXmlMDFe + codificaValorServico(r.chaveAcesso));
            if (validaExceptionSemRetornarExcecao(xml))
                xml = kXmlEmBrancoMDFe;
        } catch (const Abort&) {
            // Caught ahead of the general handler, which would otherwise swallow the abort.
            throw;
        } catch (const std::exception&) {
            // A failed fetch stores nothing and does not stop tratarRetornoMDFe from applying the
            // state.
            xml.clear();
        }
    }
    // the blanks of an exception reply never replace a stored XML
    if (xml.isEmpty() || (xml == kXmlEmBrancoMDFe && !xmlGuardadoMDFe(r.id_documento).isEmpty()))
        return;
    gravarXmlMDFe(r.id_documento, {xml});
}

void EnvioMDFeServico::setarSituacaoMDFeCancelado(const QString& chave, double id_mdfe)
{
    const core::TRetornoManager consulta = consultarMDFe(chave, id_mdfe);
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // namespace's function. An XML that could not be fetched arrives empty and the state is still
    // written.
    edoc::setarSituacaoMDFeCancelado(id_mdfe, buscarXmlCancelamentoMDFe(chave), consulta.dataCancelamento);
}

QString EnvioMDFeServico::buscarXmlCancelamentoMDFe(const QString& chave)
{
    try {
        const QString resposta = servico().get(kCaminhoXmlCancelamentoMDFe + codificaValorServico(chave));
        validaException(resposta, servico().delimitador);
        // The first nine characters are dropped before the end tag is searched; a shorter reply
        // gives an empty text.
        const QString texto = resposta.mid(9);
        const qsizetype fim = texto.indexOf(kFimCancelamentoMDFe);
        // The cut keeps the end tag itself; without one the rest of the reply is returned whole.
        return fim < 0 ? texto : texto.left(fim + kFimCancelamentoMDFe.size());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

core::TRetornoManager EnvioMDFeServico::consultarMDFe(const QString& chave, double id_mdfe)
{
    const QString resposta = servico().get(kCaminhoConsultaMDFe + codificaValorServico(chave));
    // Only the first line counts, and an empty reply is passed on as an empty line instead of
    // failing on first().
    const QStringList linhas = linhasRespostaServico(resposta);
    AbaRetornoServico aba;
    aba.mdfe = true;
    return normalizarRetornoServico(linhas.isEmpty() ? QString() : linhas.first(), servico().delimitador, id_mdfe, aba);
}

void EnvioMDFeServico::descartarMDFe(const QString& chave)
{
    try {
        const QString resposta =
            servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/descarta"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The wrap hides the original type: the caller gets an Error even when the request had no
        // reply.
        throw Error(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + exceptionMessage(e));
    }
}

// --- The resolve

void EnvioMDFeServico::resolverMDFe(db::Query& selecao)
{
    if (c_.limparLog)
        c_.limparLog();
    // Tested after the log is cleared and before the selection is looked at, so in another mode no
    // manifest is touched.
    if (forma().codigo != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (!regrasMDFe().verificaSelecaoEnvioResolucaoMDFe('R', selecao))
        return;
    executarEReselecionar(selecao, [&] { fluxo().resolverSelecao(selecao); });
}

void EnvioMDFeServico::resolverUmMDFe(double id_mdfe, const QString& chave, const QString& numero)
{
    fluxo().resolver(id_mdfe, chave, numero);
}

core::TRetornoManager EnvioMDFeServico::pedirResolucaoMDFe(double id_mdfe, const QString& chave, const QString& numero,
                                                           const core::TRetornoManager&)
{
    try {
        const QString resposta =
            servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        // Logged before the check below, so a reply that reports a failure is recorded too.
        registra(QStringLiteral("Resolve MDFE - ") + numero + QStringLiteral(" - ") + resposta.left(kTamanhoLogRetornoMDFe).trimmed());
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // No reply: the service may have authorised it; it stays in P for the next resolve.
        if (semRespostaMDFeServico(e))
            throw;
        // Set before the discard, so the manifest is already in D if the discard throws.
        setarSituacaoMDFeDigitacao(id_mdfe);
        // A manifest the service does not know has nothing to discard there. When the discard
        // itself fails, its Error replaces the one being handled.
        if (!exceptionMessage(e).contains(kNaoEncontradaMDFe))
            descartarMDFe(chave);
        throw;
    }
    // The resolve's own reply gives no state; the result comes from a new consult of the key.
    return montarRetorno(id_mdfe, chave, true, QString());
}

} // namespace kavro::edoc
