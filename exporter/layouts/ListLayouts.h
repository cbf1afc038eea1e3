// The column tables of the list exports: accounts, customers, vendors,
// employees, other names, items, group items, assembly items and price
// levels.
//
// Each table is the field order of its export file, one row per record. The
// lists have no line variant; the customer and vendor lists add "Currency"
// on multicurrency, and the customer, vendor, employee and three item lists
// add the custom fields of their owner word. Titles stand as the export
// files have always carried them, "Saluation" included.
#pragma once

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// "Account List".
inline constexpr ColumnRow kAccountListColumns[] = {
    {"ListID"},
    {"Is Active"},
    {"Account Type"},
    {"Account Name"},
    {"Account Number"},
    {"Description"},
    {"Bank Number"},
    {"Balance"},
};

// "Customer List".
inline constexpr auto kCustomerListColumns = Columns(
    {
        {"ListID"},
        {"Is Active"},
        {"Customer"},
        {"Company Name"},
        {"Bill To Address Line1"},
        {"Bill To Address Line2"},
        {"Bill To Address Line3"},
        {"Bill To Address Line4"},
        {"Bill To Address Line5"},
        {"Bill To Address City"},
        {"Bill To Address State"},
        {"Bill To Address Country"},
        {"Bill To Address Postal Code"},
        {"Ship To Address Line1"},
        {"Ship To Address Line2"},
        {"Ship To Address Line3"},
        {"Ship To Address Line4"},
        {"Ship To Address Line5"},
        {"Ship To Address City"},
        {"Ship To Address State"},
        {"Ship To Address Country"},
        {"Ship To Address Postal Code"},
        {"Account Number"},
    },
    kContactColumns,
    {
        {"Balance"},
        {"Credit Limit"},
        {"Notes"},
        {"Terms"},
        {"Customer Type"},
        {"Sales Rep"},
        {"Sales Tax Code"},
        {"Sales Tax Item"},
        {"Resale Number"},
        {"Price Level"},
        {"Job Status"},
        {"Job Start Date"},
        {"Job Projected End"},
        {"Job End Date"},
        {"Job Description"},
        {"Job Type"},
        {"Payment Method"},
        {"Currency", kMultiCurrency},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner),
    });

// "Vendor List".
inline constexpr auto kVendorListColumns = Columns(
    {
        {"ListID"},
        {"Is Active"},
        {"Vendor"},
        {"Company Name"},
    },
    kNameAddressColumns,
    {
        {"Account Number"},
    },
    kContactColumns,
    {
        {"Balance"},
        {"Credit Limit"},
        {"Name on Check"},
        {"Notes"},
        {"Terms"},
        {"Vendor Type"},
        {"TaxID"},
        {"Eligible for 1099"},
        {"Currency", kMultiCurrency},
        CustomFieldColumns(kVendorOwner, kVendorOwner),
    });

// "Employee List".
inline constexpr auto kEmployeeListColumns = Columns(
    {
        {"ListID"},
        {"Is Active"},
        {"Employee Type"},
        {"Employee"},
        {"SSN"},
        {"DOB"},
        {"Gender"},
    },
    kNameAddressColumns,
    {
        {"Account Number"},
        {"Email"},
        {"Phone"},
        {"Alt Phone"},
        {"Mobile"},
        {"Fax"},
        {"Pager"},
        {"Pager PIN"},
        {"Saluation"},
        {"First Name"},
        {"Middle Name"},
        {"Last Name"},
        {"Pay Frequency"},
        {"Date Hired"},
        {"Date Released"},
        {"Name on Check"},
        {"Notes"},
        CustomFieldColumns(kEmployeeOwner, kEmployeeOwner),
    });

// "Other Name List".
inline constexpr auto kOtherNameListColumns = Columns(
    {
        {"ListID"},
        {"Is Active"},
        {"Other Name"},
        {"Company Name"},
    },
    kNameAddressColumns,
    {
        {"Account Number"},
    },
    kContactColumns);

// "Item List": the unit of measure is a fixed column here.
inline constexpr ColumnRow kItemListColumns[] = {
    {"ListID"},
    {"Item Type"},
    {"Item Name"},
    {"Is Active"},
    {"Purchase Description"},
    {"Purchase Cost"},
    {"Sales Description"},
    {"Sales Cost"},
    {"Preferred Vendor"},
    {"Sales Tax Code"},
    {"Account/Income Account"},
    {"Expense/COGS Account"},
    {"Asset Account"},
    {"Reorder Point"},
    {"Qty on Hand"},
    {"Qty on Order"},
    {"Qty on Sales Order"},
    {"Average Cost"},
    {"MFG Part No"},
    {"Unit of Measure"},
    CustomFieldColumns(kItemOwner, kItemOwner),
};

// "Group Item List".
inline constexpr ColumnRow kGroupItemListColumns[] = {
    {"ListID"},
    {"Group Name"},
    {"Is Active"},
    {"Description"},
    {"Group Line Item Name"},
    {"Group Line Item Qty"},
    CustomFieldColumns(kItemOwner, kItemOwner),
};

// "Assembly Item List".
inline constexpr ColumnRow kAssemblyItemListColumns[] = {
    {"ListID"},
    {"Assembly Item Name"},
    {"Is Active"},
    {"Income Account"},
    {"COGS Account"},
    {"Asset Account"},
    {"Purchase Cost"},
    {"Purchase Description"},
    {"Sales Price"},
    {"Sales Description"},
    {"Build Point"},
    {"Component Item Name"},
    {"Component Item Qty"},
    {"Sales Tax Code"},
    CustomFieldColumns(kItemOwner, kItemOwner),
};

// "Price Level List".
inline constexpr ColumnRow kPriceLevelListColumns[] = {
    {"ListID"},
    {"Is Active"},
    {"Name"},
    {"Type"},
    {"Fixed Percentage"},
    {"Item"},
    {"Custom Price"},
};

}  // namespace tessaly::layouts
