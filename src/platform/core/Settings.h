#pragma once
// The installation's settings file (INI), in the host's configuration folder:
// $KAVRO_SETTINGS when set, otherwise <config>/kavro/kavro.ini. Secrets kept there are never logged.
//
// The file is read and written here only, by a reader of our own:
// - "[section]" lines open a section; "key=value" lines inside it are the key "section/key"
//   ("[General]" or no section: the key alone). Lines starting with ";" or "#" are comments.
// - A value is everything after the first "=" up to the end of the line, blanks around it dropped:
//   ",", ";", "#", "=" and quotes are part of it. Only "\\" and "\"" are escapes (a backslash, a quote).
// - A value between double quotes ("...") keeps its blanks and reads the escapes \\ \" \n \r \t \xHHHH;
//   this is how a value with blanks at its ends, or one that starts with a quote, is written.
// - Keys as QSettings writes them: "%XX" for other characters than letters, digits, "_", "-" and "." and
//   "\" for "/" inside a section's key.
// A write changes only the line of its key (a new key goes at the end of its section): every other line,
// comments included, stays byte for byte.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro {

QString settingsFilePath();
QVariant setting(const QString& key, const QVariant& defaultValue = {});
// Writes one key (an invalid QVariant removes it); raises Error when the file cannot be written.
void setSetting(const QString& key, const QVariant& value);
// The names of the keys right under a group ("printers/HP/forms"), in the file's order.
QStringList settingChildKeys(const QString& group);
// A value for this process only, read before the file's (the stand-in host's choices for its own demo
// database); an invalid QVariant removes it.
void setProcessSetting(const QString& key, const QVariant& value);

// The longest time-out a setting may give: one hour.
inline constexpr int kMaxTimeoutMs = 3600 * 1000;
// A time-out in milliseconds from a setting counted in `unitMs` milliseconds (1000: seconds). Unset: the
// default. A value that is not a positive number of at most kMaxTimeoutMs falls back to the default with
// a warning in the log: no setting removes the bound.
int timeoutSetting(const QString& key, int defaultMs, int unitMs = 1);

} // namespace kavro
