// The main window's model: its set-up, the small controls, the rows shown
// until a retrieval's rows stand, the field map window's opening and the
// unattended run, with a fake session and a fake retrieval driver.
#include "exporter/program/MainWindowModel.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "exporter/grid/MapFile.h"
#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/settings/ProgramSettings.h"
#include "exporter/text/DateText.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace {

using testing::ProgramTest;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class MainWindowModelTest : public ProgramTest {};

TEST_F(MainWindowModelTest, FirstStartWithoutSettingsOrSwitches) {
    Make({});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    const ExportChoices& c = model_->choices;
    EXPECT_EQ(c.ExportTypes().size(), 31u);
    EXPECT_EQ(c.ExportType(), "Account List");
    EXPECT_EQ(c.Filter(), FilterOption::RefNo);
    EXPECT_EQ(c.filterOptionZeroCaption, "Name");  // the list layouts call it so
    EXPECT_EQ(c.format, ExportFormat::Tab);
    EXPECT_EQ(model_->ExportButtonTooltip(), "Exports records to a TAB delimited flat text file");
    const CalendarDate today = LocalNow().date;
    EXPECT_EQ(c.dateFrom, today);
    EXPECT_EQ(c.dateTo, today);
    EXPECT_EQ(c.PaidStatus(), "All");
    EXPECT_EQ(c.reportBasis, ReportBasis::Accrual);
    EXPECT_FALSE(c.Suppress());
    EXPECT_FALSE(c.useDateModified);
    EXPECT_FALSE(c.openExcel);
    EXPECT_FALSE(c.FilterEnabled(FilterOption::SinceLastExport));
    EXPECT_TRUE(c.RangeBoxesEnabled());
    EXPECT_FALSE(c.DatePickersEnabled());
    EXPECT_EQ(ui_.LastStatus(), "Idle");
    EXPECT_EQ(ui_.statuses.front(), "Initializing...");
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_GT(model_->grid.ColumnCount(), 1u);
    EXPECT_EQ(model_->grid.RowCount(), 1u);
    EXPECT_EQ(model_->helpFile, folders_.shipped / "tsy.chm");
    EXPECT_EQ(model_->WindowTitle(), "Tessaly Exporter 5.0");
}

TEST_F(MainWindowModelTest, TheSwitchWinsOverTheSavedExportType) {
    store_.Set(kSettingsSection, "TxnType", "Bill");
    Make({"/TXN=Check"});
    model_->Init();
    EXPECT_EQ(model_->choices.ExportType(), "Check");
    EXPECT_EQ(model_->grid.Key(0).empty(), false);

    Make({});
    model_->Init();
    EXPECT_EQ(model_->choices.ExportType(), "Bill");
}

TEST_F(MainWindowModelTest, StartUpEndsWhenQuickBooksIsNotRunning) {
    Make({});
    session_.connectFailures.push_back(quadrel::Error(0x80040416, "QBXMLRP2",
        "If QuickBooks is not running, a company file must be specified."));
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Please start Quickbooks and open your company file before continuing.");
    EXPECT_TRUE(model_->choices.ExportTypes().empty());
}

TEST_F(MainWindowModelTest, StartUpEndsWithoutTheColumnTypeFile) {
    Make({});
    folders_.shipped = home_.Path();
    model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
        commandLine_, ProgramEdition{}, folders_, ui_, session_, driver_, store_, opener_});
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_EQ(ui_.boxes.size(), 1u);
}

TEST_F(MainWindowModelTest, ServerEditionTitlesAndFolder) {
    const ProgramEdition edition = ProgramEdition::FromExecutableName("tessaly-exporter-server-edition");
    Make({}, edition);
    model_->Init();
    EXPECT_EQ(model_->WindowTitle(), "01 Tessaly Export Utility 5.0 Server Edition");
    EXPECT_EQ(ui_.ProgramTitle(), "Tessaly Exporter 5.0 Server");
    EXPECT_EQ(model_->Folders().documents.filename(), "01 Tessaly Exporter 5.0 Server");
    EXPECT_TRUE(std::filesystem::is_directory(model_->Folders().documents));
}

