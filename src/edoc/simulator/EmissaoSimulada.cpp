/*
 * Plays the tax authority for the emission component: it converts TX2 text, signs, receives
 * batches, answers consults and events, and prints, exports and mails. An operation usually
 * records its call in the registry, then asks for a scripted answer, which may raise, replace the
 * whole reply or set only its status. Without a script, the fate set for the document and the mode
 * of the component decide. The registry is the shared state: what a send stores there is what
 * later consults, cancellations and closings find. Conversion comes before sending, as it keeps
 * the TX2 text that the send looks up by key.
 */
#include "edoc/simulator/EmissaoSimulada.h"

#include "edoc/simulator/DocumentoAuxiliar.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/ui/Desktop.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kavro::edoc::simulador {
namespace {


// The layout's codes: 1 is production and 2 is homologation. Operations that call exigeHomologacao
// have refused production before they get here; the consults and the status do not call it and can
// answer 1.
QString tpAmb(const TspdComponente& c) { return c.Ambiente() == akProducao ? QStringLiteral("1") : QStringLiteral("2"); }

// The offset is fixed text put after the workstation's time with no conversion, so 14:05:09 on the
// clock is written as 14:05:09-03:00.
QString agora() { return workstationNow().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00"); }


// The scripted answer of the operation: raises a scripted failure; a whole reply is returned in `xml`.
std::optional<RegistroSefaz::Roteiro> roteiro(RegistroSefaz& r, Operacao op)
{
    auto s = r.proximoRoteiro(op);
    // A scripted failure leaves as an exception, so callers only have two cases left to tell
    // apart: a script with a whole reply in xml, or one with just cStat and xMotivo.
    if (s && s->falha)
        throw Error(s->mensagem);
    return s;
}

// Raised by the sends after the documents were processed. The sender sees a timeout while the
// registry already holds the document, so a consult by key can still find it.
[[noreturn]] void falhaTransporte()
{
    throw Error(QStringLiteral("Falha na comunicação com a SEFAZ: tempo limite de espera da resposta esgotado."));
}

void gravaArquivo(const QString& pasta, const QString& nome, const QString& texto)
{
    // A component with no XML folder set simply keeps no files; this is not an error.
    if (pasta.trimmed().isEmpty())
        return;
    // The result is not looked at: if the folder could not be made, the open below fails and
    // raises the message.
    QDir().mkpath(pasta);
    QFile f(QDir(pasta).filePath(nome));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível gravar o XML %1.").arg(f.fileName()));
    f.write(texto.toUtf8());
}

// Models 55 and 65 share the NF-e type, which is also the answer for any other value. The result
// is a reference to the one object of the type, and callers compare its address to tell types
// apart.
const TipoSimulado& tipoDoModelo(const QString& modelo)
{
    if (modelo == QLatin1String("57"))
        return tipoCTe();
    if (modelo == QLatin1String("58"))
        return tipoMDFe();
    return tipoNFe();
}

// The type is recognised by address, so tipo must be the object that tipoCTe() or tipoMDFe()
// returns; a copy of either would be named NF-e.
const char* palavraDocumento(const TipoSimulado& tipo)
{
    return &tipo == &tipoCTe() ? "CT-e" : &tipo == &tipoMDFe() ? "MDF-e" : "NF-e";
}

// The answer of a document registered in contingency; empty when the mode sends normally.
std::optional<std::pair<QString, QString>> registroContingencia(const TspdComponente& c, const TipoSimulado& tipo, bool ignorarModo)
{
    // A document marked to ignore the mode is processed as in a normal send even while the
    // component is in contingency.
    if (ignorarModo)
        return std::nullopt;
    const QString doc = QLatin1String(palavraDocumento(tipo));
    switch (c.ModoOperacao()) {
    case moFSDA: return std::pair{QStringLiteral("999"), doc + QStringLiteral(" REGISTRADA em contingencia FS-DA - 999")};
    case moEPEC:
    case moDPEC: return std::pair{QStringLiteral("124"), QStringLiteral("EPEC RECEBIDO - 124 - Evento de contingencia registrado")};
    case moContingencia: return std::pair{QStringLiteral("999"), doc + QStringLiteral(" REGISTRADA em contingencia")};
    default: return std::nullopt;
    }
}

// 108 or 109 when the service of the component's mode is stopped (scripted status or fate).
std::optional<std::pair<QString, QString>> paralisado(RegistroSefaz& r, const TspdComponente& c, const QString& cStatDestino)
{
    // A code from the document's own fate wins. Only when it is empty does the status scripted for
    // the mode count, and then only if it is 108 or 109; a scripted failure of that status is
    // passed over here and raised by statusServico.
    QString cStat = cStatDestino;
    if (cStat.isEmpty())
        if (const auto s = r.statusDoModo(c.ModoOperacao()); s && !s->falha && (s->cStat == QLatin1String("108") || s->cStat == QLatin1String("109")))
            cStat = s->cStat;
    if (cStat.isEmpty())
        return std::nullopt;
    return std::pair{cStat, cStat == QLatin1String("109") ? QStringLiteral("Servico Paralisado sem Previsao")
                                                          : QStringLiteral("Servico Paralisado Momentaneamente (curto prazo)")};
}

bool ignoraModo(const RegistroSefaz& r, const QString& chave)
{
    // Finds the line that converteLote appended to the TX2 lines kept under this key.
    return r.tx2(chave).contains(QStringLiteral("ignorarmodo=true"), Qt::CaseInsensitive);
}

// processa fills this by position, so the order of the fields must stay as it is. Only a rejection
// leaves guardado false.
struct Resultado {
    QString cStat, xMotivo, nProt, dhRecbto;
    bool guardado = false;       // the authority keeps the document
};

// Applies the fate of one document sent and keeps it in the registry when the authority does.
Resultado processa(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const DocumentoXml& d,
                   const Destino& destino, const QString& modelo)
{
    Resultado res;
    // A rejection returns before a protocol number is taken and before anything is added, so this
    // send leaves no document for a later consult to find.
    if (destino.tipo == Destino::Tipo::Rejeitar)
        return {destino.cStat, destino.xMotivo, {}, agora(), false};
    DocumentoSefaz doc;
    doc.chave = d.chave;
    doc.conhecimento = &tipo == &tipoCTe();
    doc.numero = d.numero;
    doc.serie = d.serie;
    doc.cnpjDestinatario = d.cnpjDestinatario;
    doc.nomeDestinatario = d.nomeDestinatario;
    doc.valorTotal = d.valorTotal;
    doc.dataEmissao = d.dataEmissao;
    // The emitter is the CNPJ of the component, not the one written in the XML.
    doc.cnpjEmitente = c.CNPJ();
    doc.protocolo = r.proximoProtocolo();
    doc.dataAutorizacao = agora();
    const QString palavra = QLatin1String(palavraDocumento(tipo));
    if (destino.tipo == Destino::Tipo::Denegar) {
        doc.situacao = Situacao::Denegada;
        // A fate with no code of its own gives 110; a code it does name is kept. The motive is the
        // same in both cases.
        doc.cStat = destino.cStat.isEmpty() ? QStringLiteral("110") : destino.cStat;
        doc.xMotivo = QStringLiteral("Uso Denegado");
    } else {
        // Every fate other than rejection and denial is stored as authorized; a lost reply or an
        // omitted protocol changes only what the caller answers.
        doc.cStat = QStringLiteral("100");
        // The article follows the model: 58 gives "do MDF-e" and 55 gives "da NF-e". The two tests
        // below replace the whole text for CT-e and for model 65, which this line would word
        // wrongly.
        doc.xMotivo = QStringLiteral("Autorizado o uso d") + (modelo == QLatin1String("58") ? QStringLiteral("o ") : QStringLiteral("a ")) + palavra;
        if (&tipo == &tipoCTe())
            doc.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        if (modelo == QLatin1String("65"))
            doc.xMotivo = QStringLiteral("Autorizado o uso da NFC-e");
    }
    // The number of consults still to be answered as in process: with 2, two consults get 105 and
    // the third gets the result. A negative number never runs out.
    if (destino.tipo == Destino::Tipo::Processar)
        doc.consultasPendentes = destino.consultas;
    doc.xml = xmlProcessado(tipo, d.xml, xmlProtocolo(tipo, tpAmb(c), doc.chave, doc.dataAutorizacao, doc.protocolo, doc.cStat, doc.xMotivo));
    // The result is copied before the document is moved into the registry; after the move its
    // strings can no longer be relied on.
    res = {doc.cStat, doc.xMotivo, doc.protocolo, doc.dataAutorizacao, true};
    r.adiciona(std::move(doc));
    return res;
}

// The component learns of the document's protocol: its processed XML lands in the folder.
void entregaXml(const TspdComponente& c, const TipoSimulado& tipo, const DocumentoSefaz& d)
{
    // The name is the key plus the suffix of the type, so a repeated delivery of the same document
    // overwrites its file instead of adding another.
    if (d.situacao == Situacao::Autorizada || d.situacao == Situacao::Denegada || d.situacao == Situacao::Cancelada
        || d.situacao == Situacao::Encerrada)
        gravaArquivo(c.configuracao().DiretorioXml, d.chave + QLatin1String(tipo.sufixoArquivo), d.xml);
}

QString protocoloDoDocumento(const TipoSimulado& tipo, const TspdComponente& c, const DocumentoSefaz& d)
{
    // A cancellation or a closing does not touch cStat, so the protocol of a cancelled document
    // still tells its authorization and the event group tells the rest. The defaults serve a
    // document whose status texts are blank; processa always fills them.
    const QString cStat = d.cStat.isEmpty() ? QStringLiteral("100") : d.cStat;
    const QString motivo = d.xMotivo.isEmpty() ? QStringLiteral("Autorizado o uso do documento") : d.xMotivo;
    return xmlProtocolo(tipo, tpAmb(c), d.chave, d.dataAutorizacao, d.protocolo, cStat, motivo);
}

// procEvento group of a registered event (cancellation 110111, closing 110112).
QString procEvento(const TipoSimulado& tipo, const TspdComponente& c, const DocumentoSefaz& d, const QString& tpEvento,
                   bool comNamespace = false)
{
    // Any other event code is treated as a cancellation, which selects both the texts and which
    // protocol and date of the document are used.
    const bool encerramento = tpEvento == QLatin1String("110112");
    const bool nfe = &tipo == &tipoNFe();
    // NF-e events have elements with no suffix and their own version 1.00; the other types add the
    // document name to evento and retEvento and use the version of the type. The outer procEvento
    // carries the document name in all cases.
    const QString sufixo = nfe ? QString() : QLatin1String(tipo.documento);
    const QString versao = nfe ? QStringLiteral("1.00") : QLatin1String(tipo.versao);
    const QString infEvento = QStringLiteral("<infEvento>") + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador())
        + tagXml("cOrgao", d.chave.left(2)) + tagXml("cStat", QStringLiteral("135"))
        + tagXml("xMotivo", QStringLiteral("Evento registrado e vinculado a ") + QLatin1String(palavraDocumento(tipo)))
        + tagXml(tipo.chave, d.chave) + tagXml("tpEvento", tpEvento)
        + tagXml("xEvento", encerramento ? QStringLiteral("Encerramento") : QStringLiteral("Cancelamento registrado"))
        + tagXml("nSeqEvento", QStringLiteral("1")) + tagXml("dhRegEvento", encerramento ? d.dataEncerramento : d.dataCancelamento)
        + tagXml("nProt", encerramento ? d.protocoloEncerramento : d.protocoloCancelamento) + QStringLiteral("</infEvento>");
    // Inside a consult reply the group inherits the namespace of the root. It needs its own only
    // when it is the root of a file, as cancelaNFe writes it.
    const QString ns = comNamespace ? QStringLiteral(" xmlns=\"%1\"").arg(QLatin1String(tipo.ns)) : QString();
    return QStringLiteral("<procEvento%1%2 versao=\"%3\"><evento%4 versao=\"%3\"/><retEvento%4 versao=\"%3\">")
               .arg(QLatin1String(tipo.documento), ns, versao, sufixo)
        + infEvento + QStringLiteral("</retEvento%1></procEvento%2>").arg(sufixo, QLatin1String(tipo.documento));
}

QString raizConsulta(const TipoSimulado& tipo)
{
    return &tipo == &tipoCTe() ? QStringLiteral("retConsSitCTe") : &tipo == &tipoMDFe() ? QStringLiteral("retConsSitMDFe")
                                                                                          : QStringLiteral("retConsSitNFe");
}

QString respostaConsulta(const TipoSimulado& tipo, const TspdComponente& c, const QString& cStat, const QString& xMotivo,
                         const QString& cUF, const QString& resto = {})
{
    const QString raiz = raizConsulta(tipo);
    // resto must be finished XML. It is joined with + and the last arg applies to the closing tag
    // alone, so a percent sign in the content is not taken for a place marker.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(raiz, QLatin1String(tipo.ns), QLatin1String(tipo.versao))
        + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador()) + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo)
        + tagXml("cUF", cUF) + tagXml("dhRecbto", agora()) + resto + QStringLiteral("</%1>").arg(raiz);
}

