/*
 * Looks a setting up first among the values set for this process, then in an INI file in the style
 * of QSettings, and last takes the caller's default. The file is held as its raw lines, each
 * classed as section, key or other, so a write changes the lines of one key and carries the others
 * over byte for byte. Readers share a cached copy that is checked against the file's stat data.
 * Writers hold the file mutex and a lock file, read the file afresh, replace it and drop the
 * cache.
 */
#include "platform/core/Settings.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcKavroSettings, "kavro.settings", QtInfoMsg)

namespace kavro {

QString settingsFilePath()
{
    // Read at each call, so a changed variable takes effect at the next access; the cache notices
    // the new path.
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

// ---- the file, line by line ----

bool keyCharacter(QChar c)
{
    const ushort u = c.unicode();
    // ASCII ranges only, so an accented letter counts as a character to escape.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
}

// A section's or key's name as QSettings writes it: "/" as "\", other characters as %XX or %UXXXX.
QByteArray escapedKey(const QString& key)
{
    // "é" becomes "%E9" and "€" becomes "%U20AC". A real backslash is written "%5C", which keeps
    // it apart from the one that stands for "/".
    QByteArray out;
    for (const QChar c : key) {
        if (c == u'/')
            out += '\\';
        else if (keyCharacter(c))
            out += char(c.unicode());
        else if (c.unicode() <= 0xFF)
            out += '%' + QByteArray::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

QString unescapedKey(const QByteArray& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            out += u'/';
        } else if (c == '%' && i + 1 < raw.size()) {
            const bool wide = raw[i + 1] == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype start = i + (wide ? 2 : 1);
            bool ok = false;
            const uint code = raw.mid(start, digits).toUInt(&ok, 16);
            // mid() returns fewer characters near the end, so a final "%4" would still parse as 4;
            // the length check refuses it and the text stays "%4".
            if (ok && start + digits <= raw.size()) {
                out += QChar(char16_t(code));
                i = start + digits - 1;
            } else {
                out += u'%';
            }
        } else {
            // the rest of a UTF-8 sequence is decoded with it
            qsizetype j = i;
            while (j < raw.size() && raw[j] != '\\' && raw[j] != '%')
                ++j;
            out += QString::fromUtf8(raw.mid(i, j - i));
            i = j - 1;
        }
    }
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmedBlanks(const QByteArray& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

// Between quotes: the escapes QSettings writes.
QString unquoted(const QByteArray& inner)
{
    // Gathers UTF-8 bytes and decodes them once at the end, because a multi-byte character passes
    // through this loop in pieces.
    QByteArray out;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // A backslash with nothing after it is kept as text.
        if (c != '\\' || i + 1 == inner.size()) {
            out += c;
            continue;
        }
        const char e = inner[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x': {
            qsizetype j = i + 1;
            // Takes at most four hex digits: in "\x0041B" the B is ordinary text and the result is
            // "AB".
            while (j < inner.size() && j < i + 5 && std::isxdigit(static_cast<unsigned char>(inner[j])))
                ++j;
            if (j == i + 1) {
                out += "\\x";
            } else {
                out += QString(QChar(char16_t(inner.mid(i + 1, j - i - 1).toUInt(nullptr, 16)))).toUtf8();
                i = j - 1;
            }
            break;
        }
        case '\\':
        case '"': out += e; break;
        default:
            out += '\\';
            out += e;
        }
    }
    return QString::fromUtf8(out);
}

// Outside quotes the value is as typed, but for the two escapes QSettings writes there.
QString rawValue(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Other backslashes stay, so C:\temp and C:\\temp both read as C:\temp.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            ++i;
        out += text[i];
    }
    return QString::fromUtf8(out);
}

bool quotedValue(const QByteArray& v)
{
    if (v.size() < 2 || !v.startsWith('"') || !v.endsWith('"'))
        return false;
    // An odd run of backslashes escapes the last quote, which then closes nothing: "a\" is taken
    // as raw text, "a\\" as a quoted value.
    qsizetype backslashes = 0;
    for (qsizetype i = v.size() - 2; i > 0 && v[i] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 0;
}

QString valueOf(const QByteArray& text)
{
    // Trimming comes before the test for quotes, so blanks around the quotes go and blanks between
    // them stay.
    const QByteArray v = trimmedBlanks(text);
    return quotedValue(v) ? unquoted(v.mid(1, v.size() - 2)) : rawValue(v);
}

QByteArray writtenValue(const QString& value)
{
    // Quotes are needed where the raw form would read back differently: a leading quote would look
    // like a quoted value, outer blanks would be trimmed, and a line break would split the line. A
    // quote in the middle, as in a"b, can stay bare.
    bool quote = value.startsWith(u'"') || value.startsWith(u' ') || value.startsWith(u'\t') || value.endsWith(u' ')
                 || value.endsWith(u'\t');
    for (const QChar c : value)
        quote = quote || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F;
    if (!quote)
        return value.toUtf8();
    QByteArray out = "\"";
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += "\\x" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
            else
                out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

// Only bytes is written back to the file; the other fields record what parsing found in it. Code
// that changes bytes must leave valueStart pointing at the first byte of the value.
struct Line {
    QByteArray bytes;            // as in the file, without its "\n"
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QString section;             // the section it belongs to ("": the root)
    QString key;                 // a key line: the whole key
    qsizetype valueStart = 0;    // a key line: where its value begins
};

QString sectionName(const QByteArray& raw)
{
    // Plain [General] stands for the root, so its key x is looked up as "x". This spelling names a
    // real group, whose key is "General/x".
    if (raw == "%General")   // a group of that name, as QSettings writes it
        return QStringLiteral("General");
    const QString name = unescapedKey(raw);
    return name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString() : name;
}

struct IniFile {
    std::vector<Line> lines;
    bool endsWithNewline = true;

    // A missing file gives no lines, from which set() can build the first section and key.
    static IniFile read(const QString& path)
    {
        IniFile f;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return f;
        const QByteArray all = file.readAll();
        f.endsWithNewline = all.isEmpty() || all.endsWith('\n');
        QList<QByteArray> raw = all.split('\n');
        // Splitting "a\n" yields "a" and an empty piece that is no line; endsWithNewline remembers
        // the break for bytes().
        if (all.endsWith('\n') || all.isEmpty())
            raw.removeLast();
        QString section;
        for (const QByteArray& bytes : raw) {
            Line l;
            l.bytes = bytes;
            QByteArray text = bytes.endsWith('\r') ? bytes.chopped(1) : bytes;
            const QByteArray t = trimmedBlanks(text);
            if (t.startsWith('[') && t.contains(']')) {
                // The name runs to the last bracket and what follows is ignored: "[Printer] ;
                // main" gives "Printer".
                section = sectionName(t.mid(1, t.lastIndexOf(']') - 1));
                l.kind = Line::Kind::Section;
            } else if (!t.isEmpty() && t[0] != ';' && t[0] != '#' && t.contains('=')) {
                // The first "=" divides, so "a=b=c" has the value "b=c". The position is counted
                // in the untrimmed text and therefore also holds for bytes.
                const qsizetype eq = text.indexOf('=');
                const QString name = unescapedKey(trimmedBlanks(text.left(eq)));
                if (!name.isEmpty()) {
                    l.kind = Line::Kind::Key;
                    l.key = section.isEmpty() ? name : section + u'/' + name;
                    l.valueStart = eq + 1;
                    while (l.valueStart < text.size() && blank(text[l.valueStart]))
                        ++l.valueStart;
                }
            }
            l.section = section;
            f.lines.push_back(std::move(l));
        }
        return f;
    }

    std::optional<qsizetype> find(const QString& key) const
    {
        // Searches from the end, so the last of several equal keys counts, for reading as well as
        // for set().
        for (qsizetype i = qsizetype(lines.size()) - 1; i >= 0; --i)
            if (lines[i].kind == Line::Kind::Key && lines[i].key == key)
                return i;
        return std::nullopt;
    }

    QString value(qsizetype i) const
    {
        const Line& l = lines[i];
        QByteArray text = l.bytes.endsWith('\r') ? l.bytes.chopped(1) : l.bytes;
        return valueOf(text.mid(l.valueStart));
    }

    QByteArray lineEnding() const
    {
        return !lines.empty() && lines.front().bytes.endsWith('\r') ? QByteArray("\r") : QByteArray();
    }

    void set(const QString& key, const QString& value)
    {
        if (const auto i = find(key)) {
            Line& l = lines[*i];
            const bool cr = l.bytes.endsWith('\r');
            // Keeps the key's spelling, the blanks around "=" and the carriage return: "size = 10"
            // set to 12 becomes "size = 12".
            l.bytes = l.bytes.left(l.valueStart) + writtenValue(value) + (cr ? "\r" : "");
            return;
        }
        // Only the first slash separates the section: "a/b/c" goes under [a] as "b\c", which reads
        // back as the same key.
        const qsizetype slash = key.indexOf(u'/');
        const QString section = slash < 0 ? QString() : key.left(slash);
        const QString name = slash < 0 ? key : key.mid(slash + 1);
        Line l;
        l.kind = Line::Kind::Key;
        l.section = section;
        l.key = key;
        l.bytes = escapedKey(name) + '=';
        l.valueStart = l.bytes.size();
        l.bytes += writtenValue(value) + lineEnding();
        // after the last key of its section; a root key before the first section
        qsizetype at = -1;
        // The last match wins, so the new key lands right after it and above comments or blank
        // lines that close the section. A header without keys counts as a match too.
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
            if (lines[i].section == section && (lines[i].kind == Line::Kind::Key || lines[i].kind == Line::Kind::Section))
                at = i + 1;
        // A root key placed below a section header would belong to that section, hence the place
        // before the first one.
        if (at < 0 && section.isEmpty()) {
            at = 0;
            while (at < qsizetype(lines.size()) && lines[at].kind != Line::Kind::Section)
                ++at;
        }
        if (at >= 0) {
            lines.insert(lines.begin() + at, std::move(l));
            return;
        }
        // A blank line separates the new section, unless the file is empty or already ends in one.
        if (!lines.empty() && !trimmedBlanks(lines.back().bytes.endsWith('\r') ? lines.back().bytes.chopped(1) : lines.back().bytes).isEmpty())
            lines.push_back({lineEnding(), Line::Kind::Other, {}, {}, 0});
        QByteArray header = escapedKey(section);
        if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            header.prepend('%');
        lines.push_back({'[' + header + ']' + lineEnding(), Line::Kind::Section, section, {}, 0});
        lines.push_back(std::move(l));
        endsWithNewline = true;
    }

    void remove(const QString& key)
    {
        // Takes out all duplicates; otherwise find() would bring up an earlier value after the
        // removal. The section header stays even when it has no keys left.
        std::erase_if(lines, [&](const Line& l) { return l.kind == Line::Kind::Key && l.key == key; });
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += lines[i].bytes;
            // A file that came without a final line break is written without one, unless set()
            // appended a section.
            if (i + 1 < lines.size() || endsWithNewline)
                out += '\n';
        }
        return out;
    }
};

QMutex& fileMutex()
{
    static QMutex m;
    return m;
}

// The file as last read, kept while it is the same file unchanged (inode, size, modification to the
// nanosecond); callers hold fileMutex.
struct ReadFile {
    QString path;
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    IniFile file;
};

ReadFile& lastRead()
{
    static ReadFile r;
    return r;
}

const IniFile& currentFile(const QString& path)
{
    // Taken before the file is read: if another process replaces the file in between, the stored
    // stamp is the older one and the next call reads again.
    struct stat st{};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    ReadFile& r = lastRead();
    // A missing file is remembered as well, so repeated lookups without a file cost one stat()
    // each.
    const bool same = r.path == path && r.exists == exists
                      && (!exists
                          || (r.inode == st.st_ino && r.size == st.st_size && r.modified.tv_sec == st.st_mtim.tv_sec
                              && r.modified.tv_nsec == st.st_mtim.tv_nsec));
    if (!same) {
        r.path = path;
        r.exists = exists;
        r.inode = exists ? st.st_ino : 0;
        r.size = exists ? st.st_size : 0;
        r.modified = exists ? st.st_mtim : timespec{};
        r.file = exists ? IniFile::read(path) : IniFile{};
    }
    // The reference points into the shared cache, and another thread may overwrite it once the
    // caller releases the mutex.
    return r.file;
}

QString textOf(const QVariant& value)
{
    // QVariant::toString() gives an empty text for a list of several strings; joined, "a" and "b"
    // are stored as a,b.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

} // namespace

void setProcessSetting(const QString& key, const QVariant& value)
{
    const QMutexLocker lock(&processMutex());
    // An invalid value lifts the override, and the file's value shows again.
    if (value.isValid())
        processValues().insert(key, value);
    else
        processValues().remove(key);
}

QVariant setting(const QString& key, const QVariant& defaultValue)
{
    {
        // Released at the end of this block, before the file mutex is taken, so the two are not
        // held together. A stored invalid value cannot occur here, since setProcessSetting()
        // removes the key instead.
        const QMutexLocker lock(&processMutex());
        const auto it = processValues().constFind(key);
        if (it != processValues().constEnd())
            return *it;
    }
    const QMutexLocker lock(&fileMutex());
    const IniFile& f = currentFile(settingsFilePath());
    // Values from the file come back as strings, while process values keep the type they were set
    // with.
    if (const auto i = f.find(key))
        return f.value(*i);
    return defaultValue;
}

QStringList settingChildKeys(const QString& group)
{
    // Accepts "net" and "net/" alike. With that prefix "net/a" yields "a", while "net/a/b" is left
    // out as deeper; a repeated key is listed once. Process values are not included.
    const QString prefix = group.endsWith(u'/') ? group : group + u'/';
    const QMutexLocker lock(&fileMutex());
    const IniFile& f = currentFile(settingsFilePath());
    QStringList keys;
    for (const Line& l : f.lines)
        if (l.kind == Line::Kind::Key && l.key.startsWith(prefix) && !l.key.mid(prefix.size()).contains(u'/')
            && !keys.contains(l.key.mid(prefix.size())))
            keys << l.key.mid(prefix.size());
    return keys;
}

void setSetting(const QString& key, const QVariant& value)
{
    const QString path = settingsFilePath();
    const auto failed = [&] {
        return Error(QStringLiteral("Não foi possível gravar a configuração \"%1\" no arquivo %2.").arg(key, path));
    };
    // A slash at either end would leave the section or the key name empty, and a line without a
    // name is not recognised as a key by read().
    if (key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/'))
        throw failed();
    // Must come before the lock, because the lock file is created in the same directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QMutexLocker lock(&fileMutex());
    // another process writing the same file waits for this one
    QLockFile other(path + QStringLiteral(".lock"));
    // A lock older than ten seconds counts as stale, so one left behind by a crash does not block
    // writing for good.
    other.setStaleLockTime(10000);
    if (!other.tryLock(10000))
        throw failed();
    // Reads the disk under the lock and not the cache, so that keys another process has just
    // written are carried over.
    IniFile f = IniFile::read(path);
    if (value.isValid())
        f.set(key, textOf(value));
    else
        f.remove(key);
    const bool existed = QFileInfo::exists(path);
    // Noted before the replacement, because afterwards the path names the newly written file.
    const QFile::Permissions permissions = existed ? QFile::permissions(path) : (QFile::ReadOwner | QFile::WriteOwner);
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    // Dropped before the write, so the next reader goes to the disk even if the write fails
    // halfway.
    lastRead() = {};
    if (!out.open(QIODevice::WriteOnly) || out.write(f.bytes()) < 0 || !out.commit())
        throw failed();
    // secrets live here: a new file is the owner's alone, an existing one keeps its permissions
    QFile::setPermissions(path, permissions);
}

int timeoutSetting(const QString& key, int defaultMs, int unitMs)
{
    const QVariant v = setting(key);
    // An absent setting is normal and takes the default without a warning.
    if (!v.isValid())
        return defaultMs;
    bool ok = false;
    const double n = v.toString().trimmed().toDouble(&ok);
    // The number may have decimals: "2.5" with unitMs 1000 gives 2500 ms. A decimal comma does not
    // parse and leads to the default.
    const double ms = n * unitMs;
    if (ok && std::isfinite(ms) && ms >= 1 && ms <= kMaxTimeoutMs)
        return int(std::lround(ms));
    // The value is cut to 40 characters to keep the log line short.
    qCWarning(lcKavroSettings).noquote() << QStringLiteral(
        "A configuração %1 = \"%2\" não é um tempo limite válido (número positivo até %3 ms): vale o padrão de %4 ms.")
                                                .arg(key, v.toString().left(40))
                                                .arg(kMaxTimeoutMs)
                                                .arg(defaultMs);
    return defaultMs;
}

} // namespace kavro
