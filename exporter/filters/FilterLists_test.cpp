// Tests of the filter lists, grid filtering and the filter selection file.
#include <gtest/gtest.h>

#include "exporter/filters/FilterLists.h"
#include "exporter/filters/FilterSelectionFile.h"
#include "exporter/filters/GridFilter.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace {

using testing::ColumnCells;
using testing::MakeGrid;

// Checks filling, filtering and saving without a company: the fake source below hands out fixed
// names, accounts and classes, and a recording user interface keeps the status texts and boxes for
// comparison. The source counts its list queries, so a test can prove that a filled list was not
// read again, and its two switches change the account numbering and make the class query fail. The
// grid tests add entries by hand instead, and the file tests run a save and a load through a real
// text file.
class FakeSource : public FilterSource {
public:
    std::vector<std::string> ActiveNames(NameKind kind) override {
        ++queries;
        switch (kind) {
            case NameKind::Customer: return {"Acme", "Beta:Job 1"};
            case NameKind::Vendor: return {"Acme", "Supplies"};
            case NameKind::Employee: return {"Ann"};
            case NameKind::OtherName: return {};
        }
        // Reached by none of the four kinds; it gives the function a return value after the
        // switch.
        return {};
    }
    std::vector<Account> Accounts() override {
        ++queries;
        // One account has no number and one has blanks around it, so the tests can see the first
        // left out and the second kept untrimmed.
        return {{"1200", "Receivables"}, {"", "Unnumbered"}, {" 1000 ", "Checking"}};
    }
    // Not counted in `queries`, which covers only the three list queries.
    bool UsesAccountNumbers() override { return numbers; }
    std::vector<std::string> Classes() override {
        ++queries;
        if (failClasses) throw quadrel::Error(0x800403E8, "quadrel", "QBConnect has not been called, or it failed");
        return {"West", "East"};
    }
    bool numbers = true;
    bool failClasses = false;
    int queries = 0;
};

// Looks the entry up by its exact text, suffix included. A failed ASSERT leaves only this helper,
// before the empty optional is read; the calling test goes on.
void Check(FilterList& list, std::string_view entry) {
    auto index = list.Find(entry);
    ASSERT_TRUE(index) << entry;
    list.SetChecked(*index, true);
}

TEST(exporter_FilterLists, FillingFollowsTheKindsAndTheExportType) {
    FakeSource source;
    RecordingUserInterface ui;
    FilterLists lists;
    ShowFilterTab(kNamesFilterTab, lists, "Invoice", source, ui);
    // Two customers, two vendors, one employee and no other names make five. "Acme" stands twice
    // because the suffix keeps the customer and the vendor apart.
    ASSERT_EQ(lists.names.Count(), 5u);
    EXPECT_EQ(lists.names.Entry(0), "Acme [C]");  // sorted
    EXPECT_EQ(lists.names.Entry(1), "Acme [V]");
    EXPECT_EQ(lists.names.Entry(2), "Ann [E]");
    EXPECT_EQ(ui.statuses.front(), "Getting customer names for filter, please wait...");
    EXPECT_EQ(ui.LastStatus(), "Idle");

    ShowFilterTab(kAccountsFilterTab, lists, "Invoice", source, ui);  // not an account type
    EXPECT_TRUE(lists.accounts.Empty());
    ShowFilterTab(kAccountsFilterTab, lists, "Payroll Detail Report", source, ui);
    ASSERT_EQ(lists.accounts.Count(), 2u);  // numbers as stored, none for the unnumbered
    EXPECT_EQ(lists.accounts.Entry(0), " 1000 ");
    // The list held two entries before this call, so finding it empty shows that the button clears
    // the list even for a type it does not fill again.
    RequeryAccounts(lists, "Payroll Detail Report", source, ui);  // the button lists eight types
    EXPECT_TRUE(lists.accounts.Empty());
    source.numbers = false;
    RequeryAccounts(lists, "Bill", source, ui);
    // Without account numbers the full names are listed, so "Unnumbered" counts too: three entries
    // instead of two.
    EXPECT_EQ(lists.accounts.Count(), 3u);

    // Taken after the fills above; an equal count later means that neither of the next two calls
    // asked the source for a list.
    const int before = source.queries;
    ShowFilterTab(kNamesFilterTab, lists, "Invoice", source, ui);  // filled: left alone
    ShowFilterTab(kClassesFilterTab, lists, "Customer List", source, ui);
    EXPECT_EQ(source.queries, before);
    EXPECT_TRUE(lists.classes.Empty());

    // The source now throws from Classes(). The failure must end in a box and not reach the test,
    // and a busy depth of 0 shows that the wait cursor is released on this path too.
    source.failClasses = true;
    RequeryClasses(lists, "Invoice", source, ui);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().title, "Error in frmMain: Sub cmdClassesRequery_Click");
    EXPECT_EQ(ui.busyDepth, 0);

    // Gives ClearFilters a mark to remove; the names are still listed from the first fill.
    Check(lists.names, "Ann [E]");
    ClearFilters(lists, ui);
    EXPECT_FALSE(lists.AnyChecked());
    EXPECT_EQ(ui.boxes.back().text, "Filters cleared.");
}

