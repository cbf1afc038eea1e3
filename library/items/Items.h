// The item list: one collection (Items, list type 4) of the twelve item
// kinds side by side.
//
// Members are reached through yxItem and turned into their kind's class
// with CastObject. Queries ask for every kind (ItemQueryRq) or for one
// (ItemServiceQueryRq ...), and a load makes each record an object of the
// class its element names (the kind table, ItemKinds.def). The master
// collection, which the company root files under "Item", creates new items
// of every kind (the fifteen factories), commits new and changed members in
// one message set (each in its kind's request), saves their custom fields
// from qbXML 2.0, and renames members without losing them; any instance
// queries, deletes and validates. Item references of the library resolve
// through the master collection.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/items/ItemAssembly.h"
#include "library/items/ItemBase.h"
#include "library/items/ItemDiscount.h"
#include "library/items/ItemFixedAsset.h"
#include "library/items/ItemGroup.h"
#include "library/items/ItemInventory.h"
#include "library/items/ItemNonInventory.h"
#include "library/items/ItemOtherCharge.h"
#include "library/items/ItemPayment.h"
#include "library/items/ItemSalesTax.h"
#include "library/items/ItemSalesTaxGroup.h"
#include "library/items/ItemService.h"
#include "library/items/ItemSubtotal.h"

namespace quadrel {

class Items final : public ListCollectionBase {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Item",
        .class_name = "Item",
        .collection_context = "Item",
        .object_context = "Item",
        .mirror_table = "Items",
        .registry_key = "Item",
        .object_type = kObjectTypeItem,
        .list_type = ywListItems,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = {},
        .list_object_modify_refusal = {},
        .commit_family = CommitFamily::AddAndModify,
        .response_form = CommitResponseForm::UnescapingItemList,
        // The lookups by full name and by ListID go without a request id.
        .queries = {.lookups_with_request_id = false, .owner_ids = kAllQueries},
        .saves_custom_fields = true,
    };

    Items();
    ~Items() override;

    // --- members -------------------------------------------------------------------------
    // A member by 1-based position or by key (its FullName); the store's
    // error when none is held.
    std::shared_ptr<yxItem> Member(long position) const;
    std::shared_ptr<yxItem> Member(std::string_view key) const;
    // The member as its kind's class: K, when it is of K's kind; the item
    // class of any kind 1-12 as ItemBase; none otherwise.
    std::shared_ptr<ItemBase> CastObject(const std::shared_ptr<yxItem>& item) const;
    template <class K>
    std::shared_ptr<K> CastObject(const std::shared_ptr<yxItem>& item) const {
        return item && item->ItemType() == K::kItemType ? std::dynamic_pointer_cast<K>(item) : nullptr;
    }
    // Files an item of another collection here (not in the master:
    // 0x80040401); the Count.
    long AddExisting(std::shared_ptr<yxListObject> item);
    // The names of the company's custom fields assigned to items, read once
    // per collection.
    std::vector<std::string> CustomFieldNames();

