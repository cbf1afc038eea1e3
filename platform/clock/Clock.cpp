// The wall clock in local time, and the clock tests put in its place.
#include "platform/clock/Clock.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& ClockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<CivilTime()>& TestClock() {
    static std::function<CivilTime()> clock;
    return clock;
}

}  // namespace

CivilTime LocalNow() {
    std::function<CivilTime()> clock;
    {
        std::lock_guard lock(ClockMutex());
        clock = TestClock();
    }
    if (clock) return clock();

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);  // a leap second reads as :59
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

void SetClockForTesting(std::function<CivilTime()> clock) {
    std::lock_guard lock(ClockMutex());
    TestClock() = std::move(clock);
}

}  // namespace platform
