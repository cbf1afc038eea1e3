// Mirroring an invoice query response of 100,000 invoices of two lines each
// (the test kind's records) in Overwrite into a new SQLite file, against
// the floor: the same rows written by plain prepared inserts in one
// transaction, their values taken ready from the document beforehand. The
// mirror's time covers everything from the parsed response to the
// committed rows: table metadata, the value rules, the emptying, the
// history stamp. Reports both rates (each from its best of five runs,
// taken in turn), their ratio (the mirror should keep at least 0.75 of the
// floor's rate) and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/mirror/GenMakeDBRecs.h"
#include "library/mirror/MirrorSettings.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "platform/database/Database.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/xml/XmlDocument.h"

namespace {

using Clock = std::chrono::steady_clock;

// The generated response, the walk over the flat line rows in RawInserts, the row count check and
// the printed rows per second all use this number, so they stay in step when it changes. The
// Subtotal in the generated invoice is plain text and fits two lines only: 2 x 70.00 = 140.00.
constexpr int kLinesPerInvoice = 2;

// One statement a row; a statement written over lines stands in parentheses.
const char* const kSchema[] = {
    "CREATE TABLE history (TableName VARCHAR(50), ModifiedDate DATETIME, QBWFile VARCHAR(255))",
    ("CREATE TABLE invoice (TxnID VARCHAR(36), TimeCreated DATE, TimeModified DATE, EditSequence VARCHAR(16), "
     "TxnNumber INTEGER, CustomerRef_ListID VARCHAR(36), CustomerRef_FullName VARCHAR(209), ClassRef_ListID "
     "VARCHAR(36), ClassRef_FullName VARCHAR(159), ARAccountRef_ListID VARCHAR(36), ARAccountRef_FullName "
     "VARCHAR(159), TxnDate DATE, RefNumber VARCHAR(11), ShipAddress_Addr1 VARCHAR(41), ShipAddress_City "
     "VARCHAR(31), ShipAddress_State VARCHAR(21), ShipAddress_PostalCode VARCHAR(13), Memo VARCHAR(4095), "
     "Subtotal DECIMAL(15,2))"),
    ("CREATE TABLE invoicelinedetail (IDKey VARCHAR(36), TxnLineID VARCHAR(36), ItemRef_ListID VARCHAR(36), "
     "ItemRef_FullName VARCHAR(159), \"Desc\" VARCHAR(4095), Quantity DOUBLE, Rate DOUBLE, Amount DECIMAL(15,2))"),
};

// Builds the response as text, with transaction ids counting from 1 to `n` so that each invoice
// has its own TxnID. An `n` of zero gives a well-formed response with no invoices in it.
std::string InvoiceQueryResponse(long n) {
    std::string s = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
    // One large reservation up front, 170 MB for 100,000 invoices, keeps the string from being
    // copied over and over as it grows.
    s.reserve(static_cast<std::size_t>(n) * 1700);
    for (long i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        // The day runs from 1 to 9, so the fixed "0" before it always makes a two-digit day:
        // invoice 8 gets 2024-01-09 and invoice 9 starts again at 2024-01-01.
        s += "<InvoiceRet><TxnID>" + id + "-1698938100</TxnID><TimeCreated>2024-01-0" + std::to_string(1 + i % 9) +
             "T08:00:00-08:00</TimeCreated><TimeModified>2024-02-01T09:30:00-08:00</TimeModified><EditSequence>"
             "1706808600</EditSequence><TxnNumber>" + id + "</TxnNumber><CustomerRef><ListID>80000001-1698938100"
             "</ListID><FullName>Abercrombie &amp; Kent:Kitchen</FullName></CustomerRef><ClassRef><ListID>"
             "80000002-1698938100</ListID><FullName>Remodel</FullName></ClassRef><ARAccountRef><ListID>"
             "80000003-1698938100</ListID><FullName>Accounts Receivable</FullName></ARAccountRef><TxnDate>"
             "2024-01-15</TxnDate><RefNumber>" + id + "</RefNumber><ShipAddress><Addr1>Kristy Abercrombie</Addr1>"
             "<City>Bayshore</City><State>CA</State><PostalCode>94326</PostalCode></ShipAddress><ShipAddressBlock>"
             "<Addr1>Kristy Abercrombie</Addr1></ShipAddressBlock><Memo>Thank you for your business.</Memo>"
             "<Subtotal>140.00</Subtotal>";
        for (int line = 1; line <= kLinesPerInvoice; ++line) {
            // The line id joins the invoice id and the line's place in it, so the second line of
            // invoice 7 is "7-2" and no two lines share an id.
            s += "<InvoiceLineRet><TxnLineID>" + id + "-" + std::to_string(line) + "</TxnLineID><ItemRef><ListID>"
                 "80000010-1698938100</ListID><FullName>Installation</FullName></ItemRef><Desc>Installation labor, "
                 "hour " + std::to_string(line) + "</Desc><Quantity>2</Quantity><Rate>35.00</Rate><Amount>70.00"
                 "</Amount></InvoiceLineRet>";
        }
        s += "</InvoiceRet>";
    }
    s += "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
    return s;
}

// Returns the path and not the connection, so each writer opens the file for itself. The tables
// are already there by then, and creating them falls outside both writers' clocks.
std::filesystem::path NewDatabase(const platform::TemporaryFolder& folder, const char* name) {
    const std::filesystem::path file = folder / name;
    // Opening for writing creates the file or cuts an existing one to zero bytes, which SQLite
    // takes as an empty database. The CREATE TABLE statements would fail on a file that still held
    // the tables.
    std::FILE* made = std::fopen(file.c_str(), "w");
    if (made) std::fclose(made);
    auto db = platform::OpenSqliteDatabase(file);
    for (const char* sql : kSchema) db->Execute(sql);
    return file;
}

// The rows the mirror writes, with each value taken from the document as
// the floor's inserts bind it.
struct InvoiceRows {
    // One entry per invoice, its 19 values in the column order of the invoice insert in
    // RawInserts. Binding goes by position alone, so the two orders must change together.
    std::vector<std::vector<platform::DbValue>> invoices;
    // The lines of all invoices in one flat list, in document order. With two lines each, the
    // invoice at index k owns entries 2k and 2k + 1.
    std::vector<std::vector<platform::DbValue>> lines;
};

// Takes the InvoiceQueryRs element and reads each child as an invoice. Numbers are converted here,
// ahead of the floor's clock; std::stoll and std::stod throw on empty or non-numeric text, so
// TxnNumber, Quantity and Rate must be present in each record.
InvoiceRows ReadyRows(platform::XmlNode response) {
    InvoiceRows rows;
    auto text = [](platform::XmlNode record, std::string_view name) { return record.Child(name).Text(); };
    // The first ten characters are the date part: "2024-01-01T08:00:00-08:00" becomes
    // "2024-01-01".
    auto day = [&](platform::XmlNode record, std::string_view name) { return text(record, name).substr(0, 10); };
    for (platform::XmlNode invoice : response.ChildNodes()) {
        const platform::XmlNode address = invoice.Child("ShipAddress");
        const std::string txn_id = text(invoice, "TxnID");
        rows.invoices.push_back({txn_id, day(invoice, "TimeCreated"), day(invoice, "TimeModified"),
                                 text(invoice, "EditSequence"), std::int64_t{std::stoll(text(invoice, "TxnNumber"))},
                                 invoice.Child("CustomerRef").Child("ListID").Text(),
                                 invoice.Child("CustomerRef").Child("FullName").Text(),
                                 invoice.Child("ClassRef").Child("ListID").Text(),
                                 invoice.Child("ClassRef").Child("FullName").Text(),
                                 invoice.Child("ARAccountRef").Child("ListID").Text(),
                                 invoice.Child("ARAccountRef").Child("FullName").Text(), day(invoice, "TxnDate"),
                                 text(invoice, "RefNumber"), text(address, "Addr1"), text(address, "City"),
                                 text(address, "State"), text(address, "PostalCode"), text(invoice, "Memo"),
                                 text(invoice, "Subtotal")});
        for (platform::XmlNode line : invoice.ChildNodes()) {
            // Lines sit among the invoice's other children, such as TxnDate and Memo, so
            // everything else is passed over.
            if (line.BaseName() != "InvoiceLineRet") continue;
            // The invoice's TxnID goes first, into IDKey, which is what ties a line row to its
            // invoice row.
            rows.lines.push_back({txn_id, text(line, "TxnLineID"), line.Child("ItemRef").Child("ListID").Text(),
                                  line.Child("ItemRef").Child("FullName").Text(), text(line, "Desc"),
                                  std::stod(text(line, "Quantity")), std::stod(text(line, "Rate")),
                                  text(line, "Amount")});
        }
    }
    return rows;
}

// Returns the seconds from the start of the transaction to the end of its commit, preparing both
// statements included. Opening the database comes before the clock starts.
double RawInserts(const std::filesystem::path& file, const InvoiceRows& rows) {
    auto db = platform::OpenSqliteDatabase(file);
    const Clock::time_point start = Clock::now();
    // Without one transaction around them, SQLite would commit each of the 300,000 inserts on its
    // own, and the floor would measure commits rather than inserts.
    db->Begin();
    auto invoice = db->Prepare(
        "INSERT INTO invoice (TxnID, TimeCreated, TimeModified, EditSequence, TxnNumber, CustomerRef_ListID, "
        "CustomerRef_FullName, ClassRef_ListID, ClassRef_FullName, ARAccountRef_ListID, ARAccountRef_FullName, "
        "TxnDate, RefNumber, ShipAddress_Addr1, ShipAddress_City, ShipAddress_State, ShipAddress_PostalCode, Memo, "
        "Subtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto line = db->Prepare("INSERT INTO invoicelinedetail (IDKey, TxnLineID, ItemRef_ListID, ItemRef_FullName, "
                            "\"Desc\", Quantity, Rate, Amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto run = [](platform::Statement& statement, const std::vector<platform::DbValue>& values) {
        // SQL parameters count from 1 and the vector from 0. The bound values belong to `rows`,
        // which outlives both statements.
        for (std::size_t i = 0; i < values.size(); ++i) statement.BindInPlace(i + 1, values[i]);
        statement.Execute();
    };
    // Runs on across invoices and is never reset. It relies on each invoice having exactly
    // kLinesPerInvoice entries in `rows.lines`; with fewer, the index would run past the end.
    std::size_t next_line = 0;
    for (const auto& values : rows.invoices) {
        run(*invoice, values);
        for (int i = 0; i < kLinesPerInvoice; ++i) run(*line, rows.lines[next_line++]);
    }
    db->Commit();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later reading
// includes everything before it.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_MirrorInvoices(benchmark::State& state) {
    const long n = state.range(0);
    quadrel::Module();
    quadrel::Mirror().DatabaseMode = quadrel::ywDBOverwrite;
    const quadrel::testing::LinedInvoice declared;  // the test kind's declaration is in the table of tables
    platform::XmlDocument document;
    if (!document.LoadXml(InvoiceQueryResponse(n))) {
        state.SkipWithError("the response did not load");
        return;
    }
    // Steps from the QBXML root through QBXMLMsgsRs to InvoiceQueryRs, whose children are the
    // invoices.
    const platform::XmlNode response = document.RootElement().Child(0).Child(0);
    const InvoiceRows rows = ReadyRows(response);
    platform::TemporaryFolder folder;
    const long before_megabytes = PeakMegabytes();  // the response text, its document and the ready rows
    // Each side's best run: the machine is shared, and a run slowed by
    // other work says nothing about either writer.
    double mirror_seconds = std::numeric_limits<double>::infinity();
    double raw_seconds = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const std::filesystem::path mirrored = NewDatabase(folder, "mirror.db");
        // Only the GenMakeDBRecs call lies between the two clock readings; creating the file, the
        // floor's run and the count check stay out of the reported time.
        const Clock::time_point start = Clock::now();
        quadrel::GenMakeDBRecs(response, mirrored.string(), "Invoice");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        mirror_seconds = std::min(mirror_seconds, seconds);
        state.SetIterationTime(seconds);
        raw_seconds = std::min(raw_seconds, RawInserts(NewDatabase(folder, "raw.db"), rows));
        auto check = platform::OpenSqliteDatabase(mirrored)->Prepare("SELECT count(*) FROM invoicelinedetail");
        check->Execute();
        // For 100,000 invoices the count must read "200000". A mirror that dropped lines would
        // otherwise look fast.
        if (!check->Next() || platform::DbValueText(check->Column(0)) != std::to_string(n * kLinesPerInvoice)) {
            state.SkipWithError("the mirror did not write every line");
        }
        std::filesystem::remove(folder / "mirror.db");
        std::filesystem::remove(folder / "raw.db");
    }
    // The ratio of the rates equals the floor's time over the mirror's: 3 s against 4 s gives
    // 0.75.
    const double mirror_rate = static_cast<double>(n) / mirror_seconds;
    const double raw_rate = static_cast<double>(n) / raw_seconds;
    state.counters["mirror_invoices_per_s"] = mirror_rate;
    state.counters["raw_invoices_per_s"] = raw_rate;
    state.counters["ratio"] = mirror_rate / raw_rate;
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
    std::printf("mirror: %.0f invoices/s (%.0f rows/s); raw prepared inserts: %.0f invoices/s; ratio %.2f "
                "(target at least 0.75); peak memory %ld MB (%ld MB before the first write: the response, its "
                "document and the floor's ready rows)\n",
                mirror_rate, mirror_rate * (1 + kLinesPerInvoice), raw_rate, mirror_rate / raw_rate, PeakMegabytes(),
                before_megabytes);
}
// Manual time makes the library report what SetIterationTime was given, not the whole loop body.
// The fixed count gives each writer its five runs.
BENCHMARK(BM_MirrorInvoices)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
