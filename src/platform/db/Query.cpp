#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <optional>
#include <utility>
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

template <typename F>
struct ScopeExit {
    F f;
    ~ScopeExit() { f(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;

QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QRegularExpression("[;,]"), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

int compareValues(const QVariant& a, const QVariant& b, FieldType t, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (t) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Boolean: {
        const double x = convert::toFloat(a), y = convert::toFloat(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime x = convert::toDateTime(a), y = convert::toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: break;
    }
    const QString x = convert::toString(a), y = convert::toString(b);
    const int c = caseInsensitive ? QString::localeAwareCompare(x.toLower(), y.toLower()) : QString::localeAwareCompare(x, y);
    if (c != 0 || !caseInsensitive)
        return c;
    return 0;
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
// Fields

Field* Query::findField(const QString& name)
{
    for (auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

const Field* Query::findField(const QString& name) const { return const_cast<Query*>(this)->findField(name); }

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->fieldName();
    return out;
}

Field& Query::addField(const QString& name, FieldType type, int size)
{
    checkInactive();
    if (findField(name))
        throw Error(errorPrefix() + QStringLiteral("Campo '%1' já existe").arg(name));
    // Data fields come before the calculated ones.
    int at = dataFieldCount();
    auto f = std::make_unique<Field>(this, at, name, type, FieldKind::Data, size);
    f->persistent_ = true;
    Field& ref = *f;
    fields_.insert(fields_.begin() + at, std::move(f));
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    return ref;
}

Field& Query::addCalculatedField(const QString& name, FieldType type, int size)
{
    checkInactive();
    if (findField(name))
        throw Error(errorPrefix() + QStringLiteral("Campo '%1' já existe").arg(name));
    auto f = std::make_unique<Field>(this, int(fields_.size()), name, type, FieldKind::Calculated, size);
    f->persistent_ = true;
    Field& ref = *f;
    fields_.push_back(std::move(f));
    return ref;
}

int Query::dataFieldCount() const
{
    int n = 0;
    for (const auto& f : fields_)
        if (!f->isCalculated())
            ++n;
    return n;
}

void Query::setFieldsFrom(const QStringList& names, const std::vector<FieldType>& types)
{
    for (const auto& f : fields_) {
        if (f->persistent_ && !f->isCalculated() && !names.contains(f->fieldName(), Qt::CaseInsensitive))
            throw Error(errorPrefix() + QStringLiteral("Campo '%1' não encontrado").arg(f->fieldName()));
    }
    std::vector<std::unique_ptr<Field>> next;
    next.reserve(size_t(names.size()) + fields_.size());
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<Field> f;
        for (auto& old : fields_) {
            if (old && !old->isCalculated() && old->fieldName().compare(names[i], Qt::CaseInsensitive) == 0) {
                f = std::move(old);
                break;
            }
        }
        if (f) {
            f->index_ = i;
            if (!f->persistent_ || f->type_ == FieldType::Unknown)
                f->type_ = types[size_t(i)];
        } else {
            f = std::make_unique<Field>(this, i, names[i], types[size_t(i)]);
        }
        next.push_back(std::move(f));
    }
    for (auto& old : fields_) {
        if (old && old->isCalculated()) {
            old->index_ = int(next.size());
            next.push_back(std::move(old));
        }
    }
    fields_ = std::move(next);
}

// ---------------------------------------------------------------------------------------------
// Values of the current record

const std::vector<QVariant>* Query::activeValues() const
{
    if (override_)
        return override_;
    if (editing())
        return &buffer_;
    if (cur_ >= 0 && cur_ < int(view_.size()))
        return &view_[size_t(cur_)]->values;
    return nullptr;
}

const Query::Row* Query::activeRow() const
{
    if (override_)
        return overrideRow_;
    if (state_ == DatasetState::Insert)
        return nullptr;
    return currentRow();
}

Query::Row* Query::currentRow() const
{
    if (cur_ >= 0 && cur_ < int(view_.size()))
        return view_[size_t(cur_)];
    return nullptr;
}

QVariant Query::currentValue(int fieldIndex) const
{
    const std::vector<QVariant>* v = activeValues();
    if (!v || fieldIndex < 0 || fieldIndex >= int(v->size()))
        return QVariant();
    return (*v)[size_t(fieldIndex)];
}

QVariant Query::oldFieldValue(int fieldIndex) const
{
    const Row* r = activeRow();
    if (!r || r == insertRow_ || r->status == UpdateStatus::Inserted)
        return QVariant();
    const std::vector<QVariant>& v = r->original.empty() ? r->values : r->original;
    return fieldIndex >= 0 && fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0)
        return QVariant();
    const std::vector<QVariant>& v = (row == cur_ && editing()) ? buffer_ : view_[size_t(row)]->values;
    return fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

void Query::readRow(int row, const std::function<void()>& fn) const
{
    if (row < 0 || row >= int(view_.size()))
        return;
    if (row == cur_ && !override_) {
        fn();
        return;
    }
    auto* self = const_cast<Query*>(this);
    auto saved = std::make_pair(override_, overrideRow_);
    self->override_ = &view_[size_t(row)]->values;
    self->overrideRow_ = view_[size_t(row)];
    ScopeExit restore{[&] { std::tie(self->override_, self->overrideRow_) = saved; }};
    fn();
}

bool Query::fieldAssigned(int fieldIndex) const
{
    return fieldIndex >= 0 && fieldIndex < int(assigned_.size()) && assigned_[size_t(fieldIndex)];
}

void Query::setFieldAssigned(int fieldIndex, bool on)
{
    if (fieldIndex < 0)
        return;
    if (int(assigned_.size()) <= fieldIndex)
        assigned_.resize(fields_.size() > size_t(fieldIndex) ? fields_.size() : size_t(fieldIndex) + 1, 0);
    assigned_[size_t(fieldIndex)] = on;
}

void Query::resetRecordFlags()
{
    assigned_.assign(fields_.size(), 0);
    modified_ = false;
}

void Query::setFieldValue(Field& field, const QVariant& value)
{
    const int i = field.index();
    const bool calcWrite = state_ == DatasetState::CalcFields && field.isCalculated() && override_;
    if (!calcWrite) {
        if (!editing())
            throw Error(errorPrefix() + QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
        if (field.readOnly)
            throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.fieldName()));
    }
    const FieldType t = field.dataType();
    QVariant v;
    if (value.typeId() == QMetaType::QString
        && (t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean)) {
        v = convert::fromText(value.toString(), t);
    } else {
        v = convert::toFieldValue(value, t);
        if (v.isNull() && value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty()
            && (t == FieldType::Date || t == FieldType::DateTime))
            v = convert::fromText(value.toString(), t);   // throws: not a date
    }
    if (t == FieldType::String && field.size() > 0 && !v.isNull() && v.toString().size() > field.size())
        v = v.toString().left(field.size());

    if (calcWrite) {
        (*override_)[size_t(i)] = v;
        return;
    }
    if (field.onValidate)
        field.onValidate(field, v);
    if (i >= int(buffer_.size()))
        buffer_.resize(fields_.size());
    buffer_[size_t(i)] = v;
    setFieldAssigned(i, true);
    modified_ = true;
    if (autoCalcFields && onCalcFields && !field.isCalculated())
        calculate(buffer_);
    notifyRecord(&field);
    if (field.onChange)
        field.onChange(field);
}

// ---------------------------------------------------------------------------------------------
// Calculated fields and the filter

void Query::calculate(std::vector<QVariant>& values)
{
    if (!onCalcFields)
        return;
    bool any = false;
    for (const auto& f : fields_)
        if (f->isCalculated()) {
            any = true;
            if (size_t(f->index_) < values.size())
                values[size_t(f->index_)] = QVariant();
        }
    if (!any)
        return;
    const Row* row = nullptr;
    if (&values == &buffer_)
        row = state_ == DatasetState::Insert ? nullptr : currentRow();
    else
        for (const auto& r : store_)
            if (&r->values == &values) {
                row = r.get();
                break;
            }
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    override_ = &values;
    overrideRow_ = row;
    state_ = DatasetState::CalcFields;
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    onCalcFields(*this);
}

void Query::calculateAll()
{
    if (!onCalcFields)
        return;
    bool any = false;
    for (const auto& f : fields_)
        any = any || f->isCalculated();
    if (!any)
        return;
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    state_ = DatasetState::CalcFields;
    for (auto& r : store_) {
        for (const auto& f : fields_)
            if (f->isCalculated())
                r->values[size_t(f->index_)] = QVariant();
        override_ = &r->values;
        overrideRow_ = r.get();
        onCalcFields(*this);
    }
}

bool Query::filtering() const { return filtered_ && (filterExpr_ || onFilterRecord); }

bool Query::accepts(Row& row)
{
    if (!filtering())
        return true;
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    override_ = &row.values;
    overrideRow_ = &row;
    state_ = DatasetState::Filter;
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    if (filterExpr_ && !filterExpr_->evaluate(*this, filterOptions))
        return false;
    return !onFilterRecord || onFilterRecord(*this);
}

void Query::rebuildView()
{
    view_.clear();
    view_.reserve(store_.size());
    for (auto& r : store_)
        if (r->status != UpdateStatus::Deleted && (r.get() == insertRow_ || accepts(*r)))
            view_.push_back(r.get());
}

int Query::indexOfRow(const Row* row) const
{
    if (!row)
        return -1;
    if (cur_ >= 0 && cur_ < int(view_.size()) && view_[size_t(cur_)] == row)
        return cur_;
    const auto it = std::find(view_.begin(), view_.end(), row);
    return it == view_.end() ? -1 : int(it - view_.begin());
}

void Query::setFiltered(bool on)
{
    if (!active()) {
        filtered_ = on;
        return;
    }
    checkBrowseMode();
    filtered_ = on;
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        rebuildView();
        placeCursor(view_.empty() ? -1 : 0);
    }
    first();
}

void Query::setFilter(const QString& text)
{
    auto parsed = FilterExpression::parse(text);
    filterText_ = text;
    filterExpr_ = std::move(parsed);
    if (active() && filtered_)
        setFiltered(true);
}

// ---------------------------------------------------------------------------------------------
// Opening and reading

void Query::open()
{
    if (active())
        close();
    fire(beforeOpen);
    openCursor();
    setState(DatasetState::Browse);
    fire(afterOpen);
    if (!view_.empty())
        fire(afterScroll);
}

void Query::openCursor() { runStatement(true); }

void Query::close()
{
    if (!active())
        return;
    fire(beforeClose);
    notifyReset(true);
    store_.clear();
    view_.clear();
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    override_ = nullptr;
    overrideRow_ = nullptr;
    cur_ = -1;
    eof_ = bof_ = true;
    resetRecordFlags();
    state_ = DatasetState::Inactive;
    notifyReset(false);
    if (notifying())
        emit stateChanged();
    fire(afterClose);
}

void Query::loadRows(std::vector<std::vector<QVariant>> rows)
{
    notifyReset(true);
    ScopeExit done{[&] { notifyReset(false); }};
    const size_t n = fields_.size();
    store_.clear();
    view_.clear();
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    store_.reserve(rows.size());
    nextRowId_ = 1;
    cacheCounter_ = 0;
    for (auto& values : rows) {
        auto row = std::make_unique<Row>();
        row->values = std::move(values);
        row->values.resize(n);
        row->id = nextRowId_++;
        store_.push_back(std::move(row));
    }
    try {
        calculateAll();
        rebuildView();
    } catch (...) {
        store_.clear();
        view_.clear();
        cur_ = -1;
        eof_ = bof_ = true;
        throw;
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    resetRecordFlags();
}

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
        if (call->commit) {
            Transaction unit(database());
            (*proc)(database(), args);
            unit.commit();
        } else {
            (*proc)(database(), args);
        }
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

void Query::refresh()
{
    checkBrowseMode();
    if (updatesPending())
        throw Error(errorPrefix() + QStringLiteral("Não é possível atualizar os dados com alterações pendentes."));
    fire(beforeRefresh);
    std::vector<Field*> keys;
    QVariantList keyValues;
    if (!keyFields.isEmpty() && currentRow()) {
        keys = fieldsOf(keyFields.join(';'));
        for (Field* f : keys)
            keyValues << f->value();
    }
    const int position = cur_;
    if (writesToDatabase())
        openCursor();
    int target = -1;
    if (!keys.empty())
        target = findRow(fieldsOf(keyFields.join(';')), keyValues, {});
    if (target < 0 && !view_.empty())
        target = std::clamp(position, 0, int(view_.size()) - 1);
    placeCursor(target);
    notifyScrolled();
    fire(afterRefresh);
}

// ---------------------------------------------------------------------------------------------
// States

void Query::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (notifying())
        emit stateChanged();
    else
        changedWhileDisabled_ = true;
}

QString Query::errorPrefix() const
{
    return objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
}

void Query::checkActive() const
{
    if (!active())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados fechado"));
}

void Query::checkInactive() const
{
    if (active())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados aberto"));
}

bool Query::canModify() const
{
    if (readOnly)
        return false;
    if (cachedUpdates_ || !writesToDatabase())
        return true;
    return onUpdateRecord || updateObject();
}

void Query::checkCanModify() const
{
    if (!canModify())
        throw Error(errorPrefix() + QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
}

void Query::checkBrowseMode()
{
    checkActive();
    if (!editing())
        return;
    requestUpdateRecord();
    if (modified_)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------------------------------------
// Navigation

void Query::placeCursor(int index)
{
    cur_ = index;
    eof_ = bof_ = view_.empty();
    resetRecordFlags();
}

void Query::afterMove()
{
    notifyScrolled();
    fire(afterScroll);
}

void Query::first()
{
    checkBrowseMode();
    fire(beforeScroll);
    placeCursor(view_.empty() ? -1 : 0);
    bof_ = true;
    afterMove();
}

void Query::last()
{
    checkBrowseMode();
    fire(beforeScroll);
    placeCursor(int(view_.size()) - 1);
    eof_ = true;
    afterMove();
}

void Query::next()
{
    checkBrowseMode();
    fire(beforeScroll);
    if (eof_)
        return;
    bof_ = false;
    if (cur_ + 1 < int(view_.size())) {
        ++cur_;
        resetRecordFlags();
    } else {
        eof_ = true;
    }
    afterMove();
}

void Query::prior()
{
    checkBrowseMode();
    fire(beforeScroll);
    if (bof_)
        return;
    eof_ = false;
    if (cur_ > 0) {
        --cur_;
        resetRecordFlags();
    } else {
        bof_ = true;
    }
    afterMove();
}

int Query::moveBy(int distance)
{
    checkBrowseMode();
    fire(beforeScroll);
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_)))
        return 0;
    const int size = int(view_.size());
    const int from = cur_;
    int target = cur_ + distance;
    eof_ = bof_ = false;
    if (target >= size) {
        target = size - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    if (target != cur_) {
        cur_ = target;
        resetRecordFlags();
    }
    afterMove();
    return cur_ - from;
}

void Query::moveTo(int index)
{
    checkActive();
    if (index < 0 || index >= int(view_.size()))
        throw Error(QStringLiteral("Registro fora do intervalo."));
    if (index == cur_ && !editing()) {
        eof_ = bof_ = false;
        return;
    }
    checkBrowseMode();
    if (index >= int(view_.size()))
        throw Error(QStringLiteral("Registro fora do intervalo."));
    fire(beforeScroll);
    placeCursor(index);
    afterMove();
}

// ---------------------------------------------------------------------------------------------
// Editing

void Query::edit()
{
    checkActive();
    if (editing())
        return;
    if (view_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(beforeEdit);
    buffer_ = currentRow()->values;
    resetRecordFlags();
    setState(DatasetState::Edit);
    notifyRecord(nullptr);
    fire(afterEdit);
}

void Query::insert() { beginInsert(false); }

void Query::append() { beginInsert(true); }

void Query::beginInsert(bool append)
{
    checkBrowseMode();
    checkCanModify();
    fire(beforeInsert);
    fire(beforeScroll);
    const int size = int(view_.size());
    const int pos = append || cur_ < 0 ? size : cur_;
    Row* before = currentRow();

    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->values.resize(fields_.size());
    Row* raw = row.get();
    if (pos < size) {
        const Row* next = view_[size_t(pos)];
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& r) { return r.get() == next; });
        store_.insert(it, std::move(row));
    } else {
        store_.push_back(std::move(row));
    }
    if (notifying())
        emit rowAboutToBeInserted(pos);
    view_.insert(view_.begin() + pos, raw);
    cur_ = pos;
    eof_ = bof_ = false;
    if (notifying())
        emit rowInserted(pos);
    insertRow_ = raw;
    rowBeforeInsert_ = before;
    buffer_.assign(fields_.size(), QVariant());
    resetRecordFlags();
    setState(DatasetState::Insert);
    try {
        fire(onNewRecord);
    } catch (...) {
        removeInsertRow();
        setState(DatasetState::Browse);
        notifyScrolled();
        throw;
    }
    modified_ = false;
    if (autoCalcFields)
        calculate(buffer_);
    notifyRecord(nullptr);
    fire(afterInsert);
    afterMove();
}

void Query::removeInsertRow()
{
    const int pos = indexOfRow(insertRow_);
    if (pos >= 0) {
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
    }
    auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& r) { return r.get() == insertRow_; });
    if (it != store_.end())
        store_.erase(it);
    insertRow_ = nullptr;
    int back = indexOfRow(rowBeforeInsert_);
    rowBeforeInsert_ = nullptr;
    if (back < 0 && !view_.empty())
        back = std::clamp(pos, 0, int(view_.size()) - 1);
    buffer_.clear();
    placeCursor(view_.empty() ? -1 : back);
}

