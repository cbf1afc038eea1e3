// Tests of the remembered choices, the settings report, the program's
// folders and its text files.
#include "exporter/settings/ProgramSettings.h"

#include <gtest/gtest.h>

#include "exporter/options/ExportType.h"
#include "exporter/options/RunOptions.h"
#include "exporter/output/TextFiles.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/files/Files.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// Runs the exporter's choices through their stored and reported forms inside a temporary home
// folder. The base class supplies the store, the program's folders and a user interface that
// records message boxes; this fixture adds one known set of choices, filter lists and a session.
// The tests change the choices or the store, then save, read into a second ExportChoices or build
// the report, and compare. Values read from the store land on whatever the receiving object
// already holds, so its starting state matters to the expected results.
class exporter_ProgramSettings : public testing::HomeTest {
protected:
    exporter_ProgramSettings() {
        // The list of types comes first, because the selection below picks by position in it.
        // Position 0 is "Account List", which several expectations rely on.
        choices_.SetExportTypes(ExportTypeList(RunOptions{}));
        choices_.onLayout = [this] { ++layouts_; };
        choices_.SelectExportType(0);
        choices_.dateFrom = {2012, 1, 1};
        choices_.dateTo = {2012, 1, 31};
    }
    std::string Report() {
        // The three numbers 5, 0 and 5 appear in the report as "5.05". The text is built anew from
        // the current members, so a test calls this again after changing a choice.
        return SettingsReportText(choices_, lists_, session_, ProgramVersion{5, 0, 5});
    }
    ExportChoices choices_;
    FilterLists lists_;
    SessionInfo session_{"13.0", 13.0, "US", "QuickBooks Pro 2014"};
    int layouts_ = 0;
};

TEST_F(exporter_ProgramSettings, TheReportListsTheChoicesInOrder) {
    const std::string report = Report();
    const auto lines = platform::SplitLines(report);
    // An assertion that stops the test, since the lines below are read by fixed positions up to
    // 14.
    ASSERT_EQ(lines.size(), 15u);  // nothing checked
    EXPECT_EQ(lines[0], "TSY Version\t5.05");
    EXPECT_EQ(lines[1], "QB Version\tQuickBooks Pro 2014");
    EXPECT_EQ(lines[2], "Country\tUS");
    EXPECT_EQ(lines[3], "qbXML Version\t13.0");
    EXPECT_EQ(lines[4], "TxnType\tAccount List");
    EXPECT_EQ(lines[5], "FilterBy\tFilterBy RefNumber");
    EXPECT_EQ(lines[7], "DateTo\t2012-01-31");
    EXPECT_EQ(lines[10], "ExportFormat\tTAB");
    EXPECT_EQ(lines[14], "OpenExcel\t1");

    // The choice takes hold although no export time has been set, as the changed filter line
    // shows. The checked names then add one line at the end, making 16.
    choices_.ChooseFilter(FilterOption::SinceLastExport);
    lists_.names.Add("Acme [C]");
    lists_.names.Add("Beta, Inc [V]");
    lists_.names.SetChecked(0, true);
    lists_.names.SetChecked(1, true);
    const std::string moreText = Report();
    const auto more = platform::SplitLines(moreText);
    ASSERT_EQ(more.size(), 16u);
    EXPECT_EQ(more[5], "FilterBy\tFilterBy Last Export");
    // Checked names are joined by a bare comma with no blank after it. A comma inside a name is
    // written as it is.
    EXPECT_EQ(more[15], "Names Selected\tAcme [C],Beta, Inc [V]");
}

