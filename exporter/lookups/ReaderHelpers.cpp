// The readers' lookups and value formatting.
#include "exporter/lookups/ReaderHelpers.h"

#include "exporter/text/DateText.h"

namespace tessaly {

// Gives the readers one function per lookup column and two text formatters. The lookups pass a
// fixed column to LookupTable::Find and hand on its reference, so the table keeps ownership of the
// text. The formatters return new strings and use no table.
const std::string& GetCustomerAccountNumber(const CustomerCache& customers, std::string_view name) {
    return customers.Find(name, CustomerCache::kAccountNumber);
}

const std::string& GetCustomerEmail(const CustomerCache& customers, std::string_view name) {
    return customers.Find(name, CustomerCache::kEmail);
}

const std::string& GetCustomerCurrency(const CustomerCache& customers, std::string_view name) {
    return customers.Find(name, CustomerCache::kCurrency);
}

const std::string& GetVendorCurrency(const VendorCache& vendors, std::string_view name) {
    return vendors.Find(name, VendorCache::kCurrency);
}

const std::string& GetAccountNumber(const AccountCache& accounts, std::string_view name) {
    return accounts.Find(name, AccountCache::kNumber);
}

std::string FormatNullDate(double oleDate) {
    const auto value = FromOleDate(oleDate);
    // FromOleDate gives no value for a missing date.
    return value ? FormatGeneralDate(*value) : std::string();
}

std::string FormatMinutes(std::string_view minutes) {
    // Only the length is tested, so any single character gets the zero.
    if (minutes.size() == 1) return "0" + std::string(minutes);
    return std::string(minutes);
}

}  // namespace tessaly
