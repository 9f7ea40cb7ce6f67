/*
 * Builds fiscal XML documents and their access keys as plain strings, with no database or network
 * behind them. A test makes a key first and passes it to a document builder, which writes it both
 * in the Id attribute, after its prefix, and in the protocol block. The builders copy what they
 * receive and check nothing, so a key and a document agree on number, emitter and date only if the
 * caller gives both the same values.
 */
#pragma once
// Small NF-e and CT-e documents of our own for the tests of the "Importação XML" tab: access keys
// with their check digit, and processed documents whose addressee, taker and parties the test picks.
#include "core/U_Utilitarios_Digitos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::test {

// A key of model `modelo` for the emitter, number and code given, with its check digit.
inline QString chaveValida(const QString& emitente, int numero, const QString& modelo = QStringLiteral("55"), int codigo = 1)
{
    // The first 43 digits: 6 fixed, 14 of emitter, 2 of model, 3 of series, 9 of number, 1 fixed
    // and 8 of code. Number 321 becomes 000000321. Padding never shortens, so an emitter of
    // another length or a number above nine digits gives a key of the wrong size.
    const QString base = QStringLiteral("352605") + emitente + modelo + QStringLiteral("001")
                       + QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1")
                       + QString::number(codigo).rightJustified(8, QLatin1Char('0'));
    // The check digit is worked out over the 43 digits before it and makes the key 44 long; it has
    // to come last, once they are all in place.
    return base + core::calculaDigitoModulo11(base, 9, false);
}

// `numero` fills nNF only and is not read from the key, so a test that compares the two passes the
// same number to both functions. The issue date is fixed at 2 May 2026, which fits the 2605 in the
// keys of chaveValida.
inline QString nfeTeste(const QString& chave, const QString& destinatario, const QString& emitente = QStringLiteral("22333444000181"),
                        int numero = 321, const QString& versao = QStringLiteral("4.00"))
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%5\"><NFe><infNFe Id=\"NFe%1\" versao=\"%5\">"
               "<ide><serie>1</serie><nNF>%4</nNF><dhEmi>2026-05-02T10:15:30-03:00</dhEmi></ide>"
               "<emit><CNPJ>%3</CNPJ><xNome>FORNECEDOR DO MS</xNome></emit>"
               "<dest><CNPJ>%2</CNPJ><xNome>PLANTA</xNome></dest>"
               "<total><ICMSTot><vNF>1500.75</vNF></ICMSTot></total></infNFe></NFe>"
               "<protNFe versao=\"%5\"><infProt><chNFe>%1</chNFe><nProt>135260000000001</nProt><cStat>100</cStat>"
               "</infProt></protNFe></nfeProc>")
        .arg(chave, destinatario, emitente, QString::number(numero), versao);
}

// The parties of a CT-e; toma3 absent when `toma` is empty.
struct PartesCTe {
    // Without a value the whole toma3 group is left out, whereas an empty string still writes the
    // group with an empty toma. The four parties have different CNPJs, so a test can tell which
    // one was picked as taker.
    std::optional<QString> toma = QStringLiteral("3");
    QString rem = QStringLiteral("90000000000101");
    QString exped = QStringLiteral("90000000000202");
    QString receb = QStringLiteral("90000000000303");
    QString dest = QStringLiteral("90000000000404");
};

// The document is put together from two templates with the parties in between, and each numbers
// its own markers: %2 is the taker group in the first and the version in the second. Series 2 and
// number 4567 are fixed, whatever the key says.
inline QString cteTeste(const QString& chave, const PartesCTe& p, const QString& versao = QStringLiteral("3.00"))
{
    const QString toma = p.toma ? QStringLiteral("<toma3><toma>%1</toma></toma3>").arg(*p.toma) : QString();
    // The tag is used for both the opening and the closing element, so one template serves all
    // four parties.
    auto parte = [](const char* tag, const QString& cnpj) {
        return QStringLiteral("<%1><CNPJ>%2</CNPJ><xNome>PARTE</xNome></%1>").arg(QLatin1String(tag), cnpj);
    };
    return QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%3\"><CTe><infCte Id=\"CTe%1\" versao=\"%3\">"
                          "<ide><serie>2</serie><nCT>4567</nCT><dhEmi>2026-05-03T08:00:00-04:00</dhEmi>%2</ide>"
                          "<emit><CNPJ>33444555000181</CNPJ><xNome>TRANSPORTES SIMPLES</xNome></emit>")
               .arg(chave, toma, versao)
         + parte("rem", p.rem) + parte("exped", p.exped) + parte("receb", p.receb) + parte("dest", p.dest)
         + QStringLiteral("<vPrest><vTPrest>350.10</vTPrest></vPrest></infCte></CTe>"
                          "<protCTe versao=\"%2\"><infProt><chCTe>%1</chCTe><nProt>335260000000456</nProt><cStat>100</cStat>"
                          "</infProt></protCTe></cteProc>")
               .arg(chave, versao);
}

