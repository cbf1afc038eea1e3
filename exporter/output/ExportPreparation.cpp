// Column types, line feeds and row deletion before an export.
#include "exporter/output/ExportPreparation.h"

#include <vector>

#include "exporter/text/NumericText.h"
#include "exporter/userinterface/ErrorBox.h"

namespace tessaly {

void FormatStrings(ExportGrid& grid) {
    const std::size_t columns = grid.ColumnCount();
    std::vector<bool> number(columns, true);
    std::vector<bool> seen(columns, false);
    for (std::size_t column = 0; column < columns; ++column) {
        if (grid.Key(column).find("Postal") != std::string::npos) number[column] = false;
    }
    const auto& rows = grid.Rows();
    for (std::size_t row = 1; row < rows.size(); ++row) {
        std::size_t column = 0;
        rows[row].ForEachCell([&](std::string_view cell) {
            const std::size_t at = column++;
            if (!number[at] || cell.empty()) return;
            if (!IsNumericText(cell) || HasSignificantLeadingZero(cell) ||
                ExceedsNumberPrecision(cell)) {
                number[at] = false;
            } else {
                seen[at] = true;
            }
        });
    }
    for (std::size_t column = 0; column < columns; ++column) {
        grid.SetDataType(column, number[column] && seen[column] ? kColumnTypeNumber : kColumnTypeText);
    }
}

void FormatRemoveCRLF(ExportGrid& grid) {
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        for (std::size_t column = 0; column < grid.ColumnCount(); ++column) {
            const std::string_view cell = grid.Cell(row, column);
            if (cell.find('\n') == std::string_view::npos) continue;
            std::string changed(cell);
            for (char& c : changed) {
                if (c == '\n') c = ' ';
            }
            grid.SetCell(row, column, std::move(changed));
        }
    }
}

bool DeleteRows(ExportGrid& grid, UserInterface& ui) {
    const std::vector<std::size_t> selected = grid.SelectedRows();
    if (selected.empty() || selected.front() == 0) {
        MessageBox box;
        box.text = "No rows selected. Click on a row to select it. You can use the Ctrl key to "
                   "select and unselect multiple rows.";
        box.icon = BoxIcon::Information;
        ui.Show(std::move(box));
        return false;
    }
    try {
        BusyCursor busy(ui);
        ui.SetStatus("Deleting Rows...");
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) grid.RemoveRow(*it);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Function DeleteRows");
        return false;
    }
    ui.SetStatus(kStatusIdle);
    return true;
}

}  // namespace tessaly
