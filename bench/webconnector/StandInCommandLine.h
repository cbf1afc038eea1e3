// The command line of bench_qbwc, the QBWC stand-in of bench_webconnector
// with its QuickBooks (the sandbox host on the company the environment
// names) in a process of its own: the process id of the measured side that
// starts it, and the stand-in's options for that side's service, written by
// the side and read back by the helper. The user and password are the test
// service's own (TestService.h), made for tests and no secret.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "webconnector/testing/QbwcStandIn.h"

namespace quadrel::bench {

struct StandInCommand {
    pid_t parent = 0;
    webconnector::testing::StandInOptions options;
};

// PARENT HOST PORT PATH HTTPS(0|1) CERTIFICATE USER PASSWORD NOOP-PAUSE-MS
inline std::vector<std::string> StandInArguments(pid_t parent, const webconnector::testing::StandInOptions& options) {
    return {std::to_string(parent),
            options.host,
            std::to_string(options.port),
            options.path,
            options.https ? "1" : "0",
            options.trustedCertificate.string(),
            options.userName,
            options.password,
            std::to_string(options.noOpPause.count())};
}

// The command read back from `argv` (after the program's name); nothing
// when it is not of that form.
inline std::optional<StandInCommand> StandInFromArguments(int argc, char** argv) {
    if (argc != 10) return std::nullopt;
    const auto number = [](const char* text) -> std::optional<long> {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || value < 0) return std::nullopt;
        return value;
    };
    const std::optional<long> parent = number(argv[1]);
    const std::optional<long> port = number(argv[3]);
    const std::optional<long> pause = number(argv[9]);
    if (!parent || !port || *port > 65535 || !pause) return std::nullopt;
    StandInCommand command;
    command.parent = static_cast<pid_t>(*parent);
    command.options.host = argv[2];
    command.options.port = static_cast<std::uint16_t>(*port);
    command.options.path = argv[4];
    command.options.https = std::string(argv[5]) == "1";
    command.options.trustedCertificate = argv[6];
    command.options.userName = argv[7];
    command.options.password = argv[8];
    command.options.noOpPause = std::chrono::milliseconds(*pause);
    return command;
}

}  // namespace quadrel::bench
