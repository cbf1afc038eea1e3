// bench_qbwc: the QBWC stand-in of bench_webconnector with its QuickBooks
// (the sandbox host on the company QBSANDBOX_COMPANY names) in a process of
// its own, so that the measured side's process holds the program alone. The
// side starts it once its service listens, with the command line of
// StandInCommandLine.h; it writes "started" when it is about to call, runs
// one update, and at its end writes "<largest SOAP body> <CPU seconds>
// <VmHWM kB>" (the body the largest it posted or was answered; its own
// processor time and peak, the company's opening and answers included).
// An update that fails is said on standard error and ends it with status
// 1. It dies with the side that started it: a benchmark that fails leaves
// no stand-in calling a service that is gone.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "bench/support/Measure.h"
#include "bench/webconnector/StandInCommandLine.h"
#include "webconnector/testing/QbwcStandIn.h"

int main(int argc, char** argv) {
    const std::optional<quadrel::bench::StandInCommand> command = quadrel::bench::StandInFromArguments(argc, argv);
    if (!command) {
        std::fprintf(stderr, "usage: bench_qbwc PARENT HOST PORT PATH HTTPS CERTIFICATE USER PASSWORD NOOP-PAUSE-MS\n");
        return 2;
    }
    // Killed when the side's main thread, which started it, ends; a side
    // gone before that was set leaves it a parent other than the side.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != command->parent) return 1;

    webconnector::testing::QbwcStandIn qbwc(command->options);
    std::printf("started\n");
    std::fflush(stdout);
    const webconnector::testing::UpdateLog log = qbwc.RunUpdate();
    if (!log.failure.empty()) {
        std::fprintf(stderr, "bench_qbwc: the update failed: %s\n", log.failure.c_str());
        return 1;
    }
    std::printf("%zu %.6f %ld\n", log.largestBody, quadrel::bench::CpuSeconds(), quadrel::bench::PeakKilobytes());
    return 0;
}
