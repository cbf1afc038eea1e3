// Tests of the command line, its two passes, the run options' company
// features and the edition tests.
#include <gtest/gtest.h>

#include "exporter/options/CommandLine.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportType.h"
#include "exporter/options/Switches.h"

namespace tessaly {
namespace {

// Checks how a typed command line becomes parts, how the two switch passes turn those parts into
// run options and window choices, and how the edition and company features gate them. Plain tests
// build a CommandLine or call FirstPass, which gives back fresh options; the fixture
// exporter_SecondPass keeps options and choices alive across several Apply calls, so later steps
// in a test start from what earlier ones left. Expected refusals and notes are compared as text,
// so rewording a message means changing the tests too. FirstPass varies only the version text; its
// version number stays 13.0.
RunOptions FirstPass(std::vector<std::string> args, const std::string& version = "13.0") {
    RunOptions options;
    ApplyFirstPass(CommandLine(std::move(args)), SessionInfo{version, 13.0, "US", ""}, options);
    return options;
}

TEST(exporter_CommandLine, PartsAreNamedByTheirTextBeforeTheEqualsSign) {
    // Blanks around "=" belong to neither name nor value, and the slash in "w/" sits inside an
    // argument, so it starts no new part. Whole() gives the arguments back as typed, joined by one
    // blank.
    const CommandLine line({"/FILENAME = /home/ann/out.csv", "/show_email", "/TXN=Invoice w/ Payments",
                            "/NOVALUE"});
    ASSERT_EQ(line.Parts().size(), 4u);
    EXPECT_EQ(line.Parts()[0].name, "FILENAME");
    EXPECT_EQ(line.Parts()[0].value, "/home/ann/out.csv");
    EXPECT_TRUE(line.Parts()[1].Names("SHOW_EMAIL"));
    EXPECT_EQ(line.Parts()[2].value, "Invoice w/ Payments");
    EXPECT_FALSE(line.Parts()[3].hasValue);
    EXPECT_EQ(line.Parts()[3].value, "NOVALUE");  // a part without "=" is its own value
    EXPECT_EQ(line.Whole(), "/FILENAME = /home/ann/out.csv /show_email /TXN=Invoice w/ Payments /NOVALUE");
}

// The shell cuts an unquoted "/DEPOSIT ABA" at its blank; the argument
// without a slash still belongs to the part before it.
TEST(exporter_CommandLine, AnArgumentWithoutASlashGoesOnThePartBeforeIt) {
    // Row two traced: "file.csv" has no slash, so it joins "/FILENAME=/home/ann/my" with one
    // blank, and "/NOEXCEL" then opens the next part. In the last row no part with a slash exists
    // yet, so "stray" and "words" each stay a part of their own.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> parts;
    } cases[] = {
        {{"/DEPOSIT", "ABA", "/ORRINTH", "BILL"}, {"DEPOSIT ABA", "ORRINTH BILL"}},
        {{"/FILENAME=/home/ann/my", "file.csv", "/NOEXCEL"}, {"FILENAME=/home/ann/my file.csv", "NOEXCEL"}},
        {{"/autorun", "1"}, {"autorun 1"}},
        {{"stray", "words", "/TXN=Bill"}, {"stray", "words", "TXN=Bill"}},  // before the first "/"
    };
    for (const auto& c : cases) {
        const CommandLine line(c.arguments);
        std::vector<std::string> parts;
        for (const CommandLinePart& part : line.Parts()) parts.push_back(part.text);
        EXPECT_EQ(parts, c.parts) << line.Whole();
    }

