// The wall clock, in local civil time, with a switch for tests.
#pragma once

#include <functional>

namespace platform {

struct CivilTime {
    int year = 0, month = 0, day = 0;       // 1-based month and day
    int hour = 0, minute = 0, second = 0;
};

// The local date and time now (or the test clock's).
CivilTime LocalNow();

// Replaces the clock until reset with nullptr (tests only).
void SetClockForTesting(std::function<CivilTime()> clock);

}  // namespace platform
