// The library's events: a list of handlers called in the order they were
// connected, synchronously, on the raising thread. Arguments that a handler
// may change (a cancel flag) are reference parameters.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quadrel {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // Adds `handler`; returns its number for Disconnect.
    std::size_t Connect(Handler handler) {
        handlers_.push_back(std::move(handler));
        return handlers_.size() - 1;
    }
    void Disconnect(std::size_t number) {
        if (number < handlers_.size()) handlers_[number] = nullptr;
    }
    // The number of handlers connected now.
    std::size_t Connected() const noexcept {
        std::size_t count = 0;
        for (const Handler& handler : handlers_) count += handler ? 1 : 0;
        return count;
    }
    // Calls every connected handler in order.
    void Raise(Args... args) const {
        for (const Handler& handler : handlers_) {
            if (handler) handler(args...);
        }
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace quadrel
