#pragma once
// The dataset: a statement with named parameters whose result rows are held in memory, with the
// editing states, events, cached updates and navigation of a data-aware dataset.
//
//   Query q(db);
//   q.sql() << "SELECT NOME FROM KAVRO_FIS.EMPRESA" << " WHERE CODIGO_EMPRESA = :EMPRESA";
//   q.paramByName("EMPRESA").setValue(1);
//   q.open();
//   QString nome = q.fieldByName("NOME").asString();
//
// The text kept is the system's own SQL; the connection's translator makes what is sent.
// Field and parameter names ignore case. A Query made without SQL and with fields declared in code
// is an in-memory table (see MemDataset).
//
// Order of the events (each "before" event may throw kavro::Abort, or any error, to stop the
// operation; the state is then what it was before the operation began):
//
//   open()          beforeOpen, [rows read, onCalcFields per row, filter], afterOpen,
//                   afterScroll (only when there is a row)
//   close()         beforeClose, afterClose (an edit in progress and the cached updates are dropped)
//   first(), last(), next(), prior(), moveBy(), moveTo(), gotoBookmark(), locate()
//                   [checkBrowseMode], beforeScroll, afterScroll (next() at eof and prior() at bof
//                   stop after beforeScroll; a locate that finds nothing too; moveTo() to the
//                   current record does nothing)
//   edit()          [checkBrowseMode], beforeEdit, state Edit, afterEdit; on an empty dataset edit()
//                   is insert(); in edit or insert state it does nothing
//   insert(), append()
//                   [checkBrowseMode], beforeInsert, beforeScroll, new row, state Insert,
//                   onNewRecord (an error here cancels the new row and passes on), afterInsert,
//                   afterScroll
//   post()          [editors write their text], beforePost, [the record is written: into the cache
//                   with cached updates, otherwise through the update object; a write error goes to
//                   onPostError], state Browse, afterPost; in browse state it does nothing
//   cancel()        beforeCancel, [the new row is removed / the changes dropped], state Browse,
//                   afterCancel; in browse state it does nothing
//   deleteRecord()  in insert state: cancel(); otherwise beforeDelete, beforeScroll, [the row is
//                   removed: into the cache, or through the update object; a write error goes to
//                   onDeleteError], state Browse, afterDelete, afterScroll
//   refresh()       [checkBrowseMode], beforeRefresh, [rows read again, position kept], afterRefresh
//   refreshRecordFrom()  no event: the current record takes the values read again
//   applyUpdates()  [post when editing], the cached rows in the order they were first changed, each
//                   through onUpdateRecord or the update object; inside a unit of work of its own
//                   (a savepoint of the caller's transaction), so that a failure writes nothing,
//                   keeps every cached change and can be applied again; it never commits the caller's
//                   transaction and leaves the cache to commitUpdates()
//   checkBrowseMode(): in edit or insert state, post() when a field was changed, else cancel()
//
// Field writes run the field's onValidate, store the value, recalculate the calculated fields and
// then run its onChange.
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/RowMemory.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kavro::db {

struct ProcedureArgs;
struct Block;
struct TranslatedSql;
class UpdateSQL;
class FilterExpression;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
// What onUpdateRecord did with the record: Applied (written), Skip (nothing to write), Fail (the
// apply fails), Abort (the apply stops silently).
enum class UpdateAction { Fail, Abort, Skip, Applied };
// Answer of onPostError / onDeleteError: Fail (the error passes on), Abort (silent abort), Retry.
enum class DataAction { Fail, Abort, Retry };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

enum class FilterOption { CaseInsensitive = 0x1, NoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(FilterOptions, FilterOption)

// A mark on a record. It stays valid while the record exists; after the dataset is re-opened it
// names the record at the same position of the new result.
class Bookmark {
public:
    Bookmark() = default;
    bool isNull() const { return id_ == 0; }
    bool operator==(const Bookmark& o) const { return id_ == o.id_; }

private:
    friend class Query;
    explicit Bookmark(quint64 id) : id_(id) {}
    quint64 id_ = 0;
};

class Query : public QObject {
    Q_OBJECT

public:
    using Event = std::function<void(Query& dataSet)>;
    using ErrorEvent = std::function<void(Query& dataSet, const Error& error, DataAction& action)>;
    using UpdateRecordEvent = std::function<void(Query& dataSet, UpdateKind kind, UpdateAction& action)>;
    using FilterEvent = std::function<bool(Query& dataSet)>;

    explicit Query(Database db, QObject* owner = nullptr);
    // On the connection that the database name stands for ("Data_Base"), looked up each time the
    // query opens or runs a statement; the rows read, their cached updates and refresh() stay with
    // the connection they came from.
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"), QObject* owner = nullptr);
    explicit Query(QObject* owner);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The connection; throws when the database name stands for none (or the query has none).
    const Database& database() const;
    // Puts a closed dataset on a connection of its own (in place of a database name).
    void setDatabase(Database db);
    bool hasDatabase() const;
    // Closes every open dataset made on that database name, as the database component does when it
    // is closed or attached to another connection (DBSync); the first error is raised after all.
    static void closeDatasets(const QString& databaseName);

    // SQL as lines; changing them re-reads the parameter list (values of kept names stay).
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return parsed_ && sql_ == parsedLines_ ? parsedText_ : sql_.join('\n'); }

    // Parameters
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    int paramCount();
    Param& param(int i);

    // Opening and closing (re-opens when already open).
    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    bool editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    // Runs a statement that returns no rows; answers the rows affected.
    int execSql();
    int rowsAffected() const { return rowsAffected_; }
    // Reads the rows again, keeping the current record (by keyFields when set, else by position).
    void refresh();
    // Computes the calculated columns of every row again over the values already read (no statement
    // runs), keeping the current record.
    void recalculateFields();
    QStringList keyFields;
    // On PostgreSQL the server plans each run of the statement for its values instead of keeping one
    // plan for any value: for a statement whose filters its values switch on and off
    // (":FLAG = 'S' AND ..."), where a kept plan can only guess how many rows pass them.
    bool planWithValues = false;

    // Fields. Fields keep their objects (and presentation) across re-opening by name.
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i) { return *fields_.at(size_t(i)); }
    const Field& field(int i) const { return *fields_.at(size_t(i)); }
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name);
    const Field* findField(const QString& name) const;
    QStringList fieldNames() const;
    // Declares a field in code (closed dataset only): a data field must be in the result and takes
    // the type given; a calculated field is filled by onCalcFields.
    Field& addField(const QString& name, FieldType type, int size = 0);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    bool autoCalcFields = true;          // recalculate while a record is edited

    // Navigation
    bool isEmpty() const { return view_.empty(); }
    int recordCount() const { return int(view_.size()); }
    int recNo() const { return cur_ + 1; }   // 1-based, 0 when empty
    void setRecNo(int recNo) { moveTo(recNo - 1); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    void moveTo(int index);                  // 0-based row

    // Editing
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();
    bool canModify() const;
    bool readOnly = false;
    // A field of the record was written since it was read.
    bool modified() const { return modified_; }
    // Appends (inserts) a record with the values in field order and posts it.
    void appendRecord(const QVariantList& values);
    void insertRecord(const QVariantList& values);
    // Replaces the current record's values by those of source's current record, as read again from
    // the database (fields by name, else by position; calculated fields are computed anew): no
    // edit, no post, no event, nothing cached or written. Browse state only, and not on a record
    // with cached changes. A record the local filter no longer accepts leaves the view.
    void refreshRecordFrom(const Query& source);

    // Cached updates
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    UpdateSQL* updateObject() const;
    void setUpdateObject(UpdateSQL* updateObject);
    void applyUpdates();
    void commitUpdates();
    // commitUpdates() for a save that ran inside a caller's transaction: the cache is cleared now,
    // and when that transaction rolls back the rows the save wrote get their cached changes back (an
    // insert is pending again, a change keeps its values as read), so that the next apply writes
    // them again. Outside a transaction it is commitUpdates().
    void commitUpdatesWithTransaction();
    void cancelUpdates();
    bool updatesPending() const;
    UpdateStatus updateStatus() const;
    void revertRecord();
    // One field of the current record (browse state), leaving its record's other cached changes
    // alone: acceptCachedField takes the field's value as written to the database (its old value
    // becomes it); restoreCachedField puts a value back into it, with no edit, post or event. A
    // record whose fields then all hold their values as read leaves the cache.
    void acceptCachedField(const QString& fieldName);
    void restoreCachedField(const QString& fieldName, const QVariant& value);

    // Bookmarks and search
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const;
    void gotoBookmark(const Bookmark& b);
    // Moves to the first record whose fields ("A;B") hold the values (one value, or a list of one
    // per field); PartialKey compares texts by their beginning. False (and no move) when none does.
    bool locate(const QString& fields, const QVariant& values, LocateOptions options = {});
    // The result field(s) of the first matching record, without moving; Null when none matches.
    QVariant lookup(const QString& fields, const QVariant& values, const QString& resultFields);

    // Local filter: onFilterRecord and/or a filter text ("CODIGO = 12 AND NOME = 'A*'"),
    // applied while filtered is on.
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);
    QString filter() const { return filterText_; }
    void setFilter(const QString& text);
    FilterOptions filterOptions;
    FilterEvent onFilterRecord;

    // Sorts the rows by fields ("A;B"), keeping the current record.
    void sortOnFields(const QString& fields, bool caseInsensitive = true, bool descending = false);

    // Notifications to grids and editors are held while disabled (counted); enabling sends one
    // full refresh.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Events (see the order at the top of this file)
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
    Event beforeCancel, afterCancel, beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event beforeRefresh, afterRefresh;
    Event onNewRecord, onCalcFields;
    ErrorEvent onPostError, onDeleteError;
    UpdateRecordEvent onUpdateRecord;

    // Values for fields, grids and editors.
    QVariant currentValue(int fieldIndex) const;
    QVariant oldFieldValue(int fieldIndex) const;
    QVariant valueAt(int row, int fieldIndex) const;
    // Runs fn with row (0-based, visible) standing as the current record for reading.
    void readRow(int row, const std::function<void()>& fn) const;
    void setFieldValue(Field& field, const QVariant& value);
    bool fieldAssigned(int fieldIndex) const;
    void setFieldAssigned(int fieldIndex, bool on);
    // A control that fails to write its input while the dataset asks for it (updateRecordRequested)
    // hands its error here; the operation that asked (post, a move) then fails with it.
    void deferError(std::exception_ptr error);

