// The programs' turns on the standing service.
#include "webconnector/ProgramTurns.h"

#include <algorithm>

#include "webconnector/PeerProgram.h"

namespace webconnector {
namespace {

// Lets one process at a time own the service: Enter queues the caller and blocks in AwaitTurn
// until it can make itself owner, and Leave counts that entry off again. Nobody is handed the
// turn; changes wake all waiters, and each judges its own case under the one mutex.
constexpr Milliseconds kNoticeEvery{250};

}  // namespace

void ProgramTurns::Enter(pid_t pid, const std::string& name, Clock::time_point deadline,
                         const std::function<bool(const std::string&)>& notice, const std::function<void()>& timedOut,
                         const std::function<void()>& cancelled) {
    Lock lock(mutex_);
    const auto token = waiting_.insert(waiting_.end(), Waiting{pid, name});
    try {
        AwaitTurn(pid, deadline, notice, timedOut, cancelled);
    } catch (...) {
        // The callbacks end a wait by throwing, and an entry left behind would block those queued
        // after it.
        waiting_.erase(token);
        changed_.notify_all();
        throw;
    }
    waiting_.erase(token);
    owner_name_ = name;
    changed_.notify_all();
}

void ProgramTurns::PassIfFree(Clock::time_point now) {
    // A busy holder keeps the turn only while its process runs.
    if (!owner_ || (busy_ > 0 && Runs(*owner_))) return;
    // A program that has ended (or was killed) holds nothing, though its
    // link may still be closing.
    if (!Runs(*owner_) || left_failed_ || now - left_ >= linger_) {
        owner_.reset();
        busy_ = 0;
    }
}

void ProgramTurns::AwaitTurn(pid_t pid, Clock::time_point deadline,
                             const std::function<bool(const std::string&)>& notice,
                             const std::function<void()>& timedOut, const std::function<void()>& cancelled) {
    Clock::time_point noticeAt = clock_.Now();
    for (;;) {
        const Clock::time_point now = clock_.Now();
        if (owner_ != pid) PassIfFree(now);
        // Matching is by pid, not by call: with A, B, A queued, both of A's calls enter before B.
        const auto first = std::find_if(waiting_.begin(), waiting_.end(), [pid](const Waiting& w) { return w.pid == pid; });
        if (owner_ == pid || (!owner_ && first == waiting_.begin())) {
            owner_ = pid;
            ++busy_;
            left_failed_ = false;
            return;
        }
        if (stopping_) cancelled();
        if (now >= deadline) timedOut();
        if (now >= noticeAt) {
            // Copied, since the lock is let go during the notice and the owner may change.
            noticeAt = now + kNoticeEvery;
            // The holder, or the first of those before this program.
            const std::string holder = owner_ ? owner_name_ : waiting_.front().name;
            if (!Unlocked(mutex_, [&] { return notice(holder); })) cancelled();
        }
        Clock::time_point until = std::min(deadline, noticeAt);
        // Nothing signals the end of a linger, so the wait is cut to it: with 40 ms left, it wakes
        // then, not at the 250 ms notice.
        if (owner_ && busy_ == 0) until = std::min(until, left_ + linger_);
        clock_.WaitUntil(changed_, mutex_, until);
    }
}

void ProgramTurns::Leave(pid_t pid, bool failed) {
    Lock lock(mutex_);
    // A Leave arriving after Gone finds another owner or none, and must not lower the count.
    if (owner_ != pid || busy_ == 0) return;
    if (--busy_ == 0) {
        left_ = clock_.Now();
        left_failed_ = failed;
    }
    changed_.notify_all();
}

bool ProgramTurns::Holds(pid_t pid) const {
    Lock lock(mutex_);
    return owner_ == pid;
}

bool ProgramTurns::Gone(pid_t pid) {
    Lock lock(mutex_);
    if (owner_ != pid) return false;
    owner_.reset();
    busy_ = 0;
    changed_.notify_all();
    return true;
}

void ProgramTurns::Stop() {
    Lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

}  // namespace webconnector
