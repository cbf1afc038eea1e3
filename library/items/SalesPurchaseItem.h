// What the service, non-inventory and other-charge items share: a sales
// tax code (on the non-US editions a tax code for sale and one for
// purchase), a unit-of-measure set (not the other charge) and one of the two
// sales and purchase records, which holds the item's prices, descriptions
// and accounts.
//
// The record's form is the item's HasSalesAndPurchase; a switch of form
// starts an empty record. The item reads Dirty while its record was changed,
// validates it with itself (the record's errors join the item's), and writes
// it inside its own bodies: the add form in the add and Ret bodies, the
// modify form in a modify.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/items/ItemBase.h"
#include "library/items/SalesAndPurchase.h"

namespace quadrel {

template <class Derived>
class SalesPurchaseItem : public ItemObject<Derived> {
public:
    std::string SalesTaxCode() const override { return sales_tax_code_->FullName(); }
    void SetSalesTaxCode(std::string name) { this->ChangeRef(&SalesPurchaseItem::sales_tax_code_, std::move(name)); }
    // Non-US editions only (0x80040408 on a US session).
    std::string TaxCodeForSale() const override { return tax_code_for_sale_->FullName(); }
    void SetTaxCodeForSale(std::string name) {
        RequireNonUS(true);
        this->ChangeRef(&SalesPurchaseItem::tax_code_for_sale_, std::move(name));
    }
    std::string TaxCodeForPurchase() const override { return tax_code_for_purchase_->FullName(); }
    void SetTaxCodeForPurchase(std::string name) {
        RequireNonUS(true);
        this->ChangeRef(&SalesPurchaseItem::tax_code_for_purchase_, std::move(name));
    }
    void SetIsActive(bool active) override { this->Change(&SalesPurchaseItem::is_active_, active); }

    bool HasSalesAndPurchase() const override { return has_sales_and_purchase_; }
    // The record of the item's form; the other is null.
    std::shared_ptr<itemSalesOrPurchase> SalesOrPurchase() const { return sales_or_purchase_; }
    std::shared_ptr<itemSalesAndPurchase> SalesAndPurchase() const { return sales_and_purchase_; }

    // --- yxItem ---------------------------------------------------------------------------
    std::string SalesDescription() const override {
        return has_sales_and_purchase_ ? sales_and_purchase_->SalesDescription() : sales_or_purchase_->Description();
    }
    std::string PurchaseDescription() const override {
        return has_sales_and_purchase_ ? sales_and_purchase_->PurchaseDescription()
                                       : sales_or_purchase_->Description();
    }
    bool SalesCostIsPercent() const override { return !has_sales_and_purchase_ && sales_or_purchase_->AmountIsPercent(); }
    bool PurchaseCostIsPercent() const override { return SalesCostIsPercent(); }
    double SalesCost() const override {
        return has_sales_and_purchase_ ? sales_and_purchase_->SalesPrice() : sales_or_purchase_->Amount();
    }
    double PurchaseCost() const override {
        return has_sales_and_purchase_ ? sales_and_purchase_->PurchaseCost() : sales_or_purchase_->Amount();
    }
    // True when the single record's account is an expense or other expense
    // account (found through the master account list).
    bool ContainsExpenseAccount() const override {
        if (has_sales_and_purchase_) return false;
        auto ref = yxListObjectRef::Make(ywListAccounts);
        RenameRef(*ref, sales_or_purchase_->Account());
        const auto account = std::dynamic_pointer_cast<yxAccountKind>(ref->Object());
        if (!account) return false;
        return account->AccountType() == ywAccountTypeExpense || account->AccountType() == ywAccountTypeOtherExpense;
    }

protected:
    friend class Items;

    // A fresh, empty record of the form `both`, whatever the form was (the
    // item collection's switch; it leaves the state alone).
    void SwitchSubRecord(bool both) {
        if (both) {
            sales_or_purchase_.reset();
            sales_and_purchase_ = std::make_shared<itemSalesAndPurchase>();
        } else {
            sales_and_purchase_.reset();
            sales_or_purchase_ = std::make_shared<itemSalesOrPurchase>();
        }
        has_sales_and_purchase_ = both;
    }

