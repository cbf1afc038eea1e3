// The group item (ItemGroup): a named set of other items with quantities,
// entered on a sales form in one step; the item lines of transactions
// expand it into its members. It sits at the top of the list. Its
// description and its lines change a stored group at any qbXML version, the
// flag that prints the members only while the group is New; its modify
// needs qbXML 3.0 and sends every line again. Validate refuses a quantity on
// a line of a discount item and a line whose item QuickBooks does not know.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "library/items/ItemBase.h"
#include "library/items/ItemGroupLines.h"

namespace quadrel {

class ItemGroup final : public ItemObject<ItemGroup> {
public:
    static constexpr std::int32_t kItemType = qbItemGroup;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.supports_children = false, .modify_from = 3};
    static std::span<const Field<ItemGroup>> Fields();

    ItemGroup();
    ~ItemGroup() override;
    ItemGroup(const ItemGroup&) = delete;
    ItemGroup& operator=(const ItemGroup&) = delete;

    void SetDescription(std::string text) { Change(&ItemGroup::description_, std::move(text)); }
    bool PrintItemsInGroup() const noexcept { return print_items_in_group_; }
    void SetPrintItemsInGroup(bool print) { Change(&ItemGroup::print_items_in_group_, print); }
    const std::shared_ptr<itemGroupLines>& GroupLines() const noexcept { return lines_; }

    // --- yxItem -------------------------------------------------------------------------
    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }
    // True when every member that resolves has both forms (and for no lines).
    bool HasSalesAndPurchase() const override;
    // True when a member that resolves holds an expense account.
    bool ContainsExpenseAccount() const override;
    // --- yxItemLineDetails ------------------------------------------------------------
    std::string Description() const override { return description_; }
    std::vector<ItemGroupComponent> GroupComponents() const override;

protected:
    void ValidateFields() override;
    void ResetForParse() override { lines_->ClearLines(); }

private:
    std::string description_;
    bool print_items_in_group_ = false;
    std::shared_ptr<itemGroupLines> lines_ = std::make_shared<itemGroupLines>();
};

}  // namespace quadrel
