// A clock a test sets, for the Web Connector's service (ServiceClock.h).
//
// It stands still until the test moves it on (Advance): a deadline of the
// service passes only when the test says so, however fast or slow the
// machine runs, and everything else a test waits for is an event. A wait
// through it looks at the clock again every few milliseconds of real time,
// so a wait whose deadline the test moved past ends at once.
//
// When the test is done with it (LetGo), every deadline set by it passes at
// once and from then on it runs as the steady clock does: a service the
// test leaves behind (one that lingers until the process ends, or the
// stand-in's calls still held when a test failed half way) ends its waits
// in their time. It lets itself go so after `limit` of real time: a test
// that waits on a deadline it never moves past ends, and LetGo tells it.
//
// Threads: Now and the waits from any thread; Advance and LetGo from the
// test's.
#pragma once

#include <atomic>
#include <chrono>
#include <limits>

#include "webconnector/ServiceClock.h"

namespace webconnector::testing {

class TestClock final : public ServiceClock {
public:
    explicit TestClock(Clock::duration limit = std::chrono::minutes(5)) : limit_(Clock::now() + limit) {}

    Clock::time_point Now() const override {
        const Clock::time_point real = Clock::now();
        if (real >= limit_ && Free(real)) ran_out_ = true;
        const Clock::rep since = free_since_.load();
        const Clock::duration run =
            since == kHeld ? Clock::duration::zero() : real.time_since_epoch() - Clock::duration(since);
        return kStart + Clock::duration(offset_.load()) + run;
    }
    void WaitUntil(std::condition_variable_any& changed, Mutex& mutex, Clock::time_point until) const override
        REQUIRES(mutex) {
        const Clock::time_point now = Now();
        if (until <= now) return;
        changed.wait_for(mutex, free_since_.load() == kHeld ? kLookAgain : until - now);
    }
    // Moves the clock on by `time`.
    void Advance(Clock::duration time) { offset_ += time.count(); }
    // False when it had let itself go already, the test still holding it
    // past its limit.
    bool LetGo() {
        Free(Clock::now());
        return !ran_out_;
    }

private:
    // Far from the steady clock's zero, so that "long ago" (a time minus a
    // linger) is still a time.
    static constexpr Clock::time_point kStart = Clock::time_point(std::chrono::hours(24 * 365));
    static constexpr Clock::duration kLookAgain = std::chrono::milliseconds(5);
    // Longer than any deadline a test sets.
    static constexpr Clock::duration kPastEveryDeadline = std::chrono::hours(24);
    static constexpr Clock::rep kHeld = std::numeric_limits<Clock::rep>::min();

    // Lets go at `real` (once): false when it was let go already.
    bool Free(Clock::time_point real) const {
        Clock::rep held = kHeld;
        if (!free_since_.compare_exchange_strong(held, real.time_since_epoch().count())) return false;
        offset_ += kPastEveryDeadline.count();
        return true;
    }

    const Clock::time_point limit_;
    mutable std::atomic<Clock::rep> offset_{0};
    mutable std::atomic<Clock::rep> free_since_{kHeld};  // the real time it was let go at
    mutable std::atomic<bool> ran_out_{false};
};

}  // namespace webconnector::testing
