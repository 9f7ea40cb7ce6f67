/*
 * Carries NF-e and NFC-e requests to the fiscal components and turns their replies into results
 * that FluxoNFe applies. The manager's entries build a FluxoNFe over this object, which then calls
 * back into the transport methods here. For a batch the order is iniciarLoteNFe, incluirNoLoteNFe
 * for each document, then pedirLoteNFe, which share the accumulated text and its count. Receipt
 * numbers and the XML found in the component's folder are stored on the way, and a stored receipt
 * lets consultarReciboNFe pick up a batch that was left in P.
 */
#include "edoc/rotas/componente/RotaNFeComponente.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/Clock.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace kavro::edoc {
namespace {

// Receipt status that ends the polling in pedirLoteNFe, and that consultarReciboNFe requires
// before it reads any protocol.
const QString kCStatProcessado = QStringLiteral("104");
// Reception status that the single send and the EPEC batch require before they consult the
// receipt.
const QString kCStatRecebido = QStringLiteral("103");
const QString kNumeroLoteNFe = QStringLiteral("1");
const QString kVersaoLayoutNFe = QStringLiteral("pl_009o");
const int kEsperaPrimeiraConsulta = 5000;

QString campoEnvio(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
double idEnvio(db::Query& q) { return q.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat(); }

// Reads the event file named after the key: folder "xml" and key K give "xml/K-caneve.xml", with
// the slash added only when the folder is not empty and lacks one. A file that is missing or
// cannot be opened gives an empty string rather than an error, so the cancellation can still be
// recorded without it.
QString xmlEventoCancelamento(const QString& pasta, const QString& chave)
{
    QFile f(pasta + (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + chave
            + QStringLiteral("-caneve.xml"));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8(f.readAll());
}

} // namespace

RotaNFeComponente::RotaNFeComponente(ContextoEnvioNFe contexto) : c_(std::move(contexto)) {}

// Single access point to the NF-e component that raises a readable error instead of dereferencing
// null. The entries call it once before they start FluxoNFe, so a missing component stops them
// before the flow has done anything.
TspdNFe& RotaNFeComponente::spd() const
{
    if (!c_.spdNFe)
        throw Error(QStringLiteral("O componente de NF-e não está disponível."));
    return *c_.spdNFe;
}

void RotaNFeComponente::log(const QString& texto, const QColor& cor) const { logEnvioNFe(c_, texto, cor); }

QString RotaNFeComponente::modoAtual() const { return formaEmissaoEnvioNFe(c_).descricao; }

QString RotaNFeComponente::pastaXml() const { return spd().DiretorioXmlDestinatario(); }

QString RotaNFeComponente::transmitir(const QString& tx2)
{
    // The flag stays false while converting and signing, so an exception from either makes
    // loteNaoTransmitidoNFe answer true.
    transmitido_ = false;
    const QString xml = spd().ConverterLoteParaXml(tx2, lkTXTDataSet, kVersaoLayoutNFe);
    const QString assinado = spd().AssinarNota(xml);
    // Set before the send, not after it: if EnviarNF throws, the request may already have gone
    // out, and the batch must not be reported as never transmitted.
    transmitido_ = true;
    return spd().EnviarNF(kNumeroLoteNFe, assinado, false);
}

void RotaNFeComponente::exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, documento);
    log(linha.texto, linha.cor);
}

// --- The entries

core::TRetornoManager RotaNFeComponente::enviarLoteNFe(db::Query& selecao)
{
    spd();
    return FluxoNFe(*this, c_).enviarLote(selecao);
}

void RotaNFeComponente::aplicarSituacaoNFe(const core::TRetornoManager& r, bool reenvio) { FluxoNFe(*this, c_).aplicarSituacao(r, reenvio); }

core::TRetornoManager RotaNFeComponente::enviarNFeIgnorandoModo(double id_nota)
{
    spd();
    return FluxoNFe(*this, c_).enviarIgnorandoModo(id_nota, QString());
}

void RotaNFeComponente::resolverNFeFacade(db::Query& Q_Notas)
{
    spd();
    FluxoNFe(*this, c_).resolverSelecao(Q_Notas);
}

// --- The send

void RotaNFeComponente::iniciarLoteNFe()
{
    // Both members are reset together, because the count must match the documents in the text when
    // the receipt is read.
    lote_.clear();
    quantidade_ = 0;
}

void RotaNFeComponente::incluirNoLoteNFe(const TNFe& nfe, db::Query&)
{
    // Each document also ends with a line break, so the first line of the next one does not run
    // into its last line.
    lote_ += nfe.NFe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    ++quantidade_;
}

