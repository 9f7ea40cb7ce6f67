// The dataset's statement: SQL and parameters, translating, binding, running and reading, and the
// dispatch of stored-procedure calls and stored-function selects. The dataset itself is in Query.cpp,
// the writing of records and the cached updates in QueryCachedUpdates.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/StoredProcedures.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace kavro::db {
namespace {

// The value as the backend expects it for a slot of that type. Empty text is NULL, as in Oracle.
QVariant bindable(const QVariant& v, FieldType t, Backend b)
{
    if (v.isNull())
        return QVariant();
    switch (t) {
    case FieldType::String: {
        const QString s = convert::toString(v);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer: return QVariant(convert::toLargeInt(v));
    case FieldType::Float: return QVariant(convert::toFloat(v));
    case FieldType::Boolean: return QVariant(qlonglong(v.toBool() ? 1 : 0));
    case FieldType::Date: {
        const QDate d = convert::toDate(v);
        return d.isValid() ? QVariant(d.toString("yyyy-MM-dd")) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = convert::toDateTime(v);
        return dt.isValid() ? QVariant(dt.toString("yyyy-MM-dd HH:mm:ss")) : QVariant();
    }
    case FieldType::Blob: return QVariant(v.toByteArray());
    case FieldType::Unknown: break;
    }
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant();
    Q_UNUSED(b);
    return v;
}

QVariant sessionValue(const SessionContext& s, SessionValue v)
{
    switch (v) {
    case SessionValue::Company: return s.company;
    case SessionValue::UserName: return s.userName;
    case SessionValue::UserId: return s.userId;
    case SessionValue::NoInsert: return s.noInsert;
    case SessionValue::NoUpdate: return s.noUpdate;
    case SessionValue::NoDelete: return s.noDelete;
    case SessionValue::None: break;
    }
    return {};
}

FieldType fieldTypeOfMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::Integer;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QString: return FieldType::String;
    default: return FieldType::Unknown;
    }
}

