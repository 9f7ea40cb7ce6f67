/*
 * Error keeps its message twice, as UTF-8 for what() and as QString for message(), and the
 * destructors defined here anchor each class's virtual table.
 */
#include "platform/core/Exceptions.h"

namespace kavro {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

Error::~Error() = default;

Abort::~Abort() = default;
const char* Abort::what() const noexcept { return kTextoAbort; }

DatabaseError::~DatabaseError() = default;
SqlTranslationError::~SqlTranslationError() = default;

DatabaseError::DatabaseError(const QString& message, const QString& raw, const QString& statement)
    : Error(message), raw_(raw), statement_(statement) {}

} // namespace kavro
