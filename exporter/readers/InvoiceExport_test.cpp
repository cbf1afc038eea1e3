// The invoice export end to end against the sandbox host: the program's
// model on a copy of the sample company, with the program's own retrieval
// driver, lookup loads, filter lists and readers. The unattended run's file
// read back as RFC 4180 text, the cells of a known invoice, the suppressed
// and the group forms, and a refused query.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>

#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/readers/testing/CsvTestSupport.h"
#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/settings/ProgramSettings.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {
namespace {

using testing::ParseCsv;
using testing::Table;

// The sandbox host that answers the invoice query with status 3250 (a
// refusal) or 1 (no match).
class RefusingInvoices : public qbsandbox::SandboxProcessor {
public:
    // Without an argument the host refuses with 3250. Passing true gives the "no match" answer
    // instead.
    explicit RefusingInvoices(bool noMatch = false) : noMatch_(noMatch) {}
    // Looks for the invoice query in the raw request text. Every other request goes on to the real
    // sandbox, so connecting and the lookups still work and the invoice query alone goes wrong.
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        if (request.find("<InvoiceQueryRq") == std::string::npos) {
            return qbsandbox::SandboxProcessor::Answer(ticket, request, pieces);
        }
        if (noMatch_) {
            // Status 1 has severity Info, not Error. The program has to take it as a finished
            // retrieval without rows, which NoMatchIsNoRecords checks.
            return {"<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"1\" "
                    "statusSeverity=\"Info\" statusMessage=\"A query request did not find a matching object in "
                    "QuickBooks\"/></QBXMLMsgsRs></QBXML>"};
        }
        // ARefusedQueryFailsTheRetrievalAndTheUnattendedRun looks for "This feature is not
        // enabled" and for 3250 in the error box, so this text and that test must change together.
        return {"<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"3250\" "
                "statusSeverity=\"Error\" statusMessage=\"This feature is not enabled or not available in this "
                "version of QuickBooks.\"/></QBXMLMsgsRs></QBXML>"};
    }

private:
    bool noMatch_;
};

// The sandbox host that keeps every request it answers.
class RecordingHost : public qbsandbox::SandboxProcessor {
public:
    // The list is shared with the fixture, because the program gets its host from a registered
    // factory and the test never holds the host itself. Hosts made one after another all append to
    // the same list.
    explicit RecordingHost(std::shared_ptr<std::vector<std::string>> requests) : requests_(std::move(requests)) {}
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        // Recorded before it is answered, so a request is in the list even if answering it throws.
        requests_->push_back(request);
        return qbsandbox::SandboxProcessor::Answer(ticket, request, pieces);
    }

private:
    std::shared_ptr<std::vector<std::string>> requests_;
};

// Tests first edit the company copy or register their hosts, then call Open, retrieve, and read
// the grid by column key. The Sandbox helpers ask the sandbox directly, without the model, and so
// give an independent answer to compare the export with.
class InvoiceExportTest : public SandboxExportTest {
protected:
    // A windowed retrieval of every invoice.
    RetrievalOutcome RetrieveAll() {
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
        model_->ChooseFilter(FilterOption::RefNo);
        // The answer has to be queued before RetrieveData, which asks the question while it runs.
        // Each such retrieval uses up one answer, so a test that retrieves twice without this
        // helper queues its own.
        ui_.answers.push_back(BoxAnswer::Yes);  // get all invoices
        return model_->RetrieveData();
    }

