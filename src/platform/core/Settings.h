#pragma once
// The installation's settings file (INI), in the host's configuration folder:
// $KAVRO_SETTINGS when set, otherwise <config>/kavro/kavro.ini. Secrets kept there are never logged.
#include <QString>
#include <QVariant>

namespace kavro {

QString settingsFilePath();
QVariant setting(const QString& key, const QVariant& defaultValue = {});
void setSetting(const QString& key, const QVariant& value);

} // namespace kavro
