// Tests of the grid's rows over the shared cells of a transaction.
#include "exporter/grid/ExportRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exporter/grid/ExportGrid.h"
#include "exporter/testing/CoreTestSupport.h"

namespace tessaly {
namespace {

using Cells = ExportRow::Cells;

std::shared_ptr<const Cells> Head() { return std::make_shared<const Cells>(Cells{"T1", "Acme", "", "", "Memo"}); }

TEST(exporter_ExportRow, LineRowsShareTheTransactionCellsAndSetTheirOwn) {
    const auto head = Head();
    ExportRow first = ExportRow::Over(head);
    ExportRow second = ExportRow::Over(head);
    // Set out of column order, and a cell of the transaction overwritten.
    first[3] = "5";
    first[2] = "Widget";
    first[0] = "T1/1";
    second.Set(2, "Bolt");
    second.Set(4, {});
    second.Set(1, "Acme");  // what it reads already
    first.Set(3, "6");      // a cell it set before
    EXPECT_EQ(first, (ExportRow{"T1/1", "Acme", "Widget", "6", "Memo"}));
    EXPECT_EQ(second, (ExportRow{"T1", "Acme", "Bolt", "", ""}));
    EXPECT_EQ(*head, (Cells{"T1", "Acme", "", "", "Memo"}));  // never written through
    EXPECT_EQ(static_cast<Cells>(first), (Cells{"T1/1", "Acme", "Widget", "6", "Memo"}));
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.end()),
              (Cells{"T1", "Acme", "Bolt", "", ""}));
    EXPECT_NE(first, second);
    ExportRow copy = first;
    copy[1] = "Other";
    EXPECT_EQ(first[1], "Acme");
}

TEST(exporter_ExportRow, OwnCellsGivenAtOnceReadAsSetOnes) {
    const auto head = Head();
    std::vector<ExportRow::OwnCell> own = {{0, "T1/1"}, {1, "Acme"}, {2, "Widget"}, {4, ""}};
    ExportRow given = ExportRow::Over(head, own);
    ExportRow set = ExportRow::Over(head);
    set.Set(0, "T1/1");
    set.Set(1, "Acme");  // what it reads already
    set.Set(2, "Widget");
    set.Set(4, "");
    EXPECT_EQ(given, set);
    EXPECT_EQ(given, (ExportRow{"T1/1", "Acme", "Widget", "", ""}));
    given.Set(3, "7");  // set after as before
    given[1] = "Other";
    EXPECT_EQ(given, (ExportRow{"T1/1", "Other", "Widget", "7", ""}));
    EXPECT_EQ(*head, (Cells{"T1", "Acme", "", "", "Memo"}));
}

TEST(exporter_ExportRow, EachCellIsVisitedInColumnOrder) {
    const auto head = Head();
    std::vector<ExportRow::OwnCell> own = {{0, "T1/1"}, {3, "5"}, {4, ""}};
    const ExportRow plain{"a", "", "c"};
    for (const ExportRow& row : {ExportRow::Over(head, own), ExportRow::Over(head), plain}) {
        std::vector<std::string> visited;
        row.ForEachCell([&visited](const std::string& cell) { visited.push_back(cell); });
        EXPECT_EQ(visited, static_cast<Cells>(row));
    }
}

TEST(exporter_ExportRow, ColumnChangesOnSharedRowsKeepEveryCell) {
    const auto head = Head();
    ExportGrid grid = testing::MakeGrid({"TxnId", "Customer", "Item", "Qty", "Memo"});
    for (const char* item : {"Widget", "Bolt"}) {
        ExportRow row = ExportRow::Over(head);
        row[2] = item;
        grid.AddRow(std::move(row));
    }
    grid.SetCell(2, 4, "changed");
    grid.MoveColumn(4, 0);
    grid.InsertColumn(1, "New");
    grid.RemoveColumn(2);
    EXPECT_EQ(grid.Row(1), (ExportRow{"Memo", "", "Acme", "Widget", ""}));
    EXPECT_EQ(grid.Row(2), (ExportRow{"changed", "", "Acme", "Bolt", ""}));
    grid.SetColumnCount(6);
    EXPECT_EQ(grid.Cell(2, 5), "");
    const ExportGrid picked = grid.WithColumns({3, 0});
    EXPECT_EQ(picked.Row(2), (ExportRow{"Bolt", "changed"}));
}

}  // namespace
}  // namespace tessaly
