/*
 * Builds and reads the XML text of simulated NF-e, CT-e and MDF-e documents. A TipoSimulado
 * supplies the element names, namespace and version, so the same functions serve the three kinds.
 * Text goes from xmlDocumento through xmlLote to assinaXml; leDocumentosXml takes a sent text
 * apart again, and xmlProtocolo with xmlProcessado join a document to its answer. Kinds are told
 * apart by the address of the shared TipoSimulado objects, so callers must pass the references
 * returned by tipoNFe, tipoCTe and tipoMDFe, not copies.
 */
#include "edoc/simulator/XmlSimulado.h"

#include "platform/xml/Xml.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace kavro::edoc::simulador {
namespace {


QString opcional(const char* nome, const QString& valor) { return valor.isEmpty() ? QString() : tagXml(nome, valor); }

// SHA-1 of the UTF-8 bytes, in Base64. The text is hashed as it stands, without XML
// canonicalisation, so one changed blank gives another digest.
QString digest(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

} // namespace

const TipoSimulado& tipoNFe()
{
    // The initialisers follow the field order of TipoSimulado; a field inserted there shifts those
    // after it, here and in the other two kinds.
    static const TipoSimulado t{"NFe", "infNFe", "NFe", "http://www.portalfiscal.inf.br/nfe", "4.00", "nNF",
                                "enviNFe", "nfeProc", "protNFe", "chNFe", "-nfe.xml"};
    return t;
}

const TipoSimulado& tipoCTe()
{
    static const TipoSimulado t{"CTe", "infCte", "CTe", "http://www.portalfiscal.inf.br/cte", "4.00", "nCT",
                                "enviCTe", "cteProc", "protCTe", "chCTe", "-cte.xml"};
    return t;
}

const TipoSimulado& tipoMDFe()
{
    static const TipoSimulado t{"MDFe", "infMDFe", "MDFe", "http://www.portalfiscal.inf.br/mdfe", "3.00", "nMDF",
                                "enviMDFe", "mdfeProc", "protMDFe", "chMDFe", "-mdfe.xml"};
    return t;
}

QString verAplicSimulador() { return QStringLiteral("KAVRO-SIMULADOR"); }

// Both texts go into one arg call, so a value that itself holds %1 is not replaced a second time.
QString tagXml(const char* nome, const QString& valor) { return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nome), valor.toHtmlEscaped()); }

QString xmlDocumento(const TipoSimulado& tipo, const DocumentoTx2& d, const QString& modelo, const QString& cnpjEmitente,
                     const QString& tpAmb)
{
    // The state is the first two digits of the key and tpEmis its 35th digit (index 34); a shorter
    // key leaves tpEmis out.
    const QString ide = QStringLiteral("<ide>") + tagXml("cUF", d.chave.left(2)) + tagXml("mod", modelo)
        + opcional("serie", d.serie) + opcional(tipo.numero, d.numero) + opcional("dhEmi", d.dataEmissao)
        + opcional("tpEmis", d.chave.mid(34, 1)) + tagXml("tpAmb", tpAmb) + QStringLiteral("</ide>");
    QString corpo = ide + QStringLiteral("<emit>") + opcional("CNPJ", cnpjEmitente) + QStringLiteral("</emit>");
    // An MDF-e matches neither branch and keeps ide and emit alone.
    if (&tipo == &tipoNFe()) {
        // Eleven characters make the number a CPF, another length a CNPJ; a name without a number
        // still writes dest.
        if (!d.cnpjDestinatario.isEmpty() || !d.nomeDestinatario.isEmpty())
            corpo += QStringLiteral("<dest>")
                + (d.cnpjDestinatario.size() == 11 ? opcional("CPF", d.cnpjDestinatario) : opcional("CNPJ", d.cnpjDestinatario))
                + opcional("xNome", d.nomeDestinatario) + QStringLiteral("</dest>");
        corpo += QStringLiteral("<total><ICMSTot>") + opcional("vNF", d.valorTotal) + QStringLiteral("</ICMSTot></total>");
    } else if (&tipo == &tipoCTe()) {
        corpo += QStringLiteral("<vPrest>") + opcional("vTPrest", d.valorTotal) + QStringLiteral("</vPrest>");
    }
    // The body is joined after the arg call, so percent signs in its values are not taken for
    // placeholders.
    return QStringLiteral("<%1 xmlns=\"%2\"><%3 Id=\"%4%5\" versao=\"%6\">")
               .arg(QLatin1String(tipo.documento), QLatin1String(tipo.ns), QLatin1String(tipo.inf), QLatin1String(tipo.prefixo),
                    d.chave, QLatin1String(tipo.versao))
        + corpo + QStringLiteral("</%1></%2>").arg(QLatin1String(tipo.inf), QLatin1String(tipo.documento));
}