    // The rows of the invoice numbered `ref`.
    std::vector<std::vector<std::string>> RowsOf(std::string_view ref) const {
        // An invoice gives a row per line, so several rows can come back; an unknown number gives
        // none. The search starts at row 1 because row 0 holds the titles.
        std::vector<std::vector<std::string>> rows;
        const auto column = model_->grid.FindColumn("RefNumber");
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
            if (model_->grid.Cell(r, *column) == ref) rows.push_back(Row(r));
        }
        return rows;
    }
    // `row` must come from the grid as it stands now. Suppressing the lines or choosing another
    // export type moves the columns, and a row kept from before would be read at the wrong place.
    std::string CellOf(const std::vector<std::string>& row, std::string_view key) const {
        return row[*model_->grid.FindColumn(key)];
    }

    // The invoice lines as the sandbox answers the program's own query:
    // TxnID, RefNumber, customer, memo, item (a group as its group item).
    std::string SandboxResponse() const {
        return AskSandbox("<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
    }
    Table SandboxLines() const {
        const std::string response = SandboxResponse();
        pugi::xml_document document;
        // With its default options pugixml turns CR LF into LF. That is switched off here because
        // one memo holds a CR LF that the export must keep, and the comparison would otherwise
        // fail on a correct file.
        EXPECT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        Table lines;
        for (const pugi::xpath_node found : document.select_nodes("//InvoiceRet")) {
            const pugi::xml_node invoice = found.node();
            const std::vector<std::string> head = {invoice.child_value("TxnID"), invoice.child_value("RefNumber"),
                                                   invoice.child("CustomerRef").child_value("FullName"),
                                                   invoice.child_value("Memo")};
            // Walks the children in document order, so single lines and groups stay mixed as the
            // invoice has them. A group gives one entry and its members none, which is how the
            // export shows it without /SHOW_GROUP.
            for (const pugi::xml_node line : invoice.children()) {
                std::string item;
                if (std::string_view(line.name()) == "InvoiceLineRet") {
                    item = line.child("ItemRef").child_value("FullName");
                } else if (std::string_view(line.name()) == "InvoiceLineGroupRet") {
                    item = line.child("ItemGroupRef").child_value("FullName");
                } else {
                    continue;
                }
                // The header is repeated for each line and the item becomes the fifth cell, as the
                // export repeats the header cells on every row.
                lines.push_back(head);
                lines.back().push_back(item);
            }
        }
        return lines;
    }

    // Both ProgIDs get a recording host, so the requests are kept whichever of the two the program
    // connects through. Call it before Open, so that the model's connection is made to a recording
    // host.
    void RecordRequests() {
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this] { return std::make_shared<RecordingHost>(requests_); });
        }
    }
    // The company copy with account numbers in use, receivables numbered 11000.
    void NumberAccounts() { NumberAccounts(Company(), "11000"); }
    // Edits the file's text, so it must run before the program reads the company. It works once
    // per file: the second time the flag already says true and the first assertion fails.
    static void NumberAccounts(const std::filesystem::path& path, const std::string& receivables) {
        std::string text = platform::ReadFileBytes(path);
        const std::string off = "<IsUsingAccountNumbers>false";
        const auto flag = text.find(off);
        ASSERT_NE(flag, std::string::npos);
        text.replace(flag, off.size(), "<IsUsingAccountNumbers>true");
        const std::string type = "<AccountType>AccountsReceivable</AccountType>";
        // The search for the type starts at the account's name, so the number goes to that
        // account. If the name is missing, the inner find gives npos, the outer one then finds
        // nothing either, and the assertion below catches both cases.
        const auto at = text.find(type, text.find("<Name>Accounts Receivable</Name>"));
        ASSERT_NE(at, std::string::npos);
        text.insert(at + type.size(), "<AccountNumber>" + receivables + "</AccountNumber>");
        platform::WriteFileAtomically(path, text);
    }

    // Copies of invoice 1001 under these ids and reference numbers.
    void AddInvoices(std::initializer_list<std::pair<const char*, const char*>> invoices) {
        // Copies the first invoice of the file as text, closing tag included. Only the first match
        // of the id and of the number is replaced; lines, customer and amounts stay those of 1001.
        std::string text = platform::ReadFileBytes(Company());
        const std::size_t from = text.find("<InvoiceRet>");
        const std::size_t to = text.find("</InvoiceRet>", from) + std::string("</InvoiceRet>").size();
        const std::string first = text.substr(from, to - from);
        std::string copies;
        for (const auto& [id, ref] : invoices) {
            std::string copy = first;
            // 14 is the length of "100-1698938100", and 16 below is that of "<RefNumber>1001<": 11
            // for the tag, 4 for the digits and 1 for the bracket. The bracket keeps a longer
            // number that begins with 1001 from matching.
            copy.replace(copy.find("100-1698938100"), 14, id);
            copy.replace(copy.find("<RefNumber>1001<"), 16, std::string("<RefNumber>") + ref + "<");
            copies += copy + "\n    ";
        }
        // The copies go in front of the invoice they were made from, so 1001 is no longer the
        // first in the file afterwards.
        text.insert(from, copies);
        platform::WriteFileAtomically(Company(), text);
    }
    // The invoice numbered `ref` takes `memo` in the company, as a user's
    // change in QuickBooks does (at the clock's time).
    void ChangeInvoiceMemo(const std::string& ref, const std::string& memo) {
        // QuickBooks takes a change only with the record's current EditSequence, so the invoice is
        // queried first and its id and sequence are sent back. Both arguments go into the XML
        // unescaped and must not hold markup characters such as & or <.
        pugi::xml_document found;
        ASSERT_TRUE(found.load_string(
            AskSandbox("<InvoiceQueryRq><RefNumber>" + ref + "</RefNumber></InvoiceQueryRq>").c_str()));
        const pugi::xml_node invoice = found.select_node("//InvoiceRet").node();
        ASSERT_TRUE(invoice);
        const std::string changed = AskSandbox(
            std::string("<InvoiceModRq><InvoiceMod><TxnID>") + invoice.child_value("TxnID") + "</TxnID><EditSequence>" +
            invoice.child_value("EditSequence") + "</EditSequence><Memo>" + memo + "</Memo></InvoiceMod>"
            "</InvoiceModRq>");
        // A refused change would leave the old memo in place, and the caller would later fail for
        // a reason hard to trace. The whole answer is printed instead.
        ASSERT_NE(changed.find("statusCode=\"0\""), std::string::npos) << changed;
    }
    // A retrieval since the last export gives invoice 1001 alone, its memo
    // `memo`.
    void RetrieveSinceLastExportExpectingOnly1001(const std::string& memo) {
        // Needs an earlier export of the chosen type, whose stored time opens the window. No
        // answer is queued here, unlike for a retrieval of all records.
        model_->ChooseFilter(FilterOption::SinceLastExport);
        ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
        const auto rows = RowsOf("1001");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(CellOf(rows[0], "Memo"), memo);
        // Equal counts mean that each data row belongs to 1001. Any other invoice in the window
        // would make the grid longer than `rows`.
        EXPECT_EQ(rows.size(), model_->grid.DataRowCount());
    }
    // The grid written as comma text to `name` in the home folder.
    void ExportTo(const char* name) {
        // The chosen file stands in for the user's pick in the save dialog, and Excel is kept from
        // opening. An export also stores the last-export time of its type, on which the "since the
        // last export" tests depend.
        model_->ChooseExportFormat(ExportFormat::Csv);
        model_->choices.openExcel = false;
        ui_.chosenFiles = {(home_ / name).string()};
        ASSERT_EQ(model_->ExportToFile(), ExportOutcome::Written);
    }

    std::shared_ptr<std::vector<std::string>> requests_ = std::make_shared<std::vector<std::string>>();
    // Counts invoices and not lines, because the status bar counts transactions: an invoice with
    // two lines is two rows but one step.
    std::size_t SandboxInvoiceCount() const {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(SandboxResponse().c_str()));
        return document.select_nodes("//InvoiceRet").size();
    }
};

