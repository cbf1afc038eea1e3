// The other-charge item (ItemOtherCharge): freight, fees and other charges,
// the one kind whose single price may be a percentage. It has no
// unit-of-measure set; its client switches its record's form through
// SetHasSalesAndPurchase (which makes a stored item Dirty and starts an
// empty record); its modify needs qbXML 3.0 and names the sales tax code by
// its ListID first, in every edition.
#pragma once

#include <span>
#include <string>

#include "library/items/SalesPurchaseItem.h"

namespace quadrel {

class ItemOtherCharge final : public SalesPurchaseItem<ItemOtherCharge> {
public:
    static constexpr std::int32_t kItemType = qbItemOtherCharge;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.modify_from = 3};
    static std::span<const Field<ItemOtherCharge>> Fields();
    static std::span<const RefCheck<ItemOtherCharge>> RefChecks();

    // A fresh, empty record of the form `both`.
    void SetHasSalesAndPurchase(bool both) {
        Change(&ItemOtherCharge::has_sales_and_purchase_, has_sales_and_purchase_);
        SwitchSubRecord(both);
    }
};

}  // namespace quadrel
