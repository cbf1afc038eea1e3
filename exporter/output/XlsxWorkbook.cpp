// Writing the workbook with libxlsxwriter.
#include "exporter/output/XlsxWorkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exporter/output/AtomicOutputFile.h"
#include "exporter/text/NumericText.h"
#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace {

constexpr const char* kSource = "Export";

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
    throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, kSource,
                         "Cannot write the workbook \"" + path.string() + "\": " + reason);
}

// Characters of UTF-8 text (continuation bytes do not count).
std::size_t CharacterCount(const std::string& text) noexcept {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string CellName(std::size_t row, std::size_t column) {
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

// Closes the workbook if it is still open (a failure part-way).
struct WorkbookGuard {
    lxw_workbook* workbook;
    ~WorkbookGuard() {
        if (workbook) workbook_close(workbook);
    }
};

}  // namespace

std::string WorkbookFileName(std::string_view chosen) {
    std::string name(chosen);
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension.size() != 4 || !platform::EqualsNoCase(extension, ".xls")) return name;
    name += extension.back() == 'S' ? 'X' : 'x';
    return name;
}

double FittedColumnWidth(std::size_t characters) noexcept {
    const double width = static_cast<double>(characters) * 1.1 + 1.0;
    return std::clamp(width, 2.0, 255.0);
}

void WriteWorkbook(const ExportGrid& grid, const std::filesystem::path& path) {
    const auto& rows = grid.Rows();
    const std::size_t columns = grid.ColumnCount();
    if (rows.size() > LXW_ROW_MAX) {
        Fail(path, "the grid has " + std::to_string(rows.size()) +
                       " rows; a sheet holds at most " + std::to_string(LXW_ROW_MAX));
    }
    if (columns > LXW_COL_MAX) {
        Fail(path, "the grid has " + std::to_string(columns) + " columns; a sheet holds at most " +
                       std::to_string(LXW_COL_MAX));
    }

    std::vector<std::size_t> longest(columns, 0);
    std::vector<bool> numberColumn(columns);
    for (std::size_t column = 0; column < columns; ++column) {
        numberColumn[column] = IsNumberColumnType(grid.DataType(column));
    }
    for (const ExportRow& row : rows) {
        for (std::size_t column = 0; column < columns; ++column) {
            longest[column] = std::max(longest[column], CharacterCount(row[column]));
        }
    }

    AtomicOutputFile file(path);
    file.CloseForExternalWriter();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    WorkbookGuard guard{workbook_new_opt(file.TemporaryPath().c_str(), &options)};
    if (guard.workbook == nullptr) Fail(path, "the workbook could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(guard.workbook, nullptr);
    if (sheet == nullptr) Fail(path, "the sheet could not be created");

    for (std::size_t column = 0; column < columns; ++column) {
        const auto c = static_cast<lxw_col_t>(column);
        worksheet_set_column(sheet, c, c, FittedColumnWidth(longest[column]), nullptr);
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto r = static_cast<lxw_row_t>(row);
        for (std::size_t column = 0; column < columns; ++column) {
            const std::string& cell = rows[row][column];
            if (cell.empty()) continue;
            const auto c = static_cast<lxw_col_t>(column);
            lxw_error error = LXW_NO_ERROR;
            std::optional<double> number;
            if (row != 0 && numberColumn[column]) number = ParseNumber(cell);
            if (number) {
                error = worksheet_write_number(sheet, r, c, *number, nullptr);
            } else {
                error = worksheet_write_string(sheet, r, c, cell.c_str(), nullptr);
            }
            if (error != LXW_NO_ERROR) {
                Fail(path, "cell " + CellName(row, column) + ": " + lxw_strerror(error));
            }
        }
    }
    lxw_workbook* workbook = guard.workbook;
    guard.workbook = nullptr;
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
        Fail(path, lxw_strerror(error));
    }
    file.Commit();
}

}  // namespace tessaly
