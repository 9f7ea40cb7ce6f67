#pragma once
// A CT-e of layout 1.04 of our own for the first generation's tests: the payer group, the sender's
// documents and the billing group replaceable.
#include "DocumentosTeste.h"

namespace kavro::test {

struct PartesCTe104 {
    QString tomador = QStringLiteral("<toma03><toma>3</toma></toma03>");   // the company, its recipient, pays
    QString remetente = QStringLiteral("<rem><CNPJ>55666777000122</CNPJ><xNome>Remetente</xNome></rem>");
    QString partes;        // exped, receb, after the sender
    QString componentes = QStringLiteral("<Comp><xNome>FRETE</xNome><vComp>100.01</vComp></Comp>");
    QString cobr;
};

inline QString cte104Teste(const PartesCTe104& p = {})
{
    return QStringLiteral(
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.04\"><CTe><infCte Id=\"CTe%1\" versao=\"1.04\">"
               "<ide><cUF>35</cUF><CFOP>5353</CFOP><mod>57</mod><serie>1</serie><nCT>45</nCT><dhEmi>2024-03-05T08:30:00</dhEmi>"
               "<cMunIni>3550308</cMunIni><cMunFim>5002704</cMunFim>%2</ide>"
               "<emit><CNPJ>33444555000181</CNPJ><xNome>Transportes Rodomar</xNome></emit>%3%4"
               "<dest><CNPJ>44555666000199</CNPJ></dest>"
               "<vPrest><vTPrest>100.01</vTPrest><vRec>100.01</vRec>%5</vPrest>"
               "<imp><ICMS><ICMS00><CST>00</CST><vBC>100.01</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS></imp>"
               "<infCTeNorm><infCarga><vCarga>5000.00</vCarga></infCarga>%6</infCTeNorm>"
               "</infCte></CTe><protCTe versao=\"1.04\"><infProt><chCTe>%1</chCTe><nProt>135240000000045</nProt><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
        .arg(kChaveCTeTeste, p.tomador, p.remetente, p.partes, p.componentes, p.cobr);
}

} // namespace kavro::test
