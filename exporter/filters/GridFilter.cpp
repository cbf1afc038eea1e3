// Removing the grid rows that match none of the checked filter entries.
#include "exporter/filters/GridFilter.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace {

// Removes grid rows in up to three passes, one for each list with checked entries, so a row must
// survive them all. FilterGrid picks the columns for the export type and prepares the entries;
// KeepMatchingRows finds the columns by key and drops the rows that match nothing. A missing
// column is thrown as an error from here and caught in FilterGrid, which decides whether the next
// pass still runs.
std::size_t ColumnOf(const ExportGrid& grid, std::string_view key) {
    if (auto column = grid.FindColumn(key)) return *column;
    throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "FilterGrid",
                         "The grid has no column \"" + std::string(key) +
                             "\" to filter by in the layout in force");
}

// Keeps the data rows whose cell in one of the columns equals an entry.
void KeepMatchingRows(ExportGrid& grid, const FilterColumnKeys& keys,
                      const std::vector<std::string>& entries) {
    // All columns are looked up before any row is removed, so a missing one leaves the grid as it
    // was before this pass.
    std::vector<std::size_t> columns{ColumnOf(grid, keys.first)};
    if (!keys.second.empty()) columns.push_back(ColumnOf(grid, keys.second));
    // Entries and cells are folded the same way, which makes the comparison ignore case.
    // Duplicates merge, such as a customer and a vendor both called Acme.
    std::unordered_set<std::string> wanted;
    for (const std::string& entry : entries) wanted.insert(platform::FoldCase(entry));
    grid.RemoveDataRowsIf([&](const ExportRow& row) {
        for (std::size_t column : columns) {
            if (wanted.count(platform::FoldCase(row[column]))) return false;
        }
        return true;
    });
}

}  // namespace

const FilterColumns* FindFilterColumns(std::string_view exportType) noexcept {
    for (const FilterColumns& columns : kFilterColumns) {
        // The pointer leads into the constant table, so it stays valid and the caller must not
        // free it.
        if (columns.exportType == exportType) return &columns;
    }
    return nullptr;
}

void FilterGrid(ExportGrid& grid, const FilterLists& lists, std::string_view exportType,
                UserInterface& ui) {
    const FilterColumns* columns = FindFilterColumns(exportType);
    struct Pass {
        const FilterList& list;
        std::string_view status;
        FilterColumnKeys FilterColumns::*keys;
        bool dropSuffix;
    };
    const Pass passes[] = {
        {lists.names, "Applying Names Filter..", &FilterColumns::names, true},
        {lists.accounts, "Applying Accounts Filter..", &FilterColumns::accounts, false},
        {lists.classes, "Applying Classes Filter..", &FilterColumns::classes, false},
    };
    for (const Pass& pass : passes) {
        // Nothing checked means no filter; with an empty set of entries every data row would be
        // removed.
        if (!pass.list.AnyChecked()) continue;
        // Set before the test for columns, so the text appears even for a type this filter does
        // not cover.
        ui.SetStatus(pass.status);
        if (columns == nullptr || !(columns->*pass.keys).Applies()) continue;
        const FilterColumnKeys& keys = columns->*pass.keys;

        std::vector<std::string> entries = pass.list.CheckedEntries();
        if (pass.dropSuffix) {
            for (std::string& entry : entries) {
                // "Acme [C]" has 8 characters and is cut to 4, "Acme". The size test keeps the
                // unsigned subtraction from wrapping on a text shorter than the suffix.
                entry.resize(entry.size() > kNameSuffixLength ? entry.size() - kNameSuffixLength : 0);
            }
        }
        try {
            KeepMatchingRows(grid, keys, entries);
        } catch (...) {
            if (keys.second.empty()) {
                ShowErrorBox(ui, "frmMain: Function FilterGridContents");
                continue;
            }
            ShowErrorBox(ui, "frmMain: Sub FilterGrid");
            // Ends the later passes too; rows removed by earlier passes stay removed.
            return;
        }
    }
}

}  // namespace tessaly
