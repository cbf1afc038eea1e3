// The invoice export end to end beside its floor, at 10,000 and 100,000
// invoices of five lines each in a company made by the generator of
// qbsandbox-gen.
//
// The export is the program's unattended run, as a script starts it:
//   /AUTORUN /TXN=Invoice /EXPORTFORMAT=CSV /NOEXCEL /FILENAME=<file>
// the main window's model over the library's session, the retrieval driver,
// the invoice reader and the export writer; the sandbox host answers the
// query, the library loads the invoices, the reader fills the grid and the
// writer writes it as comma text. Its clock runs from the activation to the
// written file. The host's own share is timed inside it and shown apart:
// its opening of the company (the sandbox reads the company file when a
// session begins, which QuickBooks, holding the company open, does not)
// and its answers to the requests.
//
// The floor is the least any export of the same records can do: pugixml's
// parse of the same response text (the host's answer to the same query,
// taken beforehand) and a direct comma-text write of the same line rows
// from the document, one row of the grid's width per invoice line.
//
// Every measurement runs in a process of its own, this program started
// again as
//   bench_export --side=export N      bench_export --side=floor N
// which prints "<seconds> <rows> <VmHWM kB> <opening s> <answering s>
// <columns>", so that each side's peak memory is its own; the peak counts
// from the start of the clock (what was built before it and let go, such
// as the generated text, is left out). Both peaks hold the host's company:
// the export's session has it open, and the floor's host keeps it after its
// session for a next one on the same file. The best of a few runs of each side is
// kept (the machine may be shared). A benchmark is not a test: nothing
// fails on a figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/support/Measure.h"
#include "exporter/output/DelimitedText.h"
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
using quadrel::bench::ResetPeak;
using quadrel::bench::Seconds;

constexpr int kLinesPerInvoice = 5;
constexpr long kSizes[] = {10000, 100000};

// A temporary home holding the generated company, with the sandbox pointed
// at it and the program's settings kept inside it.
class Workbench {
public:
    explicit Workbench(long invoices) {
        const std::string home = folder_.Path().string();
        ::setenv("HOME", home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) ::unsetenv(name);
        ::setenv("QBSANDBOX_QBW_INI", (folder_ / "qbw.ini").c_str(), 1);
        ::setenv("QBSANDBOX_COMPANY", Company().c_str(), 1);
        qbsandbox::GeneratorOptions options;
        options.seed = 1;
        options.customers = 1000;
        options.invoices = static_cast<int>(invoices);
        options.lines = kLinesPerInvoice;
        platform::WriteFileAtomically(Company(), qbsandbox::GenerateCompany(options));
    }
    std::filesystem::path Company() const { return folder_ / "generated.xml"; }
    std::filesystem::path operator/(const char* name) const { return folder_ / name; }

private:
    platform::TemporaryFolder folder_;
};

// --- the export ----------------------------------------------------------------

// The sandbox host, with the time it spends opening the company (reading
// its file) and answering requests added up apart.
double g_open_seconds = 0;
double g_answer_seconds = 0;

// The moments of the run the phases are told by: the reader's start, the
// first "Loading 1 of" (the query answered and loaded), the reader's end.
Clock::time_point g_reader_start, g_walk_start, g_reader_end;
double g_host_before_query = 0, g_host_in_query = 0;  // the host's seconds up to the query, and within it
double HostSeconds() { return g_open_seconds + g_answer_seconds; }

// The program's console interface, noting when the walk begins.
class TimedInterface : public tessaly::ConsoleUserInterface {
public:
    TimedInterface() : tessaly::ConsoleUserInterface("bench_export", &std::cerr) {}
    void SetStatus(std::string_view text) override {
        if (text.rfind("Loading 1 of ", 0) == 0) {
            g_walk_start = Clock::now();
            g_host_in_query = HostSeconds() - g_host_before_query;
        }
        tessaly::ConsoleUserInterface::SetStatus(text);
    }
};

