// The bill, "Orrinth Bill", item receipt and vendor credit exports end to
// end against the sandbox host: the unattended file of each type read back
// as RFC 4180 text equals the company's records as the host answers them,
// with lines and without; the cells of each reader, the expense and item
// lines side by side; the queries sent; the deleted bills; a refused query
// and a session below qbXML 2.0 fail the retrieval in the reader's box.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>

#include "exporter/readers/testing/FormExportTest.h"

namespace tessaly {
namespace {

using testing::Table;

const std::string kSupply = "Zoë & \"Sons\" <Supply>";
const Cells kSupplyAddress = {"1 Rue Haute", "", "", "", "Lyon", "", "69001", "France"};

const SessionInfo kUs{"13.0", 13.0, "US", "QuickBooks Pro"};

class PurchaseExportTest : public FormExportTest {
protected:
    // Bill B-102 as an answer may hold it: without its line.
    void HoldABillWithoutLines() {
        ReplaceInCompany("      <ExpenseLineRet>\n        <TxnLineID>347-1698938101</TxnLineID>\n"
                         "        <AccountRef><ListID>800000A3-1698938100</ListID><FullName>Other Expenses</FullName>"
                         "</AccountRef>\n        <Amount>75.00</Amount>\n      </ExpenseLineRet>\n",
                         "");
    }
    // The card payment V-1045 still naming a bill the company no longer
    // holds, "B-GONE", for nothing.
    void HoldAPaymentOfAGoneBill() {
        ReplaceInCompany("        <Amount>60.00</Amount>\n      </AppliedToTxnRet>\n    </BillPaymentCreditCardRet>",
                         "        <Amount>60.00</Amount>\n      </AppliedToTxnRet>\n      <AppliedToTxnRet>\n"
                         "        <TxnID>351-1698938100</TxnID>\n        <TxnType>Bill</TxnType>\n"
                         "        <TxnDate>2024-02-20</TxnDate>\n        <RefNumber>B-GONE</RefNumber>\n"
                         "        <BalanceRemaining>0.00</BalanceRemaining>\n        <Amount>0.00</Amount>\n"
                         "      </AppliedToTxnRet>\n    </BillPaymentCreditCardRet>");
    }

    static std::vector<Cells> RowsOf(const ExportGrid& grid, std::string_view ref) {
        std::vector<Cells> rows;
        const auto column = grid.FindColumn("RefNumber");
        for (std::size_t r = 1; r < grid.RowCount(); ++r) {
            if (grid.Cell(r, *column) == ref) rows.push_back(grid.Rows()[r]);
        }
        return rows;
    }
    using WatchedExportTest::RowsOf;

    // The host's company file offers no qbXML version after `last`.
    void SpeakAtMost(std::string_view last) {
        std::string company = platform::ReadFileBytes(Company());
        const std::string open = "<SupportedQBXMLVersion>", close = "</SupportedQBXMLVersion>";
        std::string kept;
        std::size_t at = 0;
        for (std::size_t found = company.find(open); found != std::string::npos; found = company.find(open, at)) {
            const std::size_t end = company.find(close, found) + close.size();
            const std::string version = company.substr(found + open.size(), end - close.size() - found - open.size());
            kept += company.substr(at, found - at);
            if (std::stod(version) <= std::stod(std::string(last))) kept += company.substr(found, end - found);
            at = end;
        }
        kept += company.substr(at);
        platform::WriteFileAtomically(Company(), kept);
    }
};

// Each type, lines shown and suppressed: line 1 is the layout's titles and
// the rows are the company's records in the host's order, the expense and
// item lines side by side; the hostile vendor and memo stay one cell.
TEST_F(PurchaseExportTest, EachUnattendedExportReadsBackAsTheCompanyFile) {
    for (const ExportForm& form : FormsOf(FormSide::Purchases)) {
        if (form.lines != FormLines::Own) ExpectUnattendedExportReadsBack(form);
    }
    ExportUnattended("Bill", true);
    EXPECT_EQ(Titles(), (Cells{"TxnId", "Terms", "RefNumber", "TxnDate", "Vendor", "Address Line 1", "Address Line2",
                               "Address Line3", "Address Line4", "Address City", "Address State",
                               "Address Postal Code", "Address Country", "Amount", "Open Amount", "Memo",
                               "AP Account", "Due Date"}));
}

// Since Last Export queries by the modified date whatever "Use Date
// Modified" says, up to now, with the paid status chosen; only the bills
// take a paid status.
TEST_F(PurchaseExportTest, SinceLastExportQueriesByTheModifiedDateAndThePaidStatus) {
    Open({});
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 6, 30, 17, 45, 0}; });
    for (const ExportForm& kind : FormsOf(FormSide::Purchases)) {
        if (kind.lines != FormLines::ExpenseAndItem) continue;
        SCOPED_TRACE(kind.exportType);
        ASSERT_TRUE(model_->choices.SelectExportTypeNamed(kind.exportType));
        ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
        model_->ChooseFilter(FilterOption::SinceLastExport);
        model_->SetSuppress(false);
        model_->choices.useDateModified = false;
        model_->choices.lastExportText = "2024-03-01T09:30:00";
        requests_->clear();
        model_->RetrieveData();
        const auto queries = RequestsWith("<" + std::string(kind.query) + ">");
        ASSERT_EQ(queries.size(), 1u);
        const std::string filter =
            "<ModifiedDateRangeFilter><FromModifiedDate>2024-03-01T09:30:00</FromModifiedDate><ToModifiedDate>"
            "2024-06-30T17:45:00</ToModifiedDate></ModifiedDateRangeFilter>";
        const std::string paid = kind.exportType == "Bill" ? "<PaidStatus>PaidOnly</PaidStatus>" : "";
        EXPECT_NE(queries[0].find(filter + paid + "<IncludeLineItems>true</IncludeLineItems>"), std::string::npos)
            << queries[0];
    }
    // A paid status the driver never sets ("paid") asks for every bill.
    RunOptions options = model_->options;
    options.PaidStatusFilter = "paid";
    requests_->clear();
    ReadDirect("Bill", "GetBills", kUs, false, options, LookupTables{});
    const auto queries = RequestsWith("<BillQueryRq><TxnDateRangeFilter>");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].find("PaidStatus"), std::string::npos) << queries[0];
}

