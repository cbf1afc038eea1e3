// The state every object of the library carries.
//
// New: made by a constructor or a collection's Add, not yet in QuickBooks.
// Clean: filled from a QuickBooks response and unchanged since.
// Dirty: filled from QuickBooks, then changed. A commit sends an add for a
// New object and a modify for a Dirty one.
#pragma once

#include <cstdint>

namespace quadrel {

enum ywEnumObjectState : std::int32_t {
    ywObjectStateNew = 1,
    ywObjectStateClean = 2,
    ywObjectStateDirty = 3,
};

}  // namespace quadrel
