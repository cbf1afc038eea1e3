// Tests of the column types, the line feeds and the row deletion before an
// export.
#include "exporter/output/ExportPreparation.h"

#include <gtest/gtest.h>

#include "exporter/testing/CoreTestSupport.h"

namespace tessaly {
namespace {

using testing::ColumnCells;
using testing::MakeGrid;

TEST(exporter_FormatStrings, NumberColumnsNeedEveryCellNumeric) {
    const struct {
        const char* title;
        std::vector<std::string> cells;
        int type;
    } cases[] = {
        {"Amount", {"10.00", "", "-3.5"}, kColumnTypeNumber},
        {"Ratio", {"0.5", "0"}, kColumnTypeNumber},
        {"Code", {"123", "0123"}, kColumnTypeText},           // a significant leading zero
        {"Mixed", {"words", "more words", "12"}, kColumnTypeText},  // not by the last row
        {"Late word", {"12", "13", "n/a"}, kColumnTypeText},
        {"Bill To Postal Code", {"90210", "10001"}, kColumnTypeText},
        {"Empty", {"", "", ""}, kColumnTypeText},
        {"Card", {"4111111111111111"}, kColumnTypeText},  // more digits than a number keeps
    };
    for (const auto& c : cases) {
        ExportGrid grid = MakeGrid({c.title});
        for (const std::string& cell : c.cells) grid.AddRow({cell});
        FormatStrings(grid);
        EXPECT_EQ(grid.DataType(0), c.type) << c.title;
    }
}

TEST(exporter_FormatRemoveCRLF, LineFeedsBecomeBlanksInDataCellsOnly) {
    ExportGrid grid = MakeGrid({"Memo\nTitle"}, {{"one\r\ntwo\nthree"}, {"plain"}});
    FormatRemoveCRLF(grid);
    EXPECT_EQ(ColumnCells(grid, 0), (std::vector<std::string>{"Memo\nTitle", "one\r two three", "plain"}));
}

TEST(exporter_DeleteRows, RemovesTheSelectedRowsFromTheBottomUp) {
    ExportGrid grid = MakeGrid({"N"});
    for (int i = 1; i <= 10; ++i) grid.AddRow({std::to_string(i)});
    for (std::size_t row : {9u, 3u, 5u}) grid.SelectRow(row);
    RecordingUserInterface ui;
    EXPECT_TRUE(DeleteRows(grid, ui));
    // Removed from the bottom up, 9, 5 and 3 went, not the rows that moved up.
    EXPECT_EQ(ColumnCells(grid, 0),
              (std::vector<std::string>{"N", "1", "2", "4", "6", "7", "8", "10"}));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Deleting Rows...", "Idle"}));
    EXPECT_EQ(ui.busyDepth, 0);

    for (bool titleRow : {false, true}) {
        grid.ClearSelection();
        if (titleRow) {
            grid.SelectRow(0);
            grid.SelectRow(2);
        }
        EXPECT_FALSE(DeleteRows(grid, ui));
        EXPECT_EQ(grid.RowCount(), 8u);
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().text,
                  "No rows selected. Click on a row to select it. You can use the Ctrl key to select "
                  "and unselect multiple rows.");
        EXPECT_EQ(ui.boxes.back().icon, BoxIcon::Information);
    }
}

}  // namespace
}  // namespace tessaly
