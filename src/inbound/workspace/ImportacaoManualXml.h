#pragma once
// "Importar XML manual para base": XML files read from disk become rows of the "Importação XML" list
// (kavro_fis.mde_consultaretorno) with their text stored in kavro_fis.mde_xmlnfe. A processed CT-e
// (root "cteProc") or NF-e (anything else) is read for its key, dates, numbers, total and emitter;
// a file is refused when its key already has an inbound invoice, its taker is not the selected
// company, its XML is already stored, or its key is not a valid access key (44 digits, right check
// digit: the key reaches file names later).
#include "inbound/sefaz/ResultadoImportacao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kavro::db {
class Database;
}

namespace kavro::inbound {

struct DadosXmlManual {
    QString tipo;                // "CTe" or "NFe"
    bool estruturaEncontrada = false;
    QString chave;
    QDateTime emissao;           // dhEmi without its zone
    QString serie;
    QString numero;
    QString valorTotal;          // as written in the XML
    QString cnpjEmitente;
    QString nomeEmitente;
};

// Reads a document's fields (empty when its main node CTe/infCte or NFe/infNFe is missing);
// kavro::xml::XmlError for a text that is not XML.
DadosXmlManual lerDadosXmlManual(const QString& texto);

// The taker's CNPJ: for a CT-e the party toma3/toma names (0 sender, 1 shipper, 2 receiver,
// 3 addressee; the sender without toma3; empty for another value), for an NF-e the addressee.
// Empty when the node is missing or the text is not XML.
QString buscarCnpjTomador(const QString& xml, const QString& tipo);

enum class ResultadoImportacaoManual {
    Importada,               // a new MD-e row with the XML
    ImportadaRetornoDFe,     // the XML stored on the MD-e row the key already had
    PossuiNotaEntrada,
    TomadorDiferente,
    PossuiDownload,
    ChaveInvalida,
};

// One file's text for the company whose CGC is cgcEmpresa; writes its log line. The checks and the
// rows run on "Data_Base" in one unit of work under the hold of the key, the checks again under it:
// a second clerk importing the same file meanwhile is told it "já possui download". Database errors
// pass on, nothing of the file written.
ResultadoImportacaoManual importarXmlManual(const QString& texto, const QString& cgcEmpresa, const ui::Progress& log);
// The same on another connection (a workstation of its own).
ResultadoImportacaoManual importarXmlManual(const db::Database& base, const QString& texto, const QString& cgcEmpresa,
                                            const ui::Progress& log);

// The files in the given order, each read whole; stops at the first that fails to read or to write,
// or whose size passes the bound of a supplier XML (checked before it is read).
void importarArquivosXmlManual(const QStringList& arquivos, const QString& cgcEmpresa, const ui::Progress& log);

// "SELECT <sequence>.nextval": the next key as text; "Erro ao criar a sequence: " + the reason
// otherwise.
QString proximoIdSequence(const QString& sequence);

} // namespace kavro::inbound
