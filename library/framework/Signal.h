// The library's events: a list of handlers called in the order they were
// connected, synchronously, on the raising thread. Arguments that a handler
// may change (a cancel flag) are reference parameters.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "library/framework/Boxed.h"

namespace quadrel {

// Most signals have one listener (a transaction's line relay has its owner),
// so the first handler is held in the signal itself and only further ones
// take a list.
template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // Adds `handler`; returns its number for Disconnect.
    std::size_t Connect(Handler handler) {
        if (count_ == 0) {
            first_ = std::move(handler);
        } else {
            more_.Edit().push_back(std::move(handler));
        }
        return count_++;
    }
    void Disconnect(std::size_t number) {
        if (number == 0 && count_ > 0) {
            first_ = nullptr;
        } else if (number > 0 && number < count_) {
            more_.Edit()[number - 1] = nullptr;
        }
    }
    // The number of handlers connected now.
    std::size_t Connected() const noexcept {
        std::size_t connected = first_ ? 1 : 0;
        for (const Handler& handler : more_.Get()) connected += handler ? 1 : 0;
        return connected;
    }
    // Calls every connected handler in order.
    void Raise(Args... args) const {
        if (first_) first_(args...);
        for (const Handler& handler : more_.Get()) {
            if (handler) handler(args...);
        }
    }

private:
    Handler first_;
    Boxed<std::vector<Handler>> more_;  // the handlers after the first, made for the second
    std::size_t count_ = 0;             // handlers ever connected
};

// A signal that most of its holders never connect to (the public events of
// a transaction, of which a load makes thousands): one pointer until the
// first handler is connected, then a Signal.
template <class... Args>
class RareSignal {
public:
    using Handler = typename Signal<Args...>::Handler;

    std::size_t Connect(Handler handler) {
        if (!signal_) signal_ = std::make_unique<Signal<Args...>>();
        return signal_->Connect(std::move(handler));
    }
    void Disconnect(std::size_t number) {
        if (signal_) signal_->Disconnect(number);
    }
    std::size_t Connected() const noexcept { return signal_ ? signal_->Connected() : 0; }
    void Raise(Args... args) const {
        if (signal_) signal_->Raise(args...);
    }

private:
    std::unique_ptr<Signal<Args...>> signal_;
};

}  // namespace quadrel
