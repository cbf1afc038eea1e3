// Loading an invoice query response of many invoices with five item lines
// each into the invoice collection: the response text read as a query's
// answer is read, every record made an invoice with its references,
// addresses and lines as soon as it is read, beside pugixml's own parse of
// the same text and beside a bare expat pass over it (the least any reader
// of the text as it arrives could do: expat told of every element's start
// and end, nothing made of them).
//
// One run measures what the library's load is held to:
//
//   - the time of the load beside pugixml's parse and expat's pass, at
//     10,000, 50,000 and 100,000 invoices (Google Benchmark, five
//     iterations each, the three sides taking turns, each starting from the
//     same heap: what the side
//     before it freed is handed back to the system off the clock, so that
//     neither side runs in memory the other left mapped, nor pays for
//     sorting out the other's freed blocks);
//   - the time per invoice at each size, which must stay flat (linear);
//   - the peak memory (VmHWM) of each side at 100,000 invoices, each in a
//     process of its own: this program started again as
//       bench_transactions --peak=pugixml 100000
//       bench_transactions --peak=expat 100000
//       bench_transactions --peak=library 100000
//     which builds the text, loads it once and prints the peak in kB
//     before and after the load.
//
// After the table it prints the five bars with the figures they compare.
// A benchmark is not a test: nothing fails on a figure.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "bench/support/ExpatSteps.h"
#include "bench/support/Measure.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/sales/Invoices.h"
#include "platform/xml/XmlDocument.h"

namespace {

constexpr int kLinesPerInvoice = 5;
constexpr long kLargest = 100000;
constexpr long kSmallest = 10000;

std::string InvoiceQueryResponse(long n) {
    std::string s = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
    s.reserve(static_cast<std::size_t>(n) * 2900);
    for (long i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        s += "<InvoiceRet><TxnID>" + id + "-1698938100</TxnID><TimeCreated>2024-01-0" + std::to_string(1 + i % 9) +
             "T08:00:00-08:00</TimeCreated><TimeModified>2024-02-01T09:30:00-08:00</TimeModified><EditSequence>"
             "1706808600</EditSequence><TxnNumber>" + id + "</TxnNumber><CustomerRef><ListID>80000001-1698938100"
             "</ListID><FullName>Abercrombie &amp; Kent:Kitchen</FullName></CustomerRef><ClassRef><ListID>"
             "80000002-1698938100</ListID><FullName>Remodel</FullName></ClassRef><ARAccountRef><ListID>"
             "80000003-1698938100</ListID><FullName>Accounts Receivable</FullName></ARAccountRef><TxnDate>"
             "2024-01-15</TxnDate><RefNumber>" + id + "</RefNumber><ShipAddress><Addr1>Kristy Abercrombie</Addr1>"
             "<Addr2>5647 Cypress Hill Rd</Addr2><City>Bayshore</City><State>CA</State><PostalCode>94326"
             "</PostalCode></ShipAddress><ShipAddressBlock><Addr1>Kristy Abercrombie</Addr1><Addr2>5647 Cypress "
             "Hill Rd</Addr2><Addr3>Bayshore, CA 94326</Addr3></ShipAddressBlock><Memo>Thank you for your "
             "business.</Memo><CustomerSalesTaxCodeRef><ListID>80000004-1698938100</ListID><FullName>Tax"
             "</FullName></CustomerSalesTaxCodeRef>";
        for (int line = 1; line <= kLinesPerInvoice; ++line) {
            s += "<InvoiceLineRet><TxnLineID>" + id + "-" + std::to_string(line) + "</TxnLineID><ItemRef><ListID>"
                 "80000010-1698938100</ListID><FullName>Installation</FullName></ItemRef><Desc>Installation labor, "
                 "hour " + std::to_string(line) + "</Desc><Quantity>2</Quantity><Rate>35.00</Rate><Amount>70.00"
                 "</Amount><SalesTaxCodeRef><ListID>80000005-1698938100</ListID><FullName>Non</FullName>"
                 "</SalesTaxCodeRef></InvoiceLineRet>";
        }
        s += "</InvoiceRet>";
    }
    s += "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
    return s;
}

using quadrel::bench::Clock;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::Seconds;

// The library's side of one load, as a query's answer takes it: the
// response read as it arrives, each record made an invoice as soon as it is
// read, the invoices joining the collection once the answer is read whole.
// The caller owns the collection, so that it is not destroyed on the clock
// (nor is pugixml's tree).
bool LibraryLoad(const std::string& text, quadrel::Invoices& invoices) {
    return quadrel::TxnCollectionAccess::LoadFromAnswer(invoices, text) > 0;
}

// The floor: one expat pass over the text, as a reader of the text as it
// arrives takes it (in steps, so that expat holds no copy of it), told of each element's start and end and making
// nothing of them (the elements are counted, so that the pass is not
// optimised away). The elements counted, or 0 when expat refused the text.
long ExpatPass(const std::string& text) {
    struct Count {
        long elements = 0;
        int depth = 0;
    } count;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char**) {
            Count& c = *static_cast<Count*>(data);
            ++c.elements;
            ++c.depth;
        },
        [](void* data, const XML_Char*) { --static_cast<Count*>(data)->depth; });
    const bool parsed = quadrel::bench::ParseInSteps(parser, text);
    XML_ParserFree(parser);
    return parsed && count.depth == 0 ? count.elements : 0;
}

