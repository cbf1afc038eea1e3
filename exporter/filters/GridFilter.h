// Narrowing the grid by the checked names, accounts and classes.
//
// After each retrieval the driver keys the columns by their titles and
// calls FilterGrid: for each filter list with checked entries, every data
// row whose cell, in the column the export type names for that list,
// equals none of the entries (ignoring case, whole text) is removed. A
// names entry is compared without its kind suffix. Two columns joined by
// "or" let a row pass when either cell matches. A row must pass every
// filter that applies. Export types missing from the table ("Deposit ABA",
// "Orrinth Bill", the list exports) are not filtered.
#pragma once

#include <array>
#include <string_view>

#include "exporter/filters/FilterLists.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

// The keys of the one or two columns a filter compares; none: the filter
// does not apply to the type.
struct FilterColumnKeys {
    std::string_view first = {};
    std::string_view second = {};
    bool Applies() const noexcept { return !first.empty(); }
};

struct FilterColumns {
    std::string_view exportType = {};
    FilterColumnKeys names = {};
    FilterColumnKeys accounts = {};
    FilterColumnKeys classes = {};
};

inline constexpr std::array<FilterColumns, 22> kFilterColumns = {{
    {"Bill", {"Vendor"}, {"TxnExpLine Account"}, {"TxnExpLine Class", "TxnItemLine Class"}},
    {"Bill Payment", {"Payee"}, {}, {}},
    {"Check", {"Payee"}, {"TxnExpLine Account"}, {"TxnExpLine Class", "TxnItemLine Class"}},
    {"Credit Card Charge", {"Payee"}, {"ExpLine Account"}, {"ExpLine Class", "TxnItemLine Class"}},
    {"Credit Card Credit", {"Payee"}, {"ExpLine Account"}, {"ExpLine Class", "TxnItemLine Class"}},
    {"Credit Memo", {"Customer"}, {}, {"TxnLine Class"}},
    {"Deposit", {}, {}, {"Class"}},
    {"Estimate", {"Customer"}, {}, {"TxnLine Class"}},
    {"Invoice", {"Customer"}, {}, {"TxnLine Class"}},
    {"Invoice w/ Payments", {"Customer"}, {}, {"Class"}},
    {"Item Receipt", {"Vendor"}, {"TxnExpLine Account"}, {"TxnExpLine Class", "TxnItemLine Class"}},
    {"Journal Entry", {"Line Entity"}, {"Line Account"}, {"Line Class"}},
    {"Journal Report", {"Name"}, {}, {"Class"}},
    {"Payroll Detail Report", {"Source Name"},
     {"Payroll Item Expense Account", "Payroll Item Liability Account"}, {}},
    {"Purchase Order", {"Vendor"}, {}, {}},
    {"Receive Payment", {"Customer"}, {}, {}},
    {"Sales Order", {"Customer"}, {}, {"TxnLine Class"}},
    {"Sales Receipt", {"Customer"}, {}, {"TxnLine Class"}},
    {"Statement Charge", {"Customer"}, {}, {"Class"}},
    {"Time Tracking", {"Entity", "Customer"}, {}, {"Class"}},
    {"Transaction Detail Report", {"Name"}, {}, {"Class"}},
    {"Vendor Credit", {"Vendor"}, {"TxnExpLine Account"}, {"TxnExpLine Class", "TxnItemLine Class"}},
}};

// The filter columns of an export type; nullptr when it is not filtered.
const FilterColumns* FindFilterColumns(std::string_view exportType) noexcept;

// Applies the names, accounts and classes filters in that order
// (`frmMain.FilterGrid`), with the status texts "Applying Names Filter..",
// "Applying Accounts Filter..", "Applying Classes Filter..". A column the
// layout in force lacks removes no rows and is reported: for one column in
// the box "Error in frmMain: Function FilterGridContents" (the next filter
// still runs), for a pair in "Error in frmMain: Sub FilterGrid" (filtering
// ends).
void FilterGrid(ExportGrid& grid, const FilterLists& lists, std::string_view exportType,
                UserInterface& ui);

}  // namespace tessaly
