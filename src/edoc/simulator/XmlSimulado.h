#pragma once
// The documents of the simulated emission in the published layouts' shape (NFe, CTe, MDFe with their
// identification, issuer, recipient and total where the kind has them), their signature, the
// processed document (nfeProc, cteProc, mdfeProc) and the reading of a sent XML back.
#include "edoc/simulator/LoteTx2.h"

#include <QString>
#include <vector>

namespace kavro::edoc::simulador {

struct TipoSimulado {
    const char* documento;       // NFe, CTe, MDFe
    const char* inf;             // infNFe, infCte, infMDFe
    const char* prefixo;         // of the Id: NFe, CTe, MDFe
    const char* ns;
    const char* versao;
    const char* numero;          // nNF, nCT, nMDF
    const char* lote;            // enviNFe, enviCTe, enviMDFe
    const char* proc;            // nfeProc, cteProc, mdfeProc
    const char* prot;            // protNFe, protCTe, protMDFe
    const char* chave;           // chNFe, chCTe, chMDFe
    const char* sufixoArquivo;   // "-nfe.xml", "-cte.xml", "-mdfe.xml"
};
const TipoSimulado& tipoNFe();
const TipoSimulado& tipoCTe();
const TipoSimulado& tipoMDFe();

// verAplic of the simulator's replies.
QString verAplicSimulador();
// "<nome>valor</nome>", the value escaped.
QString tagXml(const char* nome, const QString& valor);

// The unsigned document; `modelo` "55", "65", "57" or "58", `tpAmb` "1" or "2".
QString xmlDocumento(const TipoSimulado& tipo, const DocumentoTx2& d, const QString& modelo, const QString& cnpjEmitente,
                     const QString& tpAmb);
// The documents of one conversion: a single CT-e or MDF-e alone, otherwise the kind's batch element.
QString xmlLote(const TipoSimulado& tipo, const QStringList& documentos, const QString& idLote, bool sempreLote);
// Each document's inf element followed by a Signature of its digest and the signer's CNPJ.
QString assinaXml(const TipoSimulado& tipo, const QString& xml, const QString& cnpjAssinante);

struct DocumentoXml {
    QString chave, numero, serie, dataEmissao, cnpjDestinatario, nomeDestinatario, valorTotal;
    QString xml;                 // the document element
    bool assinado = false;
};
// The documents of a sent text, in order. kavro::xml::XmlError when it does not parse.
std::vector<DocumentoXml> leDocumentosXml(const TipoSimulado& tipo, const QString& xml);

// The processed document: the document followed by its protocol.
QString xmlProcessado(const TipoSimulado& tipo, const QString& documento, const QString& protocolo);
// The protocol element (protNFe ... with infProt).
QString xmlProtocolo(const TipoSimulado& tipo, const QString& tpAmb, const QString& chave, const QString& dhRecbto,
                     const QString& nProt, const QString& cStat, const QString& xMotivo);

} // namespace kavro::edoc::simulador
