/*
 * Turns XML replies about fiscal documents into TRetornoManager records. The three readers share
 * one pattern: abre keeps the raw text and gives the root, then the child elements are walked in
 * document order, matched by local name, and their text copied. Unrecognised elements are skipped,
 * and a field whose element is absent keeps its initial value. When two elements feed one field,
 * the later one wins. extrairDocZip stands apart and returns a single text instead of a record.
 */
#include "edoc/RetornoSefaz.h"

#include "platform/xml/Xml.h"

#include <QRegularExpression>

namespace kavro::edoc {
namespace {

using xml::elements;
using xml::firstElement;
using xml::localName;
using xml::text;

// CRLF comes first in the pattern so that it counts as one break: "a\r\nb" gives two lines, not
// three with an empty one between.
QStringList linhas(const QString& texto) { return texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))); }

// Parses the reply and starts the record with the whole text.
pugi::xml_node abre(pugi::xml_document& doc, const QString& xmlTexto, TRetornoManager& r)
{
    xml::parse(doc, xmlTexto);
    r.XML = linhas(xmlTexto);
    // The node is only a handle into doc, so the caller must keep doc alive while it walks the
    // result.
    return doc.document_element();
}

// The children of an event's infEvento when its type is `tipo`.
std::vector<pugi::xml_node> infEventoDoTipo(const pugi::xml_node& retEvento, const char* tipo)
{
    // infEvento is taken by position, as the first child element, whatever its name. Another
    // tpEvento gives an empty list, so the caller's loop simply does nothing.
    const pugi::xml_node inf = firstElement(retEvento);
    if (text(xml::child(inf, "tpEvento")) != QLatin1String(tipo))
        return {};
    return elements(inf);
}

// Reads a cancellation through infEventoDoTipo, so events of other types leave the record
// untouched. The names are parameters because the NF-e wrapper holds retEvento with chNFe, the
// CT-e one retEventoCTe with chCTe.
void leCancelamentoPorEvento(const pugi::xml_node& proc, const char* nomeRetorno, const char* nomeChave,
                             TRetornoManager& r)
{
    for (const pugi::xml_node& ret : elements(proc)) {
        if (localName(ret) != QLatin1String(nomeRetorno))
            continue;
        for (const pugi::xml_node& c : infEventoDoTipo(ret, "110111")) {
            const QString n = localName(c);
            if (n == QLatin1String(nomeChave))
                r.chaveAcesso = text(c);
            else if (n == QLatin1String("nProt"))
                r.protocoloCancelamento = text(c);
            else if (n == QLatin1String("dhRegEvento"))
                r.dataCancelamento = formatarDataHoraSefaz(text(c));
        }
    }
}

} // namespace

// Rearranges by fixed positions: "2031-04-09T08:15:30-03:00" is cut to 19 characters and becomes
// "09/04/2031 08:15:30". The offset is dropped without converting the hour. The layout is not
// checked, so a shorter text comes out with its separators but missing parts.
QString formatarDataHoraSefaz(const QString& texto)
{
    const QString t = texto.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.mid(0, 4) + QLatin1Char(' ') + t.mid(11, 8);
}

