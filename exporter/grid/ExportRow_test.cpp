// Tests of the grid's rows over the shared cells of a transaction.
#include "exporter/grid/ExportRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "exporter/grid/ExportGrid.h"
#include "exporter/testing/CoreTestSupport.h"

namespace tessaly {
namespace {

using Cells = ExportRow::Cells;

using SharedCells = ExportRow::SharedCells;

// Builds a new five-cell record on each call, with columns 2 and 3 left empty for rows to fill. It
// is const, so rows placed over it can read its cells but have to keep their own texts elsewhere.
std::shared_ptr<const SharedCells> Head() {
    return std::make_shared<const SharedCells>(Cells{"T1", "Acme", "", "", "Memo"});
}

TEST(exporter_ExportRow, LineRowsShareTheTransactionCellsAndSetTheirOwn) {
    const auto head = Head();
    ExportRow first = ExportRow::Over(head);
    // Both rows stand over the same object, so a write that leaked through one of them would show
    // in the other or in `head`.
    ExportRow second = ExportRow::Over(head);
    // Set out of column order, and a cell of the transaction overwritten.
    first[3] = "5";
    first[2] = "Widget";
    first[0] = "T1/1";
    // This row is written through Set and the other one through [], so the comparisons below cover
    // both ways of writing.
    second.Set(2, "Bolt");
    // An empty text is a value of its own here: the cell has to read "" from now on and not fall
    // back to the shared "Memo".
    second.Set(4, {});
    second.Set(1, "Acme");  // what it reads already
    first.Set(3, "6");      // a cell it set before
    EXPECT_EQ(first, (ExportRow{"T1/1", "Acme", "Widget", "6", "Memo"}));
    EXPECT_EQ(second, (ExportRow{"T1", "Acme", "Bolt", "", ""}));
    EXPECT_EQ(static_cast<Cells>(*head), (Cells{"T1", "Acme", "", "", "Memo"}));  // never written through
    EXPECT_EQ(static_cast<Cells>(first), (Cells{"T1/1", "Acme", "Widget", "6", "Memo"}));
    // Reads the row through its iterators, a path apart from the conversion to Cells used above.
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.end()),
              (Cells{"T1", "Acme", "Bolt", "", ""}));
    EXPECT_NE(first, second);
    ExportRow copy = first;
    copy[1] = "Other";
    EXPECT_EQ(first[1], "Acme");
}

// Adds the cells in the order they are given; the callers in these tests pass them by ascending
// column.
ExportRow::OwnCellList List(std::initializer_list<std::pair<std::size_t, std::string>> cells) {
    ExportRow::OwnCellList list;
    for (const auto& [column, text] : cells) list.Add(column, text);
    return list;
}

TEST(exporter_ExportRow, OwnCellsGivenAtOnceReadAsSetOnes) {
    const auto head = Head();
    // "Acme" equals the shared cell in column 1, so the list names four columns of which three
    // differ from the head.
    ExportRow given = ExportRow::Over(head, List({{0, "T1/1"}, {1, "Acme"}, {2, "Widget"}, {4, ""}}));
    ExportRow set = ExportRow::Over(head);
    set.Set(0, "T1/1");
    set.Set(1, "Acme");  // what it reads already
    set.Set(2, "Widget");
    set.Set(4, "");
    EXPECT_EQ(given, set);
    EXPECT_EQ(given, (ExportRow{"T1/1", "Acme", "Widget", "", ""}));
    // Only the cells that differ are held, and a cell set after stays packed.
    given.Set(3, "7");
    // Puts the shared text back in column 0. The row then has nothing of its own there, which is
    // why the list expected below starts at column 2.
    given.Set(0, "T1");
    ASSERT_NE(given.Shared(), nullptr);
    std::vector<std::pair<std::size_t, std::string>> own;
    for (const ExportRow::OwnCell& cell : given.OwnCells()) own.emplace_back(cell.column, cell.text);
    EXPECT_EQ(own, (std::vector<std::pair<std::size_t, std::string>>{{2, "Widget"}, {3, "7"}, {4, ""}}));
    given[1] = "Other";  // a cell to write in place: the row turns plain
    EXPECT_EQ(given.Shared(), nullptr);
    EXPECT_EQ(given, (ExportRow{"T1", "Other", "Widget", "7", ""}));
    EXPECT_EQ(static_cast<Cells>(*head), (Cells{"T1", "Acme", "", "", "Memo"}));
}

