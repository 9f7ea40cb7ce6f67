/*
 * Sends addresses and files to the desktop through one replaceable service. A single pointer holds
 * the installed service; while it is null, a system service built on first use answers. The
 * recording service fills lists instead, and its scoped form swaps the pointer for its lifetime.
 */
#include "platform/ui/Desktop.h"

#include <QDesktopServices>
#include <QProcess>

namespace kavro::ui {

namespace {
DesktopService* servicoDesktop = nullptr;
}

DesktopService::~DesktopService() = default;

DesktopService& desktop()
{
    static SystemDesktopService sistema;
    return servicoDesktop ? *servicoDesktop : sistema;
}

void setDesktopService(DesktopService* service) { servicoDesktop = service; }

bool SystemDesktopService::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool SystemDesktopService::printFile(const QString& path, const QString& printer)
{
    QStringList args;
    if (!printer.isEmpty())
        args << QStringLiteral("-d") << printer;
    // "--" ends the options, so a path that begins with "-" is still taken as a file.
    args << QStringLiteral("--") << path;
    // "lp" only queues the job: it ends at once, and its exit code says whether a printer took it.
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    // Blocks the calling thread, for up to 30 seconds once lp has started.
    if (!lp.waitForStarted() || !lp.waitForFinished(30000)) {
        // Killed and waited for, so the QProcess is not destroyed while its program runs.
        lp.kill();
        lp.waitForFinished();
        return false;
    }
    return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

bool RecordingDesktopService::openUrl(const QUrl& url)
{
    opened.push_back(url);
    return true;
}

bool RecordingDesktopService::printFile(const QString& path, const QString& printer)
{
    if (!printerReached)
        return false;
    // Both lists grow together, so the same index gives a file and its printer.
    printed << path;
    printers << printer;
    return true;
}

DesktopService* installedDesktopService() { return servicoDesktop; }

// Remembers the service in force before replacing it; nested scopes must end in reverse order.
ScopedRecordingDesktop::ScopedRecordingDesktop() : previous_(servicoDesktop) { setDesktopService(this); }

ScopedRecordingDesktop::~ScopedRecordingDesktop() { setDesktopService(previous_); }

} // namespace kavro::ui
