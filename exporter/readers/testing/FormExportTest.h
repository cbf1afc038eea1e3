// The transaction forms of the sales and purchase exports as one table,
// and what their tests run over each row of it against the sandbox host:
// the unattended file read back as the host's own answer to a query of the
// form, with lines and without; a refused query failing the retrieval in
// the reader's box; one reader run directly with the session facts,
// options and lookup tables a test gives.
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/program/LayoutBridge.h"
#include "exporter/readers/testing/SandboxExportTest.h"

namespace tessaly {

using Cells = std::vector<std::string>;

inline Cells operator+(Cells head, const Cells& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
inline Cells Blanks(std::size_t n) { return Cells(n, std::string()); }
inline Cells Slice(const Cells& row, std::size_t from, std::size_t count) {
    return Cells(row.begin() + static_cast<std::ptrdiff_t>(from),
                 row.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The memo the sample company's hostile records carry.
inline const std::string kHostileMemo = "Kit, \"boxed\"\ttabbed\r\nline two";

// `text` as one quoted field of the comma-separated file.
inline std::string CsvQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

enum class FormSide { Sales, Purchases };

// How the rows of a form's export carry its lines.
enum class FormLines {
    Own,             // read back by a test of its own (payments, orders)
    ItemLines,       // a row per item line or group line: the item (a group's own) and description
    ExpenseAndItem,  // a row per pair k: expense line k's account, item line k's item and description
};

// An export type, the qbXML names of its records and what its rows hold.
struct ExportForm {
    FormSide side;
    std::string_view exportType;
    std::string_view query;   // "BillQueryRq"
    std::string_view record;  // "BillRet"
    std::string_view reader;  // "GetBills"
    std::string_view party;   // the record's party: "VendorRef", titled "Vendor"
    std::string_view line;    // the line elements' stem: "SalesReceiptLine" (ItemLines)
    FormLines lines;
    bool memo;                // the memo is read back beside the party
    std::string_view hostileParty;  // a party name the file must hold as one quoted field
};

inline constexpr ExportForm kForms[] = {
    {FormSide::Sales, "Sales Receipt", "SalesReceiptQueryRq", "SalesReceiptRet", "GetSalesReceipts", "CustomerRef",
     "SalesReceiptLine", FormLines::ItemLines, false, "Zoë & \"Sons\" <Ltd>"},
    {FormSide::Sales, "Credit Memo", "CreditMemoQueryRq", "CreditMemoRet", "GetCreditMemos", "CustomerRef",
     "CreditMemoLine", FormLines::ItemLines, false, "Zoë & \"Sons\" <Ltd>"},
    {FormSide::Sales, "Estimate", "EstimateQueryRq", "EstimateRet", "GetEstimates", "CustomerRef", "EstimateLine",
     FormLines::ItemLines, false, "Zoë & \"Sons\" <Ltd>"},
    {FormSide::Sales, "Sales Order", "SalesOrderQueryRq", "SalesOrderRet", "GetSalesOrders", "CustomerRef",
     "SalesOrderLine", FormLines::ItemLines, false, "Zoë & \"Sons\" <Ltd>"},
    {FormSide::Sales, "Receive Payment", "ReceivePaymentQueryRq", "ReceivePaymentRet", "GetRecPayments",
     "CustomerRef", "", FormLines::Own, false, ""},
    {FormSide::Sales, "Invoice w/ Payments", "InvoiceQueryRq", "InvoiceRet", "GetInvoicesWithPayments",
     "CustomerRef", "", FormLines::Own, false, ""},
    {FormSide::Purchases, "Bill", "BillQueryRq", "BillRet", "GetBills", "VendorRef", "", FormLines::ExpenseAndItem,
     true, "Zoë & \"Sons\" <Supply>"},
    {FormSide::Purchases, "Item Receipt", "ItemReceiptQueryRq", "ItemReceiptRet", "GetItemReceipts", "VendorRef", "",
     FormLines::ExpenseAndItem, true, "Zoë & \"Sons\" <Supply>"},
    {FormSide::Purchases, "Vendor Credit", "VendorCreditQueryRq", "VendorCreditRet", "GetVendorCredits", "VendorRef",
     "", FormLines::ExpenseAndItem, true, "Zoë & \"Sons\" <Supply>"},
    {FormSide::Purchases, "Bill Payment", "BillPaymentCheckQueryRq", "BillPaymentCheckRet", "GetBillPayments",
     "PayeeEntityRef", "", FormLines::Own, true, ""},
    {FormSide::Purchases, "Purchase Order", "PurchaseOrderQueryRq", "PurchaseOrderRet", "GetPurchaseOrders",
     "VendorRef", "", FormLines::Own, true, ""},
};

inline std::vector<ExportForm> FormsOf(FormSide side) {
    std::vector<ExportForm> forms;
    for (const ExportForm& form : kForms) {
        if (form.side == side) forms.push_back(form);
    }
    return forms;
}

class FormExportTest : public WatchedExportTest {
protected:
    // The records of `form` as the host answers its own query: TxnID,
    // party, RefNumber (and memo), and with lines one entry a line row as
    // the form's lines lay them out; without lines one entry a record.
    Table HostRecords(const ExportForm& form, bool lines) const {
        const std::string query(form.query);
        const std::string response =
            AskSandbox("<" + query + "><IncludeLineItems>true</IncludeLineItems></" + query + ">");
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        const std::string party(form.party);
        const std::string line = std::string(form.line) + "Ret";
        const std::string group = std::string(form.line) + "GroupRet";
        Table records;
        for (const pugi::xpath_node found : document.select_nodes(("//" + std::string(form.record)).c_str())) {
            const pugi::xml_node record = found.node();
            Cells head = {record.child_value("TxnID"), record.child(party.c_str()).child_value("FullName"),
                          record.child_value("RefNumber")};
            if (form.memo) head.emplace_back(record.child_value("Memo"));
            if (!lines) {
                records.push_back(head);
                continue;
            }
            if (form.lines == FormLines::ItemLines) {
                for (const pugi::xml_node child : record.children()) {
                    const bool groupLine = child.name() == group;
                    if (child.name() != line && !groupLine) continue;
                    records.push_back(head + Cells{child.child(groupLine ? "ItemGroupRef" : "ItemRef")
                                                       .child_value("FullName"),
                                                   child.child_value("Desc")});
                }
                continue;
            }
            std::vector<pugi::xml_node> expenses, items;
            for (const pugi::xml_node child : record.children("ExpenseLineRet")) expenses.push_back(child);
            for (const pugi::xml_node child : record.children("ItemLineRet")) items.push_back(child);
            for (std::size_t k = 0; k < std::max(expenses.size(), items.size()); ++k) {
                const pugi::xml_node expense = k < expenses.size() ? expenses[k] : pugi::xml_node();
                const pugi::xml_node item = k < items.size() ? items[k] : pugi::xml_node();
                records.push_back(head + Cells{expense.child("AccountRef").child_value("FullName"),
                                               item.child("ItemRef").child_value("FullName"),
                                               item.child_value("Desc")});
            }
        }
        return records;
    }

    // Lines shown and suppressed: line 1 of the unattended file is the
    // layout's titles and the rows are the host's records in its order;
    // the hostile party (and memo) stay one cell.
    void ExpectUnattendedExportReadsBack(const ExportForm& form) {
        const std::string partyTitle(form.party.substr(0, form.party.size() - 3));  // "VendorRef": "Vendor"
        const std::vector<std::string_view> lineTitles =
            form.lines == FormLines::ItemLines
                ? std::vector<std::string_view>{"TxnLine Item", "TxnLine Description"}
                : std::vector<std::string_view>{"TxnExpLine Account", "TxnItemLine Item", "TxnItemLine Description"};
        for (const bool suppress : {false, true}) {
            SCOPED_TRACE(std::string(form.exportType) + (suppress ? " suppressed" : " with lines"));
            const Table table = ExportUnattended(form.exportType, suppress);
            ASSERT_GE(table.size(), 2u);
            const Cells titles = Titles();
            EXPECT_EQ(table[0], titles);
            const auto at = [&](std::string_view title) {
                return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
            };
            const Table records = HostRecords(form, !suppress);
            ASSERT_EQ(table.size() - 1, records.size());
            for (std::size_t r = 0; r < records.size(); ++r) {
                const Cells& row = table[r + 1];
                ASSERT_EQ(row.size(), titles.size()) << r;
                Cells read = {row[at("TxnId")], row[at(partyTitle)], row[at("RefNumber")]};
                if (form.memo) read.push_back(row[at("Memo")]);
                if (!suppress) {
                    for (const std::string_view title : lineTitles) read.push_back(row[at(title)]);
                }
                EXPECT_EQ(read, records[r]) << "row " << r + 1;
            }
            const std::string text = platform::ReadFileBytes(home_ / "export.csv");
            EXPECT_NE(text.find(CsvQuoted(form.hostileParty)), std::string::npos);
            if (form.memo) {
                EXPECT_NE(text.find(CsvQuoted(kHostileMemo)), std::string::npos);
            }
        }
    }

    // The host refuses the form's query: the retrieval fails in the
    // reader's box with the refusal, never as "no records", the grid holds
    // its titles alone and the status says the refusal.
    void ExpectARefusedQueryFailsTheRetrieval(const ExportForm& form) {
        SCOPED_TRACE(form.exportType);
        Watch(std::string(form.query));
        Open({});
        ui_.boxes.clear();
        EXPECT_EQ(RetrieveAll(form.exportType), RetrievalOutcome::Failed);
        const std::string title = "Error in frmMain: Function " + std::string(form.reader);
        bool shown = false;
        for (const MessageBox& box : ui_.boxes) {
            EXPECT_NE(box.text, "No matching records found. Please check filter criteria and try again");
            if (box.title == title) {
                shown = true;
                EXPECT_NE(box.text.find("(Error #3250)"), std::string::npos) << box.text;
            }
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(model_->grid.RowCount(), 1u);
        EXPECT_EQ(ui_.LastStatus(), NotEnabledStatus());
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    }

    // One reader run on the connection of an earlier retrieval, over every
    // date, with the session facts, options and lookup tables given (and a
    // list's "get all" when `allRecords`): the grid it leaves, its layout
    // and the boxes it shows.
    struct DirectRun {
        ExportGrid grid;
        GridLayout layout;
        RecordingUserInterface ui;
    };
    std::unique_ptr<DirectRun> ReadDirect(std::string_view exportType, std::string_view reader,
                                          const SessionInfo& edition, bool suppress, const RunOptions& options,
                                          const LookupTables& lookups, bool allRecords = false) {
        auto run = std::make_unique<DirectRun>();
        ExportChoices choices = model_->choices;
        EXPECT_TRUE(choices.SelectExportTypeNamed(exportType));
        choices.ChooseFilter(FilterOption::Date);
        choices.dateFrom = {2000, 1, 1};
        choices.dateTo = {2099, 12, 31};
        if (allRecords) choices.allRecords = true;
        choices.SetSuppress(suppress);
        run->layout = LayOutGrid(LayoutContextFor(choices, options, edition, model_->customFields), {});
        LayoutCaptions captions;
        ApplyLayout(run->layout, run->grid, choices, captions);
        ReaderContext context{run->grid, run->layout, choices, options, lookups, model_->customFields, edition,
                              run->ui};
        const ReaderEntry* entry = FindReader(readers::BuiltReaders(), reader);
        EXPECT_NE(entry, nullptr) << reader;
        if (entry != nullptr) entry->read(context);
        return run;
    }
};

}  // namespace tessaly
