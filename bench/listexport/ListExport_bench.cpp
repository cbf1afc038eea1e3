// The customer list export end to end at 5,000 and 50,000 customer records
// (every tenth customer a job of its own) of a company made by the
// generator of qbsandbox-gen: the program's unattended run, as a script
// starts it,
//   /AUTORUN /TXN=Customer List /EXPORTFORMAT=CSV /NOEXCEL /FILENAME=<file>
// the main window's model over the library's session, the retrieval driver,
// the customer list reader and the export writer. Its clock runs from the
// activation to the written file; the host's share (its opening of the
// company file and its answers) is timed inside it and shown apart.
//
// The export is linear when the time per row stays the same from the
// small company to the large one: the report prints the time per row of
// both and their ratio. Every measurement runs in a process of its own,
// this program started again as
//   bench_listexport --side=export N
// which prints "<seconds> <rows> <VmHWM kB> <host s>"; the best of a few
// runs is kept (the machine may be shared). A benchmark is not a test:
// nothing fails on a figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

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
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/Generator.h"
#include "sandbox/SandboxProcessor.h"

namespace {

using quadrel::bench::Clock;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::RepeatsFromCommandLine;
using quadrel::bench::Seconds;

// Customer records of the two companies (customers and their jobs).
constexpr long kSizes[] = {5000, 50000};

// The host's time opening the company and answering, added up together.
double g_host_seconds = 0;

int MeasureExport(long records) {
    using namespace tessaly;
    platform::TemporaryFolder folder;
    const std::filesystem::path company = folder.Path() / "generated.xml";
    ::setenv("HOME", folder.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) ::unsetenv(name);
    ::setenv("QBSANDBOX_QBW_INI", (folder.Path() / "qbw.ini").c_str(), 1);
    ::setenv("QBSANDBOX_COMPANY", company.c_str(), 1);
    qbsandbox::GeneratorOptions options;
    options.seed = 1;
    options.customers = static_cast<int>((records * 10 + 10) / 11);  // and a job for every tenth
    options.invoices = 0;
    platform::WriteFileAtomically(company, qbsandbox::GenerateCompany(options));
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(
            name, [] { return std::make_shared<quadrel::bench::TimedHost>(g_host_seconds, g_host_seconds); });
    }

    const std::filesystem::path output = folder.Path() / "customers.csv";
    ConsoleUserInterface ui("bench_listexport", &std::cerr);
    quadrel::bench::UnattendedRun run({"/AUTORUN", "/TXN=Customer List", "/EXPORTFORMAT=CSV", "/NOEXCEL",
                                      "/FILENAME=" + output.string()},
                                     ui);
    MainWindowModel& model = run.Model();
    if (!run.Init()) return 1;

    g_host_seconds = 0;  // the host's work for Init is not the run's
    const Clock::time_point start = Clock::now();
    model.Activate();
    const double seconds = Seconds(start, Clock::now());
    if (model.ExitCode() != kExitOk) return 1;
    std::printf("%.6f %zu %ld %.6f\n", seconds, quadrel::bench::CountCsvRows(output) - 1, PeakKilobytes(),
                g_host_seconds);
    return 0;
}

struct Run {
    double seconds = 0;
    std::size_t rows = 0;
    long peak_kb = 0;
    double host_seconds = 0;
};

bool RunSide(const char* self, long n, Run& run) {
    const auto answer = quadrel::bench::RunMeasuringProcess(self, {"--side=export", std::to_string(n)});
    return answer && std::sscanf(answer->c_str(), "%lf %zu %ld %lf", &run.seconds, &run.rows, &run.peak_kb,
                                 &run.host_seconds) == 4;
}

int Report(const char* self, int repeats) {
    std::printf("Customer list export of generated companies (best of %d runs)\n", repeats);
    Run runs[std::size(kSizes)];
    for (std::size_t s = 0; s < std::size(kSizes); ++s) {
        for (int i = 0; i < repeats; ++i) {
            Run run;
            if (!RunSide(self, kSizes[s], run)) {
                std::printf("  %ld customers: the measuring process failed\n", kSizes[s]);
                return 1;
            }
            if (i == 0 || run.seconds < runs[s].seconds) runs[s] = run;
        }
        const Run& r = runs[s];
        const double program = r.seconds - r.host_seconds;
        std::printf("  %6ld customers, %zu rows: %8.1f ms (host %7.1f, program %7.1f); per row %6.2f us "
                    "(program %6.2f us); VmHWM %.0f MB\n",
                    kSizes[s], r.rows, r.seconds * 1000, r.host_seconds * 1000, program * 1000,
                    r.seconds / static_cast<double>(r.rows) * 1e6, program / static_cast<double>(r.rows) * 1e6,
                    r.peak_kb / 1024.0);
    }
    const Run& small = runs[0];
    const Run& large = runs[std::size(kSizes) - 1];
    const double perSmall = small.seconds / static_cast<double>(small.rows);
    const double perLarge = large.seconds / static_cast<double>(large.rows);
    const double programSmall = (small.seconds - small.host_seconds) / static_cast<double>(small.rows);
    const double programLarge = (large.seconds - large.host_seconds) / static_cast<double>(large.rows);
    std::printf("\nTime per row, %ld against %ld customers: %.2f x whole, %.2f x the program alone "
                "(1.0 is linear)\n",
                kSizes[std::size(kSizes) - 1], kSizes[0], perLarge / perSmall, programLarge / programSmall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--side=export") == 0) return MeasureExport(std::atol(argv[2]));
    const int repeats = RepeatsFromCommandLine(argc, argv, "bench_listexport");
    if (repeats == 0) return 2;
    return Report("/proc/self/exe", repeats);
}
