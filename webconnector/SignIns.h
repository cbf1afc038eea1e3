// Who may sign in to the service, and how often an address may try.
//
// A sign-in (QBWC's authenticate) is checked against the one user name and
// the password's stored hash, a slow hash by design; so that wrong
// passwords cannot take the computer's processors from QBWC's calls, the
// checks are throttled: an address checks one sign-in at a time, a failed
// one makes that address wait before its next (1 second, doubling with each
// failure in a row up to 16, forgotten after a sign-in that succeeds), and
// only kChecksAtOnce checks run at once in all. A sign-in that cannot be
// checked within kLongestWait is refused unchecked. The user name and the
// password are both always checked, so the time taken tells nothing of
// which failed.
//
// Threads: every call from any thread; the state below is guarded by the
// class's own mutex, which no call holds while it hashes, and which is
// taken alone (never inside another). The time of the last refusal is an
// atomic, read without it.
#pragma once

#include <atomic>
#include <string>
#include <limits>
#include <unordered_map>

#include "webconnector/ServiceClock.h"

namespace webconnector {

// Who may authenticate.
struct Credentials {
    std::string userName;
    std::string passwordHash;  // Password.h's stored form
};

class SignIns {
public:
    static constexpr int kChecksAtOnce = 2;
    static constexpr Milliseconds kFirstDelay{1000};
    static constexpr Milliseconds kLongestDelay{16000};
    static constexpr Milliseconds kLongestWait{30000};

    SignIns(Credentials credentials, const ServiceClock& clock);

    // Whether `userName` and `password`, from `address` (empty: not known),
    // are the stored ones; waits first as the throttle says.
    bool Check(const std::string& userName, const std::string& password, const std::string& address)
        REQUIRES(!mutex_);
    // Whether a sign-in was refused at `since` or later.
    bool RefusedSince(Clock::time_point since) const;
    // The service closes: every sign-in waiting for its check is refused
    // at once, and later ones unchecked.
    void Stop() REQUIRES(!mutex_);

private:
    struct Address {
        int failures = 0;                // in a row
        Clock::time_point next{};        // its next check not before
        bool checking = false;
    };
    bool Matches(const std::string& userName, const std::string& password) const;
    void Forget(Clock::time_point now) REQUIRES(mutex_);

    const Credentials credentials_;
    const ServiceClock& clock_;
    mutable Mutex mutex_;
    std::condition_variable_any changed_;
    std::unordered_map<std::string, Address> addresses_ GUARDED_BY(mutex_);
    int checking_ GUARDED_BY(mutex_) = 0;
    bool stopped_ GUARDED_BY(mutex_) = false;
    void Refused(Clock::time_point now) { refused_.store(now.time_since_epoch().count()); }
    // The last refusal's time; the least count before the first.
    std::atomic<Clock::rep> refused_{std::numeric_limits<Clock::rep>::min()};
};

}  // namespace webconnector
