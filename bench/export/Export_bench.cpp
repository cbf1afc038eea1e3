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
// and its answers to the requests (the library reads a large answer piece
// by piece as the host writes it; that reading is the program's share).
//
// The floor is the least any export of the same records can do: pugixml's
// parse of the same response text (the host's answer to the same query,
// taken beforehand) and a direct comma-text write of the same line rows
// from the document, one row of the grid's width per invoice line.
//
// The streaming floor is the least an export of the same answer as it
// arrives can do: one expat pass over the host's answer writing each line
// row's cells of the invoice layout straight to the file as the line ends,
// which must be the export's file byte for byte (the benchmark compares
// them and says so). Its process also times the host's opening of the
// company file beside pugixml's reading and in-place parse of it.
//
// Every measurement runs in a process of its own, this program started
// again as
//   bench_export --side=export N 0 FILE
//   bench_export --side=floor N COLUMNS FILE
//   bench_export --side=streaming N COLUMNS FILE
// which prints "<seconds> <rows> <VmHWM kB> <opening s> <answering s>
// <columns> <phases...> <parse s>", so that each side's peak memory is its own; the peak counts
// from the start of the clock (what was built before it and let go, such
// as the generated text, is left out). Both peaks hold the host's company:
// the export's session has it open, and the floor's host keeps it after its
// session for a next one on the same file. The best of a few runs of each side is
// kept (the machine may be shared). A benchmark is not a test: nothing
// fails on a figure.

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <iostream>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/support/ExpatSteps.h"
#include "bench/support/Measure.h"
#include "bench/support/UnattendedRun.h"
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
#include "sandbox/Company.h"
#include "sandbox/Generator.h"
#include "sandbox/SandboxProcessor.h"