// The type of a result column on SQLite: its declared type, else the catalog's, else unknown.
FieldType sqliteColumnType(const QSqlQuery& q, int column, const QString& name, const Catalog& catalog)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
        auto* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
        if (stmt) {
            if (const char* decl = sqlite3_column_decltype(stmt, column)) {
                const FieldType t = Catalog::fromSqliteDeclaredType(QString::fromUtf8(decl));
                if (t != FieldType::Unknown)
                    return t;
            }
        }
    }
    return catalog.columnType(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, SQL and parameters

Query::Query(Database db, QObject* owner) : QObject(owner), db_(std::move(db))
{
    if (!db_.isValid())
        throw Error(QStringLiteral("Consulta sem banco de dados."));
}

Query::Query(const QString& databaseName, QObject* owner) : QObject(owner), databaseName_(databaseName) {}

Query::Query(QObject* owner) : Query(QStringLiteral("Data_Base"), owner) {}

Query::~Query() = default;

const Database& Query::database() const
{
    if (!db_.isValid()) {
        if (databaseName_.isEmpty())
            throw Error(QStringLiteral("Consulta sem banco de dados."));
        db_ = Database::named(databaseName_);
    }
    return db_;
}

bool Query::hasDatabase() const { return db_.isValid() || !databaseName_.isEmpty(); }

void Query::syncParams()
{
    const QString text = sqlText();
    if (text == parsedText_)
        return;
    parsedText_ = text;
    std::vector<std::unique_ptr<Param>> next;
    for (const QString& name : parameterNames(text)) {
        std::unique_ptr<Param> p;
        for (auto& old : params_)
            if (old && old->name().compare(name, Qt::CaseInsensitive) == 0)
                p = std::move(old);
        if (!p)
            p = std::make_unique<Param>(name);
        next.push_back(std::move(p));
    }
    params_ = std::move(next);
}

Param* Query::findParam(const QString& name)
{
    syncParams();
    for (auto& p : params_)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

int Query::paramCount()
{
    syncParams();
    return int(params_.size());
}

Param& Query::param(int i)
{
    syncParams();
    return *params_.at(size_t(i));
}

// ---------------------------------------------------------------------------------------------
// Running a statement

void Query::openCursor() { runStatement(true); }

int Query::execSql()
{
    syncParams();
    if (auto call = parseProcedureCall(parsedText_)) {
        const Procedure* proc = findProcedure(call->name);
        if (!proc)
            throw DatabaseError(QStringLiteral("Procedimento %1 não existe no banco de dados.").arg(call->name),
                                QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(call->name),
                                parsedText_);
        ProcedureArgs args = argumentsOf(call->arguments);
        (*proc)(database(), args);
        rowsAffected_ = 0;
        return 0;
    }
    runStatement(false);
    return rowsAffected_;
}

ProcedureArgs Query::argumentsOf(const QStringList& arguments)
{
    ProcedureArgs args;
    for (const QString& a : arguments) {
        if (a.startsWith(':')) {
            Param& p = paramByName(a.mid(1));
            args.values.push_back(p.value());
            args.params.push_back(&p);
        } else if (a.startsWith('\'')) {
            args.values.push_back(a.mid(1, a.size() - 2).replace("''", "'"));
            args.params.push_back(nullptr);
        } else {
            bool ok = false;
            const double d = a.toDouble(&ok);
            args.values.push_back(ok ? QVariant(d) : QVariant());
            args.params.push_back(nullptr);
        }
    }
    return args;
}

void Query::runStatement(bool select)
{
    syncParams();
    const Database& db = database();
    if (select) {
        if (auto fn = parseFunctionSelect(parsedText_)) {
            ProcedureArgs args = argumentsOf(fn->arguments);
            const QVariant result = (*findFunction(fn->name))(db, args);
            setFieldsFrom({fn->alias}, {convert::typeOfValue(result)});
            std::vector<std::vector<QVariant>> rows;
            rows.push_back({convert::toFieldValue(result, fields_[0]->dataType())});
            loadRows(std::move(rows));
            return;
        }
    }
    const Backend backend = db.backend();
    const TranslatedSql t = translateSql(parsedText_, backend, [this](const QString& name) {
        Param* p = findParam(name);
        return p && !p->serverConverts() ? p->effectiveType() : FieldType::Unknown;
    });

    QSqlQuery q(db.qt());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // A statement that failed inside a PostgreSQL transaction cannot be freed on the server until the
    // transaction (or its savepoint) is rolled back: it is kept until the transaction ends.
    auto fail = [&]() -> DatabaseError {
        DatabaseError e(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText(),
                        q.lastError().databaseText(), parsedText_);
        if (backend == Backend::PostgreSQL && db.inTransaction()) {
            auto held = std::make_shared<QSqlQuery>(std::move(q));
            db.afterTransaction([held](bool) mutable { held.reset(); });
        }
        return e;
    };
    if (!q.prepare(t.text))
        throw fail();
    for (const ParameterSlot& slot : t.bindings) {
        if (slot.session != SessionValue::None) {
            q.addBindValue(sessionValue(db.session(), slot.session));
            continue;
        }
        Param* p = findParam(slot.name);
        if (!p)
            throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(slot.name));
        q.addBindValue(bindable(p->value(), p->effectiveType(), backend));
    }
    if (!q.exec())
        throw fail();

    rowsAffected_ = q.isSelect() ? 0 : q.numRowsAffected();
    if (!select)
        return;
    if (!q.isSelect())
        throw Error(QStringLiteral("A instrução não devolve registros."));

    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    QStringList names;
    std::vector<FieldType> types;
    for (int i = 0; i < columns; ++i) {
        const QString name = rec.fieldName(i);
        names << name;
        if (backend == Backend::SQLite)
            types.push_back(sqliteColumnType(q, i, name, db.catalog()));
        else
            types.push_back(fieldTypeOfMeta(rec.field(i).metaType().id()));
    }
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            QVariant raw = q.value(i);
            if (types[size_t(i)] == FieldType::Unknown && !raw.isNull()) {
                // An expression column without a declared type: take the type of the first value.
                types[size_t(i)] = fieldTypeOfMeta(raw.typeId());
            }
            row.push_back(std::move(raw));
        }
        rows.push_back(std::move(row));
    }
    setFieldsFrom(names, types);
    std::vector<FieldType> finalTypes;
    for (int i = 0; i < columns; ++i)
        finalTypes.push_back(fields_[size_t(i)]->dataType());
    for (auto& row : rows)
        for (int i = 0; i < columns; ++i)
            if (!row[size_t(i)].isNull())
                row[size_t(i)] = convert::toFieldValue(row[size_t(i)], finalTypes[size_t(i)]);
    loadRows(std::move(rows));
}

} // namespace kavro::db
