#pragma once
// The two exports of the "Importação XML" tab: the stored XML of inbound invoices into the fiscal
// books' folder tree (base / CNPJ / yyyy-mm / "NF" + key + ".xml", an existing file never written
// over), and the DANFE/DACTE of checked documents as PDFs through the fiscal components (one
// document: its PDF and a merged copy opened; several: one zip archive named with the date and
// time). A stored key reaches a file name only when it is an access key of 44 digits.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// kavro::Error naming the key when it is not 44 digits.
void exigeChaveDeArquivo(const QString& chave);

// base + "/" + cgc + "/" + yyyy-mm of the entry date (the platform's separator).
QString pastaExportacaoXml(const QString& base, const QString& cgc, const QDate& dataEntrada);

// Writes the XML (column DOWNLOAD) of every checked row ("CHECK" 1) of the list into its folder,
// every missing level made; then clears every row's check. Answers the files written. A key that is
// not an access key stops the export with its error (the files before it stay).
QStringList exportarXmlNotas(db::Query& notas, const QString& base, const QString& cgc);

struct PedidoDanfe {
    double codigoEmpresa = 0;
    int autorizados = 0;         // checked rows in situation "AUTORIZADA": decides PDF or archive
    QStringList chaves;          // every checked row's key
    QString pasta;               // the chosen folder
    QDateTime agora = QDateTime::currentDateTime();
    std::function<bool(const QString&)> abreArquivo;   // the desktop's opener
};

struct ResultadoDanfe {
    QStringList pdfs;            // the PDFs written (in the chosen or the temporary folder)
    QString arquivoZip;          // several documents
    QString copiaUnida;          // one document: the merged copy that was opened
};

// The DANFE template: ARQUIVO_RTM of the company's fiscal-document parameters, else the component's
// template folder + "Danfe/retrato.rtm".
QString modeloDanfe(double codigoEmpresa, const QString& diretorioTemplates);

// Writes the documents of the keys from their stored XML; the IN-list 25 holds the keys meanwhile and
// is empty afterwards. An error of one document stops with " Falha ao obter a DANFE/DACTE da
// NFe/CTe!" + a line break + its message; what was written before stays.
ResultadoDanfe exportarDanfeDacte(const PedidoDanfe& pedido);

} // namespace kavro::inbound
