#pragma once
// The office run of a document model: its document, an ODT (a file of another format is converted by
// LibreOffice first), written into a folder of its own inside the library's private temporary folder
// and merged once per row of each top-level data query ("<<COLUMN>>" takes the row's value of
// COLUMN), one list of documents over all those queries; one unmerged copy when the model has no data
// query. The documents are then shown with the desktop's program or handed to the printer through the
// office program (platform/office/OfficeSuite.h), each hand-over on its own, so that one that fails
// is reported and the others still print.
#include "printing/ModeloDocumento.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::printing {

class ComponentesModelo;

// Writes the documents of a run under `nomeArquivo` (cleaned: nomeArquivoDocumento; with several
// documents "<name>_1.odt", "<name>_2.odt", ...). With `detalhesPorLinha` the detail queries follow
// each row of their master. Returns the documents' paths; none when a top-level query has no rows.
// kavro::Error when the document cannot be read, converted or written.
QStringList geraDocumentos(const Modelo& modelo, ComponentesModelo& componentes, const QString& nomeArquivo,
                           bool detalhesPorLinha);

// Opens each document with the desktop's program; the documents that could not be opened.
QStringList visualizaDocumentos(const QStringList& documentos);

// Hands each document to the printer, `copias` copies; one line per document that failed
// ("name: reason").
QStringList imprimeDocumentos(const QStringList& documentos, const QString& impressora, int copias);

// The message listing what failed; empty for no failure.
QString mensagemFalhas(const QStringList& falhas, bool impressao);

} // namespace kavro::printing