// The consult of a CT-e, MDF-e or NF-e in the registry.
QString consultaDocumento(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& chave)
{
    DocumentoSefaz* d = r.documento(chave.trimmed());
    const QString palavra = QLatin1String(palavraDocumento(tipo));
    // A key held for another type counts as unknown: a model 55 document asked for as CT-e gets
    // 217, the same as a key that was never sent.
    if (!d || &tipoDoModelo(d->modelo()) != &tipo)
        return respostaConsulta(tipo, c, QStringLiteral("217"), QStringLiteral("Rejeicao: ") + palavra + QStringLiteral(" nao consta na base de dados da SEFAZ"),
                                chave.left(2));
    // While the count is not zero the answer is 105; a positive count drops by one per consult and
    // a negative one stays, so the document never leaves processing.
    if (d->consultasPendentes != 0) {
        if (d->consultasPendentes > 0)
            --d->consultasPendentes;
        return respostaConsulta(tipo, c, QStringLiteral("105"), QStringLiteral("Lote em processamento"), chave.left(2));
    }
    const QString prot = protocoloDoDocumento(tipo, c, *d);
    switch (d->situacao) {
    case Situacao::Autorizada:
        entregaXml(c, tipo, *d);
        return respostaConsulta(tipo, c, QStringLiteral("100"), d->xMotivo.isEmpty() ? QStringLiteral("Autorizado o uso") : d->xMotivo,
                                chave.left(2), prot);
    case Situacao::Denegada:
        entregaXml(c, tipo, *d);
        return respostaConsulta(tipo, c, d->cStat.isEmpty() ? QStringLiteral("110") : d->cStat, QStringLiteral("Uso Denegado"), chave.left(2), prot);
    case Situacao::Cancelada:
        // The reply holds both the original protocol and the event that ended it, and no file is
        // written here, unlike in the two cases above.
        return respostaConsulta(tipo, c, QStringLiteral("101"), QStringLiteral("Cancelamento de ") + palavra + QStringLiteral(" homologado"),
                                chave.left(2), prot + procEvento(tipo, c, *d, QStringLiteral("110111")));
    case Situacao::Encerrada:
        return respostaConsulta(tipo, c, QStringLiteral("132"), QStringLiteral("Encerramento de MDF-e homologado"), chave.left(2),
                                prot + procEvento(tipo, c, *d, QStringLiteral("110112")));
    }
    // Reached only when situacao holds a value with no case above.
    return {};
}

