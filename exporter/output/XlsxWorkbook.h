// The grid written as an Excel workbook (.xlsx), through libxlsxwriter.
//
// One sheet holds the title row and every data row. Cells of a number
// column (see FormatStrings) that hold numbers become number cells, in the
// C number form whatever the process locale ("12345.678", never
// "12345,678"); the library writes them to 16 significant digits, which
// holds every value of up to 15 (a column with a longer one is a text
// column, see FormatStrings). Every other non-empty cell
// is a text cell, which reads back as written: a text
// that looks like the format's own escape of a character ("_x000D_") is
// stored with its leading underscore escaped. Column widths are fitted to
// the longest cell of each column, as the program once asked Excel to do
// after the save. Rows are streamed to the workbook (constant-memory
// mode), so a large grid costs no second copy; the file appears whole or
// not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/grid/ExportGrid.h"

namespace tessaly {

// Raises quadrel::Error when the grid does not fit a sheet (more than
// 1,048,576 rows or 16,384 columns, a cell of more than 32,767 characters)
// or the file cannot be written; the old file then stays as it was.
void WriteWorkbook(const ExportGrid& grid, const std::filesystem::path& path);

// The name a workbook is written under: the workbook is an Excel 2007
// file, so a name ending in ".xls" (in any case) ends in ".xlsx", lest
// Excel warn that the file's content and extension disagree; any other
// name stays as given.
std::string WorkbookFileName(std::string_view chosen);

// The width, in characters, that fits a column whose longest cell has
// `characters` characters.
double FittedColumnWidth(std::size_t characters) noexcept;

}  // namespace tessaly
