// The unattended invoice export of a generated company of 100,000 invoices
// of five lines (seed 1, 1,000 customers) through the Web Connector bridge,
// its query in pages of the setting PageSize (500), beside the same export
// directly against the sandbox host.
//
// Through the bridge the program's processor is the Web Connector
// processor: its service listens on loopback HTTPS (a certificate made for
// the run), and the QBWC stand-in plays the Web Connector in a process of
// its own (bench_qbwc, started by the side once its service listens and
// ended by it), handing each request to its QuickBooks, the sandbox host
// on the company, and bringing its answer back through receiveResponseXML.
// Directly, the sandbox host is the program's processor. Both run
//   /AUTORUN /TXN=Invoice /EXPORTFORMAT=CSV /NOEXCEL /FILENAME=<file>
// with the clock from the main window's activation to the written file,
// each side in a process of its own (bench_webconnector --side=direct|bridge
// N, printing "<seconds> <rows> <VmHWM kB> <CPU seconds> <of them after
// activation> <largest SOAP body> <the stand-in's CPU seconds> <the
// stand-in's VmHWM kB>"), the best of a few runs; the largest SOAP body is
// the largest the stand-in posted or was answered in the update (0
// directly, as are the stand-in's figures). The peaks and processor times
// are the side's process alone: directly it holds the host and its
// company, through the bridge the program alone (its service and the pages
// as it receives them), the stand-in and its company being the helper's.
// The peaks count from the start of the clock, the processor times from
// the program's start-up (the session's opening is the run's work). A
// benchmark is not a test: nothing fails on a figure.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/Measure.h"
#include "bench/support/UnattendedRun.h"
#include "bench/webconnector/StandInCommandLine.h"
#include "exporter/output/testing/RecordingFileOpener.h"
#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/MainWindowModel.h"
#include "exporter/program/RetrievalDriver.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/ConsoleUserInterface.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/Generator.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/testing/TestService.h"

namespace {

using quadrel::bench::ChildProcess;
using quadrel::bench::Clock;
using quadrel::bench::CpuSeconds;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::ResetPeak;
using quadrel::bench::Seconds;

constexpr long kInvoices = 100000;
// How long the stand-in's process may take to start, and to end its update
// once the run is over (the service's linger and QBWC's last calls).
constexpr std::chrono::milliseconds kStandInStart{10000};
constexpr std::chrono::milliseconds kStandInEnd{60000};

int MeasureSide(const std::string& side, long invoices) {
    using namespace tessaly;
    platform::TemporaryFolder folder;
    ::setenv("HOME", folder.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) ::unsetenv(name);
    ::setenv("QBSANDBOX_QBW_INI", (folder / "qbw.ini").c_str(), 1);
    ::setenv("QBSANDBOX_COMPANY", (folder / "generated.xml").c_str(), 1);
    qbsandbox::GeneratorOptions options;
    options.seed = 1;
    options.customers = 1000;
    options.invoices = static_cast<int>(invoices);
    options.lines = 5;
    platform::WriteFileAtomically(folder / "generated.xml", qbsandbox::GenerateCompany(options));

    std::unique_ptr<webconnector::testing::TestService> service;
    std::shared_ptr<webconnector::WebConnectorProcessor> probe;
    std::unique_ptr<ChildProcess> qbwc;  // let go first: a side that fails ends it
    if (side == "bridge") {
        service = std::make_unique<webconnector::testing::TestService>(folder.Path());
        service->options.times = webconnector::BridgeTimes{};  // the service's own waits
        // but a short linger: QBWC's update ends that long after the run, unmeasured.
        service->options.times.linger = std::chrono::milliseconds(2000);
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [&service] { return service->NewProcessor(); });
        }
        probe = service->NewProcessor();
        probe->OpenConnection("", "bench");
        qbwc = std::make_unique<ChildProcess>(
            BENCH_QBWC_PROGRAM, quadrel::bench::StandInArguments(::getpid(), service->StandIn(probe->Port())));
        if (!qbwc->Started() || qbwc->ReadLine(kStandInStart) != "started") {
            std::fprintf(stderr, "bench_webconnector: the QBWC stand-in (%s) did not start within %lld ms\n",
                         BENCH_QBWC_PROGRAM, static_cast<long long>(kStandInStart.count()));
            return 1;
        }
    } else {
        qbsandbox::RegisterSandboxProcessors();
    }

    // The run's processor time counts from the program's start-up: its
    // session's opening (directly the host's opening of the company, through
    // the bridge the wait for QBWC and its sign-in) is the program's work too.
    const double cpuAtStartUp = CpuSeconds();
    const std::filesystem::path output = folder / "invoices.csv";
    ConsoleUserInterface ui("bench_webconnector", &std::cerr);
    quadrel::bench::UnattendedRun run({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL",
                                      "/FILENAME=" + output.string()},
                                     ui);
    MainWindowModel& model = run.Model();
    if (!run.Init()) return 1;
    ResetPeak();
    const double cpuAtActivation = CpuSeconds();
    const Clock::time_point start = Clock::now();
    model.Activate();
    const double seconds = Seconds(start, Clock::now());
    const double cpuAtEnd = CpuSeconds();
    const long peak = PeakKilobytes();
    if (model.ExitCode() != kExitOk) return 1;
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    if (probe) probe->CloseConnection();
    std::size_t largestBody = 0;
    double standInCpu = 0;
    long standInPeak = 0;
    if (qbwc) {
        const std::optional<std::string> figures = qbwc->ReadLine(kStandInEnd);
        if (!qbwc->Finish(kStandInEnd) || !figures ||
            std::sscanf(figures->c_str(), "%zu %lf %ld", &largestBody, &standInCpu, &standInPeak) != 3) {
            std::fprintf(stderr, "bench_webconnector: the QBWC stand-in's update did not end well within %lld ms\n",
                         static_cast<long long>(kStandInEnd.count()));
            return 1;
        }
    }
    std::printf("%.6f %zu %ld %.6f %.6f %zu %.6f %ld\n", seconds, quadrel::bench::CountCsvRows(output) - 1, peak,
                cpuAtEnd - cpuAtStartUp, cpuAtEnd - cpuAtActivation, largestBody, standInCpu, standInPeak);
    return 0;
}

