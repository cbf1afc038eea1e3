// The process-wide observer of the records a query has brought.
#include "platform/requestprocessor/ReceiveProgress.h"

#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const ReceiveProgressObserver>& Observer() {
    static std::shared_ptr<const ReceiveProgressObserver> observer;
    return observer;
}

}  // namespace

void SetReceiveProgressObserver(ReceiveProgressObserver observer) {
    auto shared = observer ? std::make_shared<const ReceiveProgressObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(shared);
}

bool NotifyReceiveProgress(const ReceiveProgress& progress) {
    std::shared_ptr<const ReceiveProgressObserver> observer;
    {
        std::lock_guard lock(ObserverMutex());
        observer = Observer();
    }
    return !observer || (*observer)(progress);
}

}  // namespace platform
