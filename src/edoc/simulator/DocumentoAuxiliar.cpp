/*
 * Draws a one-page PDF that identifies a fiscal document from its XML. The text is parsed, the
 * kind is told by which information group it holds, and that kind then selects the tags, the title
 * and the description. The values are gathered as label and value pairs before the page is laid
 * out, so the height of the band follows their number.
 */
#include "edoc/simulator/DocumentoAuxiliar.h"

#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <utility>
#include <vector>

namespace kavro::edoc::simulador {

void escreveDocumentoAuxiliar(const QString& xmlTexto, const QString& arquivo, const QString& fraseHomologacao)
{
    pugi::xml_document doc;
    xml::parse(doc, xmlTexto);
    const pugi::xml_node raiz = doc.document_element();
    const pugi::xml_node infNFe = xml::descendant(raiz, "infNFe");
    const pugi::xml_node infCte = xml::descendant(raiz, "infCte");
    const pugi::xml_node infMDFe = xml::descendant(raiz, "infMDFe");
    if (!infNFe && !infCte && !infMDFe)
        throw Error(QStringLiteral("O XML informado não é de uma NF-e, NFC-e, CT-e nem MDF-e."));
    // The kinds exclude each other, with infNFe first, then infCte; mdfe can only be true when
    // infMDFe was found, since the check above refused a text with none.
    const bool cte = !infNFe && infCte;
    const bool mdfe = !infNFe && !infCte;
    const pugi::xml_node inf = infNFe ? infNFe : cte ? infCte : infMDFe;
    QString chave = xml::textAt(xml::descendant(raiz, "infProt"), cte ? "chCTe" : mdfe ? "chMDFe" : "chNFe");
    // A bare document has no protocol, so the key comes from the Id attribute without its leading
    // letters: "NFe" followed by 44 digits leaves the digits.
    if (chave.isEmpty())
        chave = xml::attribute(inf, "Id").remove(QRegularExpression(QStringLiteral("^\\D+")));
    // Model 65 is read from the ide group or from the key, where it takes digits 21 and 22, after
    // the state, year and month, and CNPJ (2 + 4 + 14 = 20).
    const bool nfce = infNFe && (xml::textAt(inf, "ide/mod") == QLatin1String("65") || chave.mid(20, 2) == QLatin1String("65"));
    const QString nome = cte ? QStringLiteral("DACTE") : mdfe ? QStringLiteral("DAMDFE") : nfce ? QStringLiteral("DANFCE") : QStringLiteral("DANFE");
    const QString descricao = cte ? QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico")
                              : mdfe ? QStringLiteral("Documento Auxiliar do Manifesto Eletrônico de Documentos Fiscais")
                              : nfce ? QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica")
                                     : QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica");

    const std::vector<std::pair<QString, QString>> linhas = {
        {QStringLiteral("Chave de acesso"), chave},
        {QStringLiteral("Número"), xml::textAt(inf, cte ? "ide/nCT" : mdfe ? "ide/nMDF" : "ide/nNF")},
        {QStringLiteral("Série"), xml::textAt(inf, "ide/serie")},
        {QStringLiteral("Emissão"), xml::textAt(inf, "ide/dhEmi")},
        {QStringLiteral("Emitente"), xml::textAt(inf, "emit/xNome")},
        {QStringLiteral("CNPJ do emitente"), xml::textAt(inf, "emit/CNPJ")},
        {QStringLiteral("Destinatário"), xml::textAt(inf, "dest/xNome")},
        {QStringLiteral("Valor total"), cte ? xml::textAt(inf, "vPrest/vTPrest") : xml::textAt(inf, "total/ICMSTot/vNF")},
        {QStringLiteral("Protocolo"), xml::textAt(xml::descendant(raiz, "infProt"), "nProt")},
    };

    report::Report r;
    r.title = nome + QLatin1Char(' ') + chave;
    // Nine rows of 9 below a 30 high heading give 111; the last row starts at 102 and ends at 110,
    // inside the band.
    report::Band& b = r.addBand(report::BandKind::Detail, 30 + 9 * double(linhas.size()));
    b.addText({0, 0, 190, 10}, nome).setFont(report::makeFont(18, true));
    b.addText({0, 10, 190, 7}, descricao).setFont(report::makeFont(10));
    // A blank phrase falls back to the default, so the page is never without one.
    const QString frase = fraseHomologacao.trimmed().isEmpty() ? kSemValorFiscal : fraseHomologacao.trimmed();
    b.addText({0, 18, 190, 9}, frase).setFont(report::makeFont(14, true));
    double y = 30;
    for (const auto& [rotulo, valor] : linhas) {
        b.addText({0, y, 50, 8}, rotulo + QLatin1Char(':')).setFont(report::makeFont(9, true));
        b.addText({50, y, 140, 8}, valor).setFont(report::makeFont(9));
        y += 9;
    }
    if (!report::writePdf(r.layout(), arquivo))
        throw Error(QStringLiteral("Não foi possível gerar o documento %1.").arg(arquivo));
}

} // namespace kavro::edoc::simulador
