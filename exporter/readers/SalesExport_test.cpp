// The sales receipt, credit memo and estimate exports end to end against
// the sandbox host, as the invoice export's tests run theirs: the
// unattended file of each type read back as RFC 4180 text equals the
// host's own answer to a query of that kind, with lines and without; the
// cells each reader writes differently; group lines under "SHOW_GROUP";
// the queries sent; a refused query of each type fails the retrieval.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <span>

#include "exporter/readers/testing/FormExportTest.h"

namespace tessaly {
namespace {

using testing::Table;

const std::string kZoe = "Zoë & \"Sons\" <Ltd>";

// The types of the variant tests: the seven sales readers, and the list
// readers (each all-records reader beside its base reader).
struct VariantType {
    std::string_view exportType;
    std::string_view reader;
};
constexpr VariantType kSalesVariantTypes[] = {
    {"Sales Receipt", "GetSalesReceipts"},   {"Credit Memo", "GetCreditMemos"},
    {"Estimate", "GetEstimates"},            {"Sales Order", "GetSalesOrders"},
    {"Receive Payment", "GetRecPayments"},   {"Statement Charge", "GetStatementCharge"},
    {"Invoice w/ Payments", "GetInvoicesWithPayments"},
};
constexpr VariantType kVariantTypes[] = {
    kSalesVariantTypes[0],
    kSalesVariantTypes[1],
    kSalesVariantTypes[2],
    kSalesVariantTypes[3],
    kSalesVariantTypes[4],
    kSalesVariantTypes[5],
    kSalesVariantTypes[6],
    {"Customer List", "GetCustomerList"},
    {"Customer List", "GetCustomerListActiveInactive"},
    {"Vendor List", "GetVendorList"},
    {"Vendor List", "GetVendorListActiveInactive"},
    {"Employee List", "GetEmployeeList"},
    {"Other Name List", "GetOtherNameList"},
    {"Account List", "GetAccountList"},
    {"Account List", "GetAccountListActiveInactive"},
    {"Item List", "GetItemList"},
    {"Item List", "GetItemListActiveInactive"},
    {"Group Item List", "GetGroupItemList"},
    {"Assembly Item List", "GetAssemblyItemList"},
    {"Price Level List", "GetPriceLevelList"},
};

class SalesExportTest : public FormExportTest {
protected:
    // The cells of `row` outside the custom-field columns.
    Cells Base(const Cells& row) const {
        Cells base;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (!model_->Layout().columns[c].customField) base.push_back(row[c]);
        }
        return base;
    }
    // The last `n` of the cells of `row` outside the custom-field columns.
    Cells BaseTail(const Cells& row, std::size_t n) const {
        const Cells base = Base(row);
        return Cells(base.end() - static_cast<std::ptrdiff_t>(n), base.end());
    }

    // One reader's run in a variant: its type, the session's edition, the mode.
    struct Variant {
        const VariantType& type;
        const SessionInfo& edition;
        bool suppress;
        const RunOptions& options;
    };
    using VariantCheck = std::function<void(const Variant&, const ExportGrid&, const GridLayout&)>;

