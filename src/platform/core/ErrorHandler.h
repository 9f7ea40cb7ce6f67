#pragma once
// The application's error handler: where an exception goes that no caller can take any more (an
// event handler of a form, a grid moving to a row, an editor writing its field). One handler serves
// the event guard (platform/ui/EventGuard.h), the grids and the data-aware editors; the library
// installs its error dialog here at DBSync. The silent abort (kavro::Abort) never reaches it.
#include <QString>
#include <exception>
#include <functional>

namespace kavro {

using ApplicationErrorHandler = std::function<void(const std::exception&)>;

// Installs the application's error handler and returns the one it replaces. An empty handler
// restores the default.
ApplicationErrorHandler setApplicationErrorHandler(ApplicationErrorHandler handler);
// The handler in force (never empty): the installed one, else the default.
ApplicationErrorHandler applicationErrorHandler();

// The default handler, in force while none is installed. The dialog service makes it show the
// message in an error box; before that (or without windows) the message goes to the log.
void setDefaultApplicationErrorHandler(ApplicationErrorHandler handler);

// Replaces the application's error handler for the lifetime of the object, then puts the previous
// one back.
class ScopedApplicationErrorHandler {
public:
    explicit ScopedApplicationErrorHandler(ApplicationErrorHandler handler);
    ~ScopedApplicationErrorHandler();
    ScopedApplicationErrorHandler(const ScopedApplicationErrorHandler&) = delete;
    ScopedApplicationErrorHandler& operator=(const ScopedApplicationErrorHandler&) = delete;

private:
    ApplicationErrorHandler previous_;
};

// The user-facing text of an exception: kavro::Error's message, otherwise what() read as UTF-8.
QString exceptionMessage(const std::exception& e);

// Hands the exception to the handler in force; Abort is dropped. A handler that fails itself does
// not escape: the original message goes to the default handler instead.
void reportApplicationError(const std::exception& e) noexcept;

// The same for the exception being handled; call only inside a catch block. What is not a
// std::exception is reported as "Erro desconhecido.".
void handleCurrentException() noexcept;

} // namespace kavro
