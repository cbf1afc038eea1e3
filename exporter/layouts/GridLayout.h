// Laying out the export grid for the selected export type.
//
// Whenever an export type is selected, the suppress box changes or a
// retrieval starts, the grid is laid out afresh: its columns (number, order,
// titles), each column's key (the title without blanks around) and data
// type (from the column-type file), the filter captions of the kind of
// export type, and the filter options and suppress box as the type wants
// them. `LayOutGrid` computes all of that from what it is given and changes
// nothing itself; the main window applies the result. The columns come from
// the layout tables of the catalogue; a type the catalogue does not know
// gets one column with an empty title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// What the session tells of the QuickBooks edition.
struct LayoutEdition {
    std::string versionText;     // the qbXML version text: "13.0", "CA3.0", "UK3.0"
    double versionNumber = 0;    // its number
    std::string country;         // the country code as the program tells it ("US", "CA")
};

// The non-US test of the check, card and bill layouts: the version text
// begins "UK", "AU" or "CA", or the version is 6.0 or more and the country
// is not "US".
bool IsNonUsLayoutEdition(const LayoutEdition& edition) noexcept;

// One entry of the custom-field table: owner word ("Customer", "Vendor",
// "Employee" or "Item") and the field's name as QuickBooks returns it.
struct LayoutCustomField {
    std::string ownerWord;
    std::string name;
};

// Everything a layout reads.
struct LayoutContext {
    std::string exportType;      // the selected entry's text, compared exactly
    bool suppressLines = false;  // "Suppress Transaction Lines" is ticked
    int selectedOption = 0;      // the filter option selected now (0, 1 or 2)
    LayoutEdition edition;

    // Company features (multicurrency also by the switch "MULTICURRENCY").
    bool multiCurrency = false;
    bool unitsOfMeasure = false;
    bool inventorySites = false;

    // Switches.
    bool showEmail = false;            // "SHOW_EMAIL"
    bool showTemplate = false;         // "SHOW_TEMPLATE"
    bool showCustomerMessage = false;  // "SHOW_CUSTOMER_MESSAGE"
    bool userFieldsOn = false;         // "USER_FIELDS="
    int userFieldCount = 0;            // its number, 0 to 100

    // The custom-field table, in table order; read only while enabled. It
    // ends at its 51st entry or at the first entry without an owner word.
    bool customFieldsEnabled = false;
    std::vector<LayoutCustomField> customFields;
};

// The data type of the column keyed `key` in `exportType`, from the
// column-type file; nullopt when no row of the file names it. A row whose
// type code is no whole number raises (a `quadrel::Error`), which stops the
// layout at that column.
using ColumnTypeLookup =
    std::function<std::optional<int>(std::string_view exportType, std::string_view key)>;

struct LayoutColumn {
    std::string title;             // row 0 of the grid
    std::string key;               // the title without blanks around
    std::optional<int> dataType;   // unset when the column-type file has no row for it
    // Where the column comes from, so that a reader fills it from the rule
    // of the same row: the position of its row in the layout's column
    // table, and for a custom-field column the position of its entry in the
    // custom-field table. Both unset for the user-defined columns.
    std::optional<std::size_t> row;
    std::optional<std::size_t> customField;
};

// The filter controls a layout changes; an unset field leaves its control
// as it is. The main window applies them in this order: the selection
// first (its click reaction sets the range boxes and date pickers), then
// the enabled states, ticking the suppress box before disabling it.
struct LayoutFilter {
    std::optional<int> select;           // option 0 ("Ref No"/"Name") or 1 ("Date")
    std::optional<bool> option0Enabled;
    std::optional<bool> option1Enabled;
    std::optional<bool> suppressTicked;  // set (to true) only by the report layouts
    std::optional<bool> suppressEnabled;
};

// A failure of the layout, shown in the standard error box under `title`.
struct LayoutFailure {
    std::string title = "Error in frmMain: Sub lstTxn_Click";
    std::string description;
    std::uint32_t number = 0;
    std::exception_ptr error;
};

struct GridLayout {
    std::string exportType;
    std::vector<LayoutColumn> columns;

    // Set at the start of every layout.
    std::string option0Caption;      // "Ref No" or "Name"
    bool showIncludeAcctNo = false;  // "Include Customer Acct No" and its note
    std::string fromCaption = "From";
    std::string toCaption = "To";
    int filterTab = 0;               // the tab shown

    LayoutFilter filter;

    // Set when the column types could not be given: every title and key
    // stands, the types from the failing column on are unset, and the
    // window neither fits the widths nor shows "Idle".
    std::optional<LayoutFailure> failure;

    bool Completed() const noexcept { return !failure.has_value(); }
    // The first column keyed `key` (case counts), as a lookup by key finds it.
    std::optional<std::size_t> FindColumn(std::string_view key) const noexcept;
};

// Lays out the grid for `context`; `columnTypes` may be empty (no types).
GridLayout LayOutGrid(const LayoutContext& context, const ColumnTypeLookup& columnTypes);

// Runs layouts for the main window and keeps them from nesting. Applying a
// layout can change a control whose own reaction lays the grid out again
// (the report layouts tick the suppress box); such a request, made while a
// layout is being applied, is held and served by one more layout after the
// current one is applied, never inside it, so the grid never gets its
// user-defined columns twice.
class LayoutRunner {
public:
    using ReadContext = std::function<LayoutContext()>;
    using Apply = std::function<void(const GridLayout&)>;

    LayoutRunner(ReadContext readContext, ColumnTypeLookup columnTypes, Apply apply);

    // Lays out the grid from the controls as they stand and applies it.
    // Returns false when it was called while a layout was being applied.
    bool Run();
    bool Running() const noexcept { return running_; }

private:
    ReadContext readContext_;
    ColumnTypeLookup columnTypes_;
    Apply apply_;
    bool running_ = false;
    bool requestedAgain_ = false;
};

}  // namespace tessaly
