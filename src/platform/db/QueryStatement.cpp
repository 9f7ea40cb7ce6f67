// The dataset's statement: SQL and parameters, translating, binding, running and reading, and the
// dispatch of stored-procedure calls and stored-function selects. The dataset itself is in Query.cpp,
// the writing of records and the cached updates in QueryCachedUpdates.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DriverError.h"
#include "platform/db/ReadOnly.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSqlResult>
#include <sqlite3.h>

namespace kavro::db {
namespace {

// The value as the backend expects it for a slot of that type. Empty text is NULL, as in Oracle.
// Dates travel as ISO text; on SQLite, where that text is what is stored and compared, a date and
// time at midnight is written as the day alone, so that a day and the same instant read alike.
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
        if (!dt.isValid())
            return QVariant();
        if (b == Backend::SQLite && dt.time() == QTime(0, 0))
            return QVariant(dt.toString("yyyy-MM-dd"));
        return QVariant(dt.toString("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Blob: return QVariant(v.toByteArray());
    case FieldType::Unknown: break;
    }
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant();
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

// The type of a result column on SQLite: its declared type; else, for a column that comes from a
// table's column, the catalog's type of that column; else (an expression) unknown, to be taken
// from the values.
FieldType sqliteColumnType(const QSqlQuery& q, int column, const Catalog& catalog)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return FieldType::Unknown;
    auto* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!stmt)
        return FieldType::Unknown;
    if (const char* decl = sqlite3_column_decltype(stmt, column)) {
        const FieldType t = Catalog::fromSqliteDeclaredType(QString::fromUtf8(decl));
        if (t != FieldType::Unknown)
            return t;
    }
    const char* table = sqlite3_column_table_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    if (table && origin)
        return catalog.columnType(QString::fromUtf8(table), QString::fromUtf8(origin));
    return FieldType::Unknown;
}

// The type of an expression column on SQLite from its values: integers, numbers (integers among
// them too), ISO dates ("yyyy-MM-dd"), ISO dates and times, texts or bytes; unknown when all are Null.
FieldType sqliteValuesType(const std::vector<std::vector<QVariant>>& rows, size_t column)
{
    bool any = false, integer = true, number = true, date = true, dateTime = true, bytes = true;
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoDateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2})?$"));
    for (const auto& row : rows) {
        const QVariant& v = row[column];
        if (v.isNull())
            continue;
        any = true;
        const int id = v.typeId();
        const bool isInteger = id == QMetaType::LongLong || id == QMetaType::Int;
        integer = integer && isInteger;
        number = number && (isInteger || id == QMetaType::Double);
        bytes = bytes && id == QMetaType::QByteArray;
        const bool text = id == QMetaType::QString;
        const bool day = text && isoDate.match(v.toString()).hasMatch() && QDate::fromString(v.toString(), Qt::ISODate).isValid();
        date = date && day;
        dateTime = dateTime && (day || (text && isoDateTime.match(v.toString()).hasMatch()
                                        && convert::toDateTime(v).isValid()));
    }
    if (!any)
        return FieldType::Unknown;
    if (integer)
        return FieldType::Integer;
    if (number)
        return FieldType::Float;
    if (bytes)
        return FieldType::Blob;
    if (date)
        return FieldType::Date;
    if (dateTime)
        return FieldType::DateTime;
    return FieldType::String;
}