// The protocols of a processed batch, in its order; the component takes the processed XML of each.
QString protocolosDoLote(RegistroSefaz& r, const TspdComponente& c, const LoteRecebido& lote)
{
    QString protocolos;
    for (const EntradaLote& entrada : lote.entradas) {
        // Entries rejected or registered in contingency were not added by this batch and may have
        // no document. The file is delivered even when the entry's protocol is left out of the
        // reply.
        if (const DocumentoSefaz* d = r.documento(entrada.chave))
            entregaXml(c, tipoNFe(), *d);
        // The values are those recorded when the batch was sent, not the current state, so a
        // document cancelled since then still shows its authorization in the receipt.
        if (!entrada.semProtocolo)
            protocolos += xmlProtocolo(tipoNFe(), tpAmb(c), entrada.chave, entrada.dhRecbto, entrada.nProt, entrada.cStat, entrada.xMotivo);
    }
    return protocolos;
}

} // namespace

// Opens the file delivery of the unnamed namespace to the callers outside.
void entregaXmlDocumento(const TspdComponente& c, const TipoSimulado& tipo, const DocumentoSefaz& d) { entregaXml(c, tipo, d); }

// Raises when either the component or the text names production, since the two can disagree.
// Operations call it before recording anything, so a refused call leaves no trace in the registry.
// In TX2 the value must fill the rest of the line: "tpAmb_B24 = 1" is refused, while "tpAmb=2"
// passes.
void exigeHomologacao(const TspdComponente& c, const QString& documento)
{
    // tpAmb 1 in a TX2 line (tpAmb_B24=1, tpAmb_17=1, tpAmb_6=1) or in an XML element
    static const QRegularExpression producao(QStringLiteral("(?:^\\s*tpAmb(?:_\\w+)?\\s*=\\s*1\\s*$)|(?:<tpAmb>\\s*1\\s*</tpAmb>)"),
                                             QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    if (c.Ambiente() == akProducao || producao.match(documento).hasMatch())
        throw Error(QString::fromUtf8(kSomenteHomologacao));
}

Envio novoEnvio(Operacao op, const TspdComponente& c)
{
    // Holds what every record has in common, read from the component at the time of the call; the
    // operation then adds its own fields before registering it.
    Envio e;
    e.operacao = op;
    e.cnpjComponente = c.CNPJ();
    e.ufComponente = c.UF();
    e.modoOperacao = nomeModoOperacao(c.ModoOperacao());
    return e;
}

QString nomeModoOperacao(TModoOperacao modo)
{
    // There is no default, so a compiler that checks switches over enums can point out a new mode
    // with no name here. A value outside the enum gives an empty text.
    switch (modo) {
    case moNormal: return QStringLiteral("Normal");
    case moSCAN: return QStringLiteral("SCAN");
    case moDPEC: return QStringLiteral("DPEC");
    case moFSDA: return QStringLiteral("FSDA");
    case moSVCAN: return QStringLiteral("SVCAN");
    case moSVCRS: return QStringLiteral("SVCRS");
    case moSVCSP: return QStringLiteral("SVCSP");
    case moEPEC: return QStringLiteral("EPEC");
    case moNFF: return QStringLiteral("NFF");
    case moContingencia: return QStringLiteral("Contingencia");
    }
    return {};
}

QString converteLote(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& modelo, const QString& tx2)
{
    exigeHomologacao(c, tx2);
    Envio e = novoEnvio(Operacao::Conversao, c);
    e.modelo = modelo;
    // The script is taken before the TX2 text is read, so a scripted failure raises with no TX2
    // kept and no call recorded.
    const auto s = roteiro(r, Operacao::Conversao);
    const LoteTx2 lote = leLoteTx2(tx2);
    QStringList documentos;
    for (const DocumentoTx2& d : lote.documentos) {
        QStringList linhas = d.linhas;
        // The flag belongs to the whole batch, but a send looks documents up one by one, so it is
        // written into the lines of each document for ignoraModo to find by key.
        if (lote.ignorarModo)
            linhas << QStringLiteral("ignorarmodo=true");
        r.guardaTx2(d.chave, linhas);
        documentos << xmlDocumento(tipo, d, modelo, c.CNPJ(), tpAmb(c));
        // Keys are joined with commas and no comma comes first: two documents give "key1,key2".
        e.chave += (e.chave.isEmpty() ? QString() : QStringLiteral(",")) + d.chave;
    }
    e.lote = lote.numeroLote;
    r.registra(e);
    // Tested after the loop, so the TX2 lines and the record are kept even when a scripted XML
    // replaces the converted one.
    if (s && !s->xml.isEmpty())
        return s->xml;
    return xmlLote(tipo, documentos, lote.numeroLote, &tipo == &tipoNFe());
}

QString assinaLote(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& xmlTexto)
{
    exigeHomologacao(c, xmlTexto);
    r.registra(novoEnvio(Operacao::Assinatura, c));
    // Only a scripted failure has an effect on signing; any other script is taken and its content
    // is not used.
    roteiro(r, Operacao::Assinatura);
    const ConfiguracaoSpd& cfg = c.configuracao();
    if (cfg.CNPJ.isEmpty() || cfg.CaminhoCertificado.isEmpty())
        throw Error(QStringLiteral("Certificado digital não configurado: informe o CNPJ e o certificado da empresa."));
    const QDate vencimento = r.vencimentoCertificado(cfg.CNPJ);
    // The comparison is strict, so a certificate that expires today still signs and one that
    // expired yesterday is refused.
    if (vencimento < workstationNow().date())
        throw Error(QStringLiteral("Certificado digital vencido em %1.").arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    pugi::xml_document doc;
    // Parsed only so that malformed text raises before signing; the signature itself is made from
    // the text.
    xml::parse(doc, xmlTexto);
    return assinaXml(tipo, xmlTexto, cfg.CNPJ);
}

QString enviaLoteNFe(RegistroSefaz& r, const TspdComponente& c, const QString& numeroLote, const QString& xmlTexto, bool sincrono)
{
    exigeHomologacao(c, xmlTexto);
    const TipoSimulado& tipo = tipoNFe();
    Envio e = novoEnvio(Operacao::Envio, c);
    e.lote = numeroLote;
    const std::vector<DocumentoXml> docs = leDocumentosXml(tipo, xmlTexto);
    for (const DocumentoXml& d : docs)
        e.chave += (e.chave.isEmpty() ? QString() : QStringLiteral(",")) + d.chave;
    // Recorded before the script and the checks below, so a call that fails in them still appears
    // in the registry.
    r.registra(e);
    const auto s = roteiro(r, Operacao::Envio);
    if (s && !s->xml.isEmpty())
        return s->xml;
    const QString cUF = docs.empty() ? QString() : docs.front().chave.left(2);
    const auto resposta = [&](const QString& cStat, const QString& xMotivo, const QString& resto) {
        return QStringLiteral("<retEnviNFe xmlns=\"%1\" versao=\"4.00\">").arg(QLatin1String(tipo.ns)) + tagXml("tpAmb", tpAmb(c))
            + tagXml("verAplic", verAplicSimulador()) + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo) + tagXml("cUF", cUF)
            + tagXml("dhRecbto", agora()) + resto + QStringLiteral("</retEnviNFe>");
    };
    // A scripted status answers before the batch is checked, so it also comes back for a batch
    // that is empty or unsigned, and no document is stored.
    if (s)
        return resposta(s->cStat, s->xMotivo, {});
    if (docs.empty())
        throw Error(QStringLiteral("O lote não tem NF-e."));
    // All signatures are checked before the first fate is taken, so one unsigned document stops
    // the batch with nothing processed.
    for (const DocumentoXml& d : docs)
        if (!d.assinado)
            throw Error(QStringLiteral("A NF-e %1 não está assinada.").arg(d.chave));

    // The fates are gathered in a pass of their own: a stopped service answers for the whole
    // batch, which must be known before any document is stored. destinos keeps the order of docs,
    // and the loop below pairs them by index.
    std::vector<Destino> destinos;
    QString codigoParalisado;
    for (const DocumentoXml& d : docs) {
        destinos.push_back(r.tomaDestino(d.chave));
        if (destinos.back().tipo == Destino::Tipo::ServicoParalisado)
            codigoParalisado = destinos.back().cStat;
    }
    if (const auto p = paralisado(r, c, codigoParalisado))
        return resposta(p->first, p->second, {});

    LoteRecebido& lote = r.novoLote();
    bool perdida = false;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const DocumentoXml& d = docs[i];
        const Destino& destino = destinos[i];
        EntradaLote entrada;
        entrada.chave = d.chave;
        // In contingency the entry gets its code and date but no protocol number, and the document
        // is not added to the registry; its fate is not applied.
        if (const auto registro = registroContingencia(c, tipo, ignoraModo(r, d.chave))) {
            entrada.cStat = registro->first;
            entrada.xMotivo = registro->second;
            entrada.dhRecbto = agora();
        } else {
            // Digits 21 and 22 of the key are the model, which tells NFC-e (65) from NF-e (55).
            const Resultado res = processa(r, c, tipo, d, destino, d.chave.mid(20, 2));
            entrada.cStat = res.cStat;
            entrada.xMotivo = res.xMotivo;
            entrada.nProt = res.nProt;
            entrada.dhRecbto = res.dhRecbto;
            entrada.semProtocolo = destino.tipo == Destino::Tipo::OmitirProtocolo;
            perdida = perdida || destino.tipo == Destino::Tipo::RespostaPerdida;
            if (destino.tipo == Destino::Tipo::Processar) {
                // The batch waits as long as its slowest document: counts of 1 and 3 give 3, and a
                // single negative count makes the wait endless whatever the others say.
                if (destino.consultas < 0 || lote.consultasPendentes < 0)
                    lote.consultasPendentes = -1;
                else
                    lote.consultasPendentes = std::max(lote.consultasPendentes, destino.consultas);
                // processa gave the document the same count. Left there, a consult by key would
                // start a second wait after the receipt has already told the result.
                if (DocumentoSefaz* doc = r.documento(d.chave))
                    doc->consultasPendentes = 0;   // the receipt tells its processing
            }
        }
        lote.entradas.push_back(entrada);
    }
    // Raised only after the loop, so every document of the batch has been handled and the loss
    // touches the reply alone.
    if (perdida)
        falhaTransporte();
    // A synchronous send answers with the protocols at once, while the other form gives only the
    // receipt number, for consultaRecibo to find the batch by.
    if (sincrono)
        return resposta(QStringLiteral("104"), QStringLiteral("Lote processado"), protocolosDoLote(r, c, lote));
    return resposta(QStringLiteral("103"), QStringLiteral("Lote recebido com sucesso"),
                    QStringLiteral("<infRec>") + tagXml("nRec", lote.recibo) + tagXml("tMed", QStringLiteral("1")) + QStringLiteral("</infRec>"));
}