signals:
    void aboutToReset();                       // rows and fields will change wholesale
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void recordChanged(int row, kavro::db::Field* field);   // field nullptr: the whole record
    void stateChanged();
    void scrolled();                           // the current record changed
    void updateRecordRequested();              // editors write what is typed into their fields

protected:
    struct Row {
        std::vector<QVariant> values;          // data fields, then calculated fields
        std::vector<QVariant> original;        // cached updates: the values as read, once changed
        quint64 id = 0;
        UpdateStatus status = UpdateStatus::Unmodified;
        quint64 cacheOrder = 0;
    };

    // Reads the rows of the statement (a MemDataset makes an empty table).
    virtual void openCursor();
    virtual bool writesToDatabase() const { return true; }
    // Replaces the rows: values in data-field order (calculated values are computed).
    void loadRows(std::vector<std::vector<QVariant>> rows);
    void setFieldsFrom(const QStringList& names, const std::vector<FieldType>& types);
    std::vector<std::unique_ptr<Field>>& fieldList()
    {
        fieldsByName_.clear();
        return fields_;
    }
    void checkInactive() const;
    void checkActive() const;
    QString errorPrefix() const;
    // Notifications (held while controls are disabled)
    bool notifying() const { return disabled_ == 0; }
    void notifyReset(bool before);
    void notifyRecord(Field* f);
    void notifyScrolled();
    // Counts what is connected to the dataset's signals: a dataset no control shows (a read by a
    // key, a routine's list) sends its notifications to nobody and skips them.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    bool listened() const { return listeners_.load(std::memory_order_relaxed) > 0; }
    void syncParams();
    // The place of the parameter among params_, -1 when there is none.
    int paramIndex(const QString& name);
    void resolveDatabase();
    ProcedureArgs argumentsOf(const QStringList& arguments);
    void runBlock(const Block& block);
    // Fills the tables of the table functions the statement reads; answers the text that reads
    // those tables in their place.
    QString withTableFunctions(const QString& text);
    void runStatement(bool select);
    struct LastRun;
    void runTranslated(bool select, LastRun& run);
    // The text sent for `text` and its slots, kept on the connection by text and parameter types.
    TranslatedSql translation(const Database& db, const QString& text);
    void fetch();
    // The rows held go; their vectors stay in rowMemory_.
    void dropRows();

    void fire(const Event& e) { if (e) e(*this); }
    void requestUpdateRecord();
    void setState(DatasetState s);
    void checkCanModify() const;
    void beginInsert(bool append);
    void runWithErrorEvent(const ErrorEvent& handler, const std::function<void()>& op);
    void writeRecord(UpdateKind kind);
    bool applyRecord(UpdateKind kind);
    void removeInsertRow();
    void settleCachedField(const QString& fieldName, const QVariant* restored);
    void showOrDropFiltered(Row& r);
    void resetRecordFlags();
    void calculate(std::vector<QVariant>& values);
    void calculateAll();
    bool accepts(Row& row);
    bool filtering() const;
    void rebuildView();
    int indexOfRow(const Row* row) const;
    Row* currentRow() const;
    const std::vector<QVariant>* activeValues() const;
    const Row* activeRow() const;
    void placeCursor(int index);
    void afterMove();
    std::vector<Field*> fieldsOf(const QString& names);
    bool matches(const Row& row, const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const;
    int findRow(const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const;
    int dataFieldCount() const;
    void forgetOwnFieldMemos();


    mutable Database db_;
    QString databaseName_;
    QStringList sql_;
    QStringList parsedLines_;                   // the lines parsedText_ was made from
    bool parsed_ = false;
    QString parsedText_;
    std::vector<std::unique_ptr<Param>> params_;
    size_t paramHint_ = 0;                      // where the next look-up by name starts (after the last found)
    std::vector<std::unique_ptr<Field>> fields_;
    mutable QHash<QString, Field*> fieldsByName_;   // names as looked up → their field
    // the memo slots (FieldMemo.h) the dataset wrote since its memos were last forgotten; more than
    // fit: kManyMemoSlots
    static constexpr unsigned char kManyMemoSlots = 255;
    std::array<unsigned char, 7> memoSlots_{};
    unsigned char memoSlotCount_ = 0;
    std::vector<std::unique_ptr<Row>> store_;   // every row in order, cached deletions included
    std::vector<Row*> view_;                    // the rows the dataset shows
    RowMemory rowMemory_;                       // the last result's row vectors, for the next one
    std::vector<std::unique_ptr<Row>> spareRows_;   // the last result's rows, emptied, for the next one
    std::unique_ptr<LastRun> lastRun_;          // what the last statement's text was worked out to
    DatasetState state_ = DatasetState::Inactive;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int rowsAffected_ = 0;

    std::vector<QVariant> buffer_;              // the record being edited or inserted
    std::vector<char> assigned_;                // fields written since the record was read
    bool modified_ = false;
    Row* insertRow_ = nullptr;                  // the row being inserted
    Row* rowBeforeInsert_ = nullptr;
    // Values read in place of the current record while calculating, filtering, applying or painting.
    mutable std::vector<QVariant>* override_ = nullptr;
    mutable const Row* overrideRow_ = nullptr;
    quint64 nextRowId_ = 1;
    quint64 rowsGeneration_ = 0;                // counts the results read (row ids restart with each)
    quint64 cacheCounter_ = 0;

    bool cachedUpdates_ = false;
    UpdateSQL* updateObject_ = nullptr;
    QPointer<QObject> updateObjectRef_;

    bool filtered_ = false;
    QString filterText_;
    std::shared_ptr<FilterExpression> filterExpr_;

    std::exception_ptr deferredError_;
    int disabled_ = 0;
    bool changedWhileDisabled_ = false;
    std::atomic<int> listeners_{0};             // connections to the signals (never fewer than there are)

    friend class UpdateSQL;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(FilterOptions)

} // namespace kavro::db
