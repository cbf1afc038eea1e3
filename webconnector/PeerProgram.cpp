// The program at the other end of a link: its name and its end.
#include "webconnector/PeerProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace webconnector {
namespace {

// A descriptor of `pid` that becomes readable when the process ends; -1
// where the kernel has none (before Linux 5.3), and the process is looked
// at instead.
int OpenExitDescriptor(pid_t pid) {
#if defined(SYS_pidfd_open)
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

bool Runs(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'Z';
}

PeerProgram::PeerProgram(pid_t pid) : pid_(pid) {
    std::string command;
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::getline(file, command, '\0');
    name_ = std::filesystem::path(command).filename().string();
    logged_ = (name_.empty() ? std::string("a program") : name_) + " (process " + std::to_string(pid) + ")";
    exit_fd_ = OpenExitDescriptor(pid);
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

PeerProgram::~PeerProgram() {
    if (exit_fd_ >= 0) ::close(exit_fd_);
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
}

bool PeerProgram::Exited(std::chrono::milliseconds time) const {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point until = Steady::now() + time;
    for (;;) {
        if (exit_fd_ < 0 && !Runs(pid_)) return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now()).count();
        if (left <= 0) return false;
        // Without an exit descriptor the process is looked at ten times a second.
        const int timeout = static_cast<int>(std::min<long long>(left, exit_fd_ >= 0 ? 60'000 : 100));
        pollfd watched[2] = {{exit_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0 && errno != EINTR) return !Runs(pid_);
        if (ready > 0 && watched[1].revents != 0) return false;
        if (ready > 0 && watched[0].revents != 0) return true;
    }
}

void PeerProgram::Wake() const noexcept {
    const char wake = 1;
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
    }
}

}  // namespace webconnector
