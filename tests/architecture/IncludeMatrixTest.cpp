// Every #include "…" under src/ against the include matrix of docs/architecture.md: a file includes
// its own folder's headers and what its folder's row lists, nothing else. A row with the entry
// "!QtWidgets" includes no header of Qt's widgets module either.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <QTextStream>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QString kSource = QStringLiteral(KAVRO_SOURCE_DIR);
const QString kQtWidgets = QStringLiteral(KAVRO_QT_WIDGETS_DIR);

// A row: the folder of src/ (with its sub-folders that have no row of their own) and what it may
// include besides itself.
using Matrix = std::map<QString, QStringList>;

// The folders a row's name stands for: "inbound/{nota,itens}" is inbound/nota and inbound/itens.
QStringList foldersOf(const QString& name)
{
    const qsizetype open = name.indexOf(QLatin1Char('{'));
    if (open < 0 || !name.endsWith(QLatin1Char('}')))
        return {name};
    QStringList folders;
    for (const QString& part : name.mid(open + 1).chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        folders << name.left(open) + part.trimmed();
    return folders;
}

// The rows between "```include-matrix" and "```"; "#" starts a comment. A folder named on several
// lines has the entries of all of them.
Matrix readMatrix(const QString& markdown, QString* error)
{
    Matrix rows;
    bool inside = false;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n].trimmed();
        if (!inside) {
            inside = line == QLatin1String("```include-matrix");
            continue;
        }
        if (line.startsWith(QLatin1String("```")))
            return rows;
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            *error = QStringLiteral("line %1 of the matrix is not \"folder: entries\": %2").arg(n + 1).arg(lines[n]);
            return {};
        }
        const QStringList entries = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& folder : foldersOf(line.left(colon).trimmed()))
            rows[folder] << entries;
    }
    *error = inside ? QStringLiteral("the include matrix has no closing ```")
                    : QStringLiteral("docs/architecture.md has no ```include-matrix block");
    return {};
}

// The row of a path of src/ (a file or a folder): the longest row folder it lies in; empty for none.
QString rowOf(const Matrix& rows, const QString& path)
{
    QString best;
    for (const auto& [folder, entries] : rows) {
        Q_UNUSED(entries);
        if ((path == folder || path.startsWith(folder + QLatin1Char('/'))) && folder.size() > best.size())
            best = folder;
    }
    return best;
}

