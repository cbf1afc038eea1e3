// The payroll item table: exact names, wage items first, no row limit.
#include "exporter/lookups/LookupTables.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Checks PayrollItemCache alone, with items added directly. One test adds a name twice and asks
// for near misses; the other fills the cache past a LookupTable's limit and then clears it. Each
// builds its own cache, so their order does not matter.
TEST(PayrollItemCache, TheFirstItemOfAnExactNameWins) {
    PayrollItemCache items;
    items.Add("Salary", "Payroll Expenses", "");
    items.Add("Federal Withholding", "", "Payroll Liabilities");
    items.Add("Salary", "Other Expenses", "Other Liabilities");  // a non-wage item of a wage item's name
    EXPECT_EQ(items.Account("Salary", PayrollItemCache::kExpense), "Payroll Expenses");
    // The later "Salary" has a liability account, so the empty answer shows that two items'
    // accounts are not merged.
    EXPECT_EQ(items.Account("Salary", PayrollItemCache::kLiability), "");
    EXPECT_EQ(items.Account("Federal Withholding", PayrollItemCache::kLiability), "Payroll Liabilities");
    EXPECT_EQ(items.Account("salary", PayrollItemCache::kExpense), "");
    EXPECT_EQ(items.Account("Salary ", PayrollItemCache::kExpense), "");
    EXPECT_EQ(items.Account("", PayrollItemCache::kExpense), "");
}

TEST(PayrollItemCache, HoldsMoreItemsThanTheOldTable) {
    PayrollItemCache items;
    // One more than LookupTable::kMaxRows (50,001).
    for (int i = 0; i < 50002; ++i) items.Add("Item " + std::to_string(i), "Expense " + std::to_string(i), {});
    EXPECT_EQ(items.Count(), 50002u);
    EXPECT_EQ(items.Account("Item 50001", PayrollItemCache::kExpense), "Expense 50001");
    items.Clear();
    EXPECT_EQ(items.Account("Item 1", PayrollItemCache::kExpense), "");
}

}  // namespace
}  // namespace tessaly
