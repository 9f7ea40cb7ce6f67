#pragma once
// Small helpers of the report tests: looking into laid-out pages and into PDF text.
#include "platform/report/Document.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::report::test {

std::vector<const TextItem*> textItems(const Page& page);
const TextItem* findText(const Page& page, const QString& text);
int countStartingWith(const Page& page, const QString& prefix);

// The pages of a PDF as `pdftotext -layout` reads them; empty when the tool is missing.
QStringList pdfPages(const QByteArray& pdf);
bool havePdfTools();
// `pdfinfo` of a PDF file: the value of one of its lines ("Pages", "Page size", "Title").
QString pdfInfo(const QString& file, const QString& key);

// The first page of a PDF file rasterized by `pdftoppm`; null when the tool is missing.
QImage rasterizePdfPage(const QString& file, int dpi);

// Where tests leave files worth looking at.
QString outputDir();

} // namespace kavro::report::test
