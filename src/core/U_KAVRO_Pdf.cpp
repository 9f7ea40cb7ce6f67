/*
 * Merges PDF files page by page into one file in the temporary folder, and counts the pages of a
 * single file. Both paths open their sources through the same helper and turn library exceptions
 * into kavro::Error with a Portuguese message.
 */
#include "core/U_KAVRO_Pdf.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

// Only std::shared_ptr in the qpdf interface, no PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace kavro::core {

namespace {

std::unique_ptr<QPDF> abrePdf(const QString& arquivo)
{
    auto pdf = std::make_unique<QPDF>();
    // Keeps qpdf from printing warnings about damage it can recover from; real failures still
    // throw.
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(arquivo).constData());
    return pdf;
}

} // namespace

void unePdfs(const QStringList& arquivos, const QString& nomeArquivo, QString& caminho)
{
    const QString pasta = buscarPastaTemporaria();
    if (pasta.isEmpty())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária."));
    // The name is appended directly, so the folder path has to end with its separator.
    const QString destino = pasta + nomeArquivo;
    if (QFile::exists(destino) && !QFile::remove(destino))
        throw Error(QStringLiteral("Não foi possível substituir o arquivo %1.").arg(destino));
    if (arquivos.isEmpty()) {
        caminho = destino;
        return;
    }

    try {
        QPDF resultado;
        resultado.emptyPDF();
        QPDFPageDocumentHelper paginasResultado(resultado);
        // The sources must live until the result is written: their pages are copied on write.
        std::vector<std::unique_ptr<QPDF>> origens;
        for (const QString& arquivo : arquivos) {
            origens.push_back(abrePdf(arquivo));
            for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*origens.back()).getAllPages())
                paginasResultado.addPage(pagina, false);
        }
        // Writing comes after every page is added, while the source documents are still alive in
        // origens.
        QPDFWriter escritor(resultado, QFile::encodeName(destino).constData());
        escritor.write();
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the writer and closed its file, so a partly written
        // result can be deleted here.
        QFile::remove(destino);
        throw Error(QStringLiteral("Não foi possível unir os arquivos PDF: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // Set only on success: after an exception the caller's variable keeps its former value.
    caminho = destino;
}

QString unePdfs(const QStringList& arquivos, const QString& nomeArquivo)
{
    QString caminho;
    unePdfs(arquivos, nomeArquivo, caminho);
    return caminho;
}

int contaPaginasPdf(const QString& arquivo)
{
    try {
        // The temporary document lives until the end of this full expression, long enough for its
        // pages to be counted.
        return int(QPDFPageDocumentHelper(*abrePdf(arquivo)).getAllPages().size());
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Não foi possível ler o arquivo PDF %1: %2")
                        .arg(arquivo, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace kavro::core
