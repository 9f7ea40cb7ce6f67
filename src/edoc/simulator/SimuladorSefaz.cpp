/*
 * Holds the simulated tax authority's memory, RegistroSefaz, and the four components that answer
 * from it. An operation written out here usually records an Envio, takes the next script queued
 * for it, throws if that script is a failure, and otherwise builds the reply from the script or
 * from the stored documents; the remaining operations delegate to the shared functions of
 * EmissaoSimulada.h. Components keep only a reference to their registry, so what one of them
 * changes is seen by the others on the same registry. Tests prepare the registry through its own
 * methods, and limpa returns it to the start. Components come either from the criaSpd functions,
 * with a chosen registry and parameters, or from implementacaoSimulador, bound to the global
 * registry.
 */
#include "edoc/simulator/SimuladorSefaz.h"

#include "edoc/simulator/DocZip.h"
#include "edoc/simulator/DocumentoAuxiliar.h"
#include "edoc/simulator/EmissaoSimulada.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavro::edoc::simulador {
namespace {

const QString kNsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kNsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Escapes the value, so a name with "&" or "<" keeps the reply well formed; text that is already
// XML must be joined outside this function. Both arguments are replaced in one pass, so a "%1"
// inside the value stays as it is.
QString tag(const char* nome, const QString& valor)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nome), valor.toHtmlEscaped());
}

// The offset is text placed after the workstation clock's own time: an empty `fuso` gives
// "2024-05-10T08:30:00-03:00".
QString agora(const QString& fuso)
{
    return workstationNow().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (fuso.isEmpty() ? QStringLiteral("-03:00") : fuso);
}

// Serves the CT-e summary as well. A closed document counts as authorised, and the return after
// the switch covers only a value outside the enumeration.
QString cSitNFe(Situacao s)
{
    switch (s) {
    case Situacao::Autorizada: return QStringLiteral("1");
    case Situacao::Denegada: return QStringLiteral("2");
    case Situacao::Cancelada: return QStringLiteral("3");
    case Situacao::Encerrada: return QStringLiteral("1");
    }
    return QStringLiteral("1");
}

// The retDistDFeInt of one batch (empty: no batch).
QString retornoDistribuicao(const QString& ns, const QString& cStat, const QString& xMotivo, const QString& lote,
                            const QString& ultNSU)
{
    // `lote` enters unescaped because it is already docZip markup. The one NSU received fills both
    // ultNSU and maxNSU.
    QString s = QStringLiteral("<retDistDFeInt xmlns=\"%1\" versao=\"1.01\">").arg(ns) + tag("tpAmb", QStringLiteral("2"))
        + tag("verAplic", verAplicSimulador()) + tag("cStat", cStat) + tag("xMotivo", xMotivo) + tag("dhResp", agora({}))
        + tag("ultNSU", ultNSU) + tag("maxNSU", ultNSU);
    if (!lote.isEmpty())
        s += QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>");
    return s + QStringLiteral("</retDistDFeInt>");
}

QString docZip(const QString& nsu, const QString& schema, const QString& xml)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>").arg(nsu, schema, compactaDocZip(xml));
}

// digVal goes out empty, and cSitNFe carries the situation, so a cancelled or denied note is
// recognised from the summary alone.
QString resumoNFe(const DocumentoSefaz& d)
{
    return QStringLiteral("<resNFe xmlns=\"%1\" versao=\"1.01\">").arg(kNsNFe) + tag("chNFe", d.chave)
        + tag("CNPJ", d.cnpjEmitente) + tag("xNome", d.nomeEmitente) + tag("IE", d.ieEmitente) + tag("dhEmi", d.dataEmissao)
        + tag("tpNF", d.tipoNF) + tag("vNF", d.valorTotal) + tag("digVal", QString()) + tag("dhRecbto", d.dataAutorizacao)
        + tag("nProt", d.protocolo) + tag("cSitNFe", cSitNFe(d.situacao)) + QStringLiteral("</resNFe>");
}

QString resumoCTe(const DocumentoSefaz& d)
{
    return QStringLiteral("<resCTe xmlns=\"%1\" versao=\"1.00\">").arg(kNsCTe) + tag("chCTe", d.chave)
        + tag("CNPJ", d.cnpjEmitente) + tag("xNome", d.nomeEmitente) + tag("dhEmi", d.dataEmissao)
        + tag("vTPrest", d.valorTotal) + tag("dhRecbto", d.dataAutorizacao) + tag("nProt", d.protocolo)
        + tag("cSitCTe", cSitNFe(d.situacao)) + QStringLiteral("</resCTe>");
}

// The full XML is delivered only for an authorised document that has one and is not marked as
// summary only. A cancelled or denied document therefore reaches the caller as a summary even when
// its XML is stored.
bool completo(const DocumentoSefaz& d) { return !d.somenteResumo && d.situacao == Situacao::Autorizada && !d.xml.isEmpty(); }

QString schemaProc(const DocumentoSefaz& d)
{
    if (d.cte()) {
        // The version is found by searching the text: versao="3.00" anywhere in the XML selects
        // procCTe_v3.00.xsd, and anything else is named as 4.00.
        const QString versao = d.xml.contains(QLatin1String("versao=\"3.00\"")) ? QStringLiteral("3.00") : QStringLiteral("4.00");
        return QStringLiteral("procCTe_v%1.xsd").arg(versao);
    }
    return QStringLiteral("procNFe_v4.00.xsd");
}

// Picks the content and the schema name together, since the schema is what tells the receiver
// whether the unpacked XML is a processed document or a summary.
QString loteDe(const DocumentoSefaz& d)
{
    if (completo(d))
        return docZip(d.nsu, schemaProc(d), d.xml);
    return d.cte() ? docZip(d.nsu, QStringLiteral("resCTe_v1.00.xsd"), resumoCTe(d))
                   : docZip(d.nsu, QStringLiteral("resNFe_v1.01.xsd"), resumoNFe(d));
}

// Callers run this after recording the request and before answering, so a scripted failure still
// leaves its Envio in the registry, where one is recorded, but produces no reply. The script has
// already left its queue, so the next call behaves normally.
void aplicaFalha(const std::optional<RegistroSefaz::Roteiro>& r)
{
    if (r && r->falha)
        throw Error(r->mensagem);
}

