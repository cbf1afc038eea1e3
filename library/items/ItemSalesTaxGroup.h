// The sales-tax group item (ItemSalesTaxGroup): a named set of sales-tax
// items charged together, whose rate is the sum of theirs. Its members are
// itemGroupLines naming the tax items (quantity 1). QuickBooks takes a group
// only as an add: a stored group refuses every change (0x800403EA), its own
// and its lines', and its modify body is refused.
//
// Through yxItemTax (CalculateTax) the group taxes an amount at its summed
// rate with one rounding; its own CalculateTaxByMember sums each member's
// tax, each rounded on its own (both give 7.5000 for 100.00 at 6.0 and 1.5).
// A member that cannot be found, or is no tax item, stops either with
// 0x800403EB.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/items/ItemBase.h"
#include "library/items/ItemGroupLines.h"

namespace quadrel {

class ItemSalesTaxGroup final : public ItemObject<ItemSalesTaxGroup>, public yxItemTax {
public:
    static constexpr std::int32_t kItemType = qbItemSalesTaxGroup;
    static constexpr ListDescriptor kDescriptor =
        ItemDescriptor(kItemType, CommitFamily::AddOnly, "XMLModify not supported");
    static constexpr ItemTraits kTraits{.supports_children = false, .saves_public_fields = false};
    static std::span<const Field<ItemSalesTaxGroup>> Fields();

    ItemSalesTaxGroup();
    ~ItemSalesTaxGroup() override;
    ItemSalesTaxGroup(const ItemSalesTaxGroup&) = delete;
    ItemSalesTaxGroup& operator=(const ItemSalesTaxGroup&) = delete;

    std::string Description() const override { return description_; }
    void SetDescription(std::string text) { Change(&ItemSalesTaxGroup::description_, std::move(text)); }
    const std::shared_ptr<itemGroupLines>& GroupLines() const noexcept { return lines_; }
    // Takes `lines` as the group's members (only while New).
    void SetGroupLines(std::shared_ptr<itemGroupLines> lines);

    // The sum of the members' rates.
    Amount TaxRate() const override;
    // The sum of each member's tax on `amount`, each rounded to four
    // decimals; a member that is not a sales-tax item raises 0x800403EB.
    // The public CalculateTax of the group's own interface, named apart
    // from yxItemTax's, which taxes at the summed rate.
    Amount CalculateTaxByMember(Amount amount);

    // --- yxItemTax ----------------------------------------------------------------------
    bool IsGroup() const override { return true; }
    // `amount` at the summed rate, rounded once.
    Amount CalculateTax(Amount amount) override;
    // True when `tax_code` names a member or the group, letter case counting.
    bool ContainsTax(std::string_view tax_code) override;

    // --- yxItem -------------------------------------------------------------------------
    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }

protected:
    void ValidateFields() override;
    void ResetForParse() override { lines_->ClearLines(); }

private:
    friend struct SalesTaxGroupRows;

    std::string description_;
    std::shared_ptr<itemGroupLines> lines_ = std::make_shared<itemGroupLines>();
};

}  // namespace quadrel
