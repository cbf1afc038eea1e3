// The discount item (ItemDiscount): a fixed amount or a percentage taken
// off a sales form, posted to a discount account, with an optional sales
// tax code. It nests under other discount items. QuickBooks takes a
// discount only as an add: a stored discount refuses every change
// (0x800403EA) and its modify body is refused. A rate of 0 is sent as no
// rate.
#pragma once

#include <span>
#include <string>

#include "library/items/ItemBase.h"

namespace quadrel {

class ItemDiscount final : public ItemObject<ItemDiscount> {
public:
    static constexpr std::int32_t kItemType = qbItemDiscount;
    static constexpr ListDescriptor kDescriptor =
        ItemDescriptor(kItemType, CommitFamily::AddOnly, "Modify not allowed");
    static constexpr ItemTraits kTraits{};
    static std::span<const Field<ItemDiscount>> Fields();
    static std::span<const RefCheck<ItemDiscount>> RefChecks();

    ItemDiscount();

    std::string Description() const override { return description_; }
    void SetDescription(std::string text) { Change(&ItemDiscount::description_, std::move(text)); }
    // The rate: an amount, or a percentage while AmountIsPercent (a new
    // discount's default).
    double Amount() const noexcept { return amount_; }
    void SetAmount(double amount) { Change(&ItemDiscount::amount_, amount); }
    bool AmountIsPercent() const noexcept { return amount_is_percent_; }
    void SetAmountIsPercent(bool percent) { Change(&ItemDiscount::amount_is_percent_, percent); }
    const std::string& Account() const { return account_->FullName(); }
    void SetAccount(std::string name) { ChangeRef(&ItemDiscount::account_, std::move(name)); }
    void SetSalesTaxCode(std::string name) { ChangeRef(&ItemDiscount::sales_tax_code_, std::move(name)); }
    // The tax code of the non-US editions, as read.
    const std::string& TaxCode() const { return tax_code_->FullName(); }

    // --- yxItem -------------------------------------------------------------------------
    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }
    double SalesCost() const override { return amount_; }
    bool SalesCostIsPercent() const override { return amount_is_percent_; }
    std::string SalesTaxCode() const override { return sales_tax_code_->FullName(); }
    // --- yxItemLineDetails ------------------------------------------------------------
    double DiscountAmount() const override { return amount_; }
    bool DiscountIsPercent() const override { return amount_is_percent_; }

private:
    friend struct DiscountRows;

    std::string description_;
    double amount_ = 0;
    bool amount_is_percent_ = true;
    std::shared_ptr<yxListObjectRef> account_;
    std::shared_ptr<yxListObjectRef> sales_tax_code_;
    std::shared_ptr<yxListObjectRef> tax_code_;
};

}  // namespace quadrel
