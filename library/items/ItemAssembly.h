// The inventory assembly (ItemAssembly, qbXML kind ItemInventoryAssembly):
// an inventory item built from other inventory items. It has the fields of
// its family (StockItem.h) but no reorder point or part number, and adds a
// build point and its components (itemGroupLines of ItemInventoryRef and
// Quantity). A change of the build point or of a component marks a stored
// assembly as its other fields do (from qbXML 2.0); the income account
// changes from qbXML 7.0, the tax codes for sale and purchase from 4.0. Its
// modify needs qbXML 2.0 and sends every component again.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "library/items/ItemGroupLines.h"
#include "library/items/StockItem.h"

namespace quadrel {

class ItemAssembly final : public StockItem<ItemAssembly> {
public:
    static constexpr std::int32_t kItemType = qbItemAssembly;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.modify_from = 2};
    static std::span<const Field<ItemAssembly>> Fields();

    ItemAssembly();
    ~ItemAssembly() override;
    ItemAssembly(const ItemAssembly&) = delete;
    ItemAssembly& operator=(const ItemAssembly&) = delete;

    // The quantity at which to build more, as QuickBooks holds it.
    double BuildPoint() const noexcept { return build_point_; }
    // Whether the item has a build point: QuickBooks answered one, or a
    // caller set one.
    bool HasBuildPoint() const noexcept { return RecordHeld(&ItemAssembly::build_point_) || build_point_ != 0; }
    void SetBuildPoint(Amount point) { Change(&ItemAssembly::build_point_, point.ToDouble()); }
    const std::shared_ptr<itemGroupLines>& Components() const noexcept { return components_; }

protected:
    void ResetForParse() override { components_->ClearLines(); }

private:
    friend struct AssemblyRows;

    double build_point_ = 0;
    std::shared_ptr<itemGroupLines> components_ = std::make_shared<itemGroupLines>();
};

}  // namespace quadrel