int MeasureExport(long invoices) {
    using namespace tessaly;
    Workbench bench(invoices);
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(
            name, [] { return std::make_shared<quadrel::bench::TimedHost>(g_open_seconds, g_answer_seconds); });
    }
    const std::filesystem::path output = bench / "invoices.csv";
    const CommandLine commandLine({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL",
                                   "/FILENAME=" + output.string()});
    TimedInterface ui;
    ProgramFolders folders = ProgramFolders::Find(ProgramEdition{});
    CheckUserFolders(folders, ui);
    folders.shipped = TESSALY_SAMPLES_DIR;
    LibrarySession session;
    LibraryLookupSource lookups;
    LibraryFilterSource filters;
    // The build's readers, the invoice reader timed.
    std::vector<ReaderEntry> timed(readers::BuiltReaders().begin(), readers::BuiltReaders().end());
    for (ReaderEntry& entry : timed) {
        if (entry.name != "GetInvoices") continue;
        entry.read = [read = entry.read](ReaderContext& context) {
            g_reader_start = Clock::now();
            g_host_before_query = HostSeconds();
            read(context);
            g_reader_end = Clock::now();
        };
    }
    RetrievalDriver driver(lookups, timed);
    platform::SettingsStore store{std::string(kSettingsApplication)};
    RecordingFileOpener opener;
    MainWindowModel model(MainWindowModel::Services{commandLine, ProgramEdition{}, folders, ui, session, driver,
                                                    store, opener, &filters});
    model.hooks.closeWindow = [] {};
    if (model.Init() != MainWindowModel::InitResult::Ready) return 1;

    ResetPeak();
    g_open_seconds = g_answer_seconds = 0;  // the host's work for Init is not the run's
    const Clock::time_point start = Clock::now();
    model.Activate();
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    if (model.ExitCode() != kExitOk) return 1;
    std::printf("%.6f %zu %ld %.6f %.6f %zu %.6f %.6f %.6f %.6f\n", seconds,
                quadrel::bench::CountCsvRows(output) - 1, peak,
                g_open_seconds, g_answer_seconds, model.grid.ColumnCount(), Seconds(start, g_reader_start),
                Seconds(g_reader_start, g_walk_start), Seconds(g_walk_start, g_reader_end), g_host_in_query);
    return 0;
}

// --- the floor -----------------------------------------------------------------

// The host's answer to the invoice query with lines, as the export asks it.
std::string InvoiceQueryResponse() {
    qbsandbox::SandboxProcessor host;
    host.OpenConnection("", "bench_export");
    const std::string ticket = host.BeginSession(std::getenv("QBSANDBOX_COMPANY"), 0);
    std::string response = host.ProcessRequest(
        ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                "<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq></QBXMLMsgsRq></QBXML>");
    host.EndSession(ticket);
    host.CloseConnection();
    return response;
}

// Where each cell of a line row comes from in the document, in the order
// of the invoice layout's columns: a path of child names under the invoice
// (kHead) or under the line (kLine); an empty path is a cell the document
// does not hold (a lookup, a figure the reader works out).
enum Source { kHead, kLine };
struct CellSource {
    Source from;
    std::vector<const char*> path;
};
const std::vector<CellSource>& LineRowSources() {
    static const std::vector<CellSource> sources = [] {
        std::vector<CellSource> s = {
            {kHead, {"TxnID"}}, {kHead, {"CustomerRef", "FullName"}}, {kHead, {}}, {kHead, {"TxnDate"}},
            {kHead, {"RefNumber"}}, {kHead, {"ClassRef", "FullName"}}, {kHead, {"ARAccountRef", "FullName"}},
            {kHead, {"BalanceRemaining"}}};
        for (const char* address : {"BillAddress", "ShipAddress"}) {
            for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "City", "State", "PostalCode", "Country"}) {
                s.push_back({kHead, {address, part}});
            }
        }
        for (CellSource head : std::vector<CellSource>{
                 {kHead, {"PONumber"}}, {kHead, {"TermsRef", "FullName"}}, {kHead, {"SalesRepRef", "FullName"}},
                 {kHead, {"ShipDate"}}, {kHead, {"DueDate"}}, {kHead, {"ShipMethodRef", "FullName"}},
                 {kHead, {"FOB"}}, {kHead, {"ClassRef", "FullName"}}, {kHead, {"Memo"}},
                 {kHead, {"CustomerSalesTaxCodeRef", "FullName"}}, {kHead, {"ItemSalesTaxRef", "FullName"}},
                 {kHead, {"SalesTaxPercentage"}}, {kHead, {"SalesTaxTotal"}}, {kHead, {"Other"}},
                 {kLine, {"ServiceDate"}}, {kLine, {"Quantity"}}, {kLine, {"ItemRef", "FullName"}},
                 {kLine, {"Desc"}}, {kLine, {"Other1"}}, {kLine, {"Other2"}}, {kLine, {"Rate"}},
                 {kLine, {"Amount"}}, {kLine, {"SalesTaxCodeRef", "FullName"}}, {kLine, {"ClassRef", "FullName"}},
                 {kLine, {}}, {kLine, {}}, {kHead, {"Subtotal"}}, {kLine, {"UnitOfMeasure"}},
                 {kLine, {"InventorySiteRef", "FullName"}}, {kHead, {"CurrencyRef", "FullName"}},
                 {kHead, {"ExchangeRate"}}, {kHead, {}}, {kHead, {"TemplateRef", "FullName"}},
                 {kHead, {"CustomerMsgRef", "FullName"}}}) {
            s.push_back(head);
        }
        return s;
    }();
    return sources;
}

