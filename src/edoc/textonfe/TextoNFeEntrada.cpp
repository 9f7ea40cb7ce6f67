/*
 * Builds the NF-e text of the listed invoices: a heading record with their count, then the records
 * of each one. textoArquivoNFe walks the note query, and for each row textoNotaNFe writes the
 * opening records, opens the item query for that invoice, writes its items, and ends with totals,
 * transport and remarks. Values arrive already formatted as query fields, so this code decides
 * only which records appear, with which fields and in what order. Some tags are themselves
 * completed from a field. Any error leaves as an exception, so a partial text is never returned.
 */
#include "edoc/textonfe/TextoNFeEntrada.h"

#include "core/U_Utilitarios_Texto.h"
#include "edoc/textonfe/ConsultasNFeEntrada.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "platform/core/Exceptions.h"

namespace kavro::edoc {

namespace {

// The fields of a record, read by name from the current row.
QStringList camposNFe(const db::Query& q, std::initializer_list<const char*> nomes)
{
    // The order of the names is the order of the values in the record, so changing it changes the
    // layout.
    QStringList r;
    r.reserve(qsizetype(nomes.size()));
    for (const char* nome : nomes)
        r << q.findField(QLatin1String(nome))->asString();
    return r;
}

QString textoCampo(const db::Query& q, const char* nome) { return q.findField(QLatin1String(nome))->asString(); }

// Called before a row's first record is written, so that a value too long for its format stops the
// generation with the message the query computed.
void verificaFormatos(const db::Query& q)
{
    const QString erro = textoCampo(q, kErroCampoNFe);
    if (!erro.isEmpty())
        throw Error(erro);
}

// Leading zeros do not matter: 07 and 7 both give 7. Empty or non-numeric text gives -1, because
// the 0 that toInt returns on failure would be taken for the real IPI code 00.
int numeroCodigo(const QString& codigo)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    return ok ? n : -1;
}

// Writes one ICMS record per item. TAG_N completes the tag while CST chooses the fields, so the
// two columns must agree. For CST 20 the values are orig, CST, modBC, pRedBC, vBC, pICMS and
// vICMS.
void registrosIcms(TextoRegistrosNFe& t, const db::Query& q)
{
    const QString cst = textoCampo(q, "CST");
    const QString tag = QStringLiteral("N") + textoCampo(q, "TAG_N");
    const int numero = numeroCodigo(cst);
    QStringList campos{textoCampo(q, "orig")};
    // Most codes are compared as text, where leading zeros count; only 40, 41 and 50 are compared
    // as numbers.
    if (cst == QLatin1String("00"))
        campos << camposNFe(q, {"CST", "modBC", "vBC", "pICMS", "vICMS"});
    else if (cst == QLatin1String("10"))
        campos << camposNFe(q, {"CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST",
                                "vICMSST"});
    else if (cst == QLatin1String("20"))
        campos << camposNFe(q, {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    else if (cst == QLatin1String("30"))
        campos << camposNFe(q, {"CST", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"});
    else if (numero == 40 || numero == 41 || numero == 50)
        campos << camposNFe(q, {"CST"});
    else if (cst == QLatin1String("51"))
        campos << camposNFe(q, {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    else if (cst == QLatin1String("60"))
        campos << camposNFe(q, {"CST", "vBCST", "vICMSST"});
    else if (cst == QLatin1String("70") || cst == QLatin1String("90"))
        campos << camposNFe(q, {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST",
                                "pICMSST", "vICMSST"});
    else
        campos << camposNFe(q, {"CST"});   // a code no row names: the code alone
    t.registro(tag, campos);
}

void registrosIpi(TextoRegistrosNFe& t, const db::Query& q)
{
    // An item whose CRIA_TAG_O is anything but SIM gets no IPI record at all.
    if (textoCampo(q, "CRIA_TAG_O") != QLatin1String("SIM"))
        return;
    t.registro(QStringLiteral("O"), camposNFe(q, {"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq"}));
    const QString tag = QStringLiteral("O") + textoCampo(q, "TAG_O07_O08");
    const int numero = numeroCodigo(textoCampo(q, "CST_IPI"));
    // These codes carry a value, with base and rate in an O10 record after it. Code 50 thus gives
    // three records counting the opening O, while code 53 gives two, the second holding the code
    // alone.
    if (numero == 0 || numero == 49 || numero == 50 || numero == 99) {
        t.registro(tag, camposNFe(q, {"CST_IPI", "vIPI"}));
        t.registro(QStringLiteral("O10"), camposNFe(q, {"vBCIPI", "pIPI"}));
    } else {
        t.registro(tag, camposNFe(q, {"CST_IPI"}));
    }
}

// PIS (Q) and COFINS (S): the record by code, and for 99 the base and rate after it.
struct ColunasContribuicao {
    // Query column names for one contribution, which let a single function write both groups.
    // registrosItem fills them by position, so the order of these members must match its lists.
    const char* letra;
    const char* tag;
    const char* cst;
    const char* base;
    const char* aliquota;
    const char* valor;
    // This column and the next are read for code 3 alone, where they take the place of base and
    // rate.
    const char* baseQuantidade;
    const char* valorQuatroDecimais;
};

void registrosContribuicao(TextoRegistrosNFe& t, const db::Query& q, const ColunasContribuicao& c)
{
    const QString letra = QLatin1String(c.letra);
    // The letter alone opens the group and has no fields. For COFINS code 01 the result is S, then
    // S plus TAG_S with code, base, rate and value.
    t.registro(letra);
    const QString tag = letra + textoCampo(q, c.tag);
    const int numero = numeroCodigo(textoCampo(q, c.cst));
    if (numero == 1 || numero == 2) {
        t.registro(tag, camposNFe(q, {c.cst, c.base, c.aliquota, c.valor}));
    } else if (numero == 3) {
        t.registro(tag, camposNFe(q, {c.cst, c.baseQuantidade, c.valorQuatroDecimais, c.valor}));
    } else if (numero == 99) {
        // Here the value stays beside the code, and base and rate move to the 07 record, which
        // must come right after it.
        t.registro(tag, camposNFe(q, {c.cst, c.valor}));
        t.registro(letra + QStringLiteral("07"), camposNFe(q, {c.base, c.aliquota}));
    } else {
        t.registro(tag, camposNFe(q, {c.cst}));   // 04 to 09, and the codes no row names
    }
}

// Writes all the records of the item query's current row. Their sequence is what ties them to the
// item, since only H carries its number.
void registrosItem(TextoRegistrosNFe& t, const db::Query& q, int nItem)
{
    verificaFormatos(q);
    t.registro(QStringLiteral("H"), {QString::number(nItem), textoCampo(q, "infAdProd")});
    t.registro(QStringLiteral("I"), camposNFe(q, {"cProd", "cEAN", "xProd", "NCM", "EX_TIPI", "genero", "CFOP", "uCom", "qCom",
                                                   "vUnCom", "vProd", "cEANtrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg",
                                                   "vDesc"}));
    // M and N have no values; they open the tax groups that the following calls fill.
    t.registro(QStringLiteral("M"));
    t.registro(QStringLiteral("N"));
    registrosIcms(t, q);
    registrosIpi(t, q);
    registrosContribuicao(t, q, {"Q", "TAG_Q", "CST_PIS", "vBC_PIS", "pPIS", "vPIS", "qBCProd", "vAliqProd"});
    // R and R02 follow every PIS record but code 7, with the PIS values, as the emitter software reads them.
    if (numeroCodigo(textoCampo(q, "CST_PIS")) != 7) {
        t.registro(QStringLiteral("R"), camposNFe(q, {"vPIS"}));
        t.registro(QStringLiteral("R02"), camposNFe(q, {"vBC_PIS", "pPIS"}));
    }
    registrosContribuicao(t, q, {"S", "TAG_S", "CST_CONFINS", "vBC_COFINS", "pCOFINS", "vCOFINS", "qBCProd_COFINS",
                                 "vAliqProd_COFINS"});
}

} // namespace

// Kept apart from the invoices because the count is known only after all of them have been read.
QString registroCabecalhoNFe(int quantidade)
{
    TextoRegistrosNFe t;
    t.registro(QStringLiteral("NOTA FISCAL"), {QString::number(quantidade)});
    return t.texto();
}

// Expects Q_NF open on the invoice to write and Q_NFItem already prepared. It leaves Q_NF on the
// same row, so the caller does the advancing.
QString textoNotaNFe(db::Query& Q_NF, db::Query& Q_NFItem)
{
    verificaFormatos(Q_NF);
    TextoRegistrosNFe t;
    const db::Query& q = Q_NF;
    t.registro(QStringLiteral("A"), camposNFe(q, {"versao", "id"}));
    t.registro(QStringLiteral("B"), camposNFe(q, {"cUF", "cNF", "natOp", "indPag", "mod", "serie", "nNF", "dEmi", "dSaiEnt",
                                                   "tpNF", "cMunFG", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "procEmi",
                                                   "verProc"}));
    t.registro(QStringLiteral("C"), camposNFe(q, {"xNome", "xFant", "IE", "IEST", "IM", "CNAE"}));
    t.registro(QStringLiteral("C02"), camposNFe(q, {"CNPJ"}));
    t.registro(QStringLiteral("C05"), camposNFe(q, {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais",
                                                     "xPais", "fone"}));
    t.registro(QStringLiteral("E"), camposNFe(q, {"xNomedest", "IEdest", "ISUF"}));
    // The tag's ending comes from the row, so the single field CNPJdest serves whichever document
    // record applies.
    t.registro(QStringLiteral("E") + textoCampo(q, "TAG_E02_03"), camposNFe(q, {"CNPJdest"}));
    t.registro(QStringLiteral("E05"), camposNFe(q, {"xLgrdest", "nrodest", "xCpldest", "xBairrodest", "cMundest", "xMundest",
                                                     "UFdest", "CEPdest", "cPaisdest", "xPaisdest", "fonedest"}));

    // Only choosing the invoice and opening the query are inside the try, so a failure there has
    // its own exception type, while a format error found in an item leaves as a plain Error.
    try {
        defineNotaConsultaItensNFe(Q_NFItem, Q_NF);
        Q_NFItem.open();
    } catch (const Error& e) {
        throw ErroConsultaItensNFe(e.message());
    }
    // Numbering restarts at 1 for each invoice and follows the order of the query. An invoice
    // without items gets no H record, but its totals are still written.
    int nItem = 0;
    for (; !Q_NFItem.eof(); Q_NFItem.next())
        registrosItem(t, Q_NFItem, ++nItem);
    // Closed so that the next invoice can set its own key and open the query again.
    Q_NFItem.close();

    t.registro(QStringLiteral("W"));
    t.registro(QStringLiteral("W02"), camposNFe(q, {"vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vSeg", "vDesc",
                                                     "vII", "vIPI", "vPIS", "vCOFINS", "vOutro", "vNF"}));
    t.registro(QStringLiteral("X"), camposNFe(q, {"modFrete"}));
    t.registro(QStringLiteral("X03"), camposNFe(q, {"xNome_TRANS", "IE_TRANS", "xEnder_TRANS", "UF_TRANS", "xMun_TRANS"}));
    // The carrier's document: the column holds the tag, "|" and the document.
    const QString documento = textoCampo(q, "CPF_CNPJ_TRANS");
    // X04|123 gives the record X04 with the value 123. The code relies on the bar being present.
    const qsizetype barra = documento.indexOf(u'|');
    t.registro(documento.left(barra), {documento.mid(barra + 1)});
    t.registro(QStringLiteral("X18"), camposNFe(q, {"placa", "UF_placa", "RNTC"}));
    t.registro(QStringLiteral("X26"), camposNFe(q, {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"}));
    t.registro(QStringLiteral("Z"), camposNFe(q, {"infAdFisco", "infCpl"}));
    // Applied once to the assembled invoice, so it covers every field without each record having
    // to do it.
    return core::removeAcentos(t.texto());
}

TextoArquivoNFe textoArquivoNFe(const db::Database& db)
{
    db::Query Q_NF(db);
    db::Query Q_NFItem(db);
    // Both queries are prepared once, outside the loop; afterwards only the item query's parameter
    // changes from one invoice to the next.
    preparaConsultaNotasNFe(Q_NF);
    preparaConsultaItensNFe(Q_NFItem);
    // The rows are the invoices listed under IN-list key 1, so that list must be filled before
    // this call.
    Q_NF.open();
    QString notas;
    int quantidade = 0;
    for (; !Q_NF.eof(); Q_NF.next()) {
        notas += textoNotaNFe(Q_NF, Q_NFItem);
        ++quantidade;
    }
    // With no invoice read, the text is the heading record with 0, and the returned count lets the
    // caller recognise that case.
    return {registroCabecalhoNFe(quantidade) + notas, quantidade};
}

} // namespace kavro::edoc
