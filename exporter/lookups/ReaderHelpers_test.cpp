// Tests of the readers' lookups and value helpers.
#include "exporter/lookups/ReaderHelpers.h"

#include <gtest/gtest.h>

#include "platform/error/Error.h"

namespace tessaly {
namespace {

// Fills small tables by hand, reads them back through the reader helpers, and then checks the date
// and minute formatters. The tables are local to each test, so nothing carries over between them.
// Within a test the order of the rows matters, because it decides which duplicate wins and where
// the lookups end.
TEST(exporter_ReaderHelpers, LookupsAreExactFirstMatchAndStopAtAnEmptyName) {
    CustomerCache customers;
    EXPECT_EQ(GetCustomerEmail(customers, "Acme"), "");  // never filled
    customers.AddRow({"Acme", "A-1", "ann@acme.example", "USD"});
    customers.AddRow({"Acme", "A-2", "second@acme.example"});
    customers.AddRow({"Beta:Job 1", "B-1"});
    customers.AddRow({""});
    // Stored as a row but not indexed, because the empty name before it ended the table.
    customers.AddRow({"After End", "X"});

    EXPECT_EQ(GetCustomerAccountNumber(customers, "Acme"), "A-1");
    EXPECT_EQ(GetCustomerEmail(customers, "Acme"), "ann@acme.example");
    EXPECT_EQ(GetCustomerCurrency(customers, "Acme"), "USD");
    EXPECT_EQ(GetCustomerAccountNumber(customers, "Beta:Job 1"), "B-1");
    // AddRow padded this two-cell row to four, so its e-mail reads as empty.
    EXPECT_EQ(GetCustomerEmail(customers, "Beta:Job 1"), "");
    for (const char* missing : {"acme", "Acme ", "", "After End"}) {
        EXPECT_EQ(GetCustomerAccountNumber(customers, missing), "") << missing;
    }
    customers.Clear();
    EXPECT_EQ(GetCustomerAccountNumber(customers, "Acme"), "");

    VendorCache vendors;
    vendors.AddRow({"Supplies Ltd", "GBP"});
    EXPECT_EQ(GetVendorCurrency(vendors, "Supplies Ltd"), "GBP");
    AccountCache accounts;
    accounts.AddRow({"Checking", "1000"});
    EXPECT_EQ(GetAccountNumber(accounts, "Checking"), "1000");
}

TEST(exporter_ReaderHelpers, TablesHoldTheirRowsAndRefuseMore) {
    VendorCache vendors;
    // Fills the table exactly, up to "Vendor 50000"; the next row must throw.
    for (std::size_t i = 0; i < LookupTable::kMaxRows; ++i) {
        vendors.AddRow({"Vendor " + std::to_string(i), "C" + std::to_string(i)});
    }
    EXPECT_EQ(GetVendorCurrency(vendors, "Vendor 0"), "C0");
    EXPECT_EQ(GetVendorCurrency(vendors, "Vendor 50000"), "C50000");
    EXPECT_THROW(vendors.AddRow({"One Too Many"}), quadrel::Error);
}

TEST(exporter_ReaderHelpers, MissingDatesBlankByValueAndMinutesGetTwoDigits) {
    EXPECT_EQ(FormatNullDate(0.0), "");
    EXPECT_EQ(FormatNullDate(40913.0), "1/5/2012");
    // The fraction of an OLE date is the time of day, so .5 is noon; a whole number prints no
    // time.
    EXPECT_EQ(FormatNullDate(40913.5), "1/5/2012 12:00:00 PM");
    EXPECT_EQ(FormatMinutes("7"), "07");
    for (const char* same : {"45", "123", ""}) EXPECT_EQ(FormatMinutes(same), same);
}

}  // namespace
}  // namespace tessaly
