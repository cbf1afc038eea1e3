// The sales-tax item (ItemSalesTax): a named tax rate in percent, payable
// to a tax vendor. Sales transactions compute their tax through yxItemTax;
// a sales-tax group sums the rates of its member items. The rate, its
// description and its vendor change a stored item from qbXML 3.0 (refused
// below), and its modify needs 3.0. The rate is sent as it is held (8.375
// stays 8.375).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/items/ItemBase.h"

namespace quadrel {

// Tax arithmetic on fixed-point amounts, exact but for the roundings named
// (each to four decimals, a tie to the even ten-thousandth).
// The product of two amounts, rounded once.
Amount MultiplyAmounts(Amount a, Amount b);
// A hundredth of an amount (a percentage's share), rounded once.
Amount HundredthOf(Amount amount);
// The tax on `amount` at `rate` percent, rounded once at the end.
Amount TaxAtRate(Amount amount, Amount rate);

class ItemSalesTax final : public ItemObject<ItemSalesTax>, public yxItemTax {
public:
    static constexpr std::int32_t kItemType = qbItemSalesTax;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.supports_children = false, .saves_public_fields = false, .modify_from = 3};
    static std::span<const Field<ItemSalesTax>> Fields();
    static std::span<const RefCheck<ItemSalesTax>> RefChecks();

    ItemSalesTax();

    std::string Description() const override { return description_; }
    void SetDescription(std::string text) { Change(&ItemSalesTax::description_, std::move(text)); }
    // The rate in percent (8.25 is 8.25 %).
    Amount TaxRate() const override { return tax_rate_; }
    void SetTaxRate(Amount rate) { Change(&ItemSalesTax::tax_rate_, rate); }
    const std::string& Vendor() const { return vendor_->FullName(); }
    void SetVendor(std::string name) { ChangeRef(&ItemSalesTax::vendor_, std::move(name)); }

    // --- yxItemTax ----------------------------------------------------------------------
    bool IsGroup() const override { return false; }
    // The amount's tax at the rate, to four decimals (not to cents):
    // 19.99 at 8.25 gives 1.6492.
    Amount CalculateTax(Amount amount) override;
    // True when `tax_code` is the item's Name, letter case counting.
    bool ContainsTax(std::string_view tax_code) override { return tax_code == name_; }

    // --- yxItem -------------------------------------------------------------------------
    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }
    double SalesCost() const override { return tax_rate_.ToDouble(); }
    bool SalesCostIsPercent() const override { return true; }

private:
    std::string description_;
    Amount tax_rate_;
    std::shared_ptr<yxListObjectRef> vendor_;
};

}  // namespace quadrel
