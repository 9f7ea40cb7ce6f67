/*
 * Turns the text of an NF-e or CT-e into a pugixml tree, picks out the nodes and items the import
 * reads, and decides whether the document can be imported. leDocumento does the parsing and fills
 * a DocumentoXml without judging it; verificaDocumento then takes that result and throws at the
 * first check that fails, so it has to run after the parse. Both rest on the small lookups in
 * between, which match elements by local name and answer an absent one with a null node or empty
 * text. The nodes, and the byte views textoXml can return, point into the tree owned by
 * DocumentoXml::dom, so they are valid only while that tree lives.
 */
#include "xmlimport/DocumentoXml.h"

#include "core/U_KAVRO_ChaveAcesso.h"
#include "xmlimport/ValoresDocumento.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kavro::xmlimport {

namespace {

// The element's name without its prefix equals localName (tamanho characters). A text node's name is
// empty, so it never matches.
bool nomeLocalIgual(const pugi::xml_node& n, const char* localName, size_t tamanho)
{
    return mesmoNome(nomeLocal(n), std::string_view(localName, tamanho));
}

// Takes a length because noEm passes one step from the middle of a path, which ends at a slash and
// not at a null byte.
pugi::xml_node filhoDe(const pugi::xml_node& node, const char* localName, size_t tamanho)
{
    const std::string_view procurado(localName, tamanho);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (mesmoNome(nomeLocal(c), procurado))
            return c;
    return {};
}

const QString kPrefixoChave = QStringLiteral("Chave de Acesso: ");

// With an empty key the message still ends in the prefix, as happens for a bare NFe or CTe root
// that has no inf element.
QString comChave(const QString& texto, const QString& chave) { return texto + QStringLiteral(" ") + kPrefixoChave + chave; }

// The status codes of an authorised use (100) and of one authorised late (150).
bool situacaoAutorizada(const QString& cStat) { return cStat == QLatin1String("100") || cStat == QLatin1String("150"); }

const char* const kEspacoNFe = "http://www.portalfiscal.inf.br/nfe";
const char* const kEspacoCTe = "http://www.portalfiscal.inf.br/cte";
// The signature's elements keep the namespace of XML signatures.
const char* const kEspacoAssinatura = "http://www.w3.org/2000/09/xmldsig#";

// One walk of the whole document (pugixml's traversal, a loop inside the library) for what
// verificaDocumento looks for in every element:
// - the first element (the root included) whose name is in a namespace other than the document's and
//   the signature's; an unprefixed name changes namespace only where a default is declared, so only
//   those elements and the prefixed ones are looked at;
// - a cancellation event (110111) carried with the document: its reply (the cStat beside tpEvento in
//   retEvento/infEvento) registered by the authority (135, or 155 out of time), or the event itself,
//   which is taken as registered.
struct ElementosDocumento : pugi::xml_tree_walker {
    // Borrowed pointer that must be set before aceito runs, since strcmp cannot take null;
    // percorreDocumento sets it right after construction.
    const char* espaco = nullptr;
    // Stays null when every name visited is in an accepted namespace, so it serves as the walk's
    // verdict too.
    pugi::xml_node foraDoEspaco;
    bool cancelado = false;

