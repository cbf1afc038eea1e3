// The watcher of the HTTP connections' deadlines.
#include "webconnector/ConnectionDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace webconnector {

// Cuts connections that outstay their time, using one watcher thread that sleeps until the nearest
// deadline in a table guarded by the mutex. Add and Set change the table and wake the watcher, so
// that an earlier deadline counts at once; Remove needs no wake. The destructor sets the stop
// flag, wakes the thread and joins it.
ConnectionDeadlines::ConnectionDeadlines() : thread_([this] { Watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        Lock lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

ConnectionDeadlines::Connection* ConnectionDeadlines::Add(int socket, Clock::time_point deadline) {
    auto* connection = new Connection{socket};
    {
        Lock lock(mutex_);
        open_.emplace(connection, deadline);
    }
    changed_.notify_all();
    return connection;
}

void ConnectionDeadlines::Set(Connection* connection, Clock::time_point deadline) {
    if (connection == nullptr) return;
    {
        Lock lock(mutex_);
        if (const auto found = open_.find(connection); found != open_.end()) found->second = deadline;
    }
    changed_.notify_all();
}

void ConnectionDeadlines::Remove(Connection* connection) {
    if (connection == nullptr) return;
    {
        Lock lock(mutex_);
        open_.erase(connection);
    }
    // Out of the table by now, so Watch, which reaches connections only through it and under the
    // mutex, can no longer read this one.
    delete connection;
}

void ConnectionDeadlines::Watch() {
    Lock lock(mutex_);
    while (!stop_) {
        const Clock::time_point now = Clock::now();
        // The longest sleep; a deadline 10 seconds away shortens it to 10 seconds.
        Clock::time_point next = now + std::chrono::seconds(60);
        for (auto& [connection, deadline] : open_) {
            if (deadline <= now) {
                ::shutdown(connection->socket, SHUT_RDWR);
                deadline = Clock::time_point::max();  // shut once
            } else {
                next = std::min(next, deadline);
            }
        }
        changed_.wait_until(mutex_, next);
    }
}

}  // namespace webconnector
