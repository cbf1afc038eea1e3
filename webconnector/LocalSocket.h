// The local socket between a program's Web Connector processor and the
// standing service (quadrel-webconnector serve), and the framed messages
// that cross it.
//
// The socket is $XDG_RUNTIME_DIR/quadrel/webconnector.socket, in a folder
// of mode 0700 that only this user can enter, the socket itself of mode
// 0600; each side checks with SO_PEERCRED that the other runs as the same
// user. Without XDG_RUNTIME_DIR (a cron job) the folder logind makes,
// /run/user/UID, stands for it when it is this user's with mode 0700; with
// neither there is no socket, and no standing service is looked for.
//
// A message is its length (4 bytes, most significant first, counting what
// follows), its kind (1 byte) and its fields, each a length (4 bytes) and
// its bytes; a number travels as its decimal text. It is a private protocol
// between this system's own programs.
//
// Every send and receive may be given a deadline (on the steady clock: the
// system's own time); one that passes raises PeerSilent, so that a peer
// that is there but stuck (stopped, deadlocked) never holds the other side.
//
// Threads: a connection is used by one thread at a time for its messages
// (its owner's rule: StandingService.cpp); Shutdown and AwaitHangUp may come
// from another thread meanwhile. The listener's Close may come from any
// thread.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace webconnector {

// The user's runtime folder: $XDG_RUNTIME_DIR, or, when that is not set (a
// cron job), `logindRoot`/UID where logind makes it, when it exists, is this
// user's and has mode 0700; empty otherwise.
std::filesystem::path RuntimeFolder(const std::filesystem::path& logindRoot = "/run/user");

// The standing service's socket in the runtime folder; empty without one.
std::filesystem::path StandingSocketPath();

// The largest message either side takes (a request, a piece of an answer).
inline constexpr std::size_t kLargestMessage = std::size_t{256} << 20;

// One message: its kind and its fields, written in order and read in order.
class LocalMessage {
public:
    explicit LocalMessage(std::uint8_t kind = 0) : kind_(kind) {}

    std::uint8_t Kind() const noexcept { return kind_; }
    LocalMessage& Add(std::string_view field);
    LocalMessage& AddNumber(std::int64_t number);
    // The next field; raises quadrel::Error when the message holds no more.
    std::string Next();
    std::int64_t NextNumber();

    // The fields as they travel (after the kind), and back.
    const std::string& Body() const noexcept { return body_; }
    static LocalMessage FromBody(std::uint8_t kind, std::string body);

private:
    std::uint8_t kind_;
    std::string body_;
    std::size_t read_ = 0;
};

// Raised when the other side has gone (the connection closed or broke) or
// sent what is no message of this protocol.
class PeerGone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when the other side let a deadline pass: it is there, but did not
// take or send a message in time.
class PeerSilent : public PeerGone {
public:
    using PeerGone::PeerGone;
};

using SocketClock = std::chrono::steady_clock;
// No deadline: the call waits for as long as the peer is there.
inline constexpr SocketClock::time_point kNoDeadline = SocketClock::time_point::max();
// A deadline `time` from now.
inline SocketClock::time_point DeadlineIn(SocketClock::duration time) { return SocketClock::now() + time; }

// One connected socket; closed when it is let go.
class LocalConnection {
public:
    explicit LocalConnection(int fd);
    ~LocalConnection();
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // Raise PeerGone when the other side has gone; Receive also when a
    // message is malformed or larger than kLargestMessage; PeerSilent when
    // the message is not sent, or not in, by `deadline`.
    void Send(const LocalMessage& message, SocketClock::time_point deadline = kNoDeadline);
    // A message of one field, sent from where the field lies.
    void SendField(std::uint8_t kind, std::string_view field, SocketClock::time_point deadline = kNoDeadline);
    LocalMessage Receive(SocketClock::time_point deadline = kNoDeadline);
    // Waits until a message (or the peer's end) can be read, at most until
    // `until`: false when it cannot be yet.
    bool AwaitReadable(SocketClock::time_point until) const;
    // Waits until the other side closes or drops its end (true), or until
    // `wake` is readable (false).
    bool AwaitHangUp(int wake) const;
    // Both directions end: a Receive waiting on another thread returns.
    void Shutdown() noexcept;
    // Reading ends (a Receive waiting on another thread returns); sending
    // still goes.
    void ShutdownReading() noexcept;

    pid_t PeerProcess() const noexcept { return peer_pid_; }
    uid_t PeerUser() const noexcept { return peer_uid_; }

private:
    void SendParts(std::string_view head, std::string_view body, SocketClock::time_point deadline);
    // Reads exactly `size` bytes; false at the peer's end before the first.
    bool ReadFully(char* at, std::size_t size, bool first, SocketClock::time_point deadline);
    // Waits for `events` on the socket until `deadline`: false when it passed.
    bool Await(short events, SocketClock::time_point deadline) const;

    int fd_;
    pid_t peer_pid_ = 0;
    uid_t peer_uid_ = 0;
};

// Watches a connection for its peer's hang-up while the connection carries
// nothing the other way (a call under way); End stops the watch.
class HangUpWatch {
public:
    explicit HangUpWatch(const LocalConnection& connection);
    ~HangUpWatch();
    HangUpWatch(const HangUpWatch&) = delete;
    HangUpWatch& operator=(const HangUpWatch&) = delete;

    // True when the peer hung up, false when End was called first.
    bool Wait() const;
    void End() noexcept;

private:
    const LocalConnection& connection_;
    int wake_[2] = {-1, -1};
};

// Connects to the socket at `path`; nullptr when nothing listens there (no
// socket, or a socket left by a service that ended) or when what listens
// runs as another user.
std::unique_ptr<LocalConnection> ConnectLocal(const std::filesystem::path& path);

// The listening end. Makes the folder (mode 0700; an existing one must be
// this user's and is narrowed to 0700) and the socket (mode 0600); a socket
// left by a service that ended is replaced. Raises quadrel::Error when
// another service listens there already, or the folder is not this user's.
class LocalListener {
public:
    explicit LocalListener(std::filesystem::path path);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // The next connection of a process of this user; connections of other
    // users are closed unanswered. nullptr once Close was called.
    std::unique_ptr<LocalConnection> Accept();
    // The socket is removed and Accept returns at once, now and from now on.
    void Close() noexcept;

    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};  // a pipe that ends a waiting Accept
    std::atomic<bool> closed_{false};
};

}  // namespace webconnector
