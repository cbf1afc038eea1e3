// The item list's writing members: the factories, Delete, Rename, and what
// a commit does after its exchange.
#include "library/items/ItemAccess.h"
#include "library/items/Items.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"

namespace quadrel {
namespace {

// Builds new items for the master collection, and deletes or renames existing ones. Nine factories
// hand MakeMember a lambda that sets their fields; the six service, non-inventory and other-charge
// factories go through two shared bodies, which pick the class from a kind number at run time. On
// both paths the error list is cleared, the master check made, the item filled, and only then
// filed under its key, because that key comes from the name and parent the fill sets. Filing can
// raise on a key already held, so linking to the parent comes after it. Rename depends on the same
// keying and takes a member out before its name changes.
constexpr std::string_view kSharedBody = "Items:AddWithSalesOrPurchase";

// The fields every factory sets on a new item of the tree kinds: the name,
// the parent and its level (internal), in that order.
void PlaceInTree(ItemBase& item, std::string name, std::string parent) {
    // Takes both strings by value so that callers can move theirs in; a caller must not read its
    // name or parent again after this call.
    ListObjectAccess::SetName(item, std::move(name));
    // The level has to be read before the next line moves `parent` away; counted afterwards, it
    // could come out as 0 for an item that has a parent.
    const std::int16_t level = Items::SublevelFromParent(parent);
    ListObjectAccess::SetParent(item, std::move(parent));
    ItemAccess::SetSublevel(item, level);
}

// The three kinds of the sales-or-purchase form: a new, empty item of
// `item_type` given to `fill`, which sets its sub-records and values.
template <class Fill>
std::shared_ptr<ItemBase> MakeSalesPurchaseKind(std::int32_t item_type, Fill&& fill) {
    // The generic lambda keeps the concrete class while `fill` runs, so `fill` can call methods
    // that only that class has, and converts to ItemBase on return. `fill` must therefore compile
    // for all three classes, whichever one is asked for.
    const auto made = [&](auto item) -> std::shared_ptr<ItemBase> {
        fill(*item);
        return item;
    };
    // One case runs per call, so `fill` is called at most once. The shared bodies rely on this,
    // because their fills move the captured strings out and a second call would find them spent.
    switch (item_type) {
        case qbItemService: return made(std::make_shared<ItemService>());
        case qbItemNonInventory: return made(std::make_shared<ItemNonInventory>());
        case qbItemOtherCharge: return made(std::make_shared<ItemOtherCharge>());
        // Raised before any item is made or any argument moved. Both shared bodies come through
        // here, so both report the same source name. No return follows the switch, so this path
        // has to end in the raise.
        default: RaiseLibraryError(kSharedBody, "Unknown ItemType");
    }
}

// Expects the item already set to its sales-or-purchase form by UseBothSubRecords. The strings
// arrive by value and are moved on into the item, so each can be used only once here.
template <class K>
void FillSalesOrPurchase(K& item, std::string name, std::string description, std::string parent,
                         std::string sales_tax_code, bool amount_is_percent, std::string account, double amount,
                         bool is_active) {
    item.SetIsActive(is_active);
    PlaceInTree(item, std::move(name), std::move(parent));
    item.SetSalesTaxCode(std::move(sales_tax_code));
    // The values are written through this pointer and nothing is handed back to the item
    // afterwards, so it has to be the item's own sub-record.
    const auto record = item.SalesOrPurchase();
    record->SetAccount(std::move(account));
    record->SetDescription(std::move(description));
    record->SetAmount(amount);
    // Set for every kind, including those that may not have a percentage;
    // AddItemWithSalesOrPurchase refuses that combination once the fill is done and before the
    // item is filed.
    record->SetAmountIsPercent(amount_is_percent);
}

// The counterpart for items that are both bought and sold: cost, expense account and vendor stand
// beside price and income account in one sub-record. UseBothSubRecords must have run with true
// first. There is no percentage flag in this form.
template <class K>
void FillSalesAndPurchase(K& item, std::string name, std::string parent, std::string sales_tax_code,
                          std::string sales_description, double sales_price, std::string income_account,
                          std::string purchase_description, double purchase_cost, std::string expense_account,
                          std::string vendor, bool is_active) {
    item.SetIsActive(is_active);
    PlaceInTree(item, std::move(name), std::move(parent));
    item.SetSalesTaxCode(std::move(sales_tax_code));
    const auto record = item.SalesAndPurchase();
    record->SetExpenseAccount(std::move(expense_account));
    record->SetIncomeAccount(std::move(income_account));
    record->SetPurchaseCost(purchase_cost);
    record->SetPurchaseDescription(std::move(purchase_description));
    record->SetSalesDescription(std::move(sales_description));
    record->SetSalesPrice(sales_price);
    record->SetVendor(std::move(vendor));
}

}  // namespace

// Counts the colons that separate the parts of a full name and adds one for the first part:
// "Parts" gives 1 and "Parts:Metal" gives 2, which is the level of an item placed beneath it.
std::int16_t Items::SublevelFromParent(std::string_view parent) noexcept {
    // Without this test an item with no parent would get level 1, since an empty string has no
    // colon and the sum below would still add one.
    if (parent.empty()) return 0;
    return static_cast<std::int16_t>(1 + std::count(parent.begin(), parent.end(), ':'));
}

// `T` fixes the class at compile time, so `fill` receives the concrete item and the factory needs
// no cast. The item belongs to nobody else until it is filed; if the fill or the filing raises, it
// is simply released.
template <class T, class Fill>
std::shared_ptr<T> Items::MakeMember(bool clear_errors_first, Fill fill) {
    // The flag matters only when the collection is not the master. With true, the earlier errors
    // are already gone when the check raises; with false, the raise comes first and they are still
    // listed. Past the check both ways are the same.
    if (clear_errors_first) Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Item");
    if (!clear_errors_first) Errors()->Clear();
    auto item = std::make_shared<T>();
    // Must run before AddKeyedMember, because the FullName used as the key is made of the name and
    // parent set here. Filed earlier, the item would sit under the key of an unnamed one.
    fill(*item);
    AddKeyedMember(item);
    // Comes after the fill, so whatever state the field setters left behind is replaced by New.
    ListObjectAccess::SetObjectState(*item, ywObjectStateNew);
    // Reached only when the key was accepted, so an item refused as a duplicate is never linked to
    // a parent.
    LinkToParent(*this, *item);
    return item;
}

// --- the factories ----------------------------------------------------------------------------

std::shared_ptr<ItemDiscount> Items::AddDiscount(std::string name, std::string parent, std::string account,
                                                 std::string description, double amount, bool amount_is_percent,
                                                 std::string sales_tax_code, bool is_active) {
    // The one factory that passes false, so a call on a collection that is not the master raises
    // with the earlier errors still in place.
    return MakeMember<ItemDiscount>(false, [&](ItemDiscount& item) {
        PlaceInTree(item, std::move(name), std::move(parent));
        ListObjectAccess::SetIsActive(item, is_active);
        item.SetDescription(std::move(description));
        item.SetAccount(std::move(account));
        item.SetAmount(amount);
        item.SetAmountIsPercent(amount_is_percent);
        item.SetSalesTaxCode(std::move(sales_tax_code));
    });
}

std::shared_ptr<ItemGroup> Items::AddGroup(std::string name, std::string description, bool print_items_in_group,
                                           bool is_active) {
    // Sets only the name, with no parent and no sublevel, so the key comes from the name alone.
    // What the group contains is not an argument and has to be added to the returned item before
    // it is committed.
    return MakeMember<ItemGroup>(true, [&](ItemGroup& item) {
        ListObjectAccess::SetName(item, std::move(name));
        item.SetDescription(std::move(description));
        ListObjectAccess::SetIsActive(item, is_active);
        item.SetPrintItemsInGroup(print_items_in_group);
    });
}

std::shared_ptr<ItemInventory> Items::AddInventory(std::string name, std::string income_account,
                                                   std::string cogs_account, std::string asset_account,
                                                   std::string parent, double purchase_cost,
                                                   std::string purchase_description, double sales_price,
                                                   std::string sales_description, double reorder_point,
                                                   std::string sales_tax_code, std::string vendor,
                                                   std::string manufacturers_part_number, bool is_active) {
    return MakeMember<ItemInventory>(true, [&](ItemInventory& item) {
        item.SetAssetAccount(std::move(asset_account));
        item.SetCOGSAccount(std::move(cogs_account));
        item.SetIncomeAccount(std::move(income_account));
        item.SetIsActive(is_active);
        // May stand among the other setters in any order, since the key is not read until the
        // whole lambda has returned.
        PlaceInTree(item, std::move(name), std::move(parent));
        item.SetPurchaseCost(purchase_cost);
        item.SetPurchaseDescription(std::move(purchase_description));
        // Zero, which is also the default argument, counts as not given: the setter is skipped and
        // the field stays as the new item has it. A reorder point of 5 is set; an explicit 0
        // cannot be told from a missing one.
        if (reorder_point != 0) item.SetReOrderPoint(reorder_point);
        item.SetSalesDescription(std::move(sales_description));
        item.SetSalesPrice(sales_price);
        item.SetSalesTaxCode(std::move(sales_tax_code));
        item.SetVendor(std::move(vendor));
        item.SetManufacturerPartNumber(std::move(manufacturers_part_number));
    });
}

std::shared_ptr<ItemAssembly> Items::AddAssembly(std::string name, std::string income_account,
                                                 std::string cogs_account, std::string asset_account,
                                                 std::string parent, double purchase_cost,
                                                 std::string purchase_description, double sales_price,
                                                 std::string sales_description, double build_point,
                                                 std::string sales_tax_code, std::string vendor, bool is_active) {
    return MakeMember<ItemAssembly>(true, [&](ItemAssembly& item) {
        item.SetAssetAccount(std::move(asset_account));
        item.SetCOGSAccount(std::move(cogs_account));
        item.SetIncomeAccount(std::move(income_account));
        item.SetIsActive(is_active);
        PlaceInTree(item, std::move(name), std::move(parent));
        item.SetPurchaseCost(purchase_cost);
        item.SetPurchaseDescription(std::move(purchase_description));
        // Unlike the reorder point of an inventory item, the build point is always set, even at
        // its default of 0, and is converted because the setter is given an Amount.
        item.SetBuildPoint(Amount::FromDouble(build_point));
        item.SetSalesDescription(std::move(sales_description));
        item.SetSalesPrice(sales_price);
        item.SetSalesTaxCode(std::move(sales_tax_code));
        item.SetVendor(std::move(vendor));
    });
}

// The other charge keeps both sub-records and only marks which one it
// uses; the other two kinds switch.
template <class K>
void Items::UseBothSubRecords(K& item, bool both) {
    // The branch has to be decided at compile time: the one not taken is never instantiated, so
    // each class needs only the method its own branch calls. An ordinary `if` would require both
    // methods of all three classes.
    if constexpr (std::is_same_v<K, ItemOtherCharge>) {
        item.SetHasSalesAndPurchase(both);
    } else {
        item.SwitchSubRecord(both);
    }
}

// Callers name the kind by number and get an ItemBase back; the typed factories below cast it to
// their class. Note the argument order: description comes before parent here, while the typed
// factories take parent first.
std::shared_ptr<ItemBase> Items::AddItemWithSalesOrPurchase(std::int32_t item_type, std::string name,
                                                            std::string description, std::string parent,
                                                            std::string sales_tax_code, bool amount_is_percent,
                                                            std::string account, double amount, bool is_active) {
    Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Item");
    const std::shared_ptr<ItemBase> made = MakeSalesPurchaseKind(item_type, [&](auto& item) {
        // Has to come before the fill, which writes to the sales-or-purchase record; switching
        // afterwards could leave the values in a record the item no longer uses.
        UseBothSubRecords(item, false);
        FillSalesOrPurchase(item, std::move(name), std::move(description), std::move(parent),
                            std::move(sales_tax_code), amount_is_percent, std::move(account), amount, is_active);
    });
    // Checked after the kind, so an unknown kind with a percentage is reported as unknown. By now
    // the item is fully built, but it has not been filed, so the raise drops it and the collection
    // is unchanged.
    if (amount_is_percent && item_type != qbItemOtherCharge) RaiseLibraryError(kSharedBody, "Percent not allowed");
    AddKeyedMember(made);
    LinkToParent(*this, *made);
    return made;
}

// Takes the sales values before the purchase values, whereas the typed factories take purchase
// first. Most of the arguments are strings, so two of them swapped would still compile and end up
// in the wrong field.
std::shared_ptr<ItemBase> Items::AddItemWithSalesAndPurchase(std::int32_t item_type, std::string name,
                                                             std::string parent, std::string sales_tax_code,
                                                             std::string sales_description, double sales_price,
                                                             std::string income_account,
                                                             std::string purchase_description, double purchase_cost,
                                                             std::string expense_account, std::string vendor,
                                                             bool is_active) {
    Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Item");
    const std::shared_ptr<ItemBase> made = MakeSalesPurchaseKind(item_type, [&](auto& item) {
        // Selects the combined form first, so that the SalesAndPurchase record fetched by the fill
        // is the one the item uses.
        UseBothSubRecords(item, true);
        FillSalesAndPurchase(item, std::move(name), std::move(parent), std::move(sales_tax_code),
                             std::move(sales_description), sales_price, std::move(income_account),
                             std::move(purchase_description), purchase_cost, std::move(expense_account),
                             std::move(vendor), is_active);
    });
    ListObjectAccess::SetObjectState(*made, ywObjectStateNew);
    AddKeyedMember(made);
    LinkToParent(*this, *made);
    return made;
}

std::shared_ptr<ItemNonInventory> Items::AddNonInventoryWithSalesOrPurchase(std::string name, std::string parent,
                                                                            std::string description, double price,
                                                                            std::string account,
                                                                            std::string sales_tax_code,
                                                                            bool is_active) {
    // The static cast needs no check at run time: the kind passed here makes MakeSalesPurchaseKind
    // create exactly this class. Change the constant and the cast together. The fixed false means
    // the percentage refusal cannot arise from this call.
    return std::static_pointer_cast<ItemNonInventory>(
        AddItemWithSalesOrPurchase(qbItemNonInventory, std::move(name), std::move(description), std::move(parent),
                                   std::move(sales_tax_code), false, std::move(account), price, is_active));
}

std::shared_ptr<ItemNonInventory> Items::AddNonInventoryWithSalesAndPurchase(
    std::string name, std::string parent, std::string sales_tax_code, std::string expense_account,
    std::string income_account, double purchase_cost, std::string purchase_description, double sales_price,
    std::string sales_description, std::string vendor, bool is_active) {
    // The arguments are regrouped for the shared body: the sales description, price and income
    // account go first, then the purchase description, cost and expense account, and last the
    // vendor.
    return std::static_pointer_cast<ItemNonInventory>(AddItemWithSalesAndPurchase(
        qbItemNonInventory, std::move(name), std::move(parent), std::move(sales_tax_code),
        std::move(sales_description), sales_price, std::move(income_account), std::move(purchase_description),
        purchase_cost, std::move(expense_account), std::move(vendor), is_active));
}

std::shared_ptr<ItemOtherCharge> Items::AddOtherChargeWithSalesOrPurchase(std::string name, std::string parent,
                                                                          std::string description, double amount,
                                                                          bool amount_is_percent,
                                                                          std::string account,
                                                                          std::string sales_tax_code,
                                                                          bool is_active) {
    // The only typed factory that passes a caller's percentage flag on. With true, an amount of 10
    // is stored as 10 and marked as a percentage; nothing here rescales it.
    return std::static_pointer_cast<ItemOtherCharge>(AddItemWithSalesOrPurchase(
        qbItemOtherCharge, std::move(name), std::move(description), std::move(parent), std::move(sales_tax_code),
        amount_is_percent, std::move(account), amount, is_active));
}

std::shared_ptr<ItemOtherCharge> Items::AddOtherChargeWithSalesAndPurchase(
    std::string name, std::string parent, std::string sales_tax_code, std::string expense_account,
    std::string income_account, double purchase_cost, std::string purchase_description, double sales_price,
    std::string sales_description, std::string vendor, bool is_active) {
    return std::static_pointer_cast<ItemOtherCharge>(AddItemWithSalesAndPurchase(
        qbItemOtherCharge, std::move(name), std::move(parent), std::move(sales_tax_code),
        std::move(sales_description), sales_price, std::move(income_account), std::move(purchase_description),
        purchase_cost, std::move(expense_account), std::move(vendor), is_active));
}

std::shared_ptr<ItemService> Items::AddServiceWithSalesOrPurchase(std::string name, std::string parent,
                                                                  std::string description, double amount,
                                                                  std::string account, std::string sales_tax_code,
                                                                  bool is_active) {
    // `amount` is always a plain price here, because a service may not carry a percentage and the
    // flag is fixed at false.
    return std::static_pointer_cast<ItemService>(
        AddItemWithSalesOrPurchase(qbItemService, std::move(name), std::move(description), std::move(parent),
                                   std::move(sales_tax_code), false, std::move(account), amount, is_active));
}

std::shared_ptr<ItemService> Items::AddServiceWithSalesAndPurchase(
    std::string name, std::string parent, std::string sales_tax_code, std::string expense_account,
    std::string income_account, double purchase_cost, std::string purchase_description, double sales_price,
    std::string sales_description, std::string vendor, bool is_active) {
    return std::static_pointer_cast<ItemService>(AddItemWithSalesAndPurchase(
        qbItemService, std::move(name), std::move(parent), std::move(sales_tax_code), std::move(sales_description),
        sales_price, std::move(income_account), std::move(purchase_description), purchase_cost,
        std::move(expense_account), std::move(vendor), is_active));
}

std::shared_ptr<ItemPayment> Items::AddPayment(std::string name, std::string description, std::string payment_method,
                                               std::string deposit_to_account, bool is_active) {
    // Payment items take no parent, so no level is set and the name alone makes the key. The name
    // may be set late in the lambda because filing waits until it ends.
    return MakeMember<ItemPayment>(true, [&](ItemPayment& item) {
        item.SetDepositToAccount(std::move(deposit_to_account));
        item.SetDescription(std::move(description));
        ListObjectAccess::SetIsActive(item, is_active);
        ListObjectAccess::SetName(item, std::move(name));
        item.SetPaymentMethod(std::move(payment_method));
    });
}

std::shared_ptr<ItemSalesTax> Items::AddSalesTax(std::string name, std::string description, Amount tax_rate,
                                                 std::string vendor, bool is_active) {
    return MakeMember<ItemSalesTax>(true, [&](ItemSalesTax& item) {
        item.SetDescription(std::move(description));
        ListObjectAccess::SetIsActive(item, is_active);
        ListObjectAccess::SetName(item, std::move(name));
        item.SetTaxRate(tax_rate);
        item.SetVendor(std::move(vendor));
    });
}

std::shared_ptr<ItemSalesTaxGroup> Items::AddSalesTaxGroup(std::string name, std::string description,
                                                           bool is_active) {
    // Takes only the fields listed; the taxes that make up the group are not arguments and are
    // left to the caller to set on the returned item.
    return MakeMember<ItemSalesTaxGroup>(true, [&](ItemSalesTaxGroup& item) {
        item.SetDescription(std::move(description));
        ListObjectAccess::SetIsActive(item, is_active);
        ListObjectAccess::SetName(item, std::move(name));
    });
}

std::shared_ptr<ItemSubtotal> Items::AddSubTotal(std::string name, std::string description, bool is_active) {
    return MakeMember<ItemSubtotal>(true, [&](ItemSubtotal& item) {
        item.SetDescription(std::move(description));
        ListObjectAccess::SetIsActive(item, is_active);
        ListObjectAccess::SetName(item, std::move(name));
    });
}

std::shared_ptr<ItemFixedAsset> Items::AddFixedAsset(
    std::string name, bool acquired_as_new, std::string asset_account, std::string asset_desc,
    std::string asset_number, double cost_basis, std::string location, std::string notes, std::string po_number,
    double purchase_cost, OleDate purchase_date, std::string purchase_desc, OleDate sales_date,
    std::string sales_desc, Amount sales_expense, double sales_price, std::string serial_number,
    std::string vendor_or_payee_name, OleDate warranty_exp_date, Amount year_end_accumulated_depreciation,
    Amount year_end_book_value) {
    // Has no active flag among its arguments, so the item keeps the one its class starts with.
    // Every value is passed on, defaults included: an omitted date reaches its setter as an empty
    // OleDate and an omitted cost as 0.
    return MakeMember<ItemFixedAsset>(true, [&](ItemFixedAsset& item) {
        ListObjectAccess::SetName(item, std::move(name));
        item.SetAcquiredAsNew(acquired_as_new);
        item.SetAssetAccount(std::move(asset_account));
        item.SetAssetDesc(std::move(asset_desc));
        item.SetAssetNumber(std::move(asset_number));
        item.SetCostBasis(cost_basis);
        item.SetLocation(std::move(location));
        item.SetNotes(std::move(notes));
        item.SetPONumber(std::move(po_number));
        item.SetPurchaseCost(purchase_cost);
        item.SetPurchaseDate(purchase_date);
        item.SetPurchaseDesc(std::move(purchase_desc));
        item.SetSalesDate(sales_date);
        item.SetSalesDesc(std::move(sales_desc));
        // This setter is given a double, so the Amount is converted first; the two year-end values
        // below are handed over as Amount unchanged.
        item.SetSalesExpense(sales_expense.ToDouble());
        item.SetSalesPrice(sales_price);
        item.SetSerialNumber(std::move(serial_number));
        item.SetVendorOrPayeeName(std::move(vendor_or_payee_name));
        item.SetWarrantyExpDate(warranty_exp_date);
        item.SetYearEndAccumulatedDepreciation(year_end_accumulated_depreciation);
        item.SetYearEndBookValue(year_end_book_value);
    });
}

// --- Delete, Rename, commit ----------------------------------------------------------------------

std::int32_t Items::Delete(std::string_view list_id, std::int32_t item_type, bool remove) {
    // The kind table gives the type name that the delete request has to carry, since a ListID
    // alone does not tell QuickBooks which list type to delete from. A number outside the table
    // yields null and is refused before anything is sent.
    const ItemKind* kind = ItemKindOf(item_type);
    if (!kind) Raise(ErrorId::InvalidItemType);
    return DeleteAs(list_id, remove, kind->list_del_type);
}

bool Items::Rename(const std::shared_ptr<yxItem>& item, std::string new_name) {
    const auto member = std::dynamic_pointer_cast<ItemBase>(item);
    // A null item, or one that is not an ItemBase, fails the first test and no lookup is made. The
    // lookup can query QuickBooks and add what it finds, so a refused rename may still leave one
    // more member in the collection. An item already held under `new_name` as its full name finds
    // itself and also gets false.
    if (!member || GetByFullName(new_name, {})) return false;
    // Positions start at 1, so 0 means that the item is not held here. Such an item is still
    // renamed and marked, but it is not filed in this collection.
    const long position = MemberIndex(member.get());
    std::string old_name = member->Name();
    // The member is filed under its old FullName, so it has to leave before the name changes or it
    // would stay reachable under the old key. `member` holds a reference that keeps the item alive
    // in between.
    if (position > 0) Remove(position);
    ListObjectAccess::SetNameInternal(*member, std::move(new_name));
    if (position > 0) {
        try {
            // Raises when the resulting FullName is already held, which can happen even though the
            // lookup of `new_name` itself found nothing.
            AddKeyedMember(member);
        } catch (...) {
            // A key that another member holds after all: the item keeps its
            // name and its place among the members.
            ListObjectAccess::SetNameInternal(*member, std::move(old_name));
            AddKeyedMember(member);
            // Passes the original error on to the caller. The state change below is skipped, so a
            // rename that failed does not mark the item as changed.
            throw;
        }
    }
    // A New item stays New, because QuickBooks has no record of it to modify and it must still go
    // out as an addition, now with the new name. The qualified call reads the base class's state
    // directly, past any override.
    if (member->ListObjectBase::ObjectState() != ywObjectStateNew) member->SetObjectState(ywObjectStateDirty);
    return true;
}

}  // namespace quadrel
