// The library's way to the internal members of the items and their group
// lines that the item list's factories and the field tables' rows reach.
// Not installed.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "library/items/ItemBase.h"
#include "library/items/ItemGroupLines.h"

namespace quadrel {

class ItemAccess {
public:
    static void SetSublevel(ItemBase& i, std::int16_t sublevel) noexcept { i.SetSublevel(sublevel); }
    static void StoreQuantity(itemGroupLine& l, double quantity) noexcept { l.StoreQuantity(quantity); }
    static long AppendLine(itemGroupLines& l, itemGroupLines::Line line) { return l.AppendLine(std::move(line)); }
};

}  // namespace quadrel
