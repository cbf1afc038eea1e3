// The non-inventory item (ItemNonInventory): goods a company sells or buys
// without stocking them. It is the service item with a manufacturer's part
// number (sent from qbXML 7.0); its active flag and sales tax code change a
// stored item only from qbXML 2.0 (0x800403ED below), and its modify needs
// 2.0.
#pragma once

#include <span>
#include <string>

#include "library/items/SalesPurchaseItem.h"

namespace quadrel {

class ItemNonInventory final : public SalesPurchaseItem<ItemNonInventory> {
public:
    static constexpr std::int32_t kItemType = qbItemNonInventory;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.modify_from = 2};
    static std::span<const Field<ItemNonInventory>> Fields();
    static std::span<const RefCheck<ItemNonInventory>> RefChecks();

    const std::string& ManufacturerPartNumber() const noexcept { return manufacturer_part_number_; }
    void SetManufacturerPartNumber(std::string number) {
        Change(&ItemNonInventory::manufacturer_part_number_, std::move(number));
    }
    using SalesPurchaseItem::SetUnitOfMeasureSetRef;
    using SalesPurchaseItem::UnitOfMeasureSetRef;

private:
    std::string manufacturer_part_number_;
};

}  // namespace quadrel
