// The banking, time and report exports end to end against the sandbox
// host: each unattended file read back has its layout's title line and the
// company's records (the report types the stored report after their
// finishing steps); the cells of checks, cards, deposits, journal entries
// and time entries; the bank deposit file byte for byte; the report
// requests; refused queries and reports.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>

#include "exporter/program/LayoutBridge.h"
#include "exporter/readers/BankingReaders.h"
#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace tessaly {
namespace {

using Cells = std::vector<std::string>;

const std::string kZoe = "Zoë & \"Sons\" <Ltd>";
const std::string kRefundMemo = "Refund, \"boxed\"\ttabbed\r\nline two";

class BankingExportTest : public WatchedExportTest {
protected:
    // The unattended export of `exportType` as comma text, its exit code checked.
    std::string ExportText(std::string_view exportType, std::vector<std::string> more = {}) {
        const auto output = home_ / "export.csv";
        std::filesystem::remove(output);
        std::vector<std::string> arguments = {"/AUTORUN", "/TXN=" + std::string(exportType), "/EXPORTFORMAT=CSV",
                                              "/NOEXCEL", "/FILENAME=" + output.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        Open(arguments);
        model_->Activate();
        EXPECT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
        return std::filesystem::exists(output) ? platform::ReadFileBytes(output) : std::string();
    }
    Table Export(std::string_view exportType, std::vector<std::string> more = {}) {
        return ParseCsv(ExportText(exportType, std::move(more)));
    }

    // A windowed retrieval of `exportType`: every record by "Ref No", or
    // the year 2024 by "Date".
    RetrievalOutcome Retrieve(std::string_view exportType, FilterOption filter = FilterOption::RefNo,
                              bool suppress = false) {
        EXPECT_TRUE(model_->choices.SelectExportTypeNamed(exportType));
        if (filter == FilterOption::SinceLastExport) model_->choices.SetFilterEnabled(filter, true);
        model_->ChooseFilter(filter);
        EXPECT_EQ(model_->choices.Filter(), filter);
        model_->SetSuppress(suppress);
        model_->choices.dateFrom = {2024, 1, 1};
        model_->choices.dateTo = {2024, 12, 31};
        if (filter == FilterOption::RefNo && model_->choices.refFrom.empty() && model_->choices.refTo.empty()) {
            ui_.answers.push_back(BoxAnswer::Yes);  // get all records
        }
        return model_->RetrieveData();
    }

    // The reader run again on the grid the last retrieval laid out, in the
    // session it opened, since the last export at `last`; the rows it gives.
    std::size_t ReadSinceLastExport(void (*reader)(ReaderContext&), std::string last) {
        model_->grid.SetRowCount(1);
        ExportChoices choices = model_->choices;
        choices.lastExportText = std::move(last);
        choices.useDateModified = true;
        choices.SetFilterEnabled(FilterOption::SinceLastExport, true);
        choices.ChooseFilter(FilterOption::SinceLastExport);
        const SessionInfo session = model_->Session();
        ReaderContext context{model_->grid, model_->Layout(), choices, model_->options, model_->lookups,
                              model_->customFields, session, ui_};
        reader(context);
        return model_->grid.DataRowCount();
    }

    Cells Titles() const {
        Cells titles;
        for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) titles.emplace_back(model_->grid.Title(c));
        return titles;
    }
    std::vector<Cells> Rows() const {
        std::vector<Cells> rows;
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) rows.push_back(Row(r));
        return rows;
    }
    // The data rows whose first cell is `id`.
    std::vector<Cells> RowsOf(std::string_view id) const {
        std::vector<Cells> rows;
        for (Cells& row : Rows()) {
            if (row[0] == id) rows.push_back(std::move(row));
        }
        return rows;
    }
    // The requests sent that hold `element`.
    std::vector<std::string> Sent(std::string_view element) const { return RequestsWith("<" + std::string(element)); }
    // The text of the first `element` of the first request holding it.
    std::string Element(std::string_view element) const {
        const std::vector<std::string> sent = Sent(element);
        if (sent.empty()) return {};
        const std::string& request = sent.front();
        const std::string open = "<" + std::string(element) + ">";
        const std::size_t from = request.find(open);
        const std::size_t to = request.find("</" + std::string(element) + ">", from);
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                     : request.substr(from, to - from);
    }

    void EditCompany(const std::string& from, const std::string& to) {
        std::string text = platform::ReadFileBytes(Company());
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        platform::WriteFileAtomically(Company(), text);
    }
    // The company numbers its accounts; "Payroll Expenses" is 6000.
    void UseAccountNumbers() {
        EditCompany("<IsUsingAccountNumbers>false</IsUsingAccountNumbers>",
                    "<IsUsingAccountNumbers>true</IsUsingAccountNumbers>");
        EditCompany("<FullName>Payroll Expenses</FullName>\n      <IsActive>true</IsActive>\n      <Sublevel>0</Sublevel>\n"
                    "      <AccountType>Expense</AccountType>\n",
                    "<FullName>Payroll Expenses</FullName>\n      <IsActive>true</IsActive>\n      <Sublevel>0</Sublevel>\n"
                    "      <AccountType>Expense</AccountType>\n      <AccountNumber>6000</AccountNumber>\n");
    }
    // Employees of these names besides the sample's.
    void AddEmployees(std::initializer_list<std::pair<const char*, const char*>> employees) {
        std::string records;
        for (const auto& [id, name] : employees) {
            records += std::string("<EmployeeRet><ListID>") + id +
                       "</ListID><TimeCreated>2023-11-02T10:15:00-05:00</TimeCreated><TimeModified>"
                       "2023-11-02T10:15:00-05:00</TimeModified><EditSequence>1698938100</EditSequence><Name>" +
                       name + "</Name><IsActive>true</IsActive></EmployeeRet>\n    ";
        }
        EditCompany("<EmployeeRet>", records + "<EmployeeRet>");
    }
    // The host at qbXML 8.0 at most, in `country`.
    void HostAt8In(const std::string& country) {
        EditCompany("<Country>US</Country>", "<Country>" + country + "</Country>");
        for (const char* version : {"9.0", "10.0", "11.0", "12.0", "13.0"}) {
            const std::string element = std::string("<SupportedQBXMLVersion>") + version + "</SupportedQBXMLVersion>";
            std::string text = platform::ReadFileBytes(Company());
            if (const std::size_t at = text.find(element); at != std::string::npos) {
                text.erase(at, element.size());
                platform::WriteFileAtomically(Company(), text);
            }
        }
    }

};

