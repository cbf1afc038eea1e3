// Tests of the field map model and its OK.
#include "exporter/grid/FieldMap.h"

#include <gtest/gtest.h>

#include "exporter/grid/MapFile.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace {

using testing::ColumnCells;
using testing::MakeGrid;
using testing::Titles;

// Adds run options to the shared home fixture. Each TEST_F gets a new fixture, so FieldsSelected
// and the recorded boxes start afresh in every test.
class exporter_FieldMap : public testing::HomeTest {
protected:
    // Turns saving off on the caller's own map, so tests that look only at the grid write no map
    // file. Tests about saving call map.Ok directly.
    FieldMap::OkResult Ok(FieldMap& map, ExportGrid& grid) {
        map.saveMap = false;
        return map.Ok(grid, options_, store_, ui_);
    }
    RunOptions options_;
};

TEST_F(exporter_FieldMap, LoadsOneRowPerColumn) {
    const ExportGrid grid = MakeGrid({"Date", "Class", "Amount", "Class", "User Defined 1"});
    const FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    // Asserted, not just expected, since the lines below index up to row 4.
    ASSERT_EQ(map.rows.size(), 5u);
    EXPECT_EQ(map.rows[1].fieldName, "Class");
    EXPECT_EQ(map.rows[3].fieldName, "Class1");  // the last "Class" column
    EXPECT_EQ(map.rows[3].label, "Class");
    EXPECT_EQ(map.rows[0].include, "True");
    EXPECT_EQ(map.rows[4].include, "False");  // "User Defined" starts excluded
    EXPECT_EQ(map.rows[4].order, "5");
    EXPECT_EQ(map.OrderChoices(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(exporter_FieldMap, OrdersMoveColumnsAndExclusionsRemoveThem) {
    ExportGrid grid = MakeGrid({"A", "B", "C"}, {{"a", "b", "c"}});
    FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    // Sorted by order, the rows run B, C, A. B moves to the front, giving B, A, C; C goes to index
    // 1, giving B, C, A; A at order 3 stays last.
    map.rows[0].order = "3";
    map.rows[1].order = "1";
    map.rows[2].order = "2";
    // Works on a copy because OK gives the columns new keys such as "B1". The second map below
    // looks for "A", "B" and "C" and needs the grid with its first keys.
    ExportGrid reordered = grid;
    ASSERT_EQ(Ok(map, reordered), FieldMap::OkResult::Applied);
    EXPECT_EQ(Titles(reordered), (ExportRow{"B", "C", "A"}));
    EXPECT_EQ(reordered.Row(1), (ExportRow{"b", "c", "a"}));
    EXPECT_EQ(reordered.Key(0), "B1");  // label + option row after the sort
    EXPECT_EQ(reordered.Key(2), "A3");
    EXPECT_TRUE(options_.FieldsSelected);

    FieldMap excluding = FieldMap::FromGrid(grid, "Invoice");
    excluding.rows[0].order = "3";
    // Excluded at order 1, so B is dropped first and A, C remain. C at order 2 stays second; A
    // asks for place 3 of 2 and goes to the end, giving C, A.
    excluding.rows[1] = {"B", "False", "B", "", "1"};
    excluding.rows[2].order = "2";
    ASSERT_EQ(Ok(excluding, grid), FieldMap::OkResult::Applied);
    EXPECT_EQ(Titles(grid), (ExportRow{"C", "A"}));
}

TEST_F(exporter_FieldMap, LabelsRetitleAndStaticValuesFillEveryDataRow) {
    ExportGrid grid = MakeGrid({"Memo", "Ref", "Amount"}, {{"m1", "1", "5"}, {"m2", "2", "6"}});
    FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    // Changes the label only. The field name stays "Memo", and it is what finds the column.
    map.rows[0].label = "Note";
    map.rows[1].staticValue = "ABC";
    map.rows[2].staticValue = "   ";  // blanks only: no static value
    ASSERT_EQ(Ok(map, grid), FieldMap::OkResult::Applied);
    EXPECT_EQ(Titles(grid), (ExportRow{"Note", "Ref", "Amount"}));
    // ColumnCells gives the title first, so this also shows that the static value leaves row 0
    // alone.
    EXPECT_EQ(ColumnCells(grid, 1), (std::vector<std::string>{"Ref", "ABC", "ABC"}));
    EXPECT_EQ(ColumnCells(grid, 2), (std::vector<std::string>{"Amount", "5", "6"}));
}

TEST_F(exporter_FieldMap, TwoClassColumnsEachFindTheirOwn) {
    ExportGrid grid = MakeGrid({"Class", "Amount", "Class"}, {{"East", "5", "Line East"}});
    FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    EXPECT_EQ(map.rows[0].fieldName, "Class");
    EXPECT_EQ(map.rows[2].fieldName, "Class1");
    // Labels unchanged: the first column is keyed "Class1" (label + row 1)
    // before the row named "Class1" looks for its column; it must still
    // find the second one.
    ASSERT_EQ(Ok(map, grid), FieldMap::OkResult::Applied);
    EXPECT_EQ(Titles(grid), (ExportRow{"Class", "Amount", "Class"}));
    EXPECT_EQ(grid.Row(1), (ExportRow{"East", "5", "Line East"}));
    EXPECT_EQ(grid.Key(0), "Class1");
    EXPECT_EQ(grid.Key(1), "Amount2");
    // Built from the label "Class" and row 3, not from the field name "Class1".
    EXPECT_EQ(grid.Key(2), "Class3");
}

TEST_F(exporter_FieldMap, ABlankLabelBlocksOkAndChangesNothing) {
    const ExportGrid original = MakeGrid({"A", "B"}, {{"a", "b"}});
    ExportGrid grid = original;
    FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    map.rows[1] = {"B", "False", "", "", "1"};  // excluded, still checked
    // Together with the other row's order 1 this asks for a swap, so a sort of the rows or a
    // rewritten grid would be noticed.
    map.rows[0].order = "2";
    // Gives a save somewhere to write, so that the missing file below shows that none took place.
    map.currentMapPath = (home_.Path() / "never.dat").string();
    EXPECT_EQ(map.Ok(grid, options_, store_, ui_), FieldMap::OkResult::BlankLabels);
    EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{
                               "Field Labels cannot be blank. Please correct the cells in yellow or "
                               "click cancel to keep the current selection of fields."}));
    EXPECT_EQ(ui_.boxes[0].icon, BoxIcon::Critical);
    // Only the row with the empty label is marked.
    EXPECT_EQ(map.marked, (std::vector<bool>{false, true}));
    EXPECT_EQ(grid.Rows(), original.Rows());
    EXPECT_FALSE(options_.FieldsSelected);
    EXPECT_FALSE(platform::FileExists(map.currentMapPath));  // nothing saved
    EXPECT_EQ(map.rows[0].order, "2");  // rows not sorted either
}

TEST_F(exporter_FieldMap, AnyBadRowLeavesTheGridWhole) {
    const ExportGrid original = MakeGrid({"A", "B", "C"}, {{"a", "b", "c"}});
    // Each case replaces one whole option row, by its index from 0. The first three fail while the
    // rows are read, the last one only when its column is looked up.
    const struct {
        std::size_t row;
        FieldMapRow value;
    } cases[] = {
        {2, {"C", "", "C", "", "3"}},        // an include flag emptied by Load Map
        {2, {"C", "True", "C", "", "two"}},  // an order that is no number
        {2, {"C", "True", "C", "", "0"}},
        {2, {"Gone", "True", "C", "", "3"}},  // a name no column carries
    };
    for (const auto& c : cases) {
        ExportGrid grid = original;
        FieldMap map = FieldMap::FromGrid(grid, "Invoice");
        // Swaps A and B. In the "Gone" case both have already been moved in the planned list when
        // the third row fails, so a grid changed step by step would show it.
        map.rows[0].order = "2";
        map.rows[1].order = "1";
        map.rows[c.row] = c.value;
        // Drops the boxes of the previous case, so that the count below belongs to this one.
        ui_.boxes.clear();
        EXPECT_EQ(Ok(map, grid), FieldMap::OkResult::Invalid) << c.value.fieldName;
        EXPECT_EQ(grid.Rows(), original.Rows());
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].title, "Error in frmExportOptions: Sub OKButton_Click");
    }
}

