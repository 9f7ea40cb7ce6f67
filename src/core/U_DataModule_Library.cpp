/*
 * Prepares each database session opened through Database1 and loads interface texts from an ini
 * file. The constructor installs the after-connect handler and reads the texts, so a connect() on
 * Database1 runs preparaSessao. The translation folder is shared by all modules and must be set
 * before one is constructed to affect its loading.
 */
#include "core/U_DataModule_Library.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace kavro::core {

// The constructor does not assign this pointer, so it stays null until other code sets it.
TDataModule_Library* DataModule_Library = nullptr;

namespace {
// A local static is created at first use, so it does not depend on the initialization order of
// other globals.
QString& translationFolder()
{
    static QString folder;
    return folder;
}

struct IniSection {
    QString name;
    QHash<QString, QString> values;
};

// Sections in the order the file defines them.
std::vector<IniSection> readIniSections(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    std::vector<IniSection> sections;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        const int eq = line.indexOf('=');
        // Lines without a key and lines before the first section are dropped. The first equals
        // sign splits the line, and a repeated key keeps its last value.
        if (eq > 0 && !sections.empty())
            sections.back().values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}
} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner)
{
    setObjectName("DataModule_Library");
    Database1.afterConnect = [this](TDatabase& d) { Database1AfterConnect(d); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

const QStringList& TDataModule_Library::languages()
{
    static const QStringList l{"Portuguese", "Spanish", "English"};
    return l;
}

void TDataModule_Library::setActiveLanguage(int language)
{
    // Out of range falls back to 1: with three languages, 4 selects Portuguese.
    activeLanguage_ = (language >= 1 && language <= int(languages().size())) ? language : 1;
}

void TDataModule_Library::setTranslationFolder(const QString& folder) { translationFolder() = folder; }

QString TDataModule_Library::localizedText(const QString& id, const QString& fallback) const
{
    return localizerActive_ ? localizerTexts_.value(id, fallback) : fallback;
}

void TDataModule_Library::DataModuleCreate()
{
    const QString folder = translationFolder().isEmpty() ? QCoreApplication::applicationDirPath() : translationFolder();
    // A missing file just leaves the localizer inactive, but one that exists and cannot be opened
    // raises an error out of the constructor.
    const QString path = folder + "/traducaodevexpress.ini";
    if (!QFileInfo::exists(path))
        return;
    const std::vector<IniSection> sections = readIniSections(path);
    if (sections.empty())
        return;
    // With two or more sections the second is taken; a file with a single section uses that one.
    const IniSection& chosen = sections.size() > 1 ? sections[1] : sections.back();
    localizerLanguage_ = chosen.name;
    localizerTexts_ = chosen.values;
    localizerActive_ = true;
}

void TDataModule_Library::Database1AfterConnect(TDatabase& sender) { preparaSessao(sender); }

void TDataModule_Library::preparaSessao(TDatabase& sender)
{
    const db::Database& d = sender.handle();
    // The database role: on PostgreSQL a role switch when the role exists; the role's password is a
    // setting that never enters a statement text (PostgreSQL roles have none of their own).
    const QString role = setting("database/role", QStringLiteral("KAVRO_USER")).toString();
    if (d.backend() == db::Backend::PostgreSQL) {
        // SET ROLE takes an identifier, which cannot be a bound parameter, so the name is checked
        // before it joins the statement: "KAVRO-USER" is refused.
        static const QRegularExpression ident("^[A-Za-z_][A-Za-z0-9_]*$");
        if (!ident.match(role).hasMatch())
            throw Error(QStringLiteral("Nome de papel do banco de dados inválido nas configurações."));
        QSqlQuery q(d.qt());
        q.prepare("SELECT 1 FROM pg_roles WHERE rolname = ?");
        // PostgreSQL folds unquoted names to lower case, so KAVRO_USER is looked up as kavro_user.
        q.addBindValue(role.toLower());
        // When the role is absent or the lookup fails, the session goes on with its current role.
        if (q.exec() && q.next())
            d.execNative("SET ROLE " + role.toLower());
    }

    db::Query q(d);
    q.sql() << "BEGIN KAVRO.SET_NLS_PARAMETERS; END;";
    q.execSql();
    // The SQL is a list that << appends to; without clearing, the first block would run again with
    // the second.
    q.sql().clear();
    q.sql() << "BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;";
    bool ok = false;
    // Read by the default locale's number rules. An absent or unreadable value leaves ok false and
    // selects company 1.
    double empresa = QLocale().toDouble(sender.paramValue("DEFAULT COMPANY").trimmed(), &ok);
    if (!ok)
        empresa = 1;
    q.paramByName("empresa").setAsFloat(empresa);
    q.execSql();
}

// Changes the company of the current session only. The "DEFAULT COMPANY" parameter is untouched,
// so a later connect() starts from that one again.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(Database1.handle());
    q.sql() << "BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;";
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSql();
}

} // namespace kavro::core
