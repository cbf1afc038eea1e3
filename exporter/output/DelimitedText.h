// Comma text and tab text: the grid written as delimited lines.
//
// Every row, the title row first, becomes one line of its cells joined by
// the separator and ended by CR LF; the text is UTF-8. A cell holding the
// separator, a quotation mark, a CR or a LF is quoted as RFC 4180 says:
// enclosed in quotation marks, its own quotation marks doubled (a,"b"
// becomes "a,""b"""), so no value can shift the cells behind it. The file
// is streamed, so a grid of any size costs a buffer, not a copy.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/grid/ExportGrid.h"

namespace tessaly {

// Appends `cell` to `out`, quoted when it must be.
void AppendDelimitedCell(std::string& out, std::string_view cell, char separator);

// Writes the grid to `path`, replacing any file there. Raises on failure;
// the old file then stays as it was.
void WriteDelimitedText(const ExportGrid& grid, const std::filesystem::path& path, char separator);

}  // namespace tessaly