    // Takes the joined parts through both passes: the first must see "DEPOSIT ABA" as one switch,
    // and the second must not note "ABA" or "BILL" as words it doesn't know.
    const CommandLine unquoted({"/DEPOSIT", "ABA", "/ORRINTH", "BILL"});
    RunOptions options;
    ApplyFirstPass(unquoted, SessionInfo{"13.0", 13.0, "US", ""}, options);
    EXPECT_TRUE(options.DepositAbaEnabled);
    EXPECT_TRUE(options.OrrinthBillEnabled);
    ExportChoices choices;
    EXPECT_TRUE(ApplySecondPass(unquoted, options, choices).notes.empty());
}

TEST(exporter_CommandLine, WordsOfTheirOwn) {
    // The field map needs "1" to follow AUTORUN directly, whether after a blank, after "=" or as
    // the next argument; with "/NOEXCEL" between them the "1" goes on that part instead. AUTORUN
    // must match as a whole word in any case, while LOG_ERROR in small letters is not taken.
    const struct {
        std::vector<std::string> arguments;
        bool autoRun, fieldMap, logError;
    } cases[] = {
        {{"/AutoRun"}, true, false, false},
        {{"/autorun", "1"}, true, true, false},
        {{"/AUTORUN 1"}, true, true, false},
        {{"/AUTORUN=1"}, true, true, false},
        {{"/AUTORUN", "/NOEXCEL", "1"}, true, false, false},
        {{"AUTORUN"}, false, false, false},  // no slash: no unattended run
        {{"/AUTORUNNING"}, false, false, false},
        // A value never switches anything on.
        {{"/FILENAME=/home/ann/autorun/out.csv"}, false, false, false},
        {{"/MAP_FILE=/srv/AUTORUN 1/LOG_ERROR/map.dat"}, false, false, false},
        {{"/TXN=Invoice", "/LOG_ERROR"}, false, false, true},
        {{"/log_error"}, false, false, false},  // as typed
    };
    for (const auto& c : cases) {
        const CommandLine line(c.arguments);
        EXPECT_EQ(line.AutoRun(), c.autoRun) << line.Whole();
        EXPECT_EQ(line.AutoRunWithFieldMap(), c.fieldMap) << line.Whole();
        EXPECT_EQ(line.LogError(), c.logError) << line.Whole();
        // The unattended run and its mode agree.
        RunOptions options;
        ApplyFirstPass(line, SessionInfo{"13.0", 13.0, "US", ""}, options);
        EXPECT_EQ(options.AutoRunMode, c.autoRun) << line.Whole();
    }
    // Of two MAP_FILE parts the later one wins, whatever its case and the blanks around its "=".
    EXPECT_EQ(CommandLine({"/MAP_FILE=/a/one.dat", "/map_file = /b/two.dat"}).MapFile(), "/b/two.dat");
    // Help is asked for by an argument of its own, even behind a switch that a word without a
    // slash would otherwise join; the same text as the value of FILENAME is just a file name.
    EXPECT_TRUE(CommandLine({"/TXN=Bill", "--help"}).AsksForHelp());
    EXPECT_TRUE(CommandLine({"-h"}).AsksForHelp());
    EXPECT_FALSE(CommandLine({"/FILENAME=--help"}).AsksForHelp());
    EXPECT_TRUE(CommandLine({"--version"}).AsksForVersion());
}

TEST(exporter_Switches, UserFieldsRoundHalfToEvenAndStopAtOneHundred) {
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Results are held between 0
    // and 100, so -4 gives 0 and 1e9 gives 100. A text that is no number counts as 0, yet the
    // switch still turns UserFieldsOn on.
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
    // With neither gated type enabled the list has 31 entries; the two switches add one each,
    // giving 33. The indexes below pin their places, with "Deposit ABA" right after "Deposit".
    EXPECT_EQ(ExportTypeList(fromValue).size(), 31u);
    const auto all = ExportTypeList(options);
    ASSERT_EQ(all.size(), 33u);
    EXPECT_EQ(all[1], "Orrinth Bill");
    EXPECT_EQ(all[11], "Deposit ABA");
    EXPECT_EQ(all[10], "Deposit");
}

TEST(exporter_Switches, MulticurrencyOnlyOnEarlyForeignEditions) {
    // The edition is told by the exact version text, so "CA7.0" fails despite its prefix, and
    // "CA3.0" passes even though FirstPass gives 13.0 as the version number.
    EXPECT_FALSE(FirstPass({"/MULTICURRENCY"}, "7.0").MultiCurrencyOn);
    EXPECT_FALSE(FirstPass({"/MULTICURRENCY"}, "CA7.0").MultiCurrencyOn);
    EXPECT_TRUE(FirstPass({"/MULTICURRENCY"}, "CA3.0").MultiCurrencyOn);
}

class exporter_SecondPass : public ::testing::Test {
protected:
    // The callback is set before the first selection, so that selection already counts as one
    // layout and the tests start with layouts_ at 1. The types come first because SelectExportType
    // throws on an index outside the list.
    exporter_SecondPass() {
        choices_.SetExportTypes(ExportTypeList(options_));
        choices_.onLayout = [this] { ++layouts_; };
        choices_.SelectExportType(0);
    }
    SwitchReport Apply(std::vector<std::string> args) {
        return ApplySecondPass(CommandLine(std::move(args)), options_, choices_);
    }
    RunOptions options_;
    ExportChoices choices_;
    int layouts_ = 0;
};

TEST_F(exporter_SecondPass, FileNameKeepsTheWholePathAndValuesSwitchNothing) {
    Apply({"/FILENAME=/home/ann/out.csv"});
    EXPECT_EQ(options_.OutputFileName, "/home/ann/out.csv");
    Apply({"/FILENAME "});
    EXPECT_EQ(options_.OutputFileName, "FILENAME");

    Apply({"/FILENAME=/srv/SUPPRESS/NOEXCEL/TXN=Bill.csv"});
    EXPECT_EQ(options_.OutputFileName, "/srv/SUPPRESS/NOEXCEL/TXN=Bill.csv");
    EXPECT_FALSE(choices_.Suppress());
    EXPECT_FALSE(options_.NoExcel);
    EXPECT_EQ(choices_.ExportType(), "Account List");
    // Still the one layout of the constructor: the "SUPPRESS" and "TXN=Bill" inside the path
    // neither changed the box nor selected a type.
    EXPECT_EQ(layouts_, 1);
}

TEST_F(exporter_SecondPass, PaidStatusForTheTypesWhoseQueryTakesOne) {
    // PAIDSTATUS stands before TXN while "Account List" is still selected, so this passes only if
    // the status is judged against the type the whole line names.
    const SwitchReport bill = Apply({"/PAIDSTATUS=unpaid", "/TXN=Bill"});
    EXPECT_TRUE(bill.refusals.empty() && bill.notes.empty());
    EXPECT_EQ(options_.PaidStatusFilter, "UNPAID");
    EXPECT_EQ(choices_.PaidStatus(), "Unpaid");
    EXPECT_TRUE(choices_.PaidStatusApplies());

    // Checks have no paid status in qbXML: the switch is ignored, and said so.
    choices_.SelectPaidStatus(0);
    // Goes with the reset above: the first Apply left "UNPAID" in these shared options, and a
    // switch that is ignored would leave it there, failing the check for an empty filter.
    options_.PaidStatusFilter.clear();
    const SwitchReport check = Apply({"/TXN=Check", "/PAIDSTATUS=PAID"});
    EXPECT_FALSE(choices_.PaidStatusApplies());
    EXPECT_EQ(choices_.PaidStatus(), "All");
    EXPECT_EQ(options_.PaidStatusFilter, "");
    EXPECT_TRUE(check.refusals.empty());
    ASSERT_EQ(check.notes.size(), 1u);
    EXPECT_EQ(check.notes[0], "PAIDSTATUS=PAID is ignored: the query of \"Check\" records takes no paid status "
                              "(only \"Bill\" or \"Invoice\" records have one).");
    // The match is on the whole name, so "Invoice w/ Payments" must answer no although it begins
    // with "Invoice".
    for (const std::string& type : ExportTypeList(RunOptions{})) {
        EXPECT_EQ(TakesPaidStatus(type), type == "Bill" || type == "Invoice") << type;
    }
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

    // A filter option only while it is enabled; dates once "Date" is
    // chosen, whatever the order of the parts.
    choices_.SetFilterEnabled(FilterOption::SinceLastExport, false);
    const SwitchReport since = Apply({"/FILTER=SinceLastExport"});
    EXPECT_EQ(choices_.Filter(), FilterOption::RefNo);
    EXPECT_EQ(since.filter, FilterOption::SinceLastExport);
    ASSERT_EQ(since.refusals.size(), 1u);
    EXPECT_EQ(since.refusals[0], "FILTER=SinceLastExport: no export of \"Invoice w/ Payments\" records has been "
                                 "written yet, so there is no last export to start from.");
    // FILTER comes last, yet both ranges are read as dates. RANGETO appears twice: 1/31/2013 is
    // taken, then "not a date" is refused and leaves it in place, while refFrom keeps 1001 from
    // the earlier range texts.
    const SwitchReport dates =
        Apply({"/RANGEFROM=2012-01-31", "/RANGETO=1/31/2013", "/RANGETO=not a date", "/FILTER=date"});
    EXPECT_EQ(choices_.Filter(), FilterOption::Date);
    EXPECT_TRUE(choices_.DatePickersEnabled());
    EXPECT_FALSE(choices_.RangeBoxesEnabled());
    EXPECT_EQ(choices_.dateFrom, (CalendarDate{2012, 1, 31}));
    EXPECT_EQ(choices_.dateTo, (CalendarDate{2013, 1, 31}));
    EXPECT_EQ(choices_.refFrom, "1001");
    EXPECT_EQ(dates.refusals, std::vector<std::string>{"RANGETO=not a date: not a date. With the filter DATE "
                                                       "RANGETO takes a date, written as 2012-01-31 (or 1/31/2012)."});

    // An unknown value changes nothing and is refused; an empty one is not a value.
    const SwitchReport unknown = Apply({"/TXN=Nothing Like It", "/TXN=", "/EXPORTFORMAT=pdf"});
    EXPECT_EQ(choices_.ExportType(), "Invoice w/ Payments");
    EXPECT_EQ(choices_.format, ExportFormat::Excel);
    EXPECT_EQ(unknown.refusals.size(), 2u);
}

// A part that names no switch is noted, named as typed with the switches
// the program takes, and refuses nothing; every switch of the help, in any
// case, and the "1" of "/AUTORUN 1" typed apart, are no such part.
TEST_F(exporter_SecondPass, APartThatNamesNoSwitchIsNotedWithTheSwitchesTheProgramTakes) {
    const SwitchReport typos = Apply({"stray", "/AUTORUN", "/FOO=1", "/NOEXCLE", "/TXN=Invoice"});
    EXPECT_TRUE(typos.refusals.empty());
    ASSERT_EQ(typos.notes.size(), 3u);
    const std::string takes = " is ignored: the program has no such switch. It takes /AUTORUN, /TXN, /FILTER, ";
    EXPECT_EQ(typos.notes[0].rfind("stray" + takes, 0), 0u) << typos.notes[0];
    EXPECT_EQ(typos.notes[1].rfind("/FOO=1" + takes, 0), 0u) << typos.notes[1];
    EXPECT_EQ(typos.notes[2].rfind("/NOEXCLE" + takes, 0), 0u) << typos.notes[2];
    for (const char* word : {"/NOEXCEL", "/USER_FIELDS", "/LOG_ERROR", "/DEPOSIT ABA", "/BILLPAY_USE_BILLMEMO"}) {
        EXPECT_NE(typos.notes[0].find(word), std::string::npos) << word;
    }

    std::vector<std::string> every;
    // Feeds the help's own forms back through the second pass, so a switch that the help lists but
    // the pass does not know fails here. Forms that don't begin with a slash are left out.
    for (const SwitchHelp& help : SwitchHelpLines()) {
        if (std::string_view(help.form).starts_with('/')) every.push_back(std::string(help.form));
    }
    every.push_back("/autorun");
    every.push_back("1");
    for (const std::string& note : Apply(every).notes) {
        EXPECT_EQ(note.find("no such switch"), std::string::npos) << note;
    }
}

TEST_F(exporter_SecondPass, AValueTheProgramDoesNotTakeIsRefusedNamingTheValuesItTakes) {
    const struct {
        const char* argument;
        const char* refusal;  // the start of the refusal
        const char* values;   // what it says the switch takes
    } cases[] = {
        {"/TXN=Invoices", "TXN=Invoices: no such export type.", "TXN takes one of \"Account List\", \"Assembly"},
        {"/TXN", "TXN: no such export type.", "TXN takes one of \"Account List\""},
        {"/TXN=Orrinth Bill", "TXN=Orrinth Bill: the export type \"Orrinth Bill\" is listed only with the switch "
                              "/ORRINTH BILL.", ""},
        {"/EXPORTFORMAT=PDF", "EXPORTFORMAT=PDF: not an export format.", "EXPORTFORMAT takes CSV, TAB or EXCEL."},
        {"/FILTER=MODIFIED", "FILTER=MODIFIED: not a filter.", "FILTER takes REFNO, DATE or SINCELASTEXPORT."},
        {"/PAIDSTATUS=OPEN", "PAIDSTATUS=OPEN: not a paid status.", "PAIDSTATUS takes PAID or UNPAID."},
        {"/FILTER=DATE", "FILTER=DATE: \"Account List\" records cannot be filtered by DATE.",
         "For them FILTER takes REFNO or SINCELASTEXPORT."},
    };
    choices_.SetFilterEnabled(FilterOption::Date, false);  // as the list layouts leave it
    // The rows share one set of choices, so a refused argument must leave nothing behind for the
    // next; the checks after the loop look at type, format and filter once for the whole table.
    for (const auto& c : cases) {
        const SwitchReport report = Apply({c.argument});
        ASSERT_EQ(report.refusals.size(), 1u) << c.argument;
        EXPECT_TRUE(report.refusals[0].starts_with(c.refusal)) << report.refusals[0];
        EXPECT_NE(report.refusals[0].find(c.values), std::string::npos) << report.refusals[0];
    }
    EXPECT_EQ(choices_.ExportType(), "Account List");
    EXPECT_EQ(choices_.format, ExportFormat::Tab);
    EXPECT_EQ(choices_.Filter(), FilterOption::RefNo);
}

TEST_F(exporter_SecondPass, TheFilterIsJudgedAgainstTheTypeTheRunExports) {
    // "FILTER" before "TXN": the type named is selected first.
    choices_.onLayout = [this] {
        // Takes the place of the fixture's counter: selecting Deposit disables RefNo and, if that
        // was chosen, moves on to Date. ChooseFilter runs no layout itself, so this callback does
        // not set itself off again.
        const bool dates = choices_.ExportType() == "Deposit";
        choices_.SetFilterEnabled(FilterOption::RefNo, !dates);
        if (dates && choices_.Filter() == FilterOption::RefNo) choices_.ChooseFilter(FilterOption::Date);
    };
    const SwitchReport report = Apply({"/FILTER=SINCELASTEXPORT", "/TXN=Deposit", "/RANGEFROM=1900-01-01"});
    EXPECT_TRUE(report.refusals.empty());
    EXPECT_EQ(choices_.ExportType(), "Deposit");
    EXPECT_EQ(choices_.Filter(), FilterOption::SinceLastExport);
    EXPECT_EQ(choices_.dateFrom, (CalendarDate{1900, 1, 1}));

    // A type read by date may leave "Date" chosen but disabled: it is the
    // filter in force, and asking for it is no fault.
    choices_.SetFilterEnabled(FilterOption::Date, false);
    // ChooseFilter doesn't ask whether the option is enabled, which is how Date can be chosen and
    // disabled at once.
    choices_.ChooseFilter(FilterOption::Date);
    EXPECT_TRUE(Apply({"/FILTER=DATE"}).refusals.empty());
    // RefNo is still disabled from the Deposit layout. The refusal offers DATE although its flag
    // is off, because it is the filter in force.
    const SwitchReport refNo = Apply({"/FILTER=REFNO"});
    ASSERT_EQ(refNo.refusals.size(), 1u);
    EXPECT_EQ(refNo.refusals[0], "FILTER=REFNO: \"Deposit\" records cannot be filtered by REFNO. For them FILTER "
                                 "takes DATE or SINCELASTEXPORT.");
}

TEST(exporter_Edition, CountryAndTheTwoTests) {
    // The text "5.0" begins with a digit and its number is below 6.0, so GetCountry gives "US" and
    // the host's "CA" is not used. "OZ" is not among the prefixes IsNonUsEdition compares, so
    // OZ5.0 answers no; from 6.0 on the country "OZ" differs from "US" and the answer turns to
    // yes.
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
    // The comma counts the question first and then answers yes. Since the company agrees to
    // everything, a feature that stays off in the test below was held back by the version.
    bool IsMultiCurrencyOn() override { return ++questions, true; }
    bool HasActiveUnitOfMeasureSet() override { return ++questions, true; }
    bool IsMultiLocationInventoryAvailable() override { return ++questions, true; }
    bool IsMultiLocationInventoryEnabled() override { return ++questions, true; }
};

TEST(exporter_RunOptions, CompanyFeaturesFollowTheVersion) {
    // The counts show when questions are put: none at 6.0, one for units at 7.0, one more for
    // currency at 8.0, and two more at 10.0, where sites must be both available and enabled.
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
