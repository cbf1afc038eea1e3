// The program's reads of the company's lists through the library: the
// loads of the lookup tables (LookupSource) and the filling of the names,
// accounts and classes filter lists (FilterSource).
//
// Both read the session's master collections from the global object
// (QuadrelGlobals), each collection afresh for each read. The lookup loads
// empty the collection and ask for at most 50,000 records, active and
// inactive alike and without a balance filter; the filter lists ask for the
// active names of the four kinds and every account and class, with no
// limit. A query QuickBooks refuses is raised with its status and message
// (never read as an empty list), for the caller's error box.
#pragma once

#include <string>
#include <vector>

#include "exporter/filters/FilterLists.h"
#include "exporter/lookups/LookupTables.h"

namespace tessaly {

class LibraryLookupSource : public LookupSource {
public:
    void LoadAccounts(AccountCache& table) override;
    void LoadCustomers(CustomerCache& table, bool fillCurrency) override;
    void LoadVendors(VendorCache& table) override;
    void LoadPayrollItems(PayrollItemCache& table) override;
};

class LibraryFilterSource : public FilterSource {
public:
    std::vector<std::string> ActiveNames(NameKind kind) override;
    std::vector<Account> Accounts() override;
    bool UsesAccountNumbers() override;
    std::vector<std::string> Classes() override;
};

}  // namespace tessaly