TEST_F(exporter_ProgramSettings, SavedChoicesComeBack) {
    // The type, filter, format and Excel flag are moved away from what the fixture reports
    // ("Account List", RefNumber, TAB, 1), so a value that was not restored would show up below.
    choices_.SelectExportTypeNamed("Invoice w/ Payments");
    choices_.ChooseFilter(FilterOption::Date);
    choices_.refFrom = "100";
    choices_.format = ExportFormat::Excel;
    choices_.SetSuppress(true);
    choices_.SelectPaidStatusNamed("Unpaid");
    choices_.useDateModified = true;
    choices_.openExcel = false;
    // One call fills both the settings store and settings.txt in the documents folder; the two are
    // checked separately.
    SaveSettings(choices_, lists_, session_, store_, folders_, ui_);
    EXPECT_TRUE(ui_.boxes.empty());
    // The filter is stored as a number, 1 for Date; the next test stores 2 for SinceLastExport.
    EXPECT_EQ(store_.Get("Settings", "FilterBy"), "1");
    EXPECT_EQ(store_.Get("Settings", "DateTo"), "2012-01-31");
    const std::string report = platform::ReadTextFile(folders_.documents / "settings.txt");
    EXPECT_TRUE(report.starts_with("TSY Version\t"));
    // Lines end in CR LF, the last one too. OpenExcel closes the report here because no names are
    // checked.
    EXPECT_TRUE(report.ends_with("OpenExcel\t0\r\n"));

    ExportChoices restored;
    // The saved type can only be selected when the receiving object already has it in its list.
    restored.SetExportTypes(choices_.ExportTypes());
    int layouts = 0;
    // Attached after the list is set, so the count covers only what reading the settings causes.
    restored.onLayout = [&] { ++layouts; };
    GetProgramSettings(store_, restored, ui_);
    EXPECT_EQ(restored.ExportType(), "Invoice w/ Payments");
    EXPECT_EQ(restored.Filter(), FilterOption::Date);
    EXPECT_EQ(restored.dateFrom, (CalendarDate{2012, 1, 1}));
    EXPECT_EQ(restored.dateTo, (CalendarDate{2012, 1, 31}));
    EXPECT_EQ(restored.refFrom, "100");
    EXPECT_EQ(restored.format, ExportFormat::Excel);
    EXPECT_TRUE(restored.Suppress());
    EXPECT_EQ(restored.PaidStatus(), "Unpaid");
    EXPECT_TRUE(restored.useDateModified);
    EXPECT_FALSE(restored.openExcel);
    EXPECT_EQ(layouts, 2);  // the export type, then the suppress box
    EXPECT_FALSE(restored.FilterEnabled(FilterOption::SinceLastExport));  // no export yet
}

// Each case stores one value and reads it onto a copy of the fixture's choices. An unknown type
// leaves "Account List" and filter number 7 ends as RefNo, while an empty OpenExcel turns off a
// flag that the copy had on, so empty text is not treated as a missing key.
TEST_F(exporter_ProgramSettings, StoredValuesReadAsTheirControlsTakeThem) {
    const struct {
        const char* key;
        const char* value;
        std::function<void(const ExportChoices&)> check;
    } cases[] = {
        {"ExportFormat", "", [](const ExportChoices& c) { EXPECT_EQ(c.format, ExportFormat::Tab); }},
        {"ExportFormat", "2", [](const ExportChoices& c) { EXPECT_EQ(c.format, ExportFormat::Excel); }},
        {"ExportFormat", "0", [](const ExportChoices& c) { EXPECT_EQ(c.format, ExportFormat::Csv); }},
        {"PaidStatus", "paid", [](const ExportChoices& c) { EXPECT_EQ(c.PaidStatus(), "All"); }},
        {"PaidStatus", "Paid", [](const ExportChoices& c) { EXPECT_EQ(c.PaidStatus(), "Paid"); }},
        {"TxnType", "Deposit ABA", [](const ExportChoices& c) { EXPECT_EQ(c.ExportType(), "Account List"); }},
        {"FilterBy", "7", [](const ExportChoices& c) { EXPECT_EQ(c.Filter(), FilterOption::RefNo); }},
        {"OpenExcel", "", [](const ExportChoices& c) { EXPECT_FALSE(c.openExcel); }},
        {"DateFrom", "1/31/2011", [](const ExportChoices& c) { EXPECT_EQ(c.dateFrom, (CalendarDate{2011, 1, 31})); }},
        // An unreadable date is skipped; the keys after it still apply.
        {"dateto", "31.01.2011", [](const ExportChoices& c) {
             // The end date is still the one the copy brought from the fixture.
             EXPECT_EQ(c.dateTo, (CalendarDate{2012, 1, 31}));
             EXPECT_EQ(c.PaidStatus(), "Paid");
         }},
    };
    for (const auto& c : cases) {
        // Clears the status that the "dateto" case stores as an extra, since the end of the loop
        // removes only the case's own key.
        store_.Remove("Settings", "PaidStatus");
        // The comparison is exact, so the key in the table must keep this lower-case spelling;
        // otherwise no status is stored and the case's second check fails.
        if (std::string(c.key) == "dateto") store_.Set("Settings", "PaidStatus", "Paid");
        store_.Set("Settings", c.key, c.value);
        // A fresh copy for each case keeps one case's values out of the next.
        ExportChoices restored = choices_;
        GetProgramSettings(store_, restored, ui_);
        c.check(restored);
        store_.Remove("Settings", c.key);
    }
    // Unusable values pass without a message to the user.
    EXPECT_TRUE(ui_.boxes.empty());

    // "Since Last Export" waits for an export time.
    store_.Set("Settings", "FilterBy", "2");
    ExportChoices restored = choices_;
    GetProgramSettings(store_, restored, ui_);
    EXPECT_EQ(restored.Filter(), FilterOption::SinceLastExport);
    // The stored choice is kept even while its option is disabled; it is not replaced by another
    // filter.
    EXPECT_FALSE(restored.FilterEnabled(FilterOption::SinceLastExport));
    store_.Set("Settings", "FilterLastDate", "2012-02-01T09:30:00");
    // Reads into the same object again: the time now in the store enables the option.
    GetProgramSettings(store_, restored, ui_);
    EXPECT_TRUE(restored.FilterEnabled(FilterOption::SinceLastExport));
    EXPECT_EQ(restored.lastExportText, "2012-02-01T09:30:00");
    const std::string report = SettingsReportText(restored, lists_, session_, {5, 0, 5});
    const auto lines = platform::SplitLines(report);
    EXPECT_EQ(lines.at(5), "FilterBy\tFilterBy Last Export");
}

