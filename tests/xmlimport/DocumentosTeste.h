/*
 * Builds whole XML documents as text by putting replaceable fragments into fixed templates, one
 * NF-e and one CT-e. A test takes a parts struct with working defaults, overwrites the fragments
 * it cares about and passes it to the matching builder, which fills the numbered places in one
 * pass. The builders keep no state, so each call returns an independent string. They do not check
 * or balance anything: totals, items and tax figures stay as written in the template whatever is
 * replaced.
 */
#pragma once
// Small supplier documents of our own for the import's tests: an authorised NF-e 4.00 and CT-e 3.00
// whose parts a test replaces (duplicates, volumes, protocol, references).
#include <QString>

namespace kavro::test {

inline const QString kChaveNFeTeste = QStringLiteral("35240311222333000181550010000001231000001235");
inline const QString kChaveCTeTeste = QStringLiteral("35240311222333000181570010000000451000000459");

struct PartesNFe {
    QString emitente = QStringLiteral("<CNPJ>11222333000181</CNPJ>");
    QString dhEmi = QStringLiteral("<dhEmi>2024-03-05T10:00:00-03:00</dhEmi>");
    QString vNF = QStringLiteral("1000.00");
    QString cobr;
    QString transp = QStringLiteral("<transp><modFrete>0</modFrete></transp>");
    // The %1 is filled with the key by nfeTeste, so a test that changes only chave keeps Id and
    // chNFe equal. A replacement without %1 is used as it stands, for instance one with a key of
    // its own.
    QString protocolo = QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><dhRecbto>2024-03-05T10:05:00-03:00</dhRecbto>"
                                       "<nProt>135240000000123</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
    QString extra;   // after the protocol (events)
    QString chave = kChaveNFeTeste;
};

inline QString nfeTeste(const PartesNFe& p = {})
{
    // The multi-argument arg replaces %1 to %8 in a single pass and does not look inside the
    // inserted texts. A %1 within the protocol would therefore survive into the document, which is
    // why the protocol receives its key in a call of its own first.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\">"
               "<ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>123</nNF>%2</ide>"
               "<emit>%3<xNome>Frigorífico Exemplo</xNome></emit><dest><CNPJ>44555666000199</CNPJ></dest>"
               "<det nItem=\"1\"><prod><cProd>A1</cProd><xProd>Sal grosso</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>10</qCom>"
               "<vUnCom>100.00</vUnCom><vProd>1000.00</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1000.00</vBC>"
               "<pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00></ICMS></imposto></det>"
               "<total><ICMSTot><vBC>1000.00</vBC><vICMS>120.00</vICMS><vST>0.00</vST><vProd>1000.00</vProd><vFrete>0.00</vFrete>"
               "<vDesc>0.00</vDesc><vIPI>0.00</vIPI><vOutro>0.00</vOutro><vNF>%4</vNF></ICMSTot></total>"
               "%5%6</infNFe></NFe>%7%8</nfeProc>")
        .arg(p.chave, p.dhEmi, p.emitente, p.vNF, p.transp, p.cobr, p.protocolo.contains(QLatin1String("%1")) ? QString(p.protocolo).arg(p.chave) : p.protocolo, p.extra);
}

struct PartesCTe {
    // Only the Id attribute follows this field; chCTe takes chave, so the two can be made to
    // disagree.
    QString id;                      // empty: "CTe" + the key
    QString vTPrest = QStringLiteral("100.01");
    QString cobr;
    QString infDoc;
    QString complemento;             // an infCteComp element in place of infCTeNorm
    QString cStat = QStringLiteral("100");
    QString chave = kChaveCTeTeste;
};

inline QString cteTeste(const PartesCTe& p = {})
{
    // With a complemento the whole infCTeNorm is dropped, and infDoc and cobr with it: setting
    // them together with complemento has no effect.
    const QString norm = p.complemento.isEmpty()
                             ? QStringLiteral("<infCTeNorm><infCarga><vCarga>5000.00</vCarga></infCarga><infDoc>%1</infDoc>%2</infCTeNorm>").arg(p.infDoc, p.cobr)
                             : p.complemento;
    // %2 stands twice, so vTPrest and vRec move together. The FRETE component stays at 90.00 and
    // does not follow.
    return QStringLiteral(
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte Id=\"%1\" versao=\"3.00\">"
               "<ide><cUF>35</cUF><CFOP>5353</CFOP><mod>57</mod><serie>1</serie><nCT>45</nCT><dhEmi>2024-03-05T08:30:00-03:00</dhEmi>"
               "<cMunIni>3550308</cMunIni><UFIni>SP</UFIni><cMunFim>5002704</cMunFim><UFFim>MS</UFFim><toma3><toma>3</toma></toma3></ide>"
               "<emit><CNPJ>33444555000181</CNPJ><xNome>Transportes Rodomar</xNome></emit><dest><CNPJ>44555666000199</CNPJ></dest>"
               "<vPrest><vTPrest>%2</vTPrest><vRec>%2</vRec><Comp><xNome>FRETE</xNome><vComp>90.00</vComp></Comp></vPrest>"
               "<imp><ICMS><ICMS00><CST>00</CST><vBC>100.01</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS></imp>"
               "%3</infCte></CTe><protCTe versao=\"3.00\"><infProt><chCTe>%4</chCTe><nProt>135240000000045</nProt><cStat>%5</cStat>"
               "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
        .arg(p.id.isEmpty() ? QStringLiteral("CTe") + p.chave : p.id, p.vTPrest, norm, p.chave, p.cStat);
}

} // namespace kavro::test