// Sends the accumulated batch, polls its receipt, stores what came back for each row, and only
// then hands each protocol to `aplicar`. If the exception check raises on the reply, no receipt is
// consulted or stored.
void RotaNFeComponente::pedirLoteNFe(db::Query& selecao, const std::function<void(const core::TRetornoManager&)>& aplicar)
{
    const QString resposta = transmitir(lote_);
    const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
    if (c_.validaException)
        c_.validaException(resposta);
    log(QStringLiteral("Processando retorno..."));

    // The receipt: consults that fail are as unanswered ones; the NF-e stay in P until one answers.
    core::TRetornoRecibo recibo;
    const auto consulta = [&] {
        try {
            // The assignment happens only when both the consult and the parsing succeed, so a
            // failed attempt leaves the previous answer in place.
            recibo = core::lerRetornoRecibo(spd().ConsultarRecibo(envio.recibo), quantidade_);
        } catch (const Abort&) {
            // Caught ahead of the general handler so that an abort ends the whole operation
            // instead of counting as an unanswered consult.
            throw;
        } catch (const std::exception&) {
        }
    };
    workstationPause(kEsperaPrimeiraConsulta);
    consulta();
    // These are extra attempts after the first consult: with the default of 2 there are at most 3
    // consults, and the loop stops as soon as one returns 104.
    for (int tentativa = 0; recibo.cStat != kCStatProcessado && tentativa < c_.numeroTentativas; ++tentativa) {
        workstationPause(c_.intervaloConsulta);
        consulta();
    }

    // Runs before the status test on purpose: even when the batch is still unprocessed, each row
    // keeps its receipt number, which consultarReciboNFe needs to ask again later.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (!envio.recibo.isEmpty())
            gravarReciboNFe(idEnvio(selecao), envio.recibo);
        if (const auto xml = xmlDestinatarioNFe(pastaXml(), campoEnvio(selecao, "chave_acesso")))
            gravarXmlNFe(idEnvio(selecao), *xml);
    }

    if (recibo.cStat != kCStatProcessado) {
        log(recibo.xMotivo);
        return;
    }
    for (const core::TRetornoManager& entrada : recibo.protNFe) {
        // locate also moves the selection to the matching row, and the id used below is read from
        // that row. Protocols without a key or for a document outside the selection are skipped.
        if (entrada.chaveAcesso.isEmpty() || !selecao.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso))
            continue;
        aplicar(montarRetornoNFe(idEnvio(selecao), entrada, modoAtual()));
    }
}

// Sends one document on its own, outside the accumulated batch, with a single receipt consult and
// no polling. The flag returned with the result is false when the reception was refused and true
// once the receipt has been consulted.
RespostaEnvioNFe RotaNFeComponente::pedirNFeIgnorandoModo(const TNFe& nfe, const QString&)
{
    const double id_nota = nfe.id_nota;
    // The extra line is added to a joined copy, so the caller's document is not changed.
    const QString tx2 = (nfe.NFe + QStringList{QStringLiteral("ignorarmodo=true")}).join(QStringLiteral("\r\n"));
    const QString resposta = transmitir(tx2);
    if (c_.validaException)
        c_.validaException(resposta);
    const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
    log(QStringLiteral("Processando retorno..."));

    if (envio.situacao != kCStatRecebido) {
        // not received: the reception's reply is only shown
        core::TRetornoManager r;
        r.id_documento = id_nota;
        r.chaveAcesso = nfe.chave_acesso;
        // In the 44-digit access key the number follows state (2), year and month (4), CNPJ (14),
        // model (2) and series (3): 2+4+14+2+3 = 25, so the 9 digits from index 25 are the number,
        // leading zeros included.
        r.numero_documento = nfe.chave_acesso.mid(25, 9);
        r.codigoRetorno = envio.situacao;
        r.descricaoRetorno = envio.descricaoSituacao;
        return {r, false};
    }

    const core::TRetornoRecibo recibo = core::lerRetornoRecibo(spd().ConsultarRecibo(envio.recibo), 1);
    // A receipt without protocols yields a default entry instead of reading the front of an empty
    // list.
    core::TRetornoManager entrada = recibo.protNFe.empty() ? core::TRetornoManager{} : recibo.protNFe.front();
    if (!envio.recibo.isEmpty())
        gravarReciboNFe(id_nota, envio.recibo);
    if (const auto xml = xmlDestinatarioNFe(pastaXml(), nfe.chave_acesso)) {
        gravarXmlNFe(id_nota, *xml);
        // The XML is also put in the entry, so the result built from it carries the same text that
        // was just stored.
        entrada.XML = *xml;
    }
    return {montarRetornoNFe(id_nota, entrada, modoAtual()), true};
}

// --- Consult, resolve and the answer applied

