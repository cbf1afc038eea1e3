// What the benchmarks measure with: the command line of a benchmark that
// repeats its sides, the wall clock between two moments, the
// process's peak memory (VmHWM) and processor time, a program run as a
// child with bounded waits, a run of this same program as a measuring
// process of its own (so that each side's peak memory is its own), the rows
// of a comma-text file, and the sandbox host with its opening and answering
// time added up apart.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/SandboxProcessor.h"

extern char** environ;

namespace quadrel::bench {

using Clock = std::chrono::steady_clock;

// The runs of each side from "--repeat N" (3 without it; at least 1); a
// command line of anything else is said on standard error and gives 0.
inline int RepeatsFromCommandLine(int argc, char** argv, const char* program) {
    if (argc == 1) return 3;
    if (argc == 3 && std::strcmp(argv[1], "--repeat") == 0) return std::max(1, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s [--repeat N]\n", program);
    return 0;
}

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The process's peak resident memory so far, in kB.
inline long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The processor time this process has taken so far (user and system, all
// its threads), in seconds.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// From here on VmHWM counts anew from the present memory (what was built
// before the clock, and let go, is not the measured side's).
inline void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A program run as a child of this process: its standard output read
// through a pipe, every other descriptor of this process closed in it (a
// listening socket of the measured side stays the side's alone), and each
// wait bounded by a deadline. One still running when it is let go is
// killed and reaped, so that a benchmark that fails leaves no process
// behind. Used from one thread.
class ChildProcess {
public:
    static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

    ChildProcess(const std::string& program, std::vector<std::string> arguments) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            return;
        }
        pid_ = child;
        out_ = out[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        Kill();
        if (out_ >= 0) close(out_);
    }

    bool Started() const noexcept { return pid_ > 0 || status_; }
    pid_t Pid() const noexcept { return pid_; }

    // The next line it writes (without its line break); nothing when its
    // output ends first or no line comes within `within`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds within) {
        const Deadline deadline(within);
        for (;;) {
            if (const std::size_t end = read_.find('\n'); end != std::string::npos) {
                std::string line = read_.substr(0, end);
                read_.erase(0, end + 1);
                return line;
            }
            if (!ReadMore(deadline)) return std::nullopt;
        }
    }
    // All it writes until its output ends; nothing when that takes longer than `within`.
    std::optional<std::string> ReadToEnd(std::chrono::milliseconds within) {
        const Deadline deadline(within);
        while (!ended_) {
            if (!ReadMore(deadline) && !ended_) return std::nullopt;
        }
        return std::exchange(read_, {});
    }
    // Waits at most `within` for it to end, then kills it; true when it
    // ended of itself with status 0.
    bool Finish(std::chrono::milliseconds within) {
        const Deadline deadline(within);
        while (pid_ > 0) {
            int status = 0;
            const pid_t ended = waitpid(pid_, &status, deadline.forever ? 0 : WNOHANG);
            if (ended == pid_) {
                status_ = status;
                pid_ = 0;
            } else if (ended < 0 && errno == EINTR) {
                continue;
            } else if (ended < 0 || deadline.Left() == 0) {
                Kill();
                return false;
            } else {
                poll(nullptr, 0, 10);
            }
        }
        return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0;
    }
    // Ends it at once (SIGKILL) and reaps it.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = status;
        pid_ = 0;
    }

private:
    struct Deadline {
        explicit Deadline(std::chrono::milliseconds within)
            : forever(within == kForever), at(forever ? Clock::time_point::max() : Clock::now() + within) {}
        // The milliseconds left, -1 for no end (as poll takes them).
        int Left() const {
            if (forever) return -1;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count();
            return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        }
        bool forever;
        Clock::time_point at;
    };

    // Reads what is there before the deadline; false at the end of its output or the deadline.
    bool ReadMore(const Deadline& deadline) {
        if (ended_ || out_ < 0) return false;
        pollfd ready{out_, POLLIN, 0};
        int polled = 0;
        while ((polled = poll(&ready, 1, deadline.Left())) < 0 && errno == EINTR) {
        }
        if (polled <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            ended_ = got == 0 || errno != EINTR;
            return !ended_;
        }
        read_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = 0;
    int out_ = -1;
    std::string read_;  // read but not yet taken
    bool ended_ = false;
    std::optional<int> status_;
};

// Runs this program (`self`) again with `arguments` and gives what it wrote
// to its standard output, or nothing when it could not run or failed.
inline std::optional<std::string> RunMeasuringProcess(const char* self, std::vector<std::string> arguments) {
    ChildProcess child(self, std::move(arguments));
    if (!child.Started()) return std::nullopt;
    std::optional<std::string> answer = child.ReadToEnd(ChildProcess::kForever);
    if (!child.Finish(ChildProcess::kForever)) return std::nullopt;
    return answer;
}

// The rows of a comma-text file (line breaks inside quoted cells not counted).
inline std::size_t CountCsvRows(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t rows = 0;
    bool quoted = false;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            if (buffer[i] == '"') quoted = !quoted;
            else if (buffer[i] == '\n' && !quoted) ++rows;
        }
    }
    return rows;
}

// The sandbox host, adding the seconds it spends opening the company (reading
// its file) to `opening` and answering requests to `answering`. An answer
// handed over as it is written is read between its pieces: the reader's
// time is not the host's, and is left out.
class TimedHost : public qbsandbox::SandboxProcessor {
public:
    TimedHost(double& opening, double& answering) : opening_(opening), answering_(answering) {}

    std::string BeginSession(const std::string& path, std::int32_t openMode) override {
        const Clock::time_point start = Clock::now();
        std::string ticket = qbsandbox::SandboxProcessor::BeginSession(path, openMode);
        opening_ += Seconds(start, Clock::now());
        return ticket;
    }
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        TimedSink timed(pieces);
        const Clock::time_point start = Clock::now();
        platform::ResponsePieces response =
            qbsandbox::SandboxProcessor::Answer(ticket, request, pieces != nullptr ? &timed : nullptr);
        answering_ += Seconds(start, Clock::now()) - timed.seconds;
        return response;
    }

private:
    // Hands each piece on, timing its reading.
    struct TimedSink final : platform::ResponseSink {
        explicit TimedSink(platform::ResponseSink* to) : to(to) {}
        void Take(std::string&& piece) override {
            const Clock::time_point start = Clock::now();
            to->Take(std::move(piece));
            seconds += Seconds(start, Clock::now());
        }
        platform::ResponseSink* to;
        double seconds = 0;
    };

    double& opening_;
    double& answering_;
};

}  // namespace quadrel::bench