TEST_F(PurchaseExportTest, BillCellsAccountsAndLinesSideBySide) {
    HoldABillWithoutLines();
    Open({});
    ASSERT_EQ(RetrieveAll("Bill"), RetrievalOutcome::Completed);
    RunOptions options = model_->options;
    options.UseAccountNumbers = true;
    LookupTables lookups;
    lookups.accounts.AddRow({"Accounts Payable", "2000"});
    lookups.accounts.AddRow({"Other Expenses", "6100"});

    const auto whole = ReadDirect("Bill", "GetBills", kUs, true, options, lookups);
    const auto b100 = RowsOf(whole->grid, "B-100");
    ASSERT_EQ(b100.size(), 1u);
    EXPECT_EQ(b100[0], (Cells{"320-1698938100", "Net 30", "B-100", "3/5/2024", kSupply} + kSupplyAddress +
                        Cells{"1250.5", "0", kHostileMemo, "2000", "4/4/2024"}));
    EXPECT_EQ(RowsOf(whole->grid, "B-102").size(), 1u) << "a bill without lines, suppressed: its row";

    // An account the table does not hold (the name compared exactly), or
    // one without a number, keeps its full name.
    for (const Cells& account : {Cells{"accounts payable", "2000"}, Cells{"Accounts Payable", ""}}) {
        LookupTables other;
        other.accounts.AddRow(account);
        const auto run = ReadDirect("Bill", "GetBills", kUs, true, options, other);
        EXPECT_EQ(RowsOf(run->grid, "B-100")[0][16], "Accounts Payable") << account[0];
    }

    // One expense and three item lines: three rows, the item cells from
    // column 24, rows 2 and 3 with six empty expense cells.
    const auto lines = ReadDirect("Bill", "GetBills", kUs, false, options, lookups);
    const auto rows = RowsOf(lines->grid, "B-100");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 32u);
    EXPECT_EQ(Slice(rows[0], 17, 7), (Cells{"4/4/2024", "6100", "1000", "Studio rent, \"March\"",
                                            "Zoë & \"Sons\" <Ltd>", "1", "Admin"}));
    EXPECT_EQ(Slice(rows[0], 24, 8), (Cells{"Widget", "Steel widget, \"large\"", "2", "100", "200",
                                            "Zoë & \"Sons\" <Ltd>", "2", "Admin"}));
    // No quantity is empty, no billable status 0, a cost of 0.00001 as it stands.
    EXPECT_EQ(Slice(rows[1], 18, 14),
              (Blanks(6) + Cells{"Brochure", "Brochure print", "", "0.00001", "50.5", "", "0", ""}));
    EXPECT_EQ(Slice(rows[2], 18, 7), Blanks(6) + Cells{"Delivery"});
    EXPECT_EQ(Slice(rows[2], 0, 18), Slice(rows[0], 0, 18));
    EXPECT_TRUE(RowsOf(lines->grid, "B-102").empty()) << "a bill without lines: no row";
    // Two expense and two item lines: two rows, both halves filled.
    const auto pairs = RowsOf(lines->grid, "B-101");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ((Cells{pairs[1][20], pairs[1][24]}), (Cells{"Parking", "Brochure"}));

    // A company outside the US reached by its country (7.0, "CA"): the
    // non-US reader, a tax code column after each line part holding the
    // line's sales tax code; the item cells from column 25. (The host is a
    // US company, whose bill lines carry no sales tax code.)
    const SessionInfo canada{"7.0", 7.0, "CA", "QuickBooks Pro"};
    const auto foreign = ReadDirect("Bill", "GetBills_NON_US", canada, false, options, lookups);
    EXPECT_TRUE(foreign->ui.boxes.empty());
    const auto taxed = RowsOf(foreign->grid, "B-101");
    ASSERT_EQ(taxed.size(), 2u);
    ASSERT_EQ(taxed[0].size(), 34u);
    EXPECT_EQ(foreign->grid.Title(24), "TxnExpLine Sales Tax Code");
    EXPECT_EQ((Cells{taxed[0][24], taxed[0][25], taxed[0][33]}), (Cells{"", "Widget", ""}));
    EXPECT_EQ((Cells{taxed[1][24], taxed[1][33]}), (Cells{"", ""}));
    EXPECT_EQ(Slice(RowsOf(foreign->grid, "B-100")[1], 18, 8), Blanks(7) + Cells{"Brochure"});
}

// The US reader writes the bill's own currency, the non-US one the
// vendor's from the vendor table (empty for a vendor not there).
TEST_F(PurchaseExportTest, BillCurrencyByEdition) {
    Open({});
    ASSERT_EQ(RetrieveAll("Bill"), RetrievalOutcome::Completed);
    RunOptions options = model_->options;
    options.MultiCurrencyOn = true;
    LookupTables lookups;
    lookups.vendors.AddRow({kSupply, "Euro", ""});
    const SessionInfo canada{"7.0", 7.0, "CA", "QuickBooks Pro"};
    const auto foreign = ReadDirect("Bill", "GetBills_NON_US", canada, true, options, lookups);
    const auto row = RowsOf(foreign->grid, "B-100");
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(row[0].size(), 20u);
    EXPECT_EQ(foreign->grid.Title(18), "Currency");
    EXPECT_EQ(row[0][18], "Euro");
    EXPECT_EQ(RowsOf(foreign->grid, "H-2231")[0][18], "") << "a vendor not in the table";
    const auto us = ReadDirect("Bill", "GetBills", kUs, true, options, lookups);
    EXPECT_EQ(RowsOf(us->grid, "B-100")[0][18], "") << "the bill's own currency (none)";
}

