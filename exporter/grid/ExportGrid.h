// The export grid: the records of one retrieval, as they will be written.
//
// Row 0 holds the column titles of the export type's layout; rows 1 and on
// hold the records, one cell per column. Every column has a key (after a
// layout, its title without surrounding blanks; after a field map, the map's
// key) by which readers, filters, the field map and the export find it, and
// a data type: the grid's column data types are numbered as COM variant
// types (0 none, 5 double-precision number, 8 text; others pass through).
//
// An ExportRow (ExportRow.h) is a row of cells; the line rows of one
// transaction share one copy of its cells, so that a line row costs the
// line cells it holds of its own and not the transaction's again.
// Positions are 0-based; a position out of range raises the platform's
// subscript error, as the grid control did.
//
// exporter/grid/: this grid and what shapes its columns: the field map
// (FieldMap) with its map files (MapFile), the column-type table
// (FieldTypeTable) and the custom-field table (CustomFieldTable). It uses
// platform/ and the core's other folders only: no Qt (exporter/ui/ shows
// the grid), and not the object library.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/grid/ExportRow.h"

namespace tessaly {

// Column data types (COM variant type numbers).
inline constexpr int kColumnTypeNone = 0;
inline constexpr int kColumnTypeNumber = 5;
inline constexpr int kColumnTypeText = 8;

// True for the variant types that hold numbers (integers, floating point,
// currency, decimal): such columns are written as number cells.
bool IsNumberColumnType(int dataType) noexcept;

struct GridColumn {
    std::string key;
    int dataType = kColumnTypeNone;
};

class ExportGrid {
public:
    // One row (the titles) of one empty column.
    ExportGrid();

    // Back to one row of one empty column, without keys, types or selection.
    void Clear();

    std::size_t RowCount() const noexcept { return rows_.size(); }
    std::size_t DataRowCount() const noexcept { return rows_.size() - 1; }
    std::size_t ColumnCount() const noexcept { return columns_.size(); }

    // Adds empty columns at the end, or removes the last ones with their cells.
    void SetColumnCount(std::size_t count);
    // Adds empty rows at the end, or removes the last ones; row 0 always stays.
    void SetRowCount(std::size_t count);

    // Valid until the row is changed.
    std::string_view Cell(std::size_t row, std::size_t column) const;
    void SetCell(std::size_t row, std::size_t column, std::string text);
    const ExportRow& Row(std::size_t row) const;
    const std::deque<ExportRow>& Rows() const noexcept { return rows_; }

    // Row 0.
    std::string_view Title(std::size_t column) const { return Cell(0, column); }
    void SetTitle(std::size_t column, std::string title) { SetCell(0, column, std::move(title)); }

    const std::string& Key(std::size_t column) const { return Column(column).key; }
    void SetKey(std::size_t column, std::string key) { Column(column).key = std::move(key); }
    int DataType(std::size_t column) const { return Column(column).dataType; }
    void SetDataType(std::size_t column, int dataType) { Column(column).dataType = dataType; }
    const std::vector<GridColumn>& Columns() const noexcept { return columns_; }

    // The first column whose key equals `key` exactly (case counts).
    std::optional<std::size_t> FindColumn(std::string_view key) const noexcept;
    // Gives every column the key of its title without surrounding blanks.
    void KeyColumnsByTitle();

    // Appends a data row. A row with fewer cells than columns is padded with
    // empty cells; one with more raises, since its cells would fall off.
    void AddRow(ExportRow row);
    // Inserts a data row at `position` (1 .. RowCount()).
    void InsertRow(std::size_t position, ExportRow row);
    // Removes a data row (row 0 cannot be removed).
    void RemoveRow(std::size_t row);
    // Moves a data row to `position`; the rows between shift by one.
    void MoveRow(std::size_t from, std::size_t to);
    // Removes every data row for which `remove(row)` is true, keeping the
    // order of the others; returns how many went. One pass over the rows.
    template <class Predicate>
    std::size_t RemoveDataRowsIf(Predicate remove);

    // Inserts an empty column at `position` (0 .. ColumnCount()).
    void InsertColumn(std::size_t position, std::string title = {});
    void RemoveColumn(std::size_t column);
    // Moves a column with all its cells to `to`; the columns between shift.
    void MoveColumn(std::size_t from, std::size_t to);

    // The grid made of the given source columns, in that order, with their
    // cells, keys and types (a column may be taken twice).
    ExportGrid WithColumns(const std::vector<std::size_t>& sourceColumns) const;

    // Selection of rows, as the user makes it in the grid.
    void SelectRow(std::size_t row, bool selected = true);
    void ClearSelection() noexcept { selected_.clear(); }
    bool IsSelected(std::size_t row) const noexcept;
    // Selected rows in ascending order.
    const std::vector<std::size_t>& SelectedRows() const noexcept { return selected_; }

private:
    GridColumn& Column(std::size_t column);
    const GridColumn& Column(std::size_t column) const;
    void CheckRow(std::size_t row) const;
    void CheckColumn(std::size_t column) const;
    void FitRow(ExportRow& row) const;
    void ForgetSelectedRow(std::size_t row);
    void ResetSelectionAfterBulkChange() noexcept { selected_.clear(); }

    std::vector<GridColumn> columns_;
    // Held block by block: the rows never move as the grid grows (a large
    // retrieval would otherwise hold them twice while they are copied).
    std::deque<ExportRow> rows_;
    std::vector<std::size_t> selected_;
};

template <class Predicate>
std::size_t ExportGrid::RemoveDataRowsIf(Predicate remove) {
    std::size_t kept = 1;
    for (std::size_t row = 1; row < rows_.size(); ++row) {
        if (remove(static_cast<const ExportRow&>(rows_[row]))) continue;
        if (kept != row) rows_[kept] = std::move(rows_[row]);
        ++kept;
    }
    const std::size_t removed = rows_.size() - kept;
    rows_.resize(kept);
    if (removed != 0) ResetSelectionAfterBulkChange();
    return removed;
}

}  // namespace tessaly
