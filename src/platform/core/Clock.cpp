#include "platform/core/Clock.h"

namespace kavro {
namespace {
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> fn;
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

ScopedWorkstationClock::ScopedWorkstationClock(const QDateTime& fixed)
{
    setWorkstationClock([fixed] { return fixed; });
}

ScopedWorkstationClock::~ScopedWorkstationClock() { setWorkstationClock({}); }

} // namespace kavro
