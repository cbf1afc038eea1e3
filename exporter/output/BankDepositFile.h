// The bank deposit file of the export type "Deposit ABA".
//
// One line per data row (no title row): the cells of every column joined by
// the separator ("," for the CSV format, TAB for Tab), unquoted, each line
// ended by CR LF, and one more CR LF at the end. With the layout of
// "Deposit ABA" the fields are the routing number, the account number, the
// amount and the receiver's name. The format has no quoting, so a cell
// holding the separator, a CR or a LF would shift the fields the bank reads:
// such a cell stops the export with a message naming its row and field.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "exporter/grid/ExportGrid.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

// The first cell the file cannot carry, with the message that names it.
struct BankDepositProblem {
    std::size_t row = 0;
    std::size_t column = 0;
    std::string message;
};
std::optional<BankDepositProblem> FindBankDepositProblem(const ExportGrid& grid, char separator);

enum class BankDepositResult {
    Written,
    Refused,  // a cell the file cannot carry; nothing written
    Failed,   // the write failed; the old file stays
};

// `frmMain.WriteABAFile`: checks the cells, then writes the file at `path`,
// replacing any file there. A refusal or a failed write shows one message.
BankDepositResult WriteBankDepositFile(const ExportGrid& grid, const std::filesystem::path& path,
                                       char separator, UserInterface& ui);

}  // namespace tessaly
