// The documents a CT-e of layout 1.04 carries: the sender's paper invoices and NF-e keys.
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

namespace {

// The first element child of that local name and every element after it.
std::vector<pugi::xml_node> desdePrimeiroRemetente(const pugi::xml_node& pai, const char* nome)
{
    std::vector<pugi::xml_node> r;
    bool dentro = false;
    for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // The flag never goes back to false: with children infNF, infNFe and locEnt, asking for
        // infNF returns all three.
        dentro = dentro || ehElemento(n, nome);
        if (dentro)
            r.push_back(n);
    }
    return r;
}

// Accepts the model with or without its leading zero. Any other model gives an empty text, which
// textoOuNuloRemetente then leaves out of the row.
QString especiePapelRemetente(const QString& modelo)
{
    if (modelo == QLatin1String("01") || modelo == QLatin1String("1"))
        return QStringLiteral("NF");
    if (modelo == QLatin1String("04") || modelo == QLatin1String("4"))
        return QStringLiteral("NFP");
    return {};
}

void textoOuNuloRemetente(db::MemDataset& t, const char* campo, const QString& v)
{
    // An empty value is not written at all, so the field stays as append left it.
    if (!v.isEmpty())
        t.fieldByName(QLatin1String(campo)).setAsString(v);
}

} // namespace

void leDocumentosRemetente(const DocumentoXml& documento, double codigoEmpresa, db::MemDataset& t)
{
    const pugi::xml_node remetente = noEm(documento.inf, "rem");
    // The source is chosen once for the whole document: a single infNF under the sender means
    // infCTeNorm is not consulted. With no sender the list is empty, so infCTeNorm is used and the
    // key loop below gives no rows.
    const pugi::xml_node origemPapel = filhos(remetente, "infNF").empty() ? noEm(documento.inf, "infCTeNorm") : remetente;
    // Paper invoices: every node of the walk gives a row, read as an invoice (an infNFe node reads empty).
    for (const pugi::xml_node& n : desdePrimeiroRemetente(origemPapel, "infNF")) {
        t.append();
        const QString emissao = textoEm(n, "dEmi");
        if (!emissao.isEmpty())
            t.fieldByName(QStringLiteral("DataEmissao")).setAsString(dataXml(emissao));
        textoOuNuloRemetente(t, "serie", textoEm(n, "serie"));
        bool ok = false;
        const double nota = textoEm(n, "nDoc").toDouble(&ok);
        if (ok)
            t.fieldByName(QStringLiteral("Nota")).setAsFloat(nota);
        const QString modelo = textoEm(n, "mod");
        textoOuNuloRemetente(t, "Mod", modelo);
        textoOuNuloRemetente(t, "Valor", textoEm(n, "vNF"));
        textoOuNuloRemetente(t, "especie", especiePapelRemetente(modelo));
        t.post();
    }
    // NF-e keys: the company's own fiscal document of the key (Q_BuscaNfe); empty when not found.
    for (const pugi::xml_node& n : desdePrimeiroRemetente(remetente, "infNFe")) {
        // The key, especie and Mod are set before the look-up, so the row stands even when the
        // query finds nothing.
        const QString chave = textoEm(n, "chave");
        t.append();
        t.fieldByName(QStringLiteral("chaveacesso")).setAsString(chave);
        t.fieldByName(QStringLiteral("especie")).setAsString(QStringLiteral("NFe"));
        t.fieldByName(QStringLiteral("Mod")).setAsString(QStringLiteral("NFe"));
        db::Query q(db::Database::named(QStringLiteral("Data_Base")));
        q.sql() << "SELECT DATA_EMISSAO, SERIE, NUMERO_DOCUMENTO FROM KAVRO_NFE.NOTA_FISCAL"
                << " WHERE CHAVE_ACESSO = :CHAVE_ACESSO AND CODIGO_EMPRESA = :CODIGO_EMPRESA ORDER BY ID_NOTA_FISCAL";
        q.paramByName("CHAVE_ACESSO").setAsString(chave);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
        q.open();
        // Only the first record is used; the ORDER BY makes that the lowest ID_NOTA_FISCAL when a
        // key appears more than once.
        if (!q.eof()) {
            const QDate emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
            if (emissao.isValid())
                t.fieldByName(QStringLiteral("DataEmissao")).setAsString(emissao.toString(QStringLiteral("dd/MM/yyyy")));
            textoOuNuloRemetente(t, "serie", q.fieldByName(QStringLiteral("SERIE")).asString());
            // A null number is skipped so that it is not stored as if it were a value.
            if (!q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).isNull())
                t.fieldByName(QStringLiteral("Nota")).setAsFloat(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat());
        }
        // Outside the test above, so each append is matched by a post whether or not a record was
        // found.
        t.post();
    }
}

} // namespace kavro::xmlimport
