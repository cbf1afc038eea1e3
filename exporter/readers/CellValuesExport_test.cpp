// The company's values in the export files, end to end against the sandbox
// host on a copy of the sample company changed at test time: quantities,
// rates and build points finer than an amount keep every digit; no number
// cell of any export is written with an exponent; and a date, quantity or
// cost that a record or line does not hold (an invoice without a ship
// date, a subtotal, discount, group or description-only line) is an empty
// cell, not the zero date's time, a quantity of 1 or a cost of 0.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "exporter/options/ExportType.h"
#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/text/NumericText.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace {

class CellValuesExportTest : public WatchedExportTest {
protected:
    // The company copy with the first `from` after `after` replaced by `to`.
    void Change(std::string_view after, std::string_view from, std::string_view to) {
        std::string text = platform::ReadFileBytes(Company());
        const std::size_t start = text.find(after);
        ASSERT_NE(start, std::string::npos) << after;
        const std::size_t at = text.find(from, start);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        platform::WriteFileAtomically(Company(), text);
    }

    // The grid's rows whose cell under `key` is `value`.
    std::vector<Cells> RowsWhere(std::string_view key, std::string_view value) const {
        std::vector<Cells> rows;
        const auto column = model_->grid.FindColumn(key);
        if (!column) return rows;
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
            if (model_->grid.Cell(r, *column) == value) rows.push_back(Row(r));
        }
        return rows;
    }

    Cells CellsOf(const Cells& row, std::initializer_list<std::string_view> keys) const {
        Cells cells;
        for (std::string_view key : keys) cells.push_back(CellOf(row, key));
        return cells;
    }
};

TEST_F(CellValuesExportTest, QuantitiesRatesAndBuildPointsExportDigitForDigit) {
    const std::string_view charge = "<ChargeRet>\n      <TxnID>12C-1698938100</TxnID>";  // ST-1
    Change(charge, "<Quantity>1</Quantity>", "<Quantity>1234567.12345</Quantity>");
    Change(charge, "<Rate>15.00</Rate>", "<Rate>12.34567</Rate>");
    Change("<RefNumber>SO-4</RefNumber>", "<Invoiced>1.00</Invoiced>", "<Invoiced>0.00001</Invoiced>");
    Change("<Name>Gadget</Name>", "<BuildPoint>5</BuildPoint>", "<BuildPoint>0.00001</BuildPoint>");
    Open({});

    // The charges are queried by the date pickers.
    model_->choices.dateFrom = {2024, 1, 1};
    model_->choices.dateTo = {2024, 12, 31};
    ASSERT_EQ(RetrieveAll("Statement Charge"), RetrievalOutcome::Completed);
    const auto charges = RowsOf("ST-1");
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(CellsOf(charges[0], {"Quantity", "Rate"}), (Cells{"1234567.12345", "12.34567"}));

    // The group line holds a quantity but neither a rate nor an invoiced
    // quantity of its own.
    ASSERT_EQ(RetrieveAll("Sales Order"), RetrievalOutcome::Completed);
    const auto order = RowsOf("SO-4");
    ASSERT_EQ(order.size(), 2u);
    const std::initializer_list<std::string_view> line = {"TxnLine Item", "TxnLine Quantity", "TxnLine Cost",
                                                          "TxnLine Qty Invoiced"};
    EXPECT_EQ(CellsOf(order[0], line), (Cells{"Widget", "1", "25", "0.00001"}));
    EXPECT_EQ(CellsOf(order[1], line), (Cells{"Starter Kit", "1", "", ""}));

    ASSERT_EQ(RetrieveAll("Assembly Item List"), RetrievalOutcome::Completed);
    const auto gadget = RowsWhere("Assembly Item Name", "Gadget");
    ASSERT_FALSE(gadget.empty());
    for (const Cells& row : gadget) EXPECT_EQ(CellOf(row, "Build Point"), "0.00001");
}

