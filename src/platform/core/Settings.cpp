#include "platform/core/Settings.h"

#include <QDir>
#include <QHash>
#include <QMutex>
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

namespace {

QMutex& processMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, QVariant>& processValues()
{
    static QHash<QString, QVariant> values;
    return values;
}

} // namespace

void setProcessSetting(const QString& key, const QVariant& value)
{
    const QMutexLocker lock(&processMutex());
    if (value.isValid())
        processValues().insert(key, value);
    else
        processValues().remove(key);
}

QVariant setting(const QString& key, const QVariant& defaultValue)
{
    {
        const QMutexLocker lock(&processMutex());
        const auto it = processValues().constFind(key);
        if (it != processValues().constEnd())
            return *it;
    }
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