// The times of one side at one size: the mean over the iterations, and
// the best one. The machine may be shared with other work; the best time
// of each side is the one least disturbed by it, so the bars compare those.
struct SideTimes {
    double total_seconds = 0;
    double best_seconds = 0;
    void Add(double seconds) {
        total_seconds += seconds;
        if (best_seconds == 0 || seconds < best_seconds) best_seconds = seconds;
    }
};

// The figures of one size, kept for the bars (milliseconds).
struct SizeFigures {
    double library_ms = 0, library_best_ms = 0;
    double pugixml_ms = 0, pugixml_best_ms = 0;
    double expat_ms = 0, expat_best_ms = 0;
    long invoices = 0;
    double BestMicrosecondsPerInvoice() const { return library_best_ms * 1000 / static_cast<double>(invoices); }
};
std::map<long, SizeFigures>& Figures() {
    static std::map<long, SizeFigures> figures;
    return figures;
}

void BM_LoadInvoices(benchmark::State& state) {
    const long n = state.range(0);
    quadrel::Module();
    quadrel::ScopedSessionForTesting session;
    session.Version(13.0);
    const std::string text = InvoiceQueryResponse(n);

    SideTimes pugixml, expat, library;
    long loaded = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            const long elements = ExpatPass(text);
            expat.Add(Seconds(start, Clock::now()));
            if (elements == 0) {
                state.SkipWithError("expat refused the response");
                return;
            }
        }
        {
            const Clock::time_point start = Clock::now();
            pugi::xml_document tree;
            const pugi::xml_parse_result parsed = tree.load_buffer(text.data(), text.size());
            benchmark::DoNotOptimize(parsed.status);
            pugixml.Add(Seconds(start, Clock::now()));
        }
        malloc_trim(0);
        {
            quadrel::Invoices invoices;
            const Clock::time_point start = Clock::now();
            if (!LibraryLoad(text, invoices)) {
                state.SkipWithError("response did not load");
                return;
            }
            const double seconds = Seconds(start, Clock::now());
            library.Add(seconds);
            state.SetIterationTime(seconds);
            loaded = invoices.Count();
            if (loaded != n || quadrel::TxnObjectAccess::LinesNotLoaded(*invoices.Item(n))) {
                state.SkipWithError("not every invoice loaded");
            }
        }
        malloc_trim(0);
    }
    const auto iterations = static_cast<double>(state.iterations());
    SizeFigures& figures = Figures()[n];
    figures.invoices = loaded;
    figures.pugixml_ms = pugixml.total_seconds / iterations * 1000;
    figures.pugixml_best_ms = pugixml.best_seconds * 1000;
    figures.expat_ms = expat.total_seconds / iterations * 1000;
    figures.expat_best_ms = expat.best_seconds * 1000;
    figures.library_ms = library.total_seconds / iterations * 1000;
    figures.library_best_ms = library.best_seconds * 1000;
    state.SetComplexityN(n);
    state.counters["pugixml_ms"] = figures.pugixml_ms;
    state.counters["expat_ms"] = figures.expat_ms;
    state.counters["library_ms"] = figures.library_ms;
    state.counters["ratio"] = library.total_seconds / pugixml.total_seconds;
    state.counters["us_per_invoice"] = library.total_seconds / iterations / static_cast<double>(loaded) * 1e6;
}
BENCHMARK(BM_LoadInvoices)->Arg(kSmallest)->Arg(50000)->Arg(kLargest)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Complexity(benchmark::oN);

// --- peak memory, one side per process ----------------------------------------