// A type outside the four is sent as its own number, and descricaoEventoManifestacao then gives an
// empty description, so the reply can still be built.
QString codigoEventoManifestacao(int tipo)
{
    switch (tipo) {
    case manConfirmacao: return QStringLiteral("210200");
    case manCiencia: return QStringLiteral("210210");
    case manDesconhecimento: return QStringLiteral("210220");
    case manOperacaoNaoRealizada: return QStringLiteral("210240");
    }
    return QString::number(tipo);
}

QString descricaoEventoManifestacao(int tipo)
{
    switch (tipo) {
    case manConfirmacao: return QStringLiteral("Confirmacao da Operacao");
    case manCiencia: return QStringLiteral("Ciencia da Operacao");
    case manDesconhecimento: return QStringLiteral("Desconhecimento da Operacao");
    case manOperacaoNaoRealizada: return QStringLiteral("Operacao nao Realizada");
    }
    return {};
}

struct RespostaEvento {
    QString cStat, xMotivo, nProt;
};

// The answer to an event on a document: scripted; 217 for an unknown key (or one of the other kind);
// `repetido` when the event was registered for the key before; 135, with a protocol, otherwise.
RespostaEvento respondeEvento(RegistroSefaz& r, const std::optional<RegistroSefaz::Roteiro>& roteiro, const QString& chave,
                              const QString& tipo, bool cte, const QString& repetido)
{
    // The script wins over the registry: no key is looked up, no event is registered and no
    // protocol is spent. The same event sent again without a script can therefore still be the
    // first one.
    if (roteiro)
        return {roteiro->cStat, roteiro->xMotivo, {}};
    const DocumentoSefaz* d = r.documento(chave.trimmed());
    if (!d || d->cte() != cte)
        return {QStringLiteral("217"),
                cte ? QStringLiteral("Rejeicao: CT-e nao consta na base de dados da SEFAZ")
                    : QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
                {}};
    // An event is identified by key and type together. For one key, a first 210200 gives 135, a
    // second 210200 gives `repetido`, and a 210210 afterwards gives 135 again. The key is trimmed
    // here as in the lookup, so surrounding spaces do not make a different event.
    if (!r.registraEvento(chave.trimmed(), tipo))
        return {repetido, QStringLiteral("Rejeicao: Duplicidade de evento"), {}};
    return {QStringLiteral("135"),
            cte ? QStringLiteral("Evento registrado e vinculado a CT-e") : QStringLiteral("Evento registrado e vinculado a NF-e"),
            r.proximoProtocolo()};
}


// The parameters set directly on a component (no configuration file).
void aplicaParametros(TspdComponente& c, const ParametrosFiscaisEmpresa& p)
{
    c.configuracao().CNPJ = p.CNPJ;
    c.configuracao().UF = p.UF;
    c.configuracao().CaminhoCertificado = p.caminhoCertificado;
    c.configuracao().SenhaCertificado = p.senhaCertificado;
    c.configuracao().DiretorioTemplates = p.diretorioTemplates;
    // An empty logo path leaves the component's present setting alone, while the other parameters
    // are written even when empty.
    if (!p.arquivoLogo.isEmpty())
        c.configuracao().LogotipoEmitente = p.arquivoLogo;
}

// The batch's text as a list of files ("a;b").
QStringList arquivos(std::initializer_list<QString> principais, const QString& outros)
{
    // The main files are kept in the given order, empty or not; only the extra list drops its
    // empty parts, so "a;;b;" adds just "a" and "b".
    QStringList out(principais);
    out << outros.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return out;
}

// The NF-e component. Emission, receipt, consult and cancellation are shared with NFC-e through
// the same functions and tipoNFe(); distribution, the recipient's manifestation, number voiding
// and the DANFE export are answered in this class.
class SpdNFeSimulado : public TspdNFe {
public:
    explicit SpdNFeSimulado(RegistroSefaz& r) : r_(r) {}

    QDate GetVencimentoCertificado() override { return vencimentoCertificado(r_, *this); }
    QString StatusDoServico() override { return statusServico(r_, *this, tipoNFe()); }
    QString ConverterLoteParaXml(const QString& aLote, TTipoLote, const QString&) override
    {
        // The model is what sets this conversion apart from the NFC-e one, which passes "65" with
        // the same tipoNFe().
        return converteLote(r_, *this, tipoNFe(), QStringLiteral("55"), aLote);
    }
    QString AssinarNota(const QString& aXML) override { return assinaLote(r_, *this, tipoNFe(), aXML); }
    QString EnviarNF(const QString& aNumLote, const QString& aXML, bool aSincrono) override
    {
        return enviaLoteNFe(r_, *this, aNumLote, aXML, aSincrono);
    }
    QString ConsultarRecibo(const QString& aRecibo) override { return consultaRecibo(r_, *this, aRecibo); }
    QString ConsultarNF(const QString& aNotaID) override { return consultaSituacao(r_, *this, tipoNFe(), aNotaID); }
    QString CancelarNFeEvento(const QString& aNotaID, const QString& aNumProtocolo, const QString& aJustificativa,
                              const QString& aDataHoraEvento, int aSequenciaEvento, const QString& aFusoHorario,
                              const QString& aIdLote) override
    {
        return cancelaNFe(r_, *this, aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, aSequenciaEvento, aFusoHorario, aIdLote);
    }
    void ImprimirDanfe(const QString&, const QString& aLoteNotas, const QString& aArquivoModelo, const QString& aImpressora) override
    {
        registraImpressao(r_, *this, QStringLiteral("NFe"), aImpressora, aArquivoModelo, aLoteNotas);
    }
    void EnviarNotaDestinatarioAnexos(const QString& aArquivoPDF, const QString& aArquivoXML, const QString& aOutros) override
    {
        enviaEmail(r_, *this, QStringLiteral("NFe"), arquivos({aArquivoPDF, aArquivoXML}, aOutros));
    }

