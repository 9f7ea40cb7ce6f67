#pragma once
// A dot-matrix job as a report-layer document, for the preview and for PDF: each cell is 1/cpi inch
// wide and 1/lpi inch high, in a monospaced font; bold, italic, underlined, expanded and condensed
// texts are drawn as such. The paper is the page's size (columns by lines), made larger where
// texts fall beyond it.
#include "platform/dotmatrix/DotMatrixJob.h"
#include "platform/report/Document.h"

namespace kavro::dotmatrix {

report::Document toDocument(const DotMatrixJob& job, const QString& title = QStringLiteral("Impressão matricial"));

} // namespace kavro::dotmatrix