namespace {

using quadrel::bench::Clock;
using quadrel::bench::PeakKilobytes;
using quadrel::bench::RepeatsFromCommandLine;
using quadrel::bench::ResetPeak;
using quadrel::bench::Seconds;

constexpr int kLinesPerInvoice = 5;
// The bars are taken at kLargest; the largest size, of a million lines,
// shows the growth beyond it.
constexpr long kLargest = 100000;
constexpr long kSizes[] = {10000, kLargest, 200000};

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

int MeasureExport(long invoices, const std::filesystem::path& output) {
    using namespace tessaly;
    Workbench bench(invoices);
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(
            name, [] { return std::make_shared<quadrel::bench::TimedHost>(g_open_seconds, g_answer_seconds); });
    }
    TimedInterface ui;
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
    quadrel::bench::UnattendedRun run(
        {"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()}, ui, timed);
    MainWindowModel& model = run.Model();
    if (!run.Init()) return 1;

    ResetPeak();
    g_open_seconds = g_answer_seconds = 0;  // the host's work for Init is not the run's
    const Clock::time_point start = Clock::now();
    model.Activate();
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    if (model.ExitCode() != kExitOk) return 1;
    std::printf("%.6f %zu %ld %.6f %.6f %zu %.6f %.6f %.6f %.6f 0\n", seconds,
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


// --- the streaming floor ------------------------------------------------------

// How a cell's text is made from the element's text, as the exporter writes
// its cells (exporter/readers/CellText.h): text as it stands, a date in the
// US general form, an amount as a plain decimal without trailing zeros
// ("0" when the record holds none), another number as the shortest decimal
// that reads back as the same value.
enum class CellForm { kText, kDate, kAmount, kNumber };

// A column of the invoice layout's line rows: its title, where its text
// comes from (as in LineRowSources) and its form.
struct StreamColumn {
    const char* title;
    CellSource source;
    CellForm form;
};
const std::vector<StreamColumn>& StreamColumns() {
    using F = CellForm;
    static const std::vector<StreamColumn> columns = [] {
        std::vector<StreamColumn> c = {
            {"TxnId", {kHead, {"TxnID"}}, F::kText},
            {"Customer", {kHead, {"CustomerRef", "FullName"}}, F::kText},
            {"Customer Account Number", {kHead, {}}, F::kText},
            {"TxnDate", {kHead, {"TxnDate"}}, F::kDate},
            {"RefNumber", {kHead, {"RefNumber"}}, F::kText},
            {"Class", {kHead, {"ClassRef", "FullName"}}, F::kText},
            {"ARAccount", {kHead, {"ARAccountRef", "FullName"}}, F::kText},
            {"BalanceRemaining", {kHead, {"BalanceRemaining"}}, F::kAmount}};
        for (const auto& [address, title] : {std::pair{"BillAddress", "Bill To "}, std::pair{"ShipAddress", "Ship To "}}) {
            static const char* const kParts[] = {"Addr1", "Addr2", "Addr3", "Addr4", "City", "State", "PostalCode", "Country"};
            static const char* const kTitles[] = {"Line1", "Line2", "Line3", "Line4", "City", "State", "Postal Code", "Country"};
            static std::vector<std::string> titles;  // kept for the table's pointers
            titles.reserve(16);
            for (int i = 0; i < 8; ++i) {
                titles.push_back(std::string(title) + kTitles[i]);
                c.push_back({titles.back().c_str(), {kHead, {address, kParts[i]}}, F::kText});
            }
        }
        for (const StreamColumn& column : std::vector<StreamColumn>{
                 {"PO Number", {kHead, {"PONumber"}}, F::kText},
                 {"Terms", {kHead, {"TermsRef", "FullName"}}, F::kText},
                 {"Sales Rep", {kHead, {"SalesRepRef", "FullName"}}, F::kText},
                 {"Ship Date", {kHead, {"ShipDate"}}, F::kDate},
                 {"Due Date", {kHead, {"DueDate"}}, F::kDate},
                 {"Ship Method", {kHead, {"ShipMethodRef", "FullName"}}, F::kText},
                 {"FOB", {kHead, {"FOB"}}, F::kText},
                 {"Class", {kHead, {"ClassRef", "FullName"}}, F::kText},
                 {"Memo", {kHead, {"Memo"}}, F::kText},
                 {"SalesTaxCode", {kHead, {"CustomerSalesTaxCodeRef", "FullName"}}, F::kText},
                 {"SalesTaxItem", {kHead, {"ItemSalesTaxRef", "FullName"}}, F::kText},
                 {"SalesTaxPercentage", {kHead, {"SalesTaxPercentage"}}, F::kAmount},
                 {"SalesTaxTotal", {kHead, {"SalesTaxTotal"}}, F::kAmount},
                 {"Other", {kHead, {"Other"}}, F::kText},
                 {"TxnLine Service Date", {kLine, {"ServiceDate"}}, F::kDate},
                 {"TxnLine Quantity", {kLine, {"Quantity"}}, F::kNumber},
                 {"TxnLine Item", {kLine, {"ItemRef", "FullName"}}, F::kText},
                 {"TxnLine Description", {kLine, {"Desc"}}, F::kText},
                 {"TxnLine Other1", {kLine, {"Other1"}}, F::kText},
                 {"TxnLine Other2", {kLine, {"Other2"}}, F::kText},
                 {"TxnLine Cost", {kLine, {"Rate"}}, F::kNumber},
                 {"TxnLine Amount", {kLine, {"Amount"}}, F::kAmount},
                 {"TxnLine SalesTaxCode", {kLine, {"SalesTaxCodeRef", "FullName"}}, F::kText},
                 {"TxnLine Class", {kLine, {"ClassRef", "FullName"}}, F::kText},
                 {"TxnLine TaxCode", {kLine, {}}, F::kText},
                 {"TxnLine CDNTaxCode", {kLine, {}}, F::kText},
                 {"SubTotal", {kHead, {"Subtotal"}}, F::kAmount}}) {
            c.push_back(column);
        }
        return c;
    }();
    return columns;
}

// The cell text of an element's text `raw` in `form`, appended to `out`.
void AppendCellText(std::string& out, std::string_view raw, CellForm form) {
    switch (form) {
        case CellForm::kText: out += raw; return;
        case CellForm::kDate: {
            // "2024-01-15" as "1/15/2024".
            int year = 0, month = 0, day = 0;
            const char* p = raw.data();
            const char* const end = p + raw.size();
            p = std::from_chars(p, end, year).ptr;
            if (p < end) p = std::from_chars(p + 1, end, month).ptr;
            if (p < end) std::from_chars(p + 1, end, day);
            if (year == 0) return;
            out += std::to_string(month) + '/' + std::to_string(day) + '/' + std::to_string(year);
            return;
        }
        case CellForm::kAmount: {
            // Four places at most, no trailing zeros, no point without a fraction.
            std::string_view text = raw;
            const std::size_t point = text.find('.');
            if (point != std::string_view::npos) {
                text = text.substr(0, std::min(text.size(), point + 5));
                while (text.back() == '0') text.remove_suffix(1);
                if (text.back() == '.') text.remove_suffix(1);
            }
            if (text.empty() || text == "-" || text == "-0") text = "0";
            out += text;
            return;
        }
        case CellForm::kNumber: {
            double value = 0;
            std::from_chars(raw.data(), raw.data() + raw.size(), value);
            char digits[64];
            const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
            out.append(digits, written.ptr);
            return;
        }
    }
}

// One expat pass over the answer, each line row written to the file as its
// line ends: the invoice's cells are made as its elements end, a line's as
// its elements do, and the row is the two side by side. Depths: the root at
// 1, an invoice at 4, its elements at 5 (a line among them), a line's at 6.
class StreamingExport {
public:
    StreamingExport(std::FILE* out, std::size_t width) : out_(out), width_(width) {
        const std::vector<StreamColumn>& columns = StreamColumns();
        cells_.resize(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const StreamColumn& column = columns[c];
            if (column.source.path.empty()) continue;
            Targets& by_name = column.source.from == kHead ? head_ : line_;
            by_name[column.source.path[0]].push_back({c, column.source.path.size() > 1 ? column.source.path[1] : nullptr,
                                                      column.form});
            (column.source.from == kHead ? head_columns_ : line_columns_).push_back(c);
        }
        for (std::size_t c = 0; c < width_; ++c) {
            if (c) buffer_ += ',';
            tessaly::AppendDelimitedCell(buffer_, c < columns.size() ? columns[c].title : "", ',');
        }
        buffer_ += "\r\n";
    }

    // The line rows written, or 0 when expat refused the text.
    std::size_t Run(const std::string& text) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(parser, &OnText);
        const bool parsed = quadrel::bench::ParseInSteps(parser, text);
        XML_ParserFree(parser);
        Flush();
        return parsed ? rows_ : 0;
    }

private:
    struct Target {
        std::size_t column;
        const char* inner;  // the reference's child holding the text, or null
        CellForm form;
    };
    using Targets = std::unordered_map<std::string_view, std::vector<Target>>;

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
        StreamingExport& e = *static_cast<StreamingExport*>(data);
        const int depth = ++e.depth_;
        if (depth == 4) {
            e.Reset(e.head_columns_);
        } else if (depth == 5 && std::strcmp(name, "InvoiceLineRet") == 0) {
            e.in_line_ = true;
            e.Reset(e.line_columns_);
        } else if (depth == 5 || (depth == 6 && e.in_line_)) {
            const Targets& targets = e.in_line_ ? e.line_ : e.head_;
            const auto found = targets.find(name);
            e.element_ = found == targets.end() ? nullptr : &found->second;
            e.taking_ = e.element_ != nullptr && e.element_->front().inner == nullptr;
            e.raw_.clear();
        } else if (e.element_ != nullptr && depth == (e.in_line_ ? 7 : 6)) {
            e.taking_ = std::strcmp(name, e.element_->front().inner) == 0;
            e.raw_.clear();
        }
    }

    static void XMLCALL OnText(void* data, const XML_Char* text, int size) {
        StreamingExport& e = *static_cast<StreamingExport*>(data);
        if (e.taking_) e.raw_.append(text, static_cast<std::size_t>(size));
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        StreamingExport& e = *static_cast<StreamingExport*>(data);
        const int depth = e.depth_--;
        const int field_depth = e.in_line_ ? 6 : 5;
        if (e.taking_ && (depth == field_depth || depth == field_depth + 1)) {
            for (const Target& target : *e.element_) {
                std::string& cell = e.cells_[target.column];
                cell.clear();
                AppendCellText(cell, e.raw_, target.form);
            }
            e.taking_ = false;
        }
        if (depth == field_depth) e.element_ = nullptr;
        if (depth == 5 && e.in_line_) {
            e.in_line_ = false;
            e.WriteRow();
        }
    }

    void Reset(const std::vector<std::size_t>& columns) {
        const std::vector<StreamColumn>& all = StreamColumns();
        for (const std::size_t c : columns) {
            cells_[c].assign(all[c].form == CellForm::kAmount ? "0" : "");
        }
        element_ = nullptr;
        taking_ = false;
    }

    void WriteRow() {
        for (std::size_t c = 0; c < width_; ++c) {
            if (c) buffer_ += ',';
            if (c < cells_.size()) tessaly::AppendDelimitedCell(buffer_, cells_[c], ',');
        }
        buffer_ += "\r\n";
        ++rows_;
        if (buffer_.size() > (1 << 16)) Flush();
    }

    void Flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }

    std::FILE* out_;
    std::size_t width_;
    Targets head_, line_;
    std::vector<std::size_t> head_columns_, line_columns_;
    std::vector<std::string> cells_;
    std::string raw_, buffer_;
    const std::vector<Target>* element_ = nullptr;
    bool taking_ = false;
    bool in_line_ = false;
    int depth_ = 0;
    std::size_t rows_ = 0;
};

std::size_t StreamingFloorExport(const std::string& text, const std::filesystem::path& file, std::size_t width) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    const std::size_t rows = StreamingExport(out, width).Run(text);
    std::fclose(out);
    return rows;
}

