// The deadlines of the service's open HTTP connections: the headers of a
// request, its body, the whole call. A connection past its deadline is
// shut down (its socket, not closed: the HTTP library still owns it),
// which ends its reading and writing, so that its thread closes it.
//
// These are the system's own deadlines, on the steady clock: a client that
// stalls is cut in real time.
//
// Threads: Add, Set and Remove come from the HTTP library's threads (one
// per connection); the watcher runs on a thread of its own, which the
// destructor ends and joins. Everything they share is guarded by the one
// mutex.
#pragma once

#include <condition_variable>
#include <thread>
#include <unordered_map>

#include "webconnector/ServiceClock.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {

class ConnectionDeadlines {
public:
    // One open connection: its socket. Its deadline is kept in the table.
    struct Connection {
        const int socket;
    };

    ConnectionDeadlines();
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    Connection* Add(int socket, Clock::time_point deadline) REQUIRES(!mutex_);
    void Set(Connection* connection, Clock::time_point deadline) REQUIRES(!mutex_);
    // Called before the library closes the socket.
    void Remove(Connection* connection) REQUIRES(!mutex_);

private:
    void Watch() REQUIRES(!mutex_);

    Mutex mutex_;
    std::condition_variable_any changed_;
    std::unordered_map<Connection*, Clock::time_point> open_ GUARDED_BY(mutex_);  // by connection, its deadline
    bool stop_ GUARDED_BY(mutex_) = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace webconnector
