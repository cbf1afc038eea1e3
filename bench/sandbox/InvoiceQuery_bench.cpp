// An InvoiceQueryRq with line items over 10,000 and 100,000 generated
// invoices of 5 lines: the time of one answer and the process's peak
// memory (VmHWM), which should grow in proportion to the company; beside
// the answer, pugixml's serialisation of the same records (ratio: the best
// answer over the best serialisation; the answer should stay within 1.25 x). Requests
// are checked against Intuit's definitions as in the tests (the folder of
// QBSANDBOX_QBXML_DIR, else the one the build was configured with; an
// empty QBSANDBOX_QBXML_DIR checks well-formedness only).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "bench/support/Measure.h"
#include "platform/text/LargeText.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/Generator.h"
#include "sandbox/MessageDefinitions.h"

namespace {

using quadrel::bench::Clock;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::Seconds;

// Runs of each side, of which the best counts: the first writes of a large
// text wait on the system for large pages, as long as it takes to find
// them, so that single runs differ by half.
constexpr int kRuns = 5;

// The floor of an answer: pugixml's serialisation of the same records (the
// answer parsed beforehand, then written out as text), the best of five.
// It writes the answer's own form, each element on a line of its own
// indented by a blank a level, so that both write the same text (the
// declaration aside; `floor_bytes`): written without the indentation, the
// floor would write a fifth less. It writes into room taken as the host
// takes room for its answers (large pages where the system offers them):
// written into room of small pages, a large text's time is mostly the
// faults of its first writes.
struct Floor {
    double seconds = 0;
    std::size_t bytes = 0;
};

Floor PugixmlSerialisation(const std::string& response) {
    pugi::xml_document document;
    if (!document.load_buffer(response.data(), response.size())) return {};
    Floor best;
    for (int i = 0; i < kRuns; ++i) {
        std::string text;
        platform::ReserveLargeText(text, response.size());
        struct Writer : pugi::xml_writer {
            std::string& out;
            explicit Writer(std::string& o) : out(o) {}
            void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
        } writer(text);
        const Clock::time_point start = Clock::now();
        document.save(writer, " ", pugi::format_indent | pugi::format_no_declaration);
        const double seconds = Seconds(start, Clock::now());
        benchmark::DoNotOptimize(text.data());
        if (best.seconds == 0 || seconds < best.seconds) best = {seconds, text.size()};
    }
    return best;
}

qbsandbox::Company& CompanyOf(int invoices) {
    static std::map<int, std::unique_ptr<qbsandbox::Company>> companies;
    auto& company = companies[invoices];
    if (!company) {
        qbsandbox::GeneratorOptions options;
        options.seed = 1;
        options.customers = 1000;
        options.invoices = invoices;
        options.lines = 5;
        company = qbsandbox::Company::FromText(qbsandbox::GenerateCompany(options), "generated.xml");
    }
    return *company;
}

constexpr const char* kQuery =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' >"
    "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><InvoiceQueryRq requestID = \"1\">"
    "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq></QBXMLMsgsRq></QBXML>";

void InvoiceQueryWithLines(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    qbsandbox::Company& company = CompanyOf(invoices);
    qbsandbox::SessionState session;
    qbsandbox::DefinitionsFor("13.0", "US");  // read once, as QuickBooks reads them when it starts
    std::size_t bytes = 0;
    std::string response;
    double best = 0;
    for (auto _ : state) {
        // The previous answer goes before the next is timed, as the floor's
        // text goes after each of its runs: held, it would make each answer
        // take its hundreds of megabytes of room beside it.
        response = std::string();
        const Clock::time_point start = Clock::now();
        response = qbsandbox::ProcessMessageSet(company, session, kQuery);
        const double seconds = Seconds(start, Clock::now());
        if (best == 0 || seconds < best) best = seconds;
        bytes = response.size();
        benchmark::DoNotOptimize(response.data());
    }
    const Floor floor = PugixmlSerialisation(response);  // after the timed loop
    state.counters["invoices"] = invoices;
    state.counters["response_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["floor_bytes"] = static_cast<double>(floor.bytes);
    state.counters["response_bytes"] = static_cast<double>(bytes);
    state.counters["pugixml_save_ms"] = floor.seconds * 1000;
    state.counters["ratio"] = best / floor.seconds;
    state.counters["VmHWM_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
    state.SetItemsProcessed(state.iterations() * invoices);
}

BENCHMARK(InvoiceQueryWithLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// A lookup by reference number stays fast however large the company is.
void InvoiceByRefNumber(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    qbsandbox::Company& company = CompanyOf(invoices);
    qbsandbox::SessionState session;
    const std::string query = std::string(kQuery).replace(std::string(kQuery).find("<IncludeLineItems>"), 0,
                                                          "<RefNumber>" + std::to_string(10000 + invoices / 2) + "</RefNumber>");
    for (auto _ : state) benchmark::DoNotOptimize(qbsandbox::ProcessMessageSet(company, session, query));
}

BENCHMARK(InvoiceByRefNumber)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