// The host's opening of the company file beside its floor: the file read
// and parsed in place by pugixml as the host parses it. The best of three
// of each, taken in turn; false when either failed.
bool OpeningSeconds(const std::filesystem::path& company, double& opening, double& parse) {
    opening = parse = 0;
    for (int run = 0; run < 3; ++run) {
        {
            const Clock::time_point start = Clock::now();
            std::string text = platform::ReadFileBytes(company);
            pugi::xml_document document;
            const pugi::xml_parse_result parsed = document.load_buffer_inplace(
                text.data(), text.size(),
                pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata, pugi::encoding_utf8);
            if (!parsed) return false;
            const double seconds = Seconds(start, Clock::now());
            if (run == 0 || seconds < parse) parse = seconds;
        }
        malloc_trim(0);
        {
            const Clock::time_point start = Clock::now();
            const std::unique_ptr<qbsandbox::Company> host = qbsandbox::Company::Load(company);
            const double seconds = Seconds(start, Clock::now());
            if (!host || host->RecordCount() == 0) return false;
            if (run == 0 || seconds < opening) opening = seconds;
        }
        malloc_trim(0);
    }
    return true;
}

// The floors: "pugixml" (the document parsed, then the rows written) or
// "streaming" (one expat pass writing the rows), into `output`. The
// streaming side also times pugixml's in-place parse of the company file,
// off its clock, beside the host's opening of it (OpeningSeconds).
int MeasureFloor(std::string_view floor, long invoices, std::size_t width, const std::filesystem::path& output) {
    Workbench bench(invoices);
    const std::string text = InvoiceQueryResponse();
    double opening_seconds = 0, parse_seconds = 0;
    if (floor == "streaming" && !OpeningSeconds(bench.Company(), opening_seconds, parse_seconds)) return 1;
    ResetPeak();
    const Clock::time_point start = Clock::now();
    const std::size_t rows =
        floor == "streaming" ? StreamingFloorExport(text, output, width) : FloorExport(text, output, width);
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    if (rows == 0) return 1;
    std::printf("%.6f %zu %ld %.6f 0 %zu 0 0 0 0 %.6f\n", seconds, rows, peak, opening_seconds, width,
                parse_seconds);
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
    // The streaming floor's process: the host's opening of the company file
    // (in open_seconds) and pugixml's reading and in-place parse of it.
    double parse_seconds = 0;
    double After() const { return seconds - before_reader - query - walk; }  // keys, filters, the file
    double Program() const { return seconds - open_seconds - answer_seconds; }
    double WithoutOpen() const { return seconds - open_seconds; }
};

