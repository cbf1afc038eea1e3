// New invoices added through one commit against the sandbox host, at 1,000
// and 10,000 invoices of five item lines each, in a generated company
// (qbsandbox-gen's generator: seed 1, 100 customers, no invoices of its own).
//
// Before the clock the invoices are made in the master invoice collection
// (Invoices.Add, five ItemLines.Add each, a customer and items of the
// company), which looks up the customer and item lists once. On the clock:
// one Invoices.Commit, from the writing of the message set to the last
// member made Clean by its response, the host's answering timed inside it
// and shown apart. Beside the time the requests the commit sent: one
// message set holding one InvoiceAddRq per invoice, and nothing else (no
// round trip per invoice or per line, no reload).
//
// Every size runs in a process of its own, this program started again as
//   bench_commit --side=commit N
// which prints "<seconds> <host seconds> <message sets> <add requests>
// <other requests> <stored invoices> <VmHWM kB>"; the best of a few runs
// counts (the machine may be shared). Then the bars: the time per invoice
// at 10,000 over that at 1,000, and the requests against what they should
// be. A benchmark is not a test: nothing fails on a figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/Measure.h"
#include "library/framework/Startup.h"
#include "library/names/Customers.h"
#include "library/records/ItemLines.h"
#include "library/sales/Invoices.h"
#include "library/session/QuadrelGlobals.h"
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

constexpr int kLinesPerInvoice = 5;
constexpr long kSmall = 1000;
constexpr long kLarge = 10000;

// The requests the host is sent: message sets, and within them the
// invoice adds and every other request.
struct Sent {
    long message_sets = 0;
    long invoice_adds = 0;
    long others = 0;
};

std::size_t Occurrences(std::string_view text, std::string_view what) {
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) {
        ++found;
    }
    return found;
}

// The timed host, counting what it is sent while `counting` is set.
class CountingHost final : public quadrel::bench::TimedHost {
public:
    CountingHost(double& opening, double& answering, Sent& sent, const bool& counting)
        : TimedHost(opening, answering), sent_(sent), counting_(counting) {}
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        if (counting_) {
            ++sent_.message_sets;
            // Each request opens with "<...Rq" and carries a requestID, or
            // is a bare "<...Rq>" element of the message set.
            const auto adds = static_cast<long>(Occurrences(request, "<InvoiceAddRq"));
            const auto all = static_cast<long>(Occurrences(request, "Rq requestID") + Occurrences(request, "Rq>") -
                                               Occurrences(request, "</"));
            sent_.invoice_adds += adds;
            sent_.others += std::max(0L, all - adds);
        }
        return TimedHost::Answer(ticket, request, pieces);
    }

private:
    Sent& sent_;
    const bool& counting_;
};

double g_open_seconds = 0;
double g_answer_seconds = 0;
Sent g_sent;
bool g_counting = false;

int MeasureCommit(long invoices) {
    platform::TemporaryFolder folder;
    const std::string home = folder.Path().string();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QBSANDBOX_QBW_INI", (folder.Path() / "qbw.ini").c_str(), 1);
    const std::filesystem::path company = folder.Path() / "generated.xml";
    ::setenv("QBSANDBOX_COMPANY", company.c_str(), 1);
    qbsandbox::GeneratorOptions options;
    options.seed = 1;
    options.customers = 100;
    options.invoices = 0;
    options.lines = kLinesPerInvoice;
    platform::WriteFileAtomically(company, qbsandbox::GenerateCompany(options));
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] {
            return std::make_shared<CountingHost>(g_open_seconds, g_answer_seconds, g_sent, g_counting);
        });
    }

    quadrel::Module();
    using quadrel::QuadrelGlobals;
    if (QuadrelGlobals::QBConnect("bench-commit", "bench_commit", 2) != 0) return 1;
    const auto customers = QuadrelGlobals::Customers();
    if (customers->GetAll(0) < 1) return 1;
    const std::string customer = customers->Item(1)->FullName();

    const auto collection = QuadrelGlobals::Invoices();
    const quadrel::OleDate day = quadrel::OleDate::FromParts(2025, 6, 14);
    for (long i = 0; i < invoices; ++i) {
        const auto invoice = collection->Add({.Customer = customer, .TxnDate = day, .Memo = "bench " + std::to_string(i)});
        for (int line = 1; line <= kLinesPerInvoice; ++line) {
            invoice->ItemLines()->Add("Service " + std::to_string(line), line, "line " + std::to_string(line));
        }
    }

    g_answer_seconds = 0;
    g_counting = true;
    const Clock::time_point start = Clock::now();
    const std::int32_t failures = collection->Commit();
    const double seconds = Seconds(start, Clock::now());
    g_counting = false;
    if (failures != 0) return 1;
    long stored = 0;
    for (long i = 1; i <= collection->Count(); ++i) {
        if (!collection->Item(i)->TxnId().empty()) ++stored;
    }
    std::printf("%.6f %.6f %ld %ld %ld %ld %ld\n", seconds, g_answer_seconds, g_sent.message_sets, g_sent.invoice_adds,
                g_sent.others, stored, PeakKilobytes());
    return 0;
}