// The time of the last export belongs to its export type; the one time a
// store of earlier versions keeps goes to every type without its own.
TEST_F(exporter_ProgramSettings, EachExportTypeHasItsOwnLastExport) {
    store_.Set("Settings", "FilterLastDate", "2012-02-01T09:30:00");
    // One type's key begins with the whole of the other's, so both are stored to show that a key
    // is matched in full.
    store_.Set("Settings", "FilterLastDate Invoice", "2012-03-01T08:00:00");
    store_.Set("Settings", "FilterLastDate Invoice w/ Payments", "2012-03-02T08:00:00");
    ExportChoices restored = choices_;
    GetProgramSettings(store_, restored, ui_);
    const struct {
        const char* exportType;
        const char* time;
    } cases[] = {
        {"Invoice", "2012-03-01T08:00:00"},
        {"Invoice w/ Payments", "2012-03-02T08:00:00"},
        {"Sales Receipt", "2012-02-01T09:30:00"},
        {"Deposit", "2012-02-01T09:30:00"},
    };
    for (const auto& c : cases) {
        // Selecting a type also brings up that type's export time and the state of the filter
        // option, which the next two checks read.
        ASSERT_TRUE(restored.SelectExportTypeNamed(c.exportType));
        EXPECT_EQ(restored.lastExportText, c.time) << c.exportType;
        EXPECT_TRUE(restored.FilterEnabled(FilterOption::SinceLastExport)) << c.exportType;
    }

    // An export of receipts moves their time alone.
    ASSERT_TRUE(restored.SelectExportTypeNamed("Sales Receipt"));
    // Recorded for the type selected at this moment. Switching to another type and back shows that
    // the time was kept under its own type.
    restored.RecordLastExport("2012-04-01T10:00:00");
    ASSERT_TRUE(restored.SelectExportTypeNamed("Invoice"));
    EXPECT_EQ(restored.lastExportText, "2012-03-01T08:00:00");
    ASSERT_TRUE(restored.SelectExportTypeNamed("Sales Receipt"));
    EXPECT_EQ(restored.lastExportText, "2012-04-01T10:00:00");

    // Without the old key a type never exported has none.
    store_.Remove("Settings", "FilterLastDate");
    // Starts from the fixture's choices, which hold no export times; the object used above still
    // has those it read earlier.
    ExportChoices fresh = choices_;
    GetProgramSettings(store_, fresh, ui_);
    ASSERT_TRUE(fresh.SelectExportTypeNamed("Sales Receipt"));
    EXPECT_EQ(fresh.lastExportText, "");
    EXPECT_FALSE(fresh.FilterEnabled(FilterOption::SinceLastExport));
    ASSERT_TRUE(fresh.SelectExportTypeNamed("Invoice"));
    // The type's own key is still stored, so removing the shared one does not affect it.
    EXPECT_TRUE(fresh.FilterEnabled(FilterOption::SinceLastExport));
    EXPECT_TRUE(ui_.boxes.empty());
}