    // Each reader of `types` over (edition, mode, switch), run on the
    // connection of a first retrieval with the session facts of each
    // edition: every row holds the layout's column count, the record's id
    // stands under its title (and the transaction's number under its);
    // `check` then sees the grid of each run.
    void RunEveryVariant(std::span<const VariantType> types, std::span<const SessionInfo> editions,
                         const VariantCheck& check) {
        Open({});
        ASSERT_EQ(RetrieveAll("Invoice"), RetrievalOutcome::Completed);
        LookupTables lookups;
        lookups_.LoadCustomers(lookups.customers, true);
        lookups_.LoadAccounts(lookups.accounts);
        using Switch = bool RunOptions::*;
        const Switch kSwitches[] = {nullptr,
                                    &RunOptions::ShowGroup,
                                    &RunOptions::ShowEmail,
                                    &RunOptions::ShowTemplate,
                                    &RunOptions::ShowCustomerMessage,
                                    &RunOptions::MultiCurrencyOn,
                                    &RunOptions::CustomFieldsEnabled,
                                    &RunOptions::UnitsOfMeasureOn,
                                    &RunOptions::IncludeInactive};
        for (const VariantType& type : types) {
            for (const SessionInfo& edition : editions) {
                for (const bool suppress : {false, true}) {
                    for (std::size_t at = 0; at < std::size(kSwitches); ++at) {
                        const Switch flag = kSwitches[at];
                        SCOPED_TRACE(std::string(type.reader) + " " + edition.qbxmlVersion +
                                     (suppress ? " suppressed" : " lines") + " switch " + std::to_string(at));
                        RunOptions options = model_->options;
                        options.CustomFieldsEnabled = false;
                        if (flag != nullptr) options.*flag = true;
                        const auto run =
                            ReadDirect(type.exportType, type.reader, edition, suppress, options, lookups, true);
                        const ExportGrid& grid = run->grid;
                        const GridLayout& layout = run->layout;
                        const std::vector<MessageBox>& boxes = run->ui.boxes;
                        EXPECT_TRUE(boxes.empty()) << boxes.front().title << ": " << boxes.front().text;
                        ASSERT_GE(grid.RowCount(), 2u);
                        std::optional<std::size_t> id;
                        for (const std::string_view key : {"TxnId", "TxnID", "ListID"}) {
                            if (!id) id = layout.FindColumn(key);
                        }
                        ASSERT_TRUE(id.has_value());
                        const auto ref = layout.FindColumn("RefNumber");
                        for (std::size_t r = 1; r < grid.RowCount(); ++r) {
                            ASSERT_EQ(grid.Rows()[r].size(), layout.columns.size());
                            EXPECT_NE(grid.Cell(r, *id).find('-'), std::string::npos) << grid.Cell(r, *id);
                            if (ref) {
                                EXPECT_FALSE(grid.Cell(r, *ref).empty()) << r;
                            }
                        }
                        check(Variant{type, edition, suppress, options}, grid, layout);
                    }
                }
            }
        }
    }
};

// Each type, lines shown and suppressed: line 1 is the layout's titles and
// the rows are the host's records in its order; the hostile name survives.
TEST_F(SalesExportTest, EachUnattendedExportReadsBackAsTheSandboxAnswers) {
    for (const ExportForm& form : FormsOf(FormSide::Sales)) {
        if (form.lines != FormLines::Own) ExpectUnattendedExportReadsBack(form);
    }
}

TEST_F(SalesExportTest, SalesReceiptCells) {
    UseAccountNumbers();
    Open({});
    ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
    ASSERT_EQ(RetrieveAll("Sales Receipt"), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 48u);
    EXPECT_EQ(BaseTail(Titles(), 4), (Cells{"SubTotal", "Check Number", "Payment Method", "Deposit to Account"}));
    const auto rows = RowsOf("SR-2");
    ASSERT_EQ(rows.size(), 2u);
    // The deposit account by its full name, also with account numbers in use.
    EXPECT_EQ(BaseTail(rows[0], 4), (Cells{"77.5", "4471", "Cash", "Checking"}));
    EXPECT_EQ(CellOf(rows[0], "Memo"), kHostileMemo);
    EXPECT_EQ(CellOf(rows[0], "Customer"), kZoe);
    EXPECT_EQ(CellOf(rows[0], "Ship Date"), "");
    EXPECT_EQ(CellOf(rows[1], "TxnLine Item"), "Starter Kit");
    for (const std::string& request : *requests_) {
        if (request.find("<SalesReceiptQueryRq") != std::string::npos) {
            EXPECT_EQ(request.find("PaidStatus"), std::string::npos) << request;
        }
    }

    ASSERT_EQ(RetrieveAll("Sales Receipt", true), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 36u);
    const auto whole = RowsOf("SR-2");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(BaseTail(whole[0], 4), (Cells{"77.5", "4471", "Cash", "Checking"}));
}

TEST_F(SalesExportTest, CreditMemoCells) {
    Open({"/SHOW_GROUP", "/SHOW_EMAIL", "/SHOW_TEMPLATE"});
    ASSERT_EQ(RetrieveAll("Credit Memo"), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 51u);
    const auto rows = RowsOf("CM-2");
    // The group line is one ordinary row of its own.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CellOf(rows[1], "TxnLine Item"), "Starter Kit");
    EXPECT_EQ(CellOf(rows[1], "TxnLine Description"), "Widget pair with brochure");
    EXPECT_EQ(CellOf(rows[0], "TxnLine Description"), "Returned widget, \"dented\"\tbox\r\nscratched");
    EXPECT_EQ(CellOf(rows[0], "ARAccount"), "Accounts Receivable");
    EXPECT_EQ(CellOf(rows[0], "SubTotal"), "77.5");
    EXPECT_EQ(model_->grid.Title(*model_->grid.FindColumn("SalesTaxPercentage")), "SalesTaxPercentage");

    // Suppressed: the e-mail stays, the template is empty.
    ASSERT_EQ(RetrieveAll("Credit Memo", true), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 39u);
    EXPECT_EQ(BaseTail(Titles(), 3), (Cells{"SubTotal", "Customer Email", "Template Name"}));
    const auto whole = RowsOf("CM-2");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FALSE(CellOf(whole[0], "Customer Email").empty());
    EXPECT_EQ(CellOf(whole[0], "Template Name"), "");
}

TEST_F(SalesExportTest, EstimateCellsAndGroupMembers) {
    Open({"/SHOW_GROUP", "/SHOW_EMAIL", "/SHOW_TEMPLATE", "/SHOW_CUSTOMER_MESSAGE"});
    ASSERT_EQ(RetrieveAll("Estimate"), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 50u);
    EXPECT_EQ(Titles()[45], "Markup");
    EXPECT_EQ(Titles()[46], "Markup Is Percent");
    const auto rows = RowsOf("E-13");
    // The consulting line, then the group's two members.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CellOf(rows[0], "Customer"), kZoe);
    EXPECT_EQ(CellOf(rows[0], "Due Date"), "");
    EXPECT_EQ(CellOf(rows[0], "TxnLine Description"), "Consulting hour, \"remote\"\tcall\r\nnotes");
    const std::string email = CellOf(rows[0], "Customer Email");
    EXPECT_FALSE(email.empty());
    std::vector<Cells> lines;
    for (const Cells& row : rows) {
        lines.push_back({CellOf(row, "TxnLine Item"), CellOf(row, "Markup"), CellOf(row, "Markup Is Percent"),
                         CellOf(row, "Customer Email"), CellOf(row, "SubTotal")});
    }
    EXPECT_EQ(lines, (std::vector<Cells>{{"Consulting", "10", "True", email, "147.5"},
                                         {"Widget", "1.5", "False", "", "147.5"},
                                         {"Brochure", "10", "True", "", "147.5"}}));

    // Suppressed: 33 base cells; the e-mail stays, template and message are empty.
    ASSERT_EQ(RetrieveAll("Estimate", true), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 36u);
    EXPECT_EQ(model_->grid.Title(24), "Due Date");
    EXPECT_EQ(model_->grid.Title(32), "SubTotal");
    const auto whole = RowsOf("E-13");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(BaseTail(whole[0], 3), (Cells{email, "", ""}));
}

TEST_F(SalesExportTest, SalesOrderCellsAndGroupMembers) {
    Open({"/SHOW_GROUP"});
    ASSERT_EQ(RetrieveAll("Sales Order"), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 49u);
    EXPECT_EQ(BaseTail(Titles(), 4), (Cells{"TxnLine TaxCode", "SubTotal", "TxnLine Qty Invoiced",
                                            "Customer Account Number"}));
    const auto rows = RowsOf("SO-4");
    // The widget line, then the group's two members.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CellOf(rows[0], "Memo"), kHostileMemo);
    // No ship or due date: empty, not the time the order was read.
    EXPECT_EQ(CellOf(rows[0], "Ship Date"), "");
    EXPECT_EQ(CellOf(rows[0], "Due Date"), "");
    std::vector<Cells> lines;
    for (const Cells& row : rows) lines.push_back(Cells{CellOf(row, "TxnLine Item")} + BaseTail(row, 4));
    EXPECT_EQ(lines, (std::vector<Cells>{{"Widget", "", "77.5", "1", ""},
                                         {"Widget", "", "77.5", "2", ""},
                                         {"Brochure", "", "77.5", "0", ""}}));

    ASSERT_EQ(RetrieveAll("Sales Order", true), RetrievalOutcome::Completed);
    EXPECT_EQ(Base(Titles()).size(), 37u);
    EXPECT_EQ(BaseTail(Titles(), 2), (Cells{"SubTotal", "Customer Account Number"}));
    const auto whole = RowsOf("SO-4");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(BaseTail(whole[0], 2), (Cells{"77.5", ""}));
}

// A row per application to an invoice, a journal entry or a check, a
// payment none of whose applications gives one in a row of its own; the
// rows in ascending "TxnID" order, not the host's.
TEST_F(SalesExportTest, ReceivedPaymentsReadBackAsTheSandboxAnswersSortedOnTxnId) {
    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "with lines");
        const Table table = ExportUnattended("Receive Payment", suppress);
        ASSERT_GE(table.size(), 2u);
        EXPECT_EQ(table[0], Titles());
        const std::string response =
            AskSandbox("<ReceivePaymentQueryRq><IncludeLineItems>true</IncludeLineItems></ReceivePaymentQueryRq>");
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        Table expected;
        for (const pugi::xpath_node found : document.select_nodes("//ReceivePaymentRet")) {
            const pugi::xml_node payment = found.node();
            const Cells head = {payment.child_value("TxnID"), payment.child("CustomerRef").child_value("FullName"),
                                payment.child_value("RefNumber"), payment.child_value("Memo")};
            bool wrote = false;
            for (const pugi::xml_node applied : payment.children("AppliedToTxnRet")) {
                const std::string_view type = applied.child_value("TxnType");
                if (suppress || (type != "Invoice" && type != "JournalEntry" && type != "Check")) continue;
                expected.push_back(head + Cells{applied.child_value("RefNumber")});
                wrote = true;
            }
            if (!wrote) expected.push_back(suppress ? head : head + Cells{""});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Cells& a, const Cells& b) { return a[0] < b[0]; });
        ASSERT_EQ(table.size() - 1, expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const Cells& row = table[r + 1];
            ASSERT_EQ(row.size(), table[0].size());
            Cells read = {row[0], row[1], row[4], row[8]};
            if (!suppress) read.push_back(row[9]);
            EXPECT_EQ(read, expected[r]) << "row " << r + 1;
        }
        EXPECT_EQ(table[1][0], "0A0-1698938100");
    }
}