// Below qbXML 2.0 the first bill's payables account ends both readers in
// the box of "GetBills"; the retrieval fails and an unattended run writes
// no file.
TEST_F(PurchaseExportTest, BelowQbxml2TheBillReadersFailInTheirBox) {
    SpeakAtMost("1.1");
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Bill"), RetrievalOutcome::Failed);
    const auto failed = [](const std::vector<MessageBox>& boxes) {
        for (const MessageBox& box : boxes) {
            if (box.title != "Error in frmMain: Function GetBills") continue;
            return box.text.find("The version of QuickBooks you are running does not support this feature.") !=
                       std::string::npos &&
                   box.text.find("(Error #-2147220499)") != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(failed(ui_.boxes));
    const SessionInfo uk{"UK1.1", 1.1, "UK", "QuickBooks Pro"};
    const auto foreign = ReadDirect("Bill", "GetBills_NON_US", uk, true, model_->options, LookupTables{});
    EXPECT_TRUE(failed(foreign->ui.boxes));
    EXPECT_EQ(foreign->grid.RowCount(), 1u);
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();

    ExpectUnattendedExportFails("Bill");
}

// "Orrinth Bill": the pickers' range by the modified date to the end of the
// To date, every bill paid or not, "TimeModified" appended, no due date,
// and a row for each bill deleted within the range.
TEST_F(PurchaseExportTest, OrrinthBillsByModifiedDateAndTheDeletedBills) {
    Open({"/ORRINTH BILL"});
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Orrinth Bill"));
    ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
    for (const FilterOption mode : {FilterOption::Date, FilterOption::SinceLastExport}) {
        SCOPED_TRACE(mode == FilterOption::Date ? "Date" : "Since Last Export");
        model_->ChooseFilter(mode);
        model_->SetSuppress(false);
        model_->choices.useDateModified = false;
        model_->choices.lastExportText = "2020-01-01T00:00:00";
        model_->choices.dateFrom = {2024, 3, 1};
        model_->choices.dateTo = {2024, 3, 31};
        requests_->clear();
        ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
        const auto queries = RequestsWith("<BillQueryRq>");
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_NE(queries[0].find("<FromModifiedDate>2024-03-01T00:00:00</FromModifiedDate><ToModifiedDate>"
                                  "2024-03-31T23:59:59</ToModifiedDate>"),
                  std::string::npos)
            << queries[0];
        EXPECT_EQ(queries[0].find("PaidStatus"), std::string::npos);
        const auto deletedQueries = RequestsWith("<TxnDeletedQueryRq>");
        ASSERT_EQ(deletedQueries.size(), 1u);
        EXPECT_NE(deletedQueries[0].find("<ListDeletedQueryRq>"), std::string::npos);

        ASSERT_EQ(model_->grid.ColumnCount(), 33u);
        EXPECT_EQ(model_->grid.Title(32), "TimeModified");
        const auto modified = RowsOf("B-100");
        ASSERT_EQ(modified.size(), 3u);
        EXPECT_EQ(modified[0][17], "") << "no due date";
        EXPECT_EQ(modified[0][32], "3/31/2024 6:00:00 PM");
        EXPECT_TRUE(RowsOf("B-101").empty()) << "modified the next day";
        const auto deleted = RowsOf("B-90");
        ASSERT_EQ(deleted.size(), 1u);
        EXPECT_EQ(deleted[0], (Cells{"326-1698938100", "DELETED", "B-90"} + Cells(29, "DELETED") +
                               Cells{"3/31/2024 11:00:00 PM"}));
        EXPECT_TRUE(RowsOf("B-91").empty()) << "deleted the next day";
        EXPECT_TRUE(RowsOf("5090").empty()) << "a deleted check";
    }
    // Ref No: the bills of the range, and still the deleted bills of the pickers'.
    ASSERT_EQ(RetrieveAll("Orrinth Bill", true), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 19u);
    EXPECT_EQ(RowsOf("B-101").size(), 1u);
    const auto deleted = RowsOf("B-90");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].size(), 19u);
    EXPECT_EQ(deleted[0][18], "3/31/2024 11:00:00 PM");
}

// Suppressed: a receipt's and a credit's one row, the vendor's address;
// with lines the expense and item lines side by side.
TEST_F(PurchaseExportTest, ReceiptAndCreditCells) {
    Open({});
    ASSERT_EQ(RetrieveAll("Item Receipt", true), RetrievalOutcome::Completed);
    const auto receipt = RowsOf("R-7");
    ASSERT_EQ(receipt.size(), 1u);
    EXPECT_EQ(receipt[0], (Cells{"323-1698938100", "R-7", "3/6/2024", kSupply} + kSupplyAddress +
                           Cells{kHostileMemo, "Accounts Payable"}));
    ASSERT_EQ(RetrieveAll("Item Receipt"), RetrievalOutcome::Completed);
    const auto lines = RowsOf("R-7");
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[2].size(), 28u);
    EXPECT_EQ(Slice(lines[1], 14, 8), (Cells{"Other Expenses", "10", "Handling", "", "0", "", "Brochure",
                                             "Brochure print"}));
    EXPECT_EQ(Slice(lines[2], 14, 9), (Blanks(6) + Cells{"Delivery", "Delivery charge", "1"}));

    requests_->clear();
    ASSERT_EQ(RetrieveAll("Vendor Credit", true), RetrievalOutcome::Completed);
    const auto credit = RowsOf("CR-3");
    ASSERT_EQ(credit.size(), 1u);
    EXPECT_EQ(credit[0], (Cells{"324-1698938100", "CR-3", "3/7/2024", kSupply} + kSupplyAddress +
                          Cells{"100", "100", kHostileMemo, "Accounts Payable"}));
    EXPECT_EQ(Slice(RowsOf("CR-4")[0], 12, 2), (Cells{"12.5", "12.5"}));
    // Two credits of one vendor: one vendor query.
    std::size_t supplyQueries = 0;
    for (const std::string& request : RequestsWith("<VendorQueryRq")) {
        if (request.find("&lt;Supply&gt;") != std::string::npos) ++supplyQueries;
    }
    EXPECT_EQ(supplyQueries, 1u);
    ASSERT_EQ(RetrieveAll("Vendor Credit"), RetrievalOutcome::Completed);
    const auto creditLines = RowsOf("CR-3");
    ASSERT_EQ(creditLines.size(), 2u);
    EXPECT_EQ(Slice(creditLines[1], 16, 7), Blanks(6) + Cells{"Brochure"});
    EXPECT_EQ(RowsOf("CR-4").size(), 2u);
}

