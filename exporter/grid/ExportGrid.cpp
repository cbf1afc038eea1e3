// The export grid's rows, columns, keys, types and selection.
#include "exporter/grid/ExportGrid.h"

#include <algorithm>
#include <utility>

#include "platform/error/Error.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// Keeps the columns, the rows and the row selection of the grid in step with each other. Row 0
// always exists, and a change to the columns is carried into every row, so that a row has exactly
// one cell per column. Callers' positions are checked before anything changes, since the rows
// themselves do not check theirs. The selection is a list of row positions, ascending and without
// duplicates; inserting or removing a row shifts it, while moving a row clears it.
[[noreturn]] void OutOfRange(const char* what, std::size_t index, std::size_t count) {
    throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "ExportGrid",
                         std::string(what) + " " + std::to_string(index) +
                             " is out of range (the grid has " + std::to_string(count) + ")");
}

template <class Items>
void MoveElement(Items& items, std::size_t from, std::size_t to) {
    // Rotating just the span between the two positions shifts the elements between by one. With A
    // B C D, moving 0 to 2 gives B C A D, and moving 3 to 0 gives D A B C. Equal positions change
    // nothing.
    if (from < to) {
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(from),
                    items.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    items.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    } else if (to < from) {
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(to),
                    items.begin() + static_cast<std::ptrdiff_t>(from),
                    items.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
}

}  // namespace

bool IsNumberColumnType(int dataType) noexcept {
    switch (dataType) {
        case 2: case 3: case 4: case 5: case 6:    // integers, single, double, currency
        case 14:                                    // decimal
        case 16: case 17: case 18: case 19:         // 8/16/32-bit integers
        case 20: case 21: case 22: case 23:         // 64-bit and machine integers
            return true;
        // No type (0), dates (7) and text (8) land here, as does any number not listed above.
        default:
            return false;
    }
}

ExportGrid::ExportGrid() { Clear(); }

void ExportGrid::Clear() {
    columns_.assign(1, GridColumn{});
    rows_.assign(1, ExportRow(1));
    selected_.clear();
}

void ExportGrid::SetColumnCount(std::size_t count) {
    columns_.resize(count);
    // A row over shared cells turns plain here when its width changes, and from then on holds all
    // its texts itself.
    for (ExportRow& row : rows_) row.resize(count);
}

void ExportGrid::SetRowCount(std::size_t count) {
    // A count of 0 is raised to 1 to keep the titles. Selected rows that fall off are dropped from
    // the back of the list, which is enough because it is ascending.
    if (count < 1) count = 1;
    rows_.resize(count, ExportRow(columns_.size()));
    while (!selected_.empty() && selected_.back() >= count) selected_.pop_back();
}

void ExportGrid::CheckRow(std::size_t row) const {
    if (row >= rows_.size()) OutOfRange("Row", row, rows_.size());
}

void ExportGrid::CheckColumn(std::size_t column) const {
    if (column >= columns_.size()) OutOfRange("Column", column, columns_.size());
}

std::string_view ExportGrid::Cell(std::size_t row, std::size_t column) const {
    CheckRow(row);
    CheckColumn(column);
    return rows_[row][column];
}

void ExportGrid::SetCell(std::size_t row, std::size_t column, std::string text) {
    CheckRow(row);
    CheckColumn(column);
    // Set() leaves a row over shared cells as it is; writing through the row's operator[] would
    // turn it plain.
    rows_[row].Set(column, std::move(text));
}

const ExportRow& ExportGrid::Row(std::size_t row) const {
    CheckRow(row);
    return rows_[row];
}

GridColumn& ExportGrid::Column(std::size_t column) {
    CheckColumn(column);
    return columns_[column];
}

const GridColumn& ExportGrid::Column(std::size_t column) const {
    CheckColumn(column);
    return columns_[column];
}

// Searches from the left, so of two columns with equal keys the first is found. An empty key finds
// the first column that has none.
std::optional<std::size_t> ExportGrid::FindColumn(std::string_view key) const noexcept {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        if (columns_[column].key == key) return column;
    }
    return std::nullopt;
}

void ExportGrid::KeyColumnsByTitle() {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        // as_const picks the reading operator[]; the writing one would turn a title row over
        // shared cells plain just to read it.
        columns_[column].key = std::string(platform::TrimBlanks(std::as_const(rows_[0])[column]));
    }
}

