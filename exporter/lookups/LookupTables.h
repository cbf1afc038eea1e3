// The lookup tables of the readers: account numbers, customer account
// numbers, e-mail addresses and currencies by full name.
//
// Transaction rows name accounts, customers and vendors by full name only;
// the retrieval driver empties the tables at every retrieval and loads each
// table that the export type's reader reads from one query of at most
// 50,000 records (LookupSource), and the readers look names up while they
// build rows. A lookup compares names exactly (case and blanks count), the
// first row of a name wins, and a name the table does not hold reads as
// empty text. Lookups go through a hash index, so a reader's cost stays
// linear in its rows.
//
// exporter/lookups/: these tables and the helpers the readers share while
// they build rows (ReaderHelpers). The tables are loaded through a
// LookupSource, so the folder uses platform/ and the core's other folders
// only: no Qt, and not the object library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

class LookupTable {
public:
    // At most 50,001 rows, as the loads (of at most 50,000 records) expect.
    static constexpr std::size_t kMaxRows = 50001;

    // `columns` counts the name column 0 and the value columns after it.
    explicit LookupTable(std::size_t columns) : columns_(columns) {}

    // Empties the table (a load starts with this).
    void Clear();
    // Appends a row: cells[0] the full name, then the values (missing ones
    // empty). Past the last row raises the subscript error. A row with an
    // empty name ends the table for lookups, as an empty row always has.
    void AddRow(std::vector<std::string> cells);

    // The value in `column` of the first row named `name`; empty when none.
    const std::string& Find(std::string_view name, std::size_t column) const;

    std::size_t RowCount() const noexcept { return rows_.size(); }
    std::size_t ColumnCount() const noexcept { return columns_; }

private:
    std::size_t columns_;
    std::vector<std::vector<std::string>> rows_;
    // Views of the names in rows_: a row's cells live in its own vector's
    // buffer, which stays in place when rows_ grows.
    std::unordered_map<std::string_view, std::size_t> index_;
    bool ended_ = false;  // an empty name was added
};

// `AccountCache`: 0 full name, 1 account number.
struct AccountCache : LookupTable {
    static constexpr std::size_t kNumber = 1;
    AccountCache() : LookupTable(2) {}
};

// `CustomerCache`: 0 full name, 1 account number, 2 e-mail, 3 currency.
struct CustomerCache : LookupTable {
    static constexpr std::size_t kAccountNumber = 1;
    static constexpr std::size_t kEmail = 2;
    static constexpr std::size_t kCurrency = 3;
    CustomerCache() : LookupTable(4) {}
};

// `VendorCache`: 0 full name, 1 currency, 2 never filled.
struct VendorCache : LookupTable {
    static constexpr std::size_t kCurrency = 1;
    VendorCache() : LookupTable(3) {}
};

// `PayrollItemCache`: the expense and liability accounts of the payroll
// items by exact name (case and blanks count), the wage items loaded
// first, the first item of a name winning. A name the table does not hold
// reads as empty; lookups go through a hash index, without a row limit.
class PayrollItemCache {
public:
    enum Kind : std::uint8_t { kExpense = 1, kLiability = 2 };

    void Clear() noexcept { items_.clear(); }
    void Add(std::string name, std::string expenseAccount, std::string liabilityAccount);
    const std::string& Account(std::string_view name, Kind kind) const;
    std::size_t Count() const noexcept { return items_.size(); }

private:
    struct Accounts {
        std::string expense;
        std::string liability;
    };
    std::unordered_map<std::string, Accounts> items_;
};

// The records one load asks for; a load that gets this many may have left
// some out, and the user is told so.
inline constexpr long kLookupLoadLimit = 50000;

// The three tables of the main window.
struct LookupTables {
    AccountCache accounts;
    CustomerCache customers;
    VendorCache vendors;
    PayrollItemCache payrollItems;

    void Clear() {
        accounts.Clear();
        customers.Clear();
        vendors.Clear();
        payrollItems.Clear();
    }
};

// Where the tables are loaded from: the company's accounts, customers and
// vendors, at most kLookupLoadLimit of each, active and inactive alike.
// Each load empties its table first; a failure (a query QuickBooks refused
// included) is raised, and the rows written before it stay.
class LookupSource {
public:
    virtual ~LookupSource() = default;
    // `frmMain.LoadAccounts`: full name, number.
    virtual void LoadAccounts(AccountCache& table) = 0;
    // `frmMain.LoadCustomers`: full name, account number, e-mail and, with
    // `fillCurrency`, the currency.
    virtual void LoadCustomers(CustomerCache& table, bool fillCurrency) = 0;
    // `frmMain.LoadVendors`: full name, currency.
    virtual void LoadVendors(VendorCache& table) = 0;
    // `frmMain.LoadPayrollItems`: every wage item (at most
    // kLookupLoadLimit) with its expense account, then every non-wage item
    // with its expense and liability accounts. A source without payroll
    // items raises.
    virtual void LoadPayrollItems(PayrollItemCache& table);
};

}  // namespace tessaly
