/*
 * Carries NF-e documents to the fiscal-document service over HTTP and brings the answers back as
 * TRetornoManager values. A batch is built in order: iniciarLoteNFe empties the shared list and
 * map and takes a number, incluirNoLoteNFe adds documents, and pedirLoteNFe posts them and matches
 * the reply lines to notes by access key. The same batch number ties the post to the consult that
 * follows it. FluxoNFe drives these steps and calls back here to write the outcome, which is why
 * the batch state lives in this object. Cancellation, resolve and XML retrieval work by key and do
 * not touch the batch list.
 */
#include "edoc/rotas/servico/RotaNFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/fluxos/CancelamentoNoBanco.h"
#include "edoc/rotas/servico/CancelamentoNFeServico.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/http/HttpClient.h"

#include <QDir>
#include <QFile>

namespace kavro::edoc {

// The extern declaration in the header gives this const external linkage; without it the
// definition would be private to this translation unit.
const QString kNumeracaoAutomaticaNFeServico = QStringLiteral(
    "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no ManagerEdoc.");

namespace {

const QString kBaseEnvioServico = QStringLiteral("Data_Base");
const QString kCaminhoEnviaNFe = QStringLiteral("/ManagerAPIWeb/nfe/envia");
// Ends in an open filter, so the batch number is appended directly. The order of Campos fixes the
// columns of the reply: chave comes second, and pedirLoteNFe reads it at index 1.
const QString kCaminhoConsultaLote = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,"
    "serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=");
const QString kCaminhoXmlNFe = QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=");
const QString kCaminhoXmlCancelamento = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=");
const QString kFimCancelamento = QStringLiteral("</procCancNFe>");
// What an XML exception reply leaves in arquivo_nfe when none is stored.
const QString kXmlEmBranco = QStringLiteral("  ");

QString campoEnvioServico(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// Goes through qint64 because QString::number on a double keeps six significant digits: 1234567
// would become "1.23457e+06" and the consult would not match the batch.
QString textoNumeroLoteServico(double numero) { return QString::number(qint64(numero)); }

// An HttpError is taken as "no reply"; other exceptions, such as one raised from the text of a
// reply, count as an answer.
bool semRespostaEnvioServico(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

// The XML stored for the NF-e (empty when none).
QString xmlGuardadoEnvioServico(double id_nota)
{
    db::Query q(kBaseEnvioServico);
    q.sql() << "SELECT ARQUIVO_NFE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota";
    q.paramByName("id_nota").setAsFloat(id_nota);
    q.open();
    return q.eof() ? QString() : q.fieldByName("ARQUIVO_NFE").asString();
}

// Runs both inside the transaction of aplicarAutorizadaNFe and on its own from buscarXmlNFe. It
// overwrites whatever is stored, so callers decide beforehand whether a stored XML must be kept.
void gravarXmlEnvioServico(double id_nota, const QString& xml)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar o XML na NFe!"), [&] {
        db::Query q(kBaseEnvioServico);
        q.sql() << " update kavro_nfe.nota_fiscal "
                << "    set arquivo_nfe = :xml "
                << "  where id_nota_fiscal = :id_nota ";
        q.paramByName("xml").setAsString(xml);
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

} // namespace

QVariant impressoraTX2NFeServico(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora, int indiceCaixa)
{
    // With a preference row and printer "P1": mode 1 at box index 0 gives null, mode 1 at index 2
    // gives "P1", and mode 2 gives "P1" at any index. An empty printer name also gives null.
    if (!temPreferencia || utilizaImpressaoEdoc == 0 || (utilizaImpressaoEdoc == 1 && indiceCaixa == 0) || impressora.isEmpty())
        return {};
    return impressora;
}

ParametrosTX2NFe parametrosTX2NFeServico(const QString& ambiente, const QVariant& impressora, const QString& csrt)
{
    ParametrosTX2NFe p;
    p.ambiente = ambiente;
    p.impressoraEdoc = impressora;
    p.csrt = csrt;
    p.enviaGrupoCredPresumido = true;
    // Keeps just the address, so the object behind consultasTX2NFeServico must outlive the
    // returned parameters.
    p.consultas = &consultasTX2NFeServico();
    p.email = [](TNFe& n) { incluirEmailNFe(n); };
    return p;
}

RotaNFeServico::RotaNFeServico(ContextoEnvioNFeServico contexto) : c_(std::move(contexto))
{
    // Checked once here so that servico() can dereference the pointer without a test. The
    // connection is not owned and must outlive this object.
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void RotaNFeServico::log(const QString& texto, const QColor& cor) const { logEnvioNFe(c_, texto, cor); }

const ConexaoServicoEdoc& RotaNFeServico::servico() const { return *c_.servico; }

// Checks the settings as well as the pointer; servico() returns the same connection without that
// check.
const ConexaoServicoEdoc& RotaNFeServico::servicoConfigurado() const
{
    if (!c_.servico->configurada())
        throw Error(QStringLiteral("Os parâmetros do eDoc não foram configurados."));
    return *c_.servico;
}

TFormaEmissao RotaNFeServico::forma() const { return formaEmissaoEnvioNFe(c_); }

void RotaNFeServico::exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, documento);
    log(linha.texto, linha.cor);
}

// Appends rather than replaces, so callers pass an empty list to get the number line first. For 57
// the list gains "NumLote=57", and the returned 57 must reach postaLote for the consult to find
// the batch.
double RotaNFeServico::gerarNumeroLoteNFe(QStringList& lote)
{
    const double numero = core::proximoValorSequencia(QStringLiteral("kavro_nfe.sq_numero_lote"));
    lote << QStringLiteral("NumLote=") + textoNumeroLoteServico(numero);
    return numero;
}

core::TRetornoManager RotaNFeServico::montarRetorno(int id, const QString& chave, bool reconsultar, const QString& linha)
{
    // A re-consult passes an empty emission description, while a fresh send passes the current
    // form's. The callback lets montarRetornoServico query by key through this object.
    return montarRetornoServico(id, chave, reconsultar, reconsultar ? QString() : forma().descricao, linha, servico().delimitador, c_.aba,
                                [this](const QString& k, double i) { return consultarNFe(k, i); });
}

QStringList RotaNFeServico::postaLote(const QStringList& lote, double numero)
{
    // Cleared before the post and set right after it returns, so an exception in the post itself
    // leaves it false. A failure in the later check or consult finds it true, which
    // loteNaoTransmitidoNFe depends on.
    postado_ = false;
    const QString resposta = servico().post(kCaminhoEnviaNFe, corpoArquivoServico(lote));
    postado_ = true;
    // An exception reply to the post stops here, before the consult is made.
    validaException(resposta, servico().delimitador);
    log(QStringLiteral("Processando retorno..."));
    const QString consulta = servico().get(kCaminhoConsultaLote + textoNumeroLoteServico(numero));
    validaException(consulta, servico().delimitador);
    return linhasRespostaServico(consulta);
}

// --- The entries

core::TRetornoManager RotaNFeServico::enviarLoteNFe(db::Query& selecao) { return FluxoNFe(*this, c_).enviarLote(selecao); }

core::TRetornoManager RotaNFeServico::enviarNFeIgnorandoModo(double id_nota, const QString& chave)
{
    // The flow object lasts for this one call; whatever must survive between its callbacks is kept
    // in this route.
    return FluxoNFe(*this, c_).enviarIgnorandoModo(id_nota, chave);
}

void RotaNFeServico::aplicarSituacaoNFe(const core::TRetornoManager& r, bool reenvio) { FluxoNFe(*this, c_).aplicarSituacao(r, reenvio); }

core::TRetornoManager RotaNFeServico::resolverNFe(int id, const QString& chave) { return FluxoNFe(*this, c_).resolver(id, chave); }

void RotaNFeServico::resolverNFeFacade(db::Query& Q_Notas) { FluxoNFe(*this, c_).resolverSelecao(Q_Notas); }

// --- The send

bool RotaNFeServico::lotePermitidoNFe(db::Query& selecao)
{
    // An unset callback counts as numbering not being automatic. The refusal is an exception,
    // whereas the mixed selection below is reported by returning false.
    if (c_.numeracaoAutomatica && c_.numeracaoAutomatica() == QLatin1String("1"))
        throw Error(kNumeracaoAutomaticaNFeServico);
    return !(c_.abaOrdemCompra && entradaEDevolucaoNaSelecao(selecao));
}

void RotaNFeServico::iniciarLoteNFe()
{
    // List and map are cleared together, so keys of an earlier batch cannot match lines of this
    // one. The number and format lines go in before the documents.
    lote_.clear();
    idsPorChave_.clear();
    numeroLote_ = gerarNumeroLoteNFe(lote_);
    lote_ << QStringLiteral("Formato=tx2");
}

void RotaNFeServico::emProcessamentoNFe(int id_nota) { validarRegraTransportadora(id_nota); }

void RotaNFeServico::incluirNoLoteNFe(const TNFe& nfe, db::Query& selecao)
{
    lote_ << nfe.NFe;
    // the key the document was written with (the row's when the writer set none)
    const QString chave = nfe.chave_acesso.isEmpty() ? campoEnvioServico(selecao, "chave_acesso") : nfe.chave_acesso;
    // A document without a key is not indexed, since pedirLoteNFe skips reply lines that have no
    // key.
    if (!chave.isEmpty())
        idsPorChave_.insert(chave, nfe.id_nota);
}

void RotaNFeServico::pedirLoteNFe(db::Query&, const std::function<void(const core::TRetornoManager&)>& aplicar)
{
    // If the post or the consult throws, no result has been applied yet.
    const QStringList linhas = postaLote(lote_, numeroLote_);
    for (const QString& linha : linhas) {
        const QStringList campos = camposLinhaServico(linha, servico().delimitador);
        // A line with fewer than two columns yields an empty key and is skipped below.
        const QString chave = campos.size() > 1 ? campos.at(1).trimmed() : QString();
        const auto id = idsPorChave_.constFind(chave);
        // Lines whose key was not put in this batch are ignored, so a foreign or malformed line
        // cannot change a note.
        if (chave.isEmpty() || id == idsPorChave_.constEnd())
            continue;
        // Results are applied one at a time in reply order; an exception from aplicar leaves the
        // remaining lines unapplied.
        aplicar(montarRetorno(*id, chave, false, linha));
    }
}

bool RotaNFeServico::loteNaoTransmitidoNFe(const std::exception& falha) const
{
    const auto* http = dynamic_cast<const http::HttpError*>(&falha);
    // The error kind is not enough by itself: the consult in postaLote can also be refused, after
    // the service has already received the batch. With postado_ true that case answers false.
    return !postado_ && http && http->kind() == http::HttpError::Kind::Refused;
}

RespostaEnvioNFe RotaNFeServico::pedirNFeIgnorandoModo(const TNFe& nfe, const QString& chave)
{
    // Uses a local list, so the pending lote_ and idsPorChave_ stay as they are; postaLote still
    // updates postado_.
    QStringList lote;
    const double numero = gerarNumeroLoteNFe(lote);
    lote << QStringLiteral("Formato=tx2") << nfe.NFe << QStringLiteral("ignorarmodo=true");
    const QStringList linhas = postaLote(lote, numero);
    // The batch holds one document, so the first line is taken without matching its key. An empty
    // consult passes an empty line on to montarRetorno.
    return {montarRetorno(nfe.id_nota, chave, false, linhas.isEmpty() ? QString() : linhas.first()), true};
}

// --- The answer applied

void RotaNFeServico::aplicarCanceladaNFe(const core::TRetornoManager& r)
{
    setarSituacaoNFeCancelada(r.id_documento, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
}

QString RotaNFeServico::obterXmlNFe(const core::TRetornoManager& r)
{
    QString xml = r.xmlDestinatario;
    // The service is asked only when the result did not already bring the XML.
    if (xml.isEmpty()) {
        try {
            xml = servico().get(kCaminhoXmlNFe + r.chaveAcesso);
        } catch (const Abort&) {
            // Abort passes through unchanged, ahead of the general handler that wraps failures in
            // an Error.
            throw;
        } catch (const std::exception& e) {
            throw Error(QStringLiteral(" Falha ao obter o XML da NFe!\r") + exceptionMessage(e));
        }
    }
    // The check covers the XML carried by the result as well as the fetched one. Callers recognise
    // this case by comparing with kXmlEmBranco.
    if (validaExceptionSemRetornarExcecao(xml))
        return kXmlEmBranco;
    return xml;
}

// The A of a result and its XML in one unit: the XML is fetched before anything is written, so a
// fetch without reply leaves the NF-e in P for the resolve.
void RotaNFeServico::aplicarAutorizadaNFe(const core::TRetornoManager& r)
{
    const QString xml = obterXmlNFe(r);
    const bool emBranco = xml == kXmlEmBranco;
    // The stored XML is read only when the service gave none; if there is one, the blanks must not
    // replace it.
    const bool guardado = emBranco && !xmlGuardadoEnvioServico(r.id_documento).isEmpty();
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a NFe para Autorizada"), [&] {
        // The commit is reached only after both the state and any XML have been written, so an
        // exception in either leaves the unit uncommitted.
        db::Transaction unidade(db::Database::named(kBaseEnvioServico));
        setarSituacaoNFeAutorizada(r.id_documento, r.dataAutorizacao, r.protocolo);
        if (!guardado)
            gravarXmlEnvioServico(r.id_documento, xml);
        unidade.commit();
    });
    // Logged after the unit, so the message never speaks of a write that failed.
    if (emBranco)
        log(QStringLiteral("O Manager eDoc não devolveu o XML da NFe %1 (chave %2)%3")
                .arg(r.numero_documento, r.chaveAcesso, guardado ? QStringLiteral("; o XML gravado foi mantido.") : QStringLiteral(".")),
            Qt::red);
}

