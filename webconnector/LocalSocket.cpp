// The standing service's local socket and its framed messages.
#include "webconnector/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"

namespace webconnector {
namespace {

namespace fs = std::filesystem;

// Carries framed messages between processes of one user over a Unix socket. A message is built
// field by field in LocalMessage, sent by a LocalConnection as length, kind and body, and read
// back in the same order by Receive and Next. Programs get their connection from ConnectLocal, the
// service from LocalListener's Accept, and both drop a peer of another user. Reads and writes
// never block in the call itself: they wait in poll until a deadline. A broken or malformed
// exchange raises PeerGone, a deadline passed PeerSilent, and a listener that cannot be set up
// quadrel::Error.
constexpr const char* kSource = "QBWebConnector";

[[noreturn]] void RaiseSocketError(const std::string& what) {
    throw quadrel::Error(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, what);
}

std::string SystemText(int number) { return std::strerror(number); }

// Four bytes, the highest first, so a length must fit 32 bits: 300 becomes 00 00 01 2C, which
// GetLength reads back as 256 + 44.
void PutLength(std::string& out, std::size_t length) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

std::size_t GetLength(const unsigned char* in) {
    return (std::size_t{in[0]} << 24) | (std::size_t{in[1]} << 16) | (std::size_t{in[2]} << 8) | std::size_t{in[3]};
}

// The address of `path`; false when the path does not fit one.
bool UnixAddress(const fs::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The path needs room for its closing zero byte too, so one that fills sun_path exactly is
    // refused as well.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

fs::path RuntimeFolder(const fs::path& logindRoot) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return runtime;
    // A cron job has no XDG_RUNTIME_DIR: logind's folder for this user, when
    // it is this user's alone.
    const fs::path folder = logindRoot / std::to_string(::geteuid());
    struct stat facts {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (::lstat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) return {};
    if (facts.st_uid != ::geteuid() || (facts.st_mode & 07777) != 0700) return {};
    return folder;
}

fs::path StandingSocketPath() {
    const fs::path runtime = RuntimeFolder();
    // The empty path is passed on as "no place for a socket": UnixAddress refuses it, so
    // ConnectLocal answers nullptr and LocalListener raises.
    if (runtime.empty()) return {};
    return runtime / "quadrel" / "webconnector.socket";
}

// --- messages ------------------------------------------------------------------------------

LocalMessage& LocalMessage::Add(std::string_view field) {
    PutLength(body_, field.size());
    body_.append(field);
    return *this;
}

LocalMessage& LocalMessage::AddNumber(std::int64_t number) { return Add(std::to_string(number)); }

// Takes the fields in the order they were added, moving read_ past each; the caller must know how
// many there are and of what sort, since nothing in the body tells.
std::string LocalMessage::Next() {
    if (body_.size() - read_ < 4) throw PeerGone("a message of the standing service's socket is shorter than its kind");
    const std::size_t length = GetLength(reinterpret_cast<const unsigned char*>(body_.data() + read_));
    // Compares with what is left rather than adding to read_, so that a huge length cannot wrap
    // around; the check above has made sure that the 4 can be subtracted.
    if (body_.size() - read_ - 4 < length) {
        throw PeerGone("a field of a message of the standing service's socket runs past its end");
    }
    // With read_ at 0 and a body of 7 bytes holding "abc", 0 + 4 + 3 == 7 takes this way. The
    // message is empty afterwards, so a further Next raises PeerGone.
    if (read_ + 4 + length == body_.size()) {
        // The last field (an answer's piece, often) is moved out, not copied.
        body_.erase(0, read_ + 4);
        std::string field = std::move(body_);
        body_.clear();
        read_ = 0;
        return field;
    }
    std::string field = body_.substr(read_ + 4, length);
    read_ += 4 + length;
    return field;
}

std::int64_t LocalMessage::NextNumber() {
    const std::string text = Next();
    char* end = nullptr;
    // strtoll sets errno when a number is out of range but never clears it, so an older error
    // would otherwise be taken for this number's.
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // An empty text needs its own test: strtoll gives 0 for it and leaves end at the closing zero
    // byte, as after a good number.
    if (text.empty() || *end != '\0' || errno != 0) {
        throw PeerGone("a number of a message of the standing service's socket is not a number");
    }
    return number;
}

LocalMessage LocalMessage::FromBody(std::uint8_t kind, std::string body) {
    LocalMessage message(kind);
    message.body_ = std::move(body);
    return message;
}

// --- a connection --------------------------------------------------------------------------

LocalConnection::LocalConnection(int fd) : fd_(fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel names the peer's process and user, not the peer itself. When it cannot, the user
    // becomes -1, which does not match this process's user, so ConnectLocal and Accept drop the
    // connection.
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
        peer_pid_ = peer.pid;
        peer_uid_ = peer.uid;
    } else {
        peer_uid_ = static_cast<uid_t>(-1);
    }
}

// The connection owns its descriptor: dropping the unique_ptr that holds it is what closes a
// refused peer's socket.
LocalConnection::~LocalConnection() { ::close(fd_); }

void LocalConnection::Send(const LocalMessage& message, SocketClock::time_point deadline) {
    std::string head;
    // The length counts the kind byte and the body but not its own four bytes: a body of 10 bytes
    // is announced as 11.
    PutLength(head, message.Body().size() + 1);
    head.push_back(static_cast<char>(message.Kind()));
    SendParts(head, message.Body(), deadline);
}

// Sends what a LocalMessage with this single field would, without copying the field into a body
// first. For "abc" the length is 4 + 3 + 1 = 8, and the head holds 9 bytes: length, kind, field
// length.
void LocalConnection::SendField(std::uint8_t kind, std::string_view field, SocketClock::time_point deadline) {
    std::string head;
    PutLength(head, 4 + field.size() + 1);
    head.push_back(static_cast<char>(kind));
    PutLength(head, field.size());
    SendParts(head, field, deadline);
}

bool LocalConnection::Await(short events, SocketClock::time_point deadline) const {
    for (;;) {
        int timeout = -1;
        if (deadline != kNoDeadline) {
            // Rounded up, so that the last fraction of a millisecond is slept through instead of
            // polled with 0 again and again. A wait longer than a minute is cut into polls of
            // 60,000 ms, which keeps the value within an int; the loop goes on until the deadline
            // itself has passed.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SocketClock::now());
            timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
        }
        pollfd watched{fd_, events, 0};
        const int ready = ::poll(&watched, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return true;  // ready, or an error the next call tells
        if (deadline != kNoDeadline && SocketClock::now() >= deadline) return false;
    }
}

// The deadline is one point in time for head and body together, looked at only when the socket's
// buffer is full. PeerSilent may come after part of a message has gone, so no other message can
// follow on that connection.
void LocalConnection::SendParts(std::string_view head, std::string_view body, SocketClock::time_point deadline) {
    for (std::string_view part : {head, body}) {
        while (!part.empty()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error here; without it SIGPIPE
            // would end the process by default.
            const ssize_t sent = ::send(fd_, part.data(), part.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!Await(POLLOUT, deadline)) throw PeerSilent("the other side took nothing in time");
                continue;
            }
            if (sent <= 0) throw PeerGone("the connection broke: " + SystemText(errno));
            part.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
}

// Fills all `size` bytes or raises, with one exception: when `first` is set and the stream ends
// before any byte, it returns false, because an end between two messages is an orderly one.
bool LocalConnection::ReadFully(char* at, std::size_t size, bool first, SocketClock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::recv(fd_, at + got, size - got, MSG_DONTWAIT);
        if (read > 0) {
            got += static_cast<std::size_t>(read);
            continue;
        }
        if (read < 0 && errno == EINTR) continue;
        if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Await(POLLIN, deadline)) throw PeerSilent("the other side sent nothing in time");
            continue;
        }
        if (read == 0 && got == 0 && first) return false;
        throw PeerGone(read == 0 ? "the connection ended in the middle of a message"
                                 : "the connection broke: " + SystemText(errno));
    }
    return true;
}

LocalMessage LocalConnection::Receive(SocketClock::time_point deadline) {
    unsigned char head[5];
    if (!ReadFully(reinterpret_cast<char*>(head), 4, true, deadline)) throw PeerGone("the connection was closed");
    const std::size_t length = GetLength(head);
    // Tested before any room is made for the body: a length of 0 has no kind byte and would make
    // length - 1 wrap around, and the upper bound limits what four bytes can make this side
    // allocate.
    if (length < 1 || length > kLargestMessage + 1) {
        throw PeerGone("a message of " + std::to_string(length) + " bytes is not one of the standing service's socket");
    }
    ReadFully(reinterpret_cast<char*>(head + 4), 1, false, deadline);
    // A large body (a piece of an answer, most often) may be let go on
    // another thread than this one.
    std::string body;
    platform::ReserveRoomOfItsOwn(body, length - 1);
    body.resize(length - 1);
    ReadFully(body.data(), body.size(), false, deadline);
    return LocalMessage::FromBody(head[4], std::move(body));
}

// True also when the other side has closed, as poll reports that as readable; the Receive that
// follows then raises PeerGone.
bool LocalConnection::AwaitReadable(SocketClock::time_point until) const { return Await(POLLIN, until); }

// Waits without a time limit for the peer to close or stop sending (true), or for `wake` to become
// readable (false). It reads nothing from the connection, so messages still queued stay for
// Receive. When both have happened, the hang-up wins.
bool LocalConnection::AwaitHangUp(int wake) const {
    for (;;) {
        pollfd watched[2] = {{fd_, POLLRDHUP, 0}, {wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if ((watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return true;
        if (watched[1].revents != 0) return false;
    }
}

// Wakes a thread that waits in poll on this socket, while the descriptor stays open until the
// destructor, so its number cannot pass to another file meanwhile.
void LocalConnection::Shutdown() noexcept { ::shutdown(fd_, SHUT_RDWR); }

void LocalConnection::ShutdownReading() noexcept { ::shutdown(fd_, SHUT_RD); }

HangUpWatch::HangUpWatch(const LocalConnection& connection) : connection_(connection) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw PeerGone("no pipe can be made: " + SystemText(errno));
}

HangUpWatch::~HangUpWatch() {
    ::close(wake_[0]);
    ::close(wake_[1]);
}

bool HangUpWatch::Wait() const { return connection_.AwaitHangUp(wake_[0]); }

// Ends a Wait on another thread by way of the pipe. The byte is not read out again, so a Wait
// begun after End also returns at once.
void HangUpWatch::End() noexcept {
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
}

// Every failure gives nullptr, whether the path does not fit, nobody listens or the listener is
// another user's; callers learn only that there is no service to talk to.
std::unique_ptr<LocalConnection> ConnectLocal(const fs::path& path) {
    sockaddr_un address;
    if (!UnixAddress(path, address)) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto connection = std::make_unique<LocalConnection>(fd);
    if (connection->PeerUser() != ::geteuid()) return nullptr;
    return connection;
}

// --- the listener --------------------------------------------------------------------------

LocalListener::LocalListener(fs::path path) : path_(std::move(path)) {
    sockaddr_un address;
    if (!UnixAddress(path_, address)) {
        RaiseSocketError("The standing service's socket " + path_.string() + " is not a path a socket can have.");
    }
    const fs::path folder = path_.parent_path();
    // Makes only the last folder of the path, so its parent must exist. One that is there already
    // is accepted here and then checked for its kind, owner and mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        RaiseSocketError("The folder " + folder.string() + " of the standing service's socket cannot be made: " +
                         SystemText(errno) + ".");
    }
    struct stat made{};
    if (::lstat(folder.c_str(), &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != ::geteuid()) {
        RaiseSocketError("The folder " + folder.string() + " of the standing service's socket is not a folder of "
                         "this user's: remove it, or set XDG_RUNTIME_DIR to this user's own runtime folder.");
    }
    if ((made.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        RaiseSocketError("The folder " + folder.string() + " cannot be closed to other users: " + SystemText(errno) +
                         ".");
    }
    // A socket that answers belongs to a service that runs; one that does
    // not is what a service that ended left behind.
    if (ConnectLocal(path_)) {
        RaiseSocketError("A standing Web Connector service already listens on " + path_.string() +
                         ": stop it first (systemctl --user stop quadrel-webconnector).");
    }
    ::unlink(path_.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) RaiseSocketError("No socket can be made: " + SystemText(errno) + ".");
    // Mode 0600 from the start: the socket never exists open to others.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0 || ::listen(fd_, 64) != 0) {
        const int error = bound != 0 ? bindError : errno;
        ::close(fd_);
        RaiseSocketError("The standing service cannot listen on " + path_.string() + ": " + SystemText(error) + ".");
    }
    // A constructor that throws gets no destructor call, so the socket and its path are given up
    // by hand here.
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
        RaiseSocketError("The standing service cannot make its pipe: " + SystemText(errno) + ".");
    }
}

// Accept must have returned on every thread before this runs, since the descriptors it polls are
// closed here.
LocalListener::~LocalListener() {
    Close();
    ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::unique_ptr<LocalConnection> LocalListener::Accept() {
    for (;;) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return nullptr;
        }
        // Looked at before the socket, so that closing wins over a program already waiting to be
        // accepted. Close's byte stays in the pipe, so each later Accept returns nullptr too.
        if (watched[1].revents != 0) return nullptr;
        if ((watched[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        auto connection = std::make_unique<LocalConnection>(fd);
        if (connection->PeerUser() != ::geteuid()) continue;  // closed unanswered
        return connection;
    }
}

void LocalListener::Close() noexcept {
    // Only the first call acts. The destructor calls Close again, and by then a new service may
    // have bound the same path, which a second unlink would take away.
    if (closed_.exchange(true)) return;
    // Gone at once, so that no program joins a service that stops.
    ::unlink(path_.c_str());
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
}

}  // namespace webconnector
