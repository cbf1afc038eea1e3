// The field map's option rows and its OK: check everything, then rewrite a
// copy of the grid and put it in place.
#include "exporter/grid/FieldMap.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "exporter/grid/MapFile.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// The source name carried by the errors that Invalid raises.
constexpr const char* kSource = "FieldMap";

// Callers pass the row number counted from 1. Being [[noreturn]], it lets Applied dereference its
// optionals and the found column straight after the check.
[[noreturn]] void Invalid(std::size_t row, const FieldMapRow& option, const std::string& what) {
    throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, kSource,
                         "Option row " + std::to_string(row) + " (\"" + option.fieldName +
                             "\"): " + what);
}

// An empty result means the text is neither flag, which callers must keep apart from a valid
// False.
std::optional<bool> ReadInclude(std::string_view text) {
    text = platform::TrimBlanks(text);
    if (platform::EqualsNoCase(text, "True")) return true;
    if (platform::EqualsNoCase(text, "False")) return false;
    return std::nullopt;
}

std::optional<long> ReadOrder(std::string_view text) {
    text = platform::TrimBlanks(text);
    long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be one number: "2.5" stops before its end, "two" and an
    // oversized number set an error code, and "0" or "-1" falls below 1. "007" passes as 7.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < 1) {
        return std::nullopt;
    }
    return value;
}

// A grid column as OK moves it: where its cells come from, its key, title
// and fixed value.
struct PlannedColumn {
    // An index into the grid as it was passed in. It stays valid while the planned columns are
    // shuffled, because that grid is not changed.
    std::size_t source;
    // Starts as the grid's key, by which rows find their column, and becomes label plus number
    // once the column is placed.
    std::string key;
    std::string title;
    // Without a value the column keeps the cells of its source.
    std::optional<std::string> staticValue;
    bool placed = false;  // a row of the map has dealt with it
};

}  // namespace

bool IsIncludeFlag(std::string_view text) noexcept { return ReadInclude(text).has_value(); }

// Field name and label both start as the title, but only the field name is changed for a second
// "Class" column, so the export title stays "Class". With "Class", "Amount", "Class" the field
// names become "Class", "Amount", "Class1".
FieldMap FieldMap::FromGrid(const ExportGrid& grid, std::string exportType) {
    FieldMap map;
    map.exportType = std::move(exportType);
    const std::size_t n = grid.ColumnCount();
    map.rows.reserve(n);
    for (std::size_t column = 0; column < n; ++column) {
        const std::string title(grid.Title(column));
        const bool userDefined = title.find("User Defined") != std::string::npos;
        map.rows.push_back(FieldMapRow{title, userDefined ? "False" : "True", title, "",
                                       std::to_string(column + 1)});
    }
    std::optional<std::size_t> lastClass;
    std::size_t classes = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (map.rows[r].fieldName == "Class") {
            ++classes;
            lastClass = r;
        }
    }
    // Renames only the last one, and only when there are at least two; with more than two, those
    // before the last all keep "Class". lastClass is set whenever the count is above zero.
    if (classes > 1) map.rows[*lastClass].fieldName = std::string(kSecondClassName);
    map.marked.assign(n, false);
    return map;
}

std::vector<std::string> FieldMap::OrderChoices() const {
    std::vector<std::string> choices;
    for (std::size_t n = 1; n <= rows.size(); ++n) choices.push_back(std::to_string(n));
    return choices;
}

// Overwrites each flag, so rows that FromGrid left out are included as well when the box is
// ticked.
void FieldMap::SetSelectAll(bool selected) {
    selectAll = selected;
    for (FieldMapRow& row : rows) row.include = selected ? "True" : "False";
}

// Changes nothing unless the answer is Ok. Labels go back to the field name, so a row named
// "Class1" gets that as its label, and orders number the rows as they stand now.
bool FieldMap::ClearMap(UserInterface& ui) {
    MessageBox question;
    question.text = "This will clear all default/static values and reset all the field labels and "
                    "the default order. Continue?";
    question.icon = BoxIcon::Question;
    question.buttons = BoxButtons::OkCancel;
    question.defaultAnswer = BoxAnswer::Cancel;
    if (ui.Show(std::move(question)) != BoxAnswer::Ok) return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].include = "True";
        rows[r].label = rows[r].fieldName;
        rows[r].staticValue.clear();
        rows[r].order = std::to_string(r + 1);
    }
    return true;
}