TEST_F(InvoiceExportTest, TheUnattendedExportReadsBackAsTheSandboxAnswers) {
    const auto output = home_ / "invoices.csv";
    Open({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Activate();
    // On failure the last message box is printed, since an unattended run has no other place to
    // show its reason. The guard avoids back() on an empty list.
    ASSERT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
    EXPECT_TRUE(ui_.boxes.empty());

    const Table table = ParseCsv(platform::ReadFileBytes(output));
    ASSERT_GE(table.size(), 2u);
    // The file's first record must be the layout's titles in the same order. Only then do the
    // fixed column numbers used below mean the same in the file as in the layout.
    std::vector<std::string> titles;
    for (const LayoutColumn& column : model_->Layout().columns) titles.push_back(column.title);
    EXPECT_EQ(table[0], titles);
    const std::vector<std::string> first(titles.begin(), titles.begin() + 3);
    EXPECT_EQ(first, (std::vector<std::string>{"TxnId", "Customer", "Customer Account Number"}));
    const std::vector<std::string> last(titles.end() - 4, titles.end());
    // The customer fields of the company, then its item fields.
    EXPECT_EQ(last, (std::vector<std::string>{"Region Code", "Sync Flag", "Spouse's Name", "Shelf"}));

    const Table lines = SandboxLines();
    // Same number of rows and, in the loop, the same order: rows are compared index by index, so a
    // line dropped, doubled or moved fails here.
    ASSERT_EQ(table.size() - 1, lines.size());
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const std::vector<std::string>& row = table[r + 1];
        ASSERT_EQ(row.size(), titles.size()) << r;
        // Picks TxnId, RefNumber, Customer, Memo and TxnLine Item, in the order SandboxLines
        // builds its entries. A column added to the layout before index 40 shifts these numbers.
        const std::vector<std::string> read = {row[0], row[4], row[1], row[32], row[40]};
        EXPECT_EQ(read, lines[r]) << "row " << r + 1;
    }

    // Quotes, ampersand, angle brackets, tab, CR LF and comma come back intact.
    const std::string text = platform::ReadFileBytes(output);
    // Checked on the raw file as well as through the parser: a field with quotes must stand in
    // quotes with each inner quote doubled, as RFC 4180 asks.
    EXPECT_NE(text.find("\"Zoë & \"\"Sons\"\" <Ltd>\""), std::string::npos);
    bool found = false;
    for (const auto& row : table) {
        if (row[1] != "Zoë & \"Sons\" <Ltd>") continue;
        found = true;
        EXPECT_EQ(row[32], "Line one\ttabbed\r\nline two");
        EXPECT_EQ(row[41], "Steel widget, boxed");
    }
    // Without this the loop would pass even if no row of that customer were in the file.
    EXPECT_TRUE(found);
}

TEST_F(InvoiceExportTest, TheCellsOfAnInvoiceWithAndWithoutLines) {
    Open({});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
    EXPECT_EQ(ui_.LastStatus(), "Idle");
    const auto rows = RowsOf("1001");
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& line = rows[0];
    EXPECT_EQ(std::vector<std::string>(line.begin(), line.begin() + 8),
              (std::vector<std::string>{"100-1698938100", "Abercrombie & Kent", "", "1/15/2024", "1001", "Region:North",
                                        "Accounts Receivable", "0"}));
    EXPECT_EQ(CellOf(line, "Ship Date"), "");
    // Index 39 is the quantity, followed by item and description. The amount agrees with quantity
    // and rate: 10 x 95 = 950.
    EXPECT_EQ(std::vector<std::string>(line.begin() + 39, line.begin() + 47),
              (std::vector<std::string>{"10", "Consulting", "Consulting hour", "", "", "95", "950", "Non"}));
    // The header's subtotal covers both lines, 950 for the consulting and 2 x 25 = 50 for the
    // widgets, and stands on each of the invoice's rows.
    EXPECT_EQ(CellOf(line, "SubTotal"), "1000");

    // Suppressed: one row per invoice, no line columns, the switch columns empty.
    model_->SetSuppress(true);
    // The first retrieval used up its answer, and this one does not go through RetrieveAll, so
    // another has to be queued.
    ui_.answers.push_back(BoxAnswer::Yes);
    ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    // With the line columns gone, SubTotal moves forward to index 38, before the place where the
    // quantity stood. The cell is still 1000, so leaving out the lines does not change the
    // header's figures.
    EXPECT_EQ(model_->grid.Title(38), "SubTotal");
    const auto whole = RowsOf("1001");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0][38], "1000");
}