    // Looks one document up by its key. The request is recorded as received, spaces included, and
    // only the lookup trims the key. Unlike the operations that send events, it does not call
    // exigeHomologacao.
    QString ConsultarDistribuicaoDFeChave(const QString& aCodigoUF, const QString& aCNPJCPF, const QString& aChave) override
    {
        Envio e = envio(Operacao::DistribuicaoChave);
        e.orgao = aCodigoUF;
        e.cnpj = aCNPJCPF;
        e.chave = aChave;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::DistribuicaoChave);
        aplicaFalha(roteiro);
        // A scripted answer never carries a batch, and its NSU is zero because no document stands
        // behind it.
        if (roteiro)
            return retornoDistribuicao(kNsNFe, roteiro->cStat, roteiro->xMotivo, {}, QStringLiteral("000000000000000"));
        const DocumentoSefaz* d = r_.documento(aChave.trimmed());
        // A CT-e key counts as not found here, because this service answers in the NF-e namespace
        // and with NF-e content.
        if (!d || d->cte())
            return retornoDistribuicao(kNsNFe, QStringLiteral("137"), QStringLiteral("Nenhum documento localizado"), {},
                                       QStringLiteral("000000000000000"));
        return retornoDistribuicao(kNsNFe, QStringLiteral("138"), QStringLiteral("Documento localizado"), loteDe(*d), d->nsu);
    }

    QString DescompactarXMLZip(const QString& aXML) override
    {
        // No Envio is recorded for unpacking. A queued failure throws; a queued status is consumed
        // and has no effect, because the result is only the unpacked text.
        aplicaFalha(r_.proximoRoteiro(Operacao::Descompactacao));
        return descompactaDocZip(aXML);
    }

    // Builds the authority's reply to one recipient event. The outcome comes from respondeEvento,
    // apart from the missing CNPJ handled here, and the same reply layout serves acceptance and
    // rejection.
    QString EnviarManifestacaoDestinatario(int aTpEvento, const QString& aNotaID, const QString& aCNPJCPF,
                                           const QString& aJustificativa, const QString& aDataHoraEvento,
                                           int aSequenciaEvento, const QString& aFusoHorario, const QString& aCOrgao) override
    {
        // Runs before anything is recorded, so a refused request leaves no Envio and uses up no
        // script.
        exigeHomologacao(*this);
        Envio e = envio(Operacao::Manifestacao);
        e.tipoEvento = aTpEvento;
        e.chave = aNotaID;
        e.cnpj = aCNPJCPF;
        e.justificativa = aJustificativa;
        e.dataHoraEvento = aDataHoraEvento;
        e.sequenciaEvento = QString::number(aSequenciaEvento);
        e.fusoHorario = aFusoHorario;
        e.orgao = aCOrgao;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::Manifestacao);
        aplicaFalha(roteiro);
        const QString tipo = codigoEventoManifestacao(aTpEvento);
        // A blank CNPJ is rejected before respondeEvento, so the event is not registered: sending
        // it again with the CNPJ gives 135 and not 573. A script takes precedence even over this
        // check.
        const RespostaEvento evento = aCNPJCPF.trimmed().isEmpty() && !roteiro
            ? RespostaEvento{QStringLiteral("999"), QStringLiteral("Rejeicao: CNPJ do autor do evento nao informado"), {}}
            : respondeEvento(r_, roteiro, aNotaID, tipo, false, QStringLiteral("573"));
        const QString &cStat = evento.cStat, &xMotivo = evento.xMotivo, &nProt = evento.nProt;
        // nProt is written only when the event was accepted, so a reader can take its absence as
        // "not registered".
        const QString infEvento = QStringLiteral("<infEvento>") + tag("tpAmb", QStringLiteral("2")) + tag("verAplic", verAplicSimulador())
            + tag("cOrgao", aCOrgao) + tag("cStat", cStat) + tag("xMotivo", xMotivo) + tag("chNFe", aNotaID)
            + tag("tpEvento", tipo) + tag("xEvento", descricaoEventoManifestacao(aTpEvento))
            + tag("nSeqEvento", QString::number(aSequenciaEvento)) + tag("CNPJDest", aCNPJCPF)
            + tag("dhRegEvento", agora(aFusoHorario)) + (nProt.isEmpty() ? QString() : tag("nProt", nProt))
            + QStringLiteral("</infEvento>");
        // The outer cStat is 128 whatever happened to the event, since it speaks of the batch. The
        // event's own result, such as 135 or 573, is in infEvento, and that is the one a caller
        // must read.
        return QStringLiteral("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">")
            + QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\">").arg(kNsNFe) + tag("idLote", QStringLiteral("1"))
            + tag("tpAmb", QStringLiteral("2")) + tag("verAplic", verAplicSimulador()) + tag("cOrgao", aCOrgao)
            + tag("cStat", QStringLiteral("128")) + tag("xMotivo", QStringLiteral("Lote de Evento Processado"))
            + QStringLiteral("<retEvento versao=\"1.00\">") + infEvento + QStringLiteral("</retEvento></retEnvEvento></nfeResultMsg>");
    }

    void ExportarDanfe(const QString& aLote, const QString& aXML, const QString& aModelo, int aFormato,
                       const QString& aArquivo, bool aCNPJOutraEmpresa) override
    {
        Envio e = envio(Operacao::Danfe);
        e.lote = aLote;
        e.modelo = aModelo;
        e.formato = aFormato;
        e.arquivo = aArquivo;
        r_.registra(e);
        // The failure comes before the file is written, so a scripted error leaves no PDF from
        // this call.
        aplicaFalha(r_.proximoRoteiro(Operacao::Danfe));
        escreveDocumentoAuxiliar(aXML, aArquivo);
    }

    // Answers the voiding of a number range. The order of decision is a scripted failure, a
    // complete scripted XML, a scripted status, the range check, and finally acceptance with 102.
    QString InutilizarNF(const QString& aNotaID, const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                         const QString& aSerie, const QString& aNFIni, const QString& aNFFin, const QString& aJustificativa) override
    {
        exigeHomologacao(*this);
        Envio e = envio(Operacao::Inutilizacao);
        e.chave = aNotaID;
        e.ano = aAno;
        e.cnpj = aCNPJCPF;
        e.modelo = aModelo;
        e.serie = aSerie;
        e.numeroInicial = aNFIni;
        e.numeroFinal = aNFFin;
        e.justificativa = aJustificativa;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::Inutilizacao);
        aplicaFalha(roteiro);
        // An answer queued by respondeXml is returned untouched; none of the request's values are
        // put into it.
        if (roteiro && !roteiro->xml.isEmpty())
            return roteiro->xml;
        QString cStat = QStringLiteral("102"), xMotivo = QStringLiteral("Inutilizacao de numero homologado"), nProt;
        if (roteiro) {
            cStat = roteiro->cStat;
            xMotivo = roteiro->xMotivo;
        } else if (aNFIni.toLongLong() > aNFFin.toLongLong()) {
            // Compared as numbers, so "9" to "10" is a valid range although "9" sorts after "10"
            // as text. From 10 to 5 gives 243, while from 7 to 7 is accepted as a single number.
            cStat = QStringLiteral("243");
            xMotivo = QStringLiteral("Rejeicao: Faixa de numeracao invalida");
        }
        // The final status decides, wherever it came from: a scripted 102 also gets a protocol,
        // and a rejection does not advance the counter.
        if (cStat == QLatin1String("102"))
            nProt = r_.proximoProtocolo();
        return QStringLiteral("<retInutNFe xmlns=\"%1\" versao=\"4.00\"><infInut>").arg(kNsNFe) + tag("tpAmb", QStringLiteral("2"))
            + tag("verAplic", verAplicSimulador()) + tag("cStat", cStat) + tag("xMotivo", xMotivo) + tag("cUF", UF())
            + tag("ano", aAno) + tag("CNPJ", aCNPJCPF) + tag("mod", aModelo) + tag("serie", aSerie) + tag("nNFIni", aNFIni)
            + tag("nNFFin", aNFFin) + tag("dhRecbto", agora({})) + (nProt.isEmpty() ? QString() : tag("nProt", nProt))
            + QStringLiteral("</infInut></retInutNFe>");
    }