QString consultaRecibo(RegistroSefaz& r, const TspdComponente& c, const QString& recibo)
{
    Envio e = novoEnvio(Operacao::ConsultaRecibo, c);
    e.recibo = recibo;
    r.registra(e);
    const auto s = roteiro(r, Operacao::ConsultaRecibo);
    if (s && !s->xml.isEmpty())
        return s->xml;
    // Spaces around the number are ignored in the search, but nRec in the reply repeats the text
    // as it was received.
    LoteRecebido* lote = r.lote(recibo.trimmed());
    const QString cUF = lote && !lote->entradas.empty() ? lote->entradas.front().chave.left(2) : QString();
    const auto resposta = [&](const QString& cStat, const QString& xMotivo, const QString& resto) {
        return QStringLiteral("<retConsReciNFe xmlns=\"%1\" versao=\"4.00\">").arg(QLatin1String(tipoNFe().ns)) + tagXml("tpAmb", tpAmb(c))
            + tagXml("verAplic", verAplicSimulador()) + tagXml("nRec", recibo) + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo)
            + tagXml("cUF", cUF) + tagXml("dhRecbto", agora()) + resto + QStringLiteral("</retConsReciNFe>");
    };
    // A scripted status comes before the search, so it answers even for an unknown receipt and
    // does not use up a pending consult.
    if (s)
        return resposta(s->cStat, s->xMotivo, {});
    if (!lote)
        return resposta(QStringLiteral("106"), QStringLiteral("Lote nao localizado"), {});
    // Works as the count of a single document: a batch with 3 pending answers 105 three times and
    // gives its protocols on the fourth consult, while a negative count answers 105 every time.
    if (lote->consultasPendentes != 0) {
        if (lote->consultasPendentes > 0)
            --lote->consultasPendentes;
        return resposta(QStringLiteral("105"), QStringLiteral("Lote em processamento"), {});
    }
    return resposta(QStringLiteral("104"), QStringLiteral("Lote processado"), protocolosDoLote(r, c, *lote));
}