// Authorisation and cancellation go to separate fields, so one reply can carry both: protNFe fills
// protocolo and dataAutorizacao, while retCancNFe or a cancellation event fills
// protocoloCancelamento and dataCancelamento. The protocol's own cStat and xMotivo are not copied
// here, unlike in lerRetornoConsulta.
TRetornoManager lerRetornoSefaz(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        if (nome == QLatin1String("cStat")) {
            r.situacao = text(filho);
        } else if (nome == QLatin1String("xMotivo")) {
            r.descricaoSituacao = text(filho);
        } else if (nome == QLatin1String("protNFe") || nome == QLatin1String("protMDFe") || nome == QLatin1String("protCTe")) {
            for (const pugi::xml_node& c : elements(firstElement(filho))) {
                const QString n = localName(c);
                if (n == QLatin1String("chNFe") || n == QLatin1String("chMDFe") || n == QLatin1String("chCTe"))
                    r.chaveAcesso = text(c);
                else if (n == QLatin1String("nProt"))
                    r.protocolo = text(c);
                else if (n == QLatin1String("dhRecbto"))
                    r.dataAutorizacao = formatarDataHoraSefaz(text(c));
            }
        } else if (nome == QLatin1String("retCancNFe")) {
            for (const pugi::xml_node& c : elements(firstElement(filho))) {
                const QString n = localName(c);
                if (n == QLatin1String("chNFe"))
                    r.chaveAcesso = text(c);
                else if (n == QLatin1String("nProt"))
                    r.protocoloCancelamento = text(c);
                else if (n == QLatin1String("dhRecbto"))
                    r.dataCancelamento = formatarDataHoraSefaz(text(c));
            }
        } else if (nome == QLatin1String("procEventoNFe")) {
            leCancelamentoPorEvento(filho, "retEvento", "chNFe", r);
        } else if (nome == QLatin1String("procEventoCTe")) {
            leCancelamentoPorEvento(filho, "retEventoCTe", "chCTe", r);
        } else if (nome == QLatin1String("procEventoMDFe")) {
            // Read inline rather than through leCancelamentoPorEvento because an MDF-e can also be
            // closed: 110111 fills the cancellation pair and 110112 the closing pair. Other types
            // are skipped before even the key is touched.
            for (const pugi::xml_node& ret : elements(filho)) {
                if (localName(ret) != QLatin1String("retEventoMDFe"))
                    continue;
                const pugi::xml_node inf = firstElement(ret);
                const QString tipo = text(xml::child(inf, "tpEvento"));
                const bool cancelamento = tipo == QLatin1String("110111");
                const bool encerramento = tipo == QLatin1String("110112");
                if (!cancelamento && !encerramento)
                    continue;
                for (const pugi::xml_node& c : elements(inf)) {
                    const QString n = localName(c);
                    if (n == QLatin1String("chMDFe"))
                        r.chaveAcesso = text(c);
                    else if (n == QLatin1String("nProt"))
                        (cancelamento ? r.protocoloCancelamento : r.protocoloEncerramento) = text(c);
                    else if (n == QLatin1String("dhRegEvento"))
                        (cancelamento ? r.dataCancelamento : r.dataEncerramento) = formatarDataHoraSefaz(text(c));
                }
            }
        } else if (nome == QLatin1String("retEnvEvento")) {
            // Each retEvento's cStat and xMotivo replace those read earlier from the root, so the
            // record ends with the event's own outcome.
            for (const pugi::xml_node& ret : elements(filho)) {
                if (localName(ret) != QLatin1String("retEvento"))
                    continue;
                for (const pugi::xml_node& c : elements(firstElement(ret))) {
                    const QString n = localName(c);
                    if (n == QLatin1String("cStat"))
                        r.situacao = text(c);
                    else if (n == QLatin1String("xMotivo"))
                        r.descricaoSituacao = text(c);
                    else if (n == QLatin1String("chNFe"))
                        r.chaveAcesso = text(c);
                    else if (n == QLatin1String("nProt"))
                        r.protocoloCancelamento = text(c);
                    else if (n == QLatin1String("dhRegEvento"))
                        r.dataCancelamento = formatarDataHoraSefaz(text(c));
                }
            }
        }
    }
    return r;
}