private:
    Envio envio(Operacao op) const { return novoEnvio(op, *this); }

    // Not owned: the registry must outlive the component.
    RegistroSefaz& r_;
};

// The CT-e component. Emission, cancellation, printing and e-mail go to the shared functions; the
// situation consult, distribution by NSU, the disagreement event and the DACTE export are answered
// here.
class SpdCTeSimulado : public TspdCTe {
public:
    explicit SpdCTeSimulado(RegistroSefaz& r) : r_(r) {}

    QDate GetVencimentoCertificado() override { return vencimentoCertificado(r_, *this); }
    QString StatusDoServico() override { return statusServico(r_, *this, tipoCTe()); }
    QString GerarXMLporTX2(const QString& aTx2) override { return converteLote(r_, *this, tipoCTe(), QStringLiteral("57"), aTx2); }
    QString AssinarCT(const QString& aXML) override { return assinaLote(r_, *this, tipoCTe(), aXML); }
    QString EnviarCTSincrono(const QString& aXML) override { return enviaSincrono(r_, *this, tipoCTe(), aXML); }
    QString CancelarCTEvento(const QString& aChave, const QString& aProtocolo, const QString& aJustificativa,
                             const QString& aDataHoraEvento, const QString& aSequenciaEvento) override
    {
        // No LugarEncerramento is passed, so the shared function receives the default one, with an
        // empty zone.
        return eventoDocumento(r_, *this, tipoCTe(), Operacao::Cancelamento, aChave, aProtocolo, aJustificativa, aDataHoraEvento,
                               aSequenciaEvento);
    }
    void ImprimirDACTE(const QString& aXML, const QString& aArquivoRtm, const QString& aImpressora) override
    {
        registraImpressao(r_, *this, QStringLiteral("CTe"), aImpressora, aArquivoRtm, aXML);
    }
    void EnviarConhecimentoTomadorAnexos(const QString& aCaminhoXML, const QString& aCaminhoPDF, const QString& aAnexos) override
    {
        enviaEmail(r_, *this, QStringLiteral("CTe"), arquivos({aCaminhoXML, aCaminhoPDF}, aAnexos));
    }

