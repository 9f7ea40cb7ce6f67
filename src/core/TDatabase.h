#pragma once
// The library's database component: a database name ("Data_Base") that every query of the library
// names, a parameter list, and either the host's connection attached to it or, for an installation
// without a host handle, a connection of its own opened from the library's settings.
#include "platform/db/Database.h"

#include <QStringList>
#include <functional>

namespace kavro::core {

class TDatabase {
public:
    explicit TDatabase(QString databaseName);
    ~TDatabase();

    const QString& databaseName() const { return databaseName_; }

    QStringList& params() { return params_; }
    const QStringList& params() const { return params_; }
    // Value of "KEY=value" in the parameter list; empty when absent.
    QString paramValue(const QString& key) const;

    // Attaches an open connection of the host (closing first, see close()); no after-connect actions run.
    void attachHandle(const db::Database& handle);
    void detachHandle();
    // Opens a connection of its own from a URL (closing first), then runs the after-connect handler.
    void connect(const QString& url);
    // Closes the open datasets made on the component's name, then lets go of the connection.
    void close();
    bool connected() const { return handle_.isValid(); }
    bool ownsConnection() const { return own_; }
    const db::Database& handle() const { return handle_; }

    std::function<void(TDatabase&)> afterConnect;

private:
    QString databaseName_;
    QStringList params_;
    db::Database handle_;
    bool own_ = false;
};

} // namespace kavro::core