// --- the round trips ---------------------------------------------------------------------

// A transaction export type, the sandbox's query of its records and the
// number of rows a record gives.
struct TxnKind {
    std::string_view exportType;
    std::string_view query;
    std::string_view record;
    std::vector<std::string> arguments;
    int (*rows)(pugi::xml_node record);
    bool sorted;
    bool lines = true;  // the query of the records asks for their lines
    bool zoe = true;    // a record names Zoë & "Sons" <Ltd>
};

int Count(pugi::xml_node record, std::initializer_list<const char*> names) {
    int count = 0;
    for (const char* name : names) {
        for (pugi::xml_node child = record.child(name); child; child = child.next_sibling(name)) ++count;
    }
    return count;
}
int PairedRows(pugi::xml_node record) {
    return std::max(Count(record, {"ExpenseLineRet"}), Count(record, {"ItemLineRet", "ItemGroupLineRet"}));
}

const std::vector<std::string> kYear2024 = {"/FILTER=DATE", "/RANGEFROM=2024-01-01", "/RANGETO=2024-12-31"};

// Lines shown: line 1 is the layout's titles, then a row per line of each
// record in the host's order (deposits sorted on their TxnID); the hostile
// name survives.
TEST_F(BankingExportTest, EachTransactionExportReadsBackAsTheCompanyHoldsIt) {
    const TxnKind kinds[] = {
        {"Check", "CheckQueryRq", "CheckRet", {}, &PairedRows, false},
        {"Credit Card Charge", "CreditCardChargeQueryRq", "CreditCardChargeRet", {}, &PairedRows, false},
        {"Credit Card Credit", "CreditCardCreditQueryRq", "CreditCardCreditRet", {}, &PairedRows, false},
        {"Deposit", "DepositQueryRq", "DepositRet", kYear2024,
         [](pugi::xml_node r) { return Count(r, {"DepositLineRet"}); }, true},
        {"Journal Entry", "JournalEntryQueryRq", "JournalEntryRet", {},
         [](pugi::xml_node r) { return Count(r, {"JournalDebitLine", "JournalCreditLine"}); }, false, true, false},
        {"Time Tracking", "TimeTrackingQueryRq", "TimeTrackingRet", kYear2024, [](pugi::xml_node) { return 1; },
         false, false},
    };
    for (const TxnKind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.exportType));
        const std::string text = ExportText(kind.exportType, kind.arguments);
        const Table table = ParseCsv(text);
        ASSERT_GE(table.size(), 2u);
        EXPECT_EQ(table[0], Titles());
        const std::string query(kind.query);
        const std::string response = AskSandbox(
            "<" + query + ">" + (kind.lines ? "<IncludeLineItems>true</IncludeLineItems>" : "") + "</" + query + ">");
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        Cells expected;
        for (const pugi::xpath_node found : document.select_nodes(("//" + std::string(kind.record)).c_str())) {
            for (int k = kind.rows(found.node()); k > 0; --k) expected.emplace_back(found.node().child_value("TxnID"));
        }
        if (kind.sorted) std::stable_sort(expected.begin(), expected.end());
        Cells read;
        for (std::size_t r = 1; r < table.size(); ++r) {
            ASSERT_EQ(table[r].size(), table[0].size()) << r;
            read.push_back(table[r][0]);
        }
        EXPECT_EQ(read, expected);
        if (kind.zoe) {
            EXPECT_NE(text.find("\"Zoë & \"\"Sons\"\" <Ltd>\""), std::string::npos);
        }
    }
}