// Runs before the row enters the grid, so a row that is too long raises and leaves the grid
// unchanged.
void ExportGrid::FitRow(ExportRow& row) const {
    if (row.size() > columns_.size()) {
        throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "ExportGrid",
                             "A row of " + std::to_string(row.size()) +
                                 " values does not fit the grid's " +
                                 std::to_string(columns_.size()) + " columns");
    }
    row.resize(columns_.size());
}

void ExportGrid::AddRow(ExportRow row) {
    FitRow(row);
    rows_.push_back(std::move(row));
}

void ExportGrid::InsertRow(std::size_t position, ExportRow row) {
    // A position equal to the row count is allowed and appends; 0 is refused because the titles
    // stay first.
    if (position < 1 || position > rows_.size()) OutOfRange("Row", position, rows_.size());
    FitRow(row);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    for (std::size_t& selected : selected_) {
        // With rows 2 and 4 selected, inserting at 1 gives 3 and 5. The shift keeps the list
        // ascending.
        if (selected >= position) ++selected;
    }
}

void ExportGrid::ForgetSelectedRow(std::size_t row) {
    // Finds the first selected position at or behind the removed row. With 2 and 5 selected,
    // removing 3 gives 2 and 4; removing 2 drops it and leaves 4.
    auto it = std::lower_bound(selected_.begin(), selected_.end(), row);
    if (it != selected_.end() && *it == row) it = selected_.erase(it);
    for (; it != selected_.end(); ++it) --*it;
}

void ExportGrid::RemoveRow(std::size_t row) {
    if (row < 1 || row >= rows_.size()) OutOfRange("Row", row, rows_.size());
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    ForgetSelectedRow(row);
}

void ExportGrid::MoveRow(std::size_t from, std::size_t to) {
    if (from < 1 || from >= rows_.size()) OutOfRange("Row", from, rows_.size());
    if (to < 1 || to >= rows_.size()) OutOfRange("Row", to, rows_.size());
    MoveElement(rows_, from, to);
    // The positions are not followed through the move, so the selection is dropped, even when
    // `from` equals `to`.
    ResetSelectionAfterBulkChange();
}

void ExportGrid::InsertColumn(std::size_t position, std::string title) {
    if (position > columns_.size()) OutOfRange("Column", position, columns_.size());
    // The new column starts without key or type. Its title does not become its key until
    // KeyColumnsByTitle() or SetKey() is called.
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(position), GridColumn{});
    for (ExportRow& row : rows_) row.InsertCell(position, std::string());
    rows_[0][position] = std::move(title);
}

void ExportGrid::RemoveColumn(std::size_t column) {
    CheckColumn(column);
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(column));
    for (ExportRow& row : rows_) row.EraseCell(column);
}

void ExportGrid::MoveColumn(std::size_t from, std::size_t to) {
    CheckColumn(from);
    CheckColumn(to);
    // Leaving early matters beyond speed: MoveCell() turns a row plain even when nothing moves.
    if (from == to) return;
    MoveElement(columns_, from, to);
    for (ExportRow& row : rows_) row.MoveCell(from, to);
}

ExportGrid ExportGrid::WithColumns(const std::vector<std::size_t>& sourceColumns) const {
    // All positions are checked up front because the loops below index without checks.
    for (std::size_t column : sourceColumns) CheckColumn(column);
    ExportGrid result;
    result.columns_.clear();
    result.columns_.reserve(sourceColumns.size());
    for (std::size_t column : sourceColumns) result.columns_.push_back(columns_[column]);
    // Drops the title row the constructor made; the loop copies row 0 along with the others. The
    // new rows are plain, and nothing is selected in the result.
    result.rows_.clear();
    for (const ExportRow& row : rows_) {
        ExportRow::Cells cells;
        cells.reserve(sourceColumns.size());
        for (std::size_t column : sourceColumns) cells.emplace_back(row[column]);
        result.rows_.emplace_back(std::move(cells));
    }
    return result;
}

void ExportGrid::SelectRow(std::size_t row, bool selected) {
    CheckRow(row);
    // Inserting at the lower bound keeps the list ascending, which IsSelected() and
    // ForgetSelectedRow() need for their searches. Selecting a row twice changes nothing.
    auto it = std::lower_bound(selected_.begin(), selected_.end(), row);
    const bool present = it != selected_.end() && *it == row;
    if (selected && !present) selected_.insert(it, row);
    if (!selected && present) selected_.erase(it);
}

bool ExportGrid::IsSelected(std::size_t row) const noexcept {
    return std::binary_search(selected_.begin(), selected_.end(), row);
}

}  // namespace tessaly