// A slash is an ordinary character in a key, so the two entries stay separate and neither
// overwrites the other.
TEST_F(exporter_ProgramSettings, MapFileKeysHoldSlashes) {
    store_.Set("MapFiles", "Invoice w/ Payments", "/maps/a.dat");
    store_.Set("MapFiles", "Invoice", "/maps/b.dat");
    // Section and key are both found without regard to case.
    EXPECT_EQ(store_.Get("mapfiles", "INVOICE W/ PAYMENTS"), "/maps/a.dat");
    EXPECT_EQ(store_.Get("MapFiles", "Invoice"), "/maps/b.dat");
}

TEST_F(exporter_ProgramSettings, FoldersAndTextFiles) {
    EXPECT_EQ(folders_.documents, home_.Path() / "Documents" / "01 Tessaly Exporter 5.0");
    // The base class's constructor has already created these folders through CheckUserFolders.
    EXPECT_TRUE(platform::FolderExists(folders_.documents));
    EXPECT_TRUE(platform::FolderExists(folders_.appData));
    // The name must hold both words, joined by a hyphen or an underscore, in upper or lower case.
    // "server" alone does not make the server edition.
    EXPECT_TRUE(ProgramEdition::FromExecutableName("tessaly-exporter-server-edition").isServerEdition);
    EXPECT_TRUE(ProgramEdition::FromExecutableName("Server_Edition.exe").isServerEdition);
    EXPECT_FALSE(ProgramEdition::FromExecutableName("tessaly-exporter-server").isServerEdition);
    const ProgramEdition server{true};
    EXPECT_EQ(server.Title(), "Tessaly Exporter 5.0 Server");
    EXPECT_EQ(server.ProductFolderName(), "01 Tessaly Exporter 5.0 Server");

    // A folder differing only in case counts as present and is used.
    ProgramFolders other = ProgramFolders::Find(server);
    // The folder has to exist before the check runs, which then takes over the spelling found on
    // disk in place of the one Find proposed.
    platform::CreateFolders(home_.Path() / "Documents" / "01 tessaly exporter 5.0 server");
    CheckUserFolders(other, ui_);
    EXPECT_EQ(other.documents.filename(), "01 tessaly exporter 5.0 server");

    // The text is passed without a line end; the writer adds CR LF after each piece, which is why
    // the appended word starts its own line.
    ASSERT_TRUE(WriteProgramFile(folders_, "note.txt", "one", WriteMode::Replace, ui_));
    ASSERT_TRUE(WriteProgramFile(folders_, "note.txt", "two", WriteMode::Append, ui_));
    EXPECT_EQ(platform::ReadTextFile(folders_.documents / "note.txt"), "one\r\ntwo\r\n");

    // A write that fails says so once and returns (a file stands where the
    // folder should be, which stops root as well).
    platform::WriteFileAtomically(home_ / "blocker", "");
    // Only the copy gets the unusable path, so the fixture's own folders stay as they are.
    ProgramFolders blocked = folders_;
    blocked.documents = home_ / "blocker" / "docs";
    EXPECT_FALSE(WriteProgramFile(blocked, "note.txt", "three", WriteMode::Replace, ui_));
    // The count of one also shows that no earlier step of this test raised a message, and it
    // guards the access to the first box.
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].title, "Tessaly Exporter 5.0");
    EXPECT_EQ(ui_.boxes[0].icon, BoxIcon::None);
    EXPECT_NE(ui_.boxes[0].text.find("blocker"), std::string::npos);
    // This form takes a full path instead of a name in the documents folder; it reports its
    // failure in the same way.
    EXPECT_FALSE(WriteProgramFile(blocked, home_ / "blocker" / "x.txt", "four", WriteMode::Replace, ui_));
    EXPECT_EQ(ui_.boxes.size(), 2u);
    // Default-made folders hold no documents path, which gives a message of its own.
    ProgramFolders unknown;
    EXPECT_FALSE(WriteProgramFile(unknown, "note.txt", "five", WriteMode::Replace, ui_));
    EXPECT_NE(ui_.boxes.back().text.find("documents folder is unknown"), std::string::npos);
}

}  // namespace
}  // namespace tessaly
