// Rows and the name index of the lookup tables.
#include "exporter/app/LookupTables.h"

#include "platform/error/Error.h"

namespace tessaly {
namespace {
const std::string kEmpty;
}

void LookupTable::Clear() {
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
    cells.resize(columns_);
    rows_.push_back(std::move(cells));
    const std::string& name = rows_.back()[0];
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

}  // namespace tessaly