TEST_F(SalesExportTest, ReceivedPaymentCellsAndQueries) {
    Open({"/SHOW_EMAIL"});
    ASSERT_EQ(RetrieveAll("Receive Payment"), RetrievalOutcome::Completed);
    // Applied to an invoice, a charge and a check: two rows.
    const auto rows = RowsOf("PMT-Z1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[0].begin() + 9, rows[0].begin() + 13), (Cells{"1006", "47", "Interest Income", "1.5"}));
    EXPECT_EQ(Cells(rows[1].begin() + 9, rows[1].begin() + 13), (Cells{"1047", "11.5", "", "0"}));
    EXPECT_EQ(CellOf(rows[0], "Memo"), kHostileMemo);
    EXPECT_EQ(CellOf(rows[0], "Deposit To Account"), "Checking");
    // Applied to nothing: one row, the applied cells empty, the e-mail under its title.
    const auto alone = RowsOf("PMT-Z2");
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(Cells(alone[0].begin() + 9, alone[0].begin() + 13), (Cells{"", "", "", ""}));
    EXPECT_EQ(CellOf(alone[0], "Customer Email"), "orders@zoe-sons.example");
    EXPECT_EQ(Titles().size(), 15u);

    const auto ownerIds = [this] {
        std::size_t found = 0;
        for (const std::string& request : *requests_) {
            if (request.find("<ReceivePaymentQueryRq") == std::string::npos) continue;
            if (request.find("<OwnerID>0</OwnerID>") != std::string::npos) ++found;
        }
        requests_->clear();
        return found;
    };
    EXPECT_EQ(ownerIds(), 1u);
    model_->ChooseFilter(FilterOption::Date);
    model_->RetrieveData();
    EXPECT_EQ(ownerIds(), 1u);
    model_->ChooseFilter(FilterOption::SinceLastExport);
    model_->RetrieveData();
    EXPECT_EQ(ownerIds(), 0u);
}

TEST_F(SalesExportTest, ReceivedPaymentAccountsByNumber) {
    UseAccountNumbers();
    Open({});
    ASSERT_EQ(RetrieveAll("Receive Payment"), RetrievalOutcome::Completed);
    const auto rows = RowsOf("PMT-Z1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CellOf(rows[0], "Applied to Invoice Disc Account"), "4900");
    EXPECT_EQ(CellOf(rows[0], "Deposit To Account"), "1000");
    EXPECT_EQ(CellOf(rows[0], "AR Account"), "Accounts Receivable");
}

// One row per charge whatever the suppress box says, in ascending "TxnID"
// order; the query runs on the dates.
TEST_F(SalesExportTest, StatementChargesReadBackAsTheSandboxAnswersSortedOnTxnId) {
    const std::string response = AskSandbox("<ChargeQueryRq/>");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
    Table expected;
    for (const pugi::xpath_node found : document.select_nodes("//ChargeRet")) {
        const pugi::xml_node charge = found.node();
        expected.push_back({charge.child_value("TxnID"), charge.child("CustomerRef").child_value("FullName"),
                            charge.child_value("RefNumber"), charge.child_value("Desc")});
    }
    ASSERT_EQ(expected.size(), 3u);
    std::stable_sort(expected.begin(), expected.end(), [](const Cells& a, const Cells& b) { return a[0] < b[0]; });

    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "with lines");
        const Table table = ExportUnattended("Statement Charge", suppress,
                                             {"/FILTER=DATE", "/RANGEFROM=01/01/2000", "/RANGETO=12/31/2099"});
        ASSERT_EQ(table.size(), expected.size() + 1);
        EXPECT_EQ(table[0], (Cells{"TxnID", "Customer", "RefNumber", "Item", "Description", "Quantity", "Rate",
                                   "Amount", "Billed Date", "DueDate", "Class", "AR Account"}));
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const Cells& row = table[r + 1];
            ASSERT_EQ(row.size(), 12u);
            EXPECT_EQ((Cells{row[0], row[1], row[2], row[4]}), expected[r]) << "row " << r + 1;
        }
        EXPECT_EQ(Cells(table[1].begin() + 5, table[1].end()),
                  (Cells{"2", "15", "30", "", "6/10/2024", "", "Accounts Receivable"}));
        EXPECT_EQ(table[3][8], "5/31/2024");
    }
}