// The same invoice is read twice, with and without the switch. Its group of widgets and a brochure
// gives two member rows in the first form and one "Starter Kit" row in the second.
TEST_F(InvoiceExportTest, GroupLinesGiveTheirMembersUnderShowGroup) {
    Open({"/SHOW_GROUP"});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const auto members = RowsOf("1002");
    std::vector<std::vector<std::string>> lines;
    for (const auto& row : members) {
        lines.push_back({CellOf(row, "TxnLine Item"), CellOf(row, "TxnLine Quantity"), CellOf(row, "TxnLine Cost"),
                         CellOf(row, "TxnLine Amount"), CellOf(row, "TxnLine SalesTaxCode")});
        // The subtotal is the same on each row and is the sum of the lines: 840 + 50 + 2.5 =
        // 892.5. Splitting the group must not change the header cells.
        EXPECT_EQ(CellOf(row, "SubTotal"), "892.5");
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5),
                  std::vector<std::string>(members[0].begin(), members[0].begin() + 5));
    }
    EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"Consulting:Senior", "6", "140", "840", "Non"},
                                                            {"Widget", "2", "25", "50", "Tax"},
                                                            {"Brochure", "1", "2.5", "2.5", "Tax"}}));

    // Opens a new model without /SHOW_GROUP. The group is now one row and its amount is the sum of
    // its members, 50 + 2.5 = 52.5.
    Open({});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const auto plain = RowsOf("1002");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(CellOf(plain[1], "TxnLine Item"), "Starter Kit");
    EXPECT_EQ(CellOf(plain[1], "TxnLine Amount"), "52.5");
}

