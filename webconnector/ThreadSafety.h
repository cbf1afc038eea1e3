// The rules of the Web Connector's threads, written where the state is and
// checked by the compiler.
//
// Each piece of state that several threads reach is guarded by one named
// mutex: its member is marked GUARDED_BY(that mutex), and every function
// that reads or writes it without taking the mutex itself is marked
// REQUIRES(it). Every function that takes a mutex is marked REQUIRES(!it)
// (a negative capability: it must be called without it), so that taking a
// mutex twice on one thread is refused too. Where two mutexes nest, the
// inner one is marked ACQUIRED_AFTER the outer. State that takes one caller
// at a time (a link's, a processor's) is marked GUARDED_BY a
// SequenceChecker, whose Scope (Enter) every call that touches it holds.
// Clang's thread-safety analysis (-Wthread-safety, -Wthread-safety-negative and
// -Wthread-safety-beta on every Clang build of webconnector/, an error in
// the checked build of scripts/test) refuses what breaks a rule; other
// compilers read the marks as nothing.
//
// `Mutex` is std::mutex with the marks; `Lock` holds one for a scope, and
// `Unlocked` lets it go for a call out. A condition variable waits on the
// Mutex itself (std::condition_variable_any); the analysis sees the mutex
// held before and after the wait, as it is.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__clang__)
#define QUADREL_THREAD_RULE(rule) __attribute__((rule))
#else
#define QUADREL_THREAD_RULE(rule)
#endif

#define CAPABILITY(name) QUADREL_THREAD_RULE(capability(name))
#define SCOPED_CAPABILITY QUADREL_THREAD_RULE(scoped_lockable)
#define GUARDED_BY(mutex) QUADREL_THREAD_RULE(guarded_by(mutex))
#define PT_GUARDED_BY(mutex) QUADREL_THREAD_RULE(pt_guarded_by(mutex))
#define REQUIRES(...) QUADREL_THREAD_RULE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUADREL_THREAD_RULE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUADREL_THREAD_RULE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUADREL_THREAD_RULE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUADREL_THREAD_RULE(try_acquire_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) QUADREL_THREAD_RULE(assert_capability(x))
#define ACQUIRED_AFTER(...) QUADREL_THREAD_RULE(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) QUADREL_THREAD_RULE(acquired_before(__VA_ARGS__))
// For the few functions the analysis cannot follow; each says why.
#define NO_THREAD_SAFETY_ANALYSIS QUADREL_THREAD_RULE(no_thread_safety_analysis)

namespace webconnector {

// std::mutex with the marks; waited on with std::condition_variable_any.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    // For the negative capability of REQUIRES(!mutex).
    const Mutex& operator!() const { return *this; }

private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY Lock {
public:
    explicit Lock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    // Takes over a mutex the caller holds (after a successful try_lock).
    Lock(Mutex& mutex, std::adopt_lock_t) REQUIRES(mutex) : mutex_(mutex) {}
    ~Lock() RELEASE() { mutex_.unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex& mutex_;
};

// Calls `call` with `mutex` let go (a call out of the guarded state: a
// program's notice, a sink), and holds it again after, also when the call
// throws. The analysis sees the mutex held before and after, as it is.
template <typename Call>
decltype(auto) Unlocked(Mutex& mutex, Call&& call) REQUIRES(mutex) NO_THREAD_SAFETY_ANALYSIS {
    struct Relock {
        Mutex& mutex;
        ~Relock() { mutex.lock(); }
    };
    mutex.unlock();
    const Relock relock{mutex};
    return call();
}

// State that its callers reach one after another, never two at once: a
// processor, which a program may hand from one thread to the next, or a
// link, which one thread serves. Each call into the state holds a Scope for
// its length; a Scope taken while another thread holds one stops the
// program (a fault of this code, as the data race it would be). The thread
// that holds a Scope may take more within it (a call of the state's own, a
// notice it is sent). Members marked GUARDED_BY the checker may be touched
// only within a Scope.
class CAPABILITY("sequence") SequenceChecker {
public:
    // The caller's hold on the state till its end.
    class [[nodiscard]] Scope {
    public:
        ~Scope() { checker_.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class SequenceChecker;
        explicit Scope(const SequenceChecker& checker) : checker_(checker) {}
        const SequenceChecker& checker_;
    };

    // Takes a Scope: the analysis sees the state held from here to the
    // end of the calling function.
    Scope Enter() const ASSERT_CAPABILITY(this) {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id owner{};
        if (!owner_.compare_exchange_strong(owner, self) && owner != self) {
            std::fputs("Web Connector: state that takes one caller at a time was reached by two threads at once\n",
                       stderr);
            std::abort();
        }
        ++depth_;  // only the owner comes here
        return Scope(*this);
    }

private:
    void Leave() const {
        if (--depth_ == 0) owner_.store(std::thread::id{});
    }

    mutable std::atomic<std::thread::id> owner_{};
    mutable int depth_ = 0;  // the owner's Scopes
};

}  // namespace webconnector