    // Answers the situation of one CT-e and may change the stored document: it counts down the
    // pending consults and completes a cancellation that has no protocol yet. That is why the
    // lookup needs a pointer it can write through.
    QString ConsultarCT(const QString& aChave) override
    {
        Envio e = envio(Operacao::ConsultaCTe);
        e.chave = aChave;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::ConsultaCTe);
        aplicaFalha(roteiro);
        const QString inicio = QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\">").arg(kNsCTe)
            + tag("tpAmb", QStringLiteral("2")) + tag("verAplic", verAplicSimulador());
        const QString fim = QStringLiteral("</retConsSitCTe>");
        // A scripted answer leaves before the document is touched, so it neither uses up a pending
        // consult nor delivers an XML.
        if (roteiro)
            return inicio + tag("cStat", roteiro->cStat) + tag("xMotivo", roteiro->xMotivo) + fim;
        DocumentoSefaz* d = r_.documento(aChave.trimmed());
        if (!d || !d->cte())
            return inicio + tag("cStat", QStringLiteral("217"))
                + tag("xMotivo", QStringLiteral("Rejeicao: CT-e nao consta na base de dados da SEFAZ")) + fim;
        // A positive count gives that many answers of 105: with 2, the first two consults return
        // 105 and the third the real situation. A negative count is never lowered, so the document
        // stays in processing until something else changes it.
        if (d->consultasPendentes != 0) {
            if (d->consultasPendentes > 0)
                --d->consultasPendentes;
            return inicio + tag("cStat", QStringLiteral("105")) + tag("xMotivo", QStringLiteral("Lote em processamento")) + fim;
        }
        // Reached only once nothing is pending, so the XML is not handed over while the answer is
        // still 105. A cancelled or closed CT-e is not delivered by this consult.
        if (d->situacao == Situacao::Autorizada || d->situacao == Situacao::Denegada)
            entregaXmlDocumento(*this, tipoCTe(), *d);
        QString cStat, xMotivo;
        switch (d->situacao) {
        case Situacao::Autorizada:
            cStat = QStringLiteral("100");
            xMotivo = QStringLiteral("Autorizado o uso do CT-e");
            break;
        case Situacao::Cancelada:
            cStat = QStringLiteral("101");
            xMotivo = QStringLiteral("Cancelamento de CT-e homologado");
            break;
        case Situacao::Denegada:
        case Situacao::Encerrada:
            // A status stored with the document takes the place of the general 110, so a test can
            // ask for a particular denial code.
            cStat = d->cStat.isEmpty() ? QStringLiteral("110") : d->cStat;
            xMotivo = QStringLiteral("Uso Denegado");
            break;
        }
        // A document added directly as cancelled has no cancellation data. The first consult
        // creates it and stores it in the document, so later consults repeat the same protocol and
        // date.
        if (d->situacao == Situacao::Cancelada && d->protocoloCancelamento.isEmpty()) {
            d->protocoloCancelamento = r_.proximoProtocolo();
            d->dataCancelamento = agora({});
        }
        // For a cancelled CT-e the protocol still shows the original authorisation, 100. The
        // present situation is told by the outer cStat and by the event that follows.
        const QString prot = QStringLiteral("<protCTe versao=\"4.00\"><infProt>") + tag("tpAmb", QStringLiteral("2"))
            + tag("verAplic", verAplicSimulador()) + tag("chCTe", d->chave) + tag("dhRecbto", d->dataAutorizacao)
            + tag("nProt", d->protocolo) + tag("cStat", QStringLiteral("100"))
            + tag("xMotivo", QStringLiteral("Autorizado o uso do CT-e")) + QStringLiteral("</infProt></protCTe>");
        QString evento;
        if (d->situacao == Situacao::Cancelada)
            evento = QStringLiteral("<procEventoCTe versao=\"4.00\"><retEventoCTe versao=\"4.00\"><infEvento>")
                + tag("tpAmb", QStringLiteral("2")) + tag("cStat", QStringLiteral("135"))
                + tag("xMotivo", QStringLiteral("Evento registrado e vinculado a CT-e")) + tag("chCTe", d->chave)
                + tag("tpEvento", QStringLiteral("110111")) + tag("dhRegEvento", d->dataCancelamento)
                + tag("nProt", d->protocoloCancelamento) + QStringLiteral("</infEvento></retEventoCTe></procEventoCTe>");
        return inicio + tag("cStat", cStat) + tag("xMotivo", xMotivo) + prot + evento + fim;
    }

    // Delivers CT-es by NSU: the one asked for with nkEspecifico, or, with the other types, those
    // after the given number. The ultNSU of an answer serves as the starting point of the next
    // request.
    QString ConsultarDistribuicaoDFe(const QString& aCodigoUF, const QString& aCNPJCPF, TipoNSU aTipo, const QString& aNSU) override
    {
        Envio e = envio(Operacao::DistribuicaoNSU);
        e.orgao = aCodigoUF;
        e.cnpj = aCNPJCPF;
        e.tipoNSU = aTipo;
        e.nsu = aNSU;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::DistribuicaoNSU);
        aplicaFalha(roteiro);
        // Without documents the requested NSU is echoed back, here and in the 137 below, so a
        // caller that stores ultNSU keeps its place.
        if (roteiro)
            return retornoDistribuicao(kNsCTe, roteiro->cStat, roteiro->xMotivo, {}, aNSU);
        std::vector<const DocumentoSefaz*> docs;
        if (aTipo == nkEspecifico) {
            if (const DocumentoSefaz* d = r_.documentoPorNsu(aNSU))
                docs.push_back(d);
        } else {
            docs = r_.documentosCTeApos(aNSU);
        }
        // Must come before docs.back(), which needs at least one element.
        if (docs.empty())
            return retornoDistribuicao(kNsCTe, QStringLiteral("137"), QStringLiteral("Nenhum documento localizado"), {}, aNSU);
        QString lote;
        for (const DocumentoSefaz* d : docs)
            lote += loteDe(*d);
        // The list is sorted, so the last element has the highest NSU. Asking after 3 with CT-es
        // at 4 and 6 returns both and an ultNSU ending in 6. Gaps are normal, because NF-es take
        // numbers from the same counter.
        return retornoDistribuicao(kNsCTe, QStringLiteral("138"), QStringLiteral("Documento localizado"), lote, docs.back()->nsu);
    }

    QString DescompactarXMLZip(const QString& aXML) override
    {
        // As in the NF-e component, only a queued failure has an effect, and no Envio is recorded.
        aplicaFalha(r_.proximoRoteiro(Operacao::Descompactacao));
        return descompactaDocZip(aXML);
    }

    // Sends the event 610110 against a CT-e. The observation is recorded in the Envio's
    // justificativa, where a test finds it, and a repeated event is answered with 631.
    QString EnviarDesacordo(const QString& aChave, const QString& aDataHoraEvento, const QString& aObservacao,
                            const QString& aSequenciaEvento) override
    {
        exigeHomologacao(*this);
        Envio e = envio(Operacao::Desacordo);
        e.chave = aChave;
        e.dataHoraEvento = aDataHoraEvento;
        e.justificativa = aObservacao;
        e.sequenciaEvento = aSequenciaEvento;
        r_.registra(e);
        const auto roteiro = r_.proximoRoteiro(Operacao::Desacordo);
        aplicaFalha(roteiro);
        const QString tipo = QStringLiteral("610110");
        const RespostaEvento evento = respondeEvento(r_, roteiro, aChave, tipo, true, QStringLiteral("631"));
        const QString &cStat = evento.cStat, &xMotivo = evento.xMotivo, &nProt = evento.nProt;
        // Date and time fill 19 characters, so the rest is the offset: "2024-05-10T08:30:00-04:00"
        // gives "-04:00". A text without an offset gives an empty zone, for which agora uses
        // "-03:00".
        const QString zona = aDataHoraEvento.size() > 19 ? aDataHoraEvento.mid(19) : QString();
        return QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"4.00\"><infEvento>").arg(kNsCTe)
            + tag("tpAmb", QStringLiteral("2")) + tag("verAplic", verAplicSimulador()) + tag("cOrgao", ufOrgao())
            + tag("cStat", cStat) + tag("xMotivo", xMotivo) + tag("chCTe", aChave) + tag("tpEvento", tipo)
            + tag("xEvento", QStringLiteral("Prestacao do Servico em Desacordo")) + tag("nSeqEvento", aSequenciaEvento)
            + tag("dhRegEvento", agora(zona)) + (nProt.isEmpty() ? QString() : tag("nProt", nProt))
            + QStringLiteral("</infEvento></retEventoCTe>");
    }

    void ExportarDACTEParaPDF(const QString& aXML, const QString& aModelo, const QString& aArquivo, int aFormato) override
    {
        Envio e = envio(Operacao::Dacte);
        e.modelo = aModelo;
        e.formato = aFormato;
        e.arquivo = aArquivo;
        r_.registra(e);
        // As with the DANFE, a scripted failure leaves the export recorded but no file written by
        // this call.
        aplicaFalha(r_.proximoRoteiro(Operacao::Dacte));
        escreveDocumentoAuxiliar(aXML, aArquivo);
    }

private:
    QString ufOrgao() const { return UF(); }

    Envio envio(Operacao op) const { return novoEnvio(op, *this); }

    RegistroSefaz& r_;
};

