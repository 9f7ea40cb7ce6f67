#pragma once
// Output of a laid-out report: PDF, printer, images, or any painter (a preview widget).
#include "platform/report/Document.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;
class QPainter;
class QPrinter;

namespace kavro::report {

// Paints one page with its top left corner at the painter's origin, `pixelsPerMm` device
// pixels to the millimetre (zoom included).
void paintPage(QPainter& painter, const Page& page, double pixelsPerMm);

// The page as an image on white, `dpi` dots per inch.
QImage renderPage(const Page& page, double dpi = 96);

// Writes the document as PDF. A document without pages writes nothing and answers false;
// a file that cannot be written throws kavro::Error.
bool writePdf(const Document& document, const QString& fileName);
bool writePdf(const Document& document, QIODevice& device);
QByteArray toPdf(const Document& document);      // empty for a document without pages

// While one lives, the heap keeps the PDF engine's page buffers from one document to the next (a run
// that writes many small PDFs); the last one to end gives them back.
class PdfBatchScope {
public:
    PdfBatchScope();
    ~PdfBatchScope();
    PdfBatchScope(const PdfBatchScope&) = delete;
    PdfBatchScope& operator=(const PdfBatchScope&) = delete;
};

// Prints on a configured printer (its page range and copies honoured). Throws kavro::Error when
// the printer cannot start.
void print(const Document& document, QPrinter& printer);

} // namespace kavro::report