TEST_F(InvoiceExportTest, ARefusedQueryFailsTheRetrievalAndTheUnattendedRun) {
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        // The refusing host has to be registered before Open, or the model would connect to the
        // ordinary sandbox.
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RefusingInvoices>(); });
    }
    Open({});
    // Drops the boxes shown while opening, so that what is checked below comes from the retrieval.
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll(), RetrievalOutcome::Failed);
    std::vector<std::string> titles;
    for (const MessageBox& box : ui_.boxes) titles.push_back(box.title);
    ASSERT_NE(std::find(titles.begin(), titles.end(), "Error in frmMain: Function GetInvoices"), titles.end());
    for (const MessageBox& box : ui_.boxes) {
        // A refusal must not look like an empty result: the user would go on changing filters
        // although QuickBooks never ran the query.
        EXPECT_NE(box.text, "No matching records found. Please check filter criteria and try again");
        if (box.title == "Error in frmMain: Function GetInvoices") {
            EXPECT_NE(box.text.find("This feature is not enabled"), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("(Error #3250)"), std::string::npos) << box.text;
        }
    }
    EXPECT_EQ(ui_.LastStatus(), NotEnabledStatus());

    closed_ = false;
    // The refusing hosts are still registered, so the unattended run meets the same refusal as the
    // windowed one.
    ExpectUnattendedExportFails("Invoice");
}

TEST_F(InvoiceExportTest, NoMatchIsNoRecords) {
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RefusingInvoices>(true); });
    }
    Open({});
    // No match counts as Completed, in contrast to the refusal above, and the user is told by a
    // box.
    EXPECT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back().text, "No matching records found. Please check filter criteria and try again");

    const auto output = home_ / "invoices.csv";
    Open({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Activate();
    // An unattended run has its own exit code for this, so the script that started it can tell an
    // empty result from a written file.
    EXPECT_EQ(model_->ExitCode(), kExitNoRecords);
    EXPECT_EQ(ui_.LastStatus(), "AutoRun - No Records Found");
}

TEST_F(InvoiceExportTest, TheStatusBarFollowsTheWalk) {
    Open({});
    // Removes the texts shown while opening, so the search below starts with this retrieval's own.
    ui_.statuses.clear();
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const long n = static_cast<long>(SandboxInvoiceCount());
    std::vector<std::string> expected = {"Connecting to QuickBooks..", "Retrieving Records, Please Wait.."};
    for (long i = 1; i <= n; ++i) {
        expected.push_back("Loading " + std::to_string(i) + " of " + std::to_string(n) + " transactions..");
    }
    expected.push_back("Idle");
    // The texts in this order, others (the connect's own) between them.
    auto at = ui_.statuses.begin();
    // Each search starts where the last one ended, which proves the order and not just the
    // presence of the texts. The found position is not stepped over; that is harmless because the
    // expected texts all differ, down to the "Loading i of n" ones.
    for (const std::string& text : expected) {
        at = std::find(at, ui_.statuses.end(), text);
        ASSERT_NE(at, ui_.statuses.end()) << text << " after " << (at == ui_.statuses.begin() ? "" : *(at - 1));
    }
    EXPECT_EQ(ui_.LastStatus(), "Idle");
}

TEST_F(InvoiceExportTest, FilterListsNarrowTheRows) {
    Open({});
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    model_->Requery(kNamesFilterTab);
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
    const FilterList& names = model_->lists.names;
    // ASSERT, because the result is dereferenced further down to check the entry.
    ASSERT_TRUE(names.Find("Abercrombie & Kent [C]"));
    EXPECT_TRUE(names.Find("Abercrombie & Kent:Kitchen Remodel [C]"));
    EXPECT_FALSE(names.Find("Fallow Farms [C]"));  // inactive
    model_->Requery(kAccountsFilterTab);
    EXPECT_TRUE(model_->lists.accounts.Empty());

    model_->lists.names.SetChecked(*names.Find("Abercrombie & Kent [C]"), true);
    // The answers are used in the order they are asked for, so the two must not be swapped.
    // Assigning the list also drops answers left from earlier.
    ui_.answers = {BoxAnswer::Yes, BoxAnswer::No};  // all invoices; no saving of the selections
    model_->ChooseFilter(FilterOption::RefNo);
    ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    // Three rows are the titles and the two lines of invoice 1001. The exact comparison below also
    // shows that checking the customer brings no row under the name of its job, "Abercrombie &
    // Kent:Kitchen Remodel".
    ASSERT_EQ(model_->grid.RowCount(), 3u);
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) EXPECT_EQ(model_->grid.Cell(r, 1), "Abercrombie & Kent");
}

