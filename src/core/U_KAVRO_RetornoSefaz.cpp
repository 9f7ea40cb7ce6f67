/*
 * Turns the tax authority's XML replies into TRetornoManager records. Each reader parses the text,
 * stores it whole in the record, then visits elements at fixed depths and uses small tables to map
 * element names to record fields. Elements are taken in document order and a later one overwrites
 * an earlier one in the same field, so the order of the reply decides the final values. Fields
 * whose elements are absent keep the record's initial values. Names are compared by local name,
 * and the document object must outlive the nodes being read.
 */
#include "core/U_KAVRO_RetornoSefaz.h"

#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <initializer_list>

namespace kavro::core {
namespace {

using xml::elements;
using xml::firstElement;
using xml::localName;
using xml::text;

// One element name and the field of the record that takes its text; a date is converted first.
struct Copia {
    const char* elemento;
    QString TRetornoManager::*campo;
    // Marks a text that goes through formatarDataHoraSefaz before it is stored.
    bool data = false;
};
using Copias = std::initializer_list<Copia>;

// Copies the texts of the node's children that the table names (later children overwrite earlier).
void copiaFilhos(const pugi::xml_node& node, Copias copias, TRetornoManager& r)
{
    for (const pugi::xml_node& c : elements(node)) {
        const QString nome = localName(c);
        // The whole table is tried for each child, so several element names may feed the same
        // field, as chNFe, chMDFe and chCTe do.
        for (const Copia& k : copias)
            if (nome == QLatin1String(k.elemento))
                r.*k.campo = k.data ? formatarDataHoraSefaz(text(c)) : text(c);
    }
}

// The children of `node` named `nome`.
std::vector<pugi::xml_node> filhosNomeados(const pugi::xml_node& node, const char* nome)
{
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node& c : elements(node))
        if (localName(c) == QLatin1String(nome))
            out.push_back(c);
    return out;
}

// Event type code of an infEvento; the readers choose the target fields by it.
QString tipoEvento(const pugi::xml_node& infEvento) { return text(xml::child(infEvento, "tpEvento")); }

// Parses the reply and starts the record with the whole text.
pugi::xml_node abre(pugi::xml_document& doc, const QString& xmlTexto, TRetornoManager& r)
{
    xml::parse(doc, xmlTexto);
    // The pair \r\n comes first in the pattern so that a Windows line end splits once and adds no
    // empty line.
    r.XML = xmlTexto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return doc.document_element();
}

// The cancellation events (110111) of a procEvento group.
void leCancelamentoPorEvento(const pugi::xml_node& proc, const char* nomeRetorno, const char* nomeChave, TRetornoManager& r)
{
    for (const pugi::xml_node& ret : filhosNomeados(proc, nomeRetorno)) {
        // The event data is taken by position as the first child element of the return, whatever
        // its name.
        const pugi::xml_node inf = firstElement(ret);
        if (tipoEvento(inf) == QLatin1String("110111"))
            copiaFilhos(inf,
                        {{nomeChave, &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocoloCancelamento},
                         {"dhRegEvento", &TRetornoManager::dataCancelamento, true}},
                        r);
    }
}

} // namespace

QString formatarDataHoraSefaz(const QString& texto)
{
    // Works purely by position and checks no digits. From "2024-05-10T14:23:45-03:00" the first 19
    // characters drop the zone; then offset 8 gives "10", offset 5 "05", offset 0 "2024" and
    // offset 11 "14:23:45".
    const QString t = texto.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.mid(0, 4) + QLatin1Char(' ') + t.mid(11, 8);
}