QString consultaSituacao(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& chave)
{
    Envio e = novoEnvio(Operacao::ConsultaDocumento, c);
    e.chave = chave;
    r.registra(e);
    const auto s = roteiro(r, Operacao::ConsultaDocumento);
    if (s && !s->xml.isEmpty())
        return s->xml;
    // A scripted status replaces the search, so the pending count of the document does not drop
    // and no file is delivered.
    if (s)
        return respostaConsulta(tipo, c, s->cStat, s->xMotivo, chave.left(2));
    return consultaDocumento(r, c, tipo, chave);
}

QString cancelaNFe(RegistroSefaz& r, const TspdComponente& c, const QString& chave, const QString& protocolo,
                   const QString& justificativa, const QString& dataHora, int sequencia, const QString& fuso, const QString& idLote)
{
    exigeHomologacao(c);
    Envio e = novoEnvio(Operacao::Cancelamento, c);
    e.chave = chave;
    e.protocolo = protocolo;
    e.justificativa = justificativa;
    e.dataHoraEvento = dataHora;
    e.sequenciaEvento = QString::number(sequencia);
    e.fusoHorario = fuso;
    e.lote = idLote;
    r.registra(e);
    const auto s = roteiro(r, Operacao::Cancelamento);
    if (s && !s->xml.isEmpty())
        return s->xml;
    const QString k = chave.trimmed();
    QString cStat, xMotivo, nProt, dh = agora();
    DocumentoSefaz* d = r.documento(k);
    // A scripted status only shapes the reply. Even a scripted 135 leaves the document as it was,
    // with no protocol and no file.
    if (s) {
        cStat = s->cStat;
        xMotivo = s->xMotivo;
    } else if (!d || &tipoDoModelo(d->modelo()) != &tipoNFe()) {
        cStat = QStringLiteral("217");
        xMotivo = QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ");
    } else if (d->situacao != Situacao::Autorizada || !r.registraEvento(k, QStringLiteral("110111"))) {
        // Covers a document that is no longer authorized and an event the registry refuses. The
        // situation is tested first, so no event is registered for a document already cancelled or
        // denied.
        cStat = QStringLiteral("573");
        xMotivo = QStringLiteral("Rejeicao: Duplicidade de evento");
    } else {
        cStat = QStringLiteral("135");
        xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        nProt = r.proximoProtocolo();
        d->situacao = Situacao::Cancelada;
        d->protocoloCancelamento = nProt;
        d->dataCancelamento = dh;
        // Written after the fields above are set, because procEvento reads the cancellation
        // protocol and date from the document.
        gravaArquivo(c.configuracao().DiretorioXml, k + QStringLiteral("-caneve.xml"),
                     procEvento(tipoNFe(), c, *d, QStringLiteral("110111"), true));
    }
    // nProt is present only when the event was accepted; a refusal has the same group without it.
    const QString infEvento = QStringLiteral("<infEvento>") + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador())
        + tagXml("cOrgao", k.left(2)) + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo) + tagXml("chNFe", k)
        + tagXml("tpEvento", QStringLiteral("110111")) + tagXml("xEvento", QStringLiteral("Cancelamento registrado"))
        + tagXml("nSeqEvento", QString::number(sequencia)) + tagXml("dhRegEvento", dh) + (nProt.isEmpty() ? QString() : tagXml("nProt", nProt))
        + QStringLiteral("</infEvento>");
    // The outer 128 says only that the event batch was handled. The outcome is the cStat inside
    // retEvento, so callers must read that one: a refused cancellation has 128 outside and 573 or
    // 217 inside.
    return QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\">").arg(QLatin1String(tipoNFe().ns))
        + tagXml("idLote", idLote.isEmpty() ? QStringLiteral("1") : idLote) + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador())
        + tagXml("cOrgao", k.left(2)) + tagXml("cStat", QStringLiteral("128")) + tagXml("xMotivo", QStringLiteral("Lote de Evento Processado"))
        + QStringLiteral("<retEvento versao=\"1.00\">") + infEvento + QStringLiteral("</retEvento></retEnvEvento>");
}