void Query::post()
{
    checkActive();
    requestUpdateRecord();
    if (!editing())
        return;
    fire(beforePost);
    for (const auto& f : fields_)
        if (f->required && !f->isCalculated() && buffer_[size_t(f->index_)].isNull())
            throw Error(errorPrefix() + QStringLiteral("O campo '%1' deve ter um valor").arg(f->caption()));
    const bool inserting = state_ == DatasetState::Insert;
    if (!cachedUpdates_ && writesToDatabase())
        runWithErrorEvent(onPostError, [&] { writeRecord(inserting ? UpdateKind::Insert : UpdateKind::Modify); });

    Row* r = inserting ? insertRow_ : currentRow();
    if (cachedUpdates_) {
        if (inserting) {
            r->status = UpdateStatus::Inserted;
            r->cacheOrder = ++cacheCounter_;
        } else if (r->status == UpdateStatus::Unmodified) {
            r->original = r->values;
            r->status = UpdateStatus::Modified;
            r->cacheOrder = ++cacheCounter_;
        }
    }
    r->values = std::move(buffer_);
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    resetRecordFlags();
    setState(DatasetState::Browse);
    if (filtering() && !accepts(*r)) {
        const int pos = cur_;
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
        placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
        notifyScrolled();
    } else {
        notifyRecord(nullptr);
    }
    fire(afterPost);
}

