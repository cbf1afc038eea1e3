// Tests of the retrieval driver's steps over stub readers and lookup loads:
// the question of an empty range, the lookup tables each dispatch row loads
// under its conditions, the 50,000 cap, and a reader that fails after some
// rows.
#include "exporter/program/RetrievalDriver.h"

#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/userinterface/ErrorBox.h"

namespace tessaly {
namespace {

class RetrievalDriverTest : public testing::ProgramTest {
protected:
    void Open(std::vector<std::string> arguments, std::string_view type) {
        Make(std::move(arguments));
        ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
        ASSERT_TRUE(model_->choices.SelectExportTypeNamed(type));
        ui_.boxes.clear();
    }
    std::size_t Connects() const {
        return static_cast<std::size_t>(std::count_if(session_.calls.begin(), session_.calls.end(),
                                                      [](const std::string& c) { return c.starts_with("Connect"); }));
    }
};

TEST_F(RetrievalDriverTest, AnEmptyRangeAsksWhetherToGetEverything) {
    Open({}, "Invoice");
    model_->ChooseFilter(FilterOption::RefNo);
    const std::size_t connects = Connects();
    ui_.answers = {BoxAnswer::No};
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Cancelled);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "No filter criteria was set. Do you want to get all Invoices?");
    EXPECT_EQ(Connects(), connects);
    EXPECT_TRUE(driver_.called.empty());
    EXPECT_TRUE(model_->buttons.retrieve);

    ui_.answers = {BoxAnswer::Yes};
    driver_.records = 1;
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->choices.refTo, "ZZZZ");
    EXPECT_EQ(Connects(), connects + 1);
    EXPECT_EQ(driver_.called, std::vector<std::string>{"GetInvoices"});

    // Unattended: Yes without a box.
    Open({"/AUTORUN", "/NOEXCEL"}, "Invoice");
    model_->ChooseFilter(FilterOption::RefNo);
    model_->choices.refTo.clear();
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(model_->choices.refTo, "ZZZZ");
    EXPECT_TRUE(model_->choices.allRecords);

    // The range that answer left (From blank, To "ZZZZ") gets all again
    // unasked, in the window too; a To box typed otherwise is a bound.
    Open({}, "Invoice");
    model_->ChooseFilter(FilterOption::RefNo);
    model_->choices.refFrom = " ";
    model_->choices.refTo = "ZZZZ";
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_TRUE(model_->choices.allRecords);
    model_->choices.refTo = "ZZZY";
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_FALSE(model_->choices.allRecords);
}

TEST_F(RetrievalDriverTest, TheStatusSaysHowEachAnswerComesAlong) {
    const struct {
        ExchangeProgress progress;
        const char* status;
    } cases[] = {
        {{"InvoiceQueryRq", false, 0, 0}, "Asking QuickBooks for Invoice records.."},
        {{"SalesReceiptQueryRq", true, 0, 3 * 1024 * 1024}, "Receiving Sales Receipt records from QuickBooks: 3.0 MB.."},
        {{"SalesReceiptQueryRq", true, 1024 * 1024 + 200 * 1024, 3 * 1024 * 1024},
         "Receiving Sales Receipt records from QuickBooks: 1.2 of 3.0 MB.."},
        // An answer read as it is written, its size not known yet.
        {{"InvoiceQueryRq", true, 0, 0}, "Receiving Invoice records from QuickBooks.."},
        {{"InvoiceQueryRq", true, 40 * 1024 * 1024, 0}, "Receiving Invoice records from QuickBooks: 40.0 MB.."},
        {{"", false, 0, 0}, "Asking QuickBooks for records.."},
    };
    for (const auto& c : cases) EXPECT_EQ(ExchangeStatus(c.progress), c.status);
}