TEST_F(InvoiceExportTest, LookupsFillTheirColumnsOnlyWhenAsked) {
    NumberAccounts();
    Open({});
    model_->choices.includeAccountNumber = true;
    ui_.statuses.clear();
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    // This status shows that the customers were really loaded for the lookup, so the number below
    // does not come from the invoice itself.
    EXPECT_NE(std::find(ui_.statuses.begin(), ui_.statuses.end(), "Loading Customers, Please Wait.."),
              ui_.statuses.end());
    const auto zoe = RowsOf("1006");
    ASSERT_EQ(zoe.size(), 1u);
    EXPECT_EQ(CellOf(zoe[0], "Customer Account Number"), "Z-1006");
    EXPECT_EQ(CellOf(zoe[0], "ARAccount"), "11000");

    // Only the customer's number follows this choice. The receivables column still shows 11000
    // because it depends on the company using account numbers; in a company that does not, it
    // shows the account's name.
    model_->choices.includeAccountNumber = false;
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    EXPECT_EQ(CellOf(RowsOf("1006")[0], "Customer Account Number"), "");
    EXPECT_EQ(CellOf(RowsOf("1006")[0], "ARAccount"), "11000");
}

TEST_F(InvoiceExportTest, AfterACompanySwitchNothingOfTheFirstCompanyIsLookedUp) {
    // The second company: the same names and ids, receivables numbered
    // 12000, and Zoë without an account number.
    const auto second = home_ / "second.xml";
    // Copied before the first company is numbered. A copy made later would already have the flag
    // set to true, and NumberAccounts would fail on it.
    std::filesystem::copy_file(home_ / "company.xml", second);
    NumberAccounts(second, "12000");
    std::string text = platform::ReadFileBytes(second);
    const std::string zoeNumber = "<AccountNumber>Z-1006</AccountNumber>";
    const auto at = text.find(zoeNumber);
    ASSERT_NE(at, std::string::npos);
    // The two companies must differ in what is looked up: a number kept from the first company
    // would show here as "Z-1006" where the cell has to be empty.
    text.erase(at, zoeNumber.size());
    platform::WriteFileAtomically(second, text);
    NumberAccounts();

    Open({});
    model_->choices.includeAccountNumber = true;
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    ASSERT_EQ(RowsOf("1006").size(), 1u);
    EXPECT_EQ(CellOf(RowsOf("1006")[0], "Customer Account Number"), "Z-1006");
    EXPECT_EQ(CellOf(RowsOf("1006")[0], "ARAccount"), "11000");

    // Switches the company under the running model, without a new Open, so whatever the model and
    // session kept from the first retrieval is still there to go wrong.
    env_.Set("QBSANDBOX_COMPANY", second.string());
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const auto zoe = RowsOf("1006");
    ASSERT_EQ(zoe.size(), 1u);
    EXPECT_EQ(CellOf(zoe[0], "Customer Account Number"), "");
    EXPECT_EQ(CellOf(zoe[0], "ARAccount"), "12000");
    // Looks at every row, since a remembered account could survive for some invoices even if Zoë's
    // comes out right.
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
        EXPECT_NE(model_->grid.Cell(r, *model_->grid.FindColumn("ARAccount")), "11000") << r;
    }
}