struct Run {
    double seconds = 0;
    std::size_t rows = 0;
    long peak_kb = 0;
    double cpu_seconds = 0;             // from the program's start-up
    double activated_cpu_seconds = 0;   // of that, from the clock's start
    std::size_t largest_body = 0;
    double stand_in_cpu_seconds = 0;  // the QBWC stand-in's process, through the bridge
    long stand_in_peak_kb = 0;
};

// One run of `side` in a process of its own.
bool RunSide(const char* self, const std::string& side, Run& run) {
    const auto answer = quadrel::bench::RunMeasuringProcess(self, {"--side=" + side, std::to_string(kInvoices)});
    return answer && std::sscanf(answer->c_str(), "%lf %zu %ld %lf %lf %zu %lf %ld", &run.seconds, &run.rows,
                                 &run.peak_kb, &run.cpu_seconds, &run.activated_cpu_seconds, &run.largest_body,
                                 &run.stand_in_cpu_seconds, &run.stand_in_peak_kb) == 8;
}

// The best time, peak and processor time of the runs so far (the stand-in's
// beside the side's); the largest body of any.
void Fold(Run& best, const Run& run, bool first) {
    if (first) {
        best = run;
        return;
    }
    if (run.seconds < best.seconds) {
        best.seconds = run.seconds;
        best.rows = run.rows;
    }
    best.peak_kb = std::min(best.peak_kb, run.peak_kb);
    if (run.cpu_seconds < best.cpu_seconds) {
        best.cpu_seconds = run.cpu_seconds;
        best.activated_cpu_seconds = run.activated_cpu_seconds;
        best.stand_in_cpu_seconds = run.stand_in_cpu_seconds;
    }
    best.stand_in_peak_kb = std::min(best.stand_in_peak_kb, run.stand_in_peak_kb);
    best.largest_body = std::max(best.largest_body, run.largest_body);
}

void PrintBar(const char* what, double value, double bar, const char* detail, const char* unit = "x") {
    std::printf("  %-42s %6.2f %s  (bar %.2f %s)  %-6s  %s\n", what, value, unit, bar, unit,
                value <= bar ? "within" : "OVER", detail);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strncmp(argv[1], "--side=", 7) == 0) return MeasureSide(argv[1] + 7, std::atol(argv[2]));
    const int repeats = quadrel::bench::RepeatsFromCommandLine(argc, argv, "bench_webconnector");
    if (repeats == 0) return 2;
    Run direct, bridge;
    std::printf("Invoice export of %ld invoices of five lines, directly and through the Web Connector bridge "
                "in pages (best of %d runs per side, taken in turn)\n", kInvoices, repeats);
    for (int i = 0; i < repeats; ++i) {
        Run directRun, bridgeRun;
        if (!RunSide("/proc/self/exe", "direct", directRun) || !RunSide("/proc/self/exe", "bridge", bridgeRun)) {
            std::printf("  a measuring process failed\n");
            return 1;
        }
        Fold(direct, directRun, i == 0);
        Fold(bridge, bridgeRun, i == 0);
    }
    std::printf("  directly:           %8.1f ms, %zu rows, CPU %5.2f s (%5.2f s of it after activation), VmHWM %6.0f MB "
                "(the host and its company in it)\n",
                direct.seconds * 1000, direct.rows, direct.cpu_seconds, direct.activated_cpu_seconds,
                direct.peak_kb / 1024.0);
    std::printf("  through the bridge: %8.1f ms, %zu rows, CPU %5.2f s (%5.2f s of it after activation), VmHWM %6.0f MB "
                "(the program alone), largest SOAP body %zu bytes\n",
                bridge.seconds * 1000, bridge.rows, bridge.cpu_seconds, bridge.activated_cpu_seconds,
                bridge.peak_kb / 1024.0, bridge.largest_body);
    std::printf("  the QBWC stand-in and its QuickBooks, a process of their own: CPU %5.2f s, VmHWM %6.0f MB "
                "(its whole run, the company's opening included)\n",
                bridge.stand_in_cpu_seconds, bridge.stand_in_peak_kb / 1024.0);
    if (bridge.rows != direct.rows) std::printf("  (the two sides wrote different row counts)\n");
    char detail[160];
    std::printf("\nThe bars at %ld invoices:\n", kInvoices);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", bridge.seconds * 1000, direct.seconds * 1000);
    PrintBar("export time, bridge / direct", bridge.seconds / direct.seconds, 1.15, detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB", bridge.peak_kb / 1024.0,
                  direct.peak_kb / 1024.0);
    PrintBar("peak memory, the program's process / direct", static_cast<double>(bridge.peak_kb) / direct.peak_kb, 1.0,
             detail);
    std::snprintf(detail, sizeof detail, "%.2f s against %.2f s", bridge.cpu_seconds, direct.cpu_seconds);
    PrintBar("CPU time, the program's process / direct", bridge.cpu_seconds / direct.cpu_seconds, 1.0, detail);
    std::snprintf(detail, sizeof detail, "%zu bytes", bridge.largest_body);
    PrintBar("largest SOAP body of the update, MB", bridge.largest_body / (1024.0 * 1024.0), 2.0, detail, "MB");
    return 0;
}
