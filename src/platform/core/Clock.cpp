/*
 * Answers date, time and wait requests through two replaceable functions, and falls back to the
 * system clock and a real sleep while they are empty. The scoped clock installs both over one
 * shared time value.
 */
#include "platform/core/Clock.h"

#include <QThread>
#include <memory>

namespace kavro {
namespace {
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> fn;
    return fn;
}
std::function<void(int)>& pauseFunction()
{
    static std::function<void(int)> fn;
    return fn;
}
} // namespace

QDateTime workstationNow()
{
    const auto& fn = clockFunction();
    return fn ? fn() : QDateTime::currentDateTime();
}

QDate workstationToday() { return workstationNow().date(); }

void setWorkstationClock(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

void workstationPause(int ms)
{
    if (ms <= 0)
        return;
    if (const auto& fn = pauseFunction())
        fn(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void setWorkstationPause(std::function<void(int)> pause) { pauseFunction() = std::move(pause); }

ScopedWorkstationClock::ScopedWorkstationClock(const QDateTime& fixed)
{
    auto now = std::make_shared<QDateTime>(fixed);
    setWorkstationClock([now] { return *now; });
    // Both lambdas hold the same QDateTime: after a pause of 500 ms the next reading is 500 ms
    // later.
    setWorkstationPause([now](int ms) { *now = now->addMSecs(ms); });
}

ScopedWorkstationClock::~ScopedWorkstationClock()
{
    // Empties both functions instead of putting back earlier ones.
    setWorkstationClock({});
    setWorkstationPause({});
}

} // namespace kavro
