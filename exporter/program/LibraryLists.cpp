// The lookup loads and the filter lists over the library's master collections.
#include "exporter/program/LibraryLists.h"

#include "exporter/readers/LibraryQuery.h"
#include "library/items/Accounts.h"
#include "library/lists/Classes.h"
#include "library/lists/PayrollItemNonWages.h"
#include "library/lists/PayrollItemWages.h"
#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/OtherNames.h"
#include "library/names/Vendors.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly {
namespace {

using quadrel::QuadrelGlobals;

// No balance filter (operator 0).
constexpr std::int32_t kNoBalanceFilter = 0;

// The full names of a collection's members.
template <class Collection>
std::vector<std::string> FullNames(const Collection& members) {
    // The count only sizes the reservation; the loop decides which names are returned, in the
    // collection's own order.
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(members.Count()));
    for (const auto& member : members) names.push_back(member->FullName());
    return names;
}

// Clears the collection, runs `query` on it and raises a refusal.
template <class Collection, class Query>
void Requery(Collection& collection, Query query, std::string_view source) {
    // Clearing first keeps members of an earlier load out of the result. A refusal is read from
    // the collection's Errors() after the query, so this check has to come before a caller uses
    // the members. The query is passed in as a generic lambda because the collections take
    // different arguments: accounts two, customers four.
    collection.Clear();
    query(collection);
    readers::RaiseIfRefused(*collection.Errors(), source);
}

}  // namespace

// The table is emptied before the library is asked, so a refusal leaves it empty and not holding
// old rows. The other lookup loads begin the same way.
void LibraryLookupSource::LoadAccounts(AccountCache& table) {
    table.Clear();
    const auto accounts = QuadrelGlobals::Accounts();
    Requery(*accounts, [](auto& c) { c.GetAll(kLookupLoadLimit, {}); }, "Accounts");
    // The row holds the full name first and the number second, the reverse of what
    // LibraryFilterSource::Accounts returns.
    for (const auto& account : *accounts) table.AddRow({account->FullName(), account->Number()});
}

void LibraryLookupSource::LoadCustomers(CustomerCache& table, bool fillCurrency) {
    table.Clear();
    const auto customers = QuadrelGlobals::Customers();
    Requery(*customers, [](auto& c) { c.GetAll(kLookupLoadLimit, kNoBalanceFilter, quadrel::Amount{}, {}); },
            "Customers");
    for (const auto& customer : *customers) {
        table.AddRow({customer->FullName(), customer->AccountNumber(), customer->Email(),
                      fillCurrency ? customer->CurrencyType() : std::string()});
    }
}

void LibraryLookupSource::LoadVendors(VendorCache& table) {
    table.Clear();
    const auto vendors = QuadrelGlobals::Vendors();
    Requery(*vendors, [](auto& c) { c.GetAll(kLookupLoadLimit, kNoBalanceFilter, quadrel::Amount{}, {}); },
            "Vendors");
    // Unlike the customers, vendors get their currency on every load; there is no switch for it.
    for (const auto& vendor : *vendors) table.AddRow({vendor->FullName(), vendor->CurrencyType()});
}

// Fills one table from two collections, wages first. If the second query is refused the error goes
// to the caller with the wage rows already in the table, so a caller that catches it must not take
// the table as complete.
void LibraryLookupSource::LoadPayrollItems(PayrollItemCache& table) {
    table.Clear();
    const auto wages = QuadrelGlobals::PayrollItemWages();
    Requery(*wages, [](auto& c) { c.GetAll(kLookupLoadLimit, {}); }, "PayrollItemWages");
    // A wage item is added with an expense account only; its liability account stays empty, while
    // the other payroll items below supply both.
    for (const auto& item : *wages) table.Add(item->FullName(), item->ExpenseAccount(), {});
    const auto others = QuadrelGlobals::PayrollItemNonWages();
    Requery(*others, [](auto& c) { c.GetAll(0, {}); }, "PayrollItemNonWages");
    for (const auto& item : *others) table.Add(item->FullName(), item->ExpenseAccount(), item->LiabilityAccount());
}

// Each kind has a collection class of its own, so each case runs its own query, and FullNames
// brings the results to one common type. Every call asks the library again, as no list is kept
// here.
std::vector<std::string> LibraryFilterSource::ActiveNames(NameKind kind) {
    switch (kind) {
        case NameKind::Customer: {
            const auto customers = QuadrelGlobals::Customers();
            Requery(*customers, [](auto& c) { c.GetActive(0, kNoBalanceFilter, quadrel::Amount{}, {}); },
                    "Customers");
            return FullNames(*customers);
        }
        case NameKind::Vendor: {
            const auto vendors = QuadrelGlobals::Vendors();
            Requery(*vendors, [](auto& c) { c.GetActive(0, kNoBalanceFilter, quadrel::Amount{}, {}); }, "Vendors");
            return FullNames(*vendors);
        }
        case NameKind::Employee: {
            const auto employees = QuadrelGlobals::Employees();
            Requery(*employees, [](auto& c) { c.GetActive(0, {}); }, "Employees");
            return FullNames(*employees);
        }
        case NameKind::OtherName: {
            const auto others = QuadrelGlobals::OtherNames();
            Requery(*others, [](auto& c) { c.GetActive(0, {}); }, "OtherNames");
            return FullNames(*others);
        }
    }
    // Reached only by a value outside the four kinds; it gives an empty list and raises nothing.
    return {};
}

std::vector<FilterSource::Account> LibraryFilterSource::Accounts() {
    const auto accounts = QuadrelGlobals::Accounts();
    accounts->GetAll(0, {});
    // The refusal is checked before the count and the members are read, so a failed query raises
    // an error instead of passing for an empty list.
    readers::RaiseIfRefused(*accounts->Errors(), "Accounts");
    std::vector<Account> listed;
    listed.reserve(static_cast<std::size_t>(accounts->Count()));
    for (const auto& account : *accounts) listed.push_back({account->Number(), account->FullName()});
    return listed;
}

bool LibraryFilterSource::UsesAccountNumbers() {
    // The preference is looked up on each call, so nothing stored here can go stale.
    return QuadrelGlobals::Company()->Preferences()->IsUsingAccountNumbers();
}

std::vector<std::string> LibraryFilterSource::Classes() {
    const auto classes = QuadrelGlobals::Classes();
    // Asks for all classes, where ActiveNames limits its lists to active members.
    Requery(*classes, [](auto& c) { c.GetAll(0, {}); }, "Classes");
    return FullNames(*classes);
}

}  // namespace tessaly
