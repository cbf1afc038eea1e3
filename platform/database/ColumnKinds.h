// The column kind of a declared SQL type name, shared by the backends that
// read type names ("VARCHAR(41)", "DECIMAL(15,2)", "DATETIME").
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/database/Database.h"

namespace platform::detail {

struct DeclaredType {
    ColumnKind kind = ColumnKind::Other;
    std::size_t size = 0;
};

// SQLite's affinity rules, with dates, flags and exact numbers told apart.
DeclaredType KindOfDeclaredType(std::string_view type);

}  // namespace platform::detail
