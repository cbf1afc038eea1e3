// The rules of the Web Connector's threads, written where the state is and
// checked by the compiler.
//
// Each piece of state that several threads reach is guarded by one named
// mutex: its member is marked GUARDED_BY(that mutex), and every function
// that reads or writes it without taking the mutex itself is marked
// REQUIRES(it). Clang's thread-safety analysis (-Wthread-safety, on in
// every Clang build of webconnector/, an error in the checked build of
// scripts/test) refuses a read or write of guarded state without its
// mutex; other compilers read the marks as nothing.
//
// `Mutex` is std::mutex with the marks; `Lock` holds one for a scope, and
// `Unlocked` lets it go for a call out. A condition variable waits on the
// Mutex itself (std::condition_variable_any); the analysis sees the mutex
// held before and after the wait, as it is.
#pragma once

#include <mutex>

#if defined(__clang__)
#define QUADREL_THREAD_RULE(rule) __attribute__((rule))
#else
#define QUADREL_THREAD_RULE(rule)
#endif

#define CAPABILITY(name) QUADREL_THREAD_RULE(capability(name))
#define SCOPED_CAPABILITY QUADREL_THREAD_RULE(scoped_lockable)
#define GUARDED_BY(mutex) QUADREL_THREAD_RULE(guarded_by(mutex))
#define REQUIRES(...) QUADREL_THREAD_RULE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUADREL_THREAD_RULE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUADREL_THREAD_RULE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUADREL_THREAD_RULE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUADREL_THREAD_RULE(try_acquire_capability(__VA_ARGS__))
// For the few functions the analysis cannot follow; each says why.
#define NO_THREAD_SAFETY_ANALYSIS QUADREL_THREAD_RULE(no_thread_safety_analysis)

namespace webconnector {

// std::mutex with the marks; waited on with std::condition_variable_any.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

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

}  // namespace webconnector
