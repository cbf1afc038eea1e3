// The fixed-asset item (ItemFixedAsset): a long-lived asset of the business
// with how it was acquired, its purchase, its asset account, its sale, its
// location, numbers, warranty and notes, its cost basis and its year-end
// depreciation and book value. It is flat (no parent, no children). Every
// field change makes a stored asset Dirty (the active flag and the account
// from qbXML 2.0, 0x800403ED below); the library writes no record of it.
// Validate needs a name, an asset account, a purchase date and a purchase
// description. Most fields are sent from qbXML 3.0, where the kind begins.
#pragma once

#include <span>
#include <string>

#include "library/items/ItemBase.h"

namespace quadrel {

class ItemFixedAsset final : public ItemObject<ItemFixedAsset> {
public:
    static constexpr std::int32_t kItemType = qbItemFixedAsset;
    static constexpr ListDescriptor kDescriptor = ItemDescriptor(kItemType);
    static constexpr ItemTraits kTraits{.keeps_children = false};
    static std::span<const Field<ItemFixedAsset>> Fields();
    static std::span<const RefCheck<ItemFixedAsset>> RefChecks();

    ItemFixedAsset();

    // The library's record of the asset is empty.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

    void SetIsActive(bool active) override { Change(&ItemFixedAsset::is_active_, active); }
    const std::string& AssetAccount() const { return asset_account_->FullName(); }
    void SetAssetAccount(std::string name) { ChangeRef(&ItemFixedAsset::asset_account_, std::move(name)); }

#define QUADREL_FIXED_ASSET_FIELD(Type, Name, member)                       \
    const Type& Name() const noexcept { return member; }                   \
    void Set##Name(Type value) { Change(&ItemFixedAsset::member, std::move(value)); }
    QUADREL_FIXED_ASSET_FIELD(bool, AcquiredAsNew, acquired_as_new_)
    QUADREL_FIXED_ASSET_FIELD(std::string, PurchaseDesc, purchase_desc_)
    QUADREL_FIXED_ASSET_FIELD(OleDate, PurchaseDate, purchase_date_)
    QUADREL_FIXED_ASSET_FIELD(std::string, VendorOrPayeeName, vendor_or_payee_name_)
    QUADREL_FIXED_ASSET_FIELD(std::string, SalesDesc, sales_desc_)
    QUADREL_FIXED_ASSET_FIELD(OleDate, SalesDate, sales_date_)
    QUADREL_FIXED_ASSET_FIELD(double, SalesPrice, sales_price_)
    QUADREL_FIXED_ASSET_FIELD(double, SalesExpense, sales_expense_)
    QUADREL_FIXED_ASSET_FIELD(std::string, AssetDesc, asset_desc_)
    QUADREL_FIXED_ASSET_FIELD(std::string, Location, location_)
    QUADREL_FIXED_ASSET_FIELD(std::string, PONumber, po_number_)
    QUADREL_FIXED_ASSET_FIELD(std::string, SerialNumber, serial_number_)
    QUADREL_FIXED_ASSET_FIELD(OleDate, WarrantyExpDate, warranty_exp_date_)
    QUADREL_FIXED_ASSET_FIELD(std::string, Notes, notes_)
    QUADREL_FIXED_ASSET_FIELD(std::string, AssetNumber, asset_number_)
    QUADREL_FIXED_ASSET_FIELD(double, CostBasis, cost_basis_)
    QUADREL_FIXED_ASSET_FIELD(Amount, YearEndAccumulatedDepreciation, year_end_accumulated_depreciation_)
    QUADREL_FIXED_ASSET_FIELD(Amount, YearEndBookValue, year_end_book_value_)
#undef QUADREL_FIXED_ASSET_FIELD
    double PurchaseCost() const override { return purchase_cost_; }
    void SetPurchaseCost(double cost) { Change(&ItemFixedAsset::purchase_cost_, cost); }

    // --- yxItem -------------------------------------------------------------------------
    std::string SalesDescription() const override { return sales_desc_; }
    std::string PurchaseDescription() const override { return purchase_desc_; }
    double SalesCost() const override { return sales_price_; }
    bool HasSalesAndPurchase() const override { return true; }

protected:
    void ValidateFields() override;

private:
    friend struct FixedAssetRows;

    std::shared_ptr<yxListObjectRef> asset_account_;
    bool acquired_as_new_ = false;
    std::string purchase_desc_;
    OleDate purchase_date_;
    double purchase_cost_ = 0;
    std::string vendor_or_payee_name_;
    std::string sales_desc_;
    OleDate sales_date_;
    double sales_price_ = 0;
    double sales_expense_ = 0;
    std::string asset_desc_;
    std::string location_;
    std::string po_number_;
    std::string serial_number_;
    OleDate warranty_exp_date_;
    std::string notes_;
    std::string asset_number_;
    double cost_basis_ = 0;
    Amount year_end_accumulated_depreciation_;
    Amount year_end_book_value_;
};

}  // namespace quadrel
