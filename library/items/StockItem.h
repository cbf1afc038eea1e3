// What the inventory item and the inventory assembly share: the goods a
// company stocks, with an income, a cost-of-goods-sold and an asset account,
// a preferred vendor, sales and purchase descriptions, a price and a cost,
// the stock figures QuickBooks reports (quantity on hand, average cost,
// quantity on order and on sales orders, total value, inventory date), a
// sales tax code (outside the US edition, tax codes for sale and purchase)
// and a unit-of-measure set. Quantities and prices are kept exactly as
// read. Validate needs the three accounts and checks the tax code and the
// vendor when they are set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/framework/Errors.h"
#include "library/items/ItemBase.h"

namespace quadrel {

template <class Derived>
class StockItem : public ItemObject<Derived> {
public:
    void SetIsActive(bool active) override { this->Change(&StockItem::is_active_, active); }

    std::string SalesTaxCode() const override { return sales_tax_code_->FullName(); }
    void SetSalesTaxCode(std::string name) { this->ChangeRef(&StockItem::sales_tax_code_, std::move(name)); }
    // Non-US editions only (0x80040408 on a US session).
    std::string TaxCodeForSale() const override { return tax_code_for_sale_->FullName(); }
    void SetTaxCodeForSale(std::string name) {
        RequireNonUS(true);
        this->ChangeRef(&StockItem::tax_code_for_sale_, std::move(name));
    }
    std::string TaxCodeForPurchase() const override { return tax_code_for_purchase_->FullName(); }
    void SetTaxCodeForPurchase(std::string name) {
        RequireNonUS(true);
        this->ChangeRef(&StockItem::tax_code_for_purchase_, std::move(name));
    }
    const std::string& IncomeAccount() const { return income_account_->FullName(); }
    void SetIncomeAccount(std::string name) { this->ChangeRef(&StockItem::income_account_, std::move(name)); }
    const std::string& COGSAccount() const { return cogs_account_->FullName(); }
    void SetCOGSAccount(std::string name) { this->ChangeRef(&StockItem::cogs_account_, std::move(name)); }
    const std::string& AssetAccount() const { return asset_account_->FullName(); }
    void SetAssetAccount(std::string name) { this->ChangeRef(&StockItem::asset_account_, std::move(name)); }
    const std::string& Vendor() const { return vendor_->FullName(); }
    void SetVendor(std::string name) { this->ChangeRef(&StockItem::vendor_, std::move(name)); }
    const std::string& UnitOfMeasureSetRef() const { return unit_of_measure_set_->FullName(); }
    void SetUnitOfMeasureSetRef(std::string name) {
        this->ChangeRef(&StockItem::unit_of_measure_set_, std::move(name));
    }

    void SetSalesDescription(std::string text) { this->Change(&StockItem::sales_description_, std::move(text)); }
    double SalesPrice() const noexcept { return sales_price_; }
    void SetSalesPrice(double price) { this->Change(&StockItem::sales_price_, price); }
    void SetPurchaseDescription(std::string text) {
        this->Change(&StockItem::purchase_description_, std::move(text));
    }
    void SetPurchaseCost(double cost) { this->Change(&StockItem::purchase_cost_, cost); }

    double QuantityOnHand() const override { return quantity_on_hand_; }
    double AverageCost() const noexcept { return average_cost_; }
    double QuantityOnOrder() const noexcept { return quantity_on_order_; }
    // qbXML 2.0 and up (0x800403ED below).
    double QuantityOnSalesOrder() const override {
        RequireQbxmlVersion(2);
        return quantity_on_sales_order_;
    }
    Amount TotalValue() const noexcept { return total_value_; }
    OleDate InventoryDate() const noexcept { return inventory_date_; }

    // --- yxItem (also the getters of the fields) --------------------------------------------
    std::string SalesDescription() const override { return sales_description_; }
    std::string PurchaseDescription() const override { return purchase_description_; }
    double SalesCost() const override { return sales_price_; }
    double PurchaseCost() const override { return purchase_cost_; }
    bool HasSalesAndPurchase() const override { return true; }

    static std::span<const RefCheck<Derived>> RefChecks() {
        static constexpr RefCheck<Derived> kChecks[] = {
            {&StockItem::sales_tax_code_, RefRule::ResolveWhenSet, ErrorId::BadSalesTaxCode, "SalesTaxCode"},
            {&StockItem::cogs_account_, RefRule::MustResolve, ErrorId::BadAccount, "COGSAccount"},
            {&StockItem::income_account_, RefRule::MustResolve, ErrorId::BadAccount, "Income"},
            {&StockItem::asset_account_, RefRule::MustResolve, ErrorId::BadAccount, "AssetAccount"},
            ParentCheck<Derived>,
            {&StockItem::vendor_, RefRule::ResolveWhenSet, ErrorId::BadVendor, "Vendor"},
        };
        return kChecks;
    }

protected:
    StockItem()
        : sales_tax_code_(yxListObjectRef::Make(ywListSalesTaxCodes)),
          tax_code_for_sale_(yxListObjectRef::Make(ywListTaxCodes)),
          tax_code_for_purchase_(yxListObjectRef::Make(ywListTaxCodes)),
          income_account_(yxListObjectRef::Make(ywListAccounts)),
          cogs_account_(yxListObjectRef::Make(ywListAccounts)),
          asset_account_(yxListObjectRef::Make(ywListAccounts)),
          vendor_(yxListObjectRef::Make(ywListVendors)),
          unit_of_measure_set_(yxListObjectRef::Make(0)) {}

    std::shared_ptr<yxListObjectRef> sales_tax_code_;
    std::shared_ptr<yxListObjectRef> tax_code_for_sale_;
    std::shared_ptr<yxListObjectRef> tax_code_for_purchase_;
    std::shared_ptr<yxListObjectRef> income_account_;
    std::shared_ptr<yxListObjectRef> cogs_account_;
    std::shared_ptr<yxListObjectRef> asset_account_;
    std::shared_ptr<yxListObjectRef> vendor_;
    std::shared_ptr<yxListObjectRef> unit_of_measure_set_;
    std::string sales_description_;
    double sales_price_ = 0;
    std::string purchase_description_;
    double purchase_cost_ = 0;
    double quantity_on_hand_ = 0;
    double average_cost_ = 0;
    double quantity_on_order_ = 0;
    double quantity_on_sales_order_ = 0;
    Amount total_value_;
    OleDate inventory_date_;
};

}  // namespace quadrel
