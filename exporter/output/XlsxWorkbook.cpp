// Writing the workbook with libxlsxwriter.
#include "exporter/output/XlsxWorkbook.h"

#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <string>
#include <string_view>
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
std::size_t CharacterCount(std::string_view text) noexcept {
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

bool IsHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True when `text` holds the workbook format's escape of a character,
// "_x" + four hex digits + "_", at `at`.
bool EscapeAt(std::string_view text, std::size_t at) noexcept {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return false;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!IsHexDigit(text[i])) return false;
    }
    return true;
}

// A text cell as the workbook must hold it to read back as written: a
// reader (Excel, LibreOffice) takes "_xHHHH_" in a cell for the character
// HHHH, so the underscore that opens such a run is itself written escaped,
// "_x005F_" ("_x0041_" is stored "_x005F_x0041_"). Every run is escaped,
// overlapping ones included ("_x0041_x0042_"), so that none can form
// again. The library escapes the control characters it writes itself.
std::string WorkbookText(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string stored;
    stored.reserve(text.size() + 7);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (EscapeAt(text, at)) {
            stored += "_x005F";
        }
        stored += text[at];
    }
    return stored;
}

// The C number form on this thread while it lives. The library writes
// numbers with the C library's printf, which follows the process locale
// (set from the environment by the windowed program): under a locale with a
// decimal comma every number cell would read "12345,678".
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread()
        : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))),
          previous_(c_ != static_cast<locale_t>(nullptr) ? uselocale(c_) : static_cast<locale_t>(nullptr)) {}
    ~CNumbersOnThisThread() {
        if (c_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

    // False when the C form could not be set up.
    explicit operator bool() const noexcept { return c_ != static_cast<locale_t>(nullptr); }

private:
    locale_t c_;
    locale_t previous_;
};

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
        std::size_t column = 0;
        row.ForEachCell([&longest, &column](std::string_view cell) {
            longest[column] = std::max(longest[column], CharacterCount(cell));
            ++column;
        });
    }

    const CNumbersOnThisThread numbers;
    if (!numbers) Fail(path, "the C number form could not be set up");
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
        std::size_t column = 0;
        rows[row].ForEachCell([&](std::string_view cell) {
            const std::size_t at = column++;
            if (cell.empty()) return;
            const auto c = static_cast<lxw_col_t>(at);
            lxw_error error = LXW_NO_ERROR;
            std::optional<double> number;
            if (row != 0 && numberColumn[at]) number = ParseNumber(cell);
            if (number) {
                error = worksheet_write_number(sheet, r, c, *number, nullptr);
            } else {
                error = worksheet_write_string(sheet, r, c, WorkbookText(cell).c_str(), nullptr);
            }
            if (error != LXW_NO_ERROR) {
                Fail(path, "cell " + CellName(row, at) + ": " + lxw_strerror(error));
            }
        });
    }
    lxw_workbook* workbook = guard.workbook;
    guard.workbook = nullptr;
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
        Fail(path, lxw_strerror(error));
    }
    file.Commit();
}

}  // namespace tessaly
