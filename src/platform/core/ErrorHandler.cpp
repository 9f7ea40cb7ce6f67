/*
 * Passes exceptions that no caller can take to one handler, chosen in the order installed,
 * fallback, log. handleCurrentException() rethrows to learn the type and hands over to
 * reportApplicationError(), which contains whatever the handler throws. Both handlers live in
 * statics shared by the whole process.
 */
#include "platform/core/ErrorHandler.h"

#include "platform/core/Exceptions.h"

#include <QtGlobal>
#include <stdexcept>

namespace kavro {
namespace {

void logError(const std::exception& e) { qWarning("%s", qUtf8Printable(exceptionMessage(e))); }

ApplicationErrorHandler& installed()
{
    static ApplicationErrorHandler handler;
    return handler;
}

ApplicationErrorHandler& fallback()
{
    static ApplicationErrorHandler handler;
    return handler;
}

ApplicationErrorHandler defaultHandler()
{
    if (fallback())
        return fallback();
    return &logError;
}

} // namespace

ApplicationErrorHandler setApplicationErrorHandler(ApplicationErrorHandler handler)
{
    // Returned as stored, possibly empty, so that putting it back restores the default instead of
    // fixing today's default in place.
    ApplicationErrorHandler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

ApplicationErrorHandler applicationErrorHandler()
{
    if (installed())
        return installed();
    return defaultHandler();
}

void setDefaultApplicationErrorHandler(ApplicationErrorHandler handler) { fallback() = std::move(handler); }

ScopedApplicationErrorHandler::ScopedApplicationErrorHandler(ApplicationErrorHandler handler)
    : previous_(setApplicationErrorHandler(std::move(handler)))
{
}

ScopedApplicationErrorHandler::~ScopedApplicationErrorHandler()
{
    // Scopes must end in reverse order of their creation, or an older handler comes back too
    // early.
    setApplicationErrorHandler(std::move(previous_));
}

QString exceptionMessage(const std::exception& e)
{
    if (auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

void reportApplicationError(const std::exception& e) noexcept
{
    if (dynamic_cast<const Abort*>(&e))
        return;
    try {
        // A copy, so the function stays alive even if it installs another handler while running.
        ApplicationErrorHandler handler = applicationErrorHandler();
        handler(e);
    } catch (const Abort&) {
        // the handler chose to stay silent
    } catch (const std::exception& failure) {
        qWarning("Error handler failed: %s", failure.what());
        try {
            // Gets the original exception, not the handler's failure; should this throw too, the
            // log is the last resort.
            defaultHandler()(e);
        } catch (...) {
            logError(e);
        }
    } catch (...) {
        qWarning("Error handler failed with an unknown exception");
    }
}

void handleCurrentException() noexcept
{
    try {
        // Needs an exception in flight; without one, a bare throw ends in std::terminate.
        throw;
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        reportApplicationError(e);
    } catch (...) {
        reportApplicationError(std::runtime_error("Erro desconhecido."));
    }
}

} // namespace kavro