QString xmlLote(const TipoSimulado& tipo, const QStringList& documentos, const QString& idLote, bool sempreLote)
{
    // With sempreLote false a single document comes back bare; none, or two and more, get the
    // batch element.
    if (!sempreLote && documentos.size() == 1)
        return documentos.front();
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(QLatin1String(tipo.lote), QLatin1String(tipo.ns), QLatin1String(tipo.versao))
        + tagXml("idLote", idLote.isEmpty() ? QStringLiteral("1") : idLote) + (&tipo == &tipoNFe() ? tagXml("indSinc", QStringLiteral("0")) : QString())
        + documentos.join(QString()) + QStringLiteral("</%1>").arg(QLatin1String(tipo.lote));
}

QString assinaXml(const TipoSimulado& tipo, const QString& xml, const QString& cnpjAssinante)
{
    // The word boundary keeps infNFe from matching infNFeSupl, and the lazy body stops at the
    // first closing tag, so the documents of a batch match one by one.
    const QRegularExpression inf(QStringLiteral("<%1\\b[^>]*\\bId=\"([^\"]+)\"[^>]*>.*?</%1>").arg(QLatin1String(tipo.inf)),
                                 QRegularExpression::DotMatchesEverythingOption);
    QString saida;
    qsizetype fim = 0;
    for (auto it = inf.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString valorDigest = digest(m.captured(0));
        // Copies the text since the last match through this closing tag, which puts the Signature
        // after the inf element but inside the document. Text without a match comes back
        // unchanged.
        saida += xml.mid(fim, m.capturedEnd(0) - fim);
        saida += QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#%1\">")
                     .arg(m.captured(1))
            + tagXml("DigestValue", valorDigest) + QStringLiteral("</Reference></SignedInfo>")
            + tagXml("SignatureValue", digest(cnpjAssinante + valorDigest)) + QStringLiteral("</Signature>");
        fim = m.capturedEnd(0);
    }
    return saida + xml.mid(fim);
}

std::vector<DocumentoXml> leDocumentosXml(const TipoSimulado& tipo, const QString& texto)
{
    pugi::xml_document doc;
    xml::parse(doc, texto);
    std::vector<DocumentoXml> out;
    const pugi::xml_node raiz = doc.document_element();
    std::vector<pugi::xml_node> nos = xml::descendants(raiz, tipo.documento);
    if (xml::localName(raiz) == QLatin1String(tipo.documento))
        nos.insert(nos.begin(), raiz);
    for (const pugi::xml_node& n : nos) {
        const pugi::xml_node inf = xml::child(n, tipo.inf);
        DocumentoXml d;
        // The Id is the prefix plus the key, so an NF-e drops 3 characters and an MDF-e 4.
        d.chave = xml::attribute(inf, "Id").mid(qsizetype(qstrlen(tipo.prefixo)));
        d.numero = xml::textAt(inf, (QByteArray("ide/") + tipo.numero).constData());
        d.serie = xml::textAt(inf, "ide/serie");
        d.dataEmissao = xml::textAt(inf, "ide/dhEmi");
        d.cnpjDestinatario = xml::textAt(inf, "dest/CNPJ");
        if (d.cnpjDestinatario.isEmpty())
            d.cnpjDestinatario = xml::textAt(inf, "dest/CPF");
        d.nomeDestinatario = xml::textAt(inf, "dest/xNome");
        d.valorTotal = &tipo == &tipoCTe() ? xml::textAt(inf, "vPrest/vTPrest") : xml::textAt(inf, "total/ICMSTot/vNF");
        // Tells that a Signature child is present, the place where assinaXml puts it.
        d.assinado = bool(xml::child(n, "Signature"));
        d.xml = xml::outerXml(n);
        out.push_back(d);
    }
    return out;
}

QString xmlProtocolo(const TipoSimulado& tipo, const QString& tpAmb, const QString& chave, const QString& dhRecbto,
                     const QString& nProt, const QString& cStat, const QString& xMotivo)
{
    // No xmlns here: inside xmlProcessado the element inherits the wrapper's namespace.
    return QStringLiteral("<%1 versao=\"%2\"><infProt>").arg(QLatin1String(tipo.prot), QLatin1String(tipo.versao)) + tagXml("tpAmb", tpAmb)
        + tagXml("verAplic", verAplicSimulador()) + tagXml(tipo.chave, chave) + tagXml("dhRecbto", dhRecbto) + opcional("nProt", nProt)
        + tagXml("cStat", cStat) + tagXml("xMotivo", xMotivo) + QStringLiteral("</infProt></%1>").arg(QLatin1String(tipo.prot));
}

QString xmlProcessado(const TipoSimulado& tipo, const QString& documento, const QString& protocolo)
{
    // Joined as text, which keeps the document exactly as signed. It must be a bare element, since
    // an XML declaration may not stand inside the root.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(QLatin1String(tipo.proc), QLatin1String(tipo.ns), QLatin1String(tipo.versao))
        + documento + protocolo + QStringLiteral("</%1>").arg(QLatin1String(tipo.proc));
}

} // namespace kavro::edoc::simulador