    // --- queries --------------------------------------------------------------------------
    // `item_type` 0 asks for every kind, 1-12 for one (0x800403EB "Bad type
    // in GetByType" for any other). Each returns Count; QuickBooks' refusal
    // is filed in Errors; a database path hands the answer to the mirror.
    long GetAll(std::int32_t item_type = 0, long max_returned = 0, std::string_view mdb_path = {});
    long GetActive(std::int32_t item_type = 0, long max_returned = 0, std::string_view mdb_path = {});
    long GetAll(long max_returned, std::string_view mdb_path) override { return GetAll(0, max_returned, mdb_path); }
    long GetActive(long max_returned, std::string_view mdb_path) override {
        return GetActive(0, max_returned, mdb_path);
    }
    // The member held under the name or id, else the item fetched from
    // QuickBooks and added; none when there is no such item.
    std::shared_ptr<yxItem> GetByFullName(std::string_view full_name, std::string_view mdb_path);
    std::shared_ptr<yxItem> GetByListID(std::string_view list_id, std::string_view mdb_path);
    using ListCollectionBase::GetByFullName;
    using ListCollectionBase::GetByListID;
    // The items of several ids; an empty list sends nothing. Returns Count.
    long GetByListIDs(std::span<const std::string> list_ids, std::string_view mdb_path = {});
    long GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned = 0,
                        std::string_view mdb_path = {}, std::int32_t item_type = 0);
    long GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned = 0,
                        std::string_view mdb_path = {}, std::int32_t item_type = 0);
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned = 0, std::string_view mdb_path = {},
                       std::int32_t item_type = 0);

    // --- the factories (master collection only: 0x800403FD) --------------------------------
    // Each makes a New item of its kind, keyed by its FullName (a key held
    // raises the store's error and adds nothing); Commit sends it.
    std::shared_ptr<ItemDiscount> AddDiscount(std::string name = {}, std::string parent = {}, std::string account = {},
                                              std::string description = {}, double amount = 0,
                                              bool amount_is_percent = false, std::string sales_tax_code = {},
                                              bool is_active = true);
    std::shared_ptr<ItemGroup> AddGroup(std::string name = {}, std::string description = {},
                                        bool print_items_in_group = false, bool is_active = true);
    std::shared_ptr<ItemInventory> AddInventory(std::string name = {}, std::string income_account = {},
                                                std::string cogs_account = {}, std::string asset_account = {},
                                                std::string parent = {}, double purchase_cost = 0,
                                                std::string purchase_description = {}, double sales_price = 0,
                                                std::string sales_description = {}, double reorder_point = 0,
                                                std::string sales_tax_code = {}, std::string vendor = {},
                                                std::string manufacturers_part_number = {}, bool is_active = true);
    std::shared_ptr<ItemAssembly> AddAssembly(std::string name = {}, std::string income_account = {},
                                              std::string cogs_account = {}, std::string asset_account = {},
                                              std::string parent = {}, double purchase_cost = 0,
                                              std::string purchase_description = {}, double sales_price = 0,
                                              std::string sales_description = {}, double build_point = 0,
                                              std::string sales_tax_code = {}, std::string vendor = {},
                                              bool is_active = true);
    std::shared_ptr<ItemNonInventory> AddNonInventoryWithSalesOrPurchase(
        std::string name = {}, std::string parent = {}, std::string description = {}, double price = 0,
        std::string account = {}, std::string sales_tax_code = {}, bool is_active = true);
    std::shared_ptr<ItemNonInventory> AddNonInventoryWithSalesAndPurchase(
        std::string name = {}, std::string parent = {}, std::string sales_tax_code = {},
        std::string expense_account = {}, std::string income_account = {}, double purchase_cost = 0,
        std::string purchase_description = {}, double sales_price = 0, std::string sales_description = {},
        std::string vendor = {}, bool is_active = true);
    std::shared_ptr<ItemOtherCharge> AddOtherChargeWithSalesOrPurchase(
        std::string name = {}, std::string parent = {}, std::string description = {}, double amount = 0,
        bool amount_is_percent = false, std::string account = {}, std::string sales_tax_code = {},
        bool is_active = true);
    std::shared_ptr<ItemOtherCharge> AddOtherChargeWithSalesAndPurchase(
        std::string name = {}, std::string parent = {}, std::string sales_tax_code = {},
        std::string expense_account = {}, std::string income_account = {}, double purchase_cost = 0,
        std::string purchase_description = {}, double sales_price = 0, std::string sales_description = {},
        std::string vendor = {}, bool is_active = true);
    std::shared_ptr<ItemService> AddServiceWithSalesOrPurchase(std::string name = {}, std::string parent = {},
                                                               std::string description = {}, double amount = 0,
                                                               std::string account = {},
                                                               std::string sales_tax_code = {},
                                                               bool is_active = true);
    std::shared_ptr<ItemService> AddServiceWithSalesAndPurchase(
        std::string name = {}, std::string parent = {}, std::string sales_tax_code = {},
        std::string expense_account = {}, std::string income_account = {}, double purchase_cost = 0,
        std::string purchase_description = {}, double sales_price = 0, std::string sales_description = {},
        std::string vendor = {}, bool is_active = true);
    std::shared_ptr<ItemPayment> AddPayment(std::string name = {}, std::string description = {},
                                            std::string payment_method = {}, std::string deposit_to_account = {},
                                            bool is_active = true);
    std::shared_ptr<ItemSalesTax> AddSalesTax(std::string name = {}, std::string description = {},
                                              Amount tax_rate = {}, std::string vendor = {}, bool is_active = true);
    std::shared_ptr<ItemSalesTaxGroup> AddSalesTaxGroup(std::string name = {}, std::string description = {},
                                                        bool is_active = true);
    std::shared_ptr<ItemSubtotal> AddSubTotal(std::string name = {}, std::string description = {},
                                              bool is_active = true);
    std::shared_ptr<ItemFixedAsset> AddFixedAsset(
        std::string name = {}, bool acquired_as_new = false, std::string asset_account = {},
        std::string asset_desc = {}, std::string asset_number = {}, double cost_basis = 0, std::string location = {},
        std::string notes = {}, std::string po_number = {}, double purchase_cost = 0, OleDate purchase_date = {},
        std::string purchase_desc = {}, OleDate sales_date = {}, std::string sales_desc = {}, Amount sales_expense = {},
        double sales_price = 0, std::string serial_number = {}, std::string vendor_or_payee_name = {},
        OleDate warranty_exp_date = {}, Amount year_end_accumulated_depreciation = {},
        Amount year_end_book_value = {});

    // The two bodies the six service, non-inventory and other-charge
    // factories share, for a kind of 1, 3 or 4 (any other raises
    // 0x800403EB "Unknown ItemType"). Only an other charge takes a
    // percentage price (0x800403EB "Percent not allowed").
    std::shared_ptr<ItemBase> AddItemWithSalesOrPurchase(std::int32_t item_type, std::string name,
                                                         std::string description, std::string parent,
                                                         std::string sales_tax_code, bool amount_is_percent,
                                                         std::string account, double amount, bool is_active);
    std::shared_ptr<ItemBase> AddItemWithSalesAndPurchase(std::int32_t item_type, std::string name,
                                                          std::string parent, std::string sales_tax_code,
                                                          std::string sales_description, double sales_price,
                                                          std::string income_account,
                                                          std::string purchase_description, double purchase_cost,
                                                          std::string expense_account, std::string vendor,
                                                          bool is_active);

    // --- writing -------------------------------------------------------------------------------
    // Deletes the item of `list_id` and kind `item_type` (1-12, else
    // 0x8004044D) in QuickBooks (0x80040402 when refused) and, with
    // `remove`, the member that stood for it. Returns 0.
    std::int32_t Delete(std::string_view list_id, std::int32_t item_type, bool remove = true);
    // Gives `item` the name `new_name`: false when an item of that name is
    // held or in QuickBooks, or `item` is none. The member stays in the
    // collection under its new FullName; a stored item becomes Dirty.
    bool Rename(const std::shared_ptr<yxItem>& item, std::string new_name);
    using ListCollectionBase::Commit;
    // Commits `member` alone: validated, found by identity, sent.
    std::int32_t Commit(std::shared_ptr<yxListObject> member) { return CommitMembers(&member); }

    // The levels of a parent's FullName: 0 for none, else its parts.
    static std::int16_t SublevelFromParent(std::string_view parent) noexcept;

protected:
    MemberPtr NewMemberObject() const override;
    // The object of the class the record's element names (0x800403EB
    // "Unknown Item" for an element of no kind).
    MemberPtr NewMemberFor(platform::XmlNode record) override;
    std::int32_t AddObject(std::shared_ptr<yxListObject> object) override;

private:
    long QueryByActiveStatus(std::string_view status, std::int32_t item_type, long max_returned,
                             std::string_view mdb_path);
    std::shared_ptr<yxItem> FetchItem(MemberPtr member) const;
    // A new member of class T made by a factory: the master check, then the
    // item itself; `fill` sets its fields, and the item is filed New.
    template <class T, class Fill>
    std::shared_ptr<T> MakeMember(bool clear_errors_first, Fill fill);
    // Gives a new service, non-inventory or other-charge item both
    // sub-records, or only the sales-or-purchase one.
    template <class K>
    static void UseBothSubRecords(K& item, bool both);

    std::vector<std::string> custom_field_names_;
    bool custom_field_names_read_ = false;
};

}  // namespace quadrel
