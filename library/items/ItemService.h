// The service item (ItemService): labour and services a company sells or
// buys, with one sales and purchase record, a sales tax code (or, outside
// the US edition, tax codes for sale and purchase) and a unit-of-measure
// set. It nests under other service items. Where it departs from the
// template of its family: its modify needs qbXML 2.0.
#pragma once

#include <span>
#include <string>

#include "library/items/SalesPurchaseItem.h"

namespace quadrel {

class ItemService final : public SalesPurchaseItem<ItemService> {
public:
    static constexpr std::int32_t kItemType = qbItemService;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.modify_from = 2};
    static std::span<const Field<ItemService>> Fields();
    static std::span<const RefCheck<ItemService>> RefChecks();

    using SalesPurchaseItem::SetUnitOfMeasureSetRef;
    using SalesPurchaseItem::UnitOfMeasureSetRef;
};

}  // namespace quadrel