TEST_F(SalesExportTest, StatementChargesQueryThePickersAlsoWithRefNo) {
    Open({});
    ASSERT_EQ(RetrieveAll("Statement Charge"), RetrievalOutcome::Completed);
    std::size_t queries = 0;
    for (const std::string& request : *requests_) {
        if (request.find("<ChargeQueryRq") == std::string::npos) continue;
        ++queries;
        EXPECT_NE(request.find("<TxnDateRangeFilter>"), std::string::npos) << request;
        EXPECT_EQ(request.find("RefNumber"), std::string::npos) << request;
    }
    EXPECT_EQ(queries, 1u);
}

// The charge reader traps nothing: the driver's box, the retrieval failed
// with the window restored, and no file from an unattended run.
TEST_F(SalesExportTest, AFailedChargeQueryFailsTheRetrievalInTheDriversBox) {
    Watch("ChargeQueryRq");
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll("Statement Charge"), RetrievalOutcome::Failed);
    bool shown = false;
    for (const MessageBox& box : ui_.boxes) {
        EXPECT_NE(box.text, "No matching records found. Please check filter criteria and try again");
        shown = shown || box.title == "Error in frmMain: Sub cmdRetrieveTxns_Click";
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui_.LastStatus(), NotEnabledStatus());
    EXPECT_TRUE(model_->buttons.retrieve && model_->buttons.exportTxns && model_->buttons.exit);
    EXPECT_EQ(model_->grid.RowCount(), 1u);
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();

    ExpectUnattendedExportFails("Statement Charge");
}