// On "UK3.0" with multicurrency a receipt's one row takes the vendor's
// currency from the vendor table, its line rows the receipt's own; a
// credit always its own.
TEST_F(PurchaseExportTest, ReceiptAndCreditCurrencies) {
    Open({});
    ASSERT_EQ(RetrieveAll("Item Receipt"), RetrievalOutcome::Completed);
    RunOptions options = model_->options;
    options.MultiCurrencyOn = true;
    LookupTables lookups;
    lookups.vendors.AddRow({kSupply, "Euro", ""});
    const SessionInfo uk{"UK3.0", 3.0, "UK", "QuickBooks Pro"};
    const auto whole = ReadDirect("Item Receipt", "GetItemReceipts", uk, true, options, lookups);
    const auto row = RowsOf(whole->grid, "R-7");
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(row[0].size(), 16u);
    EXPECT_EQ(Slice(row[0], 14, 2), (Cells{"Euro", "0"}));
    const auto lines = ReadDirect("Item Receipt", "GetItemReceipts", uk, false, options, lookups);
    for (const Cells& line : RowsOf(lines->grid, "R-7")) EXPECT_EQ(line[28], "");
    const auto credits = ReadDirect("Vendor Credit", "GetVendorCredits", uk, true, options, lookups);
    EXPECT_EQ(RowsOf(credits->grid, "CR-3")[0][16], "");
}

// A vendor the company cannot resolve: its address cells empty, every row
// written, then the reader's box, and the retrieval fails. A refused vendor
// lookup says so with QuickBooks' refusal, not as a vendor the list lacks;
// a vendor the list lacks says that.
TEST_F(PurchaseExportTest, AnUnresolvableVendorLeavesTheAddressEmptyAndFailsAfterTheRows) {
    Watch("VendorQueryRq");
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Vendor Credit", true), RetrievalOutcome::Failed);
    const auto credit = RowsOf("CR-3");
    ASSERT_EQ(credit.size(), 1u);
    EXPECT_EQ(Slice(credit[0], 4, 8), Blanks(8));
    EXPECT_EQ(credit[0][12], "100");
    EXPECT_EQ(RowsOf("CR-4").size(), 1u);
    ASSERT_FALSE(ui_.boxes.empty());
    const std::string refused = BoxText("Error in frmMain: Function GetVendorCredits");
    EXPECT_NE(refused.find("(Error #3250)"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("is not in the company's vendor list"), std::string::npos) << refused;
    // The same where the form resolves its vendor itself.
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Bill", true), RetrievalOutcome::Failed);
    EXPECT_GT(model_->grid.DataRowCount(), 0u) << "the rows stand";
    const std::string bills = BoxText("Error in frmMain: Function GetBills");
    EXPECT_NE(bills.find("(Error #3250)"), std::string::npos) << bills;

    // QuickBooks holds no such vendor.
    Watch("VendorQueryRq", kObjectNotFound);
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Vendor Credit", true), RetrievalOutcome::Failed);
    EXPECT_EQ(RowsOf("CR-4").size(), 1u) << "the rows stand";
    const std::string missing = BoxText("Error in frmMain: Function GetVendorCredits");
    EXPECT_NE(missing.find("is not in the company's vendor list"), std::string::npos) << missing;
}

// Bill payments: the check payments, then the card payments, as the host
// answers each kind; a row per entry a payment is applied to.
TEST_F(PurchaseExportTest, BillPaymentsReadBackChecksFirstAsTheCompanyFile) {
    Table expected[2];  // with lines, suppressed
    for (const std::string kind : {"BillPaymentCheck", "BillPaymentCreditCard"}) {
        const std::string response =
            AskSandbox("<" + kind + "QueryRq><IncludeLineItems>true</IncludeLineItems></" + kind + "QueryRq>");
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        for (const pugi::xpath_node found : document.select_nodes(("//" + kind + "Ret").c_str())) {
            const pugi::xml_node payment = found.node();
            const Cells head = {payment.child_value("TxnID"), payment.child("PayeeEntityRef").child_value("FullName"),
                                payment.child_value("RefNumber"), payment.child_value("Memo")};
            expected[1].push_back(head);
            for (const pugi::xml_node applied : payment.children("AppliedToTxnRet")) {
                expected[0].push_back(head + Cells{applied.child_value("RefNumber")});
            }
        }
    }
    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "with lines");
        const Table table = ExportUnattended("Bill Payment", suppress);
        const Table& records = expected[suppress ? 1 : 0];
        ASSERT_EQ(table.size(), records.size() + 1);
        EXPECT_EQ(table[0], Titles());
        for (std::size_t r = 0; r < records.size(); ++r) {
            const Cells& row = table[r + 1];
            ASSERT_EQ(row.size(), suppress ? 10u : 16u);
            Cells read = {row[0], row[6], row[4], row[9]};
            if (!suppress) read.push_back(row[11]);
            EXPECT_EQ(read, records[r]) << "row " << r + 1;
        }
    }
    EXPECT_EQ(Titles(), (Cells{"TxnID", "AP Account", "Bank Account", "Credit Card Account", "RefNumber", "TxnDate",
                               "Payee", "Payment Method", "Payment Amount", "Memo"}));
}