QString enviaSincrono(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& xmlTexto)
{
    exigeHomologacao(c, xmlTexto);
    Envio e = novoEnvio(Operacao::Envio, c);
    const std::vector<DocumentoXml> docs = leDocumentosXml(tipo, xmlTexto);
    if (!docs.empty())
        e.chave = docs.front().chave;
    r.registra(e);
    const auto s = roteiro(r, Operacao::Envio);
    if (s && !s->xml.isEmpty())
        return s->xml;
    // Only CT-e and MDF-e have a root here; NF-e goes through enviaLoteNFe, so any type that is
    // not CT-e is answered as MDF-e.
    const QString raiz = &tipo == &tipoCTe() ? QStringLiteral("retCTe") : QStringLiteral("retMDFe");
    const QString cUF = docs.empty() ? QString() : docs.front().chave.left(2);
    const auto resposta = [&](const QString& cStat, const QString& xMotivo, const QString& resto) {
        return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(raiz, QLatin1String(tipo.ns), QLatin1String(tipo.versao))
            + tagXml("tpAmb", tpAmb(c)) + tagXml("cUF", cUF) + tagXml("verAplic", verAplicSimulador()) + tagXml("cStat", cStat)
            + tagXml("xMotivo", xMotivo) + resto + QStringLiteral("</%1>").arg(raiz);
    };
    if (s)
        return resposta(s->cStat, s->xMotivo, {});
    const QString palavra = QLatin1String(palavraDocumento(tipo));
    // The count is checked after the scripts, so a scripted answer also comes back for a text with
    // no document or with several. From here on docs.front() is valid.
    if (docs.size() != 1)
        throw Error(QStringLiteral("O envio síncrono aceita um único %1.").arg(palavra));
    const DocumentoXml& d = docs.front();
    if (!d.assinado)
        throw Error(QStringLiteral("O %1 %2 não está assinado.").arg(palavra, d.chave));
    const Destino destino = r.tomaDestino(d.chave);
    if (const auto p = paralisado(r, c, destino.tipo == Destino::Tipo::ServicoParalisado ? destino.cStat : QString()))
        return resposta(p->first, p->second, {});
    // As in the batch send, a document in contingency gets only its code and motive and is not
    // stored.
    if (const auto registro = registroContingencia(c, tipo, ignoraModo(r, d.chave)))
        return resposta(registro->first, registro->second, {});
    const QString modelo = &tipo == &tipoCTe() ? QStringLiteral("57") : QStringLiteral("58");
    const Resultado res = processa(r, c, tipo, d, destino, modelo);
    // Comes after processa on purpose: the document is already in the registry when the sender
    // gets the failure.
    if (destino.tipo == Destino::Tipo::RespostaPerdida)
        falhaTransporte();
    if (!res.guardado)
        return resposta(res.cStat, res.xMotivo, {});
    // There is no receipt in this road, so the count stays on the document and the consults by key
    // run it down.
    if (destino.tipo == Destino::Tipo::Processar)
        return resposta(QStringLiteral("105"), QStringLiteral("Lote em processamento"), {});
    // The pointer needs no test: guardado is true only when processa added a document with this
    // key.
    const DocumentoSefaz* doc = r.documento(d.chave);
    entregaXml(c, tipo, *doc);
    // Omitting the protocol affects only the reply; the processed XML was already delivered to the
    // folder.
    return resposta(res.cStat, res.xMotivo,
                    destino.tipo == Destino::Tipo::OmitirProtocolo ? QString() : protocoloDoDocumento(tipo, c, *doc));
}

