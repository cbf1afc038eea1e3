// The layout engine: one walk over the selected type's column table, then
// the common tail (user-defined columns, keys, data types).
#include "exporter/layouts/GridLayout.h"

#include <algorithm>
#include <utility>

#include "exporter/layouts/LayoutCatalogue.h"
#include "platform/error/Error.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

using namespace layouts;

// The custom-field table holds 51 entries; its readers never go past them.
constexpr std::size_t kCustomFieldEntries = 51;
// Upper bound on the appended user-defined columns. LayOutGrid clamps to it, so a configured count
// of 250 gives 100 columns.
constexpr int kMaxUserFieldColumns = 100;
// The platform's "internal error", for a failure that carries no number.
constexpr std::uint32_t kInternalError = 0x800A0033;

// The conditions of the column rows that hold for this layout.
Needs Holding(const LayoutContext& context) {
    // Bits are only added from here on. A condition that does not hold leaves its bit out, and
    // that missing bit is what drops a row in AddTableColumns.
    Needs holding = kAlways;
    const auto set = [&holding](bool on, Needs bit) {
        if (on) holding |= bit;
    };
    set(!context.suppressLines, kWithLines);
    set(IsNonUsLayoutEdition(context.edition), kNonUs);
    set(context.unitsOfMeasure, kUnitsOfMeasure);
    set(context.inventorySites, kInventorySites);
    set(context.multiCurrency, kMultiCurrency);
    set(context.edition.versionNumber >= 7.0, kQbxml7);
    set(context.edition.versionNumber >= 8.0, kQbxml8);
    set(context.showEmail, kShowEmail);
    set(context.showTemplate, kShowTemplate);
    set(context.showCustomerMessage, kShowCustomerMessage);
    return holding;
}

void AddColumn(GridLayout& layout, std::string title, std::optional<std::size_t> row = std::nullopt,
               std::optional<std::size_t> customField = std::nullopt) {
    // Key and data type stay empty here; KeyAndType fills them once all columns are in place. A
    // call without `row` is how the user-defined columns stay unlinked to any table row.
    layout.columns.push_back(LayoutColumn{std::move(title), {}, std::nullopt, row, customField});
}

void AddCustomFieldColumns(GridLayout& layout, const LayoutContext& context, OwnerWords owners,
                           std::size_t row) {
    // With the switch off the table is not looked at, even if it holds entries.
    if (!context.customFieldsEnabled) return;
    const std::size_t entries = std::min(context.customFields.size(), kCustomFieldEntries);
    for (std::size_t i = 0; i < entries; ++i) {
        const LayoutCustomField& entry = context.customFields[i];
        if (entry.ownerWord.empty()) break;  // the table ends here
        // The stored index is the position in the whole table, not among the matches. With owners
        // Customer, Customer, Vendor, Item and a mask of customers and items, the third column
        // added carries index 3, so a reader still finds the right entry.
        if ((OwnerWordBit(entry.ownerWord) & owners) != 0) AddColumn(layout, entry.name, row, i);
    }
}

void AddTableColumns(GridLayout& layout, const LayoutContext& context, const ExportLayout& entry) {
    const Needs holding = Holding(context);
    for (std::size_t at = 0; at < entry.columns.size(); ++at) {
        const ColumnRow& row = entry.columns[at];
        // A custom-field row marks the place where the fields are inserted. Its `needs` are not
        // tested; the owner mask for the current variant decides instead, and an empty match adds
        // nothing.
        if (row.customFields) {
            AddCustomFieldColumns(layout, context,
                                  context.suppressLines ? row.ownersSuppressed : row.ownersWithLines, at);
        } else if ((row.needs & ~holding) == 0) {
            // Reached only when no needed bit is missing, so a row that needs both lines and units
            // is dropped if either is absent. `at` counts table rows, including dropped ones, and
            // can therefore be larger than the column's position in the grid.
            AddColumn(layout, std::string(row.title), at);
        }
    }
}

void SetStart(GridLayout& layout, StartGroup group) {
    layout.showIncludeAcctNo = group == StartGroup::Sales;
    layout.option0Caption =
        group == StartGroup::Reports || group == StartGroup::Lists ? "Name" : "Ref No";
}

// Keep becomes an unset value, which is different from false: unset leaves the control alone,
// false disables it.
std::optional<bool> Toggled(Toggle toggle) {
    switch (toggle) {
        case Toggle::Enable: return true;
        case Toggle::Disable: return false;
        case Toggle::Keep: break;
    }
    return std::nullopt;
}

