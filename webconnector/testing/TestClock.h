// A clock a test sets, for the Web Connector's service (ServiceClock.h).
//
// It stands still until the test moves it on (Advance): a deadline of the
// service passes only when the test says so, however fast or slow the
// machine runs, and everything else a test waits for is an event. A wait
// through it looks at the clock again every few milliseconds of real time,
// so a wait whose deadline the test moved past ends at once.
//
// Threads: Now and the waits from any thread; Advance from the test's.
#pragma once

#include <atomic>
#include <chrono>

#include "webconnector/ServiceClock.h"

namespace webconnector::testing {

class TestClock final : public ServiceClock {
public:
    Clock::time_point Now() const override { return kStart + Clock::duration(offset_.load()); }
    void WaitUntil(std::condition_variable_any& changed, Mutex& mutex, Clock::time_point until) const override
        REQUIRES(mutex) {
        if (until <= Now()) return;
        changed.wait_for(mutex, kLookAgain);
    }
    // Moves the clock on by `time`.
    void Advance(Clock::duration time) { offset_ += time.count(); }

private:
    // Far from the steady clock's zero, so that "long ago" (a time minus a
    // linger) is still a time.
    static constexpr Clock::time_point kStart = Clock::time_point(std::chrono::hours(24 * 365));
    static constexpr Clock::duration kLookAgain = std::chrono::milliseconds(5);
    std::atomic<Clock::rep> offset_{0};
};

}  // namespace webconnector::testing
