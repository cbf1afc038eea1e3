// The unattended run against the sandbox host, as a scheduler repeats it:
// the filter a run asks for is the filter its query uses.
#include "exporter/readers/testing/SandboxExportTest.h"

#include <algorithm>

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
