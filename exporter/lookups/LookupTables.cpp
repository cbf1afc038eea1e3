// Rows and the name index of the lookup tables.
#include "exporter/lookups/LookupTables.h"

#include "platform/error/Error.h"

namespace tessaly {
namespace {
// Keeps lookup rows in load order and finds them through a hash index from name to row number, so
// Find never scans the rows. AddRow fills both together until an empty name stops the indexing. A
// miss returns this shared empty string, which lets the lookups return references.
const std::string kEmpty;
}

void LookupTable::Clear() {
    // The index keys are views into the names in rows_, so they go before the text they point at.
    index_.clear();
    rows_.clear();
    ended_ = false;
}

void LookupTable::AddRow(std::vector<std::string> cells) {
    if (rows_.size() >= kMaxRows) {
        throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "LookupTable",
                             "Subscript out of range: the table holds at most " +
                                 std::to_string(kMaxRows) + " rows");
    }
    // Every row gets exactly columns_ cells, which lets Find check the column against columns_
    // alone.
    cells.resize(columns_);
    rows_.push_back(std::move(cells));
    const std::string& name = rows_.back()[0];
    // Rows after the end are still stored and count toward kMaxRows.
    if (ended_) return;
    if (name.empty()) {
        ended_ = true;
        return;
    }
    index_.emplace(name, rows_.size() - 1);  // the first row of a name stays
}

const std::string& LookupTable::Find(std::string_view name, std::size_t column) const {
    if (name.empty() || column >= columns_) return kEmpty;
    const auto found = index_.find(name);
    return found == index_.end() ? kEmpty : rows_[found->second][column];
}

void PayrollItemCache::Add(std::string name, std::string expenseAccount, std::string liabilityAccount) {
    if (name.empty()) return;
    // try_emplace leaves an existing item untouched.
    items_.try_emplace(std::move(name), Accounts{std::move(expenseAccount), std::move(liabilityAccount)});
}

const std::string& PayrollItemCache::Account(std::string_view name, Kind kind) const {
    const auto found = items_.find(std::string(name));
    if (found == items_.end()) return kEmpty;
    return kind == kExpense ? found->second.expense : found->second.liability;
}

void LookupSource::LoadPayrollItems(PayrollItemCache& table) {
    table.Clear();
    throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "Tessaly",
                         "The payroll items cannot be loaded from this source");
}

}  // namespace tessaly