void Query::cancel()
{
    if (!editing())
        return;
    fire(beforeCancel);
    const bool inserting = state_ == DatasetState::Insert;
    if (inserting) {
        removeInsertRow();
    } else {
        buffer_.clear();
        resetRecordFlags();
    }
    setState(DatasetState::Browse);
    if (inserting)
        notifyScrolled();
    else
        notifyRecord(nullptr);
    fire(afterCancel);
}

void Query::deleteRecord()
{
    checkActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados vazio"));
    checkCanModify();
    fire(beforeDelete);
    fire(beforeScroll);
    Row* r = currentRow();
    if (!cachedUpdates_ && writesToDatabase()) {
        runWithErrorEvent(onDeleteError, [&] {
            auto saved = std::make_pair(override_, overrideRow_);
            override_ = &r->values;
            overrideRow_ = r;
            ScopeExit restore{[&] { std::tie(override_, overrideRow_) = saved; }};
            writeRecord(UpdateKind::Delete);
        });
    }
    const int pos = cur_;
    if (notifying())
        emit rowAboutToBeRemoved(pos);
    view_.erase(view_.begin() + pos);
    if (notifying())
        emit rowRemoved(pos);
    if (cachedUpdates_ && r->status != UpdateStatus::Inserted) {
        if (r->status == UpdateStatus::Unmodified)
            r->cacheOrder = ++cacheCounter_;
        r->status = UpdateStatus::Deleted;
    } else {
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& x) { return x.get() == r; });
        if (it != store_.end())
            store_.erase(it);
    }
    buffer_.clear();
    setState(DatasetState::Browse);
    placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
    notifyScrolled();
    fire(afterDelete);
    fire(afterScroll);
}