// A pattern of the matrix as a regular expression: "**" any text, "*" any text within one folder
// name, "[A-Z]" a class; a plain folder name stands for everything under it.
QRegularExpression patternOf(const QString& entry)
{
    QString rx;
    if (!entry.contains(QLatin1Char('*')) && !entry.contains(QLatin1Char('['))) {
        rx = QRegularExpression::escape(entry);
        if (!entry.endsWith(QLatin1String(".h")))
            rx += QStringLiteral("/.+");
    } else {
        for (qsizetype i = 0; i < entry.size(); ++i) {
            const QChar c = entry[i];
            if (c == QLatin1Char('*') && i + 1 < entry.size() && entry[i + 1] == QLatin1Char('*')) {
                rx += QStringLiteral(".*");
                ++i;
            } else if (c == QLatin1Char('*')) {
                rx += QStringLiteral("[^/]*");
            } else if (c == QLatin1Char('[')) {
                const qsizetype end = entry.indexOf(QLatin1Char(']'), i);
                rx += entry.mid(i, end - i + 1);
                i = end;
            } else {
                rx += QRegularExpression::escape(QString(c));
            }
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

// An entry "!x" refuses what x names, whatever else the row allows; an entry "+x" (an exception)
// allows what x names, whatever the row refuses.
bool allowed(const QStringList& entries, const QString& included)
{
    for (const QString& e : entries)
        if (e.startsWith(QLatin1Char('+')) && patternOf(e.mid(1)).match(included).hasMatch())
            return true;
    bool ok = false;
    for (const QString& e : entries) {
        if (e.startsWith(QLatin1Char('+')))
            continue;
        if (e.startsWith(QLatin1Char('!'))) {
            if (patternOf(e.mid(1)).match(included).hasMatch())
                return false;
        } else if (patternOf(e).match(included).hasMatch()) {
            ok = true;
        }
    }
    return ok;
}

struct Include {
    QString file;   // path under src/
    int line;
    QString target; // as written
};

const QRegularExpression& quotedInclude()
{
    static const QRegularExpression directive(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    return directive;
}
const QRegularExpression& angleInclude()
{
    static const QRegularExpression directive(QStringLiteral(R"re(^\s*#\s*include\s*<([^>]+)>)re"));
    return directive;
}

std::vector<Include> includesUnder(const QString& root, const QRegularExpression& directive = quotedInclude())
{
    std::vector<Include> out;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        int n = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++n;
            const auto m = directive.match(line);
            if (m.hasMatch())
                out.push_back({QDir(root).relativeFilePath(path), n, m.captured(1)});
        }
    }
    return out;
}

// What is wrong with one include, or empty. Generated headers of the folder's Designer files
// ("ui_X.h" beside X.ui) and moc files are the only includes not rooted at src/.
QString check(const Matrix& rows, const QString& src, const Include& inc)
{
    const QString folder = QFileInfo(inc.file).path();
    const QString row = rowOf(rows, folder);
    if (row.isEmpty())
        return QStringLiteral("its folder %1 has no row in the include matrix (docs/architecture.md)").arg(folder);
    if (!inc.target.contains(QLatin1Char('/'))) {
        if (inc.target.endsWith(QLatin1String(".moc")))
            return {};
        if (inc.target.startsWith(QLatin1String("ui_"))
            && QFileInfo::exists(src + QLatin1Char('/') + folder + QLatin1Char('/') + inc.target.mid(3).chopped(2) + QStringLiteral(".ui")))
            return {};
        return QStringLiteral("includes \"%1\": include paths are rooted at src/ (\"folder/File.h\")").arg(inc.target);
    }
    if (!QFileInfo::exists(src + QLatin1Char('/') + inc.target))
        return QStringLiteral("includes \"%1\", which is no file of src/").arg(inc.target);
    const QString targetRow = rowOf(rows, QFileInfo(inc.target).path());
    if (targetRow == row || allowed(rows.at(row), inc.target))
        return {};
    return QStringLiteral("includes \"%1\", which %2 may not include (its row: %3)")
        .arg(inc.target, row, rows.at(row).join(QLatin1Char(' ')));
}

// A case of the checker's own tests: a file, what it includes, whether the row allows it.
struct CasoInclude {
    const char* file;
    const char* target;
    bool ok;
};

void confereInclusoes(const Matrix& rows, const QString& tree, std::initializer_list<CasoInclude> cases)
{
    for (const CasoInclude& c : cases) {
        const QString fault = check(rows, tree, {QString::fromLatin1(c.file), 1, QString::fromLatin1(c.target)});
        EXPECT_EQ(fault.isEmpty(), c.ok) << c.file << " -> " << c.target << ": " << fault.toStdString();
    }
}

Matrix projectMatrix()
{
    QFile doc(kSource + QStringLiteral("/docs/architecture.md"));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString error;
    Matrix rows = readMatrix(QString::fromUtf8(doc.readAll()), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

// Empty files at the given paths below dir (their folders made), for a planted tree.
bool plantaArquivos(const QTemporaryDir& dir, std::initializer_list<const char*> arquivos)
{
    for (const char* f : arquivos) {
        const QString path = dir.filePath(QString::fromLatin1(f));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

TEST(IncludeMatrix, EveryIncludeUnderSrcIsAllowed)
{
    const Matrix rows = projectMatrix();
    ASSERT_FALSE(rows.empty()) << "no include matrix in docs/architecture.md";
    const QString src = kSource + QStringLiteral("/src");
    const std::vector<Include> includes = includesUnder(src);
    ASSERT_GT(includes.size(), 0u);
    QStringList faults;
    for (const Include& inc : includes) {
        const QString fault = check(rows, src, inc);
        if (!fault.isEmpty())
            faults << QStringLiteral("src/%1:%2: %3").arg(inc.file).arg(inc.line).arg(fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The entries that admit headers across folders ("**"): such an entry admits any subsystem's
// interface header. Only the composition root (plugin) takes everything.
QStringList entriesAcrossFolders(const Matrix& rows)
{
    QStringList out;
    for (const auto& [folder, entries] : rows)
        for (const QString& e : entries)
            if (!e.startsWith(QLatin1Char('!')) && e.contains(QLatin1String("**")) && folder != QLatin1String("plugin"))
                out << folder + QStringLiteral(": ") + e;
    return out;
}

TEST(IncludeMatrix, RowsNameTheInterfaceHeadersTheyReach)
{
    QString error;
    const Matrix own = readMatrix(QStringLiteral("```include-matrix\n"
                                                 "a: base **/I[A-Z]*.h !x/**\n"
                                                 "b: base x/IX.h\n"
                                                 "plugin: **\n"
                                                 "```\n"),
                                  &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(entriesAcrossFolders(own), QStringList{QStringLiteral("a: **/I[A-Z]*.h")});
    const Matrix rows = projectMatrix();
    ASSERT_FALSE(rows.empty()) << "no include matrix in docs/architecture.md";
    EXPECT_EQ(entriesAcrossFolders(rows), QStringList());
}

// A header of Qt's widgets module: <QtWidgets>, <QtWidgets/…> or a class header of the module's
// include folder (<QWidget>, <QLineEdit>, …).
bool widgetHeader(const QString& widgetsDir, const QString& included)
{
    if (included == QLatin1String("QtWidgets") || included.startsWith(QLatin1String("QtWidgets/")))
        return true;
    return !included.contains(QLatin1Char('/')) && QFileInfo::exists(widgetsDir + QLatin1Char('/') + included);
}

// The #include <…> of Qt's widgets in the files whose row has "!QtWidgets".
QStringList widgetFaults(const Matrix& rows, const QString& widgetsDir, const std::vector<Include>& angleIncludes)
{
    QStringList faults;
    for (const Include& inc : angleIncludes) {
        const QString row = rowOf(rows, QFileInfo(inc.file).path());
        if (!row.isEmpty() && rows.at(row).contains(QLatin1String("!QtWidgets")) && widgetHeader(widgetsDir, inc.target))
            faults << QStringLiteral("src/%1:%2: includes <%3>, a widget header, which %4 may not include")
                          .arg(inc.file)
                          .arg(inc.line)
                          .arg(inc.target, row);
    }
    return faults;
}

TEST(IncludeMatrix, NoWidgetHeaderWhereTheRowRefusesIt)
{
    const Matrix rows = projectMatrix();
    ASSERT_FALSE(rows.empty()) << "no include matrix in docs/architecture.md";
    ASSERT_TRUE(QFileInfo::exists(kQtWidgets + QStringLiteral("/QWidget"))) << "no Qt widgets headers in " << kQtWidgets.toStdString();
    const QStringList faults = widgetFaults(rows, kQtWidgets, includesUnder(kSource + QStringLiteral("/src"), angleInclude()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// One line for several rooms, a room on several lines, an exception to a refusal.
TEST(IncludeMatrix, RowsOfSeveralFoldersAndExceptions)
{
    QString error;
    const Matrix rows = readMatrix(QStringLiteral("```include-matrix\n"
                                                  "base:\n"
                                                  "app: base\n"
                                                  "rules/a: base\n"
                                                  "rules/b: base **/I[A-Z]*.h\n"
                                                  "rules/{a, b}: !app !QtWidgets   # both rule rooms\n"
                                                  "rules/b: +app/IApp.h            # the one exception\n"
                                                  "```\n"),
                                   &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(QStringLiteral("rules/a")), (QStringList{"base", "!app", "!QtWidgets"}));
    EXPECT_EQ(rows.at(QStringLiteral("rules/b")), (QStringList{"base", "**/I[A-Z]*.h", "!app", "!QtWidgets", "+app/IApp.h"}));

    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(plantaArquivos(tree, {"base/B.h", "app/IApp.h", "app/IOutra.h", "app/Form.h"}));
    confereInclusoes(rows, tree.path(), {
        {"rules/a/R.cpp", "base/B.h", true},
        {"rules/b/R.cpp", "base/B.h", true},
        {"rules/a/R.cpp", "app/IApp.h", false},
        {"rules/b/R.cpp", "app/IOutra.h", false},   // an interface header, refused by the shared line
        {"rules/b/R.cpp", "app/IApp.h", true},      // the exception
        {"rules/b/R.cpp", "app/Form.h", false},
        {"app/F.cpp", "base/B.h", true},
    });
}

TEST(IncludeMatrix, WidgetHeaderFoundOnATreeOfItsOwn)
{
    QString error;
    const Matrix rows = readMatrix(QStringLiteral("```include-matrix\nbase:\nrule: base !QtWidgets\napp: base rule\n```\n"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QTemporaryDir widgets;
    ASSERT_TRUE(widgets.isValid());
    ASSERT_TRUE(plantaArquivos(widgets, {"QWidget", "QLineEdit"}));
    const CasoInclude cases[] = {
        {"rule/R.cpp", "QString", true},
        {"rule/R.cpp", "QLineEdit", false},
        {"rule/sub/S.h", "QWidget", false},          // a sub-folder of the row
        {"rule/R.cpp", "QtWidgets", false},
        {"rule/R.cpp", "QtWidgets/QComboBox", false},
        {"rule/R.cpp", "QtCore/QString", true},
        {"app/F.cpp", "QLineEdit", true},             // a row without the refusal
    };
    for (const auto& c : cases) {
        const QStringList faults = widgetFaults(rows, widgets.path(), {{QString::fromLatin1(c.file), 3, QString::fromLatin1(c.target)}});
        EXPECT_EQ(faults.isEmpty(), c.ok) << c.file << " <" << c.target << ">: " << faults.join(QLatin1Char(' ')).toStdString();
    }
}

// The first chain of a graph that comes back to where it started ("a -> b -> a"), or empty.
QString firstCycle(std::map<QString, QStringList>& edges)
{
    enum class Mark { None, Open, Done };
    std::map<QString, Mark> marks;
    QStringList path;
    std::function<QString(const QString&)> visit = [&](const QString& node) -> QString {
        marks[node] = Mark::Open;
        path << node;
        for (const QString& next : edges[node]) {
            if (marks[next] == Mark::Open)
                return (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            if (marks[next] == Mark::None) {
                const QString cycle = visit(next);
                if (!cycle.isEmpty())
                    return cycle;
            }
        }
        path.removeLast();
        marks[node] = Mark::Done;
        return {};
    };
    for (const auto& [node, targets] : edges) {
        Q_UNUSED(targets);
        if (marks[node] == Mark::None) {
            const QString cycle = visit(node);
            if (!cycle.isEmpty())
                return cycle;
        }
    }
    return {};
}

// The first chain of includes under src/ that comes back to where it started ("a.h -> b.h -> a.h"),
// or empty: a header never reaches itself through the headers it includes.
QString includeCycle(const QString& src, const std::vector<Include>& includes)
{
    std::map<QString, QStringList> edges;
    for (const Include& inc : includes)
        if (inc.target.contains(QLatin1Char('/')) && QFileInfo::exists(src + QLatin1Char('/') + inc.target))
            edges[inc.file] << inc.target;
    return firstCycle(edges);
}

TEST(IncludeMatrix, NoIncludeCycleUnderSrc)
{
    const QString src = kSource + QStringLiteral("/src");
    const QString cycle = includeCycle(src, includesUnder(src));
    EXPECT_TRUE(cycle.isEmpty()) << cycle.toStdString();
}

// The first chain of rooms (rows of the matrix) that comes back to where it started through the
// includes under src/, or empty. Interface headers (I<Name>.h) are left out: a room reaches another's
// interface and the other fills it through a factory, which is no dependency between the two.
QString roomCycle(const Matrix& rows, const std::vector<Include>& includes)
{
    static const QRegularExpression interfaceHeader(QStringLiteral(R"re((^|/)I[A-Z][^/]*\.h$)re"));
    std::map<QString, QStringList> edges;
    for (const Include& inc : includes) {
        if (!inc.target.contains(QLatin1Char('/')) || interfaceHeader.match(inc.target).hasMatch())
            continue;
        const QString from = rowOf(rows, QFileInfo(inc.file).path());
        const QString to = rowOf(rows, QFileInfo(inc.target).path());
        if (!from.isEmpty() && !to.isEmpty() && from != to && !edges[from].contains(to))
            edges[from] << to;
    }
    return firstCycle(edges);
}

TEST(IncludeMatrix, NoIncludeCycleBetweenRooms)
{
    const Matrix rows = projectMatrix();
    ASSERT_FALSE(rows.empty()) << "no include matrix in docs/architecture.md";
    const QString src = kSource + QStringLiteral("/src");
    const QString cycle = roomCycle(rows, includesUnder(src));
    EXPECT_TRUE(cycle.isEmpty()) << cycle.toStdString();
}

TEST(IncludeMatrix, RoomCycleFoundOnRowsOfTheirOwn)
{
    QString error;
    const Matrix rows = readMatrix(QStringLiteral("```include-matrix\nlow:\nhigh: low\nhigh/sub: high low\n```\n"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::vector<Include> includes{{QStringLiteral("high/sub/S.cpp"), 1, QStringLiteral("high/H.h")},
                                  {QStringLiteral("high/H.cpp"), 1, QStringLiteral("low/L.h")},
                                  {QStringLiteral("low/L.cpp"), 1, QStringLiteral("high/IHigh.h")}};
    EXPECT_EQ(roomCycle(rows, includes), QString()); // an interface header is no dependency
    includes.push_back({QStringLiteral("low/L.cpp"), 2, QStringLiteral("high/sub/S.h")});
    EXPECT_EQ(roomCycle(rows, includes), QStringLiteral("high -> low -> high/sub -> high"));
}

TEST(IncludeMatrix, CycleFoundOnATreeOfItsOwn)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(plantaArquivos(tree, {"a/A.h", "a/B.h", "a/C.h"}));
    std::vector<Include> includes{{QStringLiteral("a/A.h"), 1, QStringLiteral("a/B.h")},
                                  {QStringLiteral("a/B.h"), 1, QStringLiteral("a/C.h")},
                                  {QStringLiteral("a/A.cpp"), 1, QStringLiteral("a/A.h")}};
    EXPECT_EQ(includeCycle(tree.path(), includes), QString());
    includes.push_back({QStringLiteral("a/C.h"), 1, QStringLiteral("a/A.h")});
    EXPECT_EQ(includeCycle(tree.path(), includes), QStringLiteral("a/A.h -> a/B.h -> a/C.h -> a/A.h"));
}

// The checker itself, on a matrix and a tree of its own.
TEST(IncludeMatrix, RowsPatternsAndRootedPaths)
{
    QString error;
    const Matrix rows = readMatrix(QStringLiteral("text\n```include-matrix\n"
                                                  "base:            # the bottom\n"
                                                  "db: base\n"
                                                  "app: db base/Clock.h edoc/I[A-Z]*.h\n"
                                                  "app/sub: app\n"
                                                  "edoc: base\n"
                                                  "rule: db !db/deep **/I[A-Z]*.h !app/**\n"
                                                  "```\n"),
                                   &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rowOf(rows, QStringLiteral("app/sub/deeper")), QStringLiteral("app/sub"));
    EXPECT_EQ(rowOf(rows, QStringLiteral("application")), QString());

    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(plantaArquivos(tree, {"base/Clock.h", "base/Other.h", "db/Query.h", "db/deep/Row.h", "app/Form.h", "app/Form.ui",
                                      "app/IApp.h", "app/sub/Sub.h", "edoc/IEdoc.h", "edoc/Impressao.h"}));
    confereInclusoes(rows, tree.path(), {
        {"app/Form.cpp", "app/Form.h", true},
        {"app/Form.cpp", "db/deep/Row.h", true},        // a folder with its sub-folders
        {"app/Form.cpp", "base/Clock.h", true},         // one header of a folder
        {"app/Form.cpp", "base/Other.h", false},
        {"app/Form.cpp", "edoc/IEdoc.h", true},         // an interface header
        {"app/Form.cpp", "edoc/Impressao.h", false},    // a form of another subsystem
        {"app/Form.cpp", "ui_Form.h", true},            // the Designer file beside it
        {"app/Form.cpp", "ui_Other.h", false},
        {"app/Form.cpp", "Form.h", false},              // not rooted at src/
        {"app/Form.cpp", "app/Missing.h", false},
        {"app/sub/Sub.cpp", "app/Form.h", true},
        {"app/Form.cpp", "app/sub/Sub.h", false},       // a sub-folder with its own row is another layer
        {"db/Query.cpp", "app/Form.h", false},          // upwards
        {"base/Clock.cpp", "db/Query.h", false},
        {"lib/X.cpp", "base/Clock.h", false},           // a folder without a row
        {"rule/R.cpp", "db/Query.h", true},
        {"rule/R.cpp", "db/deep/Row.h", false},         // refused inside a folder the row allows
        {"rule/R.cpp", "edoc/IEdoc.h", true},
        {"rule/R.cpp", "app/IApp.h", false},            // an interface header of a room refused
    });

    readMatrix(QStringLiteral("```include-matrix\napp db\n```\n"), &error);
    EXPECT_FALSE(error.isEmpty());
    readMatrix(QStringLiteral("no matrix here"), &error);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
