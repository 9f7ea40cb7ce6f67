/*
 * Brings exceptions caught around event handlers to one replaceable error handler.
 * handleCurrentException rethrows the exception in flight, so it must be called from within a
 * catch block; dispatch then calls the installed handler, or the message dialog if none is
 * installed. Abort ends silently on either level.
 */
#include "framework/EventGuard.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QtGlobal>

namespace kavro::framework {
namespace {

void showThroughDialogs(const std::exception& e)
{
    ui::dialogs().error(exceptionMessage(e));
}

// A local static is built on first use, so a handler can be installed even during static
// initialisation.
ApplicationErrorHandler& installed()
{
    static ApplicationErrorHandler handler;
    return handler;
}

void dispatch(const std::exception& e) noexcept
{
    try {
        // This is a copy, so a handler that installs another one while running does not destroy
        // itself.
        ApplicationErrorHandler handler = applicationErrorHandler();
        handler(e);
    } catch (const Abort&) {
        // the handler chose to stay silent
    } catch (const std::exception& failure) {
        qWarning("Error handler failed: %s", failure.what());
        try {
            // Shows the original error, not the handler's failure. A second failure is swallowed,
            // because leaving a noexcept function by exception would end the program.
            showThroughDialogs(e);
        } catch (...) {
        }
    } catch (...) {
        qWarning("Error handler failed with an unknown exception");
    }
}

} // namespace

ApplicationErrorHandler setApplicationErrorHandler(ApplicationErrorHandler handler)
{
    ApplicationErrorHandler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

ApplicationErrorHandler applicationErrorHandler()
{
    if (installed())
        return installed();
    return &showThroughDialogs;
}

ScopedApplicationErrorHandler::ScopedApplicationErrorHandler(ApplicationErrorHandler handler)
    : previous_(setApplicationErrorHandler(std::move(handler)))
{
}

ScopedApplicationErrorHandler::~ScopedApplicationErrorHandler()
{
    // Puts back what was installed before, so nested scopes must end in reverse order.
    setApplicationErrorHandler(std::move(previous_));
}

QString exceptionMessage(const std::exception& e)
{
    if (auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

void handleCurrentException() noexcept
{
    try {
        throw;
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        dispatch(e);
    } catch (...) {
        dispatch(std::runtime_error("Erro desconhecido."));
    }
}

} // namespace kavro::framework