TEST_F(RetrievalDriverTest, EachDispatchRowLoadsTheTablesItsReaderReads) {
    const struct {
        SessionInfo session;
        std::vector<std::string> arguments;
        std::string_view type;
        bool includeAccountNumber;
        bool accountNumbers;
        std::vector<std::string> loads;
        std::string reader;
    } cases[] = {
        {{"UK3.0", 3.0, "UK", "QuickBooks Pro"}, {"/MULTICURRENCY"}, "Check", false, false,
         {"Vendors", "Customers with currency"}, "GetChecks_NON_US"},
        {{"13.0", 13.0, "US", "QuickBooks Pro"}, {"/SHOW_EMAIL"}, "Invoice w/ Payments", false, false, {},
         "GetInvoicesWithPayments"},
        {{"13.0", 13.0, "US", "QuickBooks Pro"}, {}, "Invoice", true, false, {"Customers"}, "GetInvoices"},
        {{"13.0", 13.0, "US", "QuickBooks Pro"}, {}, "Invoice", false, true, {"Accounts"}, "GetInvoices"},
        // The account step loads the accounts of the other types.
        {{"13.0", 13.0, "US", "QuickBooks Pro"}, {}, "Journal Entry", false, true, {"Accounts"},
         "GetJournalEntries"},
        {{"13.0", 13.0, "US", "QuickBooks Pro"}, {}, "Check", false, false, {}, "GetChecks"},
    };
    for (const auto& c : cases) {
        session_.info = c.session;
        session_.accountNumbers = c.accountNumbers;
        Open(c.arguments, c.type);
        model_->choices.includeAccountNumber = c.includeAccountNumber;
        model_->ChooseFilter(FilterOption::Date);
        driver_.lookupSource.loads.clear();
        driver_.called.clear();
        EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed) << c.type;
        EXPECT_EQ(driver_.lookupSource.loads, c.loads) << c.type;
        EXPECT_EQ(driver_.called, std::vector<std::string>{c.reader}) << c.type;
        EXPECT_EQ(model_->options.UseAccountNumbers, c.accountNumbers) << c.type;
    }
}

TEST_F(RetrievalDriverTest, ALoadThatReachesTheLimitSaysSoAndTablesStartEmpty) {
    Open({}, "Invoice");
    model_->ChooseFilter(FilterOption::Date);
    model_->choices.includeAccountNumber = true;
    driver_.records = 1;
    driver_.lookupSource.rows = static_cast<std::size_t>(kLookupLoadLimit) - 1;
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
    EXPECT_EQ(model_->lookups.customers.RowCount(), static_cast<std::size_t>(kLookupLoadLimit) - 1);

    driver_.lookupSource.rows = static_cast<std::size_t>(kLookupLoadLimit);
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes.back().text,
              "Only the first 50,000 customers could be loaded; rows that name other customers are exported "
              "without their lookup values.");

    // The next retrieval without the lookup leaves no table of the last one.
    model_->choices.includeAccountNumber = false;
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->lookups.customers.RowCount(), 0u);
}

TEST_F(RetrievalDriverTest, AReaderFailingAfterSomeRowsKeepsThemMarkedIncomplete) {
    Open({}, "Invoice");
    model_->ChooseFilter(FilterOption::Date);
    driver_.records = 0;
    driver_.onRead = [](ReaderContext& context) {
        context.grid.AddRow(ExportRow(context.grid.ColumnCount(), "partial"));
        ShowErrorBox(context.ui, "frmMain: Function GetInvoices");
    };
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Failed);
    EXPECT_EQ(model_->grid.RowCount(), 2u);
    EXPECT_EQ(ui_.LastStatus(), kIncompleteRetrievalStatus);
    EXPECT_TRUE(model_->buttons.retrieve);
    EXPECT_EQ(ui_.busyDepth, 0);
    EXPECT_FALSE(model_->options.RetrievalStart);

    // Unattended: no file, exit status 1.
    const auto output = home_ / "out.txt";
    Make({"/AUTORUN", "/TXN=Invoice", "/NOEXCEL", "/FILENAME=" + output.string()});
    model_->Init();
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitFailed);
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace tessaly