void Query::appendRecord(const QVariantList& values)
{
    append();
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (values[i].isValid())
            field(i).setValue(values[i]);
    post();
}

void Query::insertRecord(const QVariantList& values)
{
    insert();
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (values[i].isValid())
            field(i).setValue(values[i]);
    post();
}

void Query::runWithErrorEvent(const ErrorEvent& handler, const std::function<void()>& op)
{
    for (;;) {
        try {
            op();
            return;
        } catch (const Error& e) {
            if (!handler)
                throw;
            DataAction action = DataAction::Fail;
            handler(*this, e, action);
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                throw Abort();
        }
    }
}

void Query::writeRecord(UpdateKind kind)
{
    Transaction t(database());
    applyRecord(kind);
    t.commit();
}

bool Query::applyRecord(UpdateKind kind)
{
    UpdateAction action = UpdateAction::Fail;
    if (onUpdateRecord) {
        onUpdateRecord(*this, kind, action);
    } else if (UpdateSQL* u = updateObject()) {
        u->apply(kind);
        action = UpdateAction::Applied;
    } else {
        throw Error(errorPrefix() + QStringLiteral("Não há objeto de atualização para gravar as alterações."));
    }
    switch (action) {
    case UpdateAction::Applied: return true;
    case UpdateAction::Skip: return false;
    case UpdateAction::Abort: throw Abort();
    case UpdateAction::Fail: break;
    }
    throw Error(errorPrefix() + QStringLiteral("Falha na atualização do registro."));
}