core::TRetornoManager RotaNFeComponente::consultarNFe(const QString& chave, double id_nota)
{
    return normalizarRetorno(lerConsultaNFe(spd().ConsultarNF(chave), chave), id_nota);
}

void RotaNFeComponente::completarXmlNFe(double id_nota, const QString& chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT ARQUIVO_NFE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota";
    q.paramByName("id_nota").setAsFloat(id_nota);
    q.open();
    // XML already stored is kept; the component's folder is consulted only to fill a gap.
    if (!q.eof() && !q.fieldByName("ARQUIVO_NFE").asString().isEmpty())
        return;
    if (const auto xml = xmlDestinatarioNFe(pastaXml(), chave))
        gravarXmlNFe(id_nota, *xml);
}

// Returns nullopt when the receipt road does not apply: the row is not in P, has no receipt,
// shares it with no other NF-e, or the batch is not processed yet. An empty vector is different:
// the batch was processed, but no protocol matched a row still in P.
std::optional<std::vector<core::TRetornoManager>> RotaNFeComponente::consultarReciboNFe(db::Query& Q_Notas)
{
    const QString numeroRecibo = campoEnvio(Q_Notas, "numero_recibo").trimmed();
    if (Q_Notas.eof() || numeroRecibo.isEmpty() || campoEnvio(Q_Notas, "situacao") != QLatin1String("P"))
        return std::nullopt;
    db::Query lote(QStringLiteral("data_base"));
    // The window count puts the total on each row, so one query gives both the batch size and the
    // rows to match.
    lote.sql() << "SELECT count(1)over() qtde_nfe, numero_recibo, chave_acesso, id_nota_fiscal, situacao, arquivo_nfe, numero_documento"
               << "  FROM KAVRO_NFE.NOTA_FISCAL WHERE NUMERO_RECIBO = :P_RECIBO ";
    lote.paramByName("P_RECIBO").setAsString(numeroRecibo);
    lote.open();
    const int qtde = lote.isEmpty() ? 0 : lote.fieldByName("qtde_nfe").asInteger();
    if (qtde <= 1)
        return std::nullopt;
    const core::TRetornoRecibo recibo = core::lerRetornoRecibo(spd().ConsultarRecibo(numeroRecibo), qtde);
    if (recibo.cStat != kCStatProcessado)
        return std::nullopt;
    std::vector<core::TRetornoManager> respostas;
    for (const core::TRetornoManager& entrada : recibo.protNFe) {
        // The order of the tests matters: locate positions `lote` on the document before its
        // situation is read. In a batch of three where one has already left P, only the other two
        // are returned.
        if (entrada.chaveAcesso.isEmpty() || !lote.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso)
            || campoEnvio(lote, "situacao") != QLatin1String("P"))
            continue;
        const double id = idEnvio(lote);
        core::TRetornoManager r = normalizarRetorno(entrada, id);
        r.chaveAcesso = entrada.chaveAcesso;
        respostas.push_back(r);
    }
    return respostas;
}

void RotaNFeComponente::aplicarAutorizadaNFe(const core::TRetornoManager& r)
{
    setarSituacaoNFeAutorizada(r.id_documento, r.dataAutorizacao, r.protocolo);
}

void RotaNFeComponente::aplicarCanceladaNFe(const core::TRetornoManager& r)
{
    // The callback is optional, so without it the cancellation is refused with an error rather
    // than silently dropped.
    if (!c_.cancelada)
        throw Error(QStringLiteral("Problemas ao setar a NFe para Cancelada\rO cancelamento não está disponível no gerenciador e-Doc."));
    c_.cancelada(r);
}

// --- Cancellation

