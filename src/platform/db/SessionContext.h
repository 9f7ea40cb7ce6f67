#pragma once
#include <QString>
#include <QVariantHash>

namespace kavro::db {

// The session of one connection: what the original database session carried with it.
// The host sets user and company before DBSync; the session package (src/dbpackages) reads
// and changes them.
struct SessionContext {
    QString sessionId;        // unique per connection; scopes the per-session work rows
    QString userName;         // database user of the session (upper case)
    double userId = 0;        // numeric id of that user
    double company = 1;       // current company (KAVRO.PKG_KAVRO.GET_EMPRESA)
    double noInsert = 0;      // the user's rights: 1 bars the operation
    double noUpdate = 0;
    double noDelete = 0;
    // Package variables of the session ("SCHEMA.PACKAGE.NAME"), as the stored packages keep them.
    QVariantHash packageVariables;
};

} // namespace kavro::db
