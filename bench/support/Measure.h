// What the benchmarks measure with: the command line of a benchmark that
// repeats its sides, the wall clock between two moments, the
// process's peak memory (VmHWM), a run of this same program as a measuring
// process of its own (so that each side's peak memory is its own), the rows
// of a comma-text file, and the sandbox host with its opening and answering
// time added up apart.
#pragma once

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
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

// From here on VmHWM counts anew from the present memory (what was built
// before the clock, and let go, is not the measured side's).
inline void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs this program (`self`) again with `arguments` and gives what it wrote
// to its standard output, or nothing when it could not run or failed.
inline std::optional<std::string> RunMeasuringProcess(const char* self, std::vector<std::string> arguments) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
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
