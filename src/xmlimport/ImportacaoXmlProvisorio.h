#pragma once
// The stand-in of the supplier XML import forms, until the import subsystem builds them: it reads the
// document's parties, totals and key, and its save creates a minimal inbound invoice (the header only:
// no items, taxes, titles or mapping) from the XML in one transaction. While vImportacaoMultiCTe is set
// its refusals are raised, never shown.
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/LeituraDocumentoXml.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace kavro::xmlimport {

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
