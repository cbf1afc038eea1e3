// The invoice export end to end against the sandbox host: the program's
// model on a copy of the sample company, with the program's own retrieval
// driver, lookup loads, filter lists and readers. The unattended run's file
// read back as RFC 4180 text, the cells of a known invoice, the suppressed
// and the group forms, and a refused query.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "exporter/readers/SandboxExportTest.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {
namespace {

// The sandbox host that refuses the invoice query with status 3250.
class RefusingInvoices : public qbsandbox::SandboxProcessor {
public:
    std::string ProcessRequest(const std::string& ticket, const std::string& request) override {
        if (request.find("<InvoiceQueryRq") != std::string::npos) {
            return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"3250\" "
                   "statusSeverity=\"Error\" statusMessage=\"This feature is not enabled or not available in this "
                   "version of QuickBooks.\"/></QBXMLMsgsRs></QBXML>";
        }
        return qbsandbox::SandboxProcessor::ProcessRequest(ticket, request);
    }
};

class InvoiceExportTest : public SandboxExportTest {
protected:
    // A windowed retrieval of every invoice.
    RetrievalOutcome RetrieveAll() {
        EXPECT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
        model_->ChooseFilter(FilterOption::RefNo);
        ui_.answers.push_back(BoxAnswer::Yes);  // get all invoices
        return model_->RetrieveData();
    }

    // The rows of the invoice numbered `ref`.
    std::vector<std::vector<std::string>> RowsOf(std::string_view ref) const {
        std::vector<std::vector<std::string>> rows;
        const auto column = model_->grid.FindColumn("RefNumber");
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
            if (model_->grid.Cell(r, *column) == ref) rows.push_back(Row(r));
        }
        return rows;
    }
    std::string CellOf(const std::vector<std::string>& row, std::string_view key) const {
        return row[*model_->grid.FindColumn(key)];
    }

    // The invoice lines as the sandbox answers the program's own query:
    // TxnID, RefNumber, customer, memo, item (a group as its group item).
    Table SandboxLines() const {
        qbsandbox::SandboxProcessor processor;
        processor.OpenConnection("", "test");
        const std::string ticket = processor.BeginSession((home_ / "company.xml").string(), 0);
        const std::string response = processor.ProcessRequest(
            ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                    "<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq></QBXMLMsgsRq></QBXML>");
        processor.EndSession(ticket);
        processor.CloseConnection();
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(response.c_str(), pugi::parse_default & ~pugi::parse_eol));
        Table lines;
        for (const pugi::xpath_node found : document.select_nodes("//InvoiceRet")) {
            const pugi::xml_node invoice = found.node();
            const std::vector<std::string> head = {invoice.child_value("TxnID"), invoice.child_value("RefNumber"),
                                                   invoice.child("CustomerRef").child_value("FullName"),
                                                   invoice.child_value("Memo")};
            for (const pugi::xml_node line : invoice.children()) {
                std::string item;
                if (std::string_view(line.name()) == "InvoiceLineRet") {
                    item = line.child("ItemRef").child_value("FullName");
                } else if (std::string_view(line.name()) == "InvoiceLineGroupRet") {
                    item = line.child("ItemGroupRef").child_value("FullName");
                } else {
                    continue;
                }
                lines.push_back(head);
                lines.back().push_back(item);
            }
        }
        return lines;
    }

};