TEST_F(MainWindowModelTest, SmallControls) {
    Make({});
    model_->Init();
    model_->ChooseFilter(FilterOption::Date);
    EXPECT_FALSE(model_->choices.RangeBoxesEnabled());
    EXPECT_TRUE(model_->choices.DatePickersEnabled());
    EXPECT_TRUE(model_->choices.UseDateModifiedEnabled());
    model_->ChooseFilter(FilterOption::SinceLastExport);
    EXPECT_FALSE(model_->choices.RangeBoxesEnabled());
    EXPECT_FALSE(model_->choices.DatePickersEnabled());
    EXPECT_FALSE(model_->choices.UseDateModifiedEnabled());

    model_->ChooseExportFormat(ExportFormat::Csv);
    EXPECT_EQ(model_->ExportButtonTooltip(), "Exports records to a CSV delimited flat text file");
    model_->ChooseExportFormat(ExportFormat::Excel);
    EXPECT_EQ(model_->ExportButtonTooltip(), "Exports records to a TAB delimited flat text file");

    // "Include Customer Acct No": No (the default answer) unchecks it, once.
    model_->SetIncludeAccountNumber(true);
    EXPECT_FALSE(model_->choices.includeAccountNumber);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].defaultAnswer, BoxAnswer::No);
    ui_.answers.push_back(BoxAnswer::Yes);
    model_->SetIncludeAccountNumber(true);
    EXPECT_TRUE(model_->choices.includeAccountNumber);
    model_->SetIncludeAccountNumber(false);
    EXPECT_EQ(ui_.boxes.size(), 2u);

    // Delete with no row selected explains; other keys do nothing.
    model_->GridKeyDown(65);
    EXPECT_EQ(ui_.boxes.size(), 2u);
    model_->GridKeyDown(46);
    EXPECT_EQ(ui_.boxes.size(), 3u);

    // Suppress after a retrieval empties the grid to its title row.
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    ASSERT_EQ(model_->choices.ExportType(), "Invoice");
    driver_.records = 3;
    model_->RetrieveData();
    ASSERT_EQ(model_->grid.RowCount(), 4u);
    const std::size_t columns = model_->grid.ColumnCount();
    model_->SetSuppress(true);
    EXPECT_EQ(model_->grid.RowCount(), 1u);
    EXPECT_NE(model_->grid.ColumnCount(), columns);

    // Selected rows go with the Delete key.
    model_->RetrieveData();
    model_->grid.SelectRow(1);
    model_->GridKeyDown(46);
    EXPECT_EQ(model_->grid.RowCount(), 3u);
}

TEST_F(MainWindowModelTest, RetrievalLocksAndFreesTheButtons) {
    Make({});
    model_->Init();
    bool enabled = true;
    driver_.onRead = [&](ReaderContext&) {
        enabled = model_->buttons.retrieve || model_->buttons.exit || model_->buttons.selectFields;
        throw quadrel::Error(5, "reader", "broken");
    };
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Failed);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(model_->buttons.retrieve && model_->buttons.exit && model_->buttons.selectFields &&
                model_->buttons.about && model_->buttons.exportTxns);
    EXPECT_EQ(ui_.boxes.back().title, "Error in frmMain: Sub cmdRetrieveTxns_Click");
    driver_.onRead = nullptr;

    // A retrieval that finds nothing says so.
    driver_.records = 0;
    model_->RetrieveData();
    EXPECT_EQ(ui_.boxes.back().text, "No matching records found. Please check filter criteria and try again");
}

