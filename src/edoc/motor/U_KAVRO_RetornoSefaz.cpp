/*
 * Turns the XML text of a tax-authority reply into the plain string fields of a reply record. A
 * reader keeps its own pugi document, lets abre parse into it and store the raw lines, then walks
 * the children of the root by local name and hands the groups it knows to copiaFilhos, whose table
 * pairs element names with record members. Values are written in document order, so a later group
 * overwrites an earlier one and an absent element leaves its field as it was. The readers differ
 * in which fields take the status and the reason, so a caller must know which reader filled the
 * record.
 */
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"

#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <algorithm>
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
    // A pointer to member, so the table says which field to fill and copiaFilhos decides on which
    // record: lerRetornoRecibo passes one batch entry after another.
    QString TRetornoManager::*campo;
    bool data = false;
};
using Copias = std::initializer_list<Copia>;

// Copies the texts of the node's children that the table names (later children overwrite earlier).
void copiaFilhos(const pugi::xml_node& node, Copias copias, TRetornoManager& r)
{
    // Only direct children are seen; a caller has to pass the group that holds the values, not its
    // wrapper. Fields the table does not name keep their earlier value, which lets several groups
    // of one reply build up a single record.
    for (const pugi::xml_node& c : elements(node)) {
        const QString nome = localName(c);
        // The scan does not stop at a match, so one element may feed two fields. Two names may
        // also share a field, as chCTe and chMDFe do with `chaveAcesso`.
        for (const Copia& k : copias)
            if (nome == QLatin1String(k.elemento))
                r.*k.campo = k.data ? formatarDataHoraSefaz(text(c)) : text(c);
    }
}

// The children of `node` named `nome`.
std::vector<pugi::xml_node> filhosNomeados(const pugi::xml_node& node, const char* nome)
{
    // The nodes are handles into the caller's document and own nothing, so the vector must not
    // outlive that document. No match gives an empty vector, and the callers' loops then do
    // nothing.
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node& c : elements(node))
        if (localName(c) == QLatin1String(nome))
            out.push_back(c);
    return out;
}

QString tipoEvento(const pugi::xml_node& infEvento) { return text(xml::child(infEvento, "tpEvento")); }

// Parses the reply and starts the record with the whole text.
pugi::xml_node abre(pugi::xml_document& doc, const QString& xmlTexto, TRetornoManager& r)
{
    // A parse failure leaves by exception before the record is touched.
    xml::parse(doc, xmlTexto);
    // "\r\n" comes first in the pattern so that a Windows line end counts as one break: "a\r\nb"
    // gives two lines, where matching "\r" alone first would put an empty line between them.
    r.XML = xmlTexto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The root is a handle into `doc`, which is why each caller declares the document itself and
    // keeps it until the reading is done.
    return doc.document_element();
}

