// The program at the other end of a standing service's link, as the
// service knows it: its process, its name (read when it connects, so that
// a program that is gone is still named), and whether it still runs.
//
// Threads: made and used on the thread that serves the link; Exited may
// wait there while Wake comes from another thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace webconnector {

class PeerProgram {
public:
    explicit PeerProgram(pid_t pid);
    ~PeerProgram();
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    pid_t Pid() const noexcept { return pid_; }
    // "tessaly-exporter", as the bookkeeper's texts name it; empty when its
    // name could not be read.
    const std::string& Name() const noexcept { return name_; }
    // "tessaly-exporter (process 1234)", "a program (process 1234)": the
    // service's journal and status name it so, that an administrator can
    // tell two copies of one program apart and find the one to end.
    const std::string& Logged() const noexcept { return logged_; }
    // Waits until the process has ended (true), at most `time`, or until
    // Wake (false).
    bool Exited(std::chrono::milliseconds time) const;
    void Wake() const noexcept;

private:
    const pid_t pid_;
    std::string name_;
    std::string logged_;
    int exit_fd_ = -1;      // a descriptor that becomes readable when the process ends; -1: looked at instead
    int wake_[2] = {-1, -1};
};

// Whether process `pid` still runs (a zombie has ended).
bool Runs(pid_t pid);

}  // namespace webconnector