    bool aceito(const char* uri) const { return std::strcmp(uri, espaco) == 0 || std::strcmp(uri, kEspacoAssinatura) == 0; }
    bool for_each(pugi::xml_node& n) override
    {
        // Nodes without a name, such as text, carry no namespace of their own; answering true lets
        // the traversal go on past them.
        const char* nome = n.name();
        if (!*nome)
            return true;
        const char* local = nome;
        // After the loop local differs from nome only for a prefixed name: "nfe:det" leaves it at
        // "det", while "det" leaves it at the start.
        for (const char* p = nome; *p; ++p)
            if (*p == ':')
                local = p + 1;
        bool aceita = true;
        // A prefixed name needs its prefix resolved through the ancestors. The temporary UTF-8
        // array lives until the end of the full expression, which is long enough for the
        // comparison.
        if (local != nome)
            aceita = aceito(xml::namespaceUri(n).toUtf8().constData());
        else
            for (pugi::xml_attribute a = n.first_attribute(); a && aceita; a = a.next_attribute())
                if (std::strcmp(a.name(), "xmlns") == 0)
                    aceita = aceito(a.value());
        // Answering false ends the traversal, so cancelado may be incomplete when foraDoEspaco is
        // set. verificaDocumento therefore looks at foraDoEspaco first.
        if (!aceita) {
            foraDoEspaco = n;
            return false;
        }
        // Once a cancellation is found the test is skipped, so a later event cannot undo it.
        if (!cancelado && std::strcmp(local, "tpEvento") == 0 && xml::text(n).trimmed() == QLatin1String("110111")) {
            // The status is looked up among the siblings of tpEvento. No cStat there, or a cStat
            // of 135 or 155, sets the flag; any other status leaves it false and a later event can
            // still set it.
            const pugi::xml_node cStat = xml::child(n.parent(), "cStat");
            const QString situacao = cStat ? xml::text(cStat).trimmed() : QString();
            cancelado = !cStat || situacao == QLatin1String("135") || situacao == QLatin1String("155");
        }
        return true;
    }
};

ElementosDocumento percorreDocumento(const pugi::xml_node& raiz, const char* espaco)
{
    ElementosDocumento walker;
    walker.espaco = espaco;
    // traverse visits only the descendants of the node it is called on, so the root has to be
    // tested here.
    if (!walker.aceito(xml::namespaceUri(raiz).toUtf8().constData())) {
        walker.foraDoEspaco = raiz;
        return walker;
    }
    // traverse is not a const method, hence the copy; it copies only the handle and both refer to
    // the same tree node.
    pugi::xml_node r = raiz;
    r.traverse(walker);
    return walker;
}

} // namespace

// Declared here because textoEm uses it ahead of its definition and the header does not offer it.
QString textoDoElemento(const pugi::xml_node& n);

pugi::xml_node noEm(const pugi::xml_node& node, const char* caminho)
{
    pugi::xml_node n = node;
    const char* p = caminho;
    // For "ide/nNF" the first turn takes 3 characters and moves p past the slash; the second takes
    // "nNF" and leaves p on the null byte, which ends the loop. Each step follows the first match
    // only: if the first ide has no nNF, a second ide is not tried. An empty path returns the node
    // itself.
    while (n && *p) {
        const char* fim = std::strchr(p, '/');
        const size_t tamanho = fim ? size_t(fim - p) : std::strlen(p);
        n = filhoDe(n, p, tamanho);
        p = fim ? fim + 1 : p + tamanho;
    }
    return n;
}

// An absent element and one without content both give a null string, so a caller that must tell
// them apart has to use noEm.
QString textoEm(const pugi::xml_node& node, const char* caminho)
{
    const pugi::xml_node n = noEm(node, caminho);
    return n ? textoDoElemento(n) : QString();
}

QString textoDoElemento(const pugi::xml_node& n)
{
    // A null node's type is node_null: the common cases, the text kept in the element itself or one
    // text child, are told in three calls.
    const char* proprio = n.value();
    const pugi::xml_node c = n.first_child();
    const pugi::xml_node_type tipo = c.type();
    if (tipo == pugi::node_null)
        return *proprio ? QString::fromUtf8(proprio) : QString();
    // The shortcut holds only for a single plain text child. CDATA, several children, or own text
    // followed by children go to xml::text below.
    if (!*proprio && tipo == pugi::node_pcdata && !c.next_sibling())
        return QString::fromUtf8(c.value());
    return xml::text(n);
}

