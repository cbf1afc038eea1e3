// The price, description and account part of service, non-inventory and
// other-charge items, in its two forms.
//
// itemSalesOrPurchase: the item is only sold or only bought (one
// description, one price or percentage, one account; SalesOrPurchase and
// SalesOrPurchaseMod). itemSalesAndPurchase: it is both (sales description
// and price with the income account, purchase description and cost with
// the expense account, a preferred vendor; SalesAndPurchase and
// SalesAndPurchaseMod). An item holds one of them. Each record keeps its
// own state and errors: a change to a stored record makes it Dirty, and so
// its item; the accounts are fixed once the item exists. Each record is a
// field table like the list classes; its item parses and writes it inside
// its own bodies and copies its errors in Validate.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// The part both records share: state, errors, the caller's value, and the
// setter's store by the record's field table.
template <class Derived>
class ItemSubRecord {
public:
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors() const { return errors_; }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

private:
    template <class>
    friend class SalesPurchaseItem;
    // Reads the record's aggregate; the record ends Clean.
    void ParseRet(platform::XmlNode node) {
        held_.ReleaseAll();
        ParseFields(self(), Derived::Fields(), Index(), node, Derived::kClassName, &held_);
        state_ = ywObjectStateClean;
    }
    // The aggregate of the add form (add and Ret bodies of the item) or of
    // the modify form.
    void WriteAddBody(xmlBldr& builder) const { WriteAggregate(builder, kAdd, Derived::kAddElement); }
    void WriteModBody(xmlBldr& builder) const { WriteAggregate(builder, kMod, Derived::kModElement); }
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }

protected:
    ItemSubRecord() = default;

    void Guard(const FieldGuard& guard) { ApplyFieldGuard(guard, state_, Derived::kClassName); }
    template <class V>
    void Change(V Derived::*member, V value) {
        Guard(SetterGuardOf(Derived::Fields(), member));
        self().*member = std::move(value);
    }
    void ChangeRef(std::shared_ptr<yxListObjectRef> Derived::*member, std::string full_name) {
        Guard(SetterGuardOf(Derived::Fields(), member));
        RenameRef(*(self().*member), std::move(full_name));
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    void WriteAggregate(xmlBldr& builder, Body body, std::string_view element) const;
    static const FieldIndex& Index() {
        static const FieldIndex index(Derived::Fields());
        return index;
    }

    // What the record read held, so that a modify clears what a caller
    // cleared of it (a preferred vendor).
    HeldRows held_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
    UserDataValue user_data_;
};

class itemSalesOrPurchase final : public ItemSubRecord<itemSalesOrPurchase> {
public:
    static constexpr std::string_view kClassName = "itemSalesOrPurchase";
    static constexpr std::string_view kAddElement = "SalesOrPurchase";
    static constexpr std::string_view kModElement = "SalesOrPurchaseMod";
    static std::span<const Field<itemSalesOrPurchase>> Fields();

    itemSalesOrPurchase();

    // Only while New (0x800403EA); not part of a modify.
    const std::string& Account() const { return account_->FullName(); }
    void SetAccount(std::string full_name) { ChangeRef(&itemSalesOrPurchase::account_, std::move(full_name)); }
    // The others make a stored record Dirty.
    const std::string& Description() const noexcept { return description_; }
    void SetDescription(std::string text) { Change(&itemSalesOrPurchase::description_, std::move(text)); }
    double Amount() const noexcept { return amount_; }
    void SetAmount(double amount) { Change(&itemSalesOrPurchase::amount_, amount); }
    bool AmountIsPercent() const noexcept { return amount_is_percent_; }
    void SetAmountIsPercent(bool percent) { Change(&itemSalesOrPurchase::amount_is_percent_, percent); }

    const std::shared_ptr<yxListObjectRef>& AccountRef() const noexcept { return account_; }
    // Clears the errors; a Clean record passes; the account must exist
    // (0x800403F6 "Account").
    bool ValidateRecord();

private:
    friend struct SalesOrPurchaseRows;

    std::shared_ptr<yxListObjectRef> account_;
    std::string description_;
    double amount_ = 0;
    bool amount_is_percent_ = false;
};

class itemSalesAndPurchase final : public ItemSubRecord<itemSalesAndPurchase> {
public:
    static constexpr std::string_view kClassName = "itemSalesAndPurchase";
    static constexpr std::string_view kAddElement = "SalesAndPurchase";
    static constexpr std::string_view kModElement = "SalesAndPurchaseMod";
    static std::span<const Field<itemSalesAndPurchase>> Fields();

    itemSalesAndPurchase();

    // The accounts: only while New (0x800403EA); not part of a modify.
    const std::string& IncomeAccount() const { return income_account_->FullName(); }
    void SetIncomeAccount(std::string name) { ChangeRef(&itemSalesAndPurchase::income_account_, std::move(name)); }
    const std::string& ExpenseAccount() const { return expense_account_->FullName(); }
    void SetExpenseAccount(std::string name) {
        ChangeRef(&itemSalesAndPurchase::expense_account_, std::move(name));
    }
    // The others make a stored record Dirty.
    const std::string& Vendor() const { return vendor_->FullName(); }
    void SetVendor(std::string name) { ChangeRef(&itemSalesAndPurchase::vendor_, std::move(name)); }
    const std::string& SalesDescription() const noexcept { return sales_description_; }
    void SetSalesDescription(std::string text) {
        Change(&itemSalesAndPurchase::sales_description_, std::move(text));
    }
    double SalesPrice() const noexcept { return sales_price_; }
    void SetSalesPrice(double price) { Change(&itemSalesAndPurchase::sales_price_, price); }
    const std::string& PurchaseDescription() const noexcept { return purchase_description_; }
    void SetPurchaseDescription(std::string text) {
        Change(&itemSalesAndPurchase::purchase_description_, std::move(text));
    }
    double PurchaseCost() const noexcept { return purchase_cost_; }
    void SetPurchaseCost(double cost) { Change(&itemSalesAndPurchase::purchase_cost_, cost); }

    // Clears the errors; a Clean record passes; both accounts must exist
    // (0x800403F6 "IncomeAccount", "ExpenseAccount"), a vendor that is set
    // too (0x800403F8 "Vendor").
    bool Validate();

private:
    std::shared_ptr<yxListObjectRef> income_account_;
    std::shared_ptr<yxListObjectRef> expense_account_;
    std::shared_ptr<yxListObjectRef> vendor_;
    std::string sales_description_;
    double sales_price_ = 0;
    std::string purchase_description_;
    double purchase_cost_ = 0;
};

}  // namespace quadrel
