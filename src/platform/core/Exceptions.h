#pragma once
// Exception types that cross between the plug-in and the host. Each has its destructor defined in
// the platform library, so that its type information lives there once for both sides.
#include <QString>
#include <stdexcept>

namespace kavro {

// Base of every error the system raises with a user-facing message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    ~Error() override;
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The silent abort: stops the running event without any message. Where a list or a log must still
// say why a step stopped, it shows kTextoAbort (UTF-8), the platform's text for an aborted operation.
class Abort : public std::exception {
public:
    static constexpr const char* kTextoAbort = "Operação interrompida";
    ~Abort() override;
    const char* what() const noexcept override;
};

// An error reported by the database (or the driver); `raw()` keeps the server's text.
class DatabaseError : public Error {
public:
    DatabaseError(const QString& message, const QString& raw, const QString& statement = {});
    ~DatabaseError() override;
    const QString& raw() const noexcept { return raw_; }
    const QString& statement() const noexcept { return statement_; }

private:
    QString raw_;
    QString statement_;
};

// A statement the SQL translator will not guess at.
class SqlTranslationError : public Error {
public:
    using Error::Error;
    ~SqlTranslationError() override;
};

} // namespace kavro
