// Preparing the grid around an export: column types for the workbook, line
// feeds out of cells, and deleting the rows the user selected.
#pragma once

#include "exporter/grid/ExportGrid.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

// `frmMain.FormatStrings`: gives every column the type text or number, so
// the workbook gets number cells where the column holds numbers. A column
// is a number column when every non-empty data cell is numeric, at least
// one is, none has a significant leading zero ("0123") and none has more
// digits than a number keeps; a column whose key contains "Postal" stays
// text, whatever it holds.
void FormatStrings(ExportGrid& grid);

// `frmMain.FormatRemoveCRLF`: every line feed in a data cell becomes one
// blank; carriage returns stay; the titles are not touched.
void FormatRemoveCRLF(ExportGrid& grid);

// `frmMain.DeleteRows`: removes the selected data rows, from the last to
// the first, with "Deleting Rows..." and then "Idle". With no row selected,
// or the title row first among them, says "No rows selected. Click on a
// row to select it. You can use the Ctrl key to select and unselect
// multiple rows." and removes nothing. True when rows went.
bool DeleteRows(ExportGrid& grid, UserInterface& ui);

}  // namespace tessaly