// The child's side: builds the text, loads it once with `side`, prints
// "<peak before the load> <peak after>" in kB. The loaded tree or
// collection is still alive when the peak is read.
int MeasurePeak(std::string_view side, long n) {
    quadrel::Module();
    quadrel::ScopedSessionForTesting session;
    session.Version(13.0);
    const std::string text = InvoiceQueryResponse(n);
    const long before = PeakKilobytes();
    long after = 0;
    if (side == "pugixml") {
        pugi::xml_document tree;
        if (!tree.load_buffer(text.data(), text.size())) return 1;
        after = PeakKilobytes();
    } else if (side == "expat") {
        if (ExpatPass(text) == 0) return 1;
        after = PeakKilobytes();
    } else if (side == "library") {
        quadrel::Invoices invoices;
        if (!LibraryLoad(text, invoices) || invoices.Count() != n) return 1;
        after = PeakKilobytes();
    } else {
        return 2;
    }
    std::printf("%ld %ld\n", before, after);
    return 0;
}

struct Peak {
    long before_kb = 0;  // the text alone
    long after_kb = 0;   // with the loaded tree or collection
};

// Runs this program again as `--peak=<side> <n>` and reads its answer.
bool PeakOf(const char* self, const std::string& side, long n, Peak& peak) {
    const auto answer = quadrel::bench::RunMeasuringProcess(self, {"--peak=" + side, std::to_string(n)});
    return answer && std::sscanf(answer->c_str(), "%ld %ld", &peak.before_kb, &peak.after_kb) == 2;
}

void PrintBar(const char* what, double value, double bar, const char* detail) {
    std::printf("  %-34s %6.2f x  (bar %.2f x)  %-6s  %s\n", what, value, bar, value <= bar ? "within" : "OVER",
                detail);
}

void PrintBars(const char* self) {
    const std::map<long, SizeFigures>& figures = Figures();
    if (!figures.count(kSmallest) || !figures.count(kLargest)) return;
    std::printf("\nLoad of %ld invoices x %d lines: the bars (times: the best of the iterations; mean in brackets)\n",
                kLargest, kLinesPerInvoice);
    for (const auto& [n, f] : figures) {
        std::printf("  %7ld invoices: library %7.1f ms [%7.1f], "
                    "pugixml parse %6.1f ms [%6.1f], ratio %4.2f, expat pass %6.1f ms [%6.1f], ratio %4.2f, "
                    "%6.2f us per invoice\n",
                    n, f.library_best_ms, f.library_ms, f.pugixml_best_ms, f.pugixml_ms, f.library_best_ms / f.pugixml_best_ms,
                    f.expat_best_ms, f.expat_ms, f.library_best_ms / f.expat_best_ms, f.BestMicrosecondsPerInvoice());
    }
    const SizeFigures& largest = figures.at(kLargest);
    const SizeFigures& smallest = figures.at(kSmallest);
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", largest.library_best_ms,
                  largest.pugixml_best_ms);
    PrintBar("library load / pugixml parse", largest.library_best_ms / largest.pugixml_best_ms, 1.25, detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", largest.library_best_ms, largest.expat_best_ms);
    PrintBar("library load / bare expat pass", largest.library_best_ms / largest.expat_best_ms, 1.3, detail);
    std::snprintf(detail, sizeof detail, "%.2f us against %.2f us per invoice",
                  largest.BestMicrosecondsPerInvoice(), smallest.BestMicrosecondsPerInvoice());
    PrintBar("per invoice, 100,000 / 10,000",
             largest.BestMicrosecondsPerInvoice() / smallest.BestMicrosecondsPerInvoice(), 1.3, detail);

    Peak pugixml, expat, library;
    if (!PeakOf(self, "pugixml", kLargest, pugixml) || !PeakOf(self, "expat", kLargest, expat) ||
        !PeakOf(self, "library", kLargest, library)) {
        std::printf("  peak memory: the measuring process failed\n");
        return;
    }
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB (the text alone %.0f MB)",
                  library.after_kb / 1024.0, pugixml.after_kb / 1024.0, pugixml.before_kb / 1024.0);
    PrintBar("peak memory, library / pugixml", static_cast<double>(library.after_kb) / pugixml.after_kb, 0.8,
             detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB (the text held)", library.after_kb / 1024.0,
                  expat.after_kb / 1024.0);
    PrintBar("peak memory, library / expat pass", static_cast<double>(library.after_kb) / expat.after_kb, 1.6,
             detail);
    const double library_above = static_cast<double>(library.after_kb - library.before_kb);
    const double pugixml_above = static_cast<double>(pugixml.after_kb - pugixml.before_kb);
    std::printf("  %-34s %6.2f x  (%.0f MB against %.0f MB above the text)\n", "  the same, above the text",
                library_above / pugixml_above, library_above / 1024.0, pugixml_above / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--peak=", 7) == 0) return MeasurePeak(argv[1] + 7, std::atol(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintBars("/proc/self/exe");
    return 0;
}
