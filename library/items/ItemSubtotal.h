// The subtotal item (ItemSubtotal): a line of a sales form that totals the
// lines above it. It carries a name, an active flag and a description; a
// description changed on a stored subtotal is sent (also an empty one, which
// clears it) from qbXML 3.0, where QuickBooks first takes a subtotal's
// modify. Validate reports a name error with the number 0, filed under the
// key "0".
#pragma once

#include <span>
#include <string>

#include "library/items/ItemBase.h"

namespace quadrel {

class ItemSubtotal final : public ItemObject<ItemSubtotal> {
public:
    static constexpr std::int32_t kItemType = qbItemSubtotal;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.saves_public_fields = false, .modify_from = 3};
    static std::span<const Field<ItemSubtotal>> Fields();

    std::string Description() const override { return description_; }
    void SetDescription(std::string text) { Change(&ItemSubtotal::description_, std::move(text)); }

    // The name rule of its own; no other check.
    bool Validate() override;

    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }

private:
    std::string description_;
};

}  // namespace quadrel