TEST_F(PurchaseExportTest, BillPaymentCellsQueriesAndAccountNumbers) {
    UseAccountNumbers();
    HoldAPaymentOfAGoneBill();
    Open({});
    ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
    ASSERT_EQ(RetrieveAll("Bill Payment"), RetrievalOutcome::Completed);
    // Checks, then cards: one query of each kind, in that order, no paid status.
    std::vector<std::string> kinds;
    for (const std::string& request : *requests_) {
        for (const std::string_view kind : {"<BillPaymentCheckQueryRq", "<BillPaymentCreditCardQueryRq"}) {
            if (request.find(kind) == std::string::npos) continue;
            kinds.emplace_back(kind);
            EXPECT_EQ(request.find("PaidStatus"), std::string::npos) << request;
        }
    }
    EXPECT_EQ(kinds, (Cells{"<BillPaymentCheckQueryRq", "<BillPaymentCreditCardQueryRq"}));
    // Applied to three bills: three rows; the accounts by number where the
    // table holds one (the account table is loaded for bill payments too).
    const auto rows = RowsOf("1044");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Slice(rows[0], 0, 10), (Cells{"348-1698938100", "Accounts Payable", "1000", "", "1044", "3/8/2024",
                                            kSupply, "Check", "1400", "Paid in full"}));
    EXPECT_EQ(Slice(rows[0], 10, 6), (Cells{"3/5/2024", "B-100", "1225", "0", "Other Income", "25.5"}));
    EXPECT_EQ(Slice(rows[1], 10, 6), (Cells{"3/20/2024", "B-101", "100", "160", "", "0"}));
    EXPECT_EQ(Slice(rows[2], 0, 10), Slice(rows[0], 0, 10));
    const auto card = RowsOf("V-1045");
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(Slice(card[0], 2, 2), (Cells{"", "Visa Card"}));
    EXPECT_EQ(card[0][7], "Credit Card");
    std::size_t lastCheck = 0, firstCard = 0;
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
        if (model_->grid.Cell(r, 7) == "Check") lastCheck = r;
        if (model_->grid.Cell(r, 7) == "Credit Card" && firstCard == 0) firstCard = r;
    }
    EXPECT_LT(lastCheck, firstCard) << "the card payment of 3/2 after the checks";
    EXPECT_TRUE(RowsOf("1046").empty()) << "applied to nothing: no row";

    ASSERT_EQ(RetrieveAll("Bill Payment", true), RetrievalOutcome::Completed);
    ASSERT_EQ(model_->grid.ColumnCount(), 10u);
    const auto whole = RowsOf("1046");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0][9], kHostileMemo);
    EXPECT_EQ(RowsOf("1044").size(), 1u);
}

// "BILLPAY_USE_BILLMEMO": an entry's row holds its bill's memo (empty when
// the bill's is), the payment's where no bill comes back; one bill query
// per entry. Suppressed, the payment's memo.
TEST_F(PurchaseExportTest, BillPaymentRowsTakeTheBillsMemoUnderTheSwitch) {
    HoldAPaymentOfAGoneBill();
    Open({"/BILLPAY_USE_BILLMEMO"});
    ASSERT_EQ(RetrieveAll("Bill Payment"), RetrievalOutcome::Completed);
    std::vector<Cells> memos;
    for (const Cells& row : RowsOf("1044")) memos.push_back({row[11], row[9]});
    for (const Cells& row : RowsOf("V-1045")) memos.push_back({row[11], row[9]});
    EXPECT_EQ(memos, (std::vector<Cells>{{"B-100", kHostileMemo},
                                         {"B-101", "Second March bill"},
                                         {"B-102", ""},
                                         {"B-101", "Second March bill"},
                                         {"B-GONE", "Card part"}}));
    EXPECT_EQ(RequestsWith("<BillQueryRq><TxnID>").size(), model_->grid.DataRowCount());
    ASSERT_EQ(RetrieveAll("Bill Payment", true), RetrievalOutcome::Completed);
    EXPECT_EQ(RowsOf("1044")[0][9], "Paid in full");
}

// Under "BILLPAY_USE_BILLMEMO" only "object not found" means no bill: a
// refused bill lookup fails the retrieval with the refusal, and no row
// takes the payment's memo in the bill's place unannounced.
TEST_F(PurchaseExportTest, ARefusedBillLookupFailsTheBillPayments) {
    Watch("BillQueryRq");
    Open({"/BILLPAY_USE_BILLMEMO"});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Bill Payment"), RetrievalOutcome::Failed);
    const std::string text = BoxText("Error in frmMain: Function GetBillPayments");
    EXPECT_NE(text.find("This feature is not enabled"), std::string::npos) << text;
    EXPECT_NE(text.find("(Error #3250)"), std::string::npos) << text;
    EXPECT_EQ(model_->grid.DataRowCount(), 0u) << "the first entry's lookup ends the reader";
}