// The rows on screen stay until a retrieval's rows stand: a retrieval that
// ends before (no session, a failure before any row came, or no "get all")
// leaves grid, layout and filter display as they were, and the status says
// why nothing new came; one that finds nothing shows its empty grid before
// it says so.
TEST_F(MainWindowModelTest, TheRowsShownStayUntilARetrievalsRowsStand) {
    Make({});
    model_->Init();
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    model_->choices.refFrom = "1";
    model_->choices.refTo = "9";
    driver_.records = 3;
    ASSERT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    const auto cells = [this] {
        std::vector<std::vector<std::string>> all(model_->grid.RowCount());
        for (std::size_t r = 0; r < all.size(); ++r) {
            for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) all[r].emplace_back(model_->grid.Cell(r, c));
        }
        return all;
    };
    const std::vector<std::vector<std::string>> rows = cells();
    const auto same = [&] { EXPECT_EQ(cells(), rows); };
    // What the window would show each time it is told the grid changed,
    // and how many boxes stood by then.
    std::vector<std::pair<std::size_t, std::size_t>> shown;
    model_->hooks.gridChanged = [&] { shown.emplace_back(model_->ShownGrid().DataRowCount(), ui_.boxes.size()); };

    model_->options.RetrievalStart = DateTime{{2024, 3, 1}, 9, 0, 0};
    const std::optional<DateTime> started = model_->options.RetrievalStart;
    struct Failure {
        bool connecting;  // the session fails to open, else the reader
        quadrel::Error error;
        std::string status;
    };
    const Failure failures[] = {
        {true,
         quadrel::Error(0x80040401, "WebConnector",
                        "Could not access QuickBooks. The wait for the QuickBooks Web Connector was cancelled."),
         "Nothing new was retrieved: Could not access QuickBooks. The wait for the QuickBooks Web Connector was "
         "cancelled."},
        {true, quadrel::Error(0x80040416, "QBXMLRP2", "If QuickBooks is not running, a company file must be specified."),
         "Nothing new was retrieved: Please start QuickBooks and open a company file before starting this utility"},
        // QuickBooks refuses the query; the Web Connector stops calling.
        {false, quadrel::Error(3250, "QBXMLRP2", "This feature is not enabled or not available in this version\r\nof QuickBooks."),
         "Nothing new was retrieved: This feature is not enabled or not available in this version of QuickBooks. "
         "(Error #3250)"},
        {false,
         quadrel::Error(0x80040401, "WebConnector", "The QuickBooks Web Connector stopped calling."),
         "Nothing new was retrieved: The QuickBooks Web Connector stopped calling. (Error #-2147220479)"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.status);
        model_->ShowFilterTab(kNamesFilterTab);
        if (failure.connecting) {
            session_.connectFailures.push_back(failure.error);
        } else {
            driver_.onRead = [&failure](ReaderContext&) { throw failure.error; };
        }
        shown.clear();
        EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Failed);
        same();
        for (const auto& [dataRows, boxes] : shown) EXPECT_EQ(dataRows, rows.size() - 1);
        EXPECT_EQ(model_->choices.filterTab, kNamesFilterTab);
        EXPECT_EQ(model_->choices.refTo, "9");
        EXPECT_EQ(ui_.LastStatus(), failure.status);
        EXPECT_TRUE(model_->buttons.retrieve && model_->buttons.exit);
        EXPECT_EQ(model_->options.RetrievalStart, started) << "the rows shown keep the time they were asked at";
        driver_.onRead = nullptr;
    }
    // The user does not want every record: nothing is asked, nothing goes.
    model_->choices.refFrom.clear();
    model_->choices.refTo.clear();
    ui_.answers.push_back(BoxAnswer::No);
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Cancelled);
    same();
    // Nothing found: the empty grid is shown, then the box says so.
    model_->choices.refFrom = "1";
    model_->choices.refTo = "9";
    driver_.records = 0;
    const std::size_t boxes = ui_.boxes.size();
    shown.clear();
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), std::make_pair(std::size_t{0}, boxes));
    EXPECT_EQ(ui_.boxes.back().text, "No matching records found. Please check filter criteria and try again");
}

// "Filters cleared." is said once the lists are shown cleared.
TEST_F(MainWindowModelTest, FiltersClearedComesAfterTheListsAreShownCleared) {
    Make({});
    model_->Init();
    model_->lists.names.Add("Ada");
    model_->lists.names.SetChecked(0, true);
    bool shownClearedFirst = false;
    model_->hooks.stateChanged = [&] {
        if (ui_.boxes.empty() && !model_->lists.AnyChecked()) shownClearedFirst = true;
    };
    model_->ClearFilters();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Filters cleared.");
    EXPECT_TRUE(shownClearedFirst);
}