TEST_F(InvoiceExportTest, AnInvoiceChangedBetweenRetrievalAndExportComesNextTime) {
    Open({});
    // The clock stands still at the given time until it is set again, so each step happens at a
    // known minute.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 0, 0}; });
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);

    // At 09:10 invoice 1001 changes in the company.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 10, 0}; });
    // A fatal assertion inside the helper ends only the helper. This wrapper ends the test as
    // well, so it does not go on with an unchanged invoice.
    ASSERT_NO_FATAL_FAILURE(ChangeInvoiceMemo("1001", "Changed at ten past"));

    // At 09:20 the grid of 09:00 is exported.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 20, 0}; });
    ExportTo("first.csv");
    // Exporting writes the grid as it was retrieved and does not query again, so the change of
    // 09:10 is not in the first file.
    EXPECT_EQ(CellOf(RowsOf("1001")[0], "Memo"), "January retainer & parts") << "the grid of 09:00";

    // The next retrieval since the last export has it, and only it.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 30, 0}; });
    // The window opens at 09:00, when the exported rows were read. Were it to open at the export's
    // 09:20, the change of 09:10 would be in neither file.
    RetrieveSinceLastExportExpectingOnly1001("Changed at ten past");
}

TEST_F(InvoiceExportTest, SinceLastExportStartsFromTheLastRetrieval) {
    RecordRequests();
    Open({});
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 0, 0}; });
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 20, 0}; });
    ExportTo("first.csv");
    // The stored time is the retrieval's 09:00 and not the export's 09:20, and the key carries the
    // export type's name.
    EXPECT_EQ(store_.Get(kSettingsSection, "FilterLastDate Invoice"), "2024-03-01T09:00:00");
    EXPECT_EQ(store_.Get(kSettingsSection, "FilterLastDate"), "") << "the key of earlier versions stays unwritten";

    // Switched off to show that this filter goes by the modified date whatever the choice says.
    model_->choices.useDateModified = false;
    model_->ChooseFilter(FilterOption::SinceLastExport);
    requests_->clear();
    // The outcome is not checked: nothing has changed since 09:00, and the test is about the
    // request that was sent.
    model_->RetrieveData();
    bool sent = false;
    for (const std::string& request : *requests_) {
        if (request.find("<InvoiceQueryRq") == std::string::npos) continue;
        sent = true;
        EXPECT_NE(request.find("<FromModifiedDate>2024-03-01T09:00:00</FromModifiedDate>"), std::string::npos)
            << request;
    }
    // Guards the loop above, which would also pass if no invoice query had been sent at all.
    EXPECT_TRUE(sent);
}

// "Get all" is every invoice: none is left out because its number sorts
// after the "ZZZZ" the To box then shows (a longer number, a letter
// beyond Z, a lower-case one).
TEST_F(InvoiceExportTest, GetAllHoldsNumbersThatSortAfterZZZZ) {
    // "\xC3\x85" is the letter Å in UTF-8. The literal is split before the B because a hex escape
    // runs on through every hex digit that follows, and B is one.
    AddInvoices({{"900-1698938100", "ZZZZ-1005"}, {"901-1698938100", "\xC3\x85" "B-7"}, {"902-1698938100", "lower-1"}});
    RecordRequests();
    Open({});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    // The box shows an upper bound, but the checks below require that it does not limit the query:
    // text order puts "ZZZZ-1005", "ÅB-7" and "lower-1" after "ZZZZ".
    EXPECT_EQ(model_->choices.refTo, "ZZZZ");
    ExportTo("all.csv");
    std::vector<std::string> refs;
    const Table table = ParseCsv(platform::ReadFileBytes(home_ / "all.csv"));
    for (std::size_t r = 1; r < table.size(); ++r) refs.push_back(table[r][4]);
    for (const char* ref : {"1001", "ZZZZ-1005", "\xC3\x85" "B-7", "lower-1"}) {
        EXPECT_NE(std::find(refs.begin(), refs.end(), ref), refs.end()) << ref;
    }
    // Compares the full row count too, so an invoice not named above cannot be missing unnoticed.
    EXPECT_EQ(model_->grid.DataRowCount(), SandboxLines().size());
    for (const std::string& request : *requests_) {
        if (request.find("<InvoiceQueryRq") != std::string::npos) {
            // The bound has to be absent from the request itself. With a range filter QuickBooks
            // would leave the late-sorting invoices out before the program saw them.
            EXPECT_EQ(request.find("RefNumberRangeFilter"), std::string::npos) << request;
        }
    }
}

