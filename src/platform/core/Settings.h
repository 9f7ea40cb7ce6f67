#pragma once
// The installation's settings file (INI), in the host's configuration folder:
// $KAVRO_SETTINGS when set, otherwise <config>/kavro/kavro.ini. Secrets kept there are never logged.
#include <QString>
#include <QVariant>

namespace kavro {

QString settingsFilePath();
QVariant setting(const QString& key, const QVariant& defaultValue = {});
void setSetting(const QString& key, const QVariant& value);
// A value for this process only, read before the file's (the stand-in host's choices for its own demo
// database); an invalid QVariant removes it.
void setProcessSetting(const QString& key, const QVariant& value);

} // namespace kavro