void RotaNFeServico::buscarXmlNFe(const core::TRetornoManager& r)
{
    const QString xml = obterXmlNFe(r);
    if (xml == kXmlEmBranco) {
        const bool guardado = !xmlGuardadoEnvioServico(r.id_documento).isEmpty();
        // Blanks are written only where nothing is stored. The state is not touched here, unlike
        // in aplicarAutorizadaNFe.
        if (!guardado)
            gravarXmlEnvioServico(r.id_documento, xml);
        log(QStringLiteral("O Manager eDoc não devolveu o XML da NFe %1 (chave %2)%3")
                .arg(r.numero_documento, r.chaveAcesso, guardado ? QStringLiteral("; o XML gravado foi mantido.") : QStringLiteral(".")),
            Qt::red);
        return;
    }
    gravarXmlEnvioServico(r.id_documento, xml);
}

void RotaNFeServico::descartarNFe(const QString& chave)
{
    try {
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/nfe/descarta"),
                                                {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Wrapping turns even a missing reply into a plain Error, so a caller can no longer
        // recognise it as an HttpError.
        throw Error(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + exceptionMessage(e));
    }
}

// --- Consult and resolve

core::TRetornoManager RotaNFeServico::consultarNFe(const QString& chave, double id)
{
    return consultarNFeServico(servico(), chave, id, c_.aba);
}

core::TRetornoManager RotaNFeServico::pedirResolucaoNFe(int id, const QString& chave, const core::TRetornoManager&)
{
    try {
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/nfe/resolve"),
                                                {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // No reply: the service may have authorised it; it stays in P for the next resolve.
        if (semRespostaEnvioServico(e))
            throw;
        const QString mensagem = exceptionMessage(e);
        // A note unknown to the service, or an expired certificate, skips the discard. The
        // certificate text is compared in upper case, the exception name exactly as written.
        if (!mensagem.contains(QLatin1String("EspdManNFeHandleNotFoundException"))
            && !mensagem.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO")))
            descartarNFe(chave);
        // Comes after the discard on purpose of order: if descartarNFe throws, the note is not put
        // back in D while the service may still hold it. The original failure is then rethrown, so
        // the caller still sees it.
        setarSituacaoNFeDigitacao(id, motivoContingenciaEnvioNFe(c_));
        throw;
    }
    // The reply to the resolve is used only to detect failure; the state comes from a new consult,
    // hence the empty line.
    return montarRetorno(id, chave, true, QString());
}

// --- Cancellation

core::TRetornoManager RotaNFeServico::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso)
{
    // Stored before the consult, so the message survives if the consult throws.
    mensagemCancelamento = mensagemRetornoCancelamento(retorno, servicoConfigurado().delimitador);
    return consultarNFe(chave_acesso, id_nota);
}

RespostaCancelamentoNFe RotaNFeServico::pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                             const LinhaCancelamentoNFe& linha)
{
    // The database step runs first, so if it throws the service is never asked to cancel.
    cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados, linha);
    // Prevents the message of an earlier cancellation from remaining if this request fails.
    mensagemCancelamento.clear();
    const QString chave = campoEnvioServico(nota, "CHAVE_ACESSO");
    core::TRetornoManager resultado;
    if (c_.abaNFSe) {
        const QStringList campos{QStringLiteral("NomeCidade=") + codificaValorServico(c_.cidade),
                                 QStringLiteral("SerieRPS=") + codificaValorServico(campoEnvioServico(nota, "SERIE")),
                                 QStringLiteral("NumRPS=") + codificaValorServico(campoEnvioServico(nota, "NUMERO_DOCUMENTO")),
                                 QStringLiteral("IDIntegracao=") + codificaValorServico(campoEnvioServico(nota, "ID_NOTA_FISCAL")),
                                 QStringLiteral("CNPJ=") + codificaValorServico(c_.cnpj),
                                 QStringLiteral("Grupo=") + codificaValorServico(c_.grupo)};
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString retorno = servicoConfigurado().post(QStringLiteral("/ManagerAPIWeb/nfse/cancela"), campos);
        validaException(retorno, servico().delimitador);
        resultado = validaRetornoCancelamento(retorno, id_nota_fiscal, chave);
        // For an NFS-e the consulted state, protocol and date are overwritten: an accepted request
        // counts as C, with no protocol and the server's day, such as "02/03/2024" for 2 March
        // 2024.
        resultado.situacao = QStringLiteral("C");
        resultado.protocoloCancelamento.clear();
        resultado.dataCancelamento = core::dataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
        mensagemCancelamento = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
    } else {
        const QStringList campos{linhaCancelamentoNFeServico(chave, dados.justificativa),
                                 QStringLiteral("CNPJ=") + codificaValorServico(c_.cnpj),
                                 QStringLiteral("Grupo=") + codificaValorServico(c_.grupo)};
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString retorno = servicoConfigurado().post(QStringLiteral("/ManagerAPIWeb/nfe/cancela"), campos);
        validaException(retorno, servico().delimitador);
        // For an NF-e the consult's result is kept as it came, and gravarCancelamentoNFe takes
        // protocol and date from it.
        resultado = validaRetornoCancelamento(retorno, id_nota_fiscal, chave);
    }
    return {resultado, mensagemCancelamento};
}

