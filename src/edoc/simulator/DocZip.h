#pragma once
// The packing of a distributed document: the XML text in UTF-8, gzip, then Base64 (the docZip text).
#include <QByteArray>
#include <QString>

namespace kavro::edoc::simulador {

QString compactaDocZip(const QString& xml);
// The XML of a docZip text; kavro::Error when the text is not Base64 of gzip data.
QString descompactaDocZip(const QString& docZip);

QByteArray gzip(const QByteArray& dados);
QByteArray gunzip(const QByteArray& dados);

} // namespace kavro::edoc::simulador