// With multicurrency the "Orrinth Bill" rows leave both currency cells
// empty, as the reader reads neither; the deleted bills' rows say
// "DELETED" there as in every other cell.
TEST_F(PurchaseExportTest, OrrinthBillsLeaveTheCurrencyCellsEmptyWithMultiCurrency) {
    std::string text = platform::ReadFileBytes(Company());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<IsMultiCurrencyOn>false</IsMultiCurrencyOn>",
                                                                      "<IsMultiCurrencyOn>true</IsMultiCurrencyOn>"},
                                  {"<RefNumber>B-100</RefNumber>",
                                   "<RefNumber>B-100</RefNumber><CurrencyRef><FullName>Euro</FullName></CurrencyRef>"
                                   "<ExchangeRate>1.0823</ExchangeRate>"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    platform::WriteFileAtomically(Company(), text);
    for (const bool suppress : {true, false}) {
        SCOPED_TRACE(suppress ? "suppressed" : "lines shown");
        const Table table = ExportUnattended("Orrinth Bill", suppress, {"/ORRINTH BILL", "/FILTER=DATE",
                                                                        "/RANGEFROM=2024-01-01", "/RANGETO=2024-12-31"});
        ASSERT_GE(table.size(), 2u);
        const auto currency = std::find(table[0].begin(), table[0].end(), "Currency") - table[0].begin();
        ASSERT_LT(currency + 1, static_cast<std::ptrdiff_t>(table[0].size()));
        EXPECT_EQ(table[0][currency + 1], "Exchange Rate");
        bool exchanged = false;
        for (std::size_t r = 1; r < table.size(); ++r) {
            if (table[r][1] == "DELETED") continue;
            exchanged = exchanged || table[r][2] == "B-100";
            EXPECT_EQ(table[r][currency], "") << table[r][2];
            EXPECT_EQ(table[r][currency + 1], "") << table[r][2];
        }
        EXPECT_TRUE(exchanged) << "the bill with an exchange rate is among the rows";
    }
}

// Purchase orders: a row per item line (a group line one row of its own
// without "SHOW_GROUP"), as the host answers them.
TEST_F(PurchaseExportTest, PurchaseOrdersReadBackAsTheCompanyFile) {
    const std::string response =
        AskSandbox("<PurchaseOrderQueryRq><IncludeLineItems>true</IncludeLineItems></PurchaseOrderQueryRq>");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
    Table expected[2];  // with lines, suppressed
    for (const pugi::xpath_node found : document.select_nodes("//PurchaseOrderRet")) {
        const pugi::xml_node order = found.node();
        const Cells head = {order.child_value("TxnID"), order.child("VendorRef").child_value("FullName"),
                            order.child_value("RefNumber"), order.child_value("Memo")};
        expected[1].push_back(head);
        for (const pugi::xml_node line : order.children()) {
            const std::string_view name = line.name();
            if (name == "PurchaseOrderLineRet") expected[0].push_back(head + Cells{line.child("ItemRef").child_value("FullName")});
            if (name == "PurchaseOrderLineGroupRet") {
                expected[0].push_back(head + Cells{line.child("ItemGroupRef").child_value("FullName")});
            }
        }
    }
    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "with lines");
        const Table table = ExportUnattended("Purchase Order", suppress);
        const Cells titles = Titles();
        EXPECT_EQ(table[0], titles);
        const auto at = [&](std::string_view title) {
            return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
        };
        const Table& records = expected[suppress ? 1 : 0];
        ASSERT_EQ(table.size(), records.size() + 1);
        for (std::size_t r = 0; r < records.size(); ++r) {
            const Cells& row = table[r + 1];
            ASSERT_EQ(row.size(), titles.size());
            Cells read = {row[at("TxnId")], row[at("Vendor")], row[at("RefNumber")], row[at("Memo")]};
            if (!suppress) read.push_back(row[at("TxnLine Item")]);
            EXPECT_EQ(read, records[r]) << "row " << r + 1;
        }
    }
}

TEST_F(PurchaseExportTest, PurchaseOrderCellsGroupMembersAndQuery) {
    Open({"/SHOW_GROUP"});
    ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
    ASSERT_EQ(RetrieveAll("Purchase Order"), RetrievalOutcome::Completed);
    const auto queries = RequestsWith("<PurchaseOrderQueryRq>");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].find("PaidStatus"), std::string::npos);
    EXPECT_EQ(queries[0].find("EntityFilter"), std::string::npos);
    EXPECT_EQ(queries[0].find("<OwnerID>") != std::string::npos, model_->options.CustomFieldsEnabled);
    // The group's two members in its place, the lines around it in order.
    const auto rows = RowsOf("PO-90");
    ASSERT_EQ(rows.size(), 4u);
    Cells items, closed;
    for (const Cells& row : rows) {
        items.push_back(CellOf(row, "TxnLine Item"));
        closed.push_back(CellOf(row, "TxnLine Is Manually Closed"));
    }
    EXPECT_EQ(items, (Cells{"Widget", "Widget", "Brochure", "Brochure"}));
    EXPECT_EQ(closed, (Cells{"-1", "0", "0", "0"}));
    const std::size_t due = *model_->grid.FindColumn("Due Date");
    EXPECT_EQ(Slice(rows[0], due, 6), (Cells{"", "", "Origin", "False", "True", "False"}));
    EXPECT_EQ(CellOf(rows[0], "TxnLine Service Date"), "");
    EXPECT_EQ(CellOf(rows[0], "TxnLine Is Taxable"), "") << "no sales tax code";
    EXPECT_EQ(CellOf(rows[0], "Ship To Line1"), "Dock 4");
    EXPECT_EQ(CellOf(rows[0], "Vendor Address Line 1"), "1 Rue Haute");
    EXPECT_EQ(CellOf(rows[0], "Memo"), kHostileMemo);
    EXPECT_EQ(CellOf(rows[1], "TxnLine Quantity"), "10");

    // Without "SHOW_GROUP" the group line is one row of its own values.
    model_->options.ShowGroup = false;
    ASSERT_EQ(RetrieveAll("Purchase Order"), RetrievalOutcome::Completed);
    const auto plain = RowsOf("PO-90");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(CellOf(plain[1], "TxnLine Description"), "Widget pair with brochure");
    ASSERT_EQ(RetrieveAll("Purchase Order", true), RetrievalOutcome::Completed);
    EXPECT_EQ(RowsOf("PO-90").size(), 1u);
}