RespostaCancelamentoNFe RotaNFeComponente::pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                                const LinhaCancelamentoNFe& linha)
{
    log(QStringLiteral("Carregando dados Cancelamento..."));
    log(QStringLiteral("Recebendo Retorno..."));
    const QString chave = campoEnvio(nota, "CHAVE_ACESSO");
    const QString protocolo = campoEnvio(nota, "NUMERO_PROTOCOLO");
    const QString fuso = campoEnvio(nota, "FUSO_HORARIO");
    QString resposta;
    if (!c_.isNFCe) {
        if (!c_.spdNFe)
            throw Error(QStringLiteral("O componente de NF-e não está configurado."));
        // Runs once the component is known to exist, so a missing one raises before the database
        // side is touched. For an NFC-e this same step waits for gravarCancelamentoNFe, in line
        // with processamentoAntesDoCancelamento.
        cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados, linha);
        const QString momento = core::formatarDataHoraFuso(core::dataServidor(), QString());
        resposta = c_.spdNFe->CancelarNFeEvento(chave, protocolo, dados.justificativa, momento, 1, fuso, QStringLiteral("1"));
    } else {
        if (!c_.spdNFCe)
            throw Error(QStringLiteral("O componente de NFC-e não está configurado."));
        // One reading of the server clock serves both the coupon and the event, so the two carry
        // the same moment.
        const QDateTime agora = core::dataServidor();
        setarCupomCancelado(nota.fieldByName(QStringLiteral("ID_CUPOM")).asFloat(), agora, dados.justificativa, core::usuarioAtual());
        resposta = c_.spdNFCe->CancelarNF(chave, protocolo, dados.justificativa, core::formatarDataHoraFuso(agora, QString()), 1, fuso,
                                          QStringLiteral("1"));
    }
    const core::TRetornoManager evento = core::lerRetornoEvento(resposta);
    RespostaCancelamentoNFe r;
    // The outcome comes from a consult made after the event, through the same component that sent
    // it, with the event's reply passed along.
    r.consulta = retornoConsultaCancelamentoNFe(
        [&] { return c_.isNFCe ? c_.spdNFCe->ConsultarNF(chave) : c_.spdNFe->ConsultarNF(chave); }, resposta);
    // The consult's description is shown only when it confirms the cancellation; otherwise the
    // event's own description tells why it did not go through.
    r.mensagem = r.consulta.situacao == QLatin1String("C") ? r.consulta.descricaoRetorno : evento.descricaoRetorno;
    return r;
}

void RotaNFeComponente::gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta,
                                              DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha)
{
    const QString chave = campoEnvio(nota, "CHAVE_ACESSO");
    // The event XML is looked up in the NF-e component's folder; without that component an empty
    // text is recorded.
    const QString xmlEvento = c_.spdNFe ? xmlEventoCancelamento(c_.spdNFe->DiretorioXmlDestinatario(), chave) : QString();
    // the NFC-e's database side runs here, once, with its cancelled state
    if (c_.isNFCe)
        cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados, linha);
    gravarNFeCancelada(id_nota_fiscal, resposta.consulta.protocoloCancelamento, resposta.consulta.dataCancelamento, xmlEvento);
}

// --- Voiding

RespostaInutilizacao RotaNFeComponente::pedirInutilizacao(const PedidoInutilizacao& pedido) { return inutilizarNFeComponente(spd(), pedido); }

// --- The EPEC batch and the export

void RotaNFeComponente::enviarNFeEpecCompleto(db::Query& q_notas)
{
    // Joins the stored XML of the rows and sends it directly, without the conversion and signature
    // of `transmitir`. The receipt is consulted once, and each protocol found in the query is
    // applied and shown through FluxoNFe.
    try {
        QString xml;
        int quantidade = 0;
        // There is no rewind: rows before the current one are left out of the batch.
        for (; !q_notas.eof(); q_notas.next()) {
            xml += campoEnvio(q_notas, "arquivo_nfe");
            ++quantidade;
        }
        const QString resposta = spd().EnviarNF(kNumeroLoteNFe, xml, false);
        const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
        if (c_.validaException)
            c_.validaException(resposta);
        log(QStringLiteral("Processando retorno..."));
        if (envio.situacao != kCStatRecebido)
            return;
        const core::TRetornoRecibo recibo = core::lerRetornoRecibo(spd().ConsultarRecibo(envio.recibo), quantidade);
        FluxoNFe fluxo(*this, c_);
        // The entry is taken by copy because its XML is filled in below from the stored row.
        for (core::TRetornoManager entrada : recibo.protNFe) {
            if (entrada.chaveAcesso.isEmpty() || !q_notas.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso))
                continue;
            const double id = idEnvio(q_notas);
            if (!envio.recibo.isEmpty())
                gravarReciboNFe(id, envio.recibo);
            entrada.XML = QStringList{campoEnvio(q_notas, "arquivo_nfe")};
            const core::TRetornoManager r = montarRetornoNFe(id, entrada, modoAtual());
            fluxo.aplicarSituacao(r, true);
            fluxo.exibirResultado(r);
        }
    } catch (const Abort&) {
        // An abort passes unchanged; other exceptions are raised again as Error with their
        // message.
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void RotaNFeComponente::exportarXmlNFe(db::Query& selecao, const QString& caminho)
{
    log(QStringLiteral("Recuperando XML"));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString xml = campoEnvio(selecao, "arquivo_nfe");
        // Checked before the file is opened, so a stored reply that raises leaves no file behind
        // for that key.
        if (c_.validaException)
            c_.validaException(xml);
        // An existing file of the same name is overwritten. A file that cannot be opened stops the
        // export, and those already written stay.
        QFile f(QDir(caminho).filePath(campoEnvio(selecao, "chave_acesso").trimmed() + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(f.fileName()));
        f.write(xml.toUtf8());
    }
}

} // namespace kavro::edoc