// The MDF-e component has no logic of its own: each operation passes the registry, itself and
// tipoMDFe() or a name to a shared function. A change in behaviour therefore belongs in that
// function, where it reaches the other components that use it.
class SpdMDFeSimulado : public TspdMDFe {
public:
    explicit SpdMDFeSimulado(RegistroSefaz& r) : r_(r) {}

    QDate GetVencimentoCertificado() override { return vencimentoCertificado(r_, *this); }
    QString StatusDoServico() override { return statusServico(r_, *this, tipoMDFe()); }
    QString ConverterTx2ParaXml(const QString& aTx2) override { return converteLote(r_, *this, tipoMDFe(), QStringLiteral("58"), aTx2); }
    QString AssinarMDFe(const QString& aXML) override { return assinaLote(r_, *this, tipoMDFe(), aXML); }
    QString EnviarMDFeSincrono(const QString& aXML) override { return enviaSincrono(r_, *this, tipoMDFe(), aXML); }
    QString ConsultarMDFe(const QString& aChave) override { return consultaSituacao(r_, *this, tipoMDFe(), aChave); }
    QString CancelarMDFe(const QString& aChave, const QString& aProtocolo, const QString& aJustificativa, const QString& aDataHoraEvento,
                         const QString& aSequenciaEvento, const QString& aFusoHorario) override
    {
        // The braces fill LugarEncerramento by position, and the zone is its fourth field. A new
        // field placed before it would shift this value without a compile error.
        return eventoDocumento(r_, *this, tipoMDFe(), Operacao::Cancelamento, aChave, aProtocolo, aJustificativa, aDataHoraEvento,
                               aSequenciaEvento, {{}, {}, {}, aFusoHorario});
    }
    QString EncerrarMDFe(const QString& aChave, const QString& aProtocolo, const QString& aDataHoraEvento, const QString& aSequenciaEvento,
                         const QString& aDataEncerramento, const QString& aCodigoUF, const QString& aCodigoMunicipio,
                         const QString& aFusoHorario, const QString&) override
    {
        // A closing has no justification, so an empty one is passed; the operation value is what
        // separates it from a cancellation in the shared function.
        return eventoDocumento(r_, *this, tipoMDFe(), Operacao::Encerramento, aChave, aProtocolo, QString(), aDataHoraEvento,
                               aSequenciaEvento, {aDataEncerramento, aCodigoUF, aCodigoMunicipio, aFusoHorario});
    }
    void ExportarMDFe(const QString& aXML, const QString& aModelo, const QString& aArquivo, int aFormato) override
    {
        exportaDocumento(r_, *this, aXML, aModelo, aArquivo, aFormato);
    }
    void ImprimirMDFe(const QString& aXMLDestinatario, const QString& aArquivoRtm, const QString& aImpressora) override
    {
        registraImpressao(r_, *this, QStringLiteral("MDFe"), aImpressora, aArquivoRtm, aXMLDestinatario);
    }
    void EnviaEmailXMLMDFe(const QString& aArquivoXML, const QString& aArquivoPDF, const QString& aDestinatario) override
    {
        // Both paths are passed on even when empty, because the list is built directly and not
        // through a filter.
        enviaEmail(r_, *this, QStringLiteral("MDFe"), {aArquivoXML, aArquivoPDF}, aDestinatario);
    }

private:
    RegistroSefaz& r_;
};

// The NFC-e component follows the NF-e path with tipoNFe() and model "65". It exports through the
// shared exportaDocumento, whereas the NF-e component writes out its own export.
class SpdNFCeSimulado : public TspdNFCe {
public:
    explicit SpdNFCeSimulado(RegistroSefaz& r) : r_(r) {}

    QDate GetVencimentoCertificado() override { return vencimentoCertificado(r_, *this); }
    QString StatusDoServico() override { return statusServico(r_, *this, tipoNFe()); }
    QString ConverterLoteParaXml(const QString& aLote, TTipoLote, const QString&) override
    {
        return converteLote(r_, *this, tipoNFe(), QStringLiteral("65"), aLote);
    }
    QString AssinarNota(const QString& aXML) override { return assinaLote(r_, *this, tipoNFe(), aXML); }
    QString EnviarNF(const QString& aNumLote, const QString& aXML, bool aSincrono) override
    {
        return enviaLoteNFe(r_, *this, aNumLote, aXML, aSincrono);
    }
    QString ConsultarRecibo(const QString& aRecibo) override { return consultaRecibo(r_, *this, aRecibo); }
    QString ConsultarNF(const QString& aNotaID) override { return consultaSituacao(r_, *this, tipoNFe(), aNotaID); }
    QString CancelarNF(const QString& aNotaID, const QString& aNumProtocolo, const QString& aJustificativa,
                       const QString& aDataHoraEvento, int aSequenciaEvento, const QString& aFusoHorario, const QString& aIdLote) override
    {
        return cancelaNFe(r_, *this, aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, aSequenciaEvento, aFusoHorario, aIdLote);
    }
    void ExportarDanfce(const QString&, const QString& aLoteNotas, const QString& aArquivoModelo, int aFormato,
                        const QString& aExportarParaArquivo) override
    {
        exportaDocumento(r_, *this, aLoteNotas, aArquivoModelo, aExportarParaArquivo, aFormato);
    }
    void ImprimirDanfce(const QString&, const QString& aLoteNotas, const QString& aArquivoModelo, const QString& aImpressora) override
    {
        registraImpressao(r_, *this, QStringLiteral("NFCe"), aImpressora, aArquivoModelo, aLoteNotas);
    }

private:
    RegistroSefaz& r_;
};

} // namespace

// Created on first use and kept until the program ends, so components bound to it never outlast it
// in normal running. Tests that share it need limpa between them to start from nothing.
RegistroSefaz& RegistroSefaz::global()
{
    static RegistroSefaz r;
    return r;
}