// A row per payment, credit memo or deposit linked to an invoice, else the
// invoice's header alone; suppressing lines changes nothing.
TEST_F(SalesExportTest, InvoicesWithPaymentsReadBackAsTheSandboxAnswers) {
    const std::string response =
        AskSandbox("<InvoiceQueryRq><IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
    Table expected;
    for (const pugi::xpath_node found : document.select_nodes("//InvoiceRet")) {
        const pugi::xml_node invoice = found.node();
        const Cells head = {invoice.child_value("TxnID"), invoice.child_value("RefNumber")};
        bool wrote = false;
        for (const pugi::xml_node linked : invoice.children("LinkedTxn")) {
            const std::string_view type = linked.child_value("TxnType");
            if (type != "ReceivePayment" && type != "CreditMemo" && type != "Deposit") continue;
            expected.push_back(head + Cells{std::string(type), linked.child_value("RefNumber")});
            wrote = true;
        }
        if (!wrote) expected.push_back(head + Cells{"", ""});
    }
    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "with lines");
        const Table table = ExportUnattended("Invoice w/ Payments", suppress);
        ASSERT_EQ(table.size(), expected.size() + 1);
        EXPECT_EQ(table[0], Titles());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            const Cells& row = table[r + 1];
            ASSERT_EQ(row.size(), 41u);
            EXPECT_EQ((Cells{row[0], row[4], row[38], row[39]}), expected[r]) << "row " << r + 1;
        }
    }
}