// The reports: the exact title line, and the rows of the stored report
// after removing rows without a key, filling down, dropping QuickBooks'
// label column and merging the amounts.
TEST_F(BankingExportTest, EachReportExportReadsBackAsTheStoredReportFinished) {
    const Table journal = Export("Journal Report", kYear2024);
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], (Cells{"Trans #", "Type", "Date", "Num", "Name", "Memo", "Class", "Account", "Debit",
                                 "Credit"}));
    // Rows 1 to 10 of the stored report in the year, the three of GJ-2 and
    // the blank-account one; the text and total rows gone.
    ASSERT_EQ(journal.size(), 15u);
    EXPECT_EQ(journal[1], (Cells{"1", "Invoice", "2024-01-15", "1001", "Abercrombie & Kent",
                                 "January retainer & parts", "Region:North", "Accounts Receivable", "1000.00", ""}));
    EXPECT_EQ(journal[12], (Cells{"12", "General Journal", "2024-01-31", "GJ-2", "", "Desks", "",
                                  "Furniture and Equipment", "", "60.00"}));
    EXPECT_EQ(journal[13], (Cells{"12", "General Journal", "2024-01-31", "GJ-2", "", "Chairs", "",
                                  "Furniture and Equipment", "", "40.00"}));
    EXPECT_EQ(journal[14][7], " ");

    const Table detail = Export("Transaction Detail Report", kYear2024);
    ASSERT_GE(detail.size(), 1u);
    EXPECT_EQ(detail[0], (Cells{"Type", "Date", "Num", "Name", "Memo", "Account", "Class", "Clr", "Split",
                                "Debit/Credit"}));
    const Cells refund = {"Check", "2024-03-08", "1043", kZoe, "Refund"};
    const auto with = [](Cells head, Cells tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    EXPECT_EQ(detail, (Table{detail[0],
                             {"Check", "2024-03-12", "5001", "Søren's Supplies", "Cleaning supplies", "Checking",
                              "Region:South", "Cleared", "Rent Expense", "-75.00"},
                             {"Deposit", "2024-02-05", "", "Cooper \"The Cooper\" Ltd", "Deposit of counter sales",
                              "Checking", "", "NotCleared", "Undeposited Funds", "50.00"},
                             {"Credit Card Charge", "2024-03-20", "CC-9", "Hardware & Co", "", "Visa Card", "",
                              "NotCleared", "Rent Expense", "-22.40"},
                             with(refund, {"Checking", "", "NotCleared", "-SPLIT-", "-125.50"}),
                             with(refund, {"Rent Expense", "", "NotCleared", "Checking", "100.00"}),
                             with(refund, {"Rent Expense", "", "Cleared", "Checking", "-25.50"}),
                             with(refund, {"Rent Expense", "", "Cleared", "Checking", "-"})}));
    EXPECT_EQ(model_->grid.DataType(9), 6);

    const Table payroll = Export("Payroll Detail Report", kYear2024);
    ASSERT_GE(payroll.size(), 1u);
    EXPECT_EQ(payroll[0], (Cells{"Date", "Num", "Type", "Source Name", "Payroll Item", "Wage Base", "Split", "Amount",
                                 "Payroll Item Expense Account", "Payroll Item Liability Account"}));
    EXPECT_EQ(payroll, (Table{payroll[0],
                              {"1/31/2024", "6001", "Paycheck", "Jane Doe", "Salary", "", "Checking", "3200.00",
                               "Payroll Expenses", ""},
                              {"1/31/2024", "6001", "Paycheck", "Jane Doe", "Federal Withholding", "3200.00",
                               "Checking", "-412.00", "", "Payroll Liabilities"},
                              {"1/31/2024", "6002", "Paycheck", "Émile Zola", "Salary", "", "Checking", "2900.00",
                               "Payroll Expenses", ""},
                              {"2/29/2024", "6003", "Paycheck", "Jane Doe", "Salary", "", "Checking", "3200.00",
                               "Payroll Expenses", ""},
                              {"2/29/2024", "6004", "Paycheck", "Émile Zola", "Salary", "", "Checking", "2900.00",
                               "Payroll Expenses", ""},
                              // Filled down from the row above; "salary" is no item of the table.
                              {"2/29/2024", "6004", "Paycheck", "Émile Zola", "salary", "", "Checking", "10.00", "",
                               ""}}));
}

// A report cell holding a carriage return, a line feed and a tab reaches
// the file with all three (the Transaction Detail export reads its cells
// the same way).
TEST_F(BankingExportTest, AJournalCellKeepsItsCarriageReturnLineFeedAndTab) {
    EditCompany("<ColData colID=\"6\" value=\"January retainer &amp; parts\" />",
                "<ColData colID=\"6\" value=\"one&#13;two&#10;three&#9;four\" />");
    const Table journal = Export("Journal Report", kYear2024);
    ASSERT_GE(journal.size(), 2u);
    ASSERT_EQ(journal[1].size(), 10u);
    EXPECT_EQ(journal[1][5], "one\rtwo\nthree\tfour");
}

// A row with a blank debit takes "-" before its credit, a zero credit
// too ("-0.00"); a credit of -0.01 is a debit of 0.01 (never "--0.01").
TEST_F(BankingExportTest, TheDebitCreditCellOfANegativeOrZeroCreditIsItsNegatedAmount) {
    EditCompany("value=\" 25.50 \"", "value=\"-0.01\"");
    EditCompany("value=\"125.50\"", "value=\"0.00\"");
    const Table detail = Export("Transaction Detail Report", kYear2024);
    ASSERT_EQ(detail.size(), 8u);
    Cells amounts;
    for (std::size_t r = 1; r < detail.size(); ++r) amounts.push_back(detail[r].back());
    EXPECT_EQ(amounts, (Cells{"-75.00", "50.00", "-22.40", "-0.00", "100.00", "0.01", "-"}));
}

