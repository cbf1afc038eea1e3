// Walks the catalogue tables and the error table row by row: counts, unique
// codes and keys per enumeration, and that the built catalogue says what the
// tables say.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "library/framework/Catalogue.h"
#include "library/framework/ErrorTable.h"
#include "library/framework/ReportDescriptor.h"
#include "library/framework/Startup.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

// Three tests walk constant tables and collect what must be unique in sets, where a failed insert
// marks a repeat. The first also follows the enumeration built from each heading row and compares
// it value by value with the rows beneath, so table and start-up result cannot drift apart
// unnoticed. The other two check the report and error tables by themselves: ranges, flags and
// numbering. The totals for the enumeration and report tables are literals, so adding or removing
// a row there means changing them here as well.
TEST(EnumCatalogueTable, EveryRowHoldsAndTheBuildMatches) {
    int enumerations = 0, detached = 0, values = 0;
    std::set<std::int16_t> codes;
    // Codes and keys need to be unique within one enumeration and are cleared at each heading;
    // tags gathers over the whole table.
    std::set<std::string> keys, tags;
    const YXEnum* built = nullptr;
    long position = 0;
    for (const CatalogueRow& row : kEnumCatalogue) {
        switch (row.kind) {
            case CatalogueRowKind::Enumeration:
                ++enumerations;
                EXPECT_EQ(row.code, enumerations) << row.text;  // positions in order
                EXPECT_TRUE(Catalogue().NameAt(row.code) == row.text);
                built = &CatalogueEnum(static_cast<ywEnumerationType>(row.code));
                position = 0;
                codes.clear();
                keys.clear();
                break;
            case CatalogueRowKind::Detached:
                ++detached;
                built = &DoneStatusEnum();
                position = 0;
                codes.clear();
                keys.clear();
                break;
            case CatalogueRowKind::Value: {
                ASSERT_NE(built, nullptr);
                // Rows under the detached heading are left out of this total; DoneStatusEnum's own
                // count covers them at the end.
                if (enumerations <= 56 && detached == 0) ++values;
                ++position;
                EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
                const std::string key = StripSpaces(row.text);
                // Folded, because the collection treats keys that differ only in case as the same.
                EXPECT_TRUE(keys.insert(platform::FoldCase(key)).second) << "key " << key << " twice";
                if (!row.element_text.empty()) tags.insert(std::string(row.element_text));
                // The nth value row since the heading must be the nth value built, whatever its
                // code.
                const auto& value = built->Item(position);
                EXPECT_EQ(value->Code(), row.code);
                EXPECT_EQ(value->Description(), row.text);
                EXPECT_EQ(value->CollectionKey(), key);
                EXPECT_EQ(value->ElementText(), row.element_text.empty() ? key : std::string(row.element_text));
                break;
            }
        }
    }
    EXPECT_EQ(enumerations, 56);
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(values, 674);
    EXPECT_EQ(tags, (std::set<std::string>{"BillPaymentCheck", "DataExtDef", "SalesDesc"}));
    EXPECT_EQ(DoneStatusEnum().Count(), 3);
}

TEST(ReportCatalogueTable, EveryRowHolds) {
    using namespace report_flags;
    ASSERT_EQ(std::size(kReportCatalogue), 89u);
    std::set<std::string> keys, element_texts;
    std::map<unsigned, std::set<int>> by_flag;
    for (std::size_t i = 0; i < std::size(kReportCatalogue); ++i) {
        const ReportRow& row = kReportCatalogue[i];
        EXPECT_EQ(row.code, static_cast<std::int16_t>(i + 1));
        EXPECT_GE(row.report_type, 1);
        EXPECT_LE(row.report_type, 10);
        EXPECT_GE(row.report_group, 1);
        EXPECT_LE(row.report_group, 13);
        EXPECT_TRUE(keys.insert(platform::FoldCase(StripSpaces(row.description))).second) << row.description;
        const std::string element =
            row.element_text.empty() ? StripSpaces(row.description) : std::string(row.element_text);
        // A lookup by element text returns the first position, so a repeated text would hide the
        // later report.
        EXPECT_TRUE(element_texts.insert(element).second) << element;
        // A row enters one set for each flag it has; code 48 ends in two, NoCalendarAllowed and
        // NoDateAllowed.
        for (unsigned flag : {HasTxns, NeedEntity, NeedAccount, NoCalendarAllowed, NoDateAllowed}) {
            if (row.flags & flag) by_flag[flag].insert(row.code);
        }
        // One way only: a general detail report must have the flag, but other types may have it
        // too.
        if (row.report_type == ReportTypeGeneralDetail) {
            EXPECT_TRUE(row.flags & HasTxns) << row.code;
        }
    }
    EXPECT_EQ(by_flag[HasTxns].size(), 40u);
    EXPECT_EQ(by_flag[NeedEntity], (std::set<int>{63, 65}));
    EXPECT_EQ(by_flag[NeedAccount], (std::set<int>{15}));
    EXPECT_EQ(by_flag[NoCalendarAllowed], (std::set<int>{44, 45, 47, 48}));
    EXPECT_EQ(by_flag[NoDateAllowed], (std::set<int>{48}));
}

TEST(ErrorTableRows, EveryRowHolds) {
    std::set<std::string_view> names;
    std::set<std::pair<std::uint32_t, std::string_view>> texts;
    for (std::size_t i = 0; i < std::size(kErrorTable); ++i) {
        const ErrorRow& row = kErrorTable[i];
        // The id doubles as the row's index, so a row put in at the wrong place fails here.
        EXPECT_EQ(static_cast<std::size_t>(row.id), i) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Only the lower 16 bits may vary: 0x800403EF masks to 0x80040000.
        EXPECT_EQ(row.number & 0xFFFF0000u, 0x80040000u) << row.name;
        if (!row.text.empty()) {
            // Rows may share a number if their texts differ; rows without a text are not compared.
            EXPECT_TRUE(texts.insert({row.number, row.text}).second) << row.name;
        }
    }
    // The named numbers of the programming interface are rows of the table.
    for (std::uint32_t named : {qErrorValidateFailed, qErrorBadAccount, qErrorAccountRequired,
                                qErrorNeedCustomer, qErrorNeedVendor}) {
        bool found = false;
        for (const ErrorRow& row : kErrorTable) found |= row.number == named;
        EXPECT_TRUE(found) << std::hex << named;
    }
}

}  // namespace
}  // namespace quadrel