LayoutFilter FilterOf(const FilterRule& rule, const LayoutContext& context) {
    LayoutFilter filter;
    switch (rule.select) {
        case Selection::RefNo: filter.select = 0; break;
        case Selection::Date: filter.select = 1; break;
        case Selection::DateInsteadOfRefNo:
            // Only a current choice of option 0 is moved to Date. With option 1 or 2 selected the
            // field stays unset, so that choice survives the layout.
            if (context.selectedOption == 0) filter.select = 1;
            break;
        case Selection::Keep: break;
    }
    filter.option0Enabled = Toggled(rule.refNo);
    filter.option1Enabled = Toggled(rule.date);
    switch (rule.suppress) {
        case SuppressBox::Enable: filter.suppressEnabled = true; break;
        case SuppressBox::Disable: filter.suppressEnabled = false; break;
        case SuppressBox::TickAndDisable:
            filter.suppressTicked = true;
            filter.suppressEnabled = false;
            break;
        case SuppressBox::Keep: break;
    }
    return filter;
}

// Rethrows the stored exception to sort it by type. The platform's own error is caught first so
// that its number and description are kept; the other two handlers have no number to take and use
// kInternalError.
LayoutFailure FailureOf(std::exception_ptr error) {
    LayoutFailure failure;
    failure.error = error;
    try {
        std::rethrow_exception(error);
    } catch (const quadrel::Error& e) {
        failure.description = e.Description();
        failure.number = e.Number();
    } catch (const std::exception& e) {
        failure.description = e.what();
        failure.number = kInternalError;
    } catch (...) {
        failure.description = "Unknown failure";
        failure.number = kInternalError;
    }
    return failure;
}

// Keys every column by its trimmed title and types it from the column-type
// file; a failing lookup leaves that column and the later ones untyped.
void KeyAndType(GridLayout& layout, const ColumnTypeLookup& columnTypes) {
    // Keys are set in a loop of their own, before any lookup. Were the loops merged, a lookup
    // failing at column 5 would leave the later columns without keys.
    for (LayoutColumn& column : layout.columns) {
        column.key = std::string(platform::TrimBlanks(column.title));
    }
    // Calling an empty std::function throws, which would be reported as a layout failure; having
    // no lookup is allowed and just means no types.
    if (!columnTypes) return;
    for (LayoutColumn& column : layout.columns) {
        try {
            column.dataType = columnTypes(layout.exportType, column.key);
        } catch (...) {
            layout.failure = FailureOf(std::current_exception());
            return;
        }
    }
}

}  // namespace

bool IsNonUsLayoutEdition(const LayoutEdition& edition) noexcept {
    // Taking at most two characters from position 0 is valid for short and empty texts too, so
    // nothing here throws out of the noexcept function.
    const std::string_view prefix = std::string_view(edition.versionText).substr(0, 2);
    if (prefix == "UK" || prefix == "AU" || prefix == "CA") return true;
    return edition.versionNumber >= 6.0 && edition.country != "US";
}

std::optional<std::size_t> GridLayout::FindColumn(std::string_view key) const noexcept {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Titles may repeat, for example when a custom field is named like a fixed column; the
        // scan then returns the leftmost one.
        if (columns[i].key == key) return i;
    }
    return std::nullopt;
}

GridLayout LayOutGrid(const LayoutContext& context, const ColumnTypeLookup& columnTypes) {
    GridLayout layout;
    layout.exportType = context.exportType;
    const ExportLayout* entry = FindLayout(context.exportType);
    // A type without a table entry is treated as the Others group, giving the caption "Ref No" and
    // no account-number option. Its filter stays wholly unset.
    SetStart(layout, entry != nullptr ? entry->group : StartGroup::Others);
    if (entry != nullptr) {
        AddTableColumns(layout, context, *entry);
        layout.filter = FilterOf(entry->filter, context);
    } else {
        AddColumn(layout, {});  // the cleared grid's one column
    }
    if (context.userFieldsOn) {
        const int count = std::clamp(context.userFieldCount, 0, kMaxUserFieldColumns);
        for (int n = 1; n <= count; ++n) AddColumn(layout, "User Defined " + std::to_string(n));
    }
    // Must come after the last AddColumn, since it keys and types just the columns present at this
    // moment.
    KeyAndType(layout, columnTypes);
    return layout;
}

LayoutRunner::LayoutRunner(ReadContext readContext, ColumnTypeLookup columnTypes, Apply apply)
    : readContext_(std::move(readContext)),
      columnTypes_(std::move(columnTypes)),
      apply_(std::move(apply)) {}

bool LayoutRunner::Run() {
    if (running_) {
        requestedAgain_ = true;
        return false;
    }
    // The destructor clears both flags on every way out. Without it, an exception from
    // `readContext_` or `apply_` would leave `running_` set and every later Run would return
    // false.
    struct Reset {
        LayoutRunner& runner;
        ~Reset() {
            runner.running_ = false;
            runner.requestedAgain_ = false;
        }
    } reset{*this};
    running_ = true;
    // One more layout serves the requests made while the first was applied;
    // controls that keep changing after that cannot hold the window here.
    for (int pass = 0; pass < 2; ++pass) {
        requestedAgain_ = false;
        // The context is read again in each pass, so the second layout sees the controls as the
        // first one left them.
        apply_(LayOutGrid(readContext_(), columnTypes_));
        if (!requestedAgain_) break;
    }
    return true;
}

}  // namespace tessaly
