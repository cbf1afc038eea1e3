// The vocabulary of the export layouts: what one column row of a layout
// table says, and what a layout says about the filter controls.
//
// Every export type lays out its grid from one table of column rows, in the
// order of its fullest variant. A row stands in the grid when every
// condition it names holds (lines shown, a non-US edition, a company
// feature, a switch, a qbXML version); the rows that do not stand close up.
// Because each optional column comes right after whatever precedes it, a
// table in this order gives every variant's positions, appended columns
// included. One kind of row is an insertion point instead of a column: the
// custom-field columns of the owner words it names.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tessaly::layouts {

// What a column row needs to stand in the grid (all of them).
using Needs = std::uint16_t;
inline constexpr Needs kAlways = 0;
inline constexpr Needs kWithLines = 1u << 0;         // lines not suppressed
inline constexpr Needs kNonUs = 1u << 1;             // the non-US edition test holds
inline constexpr Needs kUnitsOfMeasure = 1u << 2;    // the company uses units of measure
inline constexpr Needs kInventorySites = 1u << 3;    // multi-location inventory is on
inline constexpr Needs kMultiCurrency = 1u << 4;     // multicurrency (company or switch)
inline constexpr Needs kQbxml7 = 1u << 5;            // numeric qbXML version 7.0 or more
inline constexpr Needs kQbxml8 = 1u << 6;            // numeric qbXML version 8.0 or more
inline constexpr Needs kShowEmail = 1u << 7;         // switch "SHOW_EMAIL"
inline constexpr Needs kShowTemplate = 1u << 8;      // switch "SHOW_TEMPLATE"
inline constexpr Needs kShowCustomerMessage = 1u << 9;  // switch "SHOW_CUSTOMER_MESSAGE"

// The owner words of the custom-field table, as a set.
using OwnerWords = std::uint8_t;
inline constexpr OwnerWords kCustomerOwner = 1u << 0;
inline constexpr OwnerWords kVendorOwner = 1u << 1;
inline constexpr OwnerWords kEmployeeOwner = 1u << 2;
inline constexpr OwnerWords kItemOwner = 1u << 3;

// The owner word of a custom-field entry, compared exactly (case counts);
// 0 for a word that is none of the four.
constexpr OwnerWords OwnerWordBit(std::string_view word) noexcept {
    if (word == "Customer") return kCustomerOwner;
    if (word == "Vendor") return kVendorOwner;
    if (word == "Employee") return kEmployeeOwner;
    if (word == "Item") return kItemOwner;
    return 0;
}

struct ColumnRow {
    std::string_view title;  // exactly as the grid's row 0 shows it
    Needs needs = kAlways;
    // An insertion point for custom-field columns: one column per entry of
    // the custom-field table whose owner word is in the set of the variant.
    bool customFields = false;
    OwnerWords ownersSuppressed = 0;
    OwnerWords ownersWithLines = 0;
};

// The custom-field columns of the owner words given, by variant.
constexpr ColumnRow CustomFieldColumns(OwnerWords suppressed, OwnerWords withLines) {
    return ColumnRow{{}, kAlways, true, suppressed, withLines};
}

// A layout table composed of runs in order: shared runs (ColumnGroups.h)
// and the layout's own rows, given in braces.
template <std::size_t... N>
constexpr std::array<ColumnRow, (N + ...)> Columns(const ColumnRow (&... runs)[N]) {
    std::array<ColumnRow, (N + ...)> table{};
    std::size_t at = 0;
    ((std::copy(runs, runs + N, table.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return table;
}

// The kind of export type, which decides the filter captions at the start of
// every layout: "Include Customer Acct No" shows for sales, and option 0 is
// captioned "Name" for reports and lists, "Ref No" otherwise.
enum class StartGroup : std::uint8_t { Sales, Reports, Lists, Others };

// What a layout does to a filter control.
enum class Toggle : std::uint8_t { Keep, Enable, Disable };
enum class Selection : std::uint8_t {
    Keep,
    RefNo,               // option 0 ("Ref No" or "Name")
    Date,                // option 1
    DateInsteadOfRefNo,  // option 1 when option 0 is selected; otherwise kept
};
enum class SuppressBox : std::uint8_t { Keep, Enable, Disable, TickAndDisable };

struct FilterRule {
    Selection select = Selection::Keep;
    Toggle refNo = Toggle::Keep;  // option 0
    Toggle date = Toggle::Keep;   // option 1
    SuppressBox suppress = SuppressBox::Keep;
};

// One export type's layout.
struct ExportLayout {
    std::string_view exportType;
    StartGroup group;
    std::span<const ColumnRow> columns;
    FilterRule filter;
};

}  // namespace tessaly::layouts