// A failed fetch of the cancellation XML does not stop the recording, because
// buscarXmlCancelamentoNFe then returns empty text.
void RotaNFeServico::gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta,
                                           DadosCancelamentoNFe&, const LinhaCancelamentoNFe&)
{
    if (c_.abaNFSe)
        return;
    // state C, protocol, date and XML in the unit of the package's work
    gravarNFeCancelada(id_nota_fiscal, resposta.consulta.protocoloCancelamento, resposta.consulta.dataCancelamento,
                       buscarXmlCancelamentoNFe(campoEnvioServico(nota, "CHAVE_ACESSO")));
}

// --- The XML

void RotaNFeServico::exportarXmlNFe(const QString& chave, const QString& caminho, double)
{
    const QString xml = servico().get(kCaminhoXmlNFe + chave);
    // Checked before the file is opened, so an exception reply cannot truncate an earlier export.
    validaException(xml, servico().delimitador);
    QFile arquivo(QDir(caminho).filePath(chave + QStringLiteral(".xml")));
    // The folder is not created here; a missing one makes the open fail and raises the Error.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo.fileName() + QStringLiteral(": ") + arquivo.errorString());
    arquivo.write(xml.toUtf8());
}

QString RotaNFeServico::buscarXmlCancelamentoNFe(const QString& chave)
{
    try {
        const QString resposta = servico().get(kCaminhoXmlCancelamento + chave);
        validaException(resposta, servico().delimitador);
        // Drops the first nine characters; a reply of nine or fewer leaves empty text.
        const QString texto = resposta.mid(9);
        const qsizetype fim = texto.indexOf(kFimCancelamento);
        // The end marker is 14 characters long, so when found at position 100 the first 114 are
        // kept. Without the marker the text is returned whole.
        return fim < 0 ? texto : texto.left(fim + kFimCancelamento.size());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

void RotaNFeServico::setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo, const QString& data)
{
    // The edoc:: qualifier is required: inside the class the plain name finds this four-argument
    // member and hides the namespace function.
    edoc::setarSituacaoNFeCancelada(id_nota, protocolo, data, buscarXmlCancelamentoNFe(chave), dadosCancelamento_);
}

} // namespace kavro::edoc
