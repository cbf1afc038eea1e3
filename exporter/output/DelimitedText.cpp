// Writing comma and tab text with RFC 4180 quoting.
#include "exporter/output/DelimitedText.h"

#include "exporter/output/AtomicOutputFile.h"

namespace tessaly {

void AppendDelimitedCell(std::string& out, std::string_view cell, char separator) {
    const char special[] = {separator, '"', '\r', '\n'};
    if (cell.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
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
