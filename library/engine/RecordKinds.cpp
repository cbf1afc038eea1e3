// The table of declared record kinds.
#include "library/engine/RecordKinds.h"

#include <mutex>

namespace quadrel {
namespace {

// Holds the declared kinds in a function-local static, built on first use, because declarations
// run while other static objects are still being initialized. One mutex guards adding and reading.
struct KindTable {
    std::mutex mutex;
    std::vector<RecordKind> kinds;
};

KindTable& Table() {
    static KindTable table;
    return table;
}

}  // namespace

namespace detail {

bool DeclareRecordKind(RecordKind kind) {
    KindTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const RecordKind& held : table.kinds) {
        if (held.kind == kind.kind) return true;
    }
    table.kinds.push_back(std::move(kind));
    return true;
}

}  // namespace detail

std::vector<RecordKind> DeclaredRecordKinds() {
    KindTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The copy is made under the lock, so callers can walk it freely.
    return table.kinds;
}

}  // namespace quadrel