struct Run {
    double seconds = 0, host = 0;
    long message_sets = 0, adds = 0, others = 0, stored = 0, peak_kb = 0;
    double PerInvoiceMicroseconds(long n) const { return seconds * 1e6 / static_cast<double>(n); }
};

bool BestOf(const char* self, long n, int repeats, Run& best) {
    for (int i = 0; i < repeats; ++i) {
        const auto answer = quadrel::bench::RunMeasuringProcess(self, {"--side=commit", std::to_string(n)});
        Run run;
        if (!answer || std::sscanf(answer->c_str(), "%lf %lf %ld %ld %ld %ld %ld", &run.seconds, &run.host,
                                   &run.message_sets, &run.adds, &run.others, &run.stored, &run.peak_kb) != 7) {
            return false;
        }
        if (best.seconds == 0 || run.seconds < best.seconds) best = run;
    }
    return true;
}

void PrintBar(const char* what, double value, double bar, const char* detail) {
    std::printf("  %-42s %6.2f x  (bar %.2f x)  %-6s  %s\n", what, value, bar, value <= bar ? "within" : "OVER",
                detail);
}

int Report(const char* self, int repeats) {
    std::printf("Invoices.Commit of new invoices of %d lines against the sandbox host (the best of %d runs)\n",
                kLinesPerInvoice, repeats);
    Run small, large;
    for (auto [n, run] : {std::pair<long, Run*>{kSmall, &small}, {kLarge, &large}}) {
        if (!BestOf(self, n, repeats, *run)) {
            std::printf("  %ld invoices: the measuring process failed\n", n);
            return 1;
        }
        std::printf("  %6ld invoices: commit %8.1f ms (host %8.1f ms, the library %8.1f ms), %7.1f us per invoice, "
                    "%ld stored, peak %.0f MB\n",
                    n, run->seconds * 1000, run->host * 1000, (run->seconds - run->host) * 1000,
                    run->PerInvoiceMicroseconds(n), run->stored, run->peak_kb / 1024.0);
        std::printf("  %6s   requests: %ld message set(s), %ld InvoiceAddRq, %ld other (should be: 1 message set, "
                    "%ld InvoiceAddRq, 0 other)\n",
                    "", run->message_sets, run->adds, run->others, n);
    }
    std::printf("\nThe bars:\n");
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.1f us against %.1f us per invoice", large.PerInvoiceMicroseconds(kLarge),
                  small.PerInvoiceMicroseconds(kSmall));
    PrintBar("per invoice, 10,000 / 1,000 (commit)",
             large.PerInvoiceMicroseconds(kLarge) / small.PerInvoiceMicroseconds(kSmall), 1.2, detail);
    // The requests as a ratio to what they should be: 1.00 is exact.
    const double expected = 1 + static_cast<double>(kLarge);
    const double sent = static_cast<double>(large.message_sets + large.adds + large.others);
    std::snprintf(detail, sizeof detail, "%ld message set(s) + %ld adds + %ld other against 1 + %ld + 0",
                  large.message_sets, large.adds, large.others, kLarge);
    PrintBar("requests sent / as they should be, 10,000", std::max(sent / expected, expected / sent), 1.0, detail);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--side=commit") == 0) return MeasureCommit(std::atol(argv[2]));
    const int repeats = RepeatsFromCommandLine(argc, argv, "bench_commit");
    if (repeats == 0) return 2;
    return Report("/proc/self/exe", repeats);
}
