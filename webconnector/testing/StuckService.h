// Unix sockets for tests: one bound at a path, and a standing service that
// is there but stuck (stopped, deadlocked, its disk full), which listens on
// the service's socket and never answers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace webconnector::testing {

// A socket of `type` (SOCK_STREAM, SOCK_DGRAM) bound at `path`; throws
// when it cannot be.
inline int BindUnixSocket(const std::filesystem::path& path, int type) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) {
        throw std::runtime_error("a socket cannot have the path " + path.string() + ": too long");
    }
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no socket can be bound at " + path.string() + ": " + reason);
    }
    return fd;
}

// Listens at `socket` and answers nothing. With `readsHello` it takes the
// first connection and reads whatever comes on it, so that a program's
// hello is read and its answer awaited; without, the program's connection
// waits in the listener's queue, never taken. It lets go at its end, its
// socket removed.
class StuckService {
public:
    StuckService(std::filesystem::path socket, bool readsHello)
        : path_(std::move(socket)), listener_(BindUnixSocket(path_, SOCK_STREAM)) {
        if (::listen(listener_, 8) != 0 || ::pipe2(end_, O_CLOEXEC) != 0) {
            ::close(listener_);
            throw std::runtime_error("the stuck service cannot listen at " + path_.string());
        }
        if (readsHello) reader_ = std::thread([this] { ReadAll(); });
    }
    ~StuckService() {
        const char end = 1;
        [[maybe_unused]] const ssize_t written = ::write(end_[1], &end, 1);
        if (reader_.joinable()) reader_.join();
        ::close(listener_);
        ::close(end_[0]);
        ::close(end_[1]);
        ::unlink(path_.c_str());
    }
    StuckService(const StuckService&) = delete;
    StuckService& operator=(const StuckService&) = delete;

private:
    // Until `fd` can be read; false once the service ends.
    bool Await(int fd) const {
        pollfd watched[2] = {{fd, POLLIN, 0}, {end_[0], POLLIN, 0}};
        while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
        }
        return (watched[1].revents & POLLIN) == 0;
    }
    // On the reader's thread.
    void ReadAll() const {
        if (!Await(listener_)) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        char buffer[4096];
        while (Await(connection) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(connection);
    }

    const std::filesystem::path path_;
    const int listener_;
    int end_[2] = {-1, -1};  // written once, at the end
    std::thread reader_;
};

}  // namespace webconnector::testing
