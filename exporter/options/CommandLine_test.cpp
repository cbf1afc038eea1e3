// Tests of the command line, its two passes, the run options' company
// features and the edition tests.
#include <gtest/gtest.h>

#include "exporter/options/CommandLine.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportType.h"
#include "exporter/options/Switches.h"

namespace tessaly {
namespace {

RunOptions FirstPass(std::vector<std::string> args, const std::string& version = "13.0") {
    RunOptions options;
    ApplyFirstPass(CommandLine(std::move(args)), SessionInfo{version, 13.0, "US", ""}, options);
    return options;
}

TEST(exporter_CommandLine, PartsAreNamedByTheirTextBeforeTheEqualsSign) {
    const CommandLine line({"/FILENAME = /home/ann/out.csv", "/show_email", "TXN=Invoice w/ Payments",
                            "/NOVALUE"});
    ASSERT_EQ(line.Parts().size(), 4u);
    EXPECT_EQ(line.Parts()[0].name, "FILENAME");
    EXPECT_EQ(line.Parts()[0].value, "/home/ann/out.csv");
    EXPECT_TRUE(line.Parts()[1].Names("SHOW_EMAIL"));
    EXPECT_EQ(line.Parts()[2].value, "Invoice w/ Payments");
    EXPECT_FALSE(line.Parts()[3].hasValue);
    EXPECT_EQ(line.Parts()[3].value, "");
    EXPECT_EQ(line.Whole(), "/FILENAME = /home/ann/out.csv /show_email TXN=Invoice w/ Payments /NOVALUE");
}

TEST(exporter_CommandLine, WholeLineSearches) {
    EXPECT_TRUE(CommandLine({"/autorun", "1"}).AutoRunWithFieldMap());
    EXPECT_TRUE(CommandLine({"/AutoRun"}).AutoRun());
    EXPECT_FALSE(CommandLine({"/AutoRun"}).AutoRunWithFieldMap());
    EXPECT_FALSE(CommandLine({"AUTORUN"}).AutoRun());  // no slash: no unattended run
    EXPECT_TRUE(CommandLine({"/LOG_ERROR"}).LogError());
    EXPECT_FALSE(CommandLine({"/log_error"}).LogError());  // as typed
    EXPECT_EQ(CommandLine({"/MAP_FILE=/a/one.dat", "/map_file = /b/two.dat"}).MapFile(), "/b/two.dat");
}

TEST(exporter_Switches, UserFieldsRoundHalfToEvenAndStopAtOneHundred) {
    const struct {
        const char* value;
        int count;
    } cases[] = {{"250", 100}, {"2.5", 2}, {"3.5", 4}, {"3", 3}, {"words", 0}, {"-4", 0}, {"1e9", 100}};
    for (const auto& c : cases) {
        const RunOptions options = FirstPass({std::string("/USER_FIELDS=") + c.value});
        EXPECT_TRUE(options.UserFieldsOn) << c.value;
        EXPECT_EQ(options.UserFieldCount, c.count) << c.value;
    }
    EXPECT_FALSE(FirstPass({"/USER_FIELDS"}).UserFieldsOn);  // the switch is "USER_FIELDS="
}

TEST(exporter_Switches, FirstPassFlagsAnyCaseAndNeverFromValues) {
    const RunOptions options =
        FirstPass({"/deposit aba", "/Orrinth Bill", "/AUTORUN 1", "/SHOW_GROUP", "/SHOW_TEMPLATE",
                   "/SHOW_CUSTOMER_MESSAGE", "/NO_CRLF", "/INCLUDE_INACTIVE", "/BILLPAY_USE_BILLMEMO"});
    EXPECT_TRUE(options.DepositAbaEnabled && options.OrrinthBillEnabled && options.AutoRunMode);
    EXPECT_TRUE(options.ShowGroup && options.ShowTemplate && options.ShowCustomerMessage);
    EXPECT_TRUE(options.NoCrLf && options.IncludeInactive && options.BillPayUseBillMemo);
    EXPECT_FALSE(options.ShowEmail);

    const RunOptions fromValue = FirstPass({"/FILENAME=/home/ann/AUTORUN/SHOW_EMAIL out.csv"});
    EXPECT_FALSE(fromValue.AutoRunMode);
    EXPECT_FALSE(fromValue.ShowEmail);
    EXPECT_EQ(ExportTypeList(fromValue).size(), 31u);
    const auto all = ExportTypeList(options);
    ASSERT_EQ(all.size(), 33u);
    EXPECT_EQ(all[1], "Orrinth Bill");
    EXPECT_EQ(all[11], "Deposit ABA");
    EXPECT_EQ(all[10], "Deposit");
}

TEST(exporter_Switches, MulticurrencyOnlyOnEarlyForeignEditions) {
    EXPECT_FALSE(FirstPass({"/MULTICURRENCY"}, "7.0").MultiCurrencyOn);
    EXPECT_FALSE(FirstPass({"/MULTICURRENCY"}, "CA7.0").MultiCurrencyOn);
    EXPECT_TRUE(FirstPass({"/MULTICURRENCY"}, "CA3.0").MultiCurrencyOn);
}

class exporter_SecondPass : public ::testing::Test {
protected:
    exporter_SecondPass() {
        choices_.SetExportTypes(ExportTypeList(options_));
        choices_.onLayout = [this] { ++layouts_; };
        choices_.SelectExportType(0);
    }
    void Apply(std::vector<std::string> args) {
        ApplySecondPass(CommandLine(std::move(args)), options_, choices_);
    }
    RunOptions options_;
    ExportChoices choices_;
    int layouts_ = 0;
};

TEST_F(exporter_SecondPass, FileNameKeepsTheWholePathAndValuesSwitchNothing) {
    Apply({"/FILENAME=/home/ann/out.csv"});
    EXPECT_EQ(options_.OutputFileName, "/home/ann/out.csv");

    Apply({"/FILENAME=/srv/SUPPRESS/NOEXCEL/TXN=Bill.csv"});
    EXPECT_EQ(options_.OutputFileName, "/srv/SUPPRESS/NOEXCEL/TXN=Bill.csv");
    EXPECT_FALSE(choices_.Suppress());
    EXPECT_FALSE(options_.NoExcel);
    EXPECT_EQ(choices_.ExportType(), "Account List");
    EXPECT_EQ(layouts_, 1);
}

TEST_F(exporter_SecondPass, PaidStatusSelectsOnlyWhenTypedInCapitals) {
    Apply({"/PAIDSTATUS=PAID"});
    EXPECT_EQ(options_.PaidStatusFilter, "PAID");
    EXPECT_EQ(choices_.PaidStatus(), "Paid");

    RunOptions fresh;
    ExportChoices box;
    ApplySecondPass(CommandLine({"/PAIDSTATUS=paid"}), fresh, box);
    EXPECT_EQ(fresh.PaidStatusFilter, "paid");
    EXPECT_EQ(box.PaidStatus(), "All");
}

TEST_F(exporter_SecondPass, ChoicesFollowTheirSwitches) {
    Apply({"/TXN=invoice w/ payments", "/SUPPRESS", "/EXPORTFORMAT=excel", "/NOEXCEL",
           "/USEDATEMODIFIED", "/RANGEFROM=1001", "/RANGETO=1009"});
    EXPECT_EQ(choices_.ExportType(), "Invoice w/ Payments");
    EXPECT_TRUE(choices_.Suppress());
    EXPECT_EQ(layouts_, 3);  // the first selection, "TXN", "SUPPRESS"
    EXPECT_EQ(choices_.format, ExportFormat::Excel);
    EXPECT_TRUE(options_.NoExcel);
    EXPECT_FALSE(choices_.openExcel);
    EXPECT_TRUE(choices_.useDateModified);
    EXPECT_EQ(choices_.refFrom, "1001");  // "Ref No" is chosen: range texts
    EXPECT_EQ(choices_.refTo, "1009");

    // A filter option only while it is enabled; dates once "Date" is chosen.
    choices_.SetFilterEnabled(FilterOption::SinceLastExport, false);
    Apply({"/FILTER=SinceLastExport"});
    EXPECT_EQ(choices_.Filter(), FilterOption::RefNo);
    Apply({"/FILTER=date", "/RANGEFROM=2012-01-31", "/RANGETO=1/31/2013", "/RANGETO=not a date"});
    EXPECT_EQ(choices_.Filter(), FilterOption::Date);
    EXPECT_TRUE(choices_.DatePickersEnabled());
    EXPECT_FALSE(choices_.RangeBoxesEnabled());
    EXPECT_EQ(choices_.dateFrom, (CalendarDate{2012, 1, 31}));
    EXPECT_EQ(choices_.dateTo, (CalendarDate{2013, 1, 31}));
    EXPECT_EQ(choices_.refFrom, "1001");

    // An unknown type or an empty value changes nothing.
    Apply({"/TXN=Nothing Like It", "/TXN=", "/EXPORTFORMAT=pdf"});
    EXPECT_EQ(choices_.ExportType(), "Invoice w/ Payments");
    EXPECT_EQ(choices_.format, ExportFormat::Excel);
}

TEST(exporter_Edition, CountryAndTheTwoTests) {
    const struct {
        SessionInfo session;
        const char* country;
        bool earlyForeign;
        bool nonUs;
    } cases[] = {
        {{"CA3.0", 3.0, "US", ""}, "CA", true, true},
        {{"7.0", 7.0, "CA", ""}, "CA", false, true},
        {{"5.0", 5.0, "CA", ""}, "US", false, false},
        {{"7.0", 7.0, "US", ""}, "US", false, false},
        {{"UK6.0", 6.0, "UK", ""}, "UK", false, true},
        {{"OZ5.0", 5.0, "AU", ""}, "OZ", false, false},
        {{"OZ6.0", 6.0, "AU", ""}, "OZ", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCountry(c.session), c.country) << c.session.qbxmlVersion;
        EXPECT_EQ(IsEarlyForeignEdition(c.session), c.earlyForeign) << c.session.qbxmlVersion;
        EXPECT_EQ(IsNonUsEdition(c.session), c.nonUs) << c.session.qbxmlVersion;
    }
}

class FakeCompany : public CompanyFeatures {
public:
    int questions = 0;
    bool IsMultiCurrencyOn() override { return ++questions, true; }
    bool HasActiveUnitOfMeasureSet() override { return ++questions, true; }
    bool IsMultiLocationInventoryAvailable() override { return ++questions, true; }
    bool IsMultiLocationInventoryEnabled() override { return ++questions, true; }
};

TEST(exporter_RunOptions, CompanyFeaturesFollowTheVersion) {
    const struct {
        double version;
        bool currency, units, sites;
        int questions;
    } cases[] = {{6.0, false, false, false, 0}, {7.0, false, true, false, 1},
                 {8.0, true, true, false, 2}, {10.0, true, true, true, 4}};
    for (const auto& c : cases) {
        RunOptions options;
        FakeCompany company;
        ApplyCompanyFeatures(options, c.version, company);
        EXPECT_EQ(options.MultiCurrencyOn, c.currency) << c.version;
        EXPECT_EQ(options.UnitsOfMeasureOn, c.units) << c.version;
        EXPECT_EQ(options.MultiLocationInventoryOn, c.sites) << c.version;
        EXPECT_EQ(company.questions, c.questions) << c.version;
    }
}

}  // namespace
}  // namespace tessaly