TEST_F(MainWindowModelTest, FieldMapWindowModalNormallyAndCancelReenablesSelectFields) {
    Make({});
    model_->Init();
    std::vector<bool> modes;
    model_->hooks.showFieldMap = [&](const std::shared_ptr<FieldMapSession>& session, bool modal) {
        modes.push_back(modal);
        EXPECT_EQ(session->map.rows.size(), model_->grid.ColumnCount());
        session->Cancel();
    };
    model_->SelectFields();
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(ui_.boxes.back().text, "Please retrieve some records before selecting fields");

    driver_.records = 2;
    model_->RetrieveData();
    model_->SelectFields();
    ASSERT_EQ(modes, std::vector<bool>{true});
    EXPECT_TRUE(model_->buttons.selectFields);
    EXPECT_FALSE(model_->options.FieldsSelected);

    // OK applies the map and disables the button until the next retrieval.
    model_->hooks.showFieldMap = [&](const std::shared_ptr<FieldMapSession>& session, bool) {
        session->map.rows[0].include = "False";
        EXPECT_EQ(session->Ok(), FieldMap::OkResult::Applied);
    };
    const std::size_t columns = model_->grid.ColumnCount();
    model_->SelectFields();
    EXPECT_EQ(model_->grid.ColumnCount(), columns - 1);
    EXPECT_FALSE(model_->buttons.selectFields);
    EXPECT_TRUE(model_->options.FieldsSelected);
    model_->RetrieveData();
    EXPECT_TRUE(model_->buttons.selectFields);

    // A window closed by its close box applies nothing and leaves the
    // button as it was, whatever the earlier OK did.
    model_->hooks.showFieldMap = [](const std::shared_ptr<FieldMapSession>&, bool) {};
    model_->SelectFields();
    EXPECT_TRUE(model_->buttons.selectFields);
    EXPECT_EQ(model_->grid.ColumnCount(), columns);
    EXPECT_FALSE(model_->OpenFieldMap());
}

TEST_F(MainWindowModelTest, FieldMapWindowIsModelessUnderAutoRun) {
    Make({"/AUTORUN", "/NOEXCEL"});
    model_->Init();
    std::vector<bool> modes;
    model_->hooks.showFieldMap = [&](const std::shared_ptr<FieldMapSession>&, bool modal) {
        modes.push_back(modal);
    };
    driver_.records = 1;
    model_->RetrieveData();
    model_->SelectFields();
    EXPECT_EQ(modes, std::vector<bool>{false});
    ASSERT_TRUE(model_->OpenFieldMap());
    EXPECT_FALSE(model_->OpenFieldMap()->Closed());
}

class AutoRunTest : public ProgramTest {
protected:
    std::filesystem::path Output() const { return home_ / "out.txt"; }
};

TEST_F(AutoRunTest, RecordsAreWrittenOverTheOldFileAndTheProgramEnds) {
    platform::WriteFileAtomically(Output(), "old contents");
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string()});
    std::vector<std::chrono::milliseconds> waits;
    model_->hooks.wait = [&](std::chrono::milliseconds ms) { waits.push_back(ms); };
    model_->Init();
    driver_.records = 2;
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitOk);
    EXPECT_TRUE(closed_);
    EXPECT_EQ(ui_.LastStatus(), "AutoRun - Records Exported");
    const std::string text = ReadAll(Output());
    EXPECT_NE(text.find("r2c0"), std::string::npos);
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
    EXPECT_TRUE(ui_.boxes.empty());
    // The statuses in order, the first one to the first panel.
    EXPECT_NE(std::find(ui_.statuses.begin(), ui_.statuses.end(), "AutoRun - Loading Data..."), ui_.statuses.end());
    EXPECT_EQ(session_.calls.back(), "CloseConnection");
    // Every status line of the run is on standard error as well.
    EXPECT_EQ(ui_.logged, (std::vector<std::string>{"AutoRun - Loading Data...",
                                                     "AutoRun - Retrieving Records, Please Wait..",
                                                     "AutoRun - Records Exported"}));
    // A second activation does nothing.
    model_->Activate();
    EXPECT_EQ(driver_.retrievals, 1);
}