bool RunSide(const char* self, const std::string& side, long n, std::size_t columns,
             const std::filesystem::path& output, Run& run) {
    const auto answer = quadrel::bench::RunMeasuringProcess(
        self, {"--side=" + side, std::to_string(n), std::to_string(columns), output.string()});
    return answer && std::sscanf(answer->c_str(), "%lf %zu %ld %lf %lf %zu %lf %lf %lf %lf %lf", &run.seconds,
                                 &run.rows, &run.peak_kb, &run.open_seconds, &run.answer_seconds, &run.columns,
                                 &run.before_reader, &run.query, &run.walk, &run.host_in_query,
                                 &run.parse_seconds) == 11;
}

// The sides of one size, taken in turn `repeats` times, the best run of
// each kept (the least disturbed by other work); each side's file is kept
// in `files` as "<side>.csv".
struct SizeRuns {
    long n = 0;
    Run exported, floor, streaming;
};
bool RunSizes(const char* self, long n, int repeats, const std::filesystem::path& files, SizeRuns& size) {
    size.n = n;
    for (int i = 0; i < repeats; ++i) {
        Run exported, floor, streaming;
        // The export first: the floors write rows of the export's width.
        if (!RunSide(self, "export", n, 0, files / "export.csv", exported) ||
            !RunSide(self, "floor", n, exported.columns, files / "floor.csv", floor) ||
            !RunSide(self, "streaming", n, exported.columns, files / "streaming.csv", streaming)) {
            return false;
        }
        if (i == 0 || exported.seconds < size.exported.seconds) size.exported = exported;
        if (i == 0 || floor.seconds < size.floor.seconds) size.floor = floor;
        if (i == 0 || streaming.seconds < size.streaming.seconds) size.streaming = streaming;
    }
    return true;
}

