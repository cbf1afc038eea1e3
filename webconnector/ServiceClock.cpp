// The steady clock the service runs by.
#include "webconnector/ServiceClock.h"

namespace webconnector {
namespace {

class Steady final : public ServiceClock {
public:
    Clock::time_point Now() const override { return Clock::now(); }
    void WaitUntil(std::condition_variable_any& changed, Mutex& mutex, Clock::time_point until) const override
        REQUIRES(mutex) {
        changed.wait_until(mutex, until);
    }
};

}  // namespace

const ServiceClock& SteadyClock() {
    static const Steady clock;
    return clock;
}

}  // namespace webconnector