// Every number of the company that is no amount made 0.00001 or -0.00001
// in turn; every export type then runs, and each of its cells is scanned.
TEST_F(CellValuesExportTest, NoCellOfAnyExportHoldsAnExponent) {
    std::string text = platform::ReadFileBytes(Company());
    int changed = 0;
    for (std::string_view tag : {"Quantity", "Rate", "Cost", "MarkupRate", "MarkupRatePercent", "ReorderPoint",
                                 "BuildPoint", "Invoiced", "ReceivedQuantity", "ExchangeRate", "PurchaseCost",
                                 "SalesPrice", "QuantityOnHand", "AverageCost", "QuantityOnOrder",
                                 "QuantityOnSalesOrder", "PriceLevelFixedPercentage", "CustomPrice"}) {
        const std::string open = "<" + std::string(tag) + ">";
        const std::string close = "</" + std::string(tag) + ">";
        for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
            at += open.size();
            const std::size_t end = text.find(close, at);
            if (end == std::string::npos) break;
            text.replace(at, end - at, changed++ % 2 == 0 ? "0.00001" : "-0.00001");
        }
    }
    ASSERT_GT(changed, 100);
    platform::WriteFileAtomically(Company(), text);

    Open({"/ORRINTH BILL", "/DEPOSIT ABA"});
    bool positive = false;
    bool negative = false;
    for (const ExportTypeInfo& type : kExportTypes) {
        SCOPED_TRACE(std::string(type.name));
        ASSERT_TRUE(model_->choices.SelectExportTypeNamed(type.name));
        model_->ChooseFilter(FilterOption::RefNo);
        model_->SetSuppress(false);
        model_->choices.dateFrom = {2024, 1, 1};
        model_->choices.dateTo = {2024, 12, 31};
        ui_.answers.push_back(BoxAnswer::Yes);  // get all records
        EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
            for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) {
                const std::string_view cell = model_->grid.Cell(r, c);
                if (IsNumericText(cell)) {
                    EXPECT_EQ(cell.find_first_of("eE"), std::string::npos) << model_->grid.Title(c) << ": " << cell;
                }
                positive = positive || cell == "0.00001";
                negative = negative || cell == "-0.00001";
            }
        }
    }
    EXPECT_TRUE(positive);
    EXPECT_TRUE(negative);
}

TEST_F(CellValuesExportTest, DatesQuantitiesAndCostsTheRecordLacksAreEmpty) {
    // A subtotal, a discount and a description-only line after invoice
    // 1001's two lines, as QuickBooks answers them.
    Change("<TxnLineID>102-1698938100</TxnLineID>", "</InvoiceLineRet>",
           "</InvoiceLineRet>"
           "<InvoiceLineRet><TxnLineID>103-1698938100</TxnLineID><ItemRef><ListID>80000045-1698938100</ListID>"
           "<FullName>Subtotal</FullName></ItemRef><Desc>Subtotal</Desc><Amount>1000.00</Amount></InvoiceLineRet>"
           "<InvoiceLineRet><TxnLineID>104-1698938100</TxnLineID><ItemRef><ListID>80000044-1698938100</ListID>"
           "<FullName>Loyalty Discount</FullName></ItemRef><Desc>Loyal customer discount</Desc>"
           "<RatePercent>5.00</RatePercent><Amount>-50.00</Amount></InvoiceLineRet>"
           "<InvoiceLineRet><TxnLineID>105-1698938100</TxnLineID><Desc>Thank you</Desc></InvoiceLineRet>");
    Open({});
    ASSERT_EQ(RetrieveAll("Invoice"), RetrievalOutcome::Completed);
    // No invoice of the sample company has a ship date.
    ASSERT_GT(model_->grid.RowCount(), 1u);
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) EXPECT_EQ(CellOf(Row(r), "Ship Date"), "") << r;

    const auto rows = RowsOf("1001");
    ASSERT_EQ(rows.size(), 5u);
    std::vector<Cells> lines;
    for (const Cells& row : rows) {
        lines.push_back(CellsOf(row, {"Due Date", "TxnLine Item", "TxnLine Service Date", "TxnLine Quantity",
                                      "TxnLine Cost", "TxnLine Amount"}));
    }
    EXPECT_EQ(lines, (std::vector<Cells>{{"1/15/2024", "Consulting", "", "10", "95", "950"},
                                         {"1/15/2024", "Widget", "", "2", "25", "50"},
                                         {"1/15/2024", "Subtotal", "", "", "", "1000"},
                                         {"1/15/2024", "Loyalty Discount", "", "", "5", "-50"},
                                         {"1/15/2024", "", "", "", "", "0"}}));
}

// An inventory part without a reorder point and an assembly without a
// build point: empty cells, not 0.
TEST_F(CellValuesExportTest, AReorderOrBuildPointTheItemLacksIsEmpty) {
    Change("<Name>Widget</Name>", "<ReorderPoint>20</ReorderPoint>", "");
    Change("<Name>Gadget</Name>", "<BuildPoint>5</BuildPoint>", "");
    Open({});
    ASSERT_EQ(RetrieveAll("Item List"), RetrievalOutcome::Completed);
    const auto widget = RowsWhere("Item Name", "Widget");
    ASSERT_EQ(widget.size(), 1u);
    EXPECT_EQ(CellOf(widget[0], "Reorder Point"), "");
    EXPECT_NE(CellOf(widget[0], "Qty on Hand"), "");
    ASSERT_EQ(RetrieveAll("Assembly Item List"), RetrievalOutcome::Completed);
    const auto gadget = RowsWhere("Assembly Item Name", "Gadget");
    ASSERT_FALSE(gadget.empty());
    for (const Cells& row : gadget) EXPECT_EQ(CellOf(row, "Build Point"), "");
    const auto gizmo = RowsWhere("Assembly Item Name", "Gizmo");
    ASSERT_FALSE(gizmo.empty());
    EXPECT_EQ(CellOf(gizmo[0], "Build Point"), "10");
}

}  // namespace
}  // namespace tessaly