TEST_F(InvoiceExportTest, TheUnattendedExportReadsBackAsTheSandboxAnswers) {
    const auto output = home_ / "invoices.csv";
    Open({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Activate();
    ASSERT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
    EXPECT_TRUE(ui_.boxes.empty());

    const Table table = ParseCsv(platform::ReadFileBytes(output));
    ASSERT_GE(table.size(), 2u);
    std::vector<std::string> titles;
    for (const LayoutColumn& column : model_->Layout().columns) titles.push_back(column.title);
    EXPECT_EQ(table[0], titles);
    const std::vector<std::string> first(titles.begin(), titles.begin() + 3);
    EXPECT_EQ(first, (std::vector<std::string>{"TxnId", "Customer", "Customer Account Number"}));
    const std::vector<std::string> last(titles.end() - 4, titles.end());
    // The customer fields of the company, then its item fields.
    EXPECT_EQ(last, (std::vector<std::string>{"Region Code", "Sync Flag", "Spouse's Name", "Shelf"}));

    const Table lines = SandboxLines();
    ASSERT_EQ(table.size() - 1, lines.size());
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const std::vector<std::string>& row = table[r + 1];
        ASSERT_EQ(row.size(), titles.size()) << r;
        const std::vector<std::string> read = {row[0], row[4], row[1], row[32], row[40]};
        EXPECT_EQ(read, lines[r]) << "row " << r + 1;
    }

    // Quotes, ampersand, angle brackets, tab, CR LF and comma come back intact.
    const std::string text = platform::ReadFileBytes(output);
    EXPECT_NE(text.find("\"Zoë & \"\"Sons\"\" <Ltd>\""), std::string::npos);
    bool found = false;
    for (const auto& row : table) {
        if (row[1] != "Zoë & \"Sons\" <Ltd>") continue;
        found = true;
        EXPECT_EQ(row[32], "Line one\ttabbed\r\nline two");
        EXPECT_EQ(row[41], "Steel widget, boxed");
    }
    EXPECT_TRUE(found);
}

TEST_F(InvoiceExportTest, TheCellsOfAnInvoiceWithAndWithoutLines) {
    Open({});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    EXPECT_EQ(ui_.LastStatus(), "Idle");
    const auto rows = RowsOf("1001");
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& line = rows[0];
    EXPECT_EQ(std::vector<std::string>(line.begin(), line.begin() + 8),
              (std::vector<std::string>{"100-1698938100", "Abercrombie & Kent", "", "1/15/2024", "1001", "Region:North",
                                        "Accounts Receivable", "0"}));
    EXPECT_EQ(CellOf(line, "Ship Date"), "12:00:00 AM");
    EXPECT_EQ(std::vector<std::string>(line.begin() + 39, line.begin() + 47),
              (std::vector<std::string>{"10", "Consulting", "Consulting hour", "", "", "95", "950", "Non"}));
    EXPECT_EQ(CellOf(line, "SubTotal"), "1000");

    // Suppressed: one row per invoice, no line columns, the switch columns empty.
    model_->SetSuppress(true);
    ui_.answers.push_back(BoxAnswer::Yes);
    ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.Title(38), "SubTotal");
    const auto whole = RowsOf("1001");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0][38], "1000");
}

TEST_F(InvoiceExportTest, GroupLinesGiveTheirMembersUnderShowGroup) {
    Open({"/SHOW_GROUP"});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const auto members = RowsOf("1002");
    std::vector<std::vector<std::string>> lines;
    for (const auto& row : members) {
        lines.push_back({CellOf(row, "TxnLine Item"), CellOf(row, "TxnLine Quantity"), CellOf(row, "TxnLine Cost"),
                         CellOf(row, "TxnLine Amount"), CellOf(row, "TxnLine SalesTaxCode")});
        EXPECT_EQ(CellOf(row, "SubTotal"), "892.5");
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5),
                  std::vector<std::string>(members[0].begin(), members[0].begin() + 5));
    }
    EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"Consulting:Senior", "6", "140", "840", "Non"},
                                                            {"Widget", "2", "25", "50", "Tax"},
                                                            {"Brochure", "1", "2.5", "2.5", "Tax"}}));

    Open({});
    ASSERT_EQ(RetrieveAll(), RetrievalOutcome::Completed);
    const auto plain = RowsOf("1002");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(CellOf(plain[1], "TxnLine Item"), "Starter Kit");
    EXPECT_EQ(CellOf(plain[1], "TxnLine Amount"), "52.5");
}

TEST_F(InvoiceExportTest, ARefusedQueryFailsTheRetrievalAndTheUnattendedRun) {
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RefusingInvoices>(); });
    }
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(RetrieveAll(), RetrievalOutcome::Failed);
    std::vector<std::string> titles;
    for (const MessageBox& box : ui_.boxes) titles.push_back(box.title);
    ASSERT_NE(std::find(titles.begin(), titles.end(), "Error in frmMain: Function GetInvoices"), titles.end());
    for (const MessageBox& box : ui_.boxes) {
        EXPECT_NE(box.text, "No matching records found. Please check filter criteria and try again");
        if (box.title == "Error in frmMain: Function GetInvoices") {
            EXPECT_NE(box.text.find("This feature is not enabled"), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("(Error #3250)"), std::string::npos) << box.text;
        }
    }
    EXPECT_EQ(ui_.LastStatus(), "Idle");

    const auto output = home_ / "invoices.csv";
    closed_ = false;
    Open({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitFailed);
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace tessaly
