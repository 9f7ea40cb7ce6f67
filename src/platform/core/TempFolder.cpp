/*
 * Keeps a single temporary folder for the whole process in a mutex-guarded pointer. A request
 * returns its path and makes the folder first when there is none or it has vanished from the disk;
 * the release gives it up.
 */
#include "platform/core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace kavro {
namespace {

std::mutex g_mutex;
std::unique_ptr<QTemporaryDir> g_pasta;

} // namespace

QString buscarPastaTemporaria()
{
    std::lock_guard lock(g_mutex);
    if (!g_pasta || !g_pasta->isValid() || !QDir(g_pasta->path()).exists()) {
        // QTemporaryDir creates the folder with owner-only permissions (mkdtemp).
        auto pasta = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("kavro-XXXXXX")));
        if (!pasta->isValid())
            return {};
        QFile::setPermissions(pasta->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        g_pasta = std::move(pasta);
    }
    return QDir::toNativeSeparators(g_pasta->path()) + QDir::separator();
}

void liberaPastaTemporaria()
{
    // Declared outside the locked block, so the recursive removal runs after the mutex is free and
    // a long deletion holds up no other thread.
    std::unique_ptr<QTemporaryDir> pasta;
    {
        std::lock_guard lock(g_mutex);
        pasta = std::move(g_pasta);
    }
    // QTemporaryDir removes the folder recursively when it goes.
}

} // namespace kavro
