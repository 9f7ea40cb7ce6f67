/*
 * Writes one record of a dataset through the statement of its kind. apply() binds the parameters
 * from the dataset's current record, then runs the statement. Both steps get it from query(),
 * which keeps one Query per kind in line with the dataset's connection and with the text callers
 * edit in sql_.
 */
#include "platform/db/UpdateSQL.h"

#include "platform/core/Exceptions.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/TextWidths.h"

#include <algorithm>

namespace kavro::db {
namespace {

size_t slot(UpdateKind kind) { return size_t(kind); }

QString kindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return QStringLiteral("inclusão");
    case UpdateKind::Modify: return QStringLiteral("alteração");
    case UpdateKind::Delete: return QStringLiteral("exclusão");
    }
    return {};
}

} // namespace

bool isCommentOnly(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace() || c == ';') {
            ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            if (end < 0)
                return true;
            i = end + 2;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            if (end < 0)
                return true;
            i = end + 1;
        } else {
            return false;
        }
    }
    return true;
}

UpdateSQL::UpdateSQL(QObject* owner) : QObject(owner) {}

UpdateSQL::~UpdateSQL() = default;

QStringList& UpdateSQL::sql(UpdateKind kind) { return sql_[slot(kind)]; }

Query& UpdateSQL::query(UpdateKind kind)
{
    auto& q = queries_[slot(kind)];
    // On the connection the dataset's rows came from, which changes when it is re-opened elsewhere.
    if (dataSet_ && dataSet_->hasDatabase()) {
        const Database& target = dataSet_->database();
        // A Query on another connection is replaced, so values bound on the old one are lost and
        // references to it must not be used again.
        if (!q || !(q->database() == target))
            q = std::make_unique<Query>(target);
    } else if (!q) {
        q = std::make_unique<Query>();
    }
    if (q->sql() != sql_[slot(kind)])
        q->sql() = sql_[slot(kind)];
    return *q;
}

void UpdateSQL::setParams(UpdateKind kind)
{
    Query& q = query(kind);
    if (!dataSet_)
        return;
    for (int i = 0; i < q.paramCount(); ++i) {
        Param& p = q.param(i);
        const bool old = p.name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        // For :OLD_CODIGO the field CODIGO is tried first and assignField gets true. If only a
        // field OLD_CODIGO exists, it is bound like a plain name, with false.
        const Field* f = dataSet_->findField(old ? p.name().mid(4) : p.name());
        if (!f && old)
            f = dataSet_->findField(p.name());   // a field whose own name begins with OLD_
        if (f)
            p.assignField(*f, old && f->fieldName().compare(p.name(), Qt::CaseInsensitive) != 0);
    }
}

void UpdateSQL::execSQL(UpdateKind kind)
{
    // blanks only (the lines are not joined for it: this runs for every record written)
    const QStringList& lines = sql_[slot(kind)];
    const auto blank = [](const QString& line) { return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); }); };
    // An empty list passes all_of too, so a statement never filled in is an error, while one
    // holding only comments returns quietly below.
    if (std::all_of(lines.begin(), lines.end(), blank))
        throw Error(QStringLiteral("Objeto de atualização sem instrução de %1.").arg(kindName(kind)));
    Query& q = query(kind);
    const QString text = q.sqlText();
    if (isCommentOnly(text))
        return;
    refuseTextsWiderThanColumns(q, dataSet_);
    const int rows = q.execSql();
    // The statement has already run when this throws, so undoing it is left to the caller. 0 or 2
    // rows fail, unless parseBlock recognises the text.
    if (checkRowsAffected && rows != 1 && !parseBlock(text))
        throw Error(QStringLiteral("Falha na atualização: a instrução de %1 afetou %2 registros em vez de 1.")
                        .arg(kindName(kind))
                        .arg(rows));
}

void UpdateSQL::apply(UpdateKind kind)
{
    setParams(kind);
    execSQL(kind);
}

} // namespace kavro::db
