#pragma once
// The desktop's shell: addresses and files opened with their associated program, files printed on the
// default printer. One service in force, so that tests record what would have been opened.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace kavro::ui {

class DesktopService {
public:
    virtual ~DesktopService();
    // Opens an address (a web page, a local file) with the program the desktop associates with it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Prints a local file on the printer (the default printer when empty); true only when the print
    // spooler took the job.
    virtual bool printFile(const QString& path, const QString& printer = {}) = 0;
};

// The service in force: the desktop's own unless another one is installed.
DesktopService& desktop();
// Installs a service (not owned); nullptr restores the desktop's own.
void setDesktopService(DesktopService* service);

// QDesktopServices for addresses, the print spooler's "lp" for files.
class SystemDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool printFile(const QString& path, const QString& printer = {}) override;
};

// Test double: records what would be opened and printed, and opens nothing. With `printerReached`
// false no printer takes a file (nothing is recorded as printed).
class RecordingDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool printFile(const QString& path, const QString& printer = {}) override;
    std::vector<QUrl> opened;
    QStringList printed;
    QStringList printers;            // the printer of each printed file
    bool printerReached = true;
};

// Installs a recording service for the lifetime of the object, then restores the one before.
class ScopedRecordingDesktop : public RecordingDesktopService {
public:
    ScopedRecordingDesktop();
    ~ScopedRecordingDesktop() override;

private:
    DesktopService* previous_ = nullptr;
};

// The service installed with setDesktopService (nullptr: the desktop's own).
DesktopService* installedDesktopService();

} // namespace kavro::ui