// Texts and columns past one byte of their packed lengths, and copies that
// outlive the row they were taken from.
TEST(exporter_ExportRow, PackedCellsKeepLongTextsAndFarColumns) {
    // 300 columns take the column numbers past 255, the largest value of one byte.
    Cells wide(300);
    // Gives the last column a shared text, so that the empty own cell set there below has
    // something to hide.
    wide[299] = "shared";
    const auto head = std::make_shared<const SharedCells>(wide);
    const std::string longText(70000, 'x');
    // The length of 4 is passed because the text holds a zero byte; without it the string would
    // end after "a".
    const std::string bytes("a\0b\xff", 4);
    struct Case {
        std::size_t column;
        std::string text;
    };
    // Lengths and columns 127 and 128 lie on both sides of the largest value seven bits can hold,
    // and 70000 is more than two bytes can count.
    const std::vector<Case> cases = {{0, "a"}, {127, std::string(127, 'b')}, {128, std::string(128, 'c')},
                                     {200, bytes}, {298, longText}, {299, ""}};
    ExportRow::OwnCellList list;
    for (const Case& c : cases) list.Add(c.column, c.text);
    // Held in an optional so that the row can be destroyed by reset() while its copy is still to
    // be read.
    std::optional<ExportRow> row = ExportRow::Over(head, list);
    list.Clear();  // the row holds its cells apart from the list
    list.Add(0, "reused");
    const ExportRow copy = *row;
    row.reset();
    Cells expected = wide;
    for (const Case& c : cases) expected[c.column] = c.text;
    for (const Case& c : cases) EXPECT_EQ(copy[c.column], c.text) << c.column;
    // Column 1 lies between the own cells at 0 and 127 and has to read the shared empty text, not
    // a neighbour's.
    EXPECT_EQ(copy[1], "");
    EXPECT_EQ(static_cast<Cells>(copy), expected);
    std::size_t visited = 0;
    copy.ForEachCell([&](std::string_view cell) { EXPECT_EQ(cell, expected[visited++]); });
    // The callback compares only the cells it is handed, so this count is what catches a walk that
    // stops early.
    EXPECT_EQ(visited, wide.size());
}

TEST(exporter_ExportRow, EachCellIsVisitedInColumnOrder) {
    const auto head = Head();
    const ExportRow plain{"a", "", "c"};
    // Covers own cells at the first column, after a gap and at the last column, then a row with
    // none of its own, then a row with no shared cells.
    for (const ExportRow& row : {ExportRow::Over(head, List({{0, "T1/1"}, {3, "5"}, {4, ""}})),
                                 ExportRow::Over(head), plain}) {
        std::vector<std::string> visited;
        row.ForEachCell([&visited](std::string_view cell) { visited.emplace_back(cell); });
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
    // Row 2 goes from T1, Acme, Bolt, "", changed to changed, T1, Acme, Bolt, "" by the move; the
    // insertion puts an empty cell at 1, and the removal at 2 takes out T1. Row 1 still has to
    // read "Memo".
    grid.SetCell(2, 4, "changed");
    grid.MoveColumn(4, 0);
    grid.InsertColumn(1, "New");
    grid.RemoveColumn(2);
    EXPECT_EQ(grid.Row(1), (ExportRow{"Memo", "", "Acme", "Widget", ""}));
    EXPECT_EQ(grid.Row(2), (ExportRow{"changed", "", "Acme", "Bolt", ""}));
    grid.SetColumnCount(6);
    EXPECT_EQ(grid.Cell(2, 5), "");
    // The list gives the source columns in their new order, so column 3 comes first and column 0
    // second.
    const ExportGrid picked = grid.WithColumns({3, 0});
    EXPECT_EQ(picked.Row(2), (ExportRow{"Bolt", "changed"}));
}

}  // namespace
}  // namespace tessaly