// Stores a document from its XML, reading its summary out of the protocol and the document body.
// The situation is the caller's word and is not deduced from the XML. Without a protocol in the
// XML, adiciona supplies the number and the date.
DocumentoSefaz& RegistroSefaz::adicionaXml(const QString& xmlProcessado, Situacao situacao)
{
    pugi::xml_document doc;
    xml::parse(doc, xmlProcessado);
    const pugi::xml_node raiz = doc.document_element();
    DocumentoSefaz d;
    d.xml = xmlProcessado;
    d.situacao = situacao;
    // Either sign is enough, the group infCte or the root cteProc; the choice then decides which
    // names are read for the key, the body and the total.
    const bool cte = xml::descendant(raiz, "infCte") || xml::localName(raiz) == QLatin1String("cteProc");
    d.conhecimento = cte;
    const pugi::xml_node inf = xml::descendant(raiz, cte ? "infCte" : "infNFe");
    const pugi::xml_node prot = xml::descendant(raiz, "infProt");
    d.chave = xml::textAt(prot, cte ? "chCTe" : "chNFe");
    // Without a protocol the key comes from the Id attribute, with its leading letters removed:
    // "NFe3525..." becomes "3525...". If that is empty too, the document is refused, since the key
    // is its place in the registry.
    if (d.chave.isEmpty())
        d.chave = xml::attribute(inf, "Id").remove(QRegularExpression(QStringLiteral("^\\D+")));
    if (d.chave.isEmpty())
        throw Error(QStringLiteral("O documento não tem chave de acesso."));
    d.protocolo = xml::textAt(prot, "nProt");
    d.dataAutorizacao = xml::textAt(prot, "dhRecbto");
    d.cnpjEmitente = xml::textAt(inf, "emit/CNPJ");
    // An issuer who is a natural person has a CPF in place of the CNPJ; both end up in the same
    // field.
    if (d.cnpjEmitente.isEmpty())
        d.cnpjEmitente = xml::textAt(inf, "emit/CPF");
    d.nomeEmitente = xml::textAt(inf, "emit/xNome");
    d.ieEmitente = xml::textAt(inf, "emit/IE");
    d.dataEmissao = xml::textAt(inf, "ide/dhEmi");
    // Falls back to dEmi, the date-only field of older layouts.
    if (d.dataEmissao.isEmpty())
        d.dataEmissao = xml::textAt(inf, "ide/dEmi");
    d.valorTotal = cte ? xml::textAt(inf, "vPrest/vTPrest") : xml::textAt(inf, "total/ICMSTot/vNF");
    // Replaced only when the XML carries a value, so the struct's initial tipoNF survives
    // otherwise.
    if (!cte && !xml::textAt(inf, "ide/tpNF").isEmpty())
        d.tipoNF = xml::textAt(inf, "ide/tpNF");
    return adiciona(std::move(d));
}

// Fills in only what is missing: a given NSU, protocol or date is kept, and the counters do not
// move for it. A document with a key already stored replaces the earlier one. The returned
// reference is to the stored document, so the caller can go on adjusting it.
DocumentoSefaz& RegistroSefaz::adiciona(DocumentoSefaz documento)
{
    if (documento.nsu.isEmpty())
        documento.nsu = proximoNsu();
    if (documento.protocolo.isEmpty())
        documento.protocolo = proximoProtocolo();
    if (documento.dataAutorizacao.isEmpty())
        documento.dataAutorizacao = agora({});
    const QString chave = documento.chave;
    return documentos_[chave] = std::move(documento);
}

// Matches the key exactly, which is why callers trim it first; nullptr means unknown.
DocumentoSefaz* RegistroSefaz::documento(const QString& chave)
{
    const auto it = documentos_.find(chave);
    return it == documentos_.end() ? nullptr : &it->second;
}

// NSUs are compared as numbers, so "5" finds "000000000000005". NF-es are passed over, because
// this lookup serves the CT-e distribution.
const DocumentoSefaz* RegistroSefaz::documentoPorNsu(const QString& nsu) const
{
    const qint64 n = nsu.toLongLong();
    for (const auto& [chave, d] : documentos_)
        if (d.cte() && d.nsu.toLongLong() == n)
            return &d;
    return nullptr;
}

std::vector<const DocumentoSefaz*> RegistroSefaz::documentosCTeApos(const QString& nsu) const
{
    const qint64 n = nsu.toLongLong();
    std::vector<const DocumentoSefaz*> out;
    for (const auto& [chave, d] : documentos_)
        if (d.cte() && d.nsu.toLongLong() > n)
            out.push_back(&d);
    // Sorting must come before the cut, so that the 50 kept are the lowest NSUs. With CT-es
    // numbered 1 to 60, asking after 0 gives 1 to 50, and asking after 50 gives the other ten; cut
    // unsorted, some could be skipped for good.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->nsu.toLongLong() < b->nsu.toLongLong(); });
    if (out.size() > 50)
        out.resize(50);
    return out;
}

// Scripts wait in one queue per operation and are used in the order they were added, one per call.
// Two calls to responde therefore prepare the next two requests of that operation.
void RegistroSefaz::responde(Operacao operacao, const QString& cStat, const QString& xMotivo)
{
    roteiros_[operacao].push_back(Roteiro{false, cStat, xMotivo, {}, {}});
}

// Shares the queue with responde, so a failure followed by a success can be scripted to exercise a
// retry.
void RegistroSefaz::falha(Operacao operacao, const QString& mensagem)
{
    roteiros_[operacao].push_back(Roteiro{true, {}, {}, mensagem, {}});
}

void RegistroSefaz::respondeXml(Operacao operacao, const QString& xmlResposta)
{
    pugi::xml_document doc;
    // Parsed before anything is queued, since the root element decides what is stored.
    xml::parse(doc, xmlResposta);
    QString texto = xmlResposta;
    const pugi::xml_node raiz = doc.document_element();
    if (xml::localName(raiz) == QLatin1String("Envelope")) {
        // From a SOAP envelope only the first element inside Body is kept, as the component's
        // caller gets the message and not its transport. With an empty Body the whole text is
        // queued.
        const pugi::xml_node mensagem = xml::firstElement(xml::child(raiz, "Body"));
        if (mensagem)
            texto = xml::outerXml(mensagem);
    }
    roteiros_[operacao].push_back(Roteiro{false, {}, {}, {}, texto});
}

std::optional<RegistroSefaz::Roteiro> RegistroSefaz::proximoRoteiro(Operacao operacao)
{
    auto& fila = roteiros_[operacao];
    if (fila.empty())
        return std::nullopt;
    // Copied before pop_front, which destroys the element in the queue.
    Roteiro r = fila.front();
    fila.pop_front();
    return r;
}

// Returns copies in recorded order, so the list stays valid after more requests or after limpa.
std::vector<Envio> RegistroSefaz::envios(Operacao operacao) const
{
    std::vector<Envio> out;
    for (const Envio& e : envios_)
        if (e.operacao == operacao)
            out.push_back(e);
    return out;
}

