/*
 * Decides where a dot-matrix job goes and sends it there as ESC/P bytes, text or PDF. For each
 * job, send() asks target() for a queue or a path, converts the job to the configured format and
 * hands it to lp or to a file. An OutputChannel keeps the pages of its earlier PDF jobs, so jobs
 * meant for one PDF must go through the same channel.
 */
#include "platform/dotmatrix/DotMatrixOutput.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/dotmatrix/DotMatrixPdf.h"
#include "platform/dotmatrix/EscP.h"
#include "platform/dotmatrix/TextPages.h"
#include "platform/report/Renderer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace kavro::dotmatrix {

bool DotMatrixOutput::parseFormat(const QString& text, OutputFormat& format)
{
    const QString t = text.trimmed().toLower();
    // An empty setting means ESC/P. Unknown text returns false and leaves `format` as it was.
    if (t.isEmpty() || t == u"escp")
        format = OutputFormat::EscP;
    else if (t == u"text")
        format = OutputFormat::TextPages;
    else if (t == u"pdf")
        format = OutputFormat::Pdf;
    else
        return false;
    return true;
}

DotMatrixOutput DotMatrixOutput::fromSettings()
{
    DotMatrixOutput o;
    o.queue = setting(QStringLiteral("dotmatrix/queue")).toString().trimmed();
    o.path = setting(QStringLiteral("dotmatrix/path")).toString().trimmed();
    o.codePage = setting(QStringLiteral("dotmatrix/codepage")).toString().trimmed();
    const QString format = setting(QStringLiteral("dotmatrix/format")).toString();
    if (!parseFormat(format, o.format))
        throw Error(QStringLiteral("Formato \"%1\" da impressora matricial desconhecido (dotmatrix/format: escp, text ou pdf).")
                        .arg(format));
    return o;
}

void DotMatrixOutput::target(bool spooler, QString& queueOut, QString& pathOut) const
{
    queueOut.clear();
    pathOut.clear();
    const QString q = queue.trimmed(), p = path.trimmed();
    if (format != OutputFormat::EscP) {
        pathOut = p;
        return;
    }
    // With queue Q and path P, a job goes to Q with the spooler and to P without it. If just one
    // is filled in, it is used either way; with neither, both results stay empty and send()
    // refuses the job.
    if ((spooler && !q.isEmpty()) || p.isEmpty())
        queueOut = q;
    else
        pathOut = p;
}

void sendToQueue(const QString& queue, const QByteArray& bytes)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty())
        throw Error(QStringLiteral("A fila \"%1\" precisa do CUPS, que não está instalado (comando lp não encontrado).").arg(queue));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The raw option keeps CUPS from filtering the data, so the printer's control codes arrive as
    // written.
    p.start(lp, {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!p.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível enviar à fila \"%1\": %2").arg(queue, p.errorString()));
    p.write(bytes);
    // lp reads its input until end of file; with the channel open it would wait until the timeout
    // below.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        throw Error(QStringLiteral("A fila \"%1\" não respondeu.").arg(queue));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("A fila \"%1\" recusou a impressão: %2")
                        .arg(queue, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

void appendToPath(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Appending keeps earlier jobs in the file. flush() makes a failure to write buffered data
    // show here; at close it would go unnoticed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("Não foi possível gravar em \"%1\": %2").arg(path, f.errorString()));
}

OutputChannel::OutputChannel(DotMatrixOutput output) : output_(std::move(output)) {}
OutputChannel::~OutputChannel() = default;

void OutputChannel::send(const DotMatrixJob& job)
{
    QString queue, path;
    output_.target(job.settings.spooler, queue, path);
    if (queue.isEmpty() && path.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora matricial configurada (fila, dispositivo ou arquivo)."));
    switch (output_.format) {
    case OutputFormat::EscP: {
        const QByteArray bytes = toEscP(job, output_.codePage);
        if (!queue.isEmpty())
            sendToQueue(queue, bytes);
        else
            appendToPath(path, bytes);
        break;
    }
    case OutputFormat::TextPages:
        appendToPath(path, toTextPages(job).toUtf8());
        break;
    case OutputFormat::Pdf: {
        if (!pdfPages_)
            pdfPages_ = std::make_unique<report::Document>();
        // The file is written from all the pages so far. The kept pages are replaced only after
        // writePdf returns, so a job whose writing throws is not carried into the next one.
        report::Document all = *pdfPages_;
        all.append(toDocument(job));
        report::writePdf(all, path);
        *pdfPages_ = std::move(all);
        break;
    }
    }
}

} // namespace kavro::dotmatrix
