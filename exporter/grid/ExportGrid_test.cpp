// Tests of the export grid model.
#include "exporter/grid/ExportGrid.h"

#include <gtest/gtest.h>

#include "exporter/testing/CoreTestSupport.h"
#include "platform/error/Error.h"

namespace tessaly {
namespace {

using testing::ColumnCells;
using testing::MakeGrid;
using testing::Titles;

// Runs the grid through small, hand-traceable changes and compares cells, titles, keys, types and
// selected positions after them. Within a test the steps build on one grid, so each expected value
// depends on the steps before it, and a step put in between shifts the later ones. The last test
// does the same at volume, adding many rows and removing them in one call.
TEST(exporter_ExportGrid, RowsAreCellsNeverTabText) {
    ExportGrid grid = MakeGrid({" Memo ", "Amount"});
    EXPECT_EQ(grid.Key(0), "Memo");  // keys are titles without blanks around
    grid.AddRow({"a\tb", "1"});
    grid.AddRow({"short"});
    EXPECT_EQ(grid.Cell(1, 0), "a\tb");
    EXPECT_EQ(grid.Cell(1, 1), "1");
    EXPECT_EQ(grid.Cell(2, 1), "");  // padded
    EXPECT_THROW(grid.AddRow({"1", "2", "3"}), quadrel::Error);
    // Two data rows and the titles make three rows, so 3 is the first position out of range.
    EXPECT_THROW(grid.Cell(3, 0), quadrel::Error);
    EXPECT_THROW(grid.RemoveRow(0), quadrel::Error);  // the titles stay
    EXPECT_EQ(grid.DataRowCount(), 2u);

    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 1u);
    EXPECT_EQ(grid.ColumnCount(), 1u);
    EXPECT_EQ(grid.Title(0), "");
}

TEST(exporter_ExportGrid, ColumnsMoveInsertAndGoWithTheirCells) {
    ExportGrid grid = MakeGrid({"A", "B", "C", "D"}, {{"a1", "b1", "c1", "d1"}});
    grid.SetDataType(0, kColumnTypeNumber);
    grid.MoveColumn(0, 2);
    EXPECT_EQ(Titles(grid), (ExportRow{"B", "C", "A", "D"}));
    EXPECT_EQ(grid.Row(1), (ExportRow{"b1", "c1", "a1", "d1"}));
    // The type set on column 0 has travelled with "A" to position 2.
    EXPECT_EQ(grid.DataType(2), kColumnTypeNumber);
    grid.MoveColumn(3, 0);
    EXPECT_EQ(Titles(grid), (ExportRow{"D", "B", "C", "A"}));
    grid.InsertColumn(1, "New");
    EXPECT_EQ(Titles(grid), (ExportRow{"D", "New", "B", "C", "A"}));
    EXPECT_EQ(grid.Cell(1, 1), "");
    grid.RemoveColumn(0);
    // The columns are now New, B, C, A.
    EXPECT_EQ(grid.FindColumn("A"), 3u);
    EXPECT_FALSE(grid.FindColumn("a"));  // keys compare exactly
    // Cuts off C and A, leaving New and B.
    grid.SetColumnCount(2);
    EXPECT_EQ(grid.Row(1), (ExportRow{"", "b1"}));

    const ExportGrid picked = grid.WithColumns({1, 1, 0});
    EXPECT_EQ(Titles(picked), (ExportRow{"B", "B", "New"}));
    EXPECT_EQ(picked.Key(0), "B");
}

TEST(exporter_ExportGrid, SelectionFollowsRemovedAndInsertedRows) {
    ExportGrid grid = MakeGrid({"N"});
    for (int i = 1; i <= 6; ++i) grid.AddRow({std::to_string(i)});
    grid.SelectRow(5);
    grid.SelectRow(2);
    grid.SelectRow(4);
    grid.SelectRow(4, false);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<std::size_t>{2, 5}));
    // Row 3 is not selected itself; it only pulls 5 down to 4, where the text "5" now stands.
    grid.RemoveRow(3);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(grid.Cell(4, 0), "5");
    grid.InsertRow(1, {"0"});
    EXPECT_EQ(grid.SelectedRows(), (std::vector<std::size_t>{3, 5}));
    // This time the removed row is a selected one: its entry goes, and 5 becomes 4.
    grid.RemoveRow(3);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<std::size_t>{4}));
    grid.MoveRow(1, 2);
    // Before the move the column read N, 0, 1, 4, 5, 6; the rows "2" and "3" had been removed.
    EXPECT_EQ(ColumnCells(grid, 0), (std::vector<std::string>{"N", "1", "0", "4", "5", "6"}));
}

TEST(exporter_ExportGrid, HoldsManyRowsCheaply) {
    ExportGrid grid = MakeGrid(std::vector<std::string>(40, "Col"));
    const ExportRow row(40, "value");
    for (int i = 0; i < 100'000; ++i) grid.AddRow(row);
    // The predicate accepts every row, so just the titles are kept.
    const std::size_t removed = grid.RemoveDataRowsIf([&](const ExportRow&) { return true; });
    EXPECT_EQ(removed, 100'000u);
    EXPECT_EQ(grid.RowCount(), 1u);
}

}  // namespace
}  // namespace tessaly