// A freight CT-e of the carrier 33444555000181 (supplier 103) to company 1, ICMS 90 without tax, taker the
// addressee; `referenciadas` become its infDoc/infNFe keys.
inline QString cteFrete(const QString& chave, const QDate& emissao, int numero, const QString& versao = QStringLiteral("3.00"),
                        const QStringList& referenciadas = {})
{
    // One infNFe per key, in the order given. The infDoc wrapper is added only when there is at
    // least one, so a CT-e without references carries no empty group.
    QString docs;
    for (const QString& k : referenciadas)
        docs += QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(k);
    if (!docs.isEmpty())
        docs = QStringLiteral("<infDoc>") + docs + QStringLiteral("</infDoc>");
    // The date, the number and the key are filled in independently. For a consistent document the
    // key comes from chaveCteDoMes with the same date and number; the emitter and series 1 written
    // here match the ones fixed there.
    return QStringLiteral(
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%4\"><CTe><infCte Id=\"CTe%1\" versao=\"%4\">"
               "<ide><cUF>35</cUF><CFOP>5353</CFOP><natOp>PRESTACAO DE SERVICO</natOp><mod>57</mod><serie>1</serie><nCT>%3</nCT>"
               "<dhEmi>%2T08:00:00-03:00</dhEmi><tpCTe>0</tpCTe><cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni><UFIni>SP</UFIni><cMunFim>3550308</cMunFim><xMunFim>SAO PAULO</xMunFim><UFFim>SP</UFFim><toma3><toma>3</toma></toma3></ide>"
               "<emit><CNPJ>33444555000181</CNPJ><xNome>TRANSPORTES SIMPLES</xNome><enderEmit><UF>SP</UF></enderEmit></emit>"
               "<rem><CNPJ>90000000000101</CNPJ><xNome>REMETENTE</xNome></rem>"
               "<dest><CNPJ>11222333000181</CNPJ><xNome>PLANTA UM</xNome></dest>"
               "<vPrest><vTPrest>350.10</vTPrest><vRec>350.10</vRec></vPrest>"
               "<imp><ICMS><ICMS90><CST>90</CST><vBC>0.00</vBC><pICMS>0.00</pICMS><vICMS>0.00</vICMS></ICMS90></ICMS></imp>"
               "<infCTeNorm><infCarga><vCarga>1000.00</vCarga><proPred>CARNE</proPred></infCarga>%5</infCTeNorm>"
               "</infCte></CTe><protCTe versao=\"%4\"><infProt><chCTe>%1</chCTe><nProt>335260000000456</nProt><cStat>100</cStat>"
               "</infProt></protCTe></cteProc>")
        .arg(chave, emissao.toString(QStringLiteral("yyyy-MM-dd")), QString::number(numero), versao, docs);
}

// The carrier's CT-e key of the month of `emissao`, series 1, number `numero`, with its check digit.
inline QString chaveCteDoMes(const QDate& emissao, int numero)
{
    // For May 2026 and number 7 the pieces are 35, 2605, the fixed run of emitter, model 57 and
    // series 001, then 000000007 and 100000001: 43 digits, and the check digit makes 44. Only year
    // and month enter the key, so two dates in one month with the same number give the same key.
    const QString base = QStringLiteral("35") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("3344455500018157001")
                       + QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("100000001");
    return base + core::calculaDigitoModulo11(base, 9, false);
}

} // namespace kavro::test