namespace {

// These two overloads let the one template below fill either kind of output; the QByteArray one
// may store a view into the document instead of a copy.
void escreveTexto(QString* saida, const pugi::xml_node& elemento) { *saida = textoDoElemento(elemento); }
void escreveTexto(QByteArray* saida, const pugi::xml_node& elemento) { *saida = textoXml(elemento); }

template <typename Campo>
void textosDosFilhos(const pugi::xml_node& node, const Campo* campos, size_t quantos)
{
    // The default umPorNome = false is kept, so two entries with the same local name both receive
    // the text of the first matching child.
    primeirosDosFilhos(
        node, 0, quantos, [campos](size_t i) { return campos[i].localName; },
        [campos](size_t i, const pugi::xml_node& c) { escreveTexto(campos[i].saida, c); });
}

} // namespace

void textosFilhos(const pugi::xml_node& node, const CampoFilho* campos, size_t quantos) { textosDosFilhos(node, campos, quantos); }

void textosFilhos(const pugi::xml_node& node, const CampoFilhoXml* campos, size_t quantos) { textosDosFilhos(node, campos, quantos); }

void textosFilhos(const pugi::xml_node& node, std::initializer_list<CampoFilhoXml> campos)
{
    textosDosFilhos(node, campos.begin(), campos.size());
}

std::string_view nomeLocal(const pugi::xml_node& node)
{
    // One loop over the name finds its end or the first colon, a second the end after the colon.
    const char* nome = node.name();
    const char* p = nome;
    while (*p && *p != ':')
        ++p;
    if (!*p)
        return std::string_view(nome, size_t(p - nome));
    // Steps over the colon: for "nfe:det" the view starts at the d and has length 3.
    const char* inicio = ++p;
    while (*p)
        ++p;
    return std::string_view(inicio, size_t(p - inicio));
}

QByteArray textoXml(const pugi::xml_node& n) { return textoXml(n, n.first_child()); }

QByteArray textoXml(const pugi::xml_node& n, const pugi::xml_node& c) { return textoXml(n, c, c.type()); }

namespace {

// A view of a value of the document; values are short: their end found by a loop, not a library call.
QByteArray vistaDoValor(const char* valor)
{
    const char* fim = valor;
    while (*fim)
        ++fim;
    // fromRawData does not copy, so the result dangles once the document is destroyed; a caller
    // that keeps the value must make its own copy.
    return QByteArray::fromRawData(valor, qsizetype(fim - valor));
}

} // namespace

// tipo must be the type of c, and c the first child of n; the shortcuts below trust both without
// checking them.
QByteArray textoXml(const pugi::xml_node& n, const pugi::xml_node& c, pugi::xml_node_type tipo)
{
    // The import's document keeps an element's first text in the element itself: a leaf's text is there.
    const char* proprio = n.value();
    if (tipo == pugi::node_null)
        return *proprio ? vistaDoValor(proprio) : QByteArray();
    // Unlike textoDoElemento, this also takes a lone CDATA child directly, since its value is
    // already the plain text.
    if (!*proprio && (tipo == pugi::node_pcdata || tipo == pugi::node_cdata) && c.next_sibling().type() == pugi::node_null)
        return vistaDoValor(c.value());
    // Here the array owns its bytes, as the joined text exists nowhere in the document.
    return xml::text(n).toUtf8();
}

// nos needs room for quantos entries. Entries of names not found are not written, so the caller
// should start with null nodes.
void primeirosFilhos(const pugi::xml_node& node, const std::string_view* nomes, pugi::xml_node* nos, size_t quantos)
{
    primeirosDosFilhos(
        node, 0, quantos, [nomes](size_t i) { return nomes[i]; }, [nos](size_t i, const pugi::xml_node& c) { nos[i] = c; });
}

void primeirosFilhos(const pugi::xml_node& node, std::initializer_list<NoFilho> nos)
{
    const NoFilho* n = nos.begin();
    primeirosDosFilhos(
        node, 0, nos.size(), [n](size_t i) { return n[i].localName; }, [n](size_t i, const pugi::xml_node& c) { *n[i].saida = c; });
}

void textosFilhos(const pugi::xml_node& node, std::initializer_list<CampoFilho> campos) { textosFilhos(node, campos.begin(), campos.size()); }