// ---------------------------------------------------------------------------------------------
// Cached updates

UpdateSQL* Query::updateObject() const { return updateObjectRef_ ? updateObject_ : nullptr; }

void Query::setUpdateObject(UpdateSQL* updateObject)
{
    updateObject_ = updateObject;
    updateObjectRef_ = updateObject;
    if (updateObject)
        updateObject->setDataSet(this);
}

void Query::setCachedUpdates(bool on)
{
    if (on == cachedUpdates_)
        return;
    if (active() && updatesPending())
        throw Error(errorPrefix() + QStringLiteral("Há alterações pendentes no cache."));
    cachedUpdates_ = on;
}

bool Query::updatesPending() const
{
    for (const auto& r : store_)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Query::updateStatus() const
{
    if (state_ == DatasetState::Insert && !override_)
        return UpdateStatus::Inserted;
    const Row* r = override_ ? overrideRow_ : currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void Query::applyUpdates()
{
    checkActive();
    if (editing())
        post();
    std::vector<Row*> pending;
    for (const auto& r : store_)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r.get());
    if (pending.empty())
        return;
    if (!onUpdateRecord && !updateObject())
        throw Error(errorPrefix() + QStringLiteral("Não há objeto de atualização para gravar as alterações."));
    std::stable_sort(pending.begin(), pending.end(), [](const Row* a, const Row* b) { return a->cacheOrder < b->cacheOrder; });

    std::optional<Transaction> unit;
    if (hasDatabase())
        unit.emplace(database());
    auto saved = std::make_pair(override_, overrideRow_);
    ScopeExit restore{[&] { std::tie(override_, overrideRow_) = saved; }};
    for (Row* r : pending) {
        override_ = &r->values;
        overrideRow_ = r;
        const UpdateKind kind = r->status == UpdateStatus::Inserted ? UpdateKind::Insert
                              : r->status == UpdateStatus::Deleted  ? UpdateKind::Delete
                                                                    : UpdateKind::Modify;
        applyRecord(kind);
    }
    if (unit)
        unit->commit();
}

void Query::commitUpdates()
{
    for (auto it = store_.begin(); it != store_.end();) {
        Row& r = **it;
        if (r.status == UpdateStatus::Deleted) {
            it = store_.erase(it);
            continue;
        }
        r.status = UpdateStatus::Unmodified;
        r.original.clear();
        r.original.shrink_to_fit();
        r.cacheOrder = 0;
        ++it;
    }
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    if (editing())
        cancel();
    Row* current = currentRow();
    const int position = cur_;
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        for (auto it = store_.begin(); it != store_.end();) {
            Row& r = **it;
            if (r.status == UpdateStatus::Inserted) {
                if (current == &r)
                    current = nullptr;
                it = store_.erase(it);
                continue;
            }
            if (!r.original.empty())
                r.values = std::move(r.original);
            r.original.clear();
            r.status = UpdateStatus::Unmodified;
            r.cacheOrder = 0;
            ++it;
        }
        rebuildView();
        int idx = indexOfRow(current);
        if (idx < 0 && !view_.empty())
            idx = std::clamp(position, 0, int(view_.size()) - 1);
        placeCursor(view_.empty() ? -1 : idx);
    }
    notifyScrolled();
}