TEST(exporter_GridFilter, NamesIgnoreCaseAndTheirSuffix) {
    FilterLists lists;
    lists.names.Add("Acme [C]");
    lists.names.Add("Zed [V]");
    // Only Acme is checked. "Zed [V]" is listed but unchecked, so the Zed row must go.
    Check(lists.names, "Acme [C]");
    ExportGrid grid = MakeGrid({"Customer", "Amount"},
                               {{"ACME", "1"}, {"Acme Inc", "2"}, {"acme", "3"}, {"Zed", "4"}});
    RecordingUserInterface ui;
    FilterGrid(grid, lists, "Invoice", ui);
    // Cells are compared whole: "ACME" and "acme" pass, "Acme Inc" does not. The column's title
    // comes first in the result, then amounts 1 and 3.
    EXPECT_EQ(ColumnCells(grid, 1), (std::vector<std::string>{"Amount", "1", "3"}));
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Applying Names Filter.."}));

    // Types the filter does not cover keep every row, with the status shown.
    ExportGrid deposit = MakeGrid({"Customer"}, {{"Other"}});
    // "Deposit" has a table row without a names column, while "Customer List" has no table row at
    // all; the two calls cover both ways of skipping a filter.
    FilterGrid(deposit, lists, "Deposit", ui);
    FilterGrid(deposit, lists, "Customer List", ui);
    EXPECT_EQ(deposit.DataRowCount(), 1u);
}

TEST(exporter_GridFilter, PairsPassOnEitherCellAndFiltersCombine) {
    FilterLists lists;
    lists.names.Add("Ann [E]");
    Check(lists.names, "Ann [E]");
    lists.classes.Add("East");
    Check(lists.classes, "East");
    ExportGrid grid = MakeGrid({"Entity", "Customer", "Class"}, {
                                                                   {"Ann", "Acme", "East"},
                                                                   {"Bob", "ann", "East"},
                                                                   {"Bob", "Acme", "East"},
                                                                   {"Ann", "Acme", "West"},
                                                               });
    RecordingUserInterface ui;
    FilterGrid(grid, lists, "Time Tracking", ui);
    // The names filter drops the third row, where neither cell is Ann, and keeps the second
    // through its Customer cell. The classes filter then drops the fourth row for "West", which
    // leaves the first two.
    EXPECT_EQ(ColumnCells(grid, 1), (std::vector<std::string>{"Customer", "Acme", "ann"}));
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Applying Names Filter..", "Applying Classes Filter.."}));
}