TEST_F(SalesExportTest, InvoiceWithPaymentsCellsAndQuery) {
    Open({});
    ASSERT_TRUE(model_->choices.SelectPaidStatusNamed("Paid"));
    ASSERT_EQ(RetrieveAll("Invoice w/ Payments"), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.ColumnCount(), 41u);
    // Linked to a payment, an order and a credit memo: two rows.
    const auto rows = RowsOf("1006");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[0].end() - 4, rows[0].end()), (Cells{"5/8/2024", "ReceivePayment", "PMT-Z1", "-48.5"}));
    EXPECT_EQ(Cells(rows[1].end() - 4, rows[1].end()), (Cells{"5/5/2024", "CreditMemo", "CM-2", "-1.5"}));
    EXPECT_EQ(CellOf(rows[0], "Customer"), kZoe);
    EXPECT_EQ(Cells(rows[0].begin(), rows[0].begin() + 37), Cells(rows[1].begin(), rows[1].begin() + 37));
    // Linked to its payment alone: one row.
    const auto alone = RowsOf("1001");
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(Cells(alone[0].end() - 4, alone[0].end()), (Cells{"1/30/2024", "ReceivePayment", "PMT-1001", "-1000"}));
    EXPECT_EQ(CellOf(alone[0], "SubTotal"), "1000");

    std::size_t queries = 0;
    for (const std::string& request : *requests_) {
        if (request.find("<InvoiceQueryRq") == std::string::npos) continue;
        ++queries;
        EXPECT_NE(request.find("<IncludeLinkedTxns>true</IncludeLinkedTxns>"), std::string::npos) << request;
        EXPECT_EQ(request.find("<IncludeLineItems>true"), std::string::npos) << request;
        EXPECT_EQ(request.find("PaidStatus"), std::string::npos) << request;
    }
    EXPECT_EQ(queries, 1u);
}

// Every reader over (type, mode, switch, edition) on the US host: each row
// holds the layout's column count, the record's id (and number) stand under
// their titles, and the tax columns keep their titles. The host is a US
// company, so the editions are those whose tax columns and currency read
// as a US company's ("OZ" counts as US there); the Canadian host below
// runs the others.
TEST_F(SalesExportTest, EveryRowFitsItsLayoutInEachModeSwitchAndEdition) {
    const SessionInfo editions[] = {
        {"13.0", 13.0, "US", "QuickBooks Pro"},
        {"OZ3.0", 3.0, "OZ", "QuickBooks Pro"},
        {"6.0", 6.0, "US", "QuickBooks Pro"},
    };
    RunEveryVariant(kVariantTypes, editions, [](const Variant& variant, const ExportGrid& grid, const GridLayout& layout) {
        if (const auto column = layout.FindColumn("SalesTaxPercentage")) {
            EXPECT_EQ(grid.Title(*column), "SalesTaxPercentage") << variant.type.exportType;
        }
    });
}

TEST_F(SalesExportTest, ReceiptGroupMembersEndWithTheReceiptsValues) {
    Open({"/SHOW_GROUP"});
    ASSERT_EQ(RetrieveAll("Sales Receipt"), RetrievalOutcome::Completed);
    const auto rows = RowsOf("SR-2");
    ASSERT_EQ(rows.size(), 3u);
    for (const Cells& row : {rows[1], rows[2]}) {
        EXPECT_EQ(BaseTail(row, 4), (Cells{"77.5", "4471", "Cash", "Checking"}));
    }
    EXPECT_EQ(CellOf(rows[1], "TxnLine Item"), "Widget");
    EXPECT_EQ(CellOf(rows[2], "TxnLine Item"), "Brochure");
}

TEST_F(SalesExportTest, ARefusedQueryFailsTheRetrievalOfEachType) {
    for (const ExportForm& form : FormsOf(FormSide::Sales)) ExpectARefusedQueryFailsTheRetrieval(form);
}

// The Canadian host: a company of the Canadian edition (qbXML CA3.0),
// whose forms carry the two tax totals and whose lines carry tax codes.
class CanadianSalesExportTest : public SalesExportTest {
protected:
    CanadianSalesExportTest() {
        std::filesystem::copy_file(std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "ca-3.xml",
                                   Company(), std::filesystem::copy_options::overwrite_existing);
    }
};

