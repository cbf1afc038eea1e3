// The paid status each query shape passes in each filter mode.
#include "exporter/readers/LibraryQuery.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessaly::readers
