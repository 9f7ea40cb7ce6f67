#pragma once
// OpenDocument text files (ODT) as the document models keep them: a zip archive whose first entry,
// "mimetype", is stored uncompressed and names the kind; the text lives in content.xml (headers and
// footers in styles.xml).
//
// Merging replaces placeholders "<<NAME>>" by values. A word processor often splits what the user
// typed in one go over several text runs (a spell-check mark, a change of format in the middle), so a
// placeholder is looked for in the text of each paragraph as the reader sees it, across its runs;
// the value takes the place of the placeholder in the run where it starts, and the rest of the
// placeholder leaves the runs that follow. Values are written as text, so "&", "<" and accents come
// out as typed.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace kavro::office {

struct ZipEntry {
    QString name;
    QByteArray data;
};

// Every entry of a zip archive, in the archive's order. kavro::Error when the bytes are no archive.
std::vector<ZipEntry> readArchive(const QByteArray& bytes);
// A zip archive of the entries in the order given; an entry named "mimetype" is stored uncompressed,
// every other one compressed. Folder entries (names ending in "/") are kept as folders.
QByteArray writeArchive(const std::vector<ZipEntry>& entries);

// Whether the bytes are an OpenDocument text or text template.
bool isOdt(const QByteArray& bytes);

// Values by placeholder name, in upper case. Placeholders are matched whatever their case.
using MergeValues = QHash<QString, QString>;

// The ODT with its placeholders replaced in content.xml and styles.xml; placeholders without a value
// stay as they are. kavro::Error when the bytes are not an ODT or one of its parts is not XML.
QByteArray mergeOdt(const QByteArray& odt, const MergeValues& values);
// The same over one XML part.
QByteArray mergeOdtXml(const QByteArray& xml, const MergeValues& values);

} // namespace kavro::office
