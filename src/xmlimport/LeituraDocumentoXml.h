#pragma once
// The reading of a supplier's NF-e or CT-e (processed or bare document) that the import stand-in
// takes: parties, totals and key. Plain code on the XML DOM.
#include <QDate>
#include <QString>

namespace kavro::xmlimport {

// What the stand-in reads of a supplier's NF-e or CT-e (processed or bare document).
struct DadosDocumentoXml {
    bool cte = false;
    QString chave;                 // 44 digits
    QString modelo;                // ide/mod
    QString numero;
    QString serie;
    QDate dataEmissao;
    QString cnpjEmitente;          // CNPJ, else CPF
    QString cnpjDestinatario;
    double valorTotal = 0;
    double totalProdutos = 0;
    double descontos = 0;
    double despesasAcessorias = 0;
    double frete = 0;
    double valorIpi = 0;
    double substituicaoIcms = 0;
};

// Reads the document; an NF-e for "NFE", a CT-e for any other species. kavro::xml::XmlError for a text
// that does not parse, kavro::Error when the document is not of that species.
DadosDocumentoXml leDocumentoXml(const QString& xml, const QString& especie);

} // namespace kavro::xmlimport
