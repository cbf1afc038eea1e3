// The inventory part (ItemInventory): goods a company buys, stocks and
// sells (the fields of its family, StockItem.h), with a manufacturer's part
// number (sent from qbXML 7.0) and a reorder point, which is sent only once
// a client set it (a parse forgets that it was set). Every field changes a
// stored item; the income account from qbXML 7.0, which is where the modify
// body carries it. Its modify needs qbXML 2.0.
#pragma once

#include <span>
#include <string>

#include "library/items/StockItem.h"

namespace quadrel {

class ItemInventory final : public StockItem<ItemInventory> {
public:
    static constexpr std::int32_t kItemType = qbItemInventory;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.modify_from = 2};
    static std::span<const Field<ItemInventory>> Fields();

    const std::string& ManufacturerPartNumber() const noexcept { return manufacturer_part_number_; }
    void SetManufacturerPartNumber(std::string number) {
        Change(&ItemInventory::manufacturer_part_number_, std::move(number));
    }
    double ReOrderPoint() const noexcept { return reorder_point_; }
    // Whether the item has a reorder point: QuickBooks answered one, or a
    // caller set one.
    bool HasReOrderPoint() const noexcept { return reorder_point_set_ || reorder_point_held_; }
    void SetReOrderPoint(double point) {
        Change(&ItemInventory::reorder_point_, point);
        reorder_point_set_ = true;
    }

protected:
    void ResetForParse() override { reorder_point_set_ = reorder_point_held_ = false; }

private:
    friend struct InventoryRows;

    std::string manufacturer_part_number_;
    double reorder_point_ = 0;
    bool reorder_point_set_ = false;
    bool reorder_point_held_ = false;
};

}  // namespace quadrel