TEST_F(AutoRunTest, NoRecordsWritesNothingAndEndsWithAStatusOfItsOwn) {
    Make({"/autorun", "/FILENAME=" + Output().string()});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(ui_.LastStatus(), "AutoRun - No Records Found");
    EXPECT_TRUE(ui_.Logged("AutoRun - No Records Found"));
    EXPECT_FALSE(std::filesystem::exists(Output()));
    EXPECT_EQ(model_->ExitCode(), kExitNoRecords);
    EXPECT_TRUE(closed_);
    EXPECT_TRUE(ui_.boxes.empty());
    std::vector<int> codes;
    for (const ExitStatus& status : kExitStatuses) codes.push_back(status.code);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kExitNoRecords), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kExitOk), 1);
}

TEST_F(AutoRunTest, APathHoldingTheSwitchWordStartsNoUnattendedRun) {
    const std::string path = (home_ / "autorun" / "out.csv").string();
    std::filesystem::create_directories(home_ / "autorun");
    Make({"/FILENAME=" + path, "/NOEXCEL"});
    model_->Init();
    driver_.records = 1;
    model_->Activate();
    EXPECT_FALSE(model_->options.AutoRunMode);
    EXPECT_EQ(driver_.retrievals, 0);
    EXPECT_FALSE(model_->ExitCode());
    EXPECT_FALSE(closed_);

    Make({"/FILENAME=" + path, "/NOEXCEL", "/AUTORUN"});
    model_->Init();
    model_->Activate();
    EXPECT_TRUE(model_->options.AutoRunMode);
    EXPECT_EQ(model_->ExitCode(), kExitOk);
    EXPECT_NE(ReadAll(path).find("r1c0"), std::string::npos);
}

TEST_F(AutoRunTest, ASwitchValueItDoesNotTakeStopsTheRunBeforeQuickBooksIsAsked) {
    const struct {
        std::vector<std::string> switches;
        const char* refusal;  // the start of the line on standard error
    } cases[] = {
        {{"/TXN=Invoices"}, "TXN=Invoices: no such export type. TXN takes one of \"Account List\""},
        {{"/EXPORTFORMAT=PDF"}, "EXPORTFORMAT=PDF: not an export format. EXPORTFORMAT takes CSV, TAB or EXCEL."},
        {{"/FILTER=LATELY"}, "FILTER=LATELY: not a filter. FILTER takes REFNO, DATE or SINCELASTEXPORT."},
        {{"/TXN=Invoice", "/PAIDSTATUS=OPEN"}, "PAIDSTATUS=OPEN: not a paid status. PAIDSTATUS takes PAID or UNPAID."},
        {{"/TXN=Invoice", "/FILTER=DATE", "/RANGEFROM=someday"}, "RANGEFROM=someday: not a date."},
        {{"/TXN=Invoice", "/FILTER=SINCELASTEXPORT"}, "FILTER=SINCELASTEXPORT: no export of \"Invoice\" records"},
    };
    for (const auto& c : cases) {
        ui_.logged.clear();
        closed_ = false;
        std::vector<std::string> arguments = {"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string()};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        Make(arguments);
        model_->Init();
        driver_.records = 1;
        const std::size_t connects = session_.calls.size();
        model_->Activate();
        EXPECT_EQ(model_->ExitCode(), kExitBadSwitch) << c.refusal;
        EXPECT_EQ(driver_.retrievals, 0) << c.refusal;
        EXPECT_EQ(session_.calls.size(), connects + 1) << c.refusal;  // only the close
        EXPECT_FALSE(std::filesystem::exists(Output())) << c.refusal;
        EXPECT_TRUE(closed_);
        ASSERT_FALSE(ui_.logged.empty());
        EXPECT_TRUE(ui_.logged[0].starts_with(c.refusal)) << ui_.logged[0];
        EXPECT_TRUE(ui_.Logged("AutoRun - No File Written"));
    }

    // A window shows the same text in its status bar and goes on.
    Make({"/EXPORTFORMAT=PDF"});
    model_->Init();
    EXPECT_EQ(ui_.LastStatus(), "EXPORTFORMAT=PDF: not an export format. EXPORTFORMAT takes CSV, TAB or EXCEL.");
    model_->Activate();
    EXPECT_FALSE(model_->ExitCode());
    EXPECT_EQ(model_->choices.format, ExportFormat::Tab);
}

// The run says on standard error the filter it applies: the one the last
// run saved, when no switch sets one, and the switches' own when they do.
TEST_F(AutoRunTest, TheFilterTheRunAppliesIsSaidAndWhereItComesFrom) {
    store_.Set(kSettingsSection, "TxnType", "Invoice");
    store_.Set(kSettingsSection, "FilterBy", "1");  // the last run was by date
    store_.Set(kSettingsSection, "DateFrom", "1990-01-01");
    store_.Set(kSettingsSection, "DateTo", "1990-12-31");
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string(), "/TXN=Invoice"});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitNoRecords);
    EXPECT_TRUE(ui_.Logged("AutoRun - Filter: Date from 1990-01-01 to 1990-12-31 (the one the last run saved in "
                           "settings.ini; /FILTER, /RANGEFROM and /RANGETO set another)"))
        << ::testing::PrintToString(ui_.logged);

    ui_.logged.clear();
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string(), "/TXN=Invoice", "/RANGEFROM=2024-01-01"});
    model_->Init();
    model_->Activate();
    EXPECT_TRUE(ui_.Logged("AutoRun - Filter: Date from 2024-01-01 to 1990-12-31 (the switches' filter, completed "
                           "by the one the last run saved in settings.ini)"))
        << ::testing::PrintToString(ui_.logged);
}