// The ship-to cells are the order's ShipAddress as the host answers it: a
// part it leaves out is empty, and an order without one has none, never
// the company's address (14 Quay Street, Portland).
TEST_F(PurchaseExportTest, ShipToCellsAreTheOrdersShipAddressAlone) {
    Open({});
    ASSERT_EQ(RetrieveAll("Purchase Order", true), RetrievalOutcome::Completed);
    const std::size_t shipTo = *model_->grid.FindColumn("Ship To Line1");
    const auto partial = RowsOf("PO-90");
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(Slice(partial[0], shipTo, 8), (Cells{"Dock 4", "", "", "", "Eugene", "", "", ""}));
    const auto none = RowsOf("PO-77");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(Slice(none[0], shipTo, 8), Blanks(8));
}

// qbXML 7.0 with units, one "Vendor" and two "Item" custom fields,
// multicurrency and the template: 60 cells a line row. The order's field
// under "Vendor", the line's (or member's) under "Item"; a field the line
// leaves blank is an empty cell and the next keeps its column. Custom
// fields are asked for exactly while the program shows them.
TEST_F(PurchaseExportTest, PurchaseOrderCustomFieldsAndOptionalColumns) {
    // The company defines a second item field, "Bin", after "Shelf" (of
    // vendors and items), and two lines of PO-90 carry a bin: its first
    // line, whose shelf is blank, and its group's first member.
    std::string company = platform::ReadFileBytes(Company());
    company.insert(company.find("</DataExtDefs>"),
                   "<DataExtDefRet><OwnerID>0</OwnerID><DataExtID>8</DataExtID><DataExtName>Bin</DataExtName>"
                   "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Item</AssignToObject>"
                   "<DataExtListRequire>false</DataExtListRequire><DataExtTxnRequire>false</DataExtTxnRequire>"
                   "</DataExtDefRet>");
    for (const auto& [line, bin] : {std::pair{"353-1698938100", "B-4"}, std::pair{"355-1698938100", "B-9"}}) {
        const std::size_t end = company.find("</PurchaseOrderLineRet>", company.find(line));
        company.insert(end, std::string("<DataExtRet><OwnerID>0</OwnerID><DataExtName>Bin</DataExtName>"
                                        "<DataExtType>STR255TYPE</DataExtType><DataExtValue>") +
                                bin + "</DataExtValue></DataExtRet>");
    }
    platform::WriteFileAtomically(Company(), company);
    Open({});
    ASSERT_EQ(RetrieveAll("Purchase Order"), RetrievalOutcome::Completed);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const CustomFieldEntry& e : model_->customFields.Entries()) {
        if (e.ownerWord == "Vendor" || e.ownerWord == "Item") fields.emplace_back(e.ownerWord, e.name);
    }
    ASSERT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"Vendor", "Shelf"}, {"Item", "Shelf"}, {"Item", "Bin"}}));
    RunOptions options = model_->options;
    options.CustomFieldsEnabled = true;
    options.UnitsOfMeasureOn = true;
    options.MultiCurrencyOn = true;
    options.ShowTemplate = true;
    options.MultiLocationInventoryOn = false;
    const SessionInfo seven{"7.0", 7.0, "US", "QuickBooks Pro"};
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "SHOW_GROUP" : "groups whole");
        options.ShowGroup = group;
        requests_->clear();
        const auto run = ReadDirect("Purchase Order", "GetPurchaseOrders", seven, false, options, {});
        EXPECT_TRUE(run->ui.boxes.empty()) << run->ui.boxes.front().text;
        const auto queries = RequestsWith("<PurchaseOrderQueryRq");
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_NE(queries[0].find("<OwnerID>0</OwnerID>"), std::string::npos);
        const auto rows = RowsOf(run->grid, "PO-90");
        ASSERT_EQ(rows.size(), group ? 4u : 3u);
        const auto column = [&](std::string_view title) { return *run->grid.FindColumn(title); };
        for (const Cells& row : rows) ASSERT_EQ(row.size(), 60u);
        const std::size_t units = column("Unit of Measure");
        EXPECT_EQ(column("TxnLine Manuf Part Number"), units - 1);
        EXPECT_EQ(Slice(run->grid.Rows()[0], units + 1, 6),
                  (Cells{"Shelf", "Shelf", "Bin", "Currency", "Exchange Rate", "Template Name"}));
        EXPECT_EQ(Slice(rows[0], column("Due Date"), 6),
                  (Cells{"", "", "Origin", "False", "True", "False"}));
        EXPECT_EQ(rows[0][column("TxnLine Service Date")], "");
        EXPECT_EQ(rows[0][column("TxnLine Is Manually Closed")], "-1");
        // The order's Shelf; the line's Shelf blank, its Bin in place.
        EXPECT_EQ(Slice(rows[0], units + 1, 3), (Cells{"S-90", "", "B-4"}));
        if (group) {
            EXPECT_EQ(Slice(rows[1], units + 1, 3), (Cells{"S-90", "A-2", "B-9"})) << "a member's own fields";
            EXPECT_EQ(Slice(rows[2], units + 1, 3), (Cells{"S-90", "", ""}));
        } else {
            EXPECT_EQ(Slice(rows[1], units + 1, 3), (Cells{"S-90", "", ""})) << "the group line carries none";
        }
    }
    options.CustomFieldsEnabled = false;
    requests_->clear();
    const auto plain = ReadDirect("Purchase Order", "GetPurchaseOrders", seven, false, options, {});
    const auto queries = RequestsWith("<PurchaseOrderQueryRq");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].find("<OwnerID>"), std::string::npos) << "no custom fields asked for once they are off";
    const auto rows = RowsOf(plain->grid, "PO-90");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].size(), 57u);
}