// Accepts two shapes of reply, a root that is itself retEventoCTe or a retEnvEvento below the
// root. In both, the event's registration goes to protocolo and dataAutorizacao, not to the
// cancellation fields.
TRetornoManager lerRetornoEventoCTe(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    if (localName(raiz) == QLatin1String("retEventoCTe")) {
        for (const pugi::xml_node& c : elements(xml::child(raiz, "infEvento"))) {
            const QString n = localName(c);
            if (n == QLatin1String("chCTe"))
                r.chaveAcesso = text(c);
            else if (n == QLatin1String("nProt"))
                r.protocolo = text(c);
            else if (n == QLatin1String("dhRegEvento"))
                r.dataAutorizacao = formatarDataHoraSefaz(text(c));
            else if (n == QLatin1String("cStat"))
                r.situacao = text(c);
            else if (n == QLatin1String("xMotivo"))
                r.descricaoSituacao = text(c);
        }
    }
    // In this shape the reason goes to descricaoRetorno instead of descricaoSituacao, and
    // chaveAcesso is not filled.
    for (const pugi::xml_node& filho : elements(raiz)) {
        if (localName(filho) != QLatin1String("retEnvEvento"))
            continue;
        for (const pugi::xml_node& ret : elements(filho)) {
            if (localName(ret) != QLatin1String("retEvento"))
                continue;
            for (const pugi::xml_node& inf : elements(ret)) {
                if (localName(inf) != QLatin1String("infEvento"))
                    continue;
                for (const pugi::xml_node& c : elements(inf)) {
                    const QString n = localName(c);
                    if (n == QLatin1String("xMotivo"))
                        r.descricaoRetorno = text(c);
                    else if (n == QLatin1String("cStat"))
                        r.situacao = text(c);
                    else if (n == QLatin1String("dhRegEvento"))
                        r.dataAutorizacao = formatarDataHoraSefaz(text(c));
                    else if (n == QLatin1String("nProt"))
                        r.protocolo = text(c);
                }
            }
        }
    }
    return r;
}

// Lets the document's own status override the reply's: with a root cStat of 100 followed by a
// protNFe holding 150, situacao ends as 150. This rests on document order, so the walk must stay
// sequential.
TRetornoManager lerRetornoConsulta(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        if (nome == QLatin1String("cStat") || nome == QLatin1String("cSitNFe")) {
            r.situacao = text(filho);
        } else if (nome == QLatin1String("xMotivo")) {
            r.descricaoSituacao = text(filho);
        } else if (nome == QLatin1String("protNFe")) {
            for (const pugi::xml_node& c : elements(firstElement(filho))) {
                const QString n = localName(c);
                if (n == QLatin1String("cStat"))
                    r.situacao = text(c);
                else if (n == QLatin1String("xMotivo"))
                    r.descricaoSituacao = text(c);
                else if (n == QLatin1String("chNFe"))
                    r.chaveAcesso = text(c);
                else if (n == QLatin1String("nProt"))
                    r.protocolo = text(c);
                else if (n == QLatin1String("dhRecbto"))
                    r.dataAutorizacao = formatarDataHoraSefaz(text(c));
            }
        } else if (nome == QLatin1String("resNFe")) {
            // The summary's fields are its own children, as the published distribution layout has them.
            for (const pugi::xml_node& c : elements(filho)) {
                // The summary gives its status as cSitNFe, which lands in the same situacao field
                // as a cStat; no description is read here.
                const QString n = localName(c);
                if (n == QLatin1String("cSitNFe"))
                    r.situacao = text(c);
                else if (n == QLatin1String("chNFe"))
                    r.chaveAcesso = text(c);
                else if (n == QLatin1String("nProt"))
                    r.protocolo = text(c);
                else if (n == QLatin1String("dhRecbto"))
                    r.dataAutorizacao = formatarDataHoraSefaz(text(c));
            }
        }
    }
    return r;
}

// Takes only the first element of the batch and returns its text as it stands, with no decoding.
// The result is empty when that element is missing or is not docZip; later docZip elements are
// ignored.
QString extrairDocZip(const QString& xmlTexto)
{
    pugi::xml_document doc;
    xml::parse(doc, xmlTexto);
    const pugi::xml_node lote = xml::child(doc.document_element(), "loteDistDFeInt");
    const pugi::xml_node primeiro = firstElement(lote);
    if (!primeiro || localName(primeiro) != QLatin1String("docZip"))
        return {};
    return text(primeiro);
}

} // namespace kavro::edoc