// Every reader over (type, edition, mode, multicurrency): each row holds
// the layout's column count and the transaction's id under its title. The
// readers run on the connection of a first retrieval with the session
// facts of each edition: a US company, one outside the US at qbXML 8.0 or
// more (the non-US check reader, the tax-code columns), and a US company
// at qbXML 7.0.
TEST_F(BankingExportTest, EveryRowFitsItsLayoutInEachModeAndEdition) {
    Open({"/DEPOSIT ABA"});
    ASSERT_EQ(Retrieve("Check"), RetrievalOutcome::Completed);
    LookupTables lookups;
    lookups_.LoadCustomers(lookups.customers, true);
    lookups_.LoadVendors(lookups.vendors);
    lookups_.LoadAccounts(lookups.accounts);
    struct TypeCase {
        std::string_view exportType;
        std::string_view reader;  // on a US company
        std::string_view nonUsReader;
        std::string_view id;  // the title of the id column ("" for the bank deposit file)
    };
    constexpr TypeCase kTypes[] = {
        {"Check", "GetChecks", "GetChecks_NON_US", "TxnId"},
        {"Credit Card Charge", "GetCreditCardCharges", "GetCreditCardCharges", "TxnId"},
        {"Credit Card Credit", "GetCreditCardCredits", "GetCreditCardCredits", "TxnId"},
        {"Deposit", "GetDeposits", "GetDeposits", "TxnID"},
        {"Deposit ABA", "GetDepositsBankExport", "GetDepositsBankExport", ""},
        {"Journal Entry", "GetJournalEntries", "GetJournalEntries", "TxnId"},
        {"Time Tracking", "GetTimeTracking", "GetTimeTracking", "TxnID"},
    };
    const SessionInfo kEditions[] = {
        {"13.0", 13.0, "US", "QuickBooks Pro"},
        {"13.0", 13.0, "CA", "QuickBooks Pro"},
        {"7.0", 7.0, "US", "QuickBooks Pro"},
    };
    for (const TypeCase& type : kTypes) {
        for (const SessionInfo& edition : kEditions) {
            for (const bool suppress : {false, true}) {
                for (const bool multiCurrency : {false, true}) {
                    SCOPED_TRACE(std::string(type.exportType) + " " + edition.country +
                                 (suppress ? " suppressed" : " lines") + (multiCurrency ? " multicurrency" : ""));
                    ExportChoices choices = model_->choices;
                    ASSERT_TRUE(choices.SelectExportTypeNamed(type.exportType));
                    choices.ChooseFilter(FilterOption::Date);
                    choices.dateFrom = {2000, 1, 1};
                    choices.dateTo = {2099, 12, 31};
                    choices.SetSuppress(suppress);
                    RunOptions options = model_->options;
                    options.DepositAbaEnabled = true;
                    options.MultiCurrencyOn = multiCurrency;
                    const GridLayout layout =
                        LayOutGrid(LayoutContextFor(choices, options, edition, model_->customFields), {});
                    ExportGrid grid;
                    LayoutCaptions captions;
                    ApplyLayout(layout, grid, choices, captions);
                    RecordingUserInterface ui;
                    ReaderContext context{grid, layout, choices, options, lookups, model_->customFields, edition, ui};
                    const bool nonUs = edition.country != "US";
                    const ReaderEntry* reader =
                        FindReader(readers::BuiltReaders(), nonUs ? type.nonUsReader : type.reader);
                    ASSERT_NE(reader, nullptr);
                    reader->read(context);
                    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().title << ": " << ui.boxes.front().text;
                    ASSERT_GE(grid.RowCount(), 2u);
                    // Journal entries have their currency pair from qbXML 8.0 on.
                    if (type.exportType == "Journal Entry") {
                        EXPECT_EQ(layout.columns.size(), multiCurrency && edition.versionNumber >= 8 ? 13u : 11u);
                    }
                    for (std::size_t r = 1; r < grid.RowCount(); ++r) {
                        ASSERT_EQ(grid.Rows()[r].size(), layout.columns.size());
                        if (!type.id.empty()) {
                            const std::string_view id = grid.Cell(r, *grid.FindColumn(type.id));
                            EXPECT_NE(id.find('-'), std::string::npos) << id;
                        }
                    }
                }
            }
        }
    }
}

// --- the bank deposit file ------------------------------------------------------------------

TEST_F(BankingExportTest, BankDepositFileIsByteExact) {
    EXPECT_EQ(ExportText("Deposit ABA", {"/DEPOSIT ABA", "/FILTER=DATE", "/RANGEFROM=2024-03-09",
                                         "/RANGETO=2024-03-09"}),
              "011000015,000987654321,75.5,Abercrombie & Kent\r\n"
              "021000021,000123456789,250,Zoë & \"Sons\" <Ltd>\r\n\r\n");

    // Three lines of one customer, one query; a line without a name, none.
    requests_->clear();
    EXPECT_EQ(ExportText("Deposit ABA", {"/DEPOSIT ABA", "/FILTER=DATE", "/RANGEFROM=2024-03-16",
                                         "/RANGETO=2024-03-16"}),
              ",,40,\r\n"
              "021000021,000123456789,10,Zoë & \"Sons\" <Ltd>\r\n"
              "021000021,000123456789,20,Zoë & \"Sons\" <Ltd>\r\n"
              "021000021,000123456789,30,Zoë & \"Sons\" <Ltd>\r\n\r\n");
    EXPECT_EQ(Sent("CustomerQueryRq").size(), 1u);
}

// A received-from name that is no customer (a vendor here) reads empty and
// is asked for once in a retrieval, however many lines name it; the next
// retrieval asks again.
TEST_F(BankingExportTest, BankDepositAsksForANameWithoutCustomerOnce) {
    for (const char* line : {"461", "462", "463"}) {
        EditCompany(std::string("<TxnLineID>") + line +
                        "-1698938100</TxnLineID>\n        <EntityRef><ListID>80000060-1698938100</ListID>"
                        "<FullName>Zoë &amp; \"Sons\" &lt;Ltd&gt;</FullName></EntityRef>",
                    std::string("<TxnLineID>") + line +
                        "-1698938100</TxnLineID>\n        <EntityRef><ListID>8000E320-1698938100</ListID>"
                        "<FullName>Zoë &amp; \"Sons\" &lt;Supply&gt;</FullName></EntityRef>");
    }
    const std::vector<std::string> arguments = {"/DEPOSIT ABA", "/FILTER=DATE", "/RANGEFROM=2024-03-16",
                                                "/RANGETO=2024-03-16"};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        requests_->clear();
        EXPECT_EQ(ExportText("Deposit ABA", arguments),
                  ",,10,Zoë & \"Sons\" <Supply>\r\n"
                  ",,20,Zoë & \"Sons\" <Supply>\r\n"
                  ",,30,Zoë & \"Sons\" <Supply>\r\n"
                  ",,40,\r\n\r\n");
        EXPECT_EQ(Sent("CustomerQueryRq").size(), 1u);
    }
}

// --- checks and cards -----------------------------------------------------------------------

