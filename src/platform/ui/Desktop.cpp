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

bool SystemDesktopService::printFile(const QString& path)
{
    return QProcess::startDetached(QStringLiteral("lp"), {path});
}

bool RecordingDesktopService::openUrl(const QUrl& url)
{
    opened.push_back(url);
    return true;
}

bool RecordingDesktopService::printFile(const QString& path)
{
    printed << path;
    return true;
}

ScopedRecordingDesktop::ScopedRecordingDesktop() { setDesktopService(this); }

ScopedRecordingDesktop::~ScopedRecordingDesktop() { setDesktopService(nullptr); }

} // namespace kavro::ui