// Where two files first differ, or npos when they are the same bytes.
std::size_t FirstDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string one = platform::ReadFileBytes(a), two = platform::ReadFileBytes(b);
    const auto [at, other] = std::mismatch(one.begin(), one.end(), two.begin(), two.end());
    if (at == one.end() && other == two.end()) return std::string::npos;
    return static_cast<std::size_t>(at - one.begin());
}

void PrintBar(const char* what, double value, double bar, const char* detail) {
    std::printf("  %-42s %6.2f x  (bar %.2f x)  %-6s  %s\n", what, value, bar, value <= bar ? "within" : "OVER",
                detail);
}

int Report(const char* self, int repeats) {
    std::vector<SizeRuns> sizes;
    const platform::TemporaryFolder files;
    std::printf("Invoice export of generated companies, %d lines per invoice (best of %d runs per side)\n",
                kLinesPerInvoice, repeats);
    bool same_files = true;
    for (const long n : kSizes) {
        SizeRuns size;
        if (!RunSizes(self, n, repeats, files.Path(), size)) {
            std::printf("  %ld invoices: a measuring process failed\n", n);
            return 1;
        }
        const Run& e = size.exported;
        const Run& f = size.floor;
        const Run& st = size.streaming;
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
        std::printf("    streaming floor %8.1f ms; ratio %5.2f whole, %5.2f program alone, %5.2f over the host's "
                    "share and it\n",
                    st.seconds * 1000, e.seconds / st.seconds, e.Program() / st.seconds,
                    e.seconds / (e.open_seconds + e.answer_seconds + st.seconds));
        std::printf("    the host's opening of the company file %.1f ms (in the export's run it opened it before the "
                    "clock), pugixml's reading and in-place parse of it %.1f ms: %5.2f x\n",
                    st.open_seconds * 1000, st.parse_seconds * 1000, st.open_seconds / st.parse_seconds);
        std::printf("    per invoice: export %6.2f us (without the opening %6.2f, program %6.2f), floor %6.2f us, "
                    "streaming floor %6.2f us\n",
                    e.seconds / n * 1e6, e.WithoutOpen() / n * 1e6, e.Program() / n * 1e6, f.seconds / n * 1e6,
                    st.seconds / n * 1e6);
        std::printf("    VmHWM from the start of the clock: export %6.0f MB (host included), floor %6.0f MB, "
                    "streaming floor %6.0f MB\n",
                    e.peak_kb / 1024.0, f.peak_kb / 1024.0, st.peak_kb / 1024.0);
        if (e.rows != f.rows) std::printf("  (the two sides wrote different row counts: %zu against %zu)\n", e.rows, f.rows);
        // The streaming floor writes the exporter's file, byte for byte.
        const std::size_t differ = FirstDifference(files.Path() / "export.csv", files.Path() / "streaming.csv");
        if (differ == std::string::npos) {
            std::printf("    the streaming floor's file is the export's, byte for byte\n");
        } else {
            std::printf("    THE STREAMING FLOOR'S FILE DIFFERS from the export's at byte %zu\n", differ);
            same_files = false;
        }
        sizes.push_back(size);
    }
    const SizeRuns& small = sizes.front();
    const SizeRuns* large_pointer = nullptr;
    for (const SizeRuns& size : sizes) {
        if (size.n == kLargest) large_pointer = &size;
    }
    const SizeRuns& large = *large_pointer;
    const SizeRuns& largest = sizes.back();
    const Run& e = large.exported;
    const Run& st = large.streaming;
    char detail[200];
    std::printf("\nThe bars at %ld invoices:\n", large.n);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", e.seconds * 1000, large.floor.seconds * 1000);
    PrintBar("whole export / floor", e.seconds / large.floor.seconds, 1.8, detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", e.WithoutOpen() * 1000,
                  large.floor.seconds * 1000);
    PrintBar("the same without the company's opening", e.WithoutOpen() / large.floor.seconds, 1.8, detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", e.Program() * 1000, large.floor.seconds * 1000);
    PrintBar("the program alone (host's share out) / floor", e.Program() / large.floor.seconds, 1.8, detail);
    const double per_large = e.seconds / large.n, per_small = small.exported.seconds / small.n;
    std::snprintf(detail, sizeof detail, "%.2f us against %.2f us per invoice", per_large * 1e6, per_small * 1e6);
    PrintBar("per invoice, 100,000 / 10,000 (export)", per_large / per_small, 1.2, detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB", e.peak_kb / 1024.0,
                  large.floor.peak_kb / 1024.0);
    PrintBar("peak memory, export / floor", static_cast<double>(e.peak_kb) / large.floor.peak_kb, 0.6, detail);

    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms%s", e.Program() * 1000, st.seconds * 1000,
                  same_files ? "" : " (THE FILES DIFFER)");
    PrintBar("program alone (host's share out) / streaming", e.Program() / st.seconds, 2.0, detail);
    const double host = e.open_seconds + e.answer_seconds;
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f + %.1f ms", e.seconds * 1000, host * 1000,
                  st.seconds * 1000);
    PrintBar("whole export / (host's share + streaming)", e.seconds / (host + st.seconds), 1.3, detail);
    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms", st.open_seconds * 1000, st.parse_seconds * 1000);
    PrintBar("host's opening / pugixml in-place parse", st.open_seconds / st.parse_seconds, 1.2, detail);
    std::snprintf(detail, sizeof detail, "VmHWM %.0f MB against %.0f MB (the host's company in both)",
                  e.peak_kb / 1024.0, st.peak_kb / 1024.0);
    PrintBar("peak memory, export / streaming", static_cast<double>(e.peak_kb) / st.peak_kb, 1.0, detail);
    const double lines_largest = static_cast<double>(largest.n * kLinesPerInvoice);
    const double lines_large = static_cast<double>(large.n * kLinesPerInvoice);
    const double per_line_largest = largest.exported.seconds / lines_largest;
    const double per_line_large = e.seconds / lines_large;
    std::snprintf(detail, sizeof detail, "%.2f us against %.2f us per line (%.0f and %.0f lines)",
                  per_line_largest * 1e6, per_line_large * 1e6, lines_largest, lines_large);
    PrintBar("per line, 1,000,000 / 500,000 (export)", per_line_largest / per_line_large, 1.05, detail);
    return same_files ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strncmp(argv[1], "--side=", 7) == 0) {
        const std::string_view side = argv[1] + 7;
        const long n = std::atol(argv[2]);
        const std::size_t width = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
        if (argc != 5) return 2;
        const std::filesystem::path output = argv[4];
        if (side == "export") return MeasureExport(n, output);
        if ((side == "floor" || side == "streaming") && width > 0) return MeasureFloor(side, n, width, output);
        return 2;
    }
    const int repeats = RepeatsFromCommandLine(argc, argv, "bench_export");
    if (repeats == 0) return 2;
    return Report("/proc/self/exe", repeats);
}