TEST_F(BankingExportTest, CheckAndCardCells) {
    Open({});
    ASSERT_EQ(Retrieve("Check", FilterOption::RefNo, true), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 16u);
    const Cells check = {"360-1698938100", "Checking", "1043", "3/8/2024", kZoe, "1 Rue Haute", "", "", "",
                         "Lyon", "", "69001", "France", "99.95", "True", kRefundMemo};
    EXPECT_EQ(RowsOf("360-1698938100"), (std::vector<Cells>{check}));

    ASSERT_EQ(Retrieve("Credit Card Charge", FilterOption::RefNo, true), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 15u);
    // A card charge has no address in qbXML: its address cells are empty.
    const Cells charge = {"361-1698938100", "Visa Card", "1043", "3/8/2024", kZoe, "", "", "", "", "", "", "", "",
                          "99.95", kRefundMemo};
    EXPECT_EQ(RowsOf("361-1698938100"), (std::vector<Cells>{charge}));

    // Lines: one expense line beside three item lines; the item half stays
    // in its columns where the expense half is empty.
    ASSERT_EQ(Retrieve("Check"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 30u);
    const auto lines = RowsOf("360-1698938100");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Cells(lines[0].begin() + 16, lines[0].end()),
              (Cells{"Rent Expense", "9.95", "Postage", "", "2", "", "Widget", "Steel widget", "2", "15", "30", "",
                     "0", ""}));
    EXPECT_EQ(Cells(lines[2].begin() + 16, lines[2].end()),
              (Cells{"", "", "", "", "", "", "Consulting", "Consulting hour", "0.5", "60", "30", "", "0",
                     "Region:North"}));
    EXPECT_EQ(Cells(lines[1].begin(), lines[1].begin() + 16), check);

    ASSERT_EQ(Retrieve("Credit Card Credit"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 29u);
    const auto credit = RowsOf("362-1698938100");
    ASSERT_EQ(credit.size(), 3u);
    EXPECT_EQ(credit[2][16], "15");
    EXPECT_EQ(credit[2][21], "");
    EXPECT_EQ(credit[0][21], "Widget");
}

// A qbXML 8.0 host outside the US takes the non-US check reader and the
// cards' tax-code columns; in the US the same version has none.
TEST_F(BankingExportTest, NonUsColumnsOnAQbxml8Host) {
    HostAt8In("CA");
    // The charge's first item line in the Canadian form, with its tax code.
    EditCompany("<TxnLineID>455-1698938100</TxnLineID>\n        <ItemRef><ListID>8000003F-1698938100</ListID>"
                "<FullName>Widget</FullName></ItemRef>\n        <Desc>Steel widget</Desc>\n        <Quantity>2</Quantity>\n"
                "        <Cost>15</Cost>\n        <Amount>30.00</Amount>\n",
                "<TxnLineID>455-1698938100</TxnLineID>\n        <ItemRef><ListID>8000003F-1698938100</ListID>"
                "<FullName>Widget</FullName></ItemRef>\n        <Desc>Steel widget</Desc>\n        <Quantity>2</Quantity>\n"
                "        <Cost>15</Cost>\n        <Amount>30.00</Amount>\n"
                "        <SalesTaxCodeRef><ListID>80000097-1698938100</ListID><FullName>Tax</FullName></SalesTaxCodeRef>\n");
    Open({});
    ASSERT_EQ(Retrieve("Credit Card Charge"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 31u);
    EXPECT_EQ(model_->grid.Title(21), "ExpLine Sales Tax Code");
    EXPECT_EQ(model_->grid.Title(30), "TxnItemLine Sales Tax Code");
    const auto charge = RowsOf("361-1698938100");
    ASSERT_EQ(charge.size(), 3u);
    // The expense line carries no tax code; the item line's stands in its
    // own column.
    EXPECT_EQ((Cells{charge[0][20], charge[0][21], charge[0][22], charge[0][30]}),
              (Cells{"", "", "Widget", "Tax"}));
    EXPECT_EQ((Cells{charge[1][21], charge[1][30]}), (Cells{"", ""}));
    ASSERT_EQ(Retrieve("Check"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 32u);
    EXPECT_EQ(RowsOf("360-1698938100").size(), 3u);

    // The non-US reader's box names the US one.
    Watch("CheckQueryRq");
    ui_.boxes.clear();
    EXPECT_EQ(Retrieve("Check"), RetrievalOutcome::Failed);
    EXPECT_TRUE(std::any_of(ui_.boxes.begin(), ui_.boxes.end(), [](const MessageBox& box) {
        return box.title == "Error in frmMain: Function GetChecks";
    }));
}

// With multicurrency every mode ends in the currency and the rate; a US
// check and card take their own currency.
TEST_F(BankingExportTest, CurrencyColumnsWithMultiCurrency) {
    EditCompany("<IsMultiCurrencyOn>false</IsMultiCurrencyOn>", "<IsMultiCurrencyOn>true</IsMultiCurrencyOn>");
    Open({});
    const struct {
        std::string_view exportType;
        bool suppress;
        std::size_t columns;
    } cases[] = {
        {"Check", true, 18},  {"Check", false, 32},   {"Credit Card Charge", true, 17},
        {"Credit Card Credit", false, 31}, {"Deposit", false, 13}, {"Journal Entry", false, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exportType) + (c.suppress ? " suppressed" : ""));
        ASSERT_EQ(Retrieve(c.exportType, c.exportType == "Deposit" ? FilterOption::Date : FilterOption::RefNo,
                           c.suppress),
                  RetrievalOutcome::Completed);
        EXPECT_EQ(model_->grid.ColumnCount(), c.columns);
        EXPECT_EQ(model_->grid.Title(c.columns - 2), "Currency");
        ASSERT_GE(model_->grid.RowCount(), 2u);
        EXPECT_EQ(model_->grid.Cell(1, c.columns - 1), "0");
    }
}

TEST_F(BankingExportTest, RefusedQueriesShowTheReadersBoxes) {
    const struct {
        std::string_view exportType;
        std::string refused;
        std::string_view box;
    } cases[] = {
        {"Check", "CheckQueryRq", "Error in frmMain: Function GetChecks"},
        {"Credit Card Charge", "CreditCardChargeQueryRq", "Error in frmMain: Function GetCreditCardCharges"},
        {"Credit Card Credit", "CreditCardCreditQueryRq", "Error in frmMain: Function GetCreditCardCredits"},
        {"Journal Entry", "JournalEntryQueryRq", "Error in frmMain: Function GetJournalEntries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exportType));
        Watch(c.refused);
        Open({});
        ui_.boxes.clear();
        EXPECT_EQ(Retrieve(c.exportType), RetrievalOutcome::Failed);
        const bool shown = std::any_of(ui_.boxes.begin(), ui_.boxes.end(),
                                       [&](const MessageBox& box) { return box.title == c.box; });
        EXPECT_TRUE(shown);
    }
}

// Outside the US with multicurrency the non-US check reader takes the
// payee's currency: the vendor's, else (when that trims empty) the
// customer's; the US reader the check's own.
TEST_F(BankingExportTest, NonUsCheckCurrencyFromTheLookupTables) {
    HostAt8In("CA");
    EditCompany("<IsMultiCurrencyOn>false</IsMultiCurrencyOn>", "<IsMultiCurrencyOn>true</IsMultiCurrencyOn>");
    EditCompany("      <DataExtRet>\n        <OwnerID>0</OwnerID>\n        <DataExtName>ABA Routing Number</DataExtName>\n"
                "        <DataExtType>STR255TYPE</DataExtType>\n        <DataExtValue>021000021</DataExtValue>",
                "      <CurrencyRef><FullName>Euro</FullName></CurrencyRef>\n"
                "      <DataExtRet>\n        <OwnerID>0</OwnerID>\n        <DataExtName>ABA Routing Number</DataExtName>\n"
                "        <DataExtType>STR255TYPE</DataExtType>\n        <DataExtValue>021000021</DataExtValue>");
    const std::string soren = "<Addr1>Søren's Supplies</Addr1>";
    std::string text = platform::ReadFileBytes(Company());
    const std::size_t end = text.find("    </VendorRet>", text.find(soren));
    text.insert(end, "      <CurrencyRef><FullName>Danish Krone</FullName></CurrencyRef>\n");
    platform::WriteFileAtomically(Company(), text);
    Open({});
    ASSERT_EQ(Retrieve("Check", FilterOption::RefNo, true), RetrievalOutcome::Completed);
    ASSERT_EQ(model_->grid.ColumnCount(), 18u);
    const auto zoe = RowsOf("360-1698938100");
    const auto supplies = RowsOf("120-1698938100");
    ASSERT_EQ(zoe.size(), 1u);
    ASSERT_EQ(supplies.size(), 1u);
    EXPECT_EQ(zoe[0][16], "Euro");
    EXPECT_EQ(supplies[0][16], "Danish Krone");
}

// --- deposits, journal entries, time ----------------------------------------------------------

TEST_F(BankingExportTest, DepositRowsSortedOnTheirTxnId) {
    Open({});
    ASSERT_EQ(Retrieve("Deposit", FilterOption::Date), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 11u);
    const auto rows = Rows();
    Cells ids;
    for (const Cells& row : rows) ids.push_back(row[0]);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(RowsOf("363-1698938100").size(), 4u);
    const auto weekly = RowsOf("364-1698938100");
    ASSERT_EQ(weekly.size(), 2u);
    EXPECT_EQ(weekly[0], (Cells{"364-1698938100", "Checking", "3/9/2024", "Weekly deposit", kZoe,
                                "Accounts Receivable", "inv 1001", "5521", "Check", "250", "Region:North"}));
    EXPECT_EQ(Cells(weekly[1].begin(), weekly[1].begin() + 4), Cells(weekly[0].begin(), weekly[0].begin() + 4));
    // Since the last export by the modified date from its time, "Use Date
    // Modified" or not. (The layout selects "Date" at every layout, so the
    // reader is run on the laid-out grid.)
    requests_->clear();
    ReadSinceLastExport(&readers::GetDeposits, "2024-03-01 10:00:00");
    const std::string query = Element("DepositQueryRq");
    EXPECT_NE(query.find("<ModifiedDateRangeFilter><FromModifiedDate>2024-03-01T10:00:00</FromModifiedDate>"),
              std::string::npos)
        << query;
    EXPECT_EQ(query.find("PaidStatus"), std::string::npos) << query;
}

// A deposit back-dated to last year and changed after the last deposit
// export comes with the next one since the last export, each of its lines
// once; the deposits nobody changed since, the one dated on the day of the
// last export among them, do not come again.
TEST_F(BankingExportTest, DepositsSinceTheLastExportAreTheOnesChangedSince) {
    Open({});
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 16, 9, 0, 0}; });
    ASSERT_EQ(Retrieve("Deposit", FilterOption::Date), RetrievalOutcome::Completed);
    model_->ChooseExportFormat(ExportFormat::Csv);
    model_->choices.openExcel = false;
    ui_.chosenFiles = {(home_ / "deposits.csv").string()};
    ASSERT_EQ(model_->ExportToFile(), ExportOutcome::Written);

    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 16, 9, 10, 0}; });
    pugi::xml_document found;
    ASSERT_TRUE(found.load_string(
        AskSandbox("<DepositQueryRq><TxnID>364-1698938100</TxnID></DepositQueryRq>").c_str()));
    const std::string changed = AskSandbox(
        "<DepositModRq><DepositMod><TxnID>364-1698938100</TxnID><EditSequence>" +
        std::string(found.select_node("//DepositRet").node().child_value("EditSequence")) +
        "</EditSequence><TxnDate>2023-06-30</TxnDate></DepositMod></DepositModRq>");
    ASSERT_NE(changed.find("statusCode=\"0\""), std::string::npos) << changed;

    // A fresh session sees the change; the reader then runs since the
    // deposits' last export (the layout selects "Date" at every layout).
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 16, 9, 30, 0}; });
    ASSERT_EQ(Retrieve("Deposit", FilterOption::Date), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->choices.lastExportText, "2024-03-16T09:00:00");
    ASSERT_EQ(ReadSinceLastExport(&readers::GetDeposits, model_->choices.lastExportText), 2u);
    const auto rows = Rows();
    EXPECT_EQ(Cells(rows[0].begin(), rows[0].begin() + 4),
              (Cells{"364-1698938100", "Checking", "6/30/2023", "Weekly deposit"}));
    EXPECT_EQ(rows[0][9], "250");
    EXPECT_EQ(rows[1][9], "75.5");
}

