#pragma once
// The workstation clock. Code that reads "now" or "today" of the local machine asks here,
// so that tests can set the time.
#include <QDateTime>
#include <functional>

namespace kavro {

QDateTime workstationNow();
QDate workstationToday();

// Replaces the clock (tests); an empty function restores the system clock.
void setWorkstationClock(std::function<QDateTime()> clock);

// Waits `ms` milliseconds of the workstation: the thread sleeps, or, under a test clock, the clock is
// moved forward at once.
void workstationPause(int ms);
// Replaces the pause (tests); an empty function restores the sleep.
void setWorkstationPause(std::function<void(int ms)> pause);

// Sets a fixed clock for the lifetime of the object; a pause moves it forward.
class ScopedWorkstationClock {
public:
    explicit ScopedWorkstationClock(const QDateTime& fixed);
    ~ScopedWorkstationClock();
    ScopedWorkstationClock(const ScopedWorkstationClock&) = delete;
    ScopedWorkstationClock& operator=(const ScopedWorkstationClock&) = delete;
};

} // namespace kavro
