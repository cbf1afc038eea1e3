// Small helpers the readers of the export types share while they build rows:
// customer and vendor lookups, missing dates and minutes.
#pragma once

#include <string>
#include <string_view>

#include "exporter/lookups/LookupTables.h"

namespace tessaly {

// Column 1, 2 and 3 of `CustomerCache` for a full name; empty when missing.
const std::string& GetCustomerAccountNumber(const CustomerCache& customers, std::string_view name);
const std::string& GetCustomerEmail(const CustomerCache& customers, std::string_view name);
const std::string& GetCustomerCurrency(const CustomerCache& customers, std::string_view name);
// Column 1 of `VendorCache`.
const std::string& GetVendorCurrency(const VendorCache& vendors, std::string_view name);
// Column 1 of `AccountCache` (`returnAccountNumber`).
const std::string& GetAccountNumber(const AccountCache& accounts, std::string_view name);

// The export text of a library date value (an OLE date): empty for the
// missing date (the value 0), whatever the date format; else the US general
// form ("1/5/2012", "1/5/2012 3:04:05 PM").
std::string FormatNullDate(double oleDate);

// Minutes with two digits: "7" becomes "07"; any other text, empty text
// included, stays as it is.
std::string FormatMinutes(std::string_view minutes);

}  // namespace tessaly