QString eventoDocumento(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, Operacao operacao,
                        const QString& chave, const QString& protocolo, const QString& justificativa,
                        const QString& dataHora, const QString& sequencia, const LugarEncerramento& lugar)
{
    exigeHomologacao(c);
    Envio e = novoEnvio(operacao, c);
    e.chave = chave;
    e.protocolo = protocolo;
    e.justificativa = justificativa;
    e.dataHoraEvento = dataHora;
    e.sequenciaEvento = sequencia;
    e.dataEncerramento = lugar.data;
    e.codigoUF = lugar.codigoUF;
    e.codigoMunicipio = lugar.codigoMunicipio;
    e.fusoHorario = lugar.fuso;
    r.registra(e);
    const auto s = roteiro(r, operacao);
    if (s && !s->xml.isEmpty())
        return s->xml;
    // Closing is the only other event; any operation that is not Encerramento is answered as a
    // cancellation.
    const bool encerramento = operacao == Operacao::Encerramento;
    const QString tpEvento = encerramento ? QStringLiteral("110112") : QStringLiteral("110111");
    const QString k = chave.trimmed();
    const QString palavra = QLatin1String(palavraDocumento(tipo));
    QString cStat, xMotivo, nProt, dh = agora();
    DocumentoSefaz* d = r.documento(k);
    if (s) {
        // A scripted status gives the reply its code and changes nothing in the registry.
        cStat = s->cStat;
        xMotivo = s->xMotivo;
    } else if (!d || &tipoDoModelo(d->modelo()) != &tipo) {
        cStat = QStringLiteral("217");
        xMotivo = QStringLiteral("Rejeicao: ") + palavra + QStringLiteral(" nao consta na base de dados da SEFAZ");
    } else if (!r.registraEvento(k, tpEvento)) {
        // The event is tested before the situation, so closing an MDF-e twice gives 631, while
        // cancelling a closed one, whose cancellation is new, passes here and gets 999 from the
        // next test.
        cStat = QStringLiteral("631");
        xMotivo = QStringLiteral("Rejeicao: Duplicidade de evento");
    } else if (d->situacao != Situacao::Autorizada) {
        cStat = QStringLiteral("999");
        xMotivo = QStringLiteral("Rejeicao: A situacao do ") + palavra + QStringLiteral(" nao permite o evento");
    } else {
        cStat = QStringLiteral("135");
        xMotivo = QStringLiteral("Evento registrado e vinculado a ") + palavra;
        nProt = r.proximoProtocolo();
        // Each event has its own protocol and date fields, and procEvento later picks the pair by
        // event code; dh is also the date in the reply, so both agree.
        if (encerramento) {
            d->situacao = Situacao::Encerrada;
            d->protocoloEncerramento = nProt;
            d->dataEncerramento = dh;
        } else {
            d->situacao = Situacao::Cancelada;
            d->protocoloCancelamento = nProt;
            d->dataCancelamento = dh;
        }
    }
    // This reply has no batch level: cStat in infEvento is the outcome itself, unlike the 128 that
    // wraps the NF-e cancellation.
    const QString raiz = QStringLiteral("retEvento") + QLatin1String(tipo.documento);
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><infEvento>").arg(raiz, QLatin1String(tipo.ns), QLatin1String(tipo.versao))
        + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador()) + tagXml("cOrgao", k.left(2)) + tagXml("cStat", cStat)
        + tagXml("xMotivo", xMotivo) + tagXml(tipo.chave, k) + tagXml("tpEvento", tpEvento)
        + tagXml("xEvento", encerramento ? QStringLiteral("Encerramento") : QStringLiteral("Cancelamento")) + tagXml("nSeqEvento", sequencia)
        + tagXml("dhRegEvento", dh) + (nProt.isEmpty() ? QString() : tagXml("nProt", nProt)) + QStringLiteral("</infEvento></%1>").arg(raiz);
}