void Query::revertRecord()
{
    checkActive();
    if (editing())
        cancel();
    Row* r = currentRow();
    if (!r)
        return;
    if (r->status == UpdateStatus::Modified) {
        r->values = std::move(r->original);
        r->original.clear();
        r->status = UpdateStatus::Unmodified;
        r->cacheOrder = 0;
        notifyRecord(nullptr);
    } else if (r->status == UpdateStatus::Inserted) {
        const int pos = cur_;
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& x) { return x.get() == r; });
        store_.erase(it);
        placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
        notifyScrolled();
    }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks, locate, sort

Bookmark Query::bookmark() const
{
    const Row* r = currentRow();
    if (!r || state_ == DatasetState::Insert)
        return {};
    return Bookmark(r->id);
}

bool Query::bookmarkValid(const Bookmark& b) const
{
    if (b.isNull())
        return false;
    return std::any_of(view_.begin(), view_.end(), [&](const Row* r) { return r->id == b.id_; });
}

void Query::gotoBookmark(const Bookmark& b)
{
    checkBrowseMode();
    fire(beforeScroll);
    const auto it = std::find_if(view_.begin(), view_.end(), [&](const Row* r) { return r->id == b.id_; });
    if (b.isNull() || it == view_.end())
        throw Error(errorPrefix() + QStringLiteral("Registro não encontrado."));
    placeCursor(int(it - view_.begin()));
    afterMove();
}

