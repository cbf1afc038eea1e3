// The payment item (ItemPayment): a payment received on a sales form, with
// the account the money goes to and the payment method. QuickBooks takes a
// payment item only as an add: a stored one refuses every change
// (0x800403EA) and its modify body is refused. Its add names the deposit
// account by ListID when it has one.
#pragma once

#include <span>
#include <string>

#include "library/items/ItemBase.h"

namespace quadrel {

class ItemPayment final : public ItemObject<ItemPayment> {
public:
    static constexpr std::int32_t kItemType = qbItemPayment;
    static constexpr ListDescriptor kDescriptor =
        ItemDescriptor(kItemType, CommitFamily::AddOnly, "XMLModify not supported");
    static constexpr ItemTraits kTraits{.supports_children = false, .saves_public_fields = false};
    static std::span<const Field<ItemPayment>> Fields();

    ItemPayment();

    std::string Description() const override { return description_; }
    void SetDescription(std::string text) { Change(&ItemPayment::description_, std::move(text)); }
    const std::string& DepositToAccount() const { return deposit_to_account_->FullName(); }
    void SetDepositToAccount(std::string name) { ChangeRef(&ItemPayment::deposit_to_account_, std::move(name)); }
    const std::string& PaymentMethod() const { return payment_method_->FullName(); }
    void SetPaymentMethod(std::string name) { ChangeRef(&ItemPayment::payment_method_, std::move(name)); }

    std::string SalesDescription() const override { return description_; }
    std::string PurchaseDescription() const override { return description_; }

private:
    std::string description_;
    std::shared_ptr<yxListObjectRef> deposit_to_account_;
    std::shared_ptr<yxListObjectRef> payment_method_;
};

}  // namespace quadrel