// True only the first time this pair of key and type is seen; the insertion is both the test and
// the record.
bool RegistroSefaz::registraEvento(const QString& chave, const QString& tipoEvento)
{
    return eventos_.insert({chave, tipoEvento}).second;
}

// "9" and a counter of 14 digits, 15 in all: the first after limpa is 900000000000001.
QString RegistroSefaz::proximoProtocolo() { return QStringLiteral("9%1").arg(++protocolo_, 14, 10, QLatin1Char('0')); }

// The counter is shared by NF-e and CT-e documents, and its zero padding gives 15 digits, so the
// first is 000000000000001.
QString RegistroSefaz::proximoNsu() { return QStringLiteral("%1").arg(++nsu_, 15, 10, QLatin1Char('0')); }

// Must cover each piece of state the registry keeps: one left out would carry over into the next
// test. Resetting the counters makes protocols, NSUs and receipts repeat from 1. Pointers and
// references to documents or batches taken earlier are invalid afterwards.
void RegistroSefaz::limpa()
{
    documentos_.clear();
    roteiros_.clear();
    eventos_.clear();
    envios_.clear();
    protocolo_ = 0;
    nsu_ = 0;
    destinos_.clear();
    tx2_.clear();
    lotes_.clear();
    recibo_ = 0;
    status_.clear();
    vencimentos_.clear();
    impressoes_.clear();
    emails_.clear();
}

void RegistroSefaz::defineDestino(const QString& chave, const Destino& destino) { destinos_[chave] = destino; }

// A fate is used once: taking it removes it, so the same key sent again is authorised unless
// defineDestino is called again. This lets a test have a document rejected first and accepted on
// the second try.
Destino RegistroSefaz::tomaDestino(const QString& chave)
{
    const auto it = destinos_.find(chave);
    if (it == destinos_.end())
        return Destino::autorizar();
    Destino d = it->second;
    destinos_.erase(it);
    return d;
}

// Unlike the queued scripts, a status is not consumed: it answers for its mode until it is defined
// again or limpa runs.
void RegistroSefaz::defineStatus(TModoOperacao modo, const QString& cStat, const QString& xMotivo)
{
    status_[modo] = Roteiro{false, cStat, xMotivo, {}, {}};
}

void RegistroSefaz::defineFalhaStatus(TModoOperacao modo, const QString& mensagem) { status_[modo] = Roteiro{true, {}, {}, mensagem, {}}; }

// No value means nothing was defined for the mode, which leaves the ordinary answer to the caller.
std::optional<RegistroSefaz::Roteiro> RegistroSefaz::statusDoModo(TModoOperacao modo) const
{
    const auto it = status_.find(modo);
    return it == status_.end() ? std::nullopt : std::optional<Roteiro>(it->second);
}

// The CNPJ is the key exactly as written, so a formatted and an unformatted one are two entries.
void RegistroSefaz::defineVencimentoCertificado(const QString& cnpj, const QDate& vencimento) { vencimentos_[cnpj] = vencimento; }

// A company without a defined date gets one a year from the workstation's today, so its
// certificate is never expired by default.
QDate RegistroSefaz::vencimentoCertificado(const QString& cnpj) const
{
    const auto it = vencimentos_.find(cnpj);
    return it == vencimentos_.end() ? workstationNow().date().addYears(1) : it->second;
}

QStringList RegistroSefaz::tx2(const QString& chave) const
{
    const auto it = tx2_.find(chave);
    return it == tx2_.end() ? QStringList() : it->second;
}

// The receipt is "35" and a counter of 13 digits, 350000000000001 for the first. Only the receipt
// is filled in here; the caller completes the batch through the returned reference.
LoteRecebido& RegistroSefaz::novoLote()
{
    const QString recibo = QStringLiteral("35%1").arg(++recibo_, 13, 10, QLatin1Char('0'));
    LoteRecebido& l = lotes_[recibo];
    l.recibo = recibo;
    return l;
}

// nullptr for a receipt this registry did not give out, or gave out before limpa.
LoteRecebido* RegistroSefaz::lote(const QString& recibo)
{
    const auto it = lotes_.find(recibo);
    return it == lotes_.end() ? nullptr : &it->second;
}

// The component keeps a reference to `registro`, which must outlive it. The parameters are copied
// into its configuration once, so later changes to `parametros` do not reach it.
std::unique_ptr<TspdNFe> criaSpdNFeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro)
{
    auto c = std::make_unique<SpdNFeSimulado>(registro);
    aplicaParametros(*c, parametros);
    return c;
}

std::unique_ptr<TspdCTe> criaSpdCTeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro)
{
    auto c = std::make_unique<SpdCTeSimulado>(registro);
    aplicaParametros(*c, parametros);
    return c;
}

std::unique_ptr<TspdMDFe> criaSpdMDFeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro)
{
    auto c = std::make_unique<SpdMDFeSimulado>(registro);
    aplicaParametros(*c, parametros);
    return c;
}

std::unique_ptr<TspdNFCe> criaSpdNFCeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro)
{
    auto c = std::make_unique<SpdNFCeSimulado>(registro);
    aplicaParametros(*c, parametros);
    return c;
}

// Each call of a factory makes a new component on the global registry, so the program's components
// share documents, scripts and counters. No parameters are applied here, so whoever creates the
// component has to configure it before an operation that depends on its settings.
ImplementacaoComponentesFiscais implementacaoSimulador()
{
    ImplementacaoComponentesFiscais i;
    i.nfe = [] { return std::unique_ptr<TspdNFe>(new SpdNFeSimulado(RegistroSefaz::global())); };
    i.cte = [] { return std::unique_ptr<TspdCTe>(new SpdCTeSimulado(RegistroSefaz::global())); };
    i.mdfe = [] { return std::unique_ptr<TspdMDFe>(new SpdMDFeSimulado(RegistroSefaz::global())); };
    i.nfce = [] { return std::unique_ptr<TspdNFCe>(new SpdNFCeSimulado(RegistroSefaz::global())); };
    return i;
}

} // namespace kavro::edoc::simulador

// The entry point the plug-in looks up when the setting names the simulator.
extern "C" __attribute__((visibility("default"))) void kavro_componentes_fiscais(kavro::edoc::ImplementacaoComponentesFiscais* implementacao)
{
    *implementacao = kavro::edoc::simulador::implementacaoSimulador();
}
