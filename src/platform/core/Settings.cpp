#include "platform/core/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kavro {

QString settingsFilePath()
{
    const QString env = qEnvironmentVariable("KAVRO_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/kavro/kavro.ini";
}

QVariant setting(const QString& key, const QVariant& defaultValue)
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void setSetting(const QString& key, const QVariant& value)
{
    const QString path = settingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, value);
}

} // namespace kavro
