#pragma once
// Merge of PDF files into one file of the library's private temporary folder (buscarPastaTemporaria).
#include <QString>
#include <QStringList>

namespace kavro::core {

// The pages of arquivos, in list order, written to the temporary folder + nomeArquivo; caminho receives
// that path after the merge. A file of that name left by an earlier run is removed first, so an empty
// list leaves no file at the path. A file that cannot be read or written raises kavro::Error.
void unePdfs(const QStringList& arquivos, const QString& nomeArquivo, QString& caminho);
QString unePdfs(const QStringList& arquivos, const QString& nomeArquivo);

// Number of pages of a PDF file (kavro::Error when it cannot be read).
int contaPaginasPdf(const QString& arquivo);

} // namespace kavro::core
