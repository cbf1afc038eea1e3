// The unattended run against the sandbox host, as a scheduler repeats it:
// the filter a run asks for is the filter its query uses. Behind a host
// that waits for QuickBooks to call in (as the Web Connector processor
// does), the run says what it waits for once, exports when QuickBooks comes
// with its counts moving, and ends with "could not start" when it does not.
#include <algorithm>
#include <set>

#include "exporter/readers/testing/SandboxExportTest.h"

namespace tessaly {
namespace {

class UnattendedRunTest : public WatchedExportTest {};

TEST_F(UnattendedRunTest, SinceLastExportAfterADepositExportByDateAsksForWhatChangedSinceThatExport) {
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 5, 6, 7, 8, 9}; });
    const Table first =
        ExportUnattended("Deposit", false, {"/FILTER=DATE", "/RANGEFROM=1900-01-01", "/RANGETO=2099-12-31"});
    ASSERT_GT(first.size(), 1u);
    ASSERT_EQ(RequestsWith("<DepositQueryRq").size(), 1u);
    EXPECT_NE(RequestsWith("<DepositQueryRq")[0].find("1900-01-01"), std::string::npos);

    // The next day: the run since the last export is not turned back into
    // the date range the settings kept from the first run.
    requests_->clear();
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 5, 7, 8, 0, 0}; });
    Open({"/AUTORUN", "/TXN=Deposit", "/FILTER=SINCELASTEXPORT", "/EXPORTFORMAT=CSV", "/NOEXCEL",
          "/FILENAME=" + (home_ / "since.csv").string()});
    EXPECT_EQ(model_->choices.Filter(), FilterOption::SinceLastExport);
    model_->Activate();
    EXPECT_TRUE(model_->ExitCode() == kExitOk || model_->ExitCode() == kExitNoRecords) << ui_.logged.back();
    const std::vector<std::string> asked = RequestsWith("<DepositQueryRq");
    ASSERT_EQ(asked.size(), 1u);
    // From the first export's time by the date modified (or, where deposits
    // are still chosen by their own date, from its day).
    const bool byModifiedDate = asked[0].find("<FromModifiedDate>2024-05-06T07:08:09") != std::string::npos;
    const bool byTxnDate = asked[0].find("<FromTxnDate>2024-05-06</FromTxnDate>") != std::string::npos;
    EXPECT_TRUE(byModifiedDate || byTxnDate) << asked[0];
    EXPECT_EQ(asked[0].find("1900-01-01"), std::string::npos) << asked[0];
    EXPECT_EQ(asked[0].find("2099-12-31"), std::string::npos) << asked[0];
}

class AwaitedRunTest : public WatchedExportTest {
protected:
    long Told() const { return std::count(ui_.logged.begin(), ui_.logged.end(), std::string(kAwaitedText)); }
    bool BoxSays(std::string_view part) const {
        return std::any_of(ui_.boxes.begin(), ui_.boxes.end(),
                           [part](const MessageBox& box) { return box.text.find(part) != std::string::npos; });
    }
    void Forget() {
        ui_.logged.clear();
        ui_.boxes.clear();
        ui_.statuses.clear();
    }
    std::vector<std::string> Arguments() const {
        return {"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + (home_ / "out.csv").string()};
    }
};

TEST_F(AwaitedRunTest, AWaitThatEndsWithoutQuickBooksEndsTheRunAsOneThatCouldNotStart) {
    // At start: the program ends (the program's exit status 5) with the reason.
    const auto atStart = AwaitQuickBooks({.firstAwaited = 1, .ticks = 6, .comes = false});
    MakeModel(Arguments());
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_EQ(Told(), 1) << "the wait is told once on standard error, however long it lasts";
    EXPECT_NE(std::find(ui_.statuses.begin(), ui_.statuses.end(), kAwaitedText), ui_.statuses.end());
    EXPECT_TRUE(BoxSays("Could not access QuickBooks.")) << (ui_.boxes.empty() ? "no box" : ui_.boxes.back().text);
    EXPECT_TRUE(BoxSays("did not call https://localhost:8443/qbwc within 1 seconds"));
    EXPECT_EQ(atStart->cancelledAt, -1) << "nobody cancels an unattended wait";
    model_->Unload();

    // At the retrieval's fresh session: exit status 5 too, and no file.
    Forget();
    AwaitQuickBooks({.firstAwaited = 2, .ticks = 3, .comes = false});
    Open(Arguments());
    model_->Activate();
    EXPECT_EQ(model_->ExitCode(), kExitNoStart);
    EXPECT_EQ(Told(), 1);
    EXPECT_TRUE(BoxSays("did not call https://localhost:8443/qbwc"));
    EXPECT_FALSE(std::filesystem::exists(home_ / "out.csv"));
}

TEST_F(AwaitedRunTest, WhenQuickBooksComesTheExportIsTheSameAndItsCountsMove) {
    const Table direct = ExportUnattended("Invoice", true);
    const std::string directBytes = platform::ReadFileBytes(home_ / "export.csv");
    Forget();
    const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 4, .comes = true});
    const Table awaited = ExportUnattended("Invoice", true);
    EXPECT_EQ(platform::ReadFileBytes(home_ / "export.csv"), directBytes);
    EXPECT_EQ(awaited, direct);
    EXPECT_EQ(Told(), plan->connections) << "once for each session awaited";
    std::set<std::string> counts;
    for (const std::string& status : ui_.statuses) {
        if (status.starts_with("Loading ") && status.ends_with(" transactions..")) counts.insert(status);
    }
    EXPECT_GT(counts.size(), 1u) << "the count moves while the records come";
}

// "Get all" in an unattended run: every customer, also those whose names
// sort after the "ZZZZ" the To box then shows, in this run and in the next,
// which finds that range kept in the settings.
TEST_F(UnattendedRunTest, GetAllExportsEveryCustomerInThisRunAndTheNext) {
    AddCustomer("\xCE\xA9mega");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Table customers = ExportUnattended("Customer List", false);
        EXPECT_EQ(model_->choices.refTo, "ZZZZ");
        std::vector<std::string> names;
        for (std::size_t r = 1; r < customers.size(); ++r) names.push_back(customers[r][2]);
        for (const std::string_view name : {"Z\xC3\xBCrich Imports", "~x", "\xCE\xA9mega"}) {
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        }
        for (const std::string& request : RequestsWith("<CustomerQueryRq")) {
            EXPECT_EQ(request.find("ToName"), std::string::npos) << request;
        }
    }
}

}  // namespace
}  // namespace tessaly
