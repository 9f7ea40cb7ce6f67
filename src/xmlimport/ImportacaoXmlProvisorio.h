#pragma once
// The stand-in of the supplier XML import forms, until the import subsystem builds them: it reads the
// document's parties, totals and key, and its save creates a minimal inbound invoice (the header only:
// no items, taxes, titles or mapping) from the XML in one transaction. While vImportacaoMultiCTe is set
// its refusals are raised, never shown.
#include "xmlimport/IImportacaoXml.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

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

struct NotaImportada {
    double codigoEmpresa = 0;
    double codigoFornecedor = 0;   // 0: found by the emitter's CNPJ
    double categoria = 0;
    QDate dataEntrada;
};

// Creates the invoice header in one transaction and answers its key. Refusals raise kavro::Error with
// the message: the category, the supplier not registered, the key already imported for the company.
double criaNotaEntradaMinima(const DadosDocumentoXml& documento, const NotaImportada& nota);

// The save of an import form until the import's own: criaNotaEntradaMinima, its refusal raised while
// vImportacaoMultiCTe is set, otherwise shown and followed by the silent abort. `prepara` reads the
// form (its failures are handled the same way).
void gravaImportacaoMinima(const std::function<std::pair<DadosDocumentoXml, NotaImportada>()>& prepara);

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> criaImportacaoV3Provisoria(QWidget* parent);
std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> criaImportacaoV2Provisoria(QWidget* parent);

// Points the import forms' factories at the stand-in.
void registraImportacaoXmlProvisoria();

} // namespace kavro::xmlimport
