/*
 * Runs the steps of an action and rewords their failures once a commit has been named. Until then
 * run() just calls the work; afterwards it catches what the work throws, logs the detailed text
 * and throws a FollowUpError built from the shorter one. Both texts come from rethrowing the
 * exception in flight.
 */
#include "platform/db/FollowUps.h"

#include <QtGlobal>
#include <exception>

namespace kavro::db {

namespace {

QString followUpText(const QString& kept, const QString& step, const QString& reason)
{
    return QStringLiteral("%1, mas a etapa \"%2\" não foi executada: %3").arg(kept, step, reason);
}

// The technical text of the failure being handled, for the log.
QString currentFailureDetail()
{
    try {
        throw;
    } catch (const DatabaseError& e) {
        return e.raw().isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + e.raw() + QLatin1Char(')');
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

FollowUpError::FollowUpError(const QString& kept, const QString& step, const QString& reason)
    : Error(followUpText(kept, step, reason)), kept_(kept), step_(step), reason_(reason)
{
}

FollowUpError::~FollowUpError() = default;

QString currentFailureText()
{
    // Rethrowing lets the handlers sort the current exception by type. Outside a catch there is
    // nothing to rethrow, and the bare throw would end the program.
    try {
        throw;
    } catch (const Error& e) {
        return e.message();
    } catch (const Abort&) {
        return QStringLiteral("a etapa foi interrompida.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void FollowUps::run(const QString& step, const std::function<void()>& work) const
{
    if (!afterCommit()) {
        work();
        return;
    }
    try {
        work();
    } catch (const FollowUpError&) {
        // An inner step has already logged and named its failure; wrapping it again would put this
        // step's name in its place.
        throw;
    } catch (...) {
        qWarning("After the commit (%s), the step \"%s\" failed: %s", qUtf8Printable(kept_), qUtf8Printable(step),
                 qUtf8Printable(currentFailureDetail()));
        throw FollowUpError(kept_, step, currentFailureText());
    }
}

} // namespace kavro::db