TRetornoManager lerRetornoSefaz(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    // Only direct children of the root are examined; each branch goes down to the depth its group
    // needs.
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        if (nome == QLatin1String("cStat")) {
            r.situacao = text(filho);
        } else if (nome == QLatin1String("xMotivo")) {
            r.descricaoSituacao = text(filho);
        } else if (nome == QLatin1String("protNFe") || nome == QLatin1String("protMDFe") || nome == QLatin1String("protCTe")) {
            // The protocol's own cStat and xMotivo are not in this table, so situacao and
            // descricaoSituacao keep the values from the reply's top level. lerRetornoConsulta
            // does copy them.
            copiaFilhos(firstElement(filho),
                        {{"chNFe", &TRetornoManager::chaveAcesso},
                         {"chMDFe", &TRetornoManager::chaveAcesso},
                         {"chCTe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true}},
                        r);
        } else if (nome == QLatin1String("retCancNFe")) {
            // The same element names as in an authorisation go to the cancellation fields here, so
            // the protocol and date of authorisation survive beside them.
            copiaFilhos(firstElement(filho),
                        {{"chNFe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocoloCancelamento},
                         {"dhRecbto", &TRetornoManager::dataCancelamento, true}},
                        r);
        } else if (nome == QLatin1String("procEventoNFe")) {
            leCancelamentoPorEvento(filho, "retEvento", "chNFe", r);
        } else if (nome == QLatin1String("procEventoCTe")) {
            leCancelamentoPorEvento(filho, "retEventoCTe", "chCTe", r);
        } else if (nome == QLatin1String("procEventoMDFe")) {
            // Written out instead of using leCancelamentoPorEvento because two event types matter:
            // 110111 fills the cancellation fields and 110112 the closing fields. Other types
            // change nothing.
            for (const pugi::xml_node& ret : filhosNomeados(filho, "retEventoMDFe")) {
                const pugi::xml_node inf = firstElement(ret);
                if (tipoEvento(inf) == QLatin1String("110111"))
                    copiaFilhos(inf,
                                {{"chMDFe", &TRetornoManager::chaveAcesso},
                                 {"nProt", &TRetornoManager::protocoloCancelamento},
                                 {"dhRegEvento", &TRetornoManager::dataCancelamento, true}},
                                r);
                else if (tipoEvento(inf) == QLatin1String("110112"))
                    copiaFilhos(inf,
                                {{"chMDFe", &TRetornoManager::chaveAcesso},
                                 {"nProt", &TRetornoManager::protocoloEncerramento},
                                 {"dhRegEvento", &TRetornoManager::dataEncerramento, true}},
                                r);
            }
        } else if (nome == QLatin1String("retEnvEvento")) {
            // The event type is not consulted, so protocol and date go to the cancellation fields
            // for whichever event is returned. The event's cStat and xMotivo replace values read
            // so far, and with several returns the last one holding an element wins.
            for (const pugi::xml_node& ret : filhosNomeados(filho, "retEvento"))
                copiaFilhos(firstElement(ret),
                            {{"cStat", &TRetornoManager::situacao},
                             {"xMotivo", &TRetornoManager::descricaoSituacao},
                             {"chNFe", &TRetornoManager::chaveAcesso},
                             {"nProt", &TRetornoManager::protocoloCancelamento},
                             {"dhRegEvento", &TRetornoManager::dataCancelamento, true}},
                            r);
        }
    }
    return r;
}

TRetornoManager lerRetornoEventoCTe(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    // When the root is itself the event return, its infEvento is looked up by name and the reason
    // goes to descricaoSituacao.
    if (localName(raiz) == QLatin1String("retEventoCTe"))
        copiaFilhos(xml::child(raiz, "infEvento"),
                    {{"chCTe", &TRetornoManager::chaveAcesso},
                     {"nProt", &TRetornoManager::protocolo},
                     {"dhRegEvento", &TRetornoManager::dataAutorizacao, true},
                     {"cStat", &TRetornoManager::situacao},
                     {"xMotivo", &TRetornoManager::descricaoSituacao}},
                    r);
    // In the batch form retEnvEvento must be a child of the root. Here the reason goes to
    // descricaoRetorno, and the key is not copied.
    for (const pugi::xml_node& lote : filhosNomeados(raiz, "retEnvEvento"))
        for (const pugi::xml_node& ret : filhosNomeados(lote, "retEvento"))
            for (const pugi::xml_node& inf : filhosNomeados(ret, "infEvento"))
                copiaFilhos(inf,
                            {{"xMotivo", &TRetornoManager::descricaoRetorno},
                             {"cStat", &TRetornoManager::situacao},
                             {"dhRegEvento", &TRetornoManager::dataAutorizacao, true},
                             {"nProt", &TRetornoManager::protocolo}},
                            r);
    return r;
}

TRetornoManager lerRetornoConsulta(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        // Both codes share situacao. With a cStat of 138 followed by a resNFe whose cSitNFe is 1,
        // situacao ends as "1"; in the reverse order it would end as "138".
        if (nome == QLatin1String("cStat") || nome == QLatin1String("cSitNFe")) {
            r.situacao = text(filho);
        } else if (nome == QLatin1String("xMotivo")) {
            r.descricaoSituacao = text(filho);
        } else if (nome == QLatin1String("protNFe")) {
            // The protocol's status and reason are copied too, replacing those of the enclosing
            // reply when they come later.
            copiaFilhos(firstElement(filho),
                        {{"cStat", &TRetornoManager::situacao},
                         {"xMotivo", &TRetornoManager::descricaoSituacao},
                         {"chNFe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true}},
                        r);
        } else if (nome == QLatin1String("resNFe")) {
            // The summary's fields are its own children, as the published distribution layout has them.
            copiaFilhos(filho,
                        {{"cSitNFe", &TRetornoManager::situacao},
                         {"chNFe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true}},
                        r);
        }
    }
    return r;
}

TRetornoManager lerRetornoInutilizacao(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    // The result sits one level below the root. Its code and reason go to codigoRetorno and
    // descricaoRetorno, so situacao is not touched by this reader.
    for (const pugi::xml_node& inf : filhosNomeados(raiz, "infInut"))
        copiaFilhos(inf,
                    {{"cStat", &TRetornoManager::codigoRetorno},
                     {"dhRecbto", &TRetornoManager::dataAutorizacao, true},
                     {"xMotivo", &TRetornoManager::descricaoRetorno},
                     {"nProt", &TRetornoManager::protocolo}},
                    r);
    return r;
}

QString extrairDocZip(const QString& xmlTexto)
{
    pugi::xml_document doc;
    xml::parse(doc, xmlTexto);
    // The batch is looked up by name directly under the root, but its first document by position.
    const pugi::xml_node lote = xml::child(doc.document_element(), "loteDistDFeInt");
    const pugi::xml_node primeiro = firstElement(lote);
    // An empty batch and one that opens with another element both give an empty string; later
    // docZip elements are not searched.
    if (!primeiro || localName(primeiro) != QLatin1String("docZip"))
        return {};
    // Returned as it stands in the XML: decoding and unpacking are left to the caller.
    return text(primeiro);
}

} // namespace kavro::core