bool ehElemento(const pugi::xml_node& node, const char* localName) { return nomeLocalIgual(node, localName, std::strlen(localName)); }

std::vector<pugi::xml_node> filhos(const pugi::xml_node& node, const char* localName)
{
    std::vector<pugi::xml_node> out;
    const std::string_view procurado(localName);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (mesmoNome(nomeLocal(c), procurado))
            out.push_back(c);
    return out;
}

void percorreElementos(const pugi::xml_node& node, const std::function<bool(const pugi::xml_node&)>& visita)
{
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            // A false answer ends the whole walk, not just the branch below this element.
            if (!visita(n))
                return;
            // Children come before siblings, which gives document order; an element without
            // children falls through to the climb.
            if (pugi::xml_node f = n.first_child()) {
                n = f;
                continue;
            }
        }
        // Climbs until some ancestor has a next sibling. For a(b(c)) followed by d, the walk goes
        // from c up to a and on to d. The comparison with node stops the climb at the starting
        // point, so the walk never reaches that node's own siblings.
        while (n && n != node && !n.next_sibling())
            n = n.parent();
        if (!n || n == node)
            return;
        n = n.next_sibling();
    }
}

double decimalXml(const QString& texto, bool* ok)
{
    const std::optional<double> v = numeroXml(texto, kDecimalXml);
    // Without ok, a caller cannot tell a refused text from a real zero.
    if (ok)
        *ok = v.has_value();
    return v.value_or(0.0);
}

QString dataXml(const QString& texto)
{
    const QString d = texto.left(10);
    // Day, month and year are cut from positions 8, 5 and 0 without checking that they are digits;
    // dataDeTexto is where a wrong shape shows up, as an invalid date.
    return d.mid(8, 2) + QLatin1Char('/') + d.mid(5, 2) + QLatin1Char('/') + d.left(4);
}

QDate dataDeTexto(const QString& ddmmaaaa) { return QDate::fromString(ddmmaaaa, QStringLiteral("dd/MM/yyyy")); }

QString DocumentoXml::chave() const
{
    const QString id = xml::attribute(inf, "Id");
    // The prefixes are matched with their exact case and are 3 characters long; an Id starting
    // with neither is returned whole.
    if (id.startsWith(QLatin1String("NFe")) || id.startsWith(QLatin1String("CTe")))
        return id.mid(3);
    return id;
}

DocumentoXml leDocumento(const QString& texto, const QString& especie)
{
    DocumentoXml d;
    d.texto = texto;
    // The tree sits behind a shared pointer, so copies of the DocumentoXml share it and their node
    // handles remain valid.
    d.dom = std::make_shared<pugi::xml_document>();
    // Each leaf's text kept in its element: about half the nodes, and a field's text in one call.
    xml::parse(*d.dom, texto, xml::TextoElemento::NoElemento);
    d.cte = especie.trimmed().toUpper() != QLatin1String("NFE");
    d.raiz = d.dom->document_element();
    const char* nomeDocumento = d.cte ? "CTe" : "NFe";
    const char* nomeInf = d.cte ? "infCte" : "infNFe";
    const QString raiz = xml::localName(d.raiz);
    // A bare document is its own root, while in a processed one it is a child of the root.
    d.documento = raiz == QLatin1String(nomeDocumento) ? d.raiz : xml::child(d.raiz, nomeDocumento);
    d.inf = d.documento ? xml::child(d.documento, nomeInf) : pugi::xml_node();
    d.protocolo = noEm(d.raiz, d.cte ? "protCTe/infProt" : "protNFe/infProt");
    // inf's children in one pass: the readers ask for the header groups and the items many times.
    DocumentoXml::Grupos& g = d.grupos;
    struct Grupo {
        std::string_view nome;
        pugi::xml_node* no;
    };
    // The table points at the fields of d.grupos, so a match in the loop below writes straight
    // into the result.
    const Grupo grupos[] = {{"ide", &g.ide},       {"emit", &g.emitente}, {"dest", &g.destinatario},     {"total", &g.total},
                            {"transp", &g.transp}, {"cobr", &g.cobr}, {"vPrest", &g.vPrest}, {"imp", &g.imp},
                            {"infCTeNorm", &g.infCTeNorm}, {"rem", &g.rem}};
    ItensNumerados numerados;
    // The loop has no end condition because null and text nodes both have an empty name; only the
    // type test inside tells the end from a text to skip. A null inf ends it on the first turn.
    for (pugi::xml_node c = d.inf.first_child();; c = c.next_sibling()) {
        const std::string_view nome = nomeLocal(c);
        if (nome.empty()) {
            if (c.type() == pugi::node_null)
                break;
            continue;
        }
        if (mesmoNome(nome, "det")) {
            if (!d.cte) {
                // Positions count from 1: the first det is read while the vector is still empty.
                const int posicao = int(d.itens.size()) + 1;
                d.itens.push_back(leItemXml(c, posicao));
                numerados.recusaRepetido(d.itens.back(), posicao);
            }
            continue;
        }
        // A group already found is not overwritten, so the first of repeated elements wins.
        for (const Grupo& grupo : grupos)
            if (!*grupo.no && mesmoNome(grupo.nome, nome))
                *grupo.no = c;
    }
    return d;
}

