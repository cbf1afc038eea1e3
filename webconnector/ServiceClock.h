// The time the Web Connector's service runs by: the steady clock, or a
// clock a test sets.
//
// Every deadline of QBWC's update and of the programs' turns (the long
// poll, the hold, the linger, the call time, a session's wait, the wait
// before a request's wait is shown) is read from a ServiceClock given at
// construction, and every timed wait of theirs waits through it: so a
// test moves time on where a deadline is its point, and no outcome of a
// test hangs on how fast the machine runs. The sockets' own deadlines (the
// HTTP server's, the local socket's) are the system's and stay on real
// time.
//
// Threads: a clock is reached from every thread of the service at once;
// both kinds are safe for that.
#pragma once

#include <chrono>
#include <condition_variable>

#include "webconnector/ThreadSafety.h"

namespace webconnector {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    virtual Clock::time_point Now() const = 0;
    // Waits on `changed` with `mutex` held (let go meanwhile), until it is
    // told or until `until` by this clock; like any wait of a condition, it
    // may return early, and the caller looks again.
    virtual void WaitUntil(std::condition_variable_any& changed, Mutex& mutex, Clock::time_point until) const
        REQUIRES(mutex) = 0;
    void WaitFor(std::condition_variable_any& changed, Mutex& mutex, Clock::duration time) const REQUIRES(mutex) {
        WaitUntil(changed, mutex, Now() + time);
    }
};

// The steady clock of the system: what the service runs by.
const ServiceClock& SteadyClock();

}  // namespace webconnector
