/*
 * Parses the text of an NF-e or CT-e, finds the information element that matches the requested
 * species, and copies its identification, parties and totals into a plain structure.
 */
#include "xmlimport/LeituraDocumentoXml.h"

#include "platform/core/Exceptions.h"
#include "platform/xml/Xml.h"
#include "xmlimport/DocumentoXml.h"

#include <QRegularExpression>

namespace kavro::xmlimport {

namespace {

double numeroDocumentoXml(const pugi::xml_node& inf, const char* caminho) { return decimalXml(xml::textAt(inf, caminho)); }

// Prefers the CNPJ and falls back to the CPF; with neither, or with no such party, the text is
// empty.
QString inscricaoDocumentoXml(const pugi::xml_node& parte)
{
    const QString cnpj = xml::textAt(parte, "CNPJ");
    return cnpj.isEmpty() ? xml::textAt(parte, "CPF") : cnpj;
}

} // namespace

DadosDocumentoXml leDocumentoXml(const QString& texto, const QString& especie)
{
    pugi::xml_document doc;
    xml::parse(doc, texto);
    DadosDocumentoXml d;
    // Case and outer spaces do not matter: " nfe " selects the NF-e.
    d.cte = especie.trimmed().toUpper() != QLatin1String("NFE");
    const pugi::xml_node raiz = doc.document_element();
    const pugi::xml_node inf = xml::descendant(raiz, d.cte ? "infCte" : "infNFe");
    if (!inf)
        throw Error(d.cte ? QStringLiteral("O XML informado não é de um CT-e.") : QStringLiteral("O XML informado não é de uma NF-e."));
    // The key in the authorisation protocol comes first; a bare document has none, so the Id
    // attribute is used with its leading non-digits removed, NFe35... becoming 35....
    d.chave = xml::textAt(xml::descendant(raiz, "infProt"), d.cte ? "chCTe" : "chNFe").trimmed();
    if (d.chave.isEmpty())
        d.chave = xml::attribute(inf, "Id").remove(QRegularExpression(QStringLiteral("^\\D+")));
    d.modelo = xml::textAt(inf, "ide/mod");
    d.numero = xml::textAt(inf, d.cte ? "ide/nCT" : "ide/nNF");
    d.serie = xml::textAt(inf, "ide/serie");
    QString emissao = xml::textAt(inf, "ide/dhEmi");
    if (emissao.isEmpty())
        emissao = xml::textAt(inf, "ide/dEmi");
    // The first ten characters hold the date in both forms: 2024-03-05T10:00:00-03:00 gives
    // 2024-03-05. Text that is not a date leaves the field invalid.
    d.dataEmissao = QDate::fromString(emissao.left(10), Qt::ISODate);
    d.cnpjEmitente = inscricaoDocumentoXml(xml::child(inf, "emit"));
    d.cnpjDestinatario = inscricaoDocumentoXml(xml::child(inf, "dest"));
    // A CT-e gives its total alone; the other amounts keep their zero.
    if (d.cte) {
        d.valorTotal = numeroDocumentoXml(inf, "vPrest/vTPrest");
    } else {
        d.valorTotal = numeroDocumentoXml(inf, "total/ICMSTot/vNF");
        d.totalProdutos = numeroDocumentoXml(inf, "total/ICMSTot/vProd");
        d.descontos = numeroDocumentoXml(inf, "total/ICMSTot/vDesc");
        d.despesasAcessorias = numeroDocumentoXml(inf, "total/ICMSTot/vOutro");
        d.frete = numeroDocumentoXml(inf, "total/ICMSTot/vFrete");
        d.valorIpi = numeroDocumentoXml(inf, "total/ICMSTot/vIPI");
        d.substituicaoIcms = numeroDocumentoXml(inf, "total/ICMSTot/vST");
    }
    return d;
}

} // namespace kavro::xmlimport