// The datasets made on a database name ("Data_Base"), for closeDatasets. Never freed: a dataset
// may outlive the other statics of the process.
std::vector<Query*>& namedDatasets()
{
    static auto* all = new std::vector<Query*>;
    return *all;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, SQL and parameters

Query::Query(Database db, QObject* owner) : QObject(owner), db_(std::move(db))
{
    if (!db_.isValid())
        throw Error(QStringLiteral("Consulta sem banco de dados."));
}

Query::Query(const QString& databaseName, QObject* owner) : QObject(owner), databaseName_(databaseName)
{
    if (!databaseName_.isEmpty())
        namedDatasets().push_back(this);
}

Query::Query(QObject* owner) : Query(QStringLiteral("Data_Base"), owner) {}

Query::~Query()
{
    if (!databaseName_.isEmpty())
        std::erase(namedDatasets(), this);
}

void Query::closeDatasets(const QString& databaseName)
{
    std::vector<QPointer<Query>> open;
    for (Query* q : namedDatasets())
        if (q->active() && q->databaseName_.compare(databaseName, Qt::CaseInsensitive) == 0)
            open.emplace_back(q);
    // every one is closed; the first error (a beforeClose that refuses) is raised afterwards
    std::exception_ptr first;
    for (const QPointer<Query>& q : open) {
        try {
            if (q)
                q->close();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void Query::resolveDatabase()
{
    if (!databaseName_.isEmpty())
        db_ = Database::named(databaseName_);
}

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
    resolveDatabase();
    if (auto block = parseBlock(parsedText_)) {
        runBlock(*block);
        rowsAffected_ = 0;
        return 0;
    }
    runStatement(false);
    return rowsAffected_;
}

void Query::runBlock(const Block& block)
{
    const Database& db = database();
    for (const BlockStatement& st : block.statements)
        if (st.kind == BlockStatement::Kind::Call && !findProcedure(st.call.name))
            throw DatabaseError(QStringLiteral("Procedimento %1 não existe no banco de dados.").arg(st.call.name),
                                QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(st.call.name),
                                parsedText_);
    if (block.locks() && !db.inTransaction())
        throw Error(QStringLiteral("O bloqueio de tabelas precisa de uma transação aberta: ele duraria só até o fim do bloco."));
    // Procedures whose state a later failure of the block must undo, in the order they were opened.
    QStringList open;
    try {
        Transaction unit(db);
        for (const BlockStatement& st : block.statements) {
            switch (st.kind) {
            case BlockStatement::Kind::Call: {
                ProcedureArgs args = argumentsOf(st.call.arguments);
                (*findProcedure(st.call.name))(db, args);
                if (const QString closing = closingProcedureOf(st.call.name); !closing.isEmpty())
                    open.prepend(closing);
                else
                    open.removeAll(st.call.name);
                break;
            }
            case BlockStatement::Kind::LockTables: lockTablesExclusive(db, st.tables); break;
            case BlockStatement::Kind::Write: {
                Query write(db);
                write.sql() << st.sql;
                for (int i = 0; i < write.paramCount(); ++i) {
                    Param& p = write.param(i);
                    p = paramByName(p.name());
                }
                write.execSql();
                break;
            }
            case BlockStatement::Kind::Commit: break;   // the unit commits at the end of the block
            }
        }
        unit.commit();
    } catch (...) {
        for (const QString& closing : std::as_const(open)) {
            try {
                ProcedureArgs none;
                if (const Procedure* p = findProcedure(closing))
                    (*p)(db, none);
            } catch (...) {
                // the block's own error is the one that passes on
            }
        }
        throw;
    }
}

QString Query::withTableFunctions(const QString& text)
{
    const std::vector<TableFunctionUse> uses = findTableFunctionUses(text);
    if (uses.empty())
        return text;
    QString out = text;
    QStringList filled;
    for (auto it = uses.rbegin(); it != uses.rend(); ++it) {
        if (filled.contains(it->name))
            throw SqlTranslationError(QStringLiteral("A função de tabela %1 é lida mais de uma vez na mesma instrução.").arg(it->name));
        filled << it->name;
        Query clear(database());
        clear.sql() << QStringLiteral("DELETE FROM %1").arg(it->table);
        clear.execSql();
        ProcedureArgs args = argumentsOf(it->arguments);
        (*findTableFunction(it->name))(database(), args);
        out.replace(it->start, it->length, it->table);
    }
    return out;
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
    resolveDatabase();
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
    // refused before anything runs (a table function's filling included): the statement would write
    if (select && !answersRows(parsedText_))
        throw Error(QStringLiteral("A instrução não devolve registros."));
    const Backend backend = db.backend();
    const QString text = withTableFunctions(parsedText_);
    const TranslatedSql t = translateSql(
        text, backend,
        [this](const QString& name) {
            Param* p = findParam(name);
            return p && !p->serverConverts() ? p->effectiveType() : FieldType::Unknown;
        },
        [this](const QString& name) {
            // a Null of no type (a Null field's value): the literal NULL, whose type each backend
            // infers from where it stands, where a typeless slot fails on PostgreSQL
            Param* p = findParam(name);
            return p && p->isNull() && p->effectiveType() == FieldType::Unknown;
        });

    QSqlQuery q(db.qt());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // A statement that failed inside a PostgreSQL transaction cannot be freed on the server until the
    // transaction (or its savepoint) is rolled back: it is kept until the transaction ends.
    auto fail = [&](const std::optional<QSqlError>& injected = std::nullopt) -> DatabaseError {
        DatabaseError e = driverError(injected ? *injected : q.lastError(), backend, parsedText_);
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
    if (const auto fault = statementFault(db))
        throw fail(fault);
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
        names << rec.fieldName(i);
        if (backend == Backend::SQLite)
            types.push_back(sqliteColumnType(q, i, db.catalog()));
        else
            types.push_back(fieldTypeOfMeta(rec.field(i).metaType().id()));
    }
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(q.value(i));
        rows.push_back(std::move(row));
    }
    for (int i = 0; i < columns; ++i) {
        if (types[size_t(i)] != FieldType::Unknown)
            continue;
        // an expression column: the type its values have
        if (backend == Backend::SQLite) {
            types[size_t(i)] = sqliteValuesType(rows, size_t(i));
        } else {
            for (const auto& row : rows)
                if (!row[size_t(i)].isNull()) {
                    types[size_t(i)] = fieldTypeOfMeta(row[size_t(i)].typeId());
                    break;
                }
        }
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
