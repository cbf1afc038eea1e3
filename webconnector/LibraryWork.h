// The library's work on QBWC's update, as the bridge counts it: the
// library's sessions open, its waits for an update, its exchanges under
// way, and its last work (a program connected, a session begun or ended,
// an answer taken), from which the linger counts. An update lasts while
// the library works: while a session waits or an exchange is under way,
// and for the linger after the last work. A session that is merely open
// (a window between retrievals) keeps nothing.
//
// Threads: none of its own. The bridge holds it under its mutex (Bridge.h).
#pragma once

#include <algorithm>

#include "webconnector/ServiceClock.h"

namespace webconnector {

class LibraryWork {
public:
    explicit LibraryWork(Milliseconds linger) : linger_(linger) {}

    // A program connected: a session is about to begin, so an authenticate
    // now starts an update.
    void Connected(Clock::time_point now) { last_ = std::max(last_, now); }
    void Worked(Clock::time_point now) { last_ = now; }
    // Nothing lingers: the program the update lingered for has gone, or
    // its update failed with none of its sessions left.
    void LetGo() { last_ = Clock::time_point::min(); }

    void SessionBegan(Clock::time_point now) {
        ++sessions_;
        last_ = now;
    }
    void SessionEnded() {
        if (sessions_ > 0) --sessions_;
    }
    int Sessions() const noexcept { return sessions_; }

    void WaitBegan() { ++waiters_; }
    void WaitEnded() { --waiters_; }
    void ExchangeBegan() { ++exchanges_; }
    void ExchangeEnded(Clock::time_point now) {
        --exchanges_;
        last_ = now;
    }
    // A session waits for an update, or an exchange is under way.
    bool AtWork() const noexcept { return waiters_ > 0 || exchanges_ > 0; }

    // The service is closing: nothing lingers from now on; Closed: every
    // wait ends.
    void Finishing() { finishing_ = true; }
    void Close() {
        closed_ = true;
        finishing_ = true;
    }
    bool Closed() const noexcept { return closed_; }
    // The library's waits end (the service stops), QBWC's calls go on.
    void StopLibrary() { library_stopped_ = true; }
    bool LibraryStopped() const noexcept { return closed_ || library_stopped_; }

    // The last work; the least time when none lingers.
    Clock::time_point LastWork() const noexcept { return last_; }
    Clock::time_point LingerEnd() const {
        return last_ == Clock::time_point::min() ? last_ : last_ + linger_;
    }
    // Whether the update lasts: the library works, or the linger runs.
    bool Working(Clock::time_point now) const { return AtWork() || (!finishing_ && now < LingerEnd()); }

private:
    const Milliseconds linger_;
    int sessions_ = 0;
    int waiters_ = 0;    // session starts and rejoins waiting
    int exchanges_ = 0;  // exchanges under way
    bool finishing_ = false;
    bool closed_ = false;
    bool library_stopped_ = false;
    // None before the first connection, and none once let go.
    Clock::time_point last_ = Clock::time_point::min();
};

}  // namespace webconnector