std::vector<Field*> Query::fieldsOf(const QString& names)
{
    std::vector<Field*> out;
    for (const QString& n : splitFieldNames(names))
        out.push_back(&fieldByName(n));
    if (out.empty())
        throw Error(errorPrefix() + QStringLiteral("Nenhum campo informado."));
    return out;
}

namespace {

QVariantList valuesFor(const QVariant& values, size_t count)
{
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList) {
        QVariantList l = values.toList();
        if (size_t(l.size()) == count)
            return l;
        if (count == 1)
            return {values};
        throw Error(QStringLiteral("O número de valores não confere com o número de campos."));
    }
    if (count != 1)
        throw Error(QStringLiteral("O número de valores não confere com o número de campos."));
    return {values};
}

} // namespace

bool Query::matches(const Row& row, const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const
{
    const Qt::CaseSensitivity cs = o.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field* f = fields[k];
        const QVariant& fv = row.values[size_t(f->index())];
        const QVariant& kv = values[int(k)];
        const bool keyNull = kv.isNull() || (kv.typeId() == QMetaType::QString && kv.toString().isEmpty());
        if (keyNull) {
            if (!fv.isNull())
                return false;
            continue;
        }
        if (fv.isNull())
            return false;
        const FieldType t = f->dataType();
        if (t == FieldType::String || (t == FieldType::Unknown && fv.typeId() == QMetaType::QString)) {
            const QString a = fv.toString();
            const QString b = convert::toString(kv);
            if (o.testFlag(LocateOption::PartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            continue;
        }
        QVariant key;
        try {
            key = kv.typeId() == QMetaType::QString && t != FieldType::Unknown ? convert::fromText(kv.toString(), t)
                                                                              : convert::toFieldValue(kv, t);
        } catch (const Error&) {
            return false;
        }
        if (compareValues(fv, key, t == FieldType::Unknown ? convert::typeOfValue(fv) : t, false) != 0)
            return false;
    }
    return true;
}

int Query::findRow(const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const
{
    for (size_t i = 0; i < view_.size(); ++i)
        if (matches(*view_[i], fields, values, o))
            return int(i);
    return -1;
}

bool Query::locate(const QString& names, const QVariant& values, LocateOptions options)
{
    checkBrowseMode();
    const std::vector<Field*> fields = fieldsOf(names);
    const QVariantList keys = valuesFor(values, fields.size());
    fire(beforeScroll);
    const int idx = findRow(fields, keys, options);
    if (idx < 0)
        return false;
    placeCursor(idx);
    afterMove();
    return true;
}

QVariant Query::lookup(const QString& names, const QVariant& values, const QString& resultFields)
{
    checkActive();
    const std::vector<Field*> fields = fieldsOf(names);
    const std::vector<Field*> results = fieldsOf(resultFields);
    const int idx = findRow(fields, valuesFor(values, fields.size()), {});
    if (idx < 0)
        return QVariant();
    if (results.size() == 1)
        return valueAt(idx, results[0]->index());
    QVariantList out;
    for (Field* f : results)
        out << valueAt(idx, f->index());
    return out;
}

void Query::sortOnFields(const QString& names, bool caseInsensitive, bool descending)
{
    checkBrowseMode();
    const std::vector<Field*> fields = fieldsOf(names);
    Row* current = currentRow();
    notifyReset(true);
    ScopeExit done{[&] { notifyReset(false); }};
    std::stable_sort(store_.begin(), store_.end(), [&](const auto& a, const auto& b) {
        for (Field* f : fields) {
            const int c = compareValues(a->values[size_t(f->index())], b->values[size_t(f->index())], f->dataType(),
                                        caseInsensitive);
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    rebuildView();
    const int idx = indexOfRow(current);
    placeCursor(view_.empty() ? -1 : std::max(idx, 0));
    notifyScrolled();
}

// ---------------------------------------------------------------------------------------------
// Notifications

void Query::deferError(std::exception_ptr error)
{
    if (!deferredError_)
        deferredError_ = std::move(error);
}

void Query::requestUpdateRecord()
{
    deferredError_ = nullptr;
    emit updateRecordRequested();
    if (deferredError_)
        std::rethrow_exception(std::exchange(deferredError_, nullptr));
}

void Query::disableControls() { ++disabled_; }

void Query::enableControls()
{
    if (disabled_ == 0)
        return;
    if (--disabled_ > 0)
        return;
    changedWhileDisabled_ = false;
    emit aboutToReset();
    emit reset();
    emit stateChanged();
    emit scrolled();
}

void Query::notifyReset(bool before)
{
    if (!notifying()) {
        changedWhileDisabled_ = true;
        return;
    }
    if (before)
        emit aboutToReset();
    else
        emit reset();
}

void Query::notifyRecord(Field* f)
{
    if (notifying())
        emit recordChanged(cur_, f);
    else
        changedWhileDisabled_ = true;
}

void Query::notifyScrolled()
{
    if (notifying())
        emit scrolled();
    else
        changedWhileDisabled_ = true;
}

} // namespace kavro::db