// The cancellation events (110111) of a procEvento group.
void leCancelamentoPorEvento(const pugi::xml_node& proc, const char* nomeRetorno, const char* nomeChave, TRetornoManager& r)
{
    // The NF-e and the CT-e differ here only in the names of the return element and of the key,
    // hence the two parameters. With several cancellation events the last one in the document
    // stays in the record.
    for (const pugi::xml_node& ret : filhosNomeados(proc, nomeRetorno)) {
        const pugi::xml_node inf = firstElement(ret);
        // Other event types are skipped, otherwise their nProt and date would overwrite those of
        // the cancellation.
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
    // Works by position, with no check of the text: day at 8, month at 5, year at 0, time at 11.
    // The separators are added whatever is found, so a date alone, "2024-05-10", becomes
    // "10/05/2024 " with a trailing blank.
    const QString t = texto.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.mid(0, 4) + QLatin1Char(' ') + t.mid(11, 8);
}

QString converterCStatSituacao(int cStat)
{
    // The one-digit cases stand beside the three-digit cStat values because lerRetornoConsulta
    // stores cSitNFe and cStat in the same `situacao`.
    switch (cStat) {
    case 1: case 100: case 138: return QStringLiteral("A");
    case 3: case 101: case 135: case 151: return QStringLiteral("C");
    case 103: case 104: case 105: case 204: case 501: return QStringLiteral("P");
    case 110: return QStringLiteral("G");
    case 132: return QStringLiteral("E");
    case 656: return QStringLiteral("X");
    // Catches 0 and every unlisted number, so a status that needs another letter must get its own
    // case above.
    default: return QStringLiteral("D");
    }
}

QString formatarDataHoraFuso(const QDateTime& momento, const QString& zona)
{
    // The clock values of `momento` are written as they are and `zona` is only appended, with no
    // conversion, so the caller must pass the zone the moment is expressed in. 10 May 2024
    // 14:23:45 with "-03:00" gives "2024-05-10T14:23:45-03:00"; an invalid moment gives just "T"
    // and the zone.
    return momento.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + momento.toString(QStringLiteral("HH:mm:ss")) + zona;
}

QString extrairTextoEntreMarcas(const QString& texto, const QString& inicio, const QString& fim)
{
    const qsizetype p = texto.indexOf(inicio);
    if (p < 0)
        return {};
    // For "<cStat>100</cStat>" with "<cStat" and "</cStat": p is 0, the mark has 6 characters, so
    // `de` is 7; `fim` is found at 10 and mid(7, 3) gives "100".
    const qsizetype de = p + inicio.size() + 1;
    // The search starts at the beginning of the text, not after `inicio`. An absent `fim` (-1), or
    // one whose first occurrence lies before the content, falls under q <= de and gives an empty
    // result.
    const qsizetype q = texto.indexOf(fim);
    return q <= de ? QString() : texto.mid(de, q - de);
}

TRetornoManager lerRetornoStatus(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    // abre runs while the arguments are evaluated, so `XML` is filled before the first field is
    // copied. The reason goes to `descricaoRetorno`, not to `descricaoSituacao` as in
    // lerRetornoEnvio.
    copiaFilhos(abre(doc, xmlTexto, r), {{"cStat", &TRetornoManager::situacao}, {"xMotivo", &TRetornoManager::descricaoRetorno}}, r);
    return r;
}

TRetornoManager lerRetornoEnvio(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    for (const pugi::xml_node& filho : elements(raiz)) {
        // Status and reason are taken from `raiz`, not from `filho`, so repeating this for each
        // child gives the same values. The protocol's own cStat and xMotivo are not in the table
        // below, so `situacao` stays the root's.
        if (const pugi::xml_node motivo = xml::child(raiz, "xMotivo"))
            r.descricaoSituacao = text(motivo);
        if (const pugi::xml_node cStat = xml::child(raiz, "cStat"))
            r.situacao = text(cStat);
        const QString nome = localName(filho);
        if (nome == QLatin1String("infRec")) {
            if (const pugi::xml_node nRec = xml::child(filho, "nRec"))
                r.recibo = text(nRec);
        } else if (nome == QLatin1String("protMDFe") || nome == QLatin1String("protCTe")) {
            // The protocol's inner group is taken by position, as the first element, and its name
            // is not checked.
            copiaFilhos(firstElement(filho),
                        {{"chMDFe", &TRetornoManager::chaveAcesso},
                         {"chCTe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true}},
                        r);
        }
    }
    return r;
}

TRetornoRecibo lerRetornoRecibo(const QString& xmlTexto, int quantidadeNFe)
{
    TRetornoRecibo recibo;
    // The max keeps a negative count from turning into a huge unsigned size. Entries are created
    // up front so that the result has at least one slot per document, even if the reply brings
    // fewer protocols.
    recibo.protNFe.resize(std::size_t(std::max(quantidadeNFe, 0)));
    // Exists only to receive the raw lines from abre, which are copied into the entries below.
    TRetornoManager geral;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, geral);
    std::size_t proximo = 0;
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        if (nome == QLatin1String("nRec"))
            recibo.nRec = text(filho);
        else if (nome == QLatin1String("cStat"))
            recibo.cStat = text(filho);
        else if (nome == QLatin1String("dhRecbto"))
            recibo.dhRecbto = formatarDataHoraSefaz(text(filho));
        else if (nome == QLatin1String("xMotivo"))
            recibo.xMotivo = text(filho);
        else if (nome == QLatin1String("protNFe")) {
            // With a batch of 2 and three protNFe, the first two fill slots 0 and 1; at the third
            // `proximo` equals the size 2, so a slot is appended. Slots follow the order of the
            // reply, not that of the batch, so match them by `chaveAcesso`.
            if (proximo == recibo.protNFe.size())
                recibo.protNFe.emplace_back();
            // Taken after the possible emplace_back, since growing the vector may move its entries
            // and leave an older reference dangling.
            TRetornoManager& entrada = recibo.protNFe[proximo++];
            copiaFilhos(firstElement(filho),
                        {{"chNFe", &TRetornoManager::chaveAcesso},
                         {"cStat", &TRetornoManager::situacao},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true},
                         {"xMotivo", &TRetornoManager::descricaoSituacao}},
                        entrada);
            entrada.XML = geral.XML;
        }
    }
    return recibo;
}