// The tax columns of each type on the Canadian edition: the two tax totals
// under "GST" and "PST" where the reader retitles, the sales-tax columns
// under their own titles where it does not (credit memos, sales orders);
// the line's tax code in every tax-code column, the sales order's by the
// product, which is not a US one.
TEST_F(CanadianSalesExportTest, TaxColumnsAndLineTaxCodesOfTheCanadianEdition) {
    struct TaxCase {
        std::string_view exportType;
        std::string_view ref;
        bool retitled;
        Cells taxes;      // under the first and the second tax title
        Cells lineCodes;  // "TxnLine TaxCode", then "TxnLine CDNTaxCode" where the layout has it
    };
    const TaxCase cases[] = {
        {"Invoice", "2001", true, {"7", "0"}, {"G", "G"}},
        {"Sales Receipt", "VR-1", true, {"3.5", "0.75"}, {"G", "G"}},
        {"Estimate", "S-1", true, {"7", "1.5"}, {"G", "G"}},
        {"Credit Memo", "NC-1", false, {"0", "0"}, {"G", "G"}},
        {"Sales Order", "BC-1", false, {"0", "0"}, {"G"}},
        {"Invoice w/ Payments", "2001", true, {"7", "0"}, {}},
    };
    Open({});
    ASSERT_EQ(model_->Session().qbxmlVersion, "CA3.0");
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(c.exportType);
        ASSERT_EQ(RetrieveAll(c.exportType), RetrievalOutcome::Completed);
        const auto rows = RowsOf(c.ref);
        ASSERT_EQ(rows.size(), 1u);
        const std::string first = c.retitled ? "GST" : "SalesTaxPercentage";
        const std::string second = c.retitled ? "PST" : "SalesTaxTotal";
        ASSERT_TRUE(model_->grid.FindColumn(first).has_value());
        ASSERT_TRUE(model_->grid.FindColumn(second).has_value());
        EXPECT_FALSE(model_->grid.FindColumn(c.retitled ? "SalesTaxPercentage" : "GST").has_value());
        EXPECT_EQ((Cells{CellOf(rows[0], first), CellOf(rows[0], second)}), c.taxes);
        Cells codes;
        for (const std::string_view key : {"TxnLine TaxCode", "TxnLine CDNTaxCode"}) {
            if (model_->grid.FindColumn(key)) codes.push_back(CellOf(rows[0], key));
        }
        EXPECT_EQ(codes, c.lineCodes);
    }
    // The invoice's payment in its row.
    ASSERT_EQ(RetrieveAll("Invoice w/ Payments"), RetrievalOutcome::Completed);
    const auto paid = RowsOf("2001");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(Cells(paid[0].end() - 4, paid[0].end()), (Cells{"1/25/2024", "ReceivePayment", "P-1", "-107"}));
    // Linked to an order only: the invoice's header alone.
    const auto ordered = RowsOf("2003");
    ASSERT_EQ(ordered.size(), 1u);
    EXPECT_EQ(Cells(ordered[0].end() - 4, ordered[0].end()), (Cells{"", "", "", ""}));
    // The payments read as on a US host.
    ASSERT_EQ(RetrieveAll("Receive Payment"), RetrievalOutcome::Completed);
    const auto payment = RowsOf("P-1");
    ASSERT_EQ(payment.size(), 1u);
    EXPECT_EQ(CellOf(payment[0], "Deposit To Account"), "Banque");
    // Applied to a charge only: its header row, the applied cells empty.
    const auto charged = RowsOf("P-2");
    ASSERT_EQ(charged.size(), 1u);
    EXPECT_EQ(Cells(charged[0].begin() + 9, charged[0].begin() + 13), (Cells{"", "", "", ""}));
}

// The invoices with payments are retitled on a Canadian session also when
// the query finds nothing.
TEST_F(CanadianSalesExportTest, InvoicesWithPaymentsAreRetitledAlsoWithNothingFound) {
    Open({});
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice w/ Payments"));
    model_->ChooseFilter(FilterOption::RefNo);
    model_->choices.refFrom = "NONE";
    model_->choices.refTo = "NONE";
    model_->RetrieveData();
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
    EXPECT_TRUE(model_->grid.FindColumn("GST").has_value());
    EXPECT_TRUE(model_->grid.FindColumn("PST").has_value());
    EXPECT_FALSE(model_->grid.FindColumn("SalesTaxPercentage").has_value());
}

