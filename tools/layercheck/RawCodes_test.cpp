// The raw type-code rule on single lines and on a small tree (the test
// raw_type_codes runs it over this tree).
#include "tools/layercheck/RawCodes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/testing/TemporaryFolder.h"

namespace layercheck {
namespace {

struct LineCase {
    const char* line;
    bool in_type_switch;
    bool raw;
};

class RawCodeLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RawCodeLineTest, FindsATypeComparedOrSetAsANumber) {
    const LineCase& c = GetParam();
    EXPECT_EQ(HasRawTypeCode(c.line, c.in_type_switch), c.raw) << c.line;
}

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

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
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
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].file, "library/records/Lines.cpp");
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].text, "case 36: return 1;");
    EXPECT_EQ(found[1].file, "library/reports/Indent.cpp");
    EXPECT_EQ(found[1].line, 3);
}

TEST(RawCodeTreeTest, WalksTheExporterTheWebConnectorAndTheSandboxToo) {
    platform::TemporaryFolder top;
    Write(top / "library/framework/Empty.h", "#pragma once\n");
    Write(top / "exporter/readers/Bills.cpp", "constexpr std::int32_t kBillObjectType = 23;\n");
    Write(top / "webconnector/Codes.h", "\n    if (txn_type == 13) {}\n");
    Write(top / "sandbox/Kinds.cpp", "int f(int type) {\n    switch (type) {\n    case 2: return 1;\n    }\n}\n");
    Write(top / "sandbox/testing/Fixture.cpp", "constexpr int kListItems = 4;\n");
    Write(top / "bench/Bench.cpp", "constexpr int kListItems = 4;\n");

    const auto found = CheckRawCodes(top.Path());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].file, "exporter/readers/Bills.cpp");
    EXPECT_EQ(found[1].file, "sandbox/Kinds.cpp");
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[2].file, "webconnector/Codes.h");
    EXPECT_EQ(found[2].line, 2);
}

}  // namespace
}  // namespace layercheck