// Works in three passes: read and sort the rows, move entries in a list of planned columns, then
// build the new grid from that list. An error in the first two passes is raised before any new
// grid exists.
ExportGrid FieldMap::Applied(const ExportGrid& grid) const {
    // Every row is read before anything moves.
    struct Step {
        // Points into `rows`, which this const method leaves alone; the sort reorders the steps,
        // not the rows behind them.
        const FieldMapRow* row;
        std::size_t number;  // option row, from 1, before the sort
        bool include;
        long order;
    };
    std::vector<Step> steps;
    steps.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const FieldMapRow& row = rows[r];
        const auto include = ReadInclude(row.include);
        if (!include) Invalid(r + 1, row, "the Include Field \"" + row.include + "\" is neither True nor False");
        const auto order = ReadOrder(row.order);
        if (!order) Invalid(r + 1, row, "the Field Order \"" + row.order + "\" is not a whole number from 1");
        steps.push_back(Step{&row, r + 1, *include, *order});
    }
    // Stable, so rows with equal orders keep their option row order. Ok sorts `rows` by the same
    // rule, which makes step i here row i there.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.order < b.order; });

    std::vector<PlannedColumn> columns;
    columns.reserve(grid.ColumnCount());
    for (std::size_t c = 0; c < grid.ColumnCount(); ++c) {
        columns.push_back(PlannedColumn{c, grid.Key(c), std::string(grid.Title(c)), std::nullopt, false});
    }
    // The second "Class" column answers to "Class1".
    const bool secondClass = std::any_of(rows.begin(), rows.end(), [](const FieldMapRow& row) {
        return row.fieldName == kSecondClassName;
    });
    if (secondClass) {
        // Searches from the right and stops before index 0, so the first column is never renamed.
        // With "Class" at 0 and 2, index 2 becomes "Class1". The decrement inside the condition
        // also ends the loop at once for an empty list.
        for (std::size_t c = columns.size(); c-- > 1;) {
            if (columns[c].key == "Class") {
                columns[c].key = std::string(kSecondClassName);
                break;
            }
        }
    }

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const FieldMapRow& row = *steps[i].row;
        // A column already placed keeps out of later lookups: its new key
        // (label + number, "Class1") must not capture another row's column.
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const PlannedColumn& c) {
            return !c.placed && c.key == row.fieldName;
        });
        // Also reached when two rows name the same single column: the first has placed or removed
        // it, so the second finds nothing.
        if (found == columns.end()) Invalid(steps[i].number, row, "no column of the grid has this field name");
        // Takes the entry out before its place is worked out, so the position counts only the
        // other columns. An excluded one is simply not put back.
        PlannedColumn column = std::move(*found);
        columns.erase(found);
        if (!steps[i].include) continue;
        // The column count with this one put back. Orders beyond it go to the end: if one of three
        // columns was dropped, order 3 meets a count of 2 and gives index 1. Columns that no row
        // has dealt with yet count too and are pushed along by the insertion.
        const std::size_t count = columns.size() + 1;
        const std::size_t position =
            static_cast<std::size_t>(steps[i].order) > count ? count - 1
                                                             : static_cast<std::size_t>(steps[i].order) - 1;
        column.title = row.label;
        column.staticValue.reset();
        // Blanks decide only whether there is a value; the text itself is kept untrimmed.
        if (!platform::TrimBlanks(row.staticValue).empty()) column.staticValue = row.staticValue;
        // Excluded rows use up a number as well: if the first step is dropped, the next column's
        // key still ends in 2.
        column.key = row.label + std::to_string(i + 1);
        column.placed = true;
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(position), std::move(column));
    }

    std::vector<std::size_t> sources;
    sources.reserve(columns.size());
    for (const PlannedColumn& column : columns) sources.push_back(column.source);
    // A column named by no row is still in the list, so it is kept with its own title and key.
    ExportGrid result = grid.WithColumns(sources);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        result.SetTitle(c, columns[c].title);
        result.SetKey(c, columns[c].key);
        if (!columns[c].staticValue) continue;
        // Starts at 1 because row 0 holds the titles.
        for (std::size_t r = 1; r < result.RowCount(); ++r) result.SetCell(r, c, *columns[c].staticValue);
    }
    return result;
}

FieldMap::OkResult FieldMap::Ok(ExportGrid& grid, RunOptions& options,
                                platform::SettingsStore& store, UserInterface& ui) {
    // `rows` is public and may have changed length since the marks were made. Marks already set
    // are kept.
    marked.resize(rows.size(), false);
    bool blank = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].label.empty()) {
            marked[r] = true;  // stays yellow for the life of the window
            blank = true;
        }
    }
    if (blank) {
        MessageBox box;
        box.text = "Field Labels cannot be blank. Please correct the cells in yellow or click "
                   "cancel to keep the current selection of fields.";
        box.icon = BoxIcon::Critical;
        ui.Show(std::move(box));
        return OkResult::BlankLabels;
    }
    ExportGrid rewritten;
    try {
        // Runs before the save, so a map that cannot be applied is never written, and `grid` is
        // still as it was when this throws.
        rewritten = Applied(grid);
    } catch (...) {
        ShowErrorBox(ui, "frmExportOptions: Sub OKButton_Click");
        return OkResult::Invalid;
    }
    // Comes before the sort, so SaveMap is given the rows in the order they were shown.
    if (saveMap) SaveMap(*this, store, ui);
    std::stable_sort(rows.begin(), rows.end(), [](const FieldMapRow& a, const FieldMapRow& b) {
        // Each order was parsed by Applied just before, so the 0 is only a formal fallback.
        return ReadOrder(a.order).value_or(0) < ReadOrder(b.order).value_or(0);
    });
    // The only change to the caller's grid, made after all the checks have passed.
    grid = std::move(rewritten);
    options.FieldsSelected = true;
    return OkResult::Applied;
}

}  // namespace tessaly
