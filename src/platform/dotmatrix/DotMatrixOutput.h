#pragma once
// Where a finished dot-matrix job goes.
//
// ESC/P goes to a CUPS queue (handed to "lp -d QUEUE -o raw", where CUPS is installed) or to a
// device or file path (appended, as a device receives job after job). A job with the spooler on
// (UsaGerenciadorImpr) uses the queue, one with it off the device; when only one of the two is
// configured it serves both. Text pages and PDF go to the path: text pages are appended, the PDF
// is written anew with every job the output received so far.
//
// The settings file holds the installation's output ("dotmatrix/queue", "dotmatrix/path",
// "dotmatrix/format" text|pdf|escp, "dotmatrix/codepage"); the printer's owner may set another.
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QString>
#include <memory>

namespace kavro::report {
struct Document;
}

namespace kavro::dotmatrix {

enum class OutputFormat { EscP, TextPages, Pdf };

struct DotMatrixOutput {
    OutputFormat format = OutputFormat::EscP;
    QString queue;
    QString path;
    QString codePage;           // ESC/P; empty: CP850

    static DotMatrixOutput fromSettings();
    bool operator==(const DotMatrixOutput&) const = default;
    // "escp" (or empty), "text", "pdf", in any case; false for another text.
    static bool parseFormat(const QString& text, OutputFormat& format);
    bool isConfigured() const { return !queue.trimmed().isEmpty() || !path.trimmed().isEmpty(); }
    // What a job of the given spooler setting is sent to: a queue name or a path (the other empty).
    void target(bool spooler, QString& queueOut, QString& pathOut) const;
};

// Sends one job. Throws kavro::Error when nothing is configured, the queue or path cannot take
// it, or CUPS is not installed.
class OutputChannel {
public:
    explicit OutputChannel(DotMatrixOutput output);
    ~OutputChannel();
    const DotMatrixOutput& output() const { return output_; }
    void send(const DotMatrixJob& job);

private:
    DotMatrixOutput output_;
    std::unique_ptr<report::Document> pdfPages_;   // every job sent to a PDF so far
};

// Hands bytes to a CUPS queue as a raw job ("lp -d QUEUE -o raw"); throws when lp is missing or fails.
void sendToQueue(const QString& queue, const QByteArray& bytes);
// Appends bytes to a device or file.
void appendToPath(const QString& path, const QByteArray& bytes);

} // namespace kavro::dotmatrix
