/*
 * Publishes one connection under a fixed alias and remembers whether it was opened here or lent.
 * That flag decides whether close() also closes the connection or just forgets it.
 */
#include "core/TDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::core {

TDatabase::TDatabase(QString databaseName) : databaseName_(std::move(databaseName)) {}

TDatabase::~TDatabase()
{
    try {
        close();
    } catch (...) {
    }
}

QString TDatabase::paramValue(const QString& key) const
{
    // The first matching key wins, whatever its case, and the value runs from the first equals
    // sign: "A=b=c" gives "b=c".
    for (const QString& line : params_) {
        const int eq = line.indexOf('=');
        if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TDatabase::attachHandle(const db::Database& handle)
{
    close();
    handle_ = handle;
    own_ = false;
    db::Database::setAlias(databaseName_, handle_);
}

// Does nothing to a connection opened by connect(). Unlike close(), it leaves the open datasets
// alone.
void TDatabase::detachHandle()
{
    if (!own_) {
        db::Database::removeAlias(databaseName_);
        handle_ = db::Database();
    }
}

void TDatabase::connect(const QString& url)
{
    close();
    const QString name = "kavro_library_" + databaseName_;
    handle_ = db::Database::open(url, name);
    // Set before the handler runs, so that a failing handler's close() really closes the new
    // connection.
    own_ = true;
    db::Database::setAlias(databaseName_, handle_);
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();  // a connection without its role and company is not used
            throw;
        }
    }
}

void TDatabase::close()
{
    // the datasets of the component's name go first, so that none keeps rows of this connection
    db::Query::closeDatasets(databaseName_);
    if (!handle_.isValid())
        return;
    db::Database::removeAlias(databaseName_);
    if (own_)
        db::Database::close(handle_.connectionName());
    handle_ = db::Database();
    own_ = false;
}

} // namespace kavro::core