TEST_F(AutoRunTest, TheFilterAskedForIsTheFilterUsed) {
    store_.Set(kSettingsSection, kFilterLastDateKey, "2024-03-01T10:00:00");
    store_.Set(kSettingsSection, "FilterBy", "1");  // the last run was by date
    std::vector<FilterOption> used;
    driver_.onRead = [&](ReaderContext& context) { used.push_back(context.choices.Filter()); };
    driver_.records = 1;
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string(), "/FILTER=SINCELASTEXPORT", "/TXN=Deposit"});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitOk);
    EXPECT_EQ(used, std::vector<FilterOption>{FilterOption::SinceLastExport});

    // The bank deposit export is read by date alone: it cannot take the filter.
    std::filesystem::remove(Output());
    Make({"/AUTORUN", "/NOEXCEL", "/DEPOSIT ABA", "/TXN=Deposit ABA", "/FILTER=SINCELASTEXPORT",
          "/FILENAME=" + Output().string()});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitBadSwitch);
    EXPECT_EQ(used.size(), 1u);
    EXPECT_TRUE(ui_.Logged("FILTER=SINCELASTEXPORT: \"Deposit ABA\" records are read by DATE; the filter asked "
                           "for cannot be applied to them."));
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(AutoRunTest, ThePaidStatusReachesOnlyTheQueriesThatTakeOne) {
    std::vector<std::string> asked;
    driver_.onRead = [&](ReaderContext& context) { asked.push_back(context.options.PaidStatusFilter); };
    driver_.records = 1;
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string(), "/TXN=Invoice", "/PAIDSTATUS=paid"});
    model_->Init();
    EXPECT_TRUE(model_->choices.PaidStatusApplies());
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitOk);

    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string(), "/TXN=Check", "/PAIDSTATUS=PAID"});
    model_->Init();
    EXPECT_FALSE(model_->choices.PaidStatusApplies());
    model_->choices.SelectPaidStatus(1);  // a box left on "Paid" counts for nothing either
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitOk);
    EXPECT_EQ(asked, (std::vector<std::string>{"PAID", ""}));
    EXPECT_TRUE(ui_.Logged("PAIDSTATUS=PAID is ignored: the query of \"Check\" records takes no paid status "
                           "(only \"Bill\" or \"Invoice\" records have one)."));
}

TEST_F(MainWindowModelTest, TheDownloadPageComesFromTheSettings) {
    const quadrel::Error automation(0x800A01AD, "QBXMLRP2", "Class does not support Automation");
    Make({});
    session_.connectFailures.push_back(automation);
    std::vector<std::string> pages;
    model_->hooks.openPage = [&](const std::string& page) { pages.push_back(page); };
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_TRUE(pages.empty());  // no page set: OK only closes
    EXPECT_TRUE(closed_);

    store_.Set(kSettingsSection, kDownloadPageKey, " https://downloads.example.invalid/tessaly ");
    Make({});
    session_.connectFailures.push_back(automation);
    model_->hooks.openPage = [&](const std::string& page) { pages.push_back(page); };
    model_->Init();
    EXPECT_EQ(pages, std::vector<std::string>{"https://downloads.example.invalid/tessaly"});
}

