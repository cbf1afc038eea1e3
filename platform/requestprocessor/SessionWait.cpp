#include "platform/requestprocessor/SessionWait.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

SessionWaitObserver& Observer() {
    static SessionWaitObserver observer;
    return observer;
}

}  // namespace

void SetSessionWaitObserver(SessionWaitObserver observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
}

bool NotifySessionWait(const std::string& message) {
    SessionWaitObserver observer;
    {
        std::lock_guard lock(ObserverMutex());
        observer = Observer();
    }
    return !observer || observer(message);
}

}  // namespace platform