namespace {

QString mensagemEspaco(const DocumentoXml& d, const pugi::xml_node& n, const char* espaco)
{
    const QString uri = xml::namespaceUri(n);
    // One arg call with all the values replaces the markers in a single pass, so a percent sign in
    // a name or URI from the XML is not taken for another marker.
    return QStringLiteral("O XML informado não é %1: o elemento \"%2\" está %3, e não no espaço de nomes %4 (\"%5\").")
        .arg(d.cte ? QStringLiteral("um CT-e autorizado") : QStringLiteral("uma NF-e autorizada"), QString::fromUtf8(n.name()),
             uri.isEmpty() ? QStringLiteral("sem espaço de nomes") : QStringLiteral("no espaço de nomes \"%1\"").arg(uri),
             d.cte ? QStringLiteral("do CT-e") : QStringLiteral("da NF-e"), QLatin1String(espaco));
}

} // namespace

void verificaDocumento(const DocumentoXml& d, const QString& chaveEsperada)
{
    const QString raiz = xml::localName(d.raiz);
    const QString raizEsperada = d.cte ? QStringLiteral("cteProc") : QStringLiteral("nfeProc");
    // Read before inf is known to exist because the refusal of a bare root already quotes the key.
    const QString chave = d.inf ? d.chave() : QString();
    if (raiz != raizEsperada) {
        if (raiz == QLatin1String(d.cte ? "CTe" : "NFe"))
            throw Error(comChave(QStringLiteral("Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido."), chave));
        throw Error(QStringLiteral("O XML informado não é %1: o elemento raiz é \"%2\", e não \"%3\".")
                        .arg(d.cte ? QStringLiteral("um CT-e autorizado") : QStringLiteral("uma NF-e autorizada"), raiz, raizEsperada));
    }
    if (!d.inf)
        throw Error(QStringLiteral("XML incompleto: falta o elemento \"%1\".").arg(d.cte ? QStringLiteral("CTe/infCte") : QStringLiteral("NFe/infNFe")));
    // The layout's names are those of its own namespace: a document of another reads alike by its
    // local names, but is not the fiscal document.
    const char* espaco = d.cte ? kEspacoCTe : kEspacoNFe;
    // Stricter than the walk that follows, which would also accept the signature's namespace on
    // these nodes. Absent ones are skipped here; a missing protocol gets its own message further
    // down.
    for (const pugi::xml_node& n : {d.raiz, d.documento, d.inf, d.protocolo.parent(), d.protocolo})
        if (n && xml::namespaceUri(n) != QLatin1String(espaco))
            throw Error(mensagemEspaco(d, n, espaco));
    const ElementosDocumento elementos = percorreDocumento(d.raiz, espaco);
    if (elementos.foraDoEspaco)
        throw Error(mensagemEspaco(d, elementos.foraDoEspaco, espaco));
    if (!d.protocolo)
        throw Error(comChave(QStringLiteral("Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido."), chave));
    const QString situacao = textoEm(d.protocolo, "cStat").trimmed();
    if (!situacaoAutorizada(situacao))
        throw Error(comChave(QStringLiteral("Documento não autorizado na SEFAZ: o protocolo traz a situação %1 (%2), e não uma autorização de uso.")
                                 .arg(situacao.isEmpty() ? QStringLiteral("vazia") : situacao, textoEm(d.protocolo, "xMotivo").trimmed()),
                             chave));
    // The protocol must name the same key as the Id attribute, otherwise the authorisation of one
    // document could vouch for another.
    const QString chaveProtocolo = textoEm(d.protocolo, d.cte ? "chCTe" : "chNFe").trimmed();
    if (chaveProtocolo != chave)
        throw Error(comChave(QStringLiteral("Documento não autorizado na SEFAZ: o protocolo de autorização é de outra chave (%1).").arg(chaveProtocolo),
                             chave));
    // The protocol can still show an authorised status in a file that also carries the
    // cancellation, so passing the status check is not enough.
    if (elementos.cancelado)
        throw Error(comChave(QStringLiteral("Documento cancelado na SEFAZ: o XML traz o evento de cancelamento."), chave));
    const QString mensagemChave = core::validaChaveAcesso(chave, 0, QString(), QString(), 0, 0, 0, QDate()).trimmed();
    // An empty message means the key was accepted.
    if (!mensagemChave.isEmpty())
        throw Error(comChave(QStringLiteral("Chave de acesso do XML inválida: %1").arg(mensagemChave), chave));
    // A blank expected key skips this comparison, for callers that have no document chosen
    // beforehand.
    if (!chaveEsperada.trimmed().isEmpty() && chaveEsperada.trimmed() != chave)
        throw Error(QStringLiteral("O XML é de outro documento: a chave de acesso do XML (%1) não é a do documento escolhido (%2).")
                        .arg(chave, chaveEsperada.trimmed()));

    // alternativo is a second path that satisfies the requirement in place of the first, or null
    // when there is none.
    struct Obrigatorio {
        const char* caminho;
        const char* alternativo;
    };
    static const Obrigatorio nfe[] = {{"ide/nNF", nullptr}, {"emit/CNPJ", "emit/CPF"}, {"total/ICMSTot/vNF", nullptr}, {"det", nullptr}};
    static const Obrigatorio cte[] = {{"ide/nCT", nullptr}, {"emit/CNPJ", "emit/CPF"}, {"vPrest/vTPrest", nullptr}};
    auto confere = [&](const Obrigatorio& o) {
        const pugi::xml_node n = noEm(d.inf, o.caminho);
        // det only has to exist, as it holds other elements; the other paths need text that is not
        // blank. An emitter with no CNPJ but a filled CPF passes through alternativo.
        const bool presente = n && (std::strcmp(o.caminho, "det") == 0 || !xml::text(n).trimmed().isEmpty());
        const bool alternativo = o.alternativo && !textoEm(d.inf, o.alternativo).trimmed().isEmpty();
        // The inserted text closes and reopens the quotes, so a pair reads "emit/CNPJ" ou
        // "emit/CPF" inside the one pair of quotes of the message.
        if (!presente && !alternativo)
            throw Error(comChave(QStringLiteral("XML incompleto: falta o elemento \"%1%2\".")
                                     .arg(QLatin1String(o.caminho),
                                          o.alternativo ? QStringLiteral("\" ou \"") + QLatin1String(o.alternativo) : QString()),
                                 chave));
    };
    if (d.cte)
        for (const auto& o : cte)
            confere(o);
    else
        for (const auto& o : nfe)
            confere(o);
}

} // namespace kavro::xmlimport
