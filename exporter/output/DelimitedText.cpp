// Writing comma and tab text with RFC 4180 quoting.
#include "exporter/output/DelimitedText.h"

#include "exporter/output/AtomicOutputFile.h"

namespace tessaly {

namespace {

// Whether a cell must be quoted: one pass over its bytes, each compared
// with the four that call for quotes (no early exit: the loop runs over
// whole vectors, and most cells are short and need none).
bool NeedsQuotes(std::string_view cell, char separator) noexcept {
    bool found = false;
    for (const char c : cell) found |= (c == separator) | (c == '"') | (c == '\r') | (c == '\n');
    return found;
}

}  // namespace

void AppendDelimitedCell(std::string& out, std::string_view cell, char separator) {
    if (!NeedsQuotes(cell, separator)) {
        out.append(cell);
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void WriteDelimitedText(const ExportGrid& grid, const std::filesystem::path& path, char separator) {
    AtomicOutputFile file(path);
    std::string line;
    for (const ExportRow& row : grid.Rows()) {
        line.clear();
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (column != 0) line += separator;
            AppendDelimitedCell(line, row[column], separator);
        }
        line += "\r\n";
        file.Write(line);
    }
    file.Commit();
}

}  // namespace tessaly