TEST_F(AutoRunTest, WithoutFileNameNothingIsWrittenAndTheExitIsAFailure) {
    Make({"/AUTORUN", "/NOEXCEL"});
    model_->Init();
    driver_.records = 1;
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitNoFileName);
    EXPECT_NE(ui_.LastStatus(), "AutoRun - Records Exported");
    EXPECT_TRUE(closed_);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back().title, "TSY AutoRun");
}

TEST_F(AutoRunTest, AnUnwritableFileOrAFailedRetrievalExitsNonZero) {
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + (home_ / "missing" / "dir" / "out.txt").string()});
    model_->Init();
    driver_.records = 1;
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitNotWritten);
    EXPECT_EQ(ui_.LastStatus(), "AutoRun - No File Written");
    EXPECT_TRUE(closed_);

    closed_ = false;
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string()});
    model_->Init();
    session_.connectFailures.push_back(quadrel::Error(0x80040408, "QBXMLRP2", "Could not start QuickBooks."));
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitFailed);
    EXPECT_TRUE(closed_);
}

TEST_F(AutoRunTest, AutoRunOneAppliesTheSavedFieldMap) {
    Make({"/AUTORUN 1", "/NOEXCEL", "/FILENAME=" + Output().string()});
    model_->Init();
    const std::string type = model_->choices.ExportType();
    const std::size_t columns = model_->grid.ColumnCount();
    ASSERT_GE(columns, 2u);
    // A saved map: the first column renamed and moved last, the second left out.
    FieldMap map = FieldMap::FromGrid(model_->grid, type);
    map.rows[0].label = "Renamed";
    map.rows[0].order = std::to_string(columns);
    map.rows[1].include = "False";
    map.currentMapPath = DefaultMapPath(folders_, type).string();
    ASSERT_TRUE(SaveMap(map, store_, ui_));

    bool shownModeless = false;
    model_->hooks.showFieldMap = [&](const std::shared_ptr<FieldMapSession>&, bool modal) {
        shownModeless = !modal;
    };
    driver_.records = 1;
    model_->Activate();
    EXPECT_TRUE(shownModeless);
    EXPECT_EQ(model_->ExitCode(), kExitOk);
    EXPECT_EQ(model_->grid.ColumnCount(), columns - 1);
    const std::vector<std::string> titles = testing::Titles(model_->grid);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Renamed"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), map.rows[1].fieldName), titles.end());
    const std::string text = ReadAll(Output());
    EXPECT_NE(text.find("Renamed"), std::string::npos);

    // Plain "/AUTORUN" exports the grid as laid out.
    closed_ = false;
    Make({"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output().string()});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(model_->grid.ColumnCount(), columns);
}

TEST_F(AutoRunTest, AMapThatFailsItsChecksDoesNotKeepTheProgramAlive) {
    Make({"/AUTORUN 1", "/NOEXCEL", "/FILENAME=" + Output().string()});
    model_->Init();
    FieldMap map = FieldMap::FromGrid(model_->grid, model_->choices.ExportType());
    map.rows[0].label = "";
    map.currentMapPath = DefaultMapPath(folders_, model_->choices.ExportType()).string();
    ASSERT_TRUE(SaveMap(map, store_, ui_));
    const std::size_t columns = model_->grid.ColumnCount();
    driver_.records = 1;
    model_->Activate();
    EXPECT_EQ(model_->grid.ColumnCount(), columns);  // exported unmapped
    ASSERT_TRUE(model_->OpenFieldMap());
    EXPECT_TRUE(model_->OpenFieldMap()->Closed());
    EXPECT_TRUE(closed_);
    EXPECT_EQ(model_->ExitCode(), kExitOk);
}

}  // namespace
}  // namespace tessaly