TRetornoManager lerRetornoEvento(const QString& xmlTexto)
{
    TRetornoManager r;
    pugi::xml_document doc;
    const pugi::xml_node raiz = abre(doc, xmlTexto, r);
    // xEvento follows the reason already read into `base`.
    const auto acrescentaEvento = [](const pugi::xml_node& inf, QString TRetornoManager::*base, TRetornoManager& r) {
        // Must run after the reason has been copied, because it reads `base` at that moment:
        // reason "A" and event "B" give "A. B".
        for (const pugi::xml_node& c : elements(inf))
            if (localName(c) == QLatin1String("xEvento"))
                r.descricaoRetorno = r.*base + QStringLiteral(". ") + text(c);
    };
    for (const pugi::xml_node& filho : elements(raiz)) {
        const QString nome = localName(filho);
        if (nome == QLatin1String("retEvento")) {
            const pugi::xml_node inf = firstElement(filho);
            // Written out instead of using a table because xEvento is joined to the reason read so
            // far; this relies on xMotivo preceding xEvento in the group.
            for (const pugi::xml_node& c : elements(inf)) {
                const QString n = localName(c);
                if (n == QLatin1String("chNFe"))
                    r.chaveAcesso = text(c);
                else if (n == QLatin1String("cStat"))
                    r.situacao = text(c);
                else if (n == QLatin1String("nProt"))
                    r.protocoloCancelamento = text(c);
                else if (n == QLatin1String("dhRegEvento"))
                    r.dataCancelamento = formatarDataHoraSefaz(text(c));
                else if (n == QLatin1String("xMotivo"))
                    r.descricaoSituacao = text(c);
                else if (n == QLatin1String("xEvento"))
                    r.descricaoRetorno = r.descricaoSituacao + QStringLiteral(". ") + text(c);
            }
            // Without an xEvento the reason alone is used, so callers can read `descricaoRetorno`
            // in both cases. Text made only of blanks counts as empty.
            if (!r.descricaoSituacao.trimmed().isEmpty() && r.descricaoRetorno.trimmed().isEmpty())
                r.descricaoRetorno = r.descricaoSituacao;
        } else if (nome == QLatin1String("infEvento")) {
            // Here the group hangs directly from the root. The reason goes to `descricaoSituacao`
            // alone; `descricaoRetorno` is not filled and xEvento is not read.
            copiaFilhos(filho,
                        {{"chCTe", &TRetornoManager::chaveAcesso},
                         {"chMDFe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocoloCancelamento},
                         {"cStat", &TRetornoManager::situacao},
                         {"dhRegEvento", &TRetornoManager::dataCancelamento, true},
                         {"xMotivo", &TRetornoManager::descricaoSituacao}},
                        r);
        } else if (nome == QLatin1String("retEnvEvento")) {
            for (const pugi::xml_node& ret : filhosNomeados(filho, "retEvento")) {
                const pugi::xml_node inf = firstElement(ret);
                // Inside a batch the status goes to `codigoRetorno` and the reason to
                // `descricaoRetorno`, while a lone retEvento fills `situacao` and
                // `descricaoSituacao`.
                copiaFilhos(inf,
                            {{"chNFe", &TRetornoManager::chaveAcesso},
                             {"cStat", &TRetornoManager::codigoRetorno},
                             {"nProt", &TRetornoManager::protocoloCancelamento},
                             {"dhRegEvento", &TRetornoManager::dataCancelamento, true},
                             {"xMotivo", &TRetornoManager::descricaoRetorno}},
                            r);
                acrescentaEvento(inf, &TRetornoManager::descricaoRetorno, r);
            }
        }
    }
    return r;
}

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
            // The protocol's own cStat is left out, so `situacao` keeps the status of the consult
            // itself.
            copiaFilhos(firstElement(filho),
                        {{"chNFe", &TRetornoManager::chaveAcesso},
                         {"chMDFe", &TRetornoManager::chaveAcesso},
                         {"chCTe", &TRetornoManager::chaveAcesso},
                         {"nProt", &TRetornoManager::protocolo},
                         {"dhRecbto", &TRetornoManager::dataAutorizacao, true}},
                        r);
        } else if (nome == QLatin1String("retCancNFe")) {
            // This older form of cancellation dates itself with dhRecbto, where the events use
            // dhRegEvento. Its nProt has a field of its own, so the authorisation's protocol
            // survives.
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
            // Not routed through leCancelamentoPorEvento because two event types matter: 110111
            // cancels and 110112 closes, each with its own protocol and date fields, so a document
            // can show both.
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
            // tpEvento is not tested here: the protocol and date of whichever event was sent land
            // in the cancellation fields, and its status replaces one read earlier from the root.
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
    // Protocol and date go to `protocolo` and `dataAutorizacao`, not to the cancellation fields
    // that lerRetornoEvento uses.
    if (localName(raiz) == QLatin1String("retEventoCTe"))
        copiaFilhos(xml::child(raiz, "infEvento"),
                    {{"chCTe", &TRetornoManager::chaveAcesso},
                     {"nProt", &TRetornoManager::protocolo},
                     {"dhRegEvento", &TRetornoManager::dataAutorizacao, true},
                     {"cStat", &TRetornoManager::situacao},
                     {"xMotivo", &TRetornoManager::descricaoSituacao}},
                    r);
    // A missing level gives an empty list and ends the descent quietly. In this shape the reason
    // lands in `descricaoRetorno` and the key is not read.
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
        if (nome == QLatin1String("cStat") || nome == QLatin1String("cSitNFe")) {
            r.situacao = text(filho);
        } else if (nome == QLatin1String("xMotivo")) {
            r.descricaoSituacao = text(filho);
        } else if (nome == QLatin1String("protNFe")) {
            // The document's own status replaces the one read before it: a root cStat of 138
            // followed by a protNFe with 100 leaves "100".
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
    // `situacao` stays empty in this reader; the outcome must be read from `codigoRetorno`.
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
    const pugi::xml_node lote = xml::child(doc.document_element(), "loteDistDFeInt");
    const pugi::xml_node primeiro = firstElement(lote);
    // An empty batch and a batch that opens with another element give the same empty result.
    if (!primeiro || localName(primeiro) != QLatin1String("docZip"))
        return {};
    // By the published layout this is still gzip data in Base64; nothing is decoded here.
    return text(primeiro);
}

} // namespace kavro::core