// Every sales reader over (type, mode, switch, edition) on the Canadian
// host: each row fits its layout; the tax columns are retitled exactly
// where the version text begins "CA", "UK" or "AU" and the reader retitles;
// the line tax-code columns hold the line's code exactly there, the sales
// order's on every edition of this product.
TEST_F(CanadianSalesExportTest, EveryRowFitsItsLayoutInEachModeSwitchAndEdition) {
    const SessionInfo editions[] = {
        {"CA3.0", 3.0, "CA", "QuickBooks Pro"}, {"UK3.0", 3.0, "UK", "QuickBooks Pro"},
        {"AU3.0", 3.0, "AU", "QuickBooks Pro"}, {"CA2.0", 2.0, "CA", "QuickBooks Pro"},
        {"OZ3.0", 3.0, "OZ", "QuickBooks Pro"}, {"13.0", 13.0, "US", "QuickBooks Pro"},
    };
    RunEveryVariant(kSalesVariantTypes, editions, [](const Variant& variant, const ExportGrid& grid,
                                                    const GridLayout& layout) {
        const std::string_view type = variant.type.exportType;
        const std::string_view prefix = std::string_view(variant.edition.qbxmlVersion).substr(0, 2);
        const bool nonUs = prefix == "CA" || prefix == "UK" || prefix == "AU";
        const bool retitles = type == "Sales Receipt" || type == "Estimate" || type == "Invoice w/ Payments";
        const std::pair<std::string_view, std::string_view> titles[] = {{"SalesTaxPercentage", "GST"},
                                                                        {"SalesTaxTotal", "PST"}};
        for (const auto& [key, foreign] : titles) {
            if (const auto column = layout.FindColumn(key)) {
                EXPECT_EQ(grid.Title(*column), nonUs && retitles ? foreign : key) << type;
            }
        }
        // The currency of the customer's record on the editions of exactly
        // "CA3.0", "UK3.0" and "AU3.0", else the form's (none here).
        const auto currency = layout.FindColumn("Currency");
        const auto customer = layout.FindColumn("Customer");
        if (variant.options.MultiCurrencyOn && currency && customer) {
            const std::string& version = variant.edition.qbxmlVersion;
            const bool early = version == "CA3.0" || version == "UK3.0" || version == "AU3.0";
            for (std::size_t r = 1; r < grid.RowCount(); ++r) {
                const bool euro = early && grid.Cell(r, *customer) == "C\xC3\xA8""dre";
                EXPECT_EQ(grid.Cell(r, *currency), euro ? "Euro" : "") << type << " row " << r;
            }
        }
        if (variant.suppress) return;
        // (The unresolvable group "Bundle" is a line of its own without a code.)
        const bool filled = type == "Sales Order" || nonUs;
        const auto item = layout.FindColumn("TxnLine Item");
        for (const std::string_view key : {"TxnLine TaxCode", "TxnLine CDNTaxCode"}) {
            const auto column = layout.FindColumn(key);
            if (!column) continue;
            for (std::size_t r = 1; r < grid.RowCount(); ++r) {
                if (item && grid.Cell(r, *item) == "Bundle") continue;
                EXPECT_EQ(grid.Cell(r, *column).empty(), !filled) << type << " " << key << " row " << r;
            }
        }
    });
}


// Under "SHOW_GROUP" a group line whose item the company's list does not
// resolve is not a group: the order's and the estimate's line exports as
// it stands, its members not in its place.
TEST_F(CanadianSalesExportTest, AnUnresolvableGroupIsAnOrdinaryLineUnderShowGroup) {
    Open({"/SHOW_GROUP"});
    for (const auto& [exportType, ref] : {std::pair<std::string_view, std::string_view>{"Sales Order", "BC-2"},
                                          {"Estimate", "S-2"}}) {
        SCOPED_TRACE(exportType);
        ASSERT_EQ(RetrieveAll(exportType), RetrievalOutcome::Completed);
        const auto rows = RowsOf(ref);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(CellOf(rows[0], "TxnLine Item"), "Bundle");
        EXPECT_EQ(CellOf(rows[0], "TxnLine Description"), "Bundle of work");
        for (const MessageBox& box : ui_.boxes) EXPECT_EQ(box.title.rfind("Error", 0), std::string::npos) << box.title;
    }
}

}  // namespace
}  // namespace tessaly
