// The sign-in check and its throttle.
#include "webconnector/SignIns.h"

#include <algorithm>

#include "webconnector/Password.h"
#include "webconnector/Ticket.h"

namespace webconnector {
namespace {

// Addresses whose wait is over and that failed no more are forgotten once
// there are this many.
constexpr std::size_t kAddressesKept = 1024;

}  // namespace

SignIns::SignIns(Credentials credentials, const ServiceClock& clock)
    : credentials_(std::move(credentials)), clock_(clock) {}

// An empty stored user name matches nobody, not even an empty userName. Check calls this without
// holding mutex_.
bool SignIns::Matches(const std::string& userName, const std::string& password) const {
    // Both checks always run, so the time taken tells nothing of which failed.
    const bool userMatches = !credentials_.userName.empty() && SameTicket(userName, credentials_.userName);
    // The result is stored before the "&&" below, which would skip the call after a wrong user
    // name.
    const bool passwordMatches = VerifyPassword(password, credentials_.passwordHash);
    return userMatches && passwordMatches;
}

// The caller holds mutex_. An entry being checked stays, because Check comes back to it.
void SignIns::Forget(Clock::time_point now) {
    if (addresses_.size() < kAddressesKept) return;
    std::erase_if(addresses_, [now](const auto& entry) {
        return !entry.second.checking && entry.second.next + kLongestDelay <= now;
    });
}

bool SignIns::Check(const std::string& userName, const std::string& password, const std::string& address) {
    {
        Lock lock(mutex_);
        const Clock::time_point giveUp = clock_.Now() + kLongestWait;
        for (;;) {
            const Clock::time_point now = clock_.Now();
            // Looked up anew each round, since Forget may erase the entry during the wait.
            const Address& known = addresses_[address];
            if (!known.checking && now >= known.next && checking_ < kChecksAtOnce) break;
            if (now >= giveUp || stopped_) {
                Refused(now);
                return false;  // its address tried too often, or the service closes: refused unchecked
            }
            // The end of a running check is unknown, so the wait lasts until a notification or
            // giveUp. A delay ends at known.next.
            clock_.WaitUntil(changed_, mutex_, std::min(giveUp, known.checking || checking_ >= kChecksAtOnce
                                                                    ? giveUp
                                                                    : known.next));
        }
        // Marking the address and taking a slot under the lock lets the slow password check run
        // unlocked, with one check per address.
        addresses_[address].checking = true;
        ++checking_;
    }
    const bool matches = Matches(userName, password);
    Lock lock(mutex_);
    const Clock::time_point now = clock_.Now();
    Address& known = addresses_[address];
    known.checking = false;
    --checking_;
    if (matches) {
        known = Address{};
    } else {
        ++known.failures;
        // The delay doubles with each failure: 1, 2, 4 and up to 32 times kFirstDelay, capped at
        // kLongestDelay. The limit of 5 also bounds the shift.
        const Milliseconds delay = std::min(kLongestDelay, kFirstDelay * (1 << std::min(known.failures - 1, 5)));
        known.next = now + delay;
        Refused(now);
    }
    // Forget may erase this entry, so known must not be used afterwards.
    Forget(now);
    // Waiters wait for different addresses or for a slot, so waking just one could pick one that
    // cannot proceed.
    changed_.notify_all();
    return matches;
}

void SignIns::Stop() {
    Lock lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

bool SignIns::RefusedSince(Clock::time_point since) const {
    const Clock::rep refused = refused_.load();
    // The lowest value means no refusal yet. A refusal exactly at since counts.
    return refused != std::numeric_limits<Clock::rep>::min() && refused >= since.time_since_epoch().count();
}

}  // namespace webconnector
