// The unattended invoice export of a generated company of 100,000 invoices
// of five lines (seed 1, 1,000 customers) through the Web Connector bridge,
// its query in pages of the setting PageSize (500), beside the same export
// directly against the sandbox host.
//
// Through the bridge the program's processor is the Web Connector
// processor: its service listens on loopback HTTPS (a certificate made for
// the run), and the QBWC stand-in plays the Web Connector in the same
// process, handing each request to the sandbox host and bringing its
// answer back through receiveResponseXML. Directly, the sandbox host is
// the program's processor. Both run
//   /AUTORUN /TXN=Invoice /EXPORTFORMAT=CSV /NOEXCEL /FILENAME=<file>
// with the clock from the main window's activation to the written file,
// each side in a process of its own (bench_webconnector --side=direct|bridge
// N, printing "<seconds> <rows> <VmHWM kB> <largest SOAP body>"), the best of
// a few runs; the largest SOAP body is the largest the stand-in posted or
// was answered in the update (0 directly). The
// peaks count from the start of the clock and hold the host's company in
// both; through the bridge they also hold the pages as the stand-in sends
// them and as the service receives them. A benchmark is not a test: nothing
// fails on a figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Measure.h"
#include "bench/support/UnattendedRun.h"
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

using quadrel::bench::Clock;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::ResetPeak;
using quadrel::bench::Seconds;

constexpr long kInvoices = 100000;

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
    std::unique_ptr<webconnector::testing::QbwcStandIn> qbwc;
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
        qbwc = std::make_unique<webconnector::testing::QbwcStandIn>(service->StandIn(probe->Port()));
        qbwc->Start();
    } else {
        qbsandbox::RegisterSandboxProcessors();
    }

    const std::filesystem::path output = folder / "invoices.csv";
    ConsoleUserInterface ui("bench_webconnector", &std::cerr);
    quadrel::bench::UnattendedRun run({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL",
                                      "/FILENAME=" + output.string()},
                                     ui);
    MainWindowModel& model = run.Model();
    if (!run.Init()) {
        if (qbwc) {
            qbwc->Stop();
            std::fprintf(stderr, "bench_webconnector: the QBWC stand-in: %s\n", qbwc->Wait().failure.c_str());
        }
        return 1;
    }
    ResetPeak();
    const Clock::time_point start = Clock::now();
    model.Activate();
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    if (model.ExitCode() != kExitOk) return 1;
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    if (probe) probe->CloseConnection();
    std::size_t largestBody = 0;
    if (qbwc) {
        const webconnector::testing::UpdateLog log = qbwc->Wait();
        if (!log.failure.empty()) {
            std::fprintf(stderr, "bench_webconnector: the QBWC stand-in failed: %s\n", log.failure.c_str());
            return 1;
        }
        largestBody = log.largestBody;
    }
    std::printf("%.6f %zu %ld %zu\n", seconds, quadrel::bench::CountCsvRows(output) - 1, peak, largestBody);
    return 0;
}

struct Run {
    double seconds = 0;
    std::size_t rows = 0;
    long peak_kb = 0;
    std::size_t largest_body = 0;
};

// One run of `side` in a process of its own.
bool RunSide(const char* self, const std::string& side, Run& run) {
    const auto answer = quadrel::bench::RunMeasuringProcess(self, {"--side=" + side, std::to_string(kInvoices)});
    return answer && std::sscanf(answer->c_str(), "%lf %zu %ld %zu", &run.seconds, &run.rows, &run.peak_kb,
                                 &run.largest_body) == 4;
}

// The best time and the best peak of the runs so far; the largest body of any.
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
    std::printf("  directly:           %8.1f ms, %zu rows, VmHWM %6.0f MB\n", direct.seconds * 1000, direct.rows,
                direct.peak_kb / 1024.0);
    std::printf("  through the bridge: %8.1f ms, %zu rows, VmHWM %6.0f MB, largest SOAP body %zu bytes\n",
                bridge.seconds * 1000, bridge.rows, bridge.peak_kb / 1024.0, bridge.largest_body);
    if (bridge.rows != direct.rows) std::printf("  (the two sides wrote different row counts)\n");
    char detail[160];
    std::printf("\nThe bars at %ld invoices:\n", kInvoices);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", bridge.seconds * 1000, direct.seconds * 1000);
    PrintBar("export time, bridge / direct", bridge.seconds / direct.seconds, 1.15, detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB", bridge.peak_kb / 1024.0,
                  direct.peak_kb / 1024.0);
    PrintBar("peak memory, bridge / direct", static_cast<double>(bridge.peak_kb) / direct.peak_kb, 1.0, detail);
    std::snprintf(detail, sizeof detail, "%zu bytes", bridge.largest_body);
    PrintBar("largest SOAP body of the update, MB", bridge.largest_body / (1024.0 * 1024.0), 2.0, detail, "MB");
    return 0;
}
