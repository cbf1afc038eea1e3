// Checking and writing the bank deposit file.
#include "exporter/output/BankDepositFile.h"

#include "exporter/output/AtomicOutputFile.h"
#include "exporter/output/TextFiles.h"

namespace tessaly {

std::optional<BankDepositProblem> FindBankDepositProblem(const ExportGrid& grid, char separator) {
    const auto& rows = grid.Rows();
    for (std::size_t row = 1; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const std::string_view cell = rows[row][column];
            const char* what = nullptr;
            if (cell.find(separator) != std::string_view::npos) {
                what = separator == '\t' ? "a tab" : separator == ',' ? "a comma" : "the separator";
            } else if (cell.find_first_of("\r\n") != std::string_view::npos) {
                what = "a line break";
            }
            if (what == nullptr) continue;
            BankDepositProblem problem;
            problem.row = row;
            problem.column = column;
            problem.message = "The bank deposit file cannot be written: the field \"" +
                              std::string(grid.Title(column)) + "\" of row " + std::to_string(row) +
                              " holds " + what +
                              ", which the file has no way to carry. Correct the value and "
                              "export again.";
            return problem;
        }
    }
    return std::nullopt;
}

BankDepositResult WriteBankDepositFile(const ExportGrid& grid, const std::filesystem::path& path,
                                       char separator, UserInterface& ui) {
    if (auto problem = FindBankDepositProblem(grid, separator)) {
        MessageBox box;
        box.text = problem->message;
        box.icon = BoxIcon::Critical;
        ui.Show(std::move(box));
        return BankDepositResult::Refused;
    }
    try {
        AtomicOutputFile file(path);
        std::string line;
        const auto& rows = grid.Rows();
        for (std::size_t row = 1; row < rows.size(); ++row) {
            line.clear();
            bool first = true;
            rows[row].ForEachCell([&](std::string_view cell) {
                if (!first) line += separator;
                first = false;
                line += cell;
            });
            line += "\r\n";
            file.Write(line);
        }
        file.Write("\r\n");
        file.Commit();
        return BankDepositResult::Written;
    } catch (...) {
        ShowWriteFailure(ui);
        return BankDepositResult::Failed;
    }
}

}  // namespace tessaly