QString statusServico(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo)
{
    r.registra(novoEnvio(Operacao::Status, c));
    auto s = roteiro(r, Operacao::Status);
    if (s && !s->xml.isEmpty())
        return s->xml;
    // The order is the script of the operation, then the status set for the mode, then 107 for a
    // service in operation.
    if (!s) {
        s = r.statusDoModo(c.ModoOperacao());
        // roteiro raises only its own scripts, so a failure set for the mode has to be raised
        // here.
        if (s && s->falha)
            throw Error(s->mensagem);
    }
    const QString cStat = s ? s->cStat : QStringLiteral("107");
    const QString xMotivo = s ? s->xMotivo : QStringLiteral("Servico em Operacao");
    const QString raiz = &tipo == &tipoCTe() ? QStringLiteral("retConsStatServCte")
                         : &tipo == &tipoMDFe() ? QStringLiteral("retConsStatServMDFe") : QStringLiteral("retConsStatServ");
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(raiz, QLatin1String(tipo.ns), QLatin1String(tipo.versao))
        + tagXml("tpAmb", tpAmb(c)) + tagXml("verAplic", verAplicSimulador()) + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo)
        + tagXml("dhRecbto", agora()) + tagXml("tMed", QStringLiteral("1")) + QStringLiteral("</%1>").arg(raiz);
}

void registraImpressao(RegistroSefaz& r, const TspdComponente& c, const QString& componente, const QString& impressora,
                       const QString& modelo, const QString& documento)
{
    Envio e = novoEnvio(Operacao::Impressao, c);
    e.modelo = modelo;
    r.registra(e);
    // Only a scripted failure matters; it raises before the page is made or sent to the printer.
    roteiro(r, Operacao::Impressao);
    // Finds the key in an Id attribute or in a key element: 44 digits after "NFe", "CTe" or
    // "MDFe". The first match names the PDF, and a document without one uses the plain name
    // "documento".
    static const QRegularExpression chave(QStringLiteral("(?:Id=\"(?:NFe|CTe|MDFe)|<ch(?:NFe|CTe|MDFe)>)(\\d{44})"));
    const QRegularExpressionMatch m = chave.match(documento);
    const QString impresso = m.hasMatch() ? m.captured(1) : QStringLiteral("documento");
    // The auxiliary document goes to the printer as the component's print would; it counts as printed
    // only once the print spooler took it.
    const QString arquivo = QDir(buscarPastaTemporaria()).filePath(impresso + QStringLiteral("-impressao.pdf"));
    escreveDocumentoAuxiliar(documento, arquivo);
    if (!ui::desktop().printFile(arquivo, impressora))
        throw Error(QStringLiteral("O %1 %2 não foi impresso: a impressora %3 não recebeu o documento.")
                        .arg(componente, impresso,
                             impressora.isEmpty() ? QStringLiteral("padrão") : QStringLiteral("\"%1\"").arg(impressora)));
    // Reached only when printFile accepted the file. The record identifies the document by its
    // key, or by its whole text when no key was found.
    r.registraImpressao(Impressao{componente, impressora, modelo, m.hasMatch() ? m.captured(1) : documento});
}

// The output is a PDF whatever formato says; the format and the model are only recorded with the
// call.
void exportaDocumento(RegistroSefaz& r, const TspdComponente& c, const QString& xmlTexto, const QString& modelo,
                      const QString& arquivo, int formato)
{
    Envio e = novoEnvio(Operacao::Exportacao, c);
    e.modelo = modelo;
    e.arquivo = arquivo;
    e.formato = formato;
    r.registra(e);
    roteiro(r, Operacao::Exportacao);
    escreveDocumentoAuxiliar(xmlTexto, arquivo);
}

void enviaEmail(RegistroSefaz& r, TspdComponente& c, const QString& componente, const QStringList& anexos, const QString& destinatario)
{
    const TEmailSettings& s = c.EmailSettings();
    r.registra(novoEnvio(Operacao::Email, c));
    roteiro(r, Operacao::Email);
    EmailEnviado m;
    m.componente = componente;
    m.servidor = s.ServidorSmtp;
    m.porta = s.Porta;
    m.remetente = s.EmailRemetente;
    m.usuario = s.Usuario;
    // Only the fact that a password was given is recorded, not the password.
    m.senhaInformada = !s.Senha.isEmpty();
    // A recipient passed by the caller wins over the one in the settings.
    m.destinatario = destinatario.isEmpty() ? s.EmailDestinatario : destinatario;
    m.copia = s.CC;
    m.copiaOculta = s.CCo;
    m.assunto = s.Assunto;
    m.mensagem = s.Mensagem;
    if (m.servidor.trimmed().isEmpty())
        throw Error(QStringLiteral("Servidor SMTP não informado."));
    if (m.destinatario.trimmed().isEmpty())
        throw Error(QStringLiteral("Destinatário do e-mail não informado."));
    for (const QString& a : anexos) {
        // Blank names are skipped, while a name that is not a file raises before registraEmail, so
        // no e-mail is recorded with part of its attachments.
        if (a.trimmed().isEmpty())
            continue;
        if (!QFileInfo(a).isFile())
            throw Error(QStringLiteral("Anexo não encontrado: %1").arg(a));
        m.anexos << a;
    }
    r.registraEmail(m);
}

// The date is looked up in the registry by CNPJ; no certificate file is opened.
QDate vencimentoCertificado(RegistroSefaz& r, const TspdComponente& c) { return r.vencimentoCertificado(c.CNPJ()); }

} // namespace kavro::edoc::simulador