    SalesPurchaseItem()
        : sales_tax_code_(yxListObjectRef::Make(ywListSalesTaxCodes)),
          tax_code_for_sale_(yxListObjectRef::Make(ywListTaxCodes)),
          tax_code_for_purchase_(yxListObjectRef::Make(ywListTaxCodes)),
          unit_of_measure_set_(yxListObjectRef::Make(0)),
          sales_or_purchase_(std::make_shared<itemSalesOrPurchase>()) {}

    const std::string& UnitOfMeasureSetRef() const { return unit_of_measure_set_->FullName(); }
    void SetUnitOfMeasureSetRef(std::string name) {
        this->ChangeRef(&SalesPurchaseItem::unit_of_measure_set_, std::move(name));
    }

    bool SubRecordChanged() const override {
        return (has_sales_and_purchase_ ? sales_and_purchase_->ObjectState() : sales_or_purchase_->ObjectState()) ==
               ywObjectStateDirty;
    }
    // The reference checks, then the record's own; its errors join the item's.
    void ValidateFields() override {
        ItemObject<Derived>::ValidateFields();
        std::shared_ptr<yxErrors> record_errors;
        if (has_sales_and_purchase_) {
            sales_and_purchase_->Validate();
            record_errors = sales_and_purchase_->Errors();
        } else {
            sales_or_purchase_->ValidateRecord();
            record_errors = sales_or_purchase_->Errors();
        }
        const auto errors = this->Errors();
        for (const auto& e : *record_errors) errors->Add(e->Number(), e->Field(), e->Description());
    }

    // The record's rows: "SalesOrPurchase" writes the record of the item's
    // form in every body (the modify form in a modify); both elements read
    // theirs into a fresh record.
    struct Record {
        static void ReadOne(Derived& item, platform::XmlNode child) {
            item.SwitchSubRecord(false);
            item.sales_or_purchase_->ParseRet(child);
        }
        static void ReadBoth(Derived& item, platform::XmlNode child) {
            item.SwitchSubRecord(true);
            item.sales_and_purchase_->ParseRet(child);
        }
        template <class R>
        static void WriteForm(const R& record, xmlBldr& builder, Body body) {
            if (body == kMod) {
                record.WriteModBody(builder);
            } else {
                record.WriteAddBody(builder);
            }
        }
        static void Write(const Derived& item, xmlBldr& builder, std::string_view, Body body) {
            if (item.has_sales_and_purchase_) {
                WriteForm(*item.sales_and_purchase_, builder, body);
            } else {
                WriteForm(*item.sales_or_purchase_, builder, body);
            }
        }
        static void WriteNothing(const Derived&, xmlBldr&, std::string_view, Body) {}
        // A re-read of a record with neither element: a fresh record, as
        // on a new item.
        static void Clear(Derived& item) { item.SwitchSubRecord(false); }
        static constexpr FieldCodec<Derived> kOne{&ReadOne, &Write, &Clear};
        static constexpr FieldCodec<Derived> kBoth{&ReadBoth, &WriteNothing};
    };
    static constexpr Field<Derived> SubRecordRow() {
        return {.element = "SalesOrPurchase", .slot = &Record::kOne, .bodies = kParse | kAdd | kMod | kRet};
    }
    static constexpr Field<Derived> SubRecordBothRow() {
        return {.element = "SalesAndPurchase", .slot = &Record::kBoth, .bodies = kParse};
    }

    std::shared_ptr<yxListObjectRef> sales_tax_code_;
    std::shared_ptr<yxListObjectRef> tax_code_for_sale_;
    std::shared_ptr<yxListObjectRef> tax_code_for_purchase_;
    std::shared_ptr<yxListObjectRef> unit_of_measure_set_;
    bool has_sales_and_purchase_ = false;
    std::shared_ptr<itemSalesOrPurchase> sales_or_purchase_;
    std::shared_ptr<itemSalesAndPurchase> sales_and_purchase_;
};

}  // namespace quadrel