// Where the cells of one record (an invoice or a line) come from, by the
// names of its child elements, so that one pass over its children fills
// them: child name -> (column, name of the grandchild or null).
class CellMap {
public:
    CellMap(const std::vector<CellSource>& sources, Source from) {
        for (std::size_t c = 0; c < sources.size(); ++c) {
            const CellSource& source = sources[c];
            if (source.from != from || source.path.empty()) continue;
            by_name_[source.path[0]].push_back({c, source.path.size() > 1 ? source.path[1] : nullptr});
        }
    }
    void Fill(pugi::xml_node record, std::vector<const char*>& cells) const {
        for (const pugi::xml_node child : record.children()) {
            const auto found = by_name_.find(child.name());
            if (found == by_name_.end()) continue;
            for (const Target& target : found->second) {
                cells[target.column] = target.inner ? child.child(target.inner).child_value() : child.child_value();
            }
        }
    }

private:
    struct Target {
        std::size_t column;
        const char* inner;
    };
    std::unordered_map<std::string_view, std::vector<Target>> by_name_;
};

// Parses `text` and writes one comma-text row of `width` cells per invoice
// line to `file`, the title row first; returns the number of line rows.
std::size_t FloorExport(const std::string& text, const std::filesystem::path& file, std::size_t width) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol)) return 0;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    const std::vector<CellSource>& sources = LineRowSources();
    const CellMap head_cells(sources, kHead), line_cells(sources, kLine);
    std::vector<const char*> head(std::max(width, sources.size()), ""), cells;
    std::string buffer;
    auto flush = [&] {
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
    };
    for (std::size_t c = 0; c < width; ++c) {
        if (c) buffer += ',';
        buffer += "Column" + std::to_string(c);
    }
    buffer += "\r\n";
    std::size_t rows = 0;
    const pugi::xml_node answer = document.child("QBXML").child("QBXMLMsgsRs").child("InvoiceQueryRs");
    for (const pugi::xml_node invoice : answer.children("InvoiceRet")) {
        std::fill(head.begin(), head.end(), "");
        head_cells.Fill(invoice, head);
        for (const pugi::xml_node line : invoice.children("InvoiceLineRet")) {
            cells = head;
            line_cells.Fill(line, cells);
            for (std::size_t c = 0; c < width; ++c) {
                if (c) buffer += ',';
                tessaly::AppendDelimitedCell(buffer, cells[c], ',');
            }
            buffer += "\r\n";
            ++rows;
            if (buffer.size() > (1 << 16)) flush();
        }
    }
    flush();
    std::fclose(out);
    return rows;
}

int MeasureFloor(long invoices, std::size_t width) {
    Workbench bench(invoices);
    const std::string text = InvoiceQueryResponse();
    ResetPeak();
    const Clock::time_point start = Clock::now();
    const std::size_t rows = FloorExport(text, bench / "floor.csv", width);
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    if (rows == 0) return 1;
    std::printf("%.6f %zu %ld 0 0 %zu 0 0 0 0\n", seconds, rows, peak, width);
    return 0;
}

// --- the parent: runs the sides, prints the figures ---------------------------

struct Run {
    double seconds = 0;
    std::size_t rows = 0;
    long peak_kb = 0;
    double open_seconds = 0;    // the host reading the company file
    double answer_seconds = 0;  // the host answering the requests
    std::size_t columns = 0;
    double before_reader = 0;  // the connect, the host's opening, the lookups
    double query = 0;          // the reader's query: the host's answer, the library's load
    double host_in_query = 0;  // the host's share of it
    double walk = 0;           // the reader's walk: the rows into the grid
    double After() const { return seconds - before_reader - query - walk; }  // keys, filters, the file
    double Program() const { return seconds - open_seconds - answer_seconds; }
    double WithoutOpen() const { return seconds - open_seconds; }
};

bool RunSide(const char* self, const std::string& side, long n, std::size_t columns, Run& run) {
    const auto answer =
        quadrel::bench::RunMeasuringProcess(self, {"--side=" + side, std::to_string(n), std::to_string(columns)});
    return answer && std::sscanf(answer->c_str(), "%lf %zu %ld %lf %lf %zu %lf %lf %lf %lf", &run.seconds, &run.rows,
                                 &run.peak_kb, &run.open_seconds, &run.answer_seconds, &run.columns,
                                 &run.before_reader, &run.query, &run.walk, &run.host_in_query) == 10;
}