// Each export type keeps the time of its own last export: exporting the
// sales receipts after the invoices leaves the invoices' window where it
// was, so an invoice changed in between comes with the next invoice export.
TEST_F(InvoiceExportTest, EachExportTypeKeepsItsOwnLastExport) {
    Open({});
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 0, 0}; });
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    ExportTo("invoices.csv");

    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 10, 0}; });
    ChangeInvoiceMemo("1001", "Changed before the receipts");

    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 20, 0}; });
    // Changing the type alone must switch the last-export state: receipts have none yet, so their
    // filter is disabled and the text is empty although invoices were just exported.
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Sales Receipt"));
    EXPECT_FALSE(model_->choices.FilterEnabled(FilterOption::SinceLastExport)) << "no receipt export yet";
    EXPECT_EQ(model_->choices.lastExportText, "");
    // Empties the To number so that no text left from the invoices can limit the receipts. This
    // retrieval does not go through RetrieveAll, so its answer is queued by hand.
    model_->choices.refTo.clear();
    ui_.answers.push_back(BoxAnswer::Yes);  // get all receipts
    ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    ExportTo("receipts.csv");
    // The receipt export wrote its own key only. With one shared time, 09:20 would replace 09:00
    // and the invoice change of 09:10 would be lost.
    EXPECT_EQ(store_.Get(kSettingsSection, "FilterLastDate Invoice"), "2024-03-01T09:00:00");
    EXPECT_EQ(store_.Get(kSettingsSection, "FilterLastDate Sales Receipt"), "2024-03-01T09:20:00");

    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 30, 0}; });
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    // Choosing invoices again brings their own time back, and the filter is enabled with it.
    EXPECT_EQ(model_->choices.lastExportText, "2024-03-01T09:00:00");
    ASSERT_TRUE(model_->choices.FilterEnabled(FilterOption::SinceLastExport));
    RetrieveSinceLastExportExpectingOnly1001("Changed before the receipts");
}

// Quantities and rates as the company holds them, digit for digit.
TEST_F(InvoiceExportTest, QuantitiesAndRatesExportDigitForDigit) {
    // The two lines of invoice 1001, the company's first invoice.
    std::string text = platform::ReadFileBytes(Company());
    // Both searches start at the first invoice, so a line with the same quantity and rate
    // elsewhere in the file is not hit. The patterns include the line break and indentation and
    // have to match the file's layout exactly.
    const std::size_t invoice = text.find("<InvoiceRet>");
    const std::string line = "<Quantity>10</Quantity>\n        <Rate>95.00</Rate>";
    text.replace(text.find(line, invoice), line.size(), "<Quantity>12345.678</Quantity>\n        <Rate>19.99</Rate>");
    const std::string second = "<Quantity>2</Quantity>\n        <Rate>25.00</Rate>";
    // Searched again after the first replacement, since that changed the length of the text. A
    // quantity of 0.00001 is small enough that common number formatting would write it as 1e-05.
    text.replace(text.find(second, invoice), second.size(),
                 "<Quantity>0.00001</Quantity>\n        <Rate>0.12345678901234567</Rate>");
    platform::WriteFileAtomically(Company(), text);
    const auto output = home_ / "invoices.csv";
    Open({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Activate();
    ASSERT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
    const Table table = ParseCsv(platform::ReadFileBytes(output));
    // Finds the columns by title in the file itself, so this test does not depend on their
    // position, unlike the reference number at index 4 below.
    const auto quantity = std::find(table[0].begin(), table[0].end(), "TxnLine Quantity") - table[0].begin();
    const auto rate = std::find(table[0].begin(), table[0].end(), "TxnLine Cost") - table[0].begin();
    std::vector<std::string> lines;
    for (std::size_t r = 1; r < table.size(); ++r) {
        if (table[r][4] == "1001") lines.push_back(table[r][quantity] + " " + table[r][rate]);
    }
    // The last rate is the text of the nearest double, which reads back as it.
    EXPECT_EQ(lines, (std::vector<std::string>{"12345.678 19.99", "0.00001 0.12345678901234566"}));
}

}  // namespace
}  // namespace tessaly
