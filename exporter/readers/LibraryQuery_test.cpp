// The paid status each query shape passes in each filter mode, and the
// name range of the range boxes.
#include "exporter/readers/LibraryQuery.h"

#include <gtest/gtest.h>

#include "platform/error/Error.h"

namespace tessaly::readers {
namespace {

TEST(LibraryQuery, PaidStatusByShapeAndFilterMode) {
    using enum FilterOption;
    const QueryShape always{.paidStatus = true};
    const QueryShape sinceLastExportOnly{.paidStatusSinceLastExportOnly = true};
    const QueryShape never{};
    const struct {
        QueryShape shape;
        FilterOption filter;
        std::string paid;
        std::int32_t expected;
    } cases[] = {
        {always, RefNo, "PAID", 2},
        {always, Date, "UNPAID", 3},
        {sinceLastExportOnly, RefNo, "PAID", 1},
        {sinceLastExportOnly, Date, "UNPAID", 1},
        {sinceLastExportOnly, SinceLastExport, "PAID", 2},
        {sinceLastExportOnly, SinceLastExport, "UNPAID", 3},
        {sinceLastExportOnly, SinceLastExport, "", 1},
        {never, SinceLastExport, "PAID", 1},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.PaidStatusFilter = c.paid;
        EXPECT_EQ(QueryPaidStatus(c.shape, c.filter, options), c.expected)
            << static_cast<int>(c.filter) << " " << c.paid;
    }
}

// The start of "Since Last Export": the stored time of the selected type's
// last export; none yet, or a text that is no date, fails saying which.
TEST(LibraryQuery, TheLastExportTimeOrWhyThereIsNone) {
    ExportChoices choices;
    choices.SetExportTypes({"Invoice", "Sales Receipt"});
    choices.SetLastExportTimes({{"Invoice", "2024-03-01T09:00:00"}}, "");
    ASSERT_TRUE(choices.SelectExportTypeNamed("Invoice"));
    EXPECT_EQ(LastExportTime(choices), quadrel::OleDate::FromParts(2024, 3, 1, 9, 0, 0));
    const struct {
        const char* exportType;
        const char* stored;
        const char* says;
    } failures[] = {
        {"Sales Receipt", nullptr, "no \"Sales Receipt\" export has been written yet"},
        {"Invoice", "next Tuesday", "the time of the last export \"next Tuesday\" is no date"},
    };
    for (const auto& f : failures) {
        ASSERT_TRUE(choices.SelectExportTypeNamed(f.exportType));
        if (f.stored) choices.lastExportText = f.stored;
        try {
            LastExportTime(choices);
            ADD_FAILURE() << f.exportType << ": no failure";
        } catch (const quadrel::Error& error) {
            EXPECT_EQ(error.Number(), quadrel::platform_errors::kTypeMismatch) << f.exportType;
            EXPECT_NE(std::string(error.Description()).find(f.says), std::string::npos) << error.Description();
        }
    }
}

// The range test of the lists and the payroll report's employees:
// upper-cased, by character code, both bounds inside; without bounds (get
// all) everything.
TEST(NameRange, TakesTheUpperCasedFullNamesWithinTheBounds) {
    struct Case {
        std::string_view from, to;
        bool unbounded;
        std::string_view name;
        bool inside;
    };
    const Case cases[] = {
        {"a", "abd", false, "ABD", true},
        {"a", "abd", false, "abc", true},
        {"a", "abd", false, "ABD Supply", false},
        {"a", "", false, "abc", false},        // an empty To takes nothing
        {"m", "c", false, "d", false},         // From after To
        {"b", "c", false, "B:PART", true},     // a subaccount by its full name
        {"b", "c", false, "C1", false},
        {"b", "c", false, "Apple", false},
        {"", "ZZZZ", false, "Z\xC3\xBCrich", false},
        {"", "ZZZZ", true, "Z\xC3\xBCrich", true},
        {"", "ZZZZ", true, "ZZZZ Supply", true},
        {"", "ZZZZ", true, "~x", true},
        {"", "ZZZZ", false, "zebra", true},
        {"_", "~", false, "zebra", false},     // upper case orders "ZEBRA" before "_"
        {"\xC3\xA9", "\xC3\xA9zzz", false, "\xC3\x89mile", true},  // "é".."ézzz" holds "Émile"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameRange(c.from, c.to, c.unbounded).Holds(c.name), c.inside)
            << c.from << ".." << c.to << " " << c.name;
    }
}

}  // namespace
}  // namespace tessaly::readers