TEST_F(BankingExportTest, JournalEntryAndTimeCells) {
    Open({});
    ASSERT_EQ(Retrieve("Journal Entry"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 11u);
    EXPECT_EQ(RowsOf("365-1698938100"),
              (std::vector<Cells>{
                  {"365-1698938100", "1/31/2024", "GJ-2", "Depreciation", "100", "", "Monthly depreciation", "", "",
                   "0", "False"},
                  {"365-1698938100", "1/31/2024", "GJ-2", "Furniture and Equipment", "", "60", "Desks", "", "", "0",
                   "False"},
                  {"365-1698938100", "1/31/2024", "GJ-2", "Furniture and Equipment", "", "40", "Chairs", "", "", "0",
                   "False"}}));

    ASSERT_EQ(Retrieve("Time Tracking", FilterOption::Date), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 14u);
    EXPECT_EQ(RowsOf("366-1698938100"),
              (std::vector<Cells>{{"366-1698938100", "3/4/2024", "Jane Doe", kZoe, "Consulting", "Hourly", "1:05", "1",
                                   "5", "0", "", "Call, \"remote\"\ttabbed\r\nnotes", "True", "False"}}));
    Cells durations;
    for (const char* id : {"367-1698938100", "368-1698938100", "369-1698938100", "370-1698938100"}) {
        const auto rows = RowsOf(id);
        ASSERT_EQ(rows.size(), 1u) << id;
        durations.push_back(rows[0][6] + " " + rows[0][7] + " " + rows[0][8] + " " + rows[0][12] + rows[0][13]);
    }
    EXPECT_EQ(durations, (Cells{"0:45 0 45 TrueTrue", "10:00 10 0 FalseFalse", "0:00 0 0 FalseFalse",
                                "1:05 1 5 FalseFalse"}));
    // A duration that does not read empties its three cells alone.
    const auto unreadable = RowsOf("371-1698938100");
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(Cells(unreadable[0].begin() + 6, unreadable[0].begin() + 9), (Cells{"", "", ""}));
    EXPECT_EQ(unreadable[0][11], "Half past");

    // Since the last export by the modified date, whatever the box says.
    requests_->clear();
    ReadSinceLastExport(&readers::GetTimeTracking, "2023-01-01 10:00:00");
    EXPECT_NE(Element("TimeTrackingQueryRq").find("<ModifiedDateRangeFilter><FromModifiedDate>2023-01-01"),
              std::string::npos)
        << Element("TimeTrackingQueryRq");
}

// --- the report requests and failures --------------------------------------------------------

TEST_F(BankingExportTest, ReportRequests) {
    Open({});
    ASSERT_EQ(Retrieve("Journal Report", FilterOption::Date), RetrievalOutcome::Completed);
    EXPECT_EQ(Element("GeneralDetailReportQueryRq"),
              "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
              "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate><ToReportDate>2024-12-31</ToReportDate>"
              "</ReportPeriod><IncludeColumn>TxnNumber</IncludeColumn><IncludeColumn>TxnType</IncludeColumn>"
              "<IncludeColumn>Date</IncludeColumn><IncludeColumn>RefNumber</IncludeColumn>"
              "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Memo</IncludeColumn>"
              "<IncludeColumn>Class</IncludeColumn><IncludeColumn>Account</IncludeColumn>"
              "<IncludeColumn>Debit</IncludeColumn><IncludeColumn>Credit</IncludeColumn>"
              "<ReportBasis>Accrual</ReportBasis>");

    // Cash, and a checked vendor as the entity filter; none checked, no filter.
    requests_->clear();
    model_->choices.reportBasis = ReportBasis::Cash;
    // The same name checked twice but for case enters the filter once.
    for (const char* entry : {"Hardware & Co [V]", "HARDWARE & CO [C]"}) {
        model_->lists.names.Add(entry);
        const auto found = model_->lists.names.Find(entry);
        ASSERT_TRUE(found);
        model_->lists.names.SetChecked(*found, true);
    }
    ASSERT_EQ(Retrieve("Transaction Detail Report", FilterOption::Date), RetrievalOutcome::Completed);
    const std::string detail = Element("CustomDetailReportQueryRq");
    for (const char* part : {"<CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>",
                             "</ReportPeriod><ReportEntityFilter><FullName>",
                             "<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>TxnType</IncludeColumn>"
                             "<IncludeColumn>Date</IncludeColumn><IncludeColumn>RefNumber</IncludeColumn>"
                             "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Memo</IncludeColumn>"
                             "<IncludeColumn>Account</IncludeColumn><IncludeColumn>Class</IncludeColumn>"
                             "<IncludeColumn>ClearedStatus</IncludeColumn><IncludeColumn>SplitAccount</IncludeColumn>"
                             "<IncludeColumn>Debit</IncludeColumn><IncludeColumn>Credit</IncludeColumn>",
                             "<ReportBasis>Cash</ReportBasis>"}) {
        EXPECT_NE(detail.find(part), std::string::npos) << part << "\n" << detail;
    }
    const std::size_t from = detail.find("<ReportEntityFilter>");
    const std::string entities = detail.substr(from, detail.find("</ReportEntityFilter>") - from);
    std::size_t names = 0;
    for (std::size_t at = entities.find("<FullName>"); at != std::string::npos; at = entities.find("<FullName>", at + 1)) {
        ++names;
    }
    EXPECT_EQ(names, 1u) << entities;
    // The names filter of the grid leaves the vendor's row alone.
    EXPECT_EQ(model_->grid.DataRowCount(), 1u);
}

TEST_F(BankingExportTest, RefusedReportKeepsTheLayoutsTitles) {
    Watch("CustomDetailReportQueryRq");
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(Retrieve("Transaction Detail Report", FilterOption::Date), RetrievalOutcome::Failed);
    EXPECT_EQ(model_->grid.ColumnCount(), 13u);
    EXPECT_EQ(model_->grid.Title(12), "Balance");
    const auto box = std::find_if(ui_.boxes.begin(), ui_.boxes.end(), [](const MessageBox& b) {
        return b.title == "Error in frmMain: Function GetTransactionDetailReport";
    });
    ASSERT_NE(box, ui_.boxes.end());
    EXPECT_NE(box->text.find("This feature is not enabled"), std::string::npos) << box->text;
    EXPECT_NE(box->text.find("3250"), std::string::npos) << box->text;
}

// The name mode: the employees of the range, no period; a range without
// an employee sends no report request and exports nothing.
TEST_F(BankingExportTest, PayrollNameRange) {
    Open({});
    model_->choices.refFrom = "A";
    model_->choices.refTo = "K";
    ASSERT_EQ(Retrieve("Payroll Detail Report", FilterOption::RefNo), RetrievalOutcome::Completed);
    const std::string request = Element("PayrollDetailReportQueryRq");
    EXPECT_NE(request.find("<ReportEntityFilter><FullName>Ada &amp; &quot;Ace&quot; &lt;Officer&gt;</FullName>"
                           "<FullName>Jane Doe</FullName></ReportEntityFilter>"),
              std::string::npos)
        << request;
    EXPECT_EQ(request.find("ReportPeriod"), std::string::npos) << request;
    EXPECT_EQ(request.find("ReportBasis"), std::string::npos) << request;

    requests_->clear();
    model_->choices.refFrom = "P";
    model_->choices.refTo = "Q";
    Retrieve("Payroll Detail Report", FilterOption::RefNo);
    EXPECT_TRUE(Sent("PayrollDetailReportQueryRq").empty());
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
}

// "A" to "M" takes "m" but not "Martin" (after "M"); "get all" leaves the
// range open above, so "Zygmunt" comes in.
TEST_F(BankingExportTest, PayrollRangeBoundsAndGetAll) {
    AddEmployees({{"8000E360-1698938100", "m"}, {"8000E361-1698938100", "Martin"},
                  {"8000E362-1698938100", "Zygmunt"}});
    Open({});
    model_->choices.refFrom = "A";
    model_->choices.refTo = "M";
    ASSERT_EQ(Retrieve("Payroll Detail Report", FilterOption::RefNo), RetrievalOutcome::Completed);
    const std::string ranged = Element("ReportEntityFilter");
    EXPECT_NE(ranged.find("<FullName>m</FullName>"), std::string::npos) << ranged;
    EXPECT_NE(ranged.find("<FullName>Jane Doe</FullName>"), std::string::npos) << ranged;
    EXPECT_EQ(ranged.find("Martin"), std::string::npos) << ranged;
    EXPECT_EQ(ranged.find("Zygmunt"), std::string::npos) << ranged;
    EXPECT_EQ(ranged.find("Zola"), std::string::npos) << ranged;

    requests_->clear();
    model_->choices.refFrom.clear();
    model_->choices.refTo.clear();
    ASSERT_EQ(Retrieve("Payroll Detail Report", FilterOption::RefNo), RetrievalOutcome::Completed);
    EXPECT_NE(Element("ReportEntityFilter").find("<FullName>Zygmunt</FullName>"), std::string::npos);
}

// The range upper-cases as the lists do: "é".."ézzz" takes "Émile". A
// refused employee query fails the retrieval with the refusal, and no
// report is asked for.
TEST_F(BankingExportTest, PayrollRangeUpperCasesAsTheListsAndAFailedEmployeeQueryFails) {
    AddEmployees({{"8000E363-1698938100", "\xC3\x89mile"}});
    Open({});
    model_->choices.refFrom = "\xC3\xA9";
    model_->choices.refTo = "\xC3\xA9zzz";
    ASSERT_EQ(Retrieve("Payroll Detail Report", FilterOption::RefNo), RetrievalOutcome::Completed);
    EXPECT_EQ(Element("ReportEntityFilter"),
              "<ReportEntityFilter><FullName>&#201;mile</FullName><FullName>&#201;mile Zola</FullName>");

    Watch("EmployeeQueryRq");
    Open({});
    requests_->clear();
    ui_.boxes.clear();
    model_->choices.refFrom = "A";
    model_->choices.refTo = "K";
    EXPECT_EQ(Retrieve("Payroll Detail Report", FilterOption::RefNo), RetrievalOutcome::Failed);
    EXPECT_TRUE(Sent("PayrollDetailReportQueryRq").empty());
    const std::string text = BoxText("Error in frmMain: Function GetPayrollDetail");
    EXPECT_NE(text.find("This feature is not enabled"), std::string::npos) << text;
    EXPECT_NE(text.find("(Error #3250)"), std::string::npos) << text;
    for (const MessageBox& shown : ui_.boxes) EXPECT_EQ(shown.text.find("No matching records"), std::string::npos);
}

// With account numbers the looked-up accounts and every row's "Split"
// become numbers where the account has one.
TEST_F(BankingExportTest, PayrollAccountsByNumber) {
    UseAccountNumbers();
    Open({});
    ASSERT_EQ(Retrieve("Payroll Detail Report", FilterOption::Date), RetrievalOutcome::Completed);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(Cells(rows[0].begin() + 4, rows[0].begin() + 10),
              (Cells{"Salary", "", "1000", "3200.00", "6000", ""}));
    EXPECT_EQ(Cells(rows[1].begin() + 4, rows[1].begin() + 10),
              (Cells{"Federal Withholding", "3200.00", "1000", "-412.00", "", "Payroll Liabilities"}));
    EXPECT_EQ(rows[5][6], "1000");
}

}  // namespace
}  // namespace tessaly
