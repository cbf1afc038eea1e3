// The raw code rules, of the catalogues' codes and of QuickBooks' statuses,
// on single lines and on a small tree (the test raw_type_codes runs them
// over this tree).
#include "tools/layercheck/RawCodes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/testing/TemporaryFolder.h"

namespace layercheck {
namespace {

// One row of the tables below: a line of source as the scan would meet it, whether it stands in a
// switch, and the answer expected. `family` comes last and has a default, so a catalogue row can
// be written with three values, while a status row is built through StatusLine. The parameterised
// test then uses `family` to choose which of the two rules reads the line.
struct LineCase {
    const char* line;
    // The rule can't see this from the line itself, so the row has to supply it. In a whole tree
    // CheckRawCodes has to work it out from the lines before.
    bool in_type_switch;  // of a status's row: in a switch over a status
    bool raw;
    CodeFamily family = CodeFamily::Catalogue;
};

// A row of the status rule.
constexpr LineCase StatusLine(const char* line, bool in_status_switch, bool raw) {
    // The switch flag travels in `in_type_switch` whichever the family, and the test hands it to
    // HasRawStatusCode as its `in_status_switch`.
    return {line, in_status_switch, raw, CodeFamily::Status};
}

// Holds no state of its own. Both tables below are instantiated on it, so the one test body serves
// the catalogue rows and the status rows alike.
class RawCodeLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RawCodeLineTest, FindsACodeComparedOrSetAsANumber) {
    const LineCase& c = GetParam();
    // Only the row's own rule is asked. A status row expecting false therefore says nothing about
    // what the catalogue rule makes of the same line, and the other way round.
    const bool found = c.family == CodeFamily::Status ? HasRawStatusCode(c.line, c.in_type_switch)
                                                      : HasRawTypeCode(c.line, c.in_type_switch);
    // The line is printed on failure because googletest names parameterised cases by their index,
    // which wouldn't show which row went wrong.
    EXPECT_EQ(found, c.raw) << c.line;
}

// Many rows come in pairs that differ in one thing, and that thing is what decides. "case 36: case
// 38:" is raw only with the switch flag set. kInvoice is raw with 13 and with 36 but not with 14,
// so a constant's name and number must match together; likewise kJournalReport with 14 and with
// 81. Add(16) is raw on ColumnHeaders() but not on `levels`. When changing the rule, keep both
// halves of such a pair, since one alone would also pass with a rule that flags everything or
// nothing.
INSTANTIATE_TEST_SUITE_P(Lines, RawCodeLineTest, ::testing::Values(
    LineCase{"    if (v_.owner_type == 36) return;", false, true},
    LineCase{"    return type == 5 || item->ItemType() != 12;", false, true},
    LineCase{"    if (52 == owner_type_) {", false, true},
    LineCase{"    if (kind->AccountType() >= 16) {", false, true},
    LineCase{"        .object_type = 36,", false, true},
    LineCase{"    CheckOwnerType({29, 36, 38});", false, true},
    LineCase{"            return In(t, {2, 6, 11});", false, true},
    LineCase{"        case 36: case 38:", true, true},
    LineCase{"        case 36: case 38:", false, false},
    LineCase{"    if (v_.owner_type == ywObjectTypeInvoice) return;", false, false},
    LineCase{"    if (owner_type_ == 0) RaiseLibraryError(kClassName, \"Unknown\");", false, false},
    LineCase{"    if (owner_type_ != -1) return;", false, false},
    LineCase{"        .object_type = ywObjectTypeInvoice,", false, false},
    LineCase{"    // owner_type == 36 was the old test", false, false},
    LineCase{"        case qbItemGroup:", true, false},
    LineCase{"    if (list_type == 4) return;", false, true},
    LineCase{"        .list_type = 15,", false, true},
    LineCase{"    if (item->DeletedObjectType() != 23) continue;", false, true},
    LineCase{"    if (In(kind->type, {1, 3})) return;", false, true},
    LineCase{"    std::shared_ptr<yxListObjectRef> item_ = yxListObjectRef::Make(4);", false, true},
    LineCase{"constexpr ValidatedRef kCustomerRule{5, EmptyName::KeepsOld, ErrorId::InvalidCustomer};", false, true},
    LineCase{"    auto ref = yxListObjectRef::Make(ywListItems);", false, false},
    LineCase{"    if (In(item_type, kRatedKinds)) return;", false, false},
    LineCase{"    if (list_type == ywListItems) return;", false, false},
    LineCase{"    const char* text = \"owner_type == 36\";", false, false},
    LineCase{"    if (owner_type /* was 36 */ == ywObjectTypeInvoice) return;", false, false},
    // Constants that name a catalogue code again: by its name less the
    // words of its kind, or by the kind it says it holds.
    LineCase{"constexpr std::int32_t kListAccounts = 1;", false, true},
    LineCase{"inline constexpr std::int32_t kGroupItemType = 6;", false, true},
    LineCase{"constexpr std::int32_t kSalesTaxGroupItem = 10;", false, true},
    LineCase{"constexpr std::int32_t kBankAccount = 3;", false, true},
    LineCase{"constexpr std::int32_t kInvoice = 13;  // qbEnumTxnType", false, true},
    LineCase{"    static constexpr std::int32_t kObjectType = 47;", false, true},
    LineCase{"constexpr std::int32_t kClassList = 10;", false, true},
    LineCase{"const int kTxnBill{2};", false, true},
    LineCase{"        kListTaxCodes = 54,", false, true},
    LineCase{"constexpr std::int32_t kInvoice = 36;", false, true},
    LineCase{"constexpr std::int32_t kListAccounts = ywListAccounts;", false, false},
    LineCase{"constexpr std::int32_t kInvoice = 14;", false, false},
    LineCase{"constexpr std::size_t kAccountNumber = 1;", false, false},
    LineCase{"    kListIDLookup = 32,     // GetByListID", false, false},
    LineCase{"constexpr int kNumberType = 5;", false, false},
    LineCase{"constexpr std::int32_t kTotalOnly = 23;", false, false},
    // Reports and report fields: compared, given to a report, switched on,
    // or named again; a report's family (its Report Type) is not its code.
    LineCase{"    if (base_report_ == 14) IndentByRowData();", false, true},
    LineCase{"    if (report.BaseReport() != 88) return;", false, true},
    LineCase{"        if (header->Field() == 11) continue;", false, true},
    LineCase{"    .baseReport = 14,", false, true},
    LineCase{"    report.SetBaseReport(81);", false, true},
    LineCase{"    report.ColumnHeaders()->Add(16);", false, true},
    LineCase{"    switch (base_report_) {", false, false},
    LineCase{"constexpr std::int32_t kJournalReport = 14;", false, true},
    LineCase{"constexpr std::int32_t kCustomDetailReport = 88;", false, true},
    LineCase{"constexpr std::int32_t kBlankColumn = 11;", false, true},
    LineCase{"    kAccount = 1,", false, true},
    LineCase{"    kSplitAccount = 51,", false, true},
    LineCase{"    kTxnType = 58,", false, true},
    LineCase{"    if (base_report_ == qbRptJournal) IndentByRowData();", false, false},
    LineCase{"        if (header->Field() == qbFldBlank) continue;", false, false},
    LineCase{"    .baseReport = qbRptJournal,", false, false},
    LineCase{"    report.ColumnHeaders()->Add(field);", false, false},
    LineCase{"    auto level = levels->Add(16);", false, false},
    LineCase{"constexpr std::int32_t kJournalReport = 81;", false, false},
    LineCase{"constexpr std::int32_t kReportType = 6;", false, false},
    LineCase{"    if (descriptor.ReportType() == 4) return;", false, false}));

// The prefix must differ from "Lines" above, as both suites share one fixture. These rows show
// that neither a name nor a number is enough alone: `code == 1` is raw but `code == 28` is not,
// and 500 is raw in the constant kNotFound but not in the plain variable pageSize. 1000 is raw
// when given to `response.status`, yet passes as the Milliseconds constant kAnswerWaitShown. A
// number in quotes counts as well, so "3151" is raw while "0" passes just as a bare zero does.
INSTANTIATE_TEST_SUITE_P(StatusLines, RawCodeLineTest, ::testing::Values(
    // Compared, by the names that hold a status.
    StatusLine("    if (status.code == 3100) {", false, true),
    StatusLine("    if (b.ErrNumber() == 3260 && answer.ChildCount() > 0) {", false, true),
    StatusLine("            if (entry->Number() != 500) throw Error(entry->Number(), source, text);", false, true),
    StatusLine("    if (3100 == entry->Number()) return;", false, true),
    StatusLine("    if (code == 0 || code == 1) return;", false, true),
    StatusLine("    return {*number == 1 ? std::string(\"0\") : std::string(code.Value()), message};", false, true),
    StatusLine("    return refusal.code == \"3000\" && refusal.message.find(\"iteratorID\") != npos;", false, true),
    StatusLine("    if (code.Value() == \"3151\") retried = true;", false, true),
    StatusLine("    if (status == 3151 && !retried) {", false, true),
    StatusLine("        case 3100: return ErrorId::NameInUse;", true, true),
    // Set, given or named again.
    StatusLine("    response.status = {1000, \"There has been an internal error.\"};", false, true),
    StatusLine("    Status refused{3140, std::string(text)};", false, true),
    StatusLine("        .code = 3100,", false, true),
    StatusLine("    status.code = 1;", false, true),
    StatusLine("    errors_->Add(3260, {}, std::string(kPartialPermissionsText));", false, true),
    StatusLine("    throw Error(3100, std::string(source), message);", false, true),
    StatusLine("    {Text::SaveFailed, 3180, \"There was an error when saving a {} list.\"},", false, true),
    StatusLine("    {Text::NotFoundInList, 500,", false, true),
    StatusLine("constexpr std::int32_t kNotFound = 500;", false, true),
    StatusLine("inline constexpr std::uint32_t kQueriedIdNotFound = 3120;", false, true),
    StatusLine("const int kInUse{3100};", false, true),
    StatusLine("    kNameInUse = 3100,", false, true),
    // By name, zero, and numbers that are no status.
    StatusLine("    if (status.code == platform::qb_status::kNameInUse) {", false, false),
    StatusLine("    if (b.ErrNumber() != 0) Raise(ErrorId::DeleteRefused, source, b.ErrMsg());", false, false),
    StatusLine("    if (code.Value() == \"0\") {", false, false),
    StatusLine("    if (status.code == -1) {", false, false),
    StatusLine("    if (code == 28 || code == 30) return true;", false, false),
    StatusLine("        case 1: return 1;", true, false),
    StatusLine("        case 3100: return 1;", false, false),
    StatusLine("    int number = 1;", false, false),
    StatusLine("    std::uint32_t pageSize = 500;", false, false),
    StatusLine("inline constexpr Milliseconds kAnswerWaitShown{1000};", false, false),
    StatusLine("constexpr std::uint32_t kNoSuchColumn = 3265;", false, false),
    StatusLine("    both->GroupLines()->Add(1, \"City\");", false, false),
    StatusLine("    {1, \"FullName\", false},", false, false),
    StatusLine("    resize(1000, 720);", false, false),
    StatusLine("    // status.code == 3100 is a name in use", false, false),
    StatusLine("    const char* text = \"status.code == 3100\";", false, false)));

// Plants one file of a small tree, making the folders on the way to it. A second call with the
// same path would replace the file's text.
void Write(const std::filesystem::path& path, const std::string& text) {
    // An ofstream doesn't create missing folders, so this has to come first.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // text is on disk before CheckRawCodes reads it.
    std::ofstream(path) << text;
}

TEST(RawCodeTreeTest, NamesTheLinesOfASwitchOverATypeAndPassesOverTablesAndTests) {
    platform::TemporaryFolder top;
    Write(top / "library/records/Lines.cpp",
          "int F(int owner_type, int n) {\n"
          "    switch (owner_type) {\n"
          "        case 36: return 1;\n"
          "        default: break;\n"
          "    }\n"
          "    switch (n) {\n"
          "        case 36: return 2;\n"
          "    }\n"
          "    return 0;\n"
          "}\n");
    // The same comparison would be raw in a production source, so only the file's name can keep it
    // out of the result. The .def file below works the same way.
    Write(top / "library/records/Lines_test.cpp", "bool t = owner_type == 36;\n");
    Write(top / "library/framework/Codes.def", "X(owner_type == 36)\n");
    Write(top / "library/reports/Indent.cpp",
          "bool Indented(int base_report_) {\n"
          "    switch (base_report_) {\n"
          "        case 14: return true;\n"
          "    }\n"
          "    return false;\n"
          "}\n");

    const auto found = CheckRawCodes(top.Path());
    // ASSERT rather than EXPECT, because the checks below index into `found` and must not run if
    // it is shorter.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].file, "library/records/Lines.cpp");
    EXPECT_EQ(found[0].line, 3);
    // The planted line starts with eight spaces, which the reported text no longer has.
    EXPECT_EQ(found[0].text, "case 36: return 1;");
    EXPECT_EQ(found[1].file, "library/reports/Indent.cpp");
    EXPECT_EQ(found[1].line, 3);
}

TEST(RawCodeTreeTest, WalksTheExporterTheWebConnectorAndTheSandboxToo) {
    platform::TemporaryFolder top;
    // Holds nothing to find, so the three results must come from the other folders.
    Write(top / "library/framework/Empty.h", "#pragma once\n");
    Write(top / "exporter/readers/Bills.cpp", "constexpr std::int32_t kBillObjectType = 23;\n");
    Write(top / "webconnector/Codes.h", "\n    if (txn_type == 13) {}\n");
    Write(top / "sandbox/Kinds.cpp", "int f(int type) {\n    switch (type) {\n    case 2: return 1;\n    }\n}\n");
    // This constant would be raw in a scanned file. It is left out because of its `testing`
    // folder, and the same text under bench/ because that folder isn't one of those walked.
    Write(top / "sandbox/testing/Fixture.cpp", "constexpr int kListItems = 4;\n");
    Write(top / "bench/Bench.cpp", "constexpr int kListItems = 4;\n");

    const auto found = CheckRawCodes(top.Path());
    ASSERT_EQ(found.size(), 3u);
    // Results are ordered by path, not by when the files were written: sandbox/ comes before
    // webconnector/ though it was planted after it.
    EXPECT_EQ(found[0].file, "exporter/readers/Bills.cpp");
    EXPECT_EQ(found[1].file, "sandbox/Kinds.cpp");
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[2].file, "webconnector/Codes.h");
    EXPECT_EQ(found[2].line, 2);
}

