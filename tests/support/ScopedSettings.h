#pragma once
// Points the installation's settings file at a fresh file of a temporary folder for the lifetime of the
// object, so that a test may set values without touching the user's settings.
#include "platform/core/Settings.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace kavro::test {

class ScopedSettings {
public:
    ScopedSettings() : had_(qEnvironmentVariableIsSet("KAVRO_SETTINGS")), previous_(qgetenv("KAVRO_SETTINGS"))
    {
        qputenv("KAVRO_SETTINGS", dir_.filePath(QStringLiteral("kavro.ini")).toUtf8());
    }
    ~ScopedSettings()
    {
        if (had_)
            qputenv("KAVRO_SETTINGS", previous_);
        else
            qunsetenv("KAVRO_SETTINGS");
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    void set(const QString& key, const QVariant& value) { setSetting(key, value); }

private:
    QTemporaryDir dir_;
    bool had_;
    QByteArray previous_;
};

} // namespace kavro::test