TEST_F(exporter_FieldMap, OkSavesTheMapWhenAsked) {
    ExportGrid grid = MakeGrid({"Memo"}, {{"m"}});
    FieldMap map = FieldMap::FromGrid(grid, "Invoice w/ Payments");
    // A map from FromGrid has no path yet, and saveMap is on by default, so the path has to be set
    // before OK.
    map.currentMapPath = DefaultMapPath(folders_, map.exportType).string();
    ASSERT_EQ(map.Ok(grid, options_, store_, ui_), FieldMap::OkResult::Applied);
    // A header line, then one line per row with field name, include flag, label, static value and
    // order. The empty static value leaves two commas side by side.
    EXPECT_EQ(platform::ReadTextFile(map.currentMapPath), "[TSY 5.0 Map]\r\nMemo,True,Memo,,1\r\n");
    // The path is also remembered in the settings, under the export type.
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), map.currentMapPath);
}

TEST_F(exporter_FieldMap, SelectAllAndClearMap) {
    // The middle column starts excluded, so the loop at the end shows that clearing the map
    // includes it too.
    const ExportGrid grid = MakeGrid({"Class", "User Defined 1", "Class"});
    FieldMap map = FieldMap::FromGrid(grid, "Invoice");
    map.SetSelectAll(false);
    EXPECT_EQ(map.rows[0].include, "False");
    map.rows[0].label = "Changed";
    map.rows[0].staticValue = "X";
    map.rows[0].order = "3";

    EXPECT_FALSE(map.ClearMap(ui_));  // no answer: Cancel is the default
    EXPECT_EQ(ui_.boxes.back().defaultAnswer, BoxAnswer::Cancel);
    EXPECT_EQ(map.rows[0].label, "Changed");

    // Queues the answer that the next box will receive.
    ui_.answers.push_back(BoxAnswer::Ok);
    EXPECT_TRUE(map.ClearMap(ui_));
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(map.rows[r].include, "True");
        EXPECT_EQ(map.rows[r].staticValue, "");
        EXPECT_EQ(map.rows[r].order, std::to_string(r + 1));
    }
    EXPECT_EQ(map.rows[0].label, "Class");
    // The label is reset from the field name, so it reads "Class1" here although the column's
    // title is "Class".
    EXPECT_EQ(map.rows[2].label, "Class1");
}

}  // namespace
}  // namespace tessaly