TEST(RawCodeTreeTest, NamesAStatusPlantedInTheLibraryTheExporterAndTheSandbox) {
    platform::TemporaryFolder top;
    Write(top / "library/engine/Commit.cpp",
          "bool InUse(const CommitStatus& status) {\n    return status.code == 3100;\n}\n");
    Write(top / "exporter/readers/Lookup.h", "inline constexpr std::uint32_t kObjectNotFound = 500;\n");
    // A numbered case counts inside a switch over a status, and past its end no more.
    Write(top / "sandbox/Answers.cpp",
          "switch (status.code) {\n    case 3100: return 1;\n}\nswitch (n) {\n    case 3100: return 2;\n}\n");
    // Neither a status given as a macro argument nor one compared outright may be reported from a
    // test source.
    Write(top / "sandbox/Answers_test.cpp", "EXPECT_EQ(status.code, 3100);\nbool b = status.code == 3100;\n");
    Write(top / "sandbox/Codes.def", "X(NameInUse, 3100)\n");

    // Gathered as "file:line" so that one comparison at the end covers the number of findings,
    // their places and their order, and a failure prints both lists whole.
    std::vector<std::string> places;
    for (const RawCode& line : CheckRawCodes(top.Path())) {
        places.push_back(line.file + ":" + std::to_string(line.line));
        // The family decides which header a finding points to, so a status reported as a catalogue
        // code would send the reader to the wrong names.
        EXPECT_EQ(line.family, CodeFamily::Status) << line.file;
        EXPECT_NE(Describe(line).find("platform/requestprocessor/StatusCodes.h"), std::string::npos) << Describe(line);
    }
    // The parentheses around the expected vector are needed: without them the preprocessor would
    // split the braced list at its commas into extra macro arguments.
    EXPECT_EQ(places, (std::vector<std::string>{"exporter/readers/Lookup.h:1", "library/engine/Commit.cpp:2",
                                                "sandbox/Answers.cpp:2"}));
}

}  // namespace
}  // namespace layercheck
