// The dataset's statement: SQL and parameters, translating, binding, running and reading, and the
// dispatch of stored-procedure calls and stored-function selects. The dataset itself is in Query.cpp,
// the writing of records and the cached updates in QueryCachedUpdates.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DriverError.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/FieldMemo.h"
#include "platform/db/PostgresRows.h"
#include "platform/db/ReadOnly.h"
#include "platform/db/Schema.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/SqliteRows.h"
#include "platform/db/StatementCache.h"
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
#include <algorithm>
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
FieldType sqliteColumnType(sqlite3_stmt* stmt, int column, const Catalog& catalog)
{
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

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm[:ss]" (or with "T"), by their characters: a column of a list
// has thousands of values to look at.
bool sqliteIsoDigits(QStringView s, std::initializer_list<int> at)
{
    for (int i : at)
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}
bool sqliteIsoDay(QStringView s)
{
    return s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && sqliteIsoDigits(s, {0, 1, 2, 3, 5, 6, 8, 9});
}
bool sqliteIsoDayText(QStringView s) { return s.size() == 10 && sqliteIsoDay(s); }
bool sqliteIsoDateTimeText(QStringView s)
{
    if ((s.size() != 16 && s.size() != 19) || !sqliteIsoDay(s) || (s[10] != u' ' && s[10] != u'T') || s[13] != u':'
        || !sqliteIsoDigits(s, {11, 12, 14, 15}))
        return false;
    return s.size() == 16 || (s[16] == u':' && sqliteIsoDigits(s, {17, 18}));
}

// The type of an expression column on SQLite from its values: integers, numbers (integers among
// them too), ISO dates ("yyyy-MM-dd"), ISO dates and times, texts or bytes; unknown when all are Null.
FieldType sqliteValuesType(const std::vector<std::vector<QVariant>>& rows, size_t column)
{
    bool any = false, integer = true, number = true, date = true, dateTime = true, bytes = true;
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
        if (date || dateTime) {
            const bool text = id == QMetaType::QString;
            const QString* t = text ? static_cast<const QString*>(v.constData()) : nullptr;
            const bool day = t && sqliteIsoDayText(*t) && QDate::fromString(*t, Qt::ISODate).isValid();
            date = date && day;
            dateTime = dateTime && (day || (t && sqliteIsoDateTimeText(*t) && convert::toDateTime(v).isValid()));
        }
        if (!integer && !number && !bytes && !date && !dateTime)
            break;   // a text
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

// A statement kept from before a change of the schema that the driver could not follow: SQLite's
// SQLITE_SCHEMA, PostgreSQL's "cached plan must not change result type"; or one the server no longer
// knows (a session opened anew behind the connection: 26000). On PostgreSQL the failure has aborted
// an open transaction, so the statement is prepared again only outside one.
bool staleStatement(const QSqlError& e, Backend backend, bool inTransaction)
{
    if (backend == Backend::SQLite)
        return e.nativeErrorCode() == QLatin1String("17");
    if (inTransaction)
        return false;
    return e.nativeErrorCode() == QLatin1String("26000")
           || (e.nativeErrorCode() == QLatin1String("0A000")
               && e.databaseText().contains(QLatin1String("cached plan must not change result type")));
}

// What the dataset reads of a statement's text before it runs, worked out once a text (a list or a
// search opens the same texts again and again; the texts are long): its parameters, whether it
// answers rows, and whether it may be a block, a stored function's select or read a table
// function, which the registries of the stored routines then decide.
struct TextFacts {
    QStringList parameters;
    bool answersRows = false;
    bool mayBeBlock = false;
    bool mayCallFunction = false;
    bool mayReadTableFunction = false;
};

// The facts stay valid until the next text is looked up.
const TextFacts& textFacts(const QString& text)
{
    thread_local LruCache<TextFacts> known(256);
    if (const TextFacts* f = known.find(text))
        return *f;
    TextFacts f;
    f.parameters = parameterNames(text);
    f.answersRows = answersRows(text);
    f.mayBeBlock = stripSqlComments(text).trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive);
    f.mayCallFunction = text.contains(QLatin1String("DUAL"), Qt::CaseInsensitive);
    f.mayReadTableFunction = text.contains(QLatin1String("TABLE"), Qt::CaseInsensitive);
    known.put(text, std::move(f));
    return *known.find(text);
}

// Whether a value is already what convert::toFieldValue makes of it for a field of that type (an
// expression's values mostly are: a list has thousands of them).
bool holdsFieldValue(const QVariant& v, FieldType type)
{
    const int id = v.typeId();
    const auto nonEmptyText = [&] { return id == QMetaType::QString && !static_cast<const QString*>(v.constData())->isEmpty(); };
    switch (type) {
    case FieldType::Float: return id == QMetaType::Double;
    case FieldType::Integer: return id == QMetaType::LongLong;
    case FieldType::String: return nonEmptyText();
    case FieldType::Blob: return id == QMetaType::QByteArray;
    case FieldType::Boolean: return id == QMetaType::Bool;
    case FieldType::Unknown: return id != QMetaType::QString || nonEmptyText();
    case FieldType::Date:
    case FieldType::DateTime: return false;
    }
    return false;
}

// The signature of a parameter as its text translates: its type, and whether it stands as the
// literal NULL (a Null of no type).
char parameterSignature(const Param& p)
{
    const FieldType type = p.serverConverts() ? FieldType::Unknown : p.effectiveType();
    const bool null = p.isNull() && p.effectiveType() == FieldType::Unknown;
    return char(u'A' + int(type) * 2 + (null ? 1 : 0));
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
    // the rows' memory stays with the thread for its next results
    if (SpareRows* spare = SpareRows::ofThisThread()) {
        spare->keep(rowMemory_);
        for (auto& row : store_)
            spare->keep(std::move(row->values));
    }
    forgetFieldMemos(this);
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
    // the statements kept on the connection the name stood for go with its datasets
    try {
        Database::named(databaseName).releaseStatements();
    } catch (const Error&) {
        // the name stands for no connection (yet)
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

void Query::setDatabase(Database db)
{
    checkInactive();
    if (!db.isValid())
        throw Error(QStringLiteral("Consulta sem banco de dados."));
    if (!databaseName_.isEmpty())
        std::erase(namedDatasets(), this);
    databaseName_.clear();
    db_ = std::move(db);
}

bool Query::hasDatabase() const { return db_.isValid() || !databaseName_.isEmpty(); }

void Query::syncParams()
{
    // the lines as last read: an unchanged list shares its data with that copy
    if (parsed_ && sql_ == parsedLines_)
        return;
    parsedLines_ = sql_;
    parsed_ = true;
    const QString text = sqlText();
    if (text == parsedText_)
        return;
    parsedText_ = text;
    std::vector<std::unique_ptr<Param>> next;
    const QStringList names = textFacts(text).parameters;
    for (const QString& name : names) {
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
    // most callers spell a name as the text does: compared as it stands first
    for (auto& p : params_)
        if (p->name().size() == name.size() && (p->name() == name || p->name().compare(name, Qt::CaseInsensitive) == 0))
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
    if (auto block = textFacts(parsedText_).mayBeBlock ? parseBlock(parsedText_) : std::nullopt) {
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

TranslatedSql Query::translation(const Database& db, const QString& text)
{
    // a text translates alike while its parameters keep their types and their Null literals
    auto typeOf = [this](const QString& name) {
        Param* p = findParam(name);
        return p && !p->serverConverts() ? p->effectiveType() : FieldType::Unknown;
    };
    // a Null of no type (a Null field's value): the literal NULL, whose type each backend infers
    // from where it stands, where a typeless slot fails on PostgreSQL
    auto nullLiteral = [this](const QString& name) {
        Param* p = findParam(name);
        return p && p->isNull() && p->effectiveType() == FieldType::Unknown;
    };
    QString key;
    key.reserve(text.size() + 1 + qsizetype(params_.size()));
    key += text;
    key += QChar(0x1f);
    for (const auto& p : params_)
        key += QChar(parameterSignature(*p));
    StatementCache& cache = db.state()->statements;
    if (const TranslatedSql* kept = cache.translation(key))
        return *kept;
    TranslatedSql t = translateSql(text, db.backend(), typeOf, nullLiteral);
    if (db.backend() == Backend::PostgreSQL)
        t.sessionTables = sessionTablesOf(t.text);
    cache.keepTranslation(key, t);
    return t;
}

// What the dataset's last text was worked out to, for its next run while the text, the types of
// its parameters and the backend stay: a dataset opened again and again (a read by a key, a list
// searched anew) neither looks its text up nor translates it again.
struct Query::LastRun {
    Backend backend = Backend::SQLite;
    QString text;                  // the dataset's text
    std::vector<char> signature;   // its parameters' (parameterSignature)
    bool answersRows = false;
    TranslatedSql translation;
    bool schemaChange = false;
    std::vector<QVariant> bound;   // the values of the last run, their room for the next
    // the place among the dataset's parameters of each slot's (-1: a session value); the same text
    // names the same parameters in the same order
    std::vector<int> slotParams;

    bool standsFor(Backend b, const QString& t, const std::vector<std::unique_ptr<Param>>& params) const
    {
        if (backend != b || signature.size() != params.size()
            || ((text.constData() != t.constData() || text.size() != t.size()) && text != t))
            return false;
        for (size_t i = 0; i < params.size(); ++i)
            if (signature[i] != parameterSignature(*params[i]))
                return false;
        return true;
    }
};

void Query::runStatement(bool select)
{
    syncParams();
    resolveDatabase();
    const Database& db = database();
    const Backend backend = db.backend();
    if (lastRun_ && lastRun_->standsFor(backend, parsedText_, params_)) {
        if (select && !lastRun_->answersRows)
            throw Error(QStringLiteral("A instrução não devolve registros."));
        runTranslated(select, *lastRun_);
        return;
    }
    lastRun_.reset();
    const TextFacts facts = textFacts(parsedText_);   // a copy: the statements below may read other texts
    if (select && facts.mayCallFunction) {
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
    if (select && !facts.answersRows)
        throw Error(QStringLiteral("A instrução não devolve registros."));
    auto run = std::make_unique<LastRun>();
    run->backend = backend;
    run->answersRows = facts.answersRows;
    if (facts.mayReadTableFunction || facts.mayCallFunction) {
        // a table function's table is filled anew at each run, and a function may be registered
        // after it: nothing of such a text is kept
        run->translation = translation(db, facts.mayReadTableFunction ? withTableFunctions(parsedText_) : parsedText_);
        run->schemaChange = changesSchema(run->translation.text);
        runTranslated(select, *run);
        return;
    }
    run->text = parsedText_;
    run->signature.reserve(params_.size());
    for (const auto& p : params_)
        run->signature.push_back(parameterSignature(*p));
    run->translation = translation(db, parsedText_);
    run->schemaChange = changesSchema(run->translation.text);
    lastRun_ = std::move(run);
    runTranslated(select, *lastRun_);
}

void Query::runTranslated(bool select, LastRun& run)
{
    const Database& db = database();
    const Backend backend = db.backend();
    const TranslatedSql& t = run.translation;
    StatementCache& cache = db.state()->statements;
    const bool schemaChange = run.schemaChange;

    KeptStatement kept = schemaChange ? KeptStatement{} : cache.takeKept(t.text);
    std::unique_ptr<QSqlQuery> statement = std::move(kept.query);
    std::unique_ptr<PostgresStatement> postgres = std::move(kept.postgres);
    ResultShape shape = std::move(kept.shape);
    bool reused = statement || postgres;
    // A statement that failed inside a PostgreSQL transaction cannot be freed on the server until the
    // transaction (or its savepoint) is rolled back: it is kept until the transaction ends.
    auto fail = [&](const std::optional<QSqlError>& injected = std::nullopt) -> DatabaseError {
        DatabaseError e = driverError(injected ? *injected : statement->lastError(), backend, parsedText_);
        if (backend == Backend::PostgreSQL && db.inTransaction()) {
            std::shared_ptr<QSqlQuery> held(std::move(statement));
            std::shared_ptr<PostgresStatement> heldPostgres(std::move(postgres));
            db.afterTransaction([held, heldPostgres](bool) mutable {
                held.reset();
                heldPostgres.reset();
            });
        }
        return e;
    };
    // the SQLite statement behind the driver's, asked of the driver once a statement
    sqlite3_stmt* sqliteHandle = nullptr;
    bool sqliteAsked = false;
    auto sqliteOfStatement = [&]() -> sqlite3_stmt* {
        if (!sqliteAsked && backend == Backend::SQLite && statement) {
            sqliteHandle = sqliteStatement(*statement);
            sqliteAsked = true;
        }
        return sqliteHandle;
    };
    // the driver's statement (on PostgreSQL for a run whose values libpq's would not send alike)
    auto prepareDriver = [&] {
        shape = {};
        postgres.reset();
        sqliteHandle = nullptr;
        sqliteAsked = false;
        statement = std::make_unique<QSqlQuery>(db.qt());
        statement->setForwardOnly(true);
        statement->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        cache.countPrepared();
        if (!statement->prepare(t.text))
            throw fail();
    };
    auto prepare = [&] {
        if (backend == Backend::PostgreSQL && postgresStatementsEnabled()) {
            shape = {};
            statement.reset();
            std::optional<QSqlError> refused;
            cache.countPrepared();
            postgres = PostgresStatement::prepare(db.qt(), t.text, refused);
            if (refused)
                throw fail(refused);
            if (postgres)
                return;
        }
        prepareDriver();
    };
    // the values of the slots in order: session values and parameters
    auto values = [&]() -> const std::vector<QVariant>& {
        std::vector<QVariant>& out = run.bound;
        out.clear();
        out.reserve(t.bindings.size());
        if (run.slotParams.size() != t.bindings.size()) {
            run.slotParams.clear();
            for (const ParameterSlot& slot : t.bindings) {
                if (slot.session != SessionValue::None) {
                    run.slotParams.push_back(-1);
                    continue;
                }
                Param* p = findParam(slot.name);
                if (!p)
                    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(slot.name));
                const auto at = std::find_if(params_.begin(), params_.end(), [p](const auto& q) { return q.get() == p; });
                run.slotParams.push_back(int(at - params_.begin()));
            }
        }
        for (size_t i = 0; i < t.bindings.size(); ++i) {
            if (run.slotParams[i] < 0) {
                out.push_back(sessionValue(db.session(), t.bindings[i].session));
                continue;
            }
            const Param& p = *params_[size_t(run.slotParams[i])];
            out.push_back(bindable(p.value(), p.effectiveType(), backend));
        }
        return out;
    };
    // On SQLite the statement runs on the driver's handle: the driver's own run describes the
    // columns and copies the first row again each time.
    std::optional<QSqlError> runError;
    auto execute = [&](const std::vector<QVariant>& bound) {
        if (sqlite3_stmt* st = sqliteOfStatement()) {
            runError = runSqliteStatement(st, bound);
            return !runError;
        }
        if (postgres && !postgres->canRun(db.qt(), bound))
            prepareDriver();
        if (postgres) {
            runError = postgres->run(bound, planWithValues);
            return !runError;
        }
        for (size_t i = 0; i < bound.size(); ++i)
            statement->bindValue(int(i), bound[i]);
        if (statement->exec())
            return true;
        runError = statement->lastError();
        return false;
    };
    if (!statement && !postgres)
        prepare();
    const std::vector<QVariant>& bound = values();
    ScopeExit unbind{[&] { run.bound.clear(); }};   // the values go, their room stays
    resumeCommitSync(db);
    if (!t.sessionTables.tables.empty())
        db.state()->sessionTables.beforeRunning(db, t.sessionTables);
    if (const auto fault = statementFault(db))
        throw fail(fault);
    bool ran = execute(bound);
    if (!ran && reused && staleStatement(*runError, backend, db.inTransaction())) {
        // compiled before a change of the schema the driver could not follow: prepared again, once
        prepare();
        reused = false;
        ran = execute(bound);
    }
    if (!ran)
        throw fail(runError);
    QSqlQuery* q = statement.get();
    sqlite3_stmt* sqlite = sqliteOfStatement();
    const bool answers = sqlite ? sqlite3_column_count(sqlite) > 0 : postgres ? postgres->answersRows() : q->isSelect();

    rowsAffected_ = answers ? 0
                    : sqlite ? sqlite3_changes(sqlite3_db_handle(sqlite))
                    : postgres ? postgres->rowsAffected()
                               : q->numRowsAffected();
    if (!t.sessionTables.tables.empty())
        db.state()->sessionTables.afterRunning(t.sessionTables, rowsAffected_);
    // the statement back to the cache once its rows are read; a change of the schema frees the others
    auto keep = [&] {
        if (sqlite && sqlite3_stmt_busy(sqlite))
            sqlite3_reset(sqlite);   // idle, whatever was left unread; one run to its end is idle already
        if (schemaChange)
            db.releaseStatements();
        else if (postgres)
            cache.giveBack(t.text, std::move(postgres), std::move(shape));
        else
            cache.giveBack(t.text, std::move(statement), std::move(shape));
    };
    if (!select) {
        keep();
        return;
    }
    if (!answers)
        throw Error(QStringLiteral("A instrução não devolve registros."));

    if (sqlite) {
        // the names and the declared types of the columns, once a compilation of the statement
        const int reprepared = sqlite3_stmt_status(sqlite, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (shape.reprepared != reprepared || shape.names.size() != sqlite3_column_count(sqlite)) {
            shape = {};
            shape.reprepared = reprepared;
            shape.names = sqliteColumnNames(sqlite);
            for (int i = 0; i < int(shape.names.size()); ++i)
                shape.types.push_back(sqliteColumnType(sqlite, i, db.catalog()));
        }
    }
    if (!sqlite && shape.reprepared != 0) {
        // PostgreSQL refuses to run a prepared statement whose result another session's change
        // of the schema would alter ("cached plan must not change result type"): its columns stand
        shape = {};
        shape.reprepared = 0;
        if (postgres) {
            shape.names = postgres->columnNames();
            for (int type : postgres->columnMetaTypes())
                shape.types.push_back(fieldTypeOfMeta(type));
        } else {
            const QSqlRecord rec = q->record();
            for (int i = 0; i < rec.count(); ++i) {
                shape.names << rec.fieldName(i);
                shape.types.push_back(fieldTypeOfMeta(rec.field(i).metaType().id()));
            }
        }
    }
    // the shape goes back to the cache with the statement: the names are shared, the types copied
    // only where they differ from the statement's
    const QStringList names = shape.names;
    const int columns = int(names.size());
    std::vector<FieldType> typesOfValues;   // the statement's types, an expression's from its values
    std::vector<FieldType> declaredTypes;   // a field declared in code keeps its own type
    const std::vector<FieldType>* types = &shape.types;
    const std::vector<FieldType>* readTypes = &shape.types;
    auto readTypesToChange = [&]() -> std::vector<FieldType>& {
        if (readTypes != &declaredTypes) {
            declaredTypes = *readTypes;
            readTypes = &declaredTypes;
        }
        return declaredTypes;
    };
    auto typesToChange = [&]() -> std::vector<FieldType>& {
        if (types != &typesOfValues) {
            typesOfValues = *types;
            types = &typesOfValues;
        }
        return typesOfValues;
    };
    // the type each column's field will have (as setFieldsFrom gives it): a field declared in code
    // keeps its own
    if (std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->persistent_ && !f->isCalculated(); })) {
        std::vector<char> taken(fields_.size());
        for (int i = 0; i < columns; ++i)
            for (size_t j = 0; j < fields_.size(); ++j) {
                const Field& f = *fields_[j];
                if (taken[j] || f.isCalculated() || f.fieldName().compare(names[i], Qt::CaseInsensitive) != 0)
                    continue;
                taken[j] = 1;
                if (f.persistent_ && f.type_ != FieldType::Unknown && f.type_ != (*readTypes)[size_t(i)])
                    readTypesToChange()[size_t(i)] = f.type_;
                break;
            }
    }
    // each row with room for the calculated columns, which follow the columns read
    const size_t calculated = size_t(std::count_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->isCalculated(); }));
    std::vector<std::vector<QVariant>> rows;
    if (sqlite) {
        // straight from SQLite, each value of a known type converted as it is read
        SqliteRead read = readSqliteRows(sqlite, *readTypes, calculated, &rowMemory_, SpareRows::ofThisThread());
        if (read.error)
            throw fail(read.error);
        rows = std::move(read.rows);
    } else if (postgres) {
        rows = postgres->takeRows(calculated, &rowMemory_);
        readTypesToChange().assign(size_t(columns), FieldType::Unknown);
    } else {
        while (q->next()) {
            std::vector<QVariant> row;
            row.reserve(size_t(columns) + calculated);
            for (int i = 0; i < columns; ++i)
                row.push_back(q->value(i));
            if (backend == Backend::PostgreSQL)
                keepDriverTextsWhole(*q, row);
            rows.push_back(std::move(row));
        }
        if (q->lastError().isValid())
            throw fail();
        // not converted yet
        readTypesToChange().assign(size_t(columns), FieldType::Unknown);
    }
    for (int i = 0; i < columns; ++i) {
        if ((*types)[size_t(i)] != FieldType::Unknown || (*readTypes)[size_t(i)] != FieldType::Unknown)
            continue;
        // an expression column: the type its values have
        if (backend == Backend::SQLite) {
            typesToChange()[size_t(i)] = sqliteValuesType(rows, size_t(i));
        } else {
            for (const auto& row : rows)
                if (!row[size_t(i)].isNull()) {
                    typesToChange()[size_t(i)] = fieldTypeOfMeta(row[size_t(i)].typeId());
                    break;
                }
        }
    }
    setFieldsFrom(names, *types);
    std::vector<int> unconverted;
    for (int i = 0; i < columns; ++i)
        if ((*readTypes)[size_t(i)] == FieldType::Unknown || (*readTypes)[size_t(i)] != fields_[size_t(i)]->dataType())
            unconverted.push_back(i);
    if (!unconverted.empty())
        for (auto& row : rows)
            for (int i : unconverted) {
                QVariant& v = row[size_t(i)];
                // a Null (most of a list's values) stays as read, told by its flag without a call
                if (v.data_ptr().is_null)
                    continue;
                const FieldType type = fields_[size_t(i)]->dataType();
                if (!holdsFieldValue(v, type) && !v.isNull())
                    v = convert::toFieldValue(v, type);
            }
    keep();
    loadRows(std::move(rows));
}

} // namespace kavro::db