// A member that fails (QuickBooks refuses the lookup of its sales tax
// code, which the test writes into the second member of PO-90) ends its
// group in the expander's box: the members before it keep their rows, it
// and the members after it get none, and the order's next line has its row.
TEST_F(PurchaseExportTest, AFailingGroupMemberEndsTheGroupAndTheNextLineGoesOn) {
    std::string company = platform::ReadFileBytes(Company());
    const std::string member = "<TxnLineID>356-1698938100</TxnLineID>";
    const std::size_t amount = company.find("</Amount>", company.find(member)) + std::string("</Amount>").size();
    company.insert(amount, "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>");
    platform::WriteFileAtomically(Company(), company);
    Watch("SalesTaxCodeQueryRq");
    Open({"/SHOW_GROUP"});
    ui_.boxes.clear();
    // The box counts as a failure shown on the way; the rows stay.
    EXPECT_EQ(RetrieveAll("Purchase Order"), RetrievalOutcome::Failed);
    std::vector<MessageBox> groupBoxes;
    for (const MessageBox& box : ui_.boxes) {
        if (box.title == "Error in frmMain: Function PurchaseOrderItemGroup") groupBoxes.push_back(box);
        EXPECT_NE(box.title, "Error in frmMain: Function GetPurchaseOrders");
    }
    ASSERT_EQ(groupBoxes.size(), 1u);
    EXPECT_NE(groupBoxes[0].text.find("(Error #3250)"), std::string::npos) << groupBoxes[0].text;
    const auto rows = RowsOf("PO-90");
    Cells lines;
    for (const Cells& row : rows) lines.push_back(CellOf(row, "TxnLine Item") + " " + CellOf(row, "TxnLine Quantity"));
    EXPECT_EQ(lines, (Cells{"Widget 5", "Widget 10", "Brochure 20"}));
    EXPECT_FALSE(RowsOf("PO-77").empty()) << "the next order is read as well";
}

// Under "SHOW_GROUP" a refused lookup of a group line's item fails the
// reader with the refusal: it is no item the company lacks, and the group
// is not written as an ordinary line unannounced.
TEST_F(PurchaseExportTest, ARefusedGroupItemLookupFailsTheReader) {
    Watch("ItemQueryRq");
    Open({"/SHOW_GROUP"});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Purchase Order"), RetrievalOutcome::Failed);
    const std::string text = BoxText("Error in frmMain: Function GetPurchaseOrders");
    EXPECT_NE(text.find("(Error #3250)"), std::string::npos) << text;
}

TEST_F(PurchaseExportTest, ARefusedQueryFailsTheRetrievalOfEachType) {
    for (const ExportForm& form : FormsOf(FormSide::Purchases)) ExpectARefusedQueryFailsTheRetrieval(form);
}

// Every reader over (mode, multicurrency, edition): each row holds the
// grid's column count, the transaction's id stands first and its vendor
// (or payee) under its title.
TEST_F(PurchaseExportTest, EveryRowFitsItsLayoutInEachModeAndEdition) {
    Open({"/ORRINTH BILL"});
    ASSERT_EQ(RetrieveAll("Bill"), RetrievalOutcome::Completed);
    struct TypeCase {
        std::string_view exportType;
        std::string_view reader;
        SessionInfo edition;
    };
    const SessionInfo canada{"7.0", 7.0, "CA", "QuickBooks Pro"};
    const SessionInfo early{"OZ3.0", 3.0, "OZ", "QuickBooks Pro"};
    const TypeCase kTypes[] = {
        {"Bill", "GetBills", kUs},
        {"Bill", "GetBills_NON_US", canada},
        {"Orrinth Bill", "GetBillsOrrinth", kUs},
        {"Orrinth Bill", "GetBillsOrrinth", canada},
        {"Item Receipt", "GetItemReceipts", kUs},
        {"Item Receipt", "GetItemReceipts", early},
        {"Vendor Credit", "GetVendorCredits", kUs},
        {"Vendor Credit", "GetVendorCredits", canada},
        {"Bill Payment", "GetBillPayments", kUs},
        {"Bill Payment", "GetBillPayments", early},
        {"Purchase Order", "GetPurchaseOrders", kUs},
        {"Purchase Order", "GetPurchaseOrders", canada},
    };
    for (const TypeCase& type : kTypes) {
        for (const bool suppress : {false, true}) {
            for (const bool currency : {false, true}) {
                SCOPED_TRACE(std::string(type.reader) + " " + type.edition.qbxmlVersion +
                             (suppress ? " suppressed" : " lines") + (currency ? " multicurrency" : ""));
                RunOptions options = model_->options;
                options.MultiCurrencyOn = currency;
                const auto run = ReadDirect(type.exportType, type.reader, type.edition, suppress, options, {});
                EXPECT_TRUE(run->ui.boxes.empty()) << run->ui.boxes.front().text;
                const ExportGrid& grid = run->grid;
                ASSERT_GE(grid.RowCount(), 2u);
                const std::size_t expected = run->layout.columns.size() + (type.exportType == "Orrinth Bill" ? 1 : 0);
                ASSERT_EQ(grid.ColumnCount(), expected);
                const std::size_t vendor = grid.FindColumn("Vendor").value_or(grid.FindColumn("Payee").value_or(0));
                for (std::size_t r = 1; r < grid.RowCount(); ++r) {
                    const Cells& row = grid.Rows()[r];
                    ASSERT_EQ(row.size(), expected);
                    EXPECT_NE(row[0].find('-'), std::string::npos) << row[0];
                    if (row[1] != "DELETED") {
                        EXPECT_FALSE(row[vendor].empty()) << r;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessaly
