// Whose turn it is on the standing service: one program at a time, the
// others in the order they asked.
//
// A program holds the turn while a session of its is open or a call of
// its works through the service (a session's start, an exchange) and,
// after its last, for the linger time, so that its next session joins the
// same update; but only while its process still runs and its last work
// did not fail. So a window left
// open between retrievals holds nothing once its linger is over (its next
// retrieval asks for the turn again, behind whoever came meanwhile), and a
// program that has ended, or was killed, holds nothing at all.
//
// Threads: every call from any of the service's threads (each link's);
// the state is guarded by the class's own mutex, let go while a waiting
// program is told who holds the turn.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "webconnector/ServiceClock.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {

class ProgramTurns {
public:
    ProgramTurns(Milliseconds linger, const ServiceClock& clock) : linger_(linger), clock_(clock) {}

    // Waits until it is `pid`'s turn (at once when it holds it), at most
    // until `deadline`, telling `notice` about every quarter second the name
    // of the program that holds it (false cancels); then counts the call
    // (or the session) till its Leave.
    // `timedOut` and `cancelled` raise what ends the wait without it.
    void Enter(pid_t pid, const std::string& name, Clock::time_point deadline,
               const std::function<bool(const std::string& holder)>& notice, const std::function<void()>& timedOut,
               const std::function<void()>& cancelled) REQUIRES(!mutex_);
    // A call (or session) of `pid` that entered has ended; `failed`: by a
    // failure, so the turn does not linger for it.
    void Leave(pid_t pid, bool failed = false) REQUIRES(!mutex_);
    // Whether `pid` holds the turn: its calls reach QBWC's update.
    bool Holds(pid_t pid) const REQUIRES(!mutex_);
    // `pid`'s process has ended: true when it held the turn, which passes.
    bool Gone(pid_t pid) REQUIRES(!mutex_);
    // Every wait ends (cancelled).
    void Stop() REQUIRES(!mutex_);

private:
    void AwaitTurn(pid_t pid, Clock::time_point deadline, const std::function<bool(const std::string&)>& notice,
                   const std::function<void()>& timedOut, const std::function<void()>& cancelled) REQUIRES(mutex_);
    // The turn passes when its holder has gone, or has nothing under way
    // and its linger is over (at once after a failure).
    void PassIfFree(Clock::time_point now) REQUIRES(mutex_);

    const Milliseconds linger_;
    const ServiceClock& clock_;
    mutable Mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<pid_t> owner_ GUARDED_BY(mutex_);
    std::string owner_name_ GUARDED_BY(mutex_);
    int busy_ GUARDED_BY(mutex_) = 0;                 // the owner's calls under way and sessions open
    Clock::time_point left_ GUARDED_BY(mutex_){};    // when the owner's last call ended
    bool left_failed_ GUARDED_BY(mutex_) = false;    // it ended by a failure
    struct Waiting {
        pid_t pid;
        std::string name;
    };
    std::list<Waiting> waiting_ GUARDED_BY(mutex_);  // one entry per call waiting, in order
    bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace webconnector