TEST(exporter_GridFilter, AMissingColumnRemovesNothingAndIsReported) {
    // Bill compares one account column and a pair of class columns, and the grid has none of them,
    // so one call goes through both error paths.
    FilterLists lists;
    lists.accounts.Add("1200");
    Check(lists.accounts, "1200");
    lists.classes.Add("East");
    Check(lists.classes, "East");
    // Suppressed lines: no line account or class columns.
    ExportGrid grid = MakeGrid({"Vendor", "Amount"}, {{"Supplies", "5"}});
    RecordingUserInterface ui;
    FilterGrid(grid, lists, "Bill", ui);
    EXPECT_EQ(grid.DataRowCount(), 1u);
    // Must stop the test on a wrong count, since the next lines index both boxes.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].title, "Error in frmMain: Function FilterGridContents");  // then on
    EXPECT_EQ(ui.boxes[1].title, "Error in frmMain: Sub FilterGrid");               // a pair: the end
    // The text names the missing column, which shows that the message of the thrown error reaches
    // the box.
    EXPECT_NE(ui.boxes[0].text.find("TxnExpLine Account"), std::string::npos);
}

// The base fixture supplies `folders_` and `ui_`, which the tests below use for the file's place
// and the recorded boxes.
class exporter_FilterSelectionFile : public testing::HomeTest {};

TEST_F(exporter_FilterSelectionFile, SavesTheCheckedEntriesAndChecksThemAgain) {
    FakeSource source;
    FilterLists lists;
    // The Fill functions take no export type, so all three lists can be filled here without
    // choosing one that allows it.
    FillNames(lists.names, source, ui_);
    FillAccounts(lists.accounts, source, ui_);
    FillClasses(lists.classes, source, ui_);
    Check(lists.names, "Acme [C]");
    Check(lists.accounts, "1200");
    Check(lists.classes, "East");
    ASSERT_TRUE(SaveFilterSelections(lists, folders_, ui_));
    const auto path = folders_.documents / "TSY Filter.txt";
    // The text ends with CR LF although FilterSelectionText leaves the last line end out; it is
    // added on writing.
    EXPECT_EQ(platform::ReadTextFile(path),
              "[TSY 5.0 Filter]\r\nName\tAcme [C]\r\nAccount\t1200\r\nClass\tEast\r\n");

    // Starts with empty lists, so the load has to fill them from the source before it can find the
    // saved entries.
    FilterLists restored;
    LoadFilterSelections(restored, folders_, source, ui_);
    EXPECT_EQ(restored.names.CheckedEntries(), (std::vector<std::string>{"Acme [C]"}));
    EXPECT_EQ(restored.accounts.CheckedEntries(), (std::vector<std::string>{"1200"}));
    EXPECT_EQ(restored.classes.CheckedEntries(), (std::vector<std::string>{"East"}));
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(exporter_FilterSelectionFile, FillsOnlyTheKindsItHoldsAndIgnoresStrangeLines) {
    FakeSource source;
    FilterLists lists;
    // The odd lines in turn: an unknown header, a word in the wrong case, an entry the source does
    // not have, a word without a TAB, and a third part after the entry. Only Ann and Supplies are
    // left to be checked.
    ApplyFilterSelectionText("[Anything]\r\nName\tAnn [E]\r\nname\tAcme [C]\r\nName\tNobody [C]\r\n"
                             "Name\r\nName\tSupplies [V]\textra\r\n",
                             lists, source, ui_);
    EXPECT_EQ(lists.names.CheckedEntries(), (std::vector<std::string>{"Ann [E]", "Supplies [V]"}));
    // No line holds "Account" or "Class" before a TAB, so these two lists are not filled.
    EXPECT_TRUE(lists.accounts.Empty());
    EXPECT_TRUE(lists.classes.Empty());

    FilterLists none;
    LoadFilterSelections(none, folders_, source, ui_);  // no file: nothing happens
    EXPECT_TRUE(none.names.Empty());
    // With nothing checked the text is the header alone.
    EXPECT_EQ(FilterSelectionText(none), "[TSY 5.0 Filter]");
}

}  // namespace
}  // namespace tessaly