// The best of `repeats` runs (the least disturbed by other work).
bool BestOf(const char* self, const std::string& side, long n, std::size_t columns, int repeats, Run& best) {
    for (int i = 0; i < repeats; ++i) {
        Run run;
        if (!RunSide(self, side, n, columns, run)) return false;
        if (i == 0 || run.seconds < best.seconds) best = run;
    }
    return true;
}

void PrintBar(const char* what, double value, double bar, const char* detail) {
    std::printf("  %-42s %6.2f x  (bar %.2f x)  %-6s  %s\n", what, value, bar, value <= bar ? "within" : "OVER",
                detail);
}

int Report(const char* self, int repeats) {
    struct Size {
        long n;
        Run exported, floor;
    };
    std::vector<Size> sizes;
    std::printf("Invoice export of generated companies, %d lines per invoice (best of %d runs per side)\n",
                kLinesPerInvoice, repeats);
    for (const long n : kSizes) {
        Size size{n, {}, {}};
        // The export first: the floor writes rows of the export's width.
        if (!BestOf(self, "export", n, 0, repeats, size.exported) ||
            !BestOf(self, "floor", n, size.exported.columns, repeats, size.floor)) {
            std::printf("  %ld invoices: a measuring process failed\n", n);
            return 1;
        }
        const Run& e = size.exported;
        const Run& f = size.floor;
        std::printf("  %7ld invoices, %zu rows, %zu columns:\n", n, e.rows, e.columns);
        std::printf("    export %8.1f ms: host opening the company %7.1f, host answering %7.1f, program %7.1f\n",
                    e.seconds * 1000, e.open_seconds * 1000, e.answer_seconds * 1000, e.Program() * 1000);
        std::printf("    phases: before the reader %.1f, query %.1f (host %.1f, library %.1f), walk into "
                    "the grid %.1f, after it (keys, filters, the comma text) %.1f\n",
                    e.before_reader * 1000, e.query * 1000, e.host_in_query * 1000,
                    (e.query - e.host_in_query) * 1000, e.walk * 1000, e.After() * 1000);
        std::printf("    floor  %8.1f ms; ratio %5.2f whole, %5.2f without the company's opening, "
                    "%5.2f program alone\n",
                    f.seconds * 1000, e.seconds / f.seconds, e.WithoutOpen() / f.seconds, e.Program() / f.seconds);
        std::printf("    per invoice: export %6.2f us (without the opening %6.2f, program %6.2f), floor %6.2f us\n",
                    e.seconds / n * 1e6, e.WithoutOpen() / n * 1e6, e.Program() / n * 1e6, f.seconds / n * 1e6);
        std::printf("    VmHWM from the start of the clock: export %6.0f MB (host included), floor %6.0f MB\n",
                    e.peak_kb / 1024.0, f.peak_kb / 1024.0);
        if (e.rows != f.rows) std::printf("  (the two sides wrote different row counts: %zu against %zu)\n", e.rows, f.rows);
        sizes.push_back(size);
    }
    const Size& small = sizes.front();
    const Size& large = sizes.back();
    char detail[200];
    std::printf("\nThe bars at %ld invoices:\n", large.n);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", large.exported.seconds * 1000,
                  large.floor.seconds * 1000);
    PrintBar("whole export / floor", large.exported.seconds / large.floor.seconds, 1.8, detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", large.exported.WithoutOpen() * 1000,
                  large.floor.seconds * 1000);
    PrintBar("the same without the company's opening", large.exported.WithoutOpen() / large.floor.seconds, 1.8,
             detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", large.exported.Program() * 1000,
                  large.floor.seconds * 1000);
    PrintBar("the program alone (host's share out) / floor", large.exported.Program() / large.floor.seconds, 1.8,
             detail);
    const double per_large = large.exported.seconds / large.n, per_small = small.exported.seconds / small.n;
    std::snprintf(detail, sizeof detail, "%.2f us against %.2f us per invoice", per_large * 1e6, per_small * 1e6);
    PrintBar("per invoice, 100,000 / 10,000 (export)", per_large / per_small, 1.2, detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB", large.exported.peak_kb / 1024.0,
                  large.floor.peak_kb / 1024.0);
    PrintBar("peak memory, export / floor", static_cast<double>(large.exported.peak_kb) / large.floor.peak_kb, 0.6,
             detail);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strncmp(argv[1], "--side=", 7) == 0) {
        const std::string_view side = argv[1] + 7;
        const long n = std::atol(argv[2]);
        const std::size_t width = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
        if (side == "export") return MeasureExport(n);
        if (side == "floor" && width > 0) return MeasureFloor(n, width);
        return 2;
    }
    const int repeats = RepeatsFromCommandLine(argc, argv, "bench_export");
    if (repeats == 0) return 2;
    return Report("/proc/self/exe", repeats);
}
