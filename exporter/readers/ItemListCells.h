// The cells 3 to 19 of an "Item List" row, by item kind: a matrix of seven
// kinds by seventeen cells. Inventory and assembly items read their own
// fields; non-inventory, service and other-charge items read the cells
// 4 to 8, 10 and 11 from the sales/purchase sub-record they keep (the
// "block": SalesAndPurchase when the item has both sides, else the single
// SalesOrPurchase filling the sales side); discount items read five cells,
// group items none. "MFG Part No" and "Unit of Measure" are filled from
// qbXML 7.0 on only. The kinds without a row here (subtotal, payment,
// sales tax, sales-tax group, fixed asset) give cells 0 to 2 alone, and
// only the kinds marked carry custom-field values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "exporter/readers/ListFrame.h"
#include "library/items/ItemAssembly.h"
#include "library/items/ItemBase.h"
#include "library/items/ItemDiscount.h"
#include "library/items/ItemGroup.h"
#include "library/items/ItemInventory.h"
#include "library/items/ItemNonInventory.h"
#include "library/items/ItemOtherCharge.h"
#include "library/items/ItemService.h"

namespace tessaly::readers::items {

using ItemRow = ListRow<quadrel::ItemBase>;
using ItemCell = std::string (*)(const ItemRow&);

inline constexpr std::size_t kFirstKindCell = 3;
inline constexpr std::size_t kKindCells = 17;  // cells 3 to 19

struct ItemKindCells {
    std::int32_t itemType;
    bool customFields;
    std::array<ItemCell, kKindCells> cells;  // null: empty
};

template <class Kind>
const Kind& As(const ItemRow& r) { return static_cast<const Kind&>(r.record); }

template <class Kind, auto Getter>
std::string Text(const ItemRow& r) { return std::string((As<Kind>(r).*Getter)()); }
template <class Kind, auto Getter>
std::string Number(const ItemRow& r) { return NumberCell((As<Kind>(r).*Getter)()); }
template <class Kind>
std::string Active(const ItemRow& r) { return ActiveCell(As<Kind>(r).IsActive()); }
template <class Kind, auto Getter>
std::string TextFrom7(const ItemRow& r) { return r.facts.From(7.0) ? Text<Kind, Getter>(r) : std::string(); }

// The block of a sales/purchase item: from SalesAndPurchase, or the sales
// side from SalesOrPurchase (empty for the purchase-only cells).
template <class Kind, auto BothSides, auto OneSide = nullptr>
std::string Block(const ItemRow& r) {
    const Kind& item = As<Kind>(r);
    if (item.HasSalesAndPurchase()) {
        const auto& value = ((*item.SalesAndPurchase()).*BothSides)();
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>) return NumberCell(value);
        else return std::string(value);
    }
    if constexpr (OneSide == nullptr) {
        return {};
    } else {
        const auto& value = ((*item.SalesOrPurchase()).*OneSide)();
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>) return NumberCell(value);
        else return std::string(value);
    }
}

// A number the item may lack: empty then.
template <class Kind, auto Getter, auto Has>
std::string NumberIfHeld(const ItemRow& r) {
    const Kind& item = As<Kind>(r);
    return (item.*Has)() ? NumberCell((item.*Getter)()) : std::string();
}

template <class Kind>
constexpr std::array<ItemCell, kKindCells> StockCells(ItemCell reorderPoint, ItemCell partNumber) {
    return {&Active<Kind>,
            &Text<Kind, &Kind::PurchaseDescription>,
            &Number<Kind, &Kind::PurchaseCost>,
            &Text<Kind, &Kind::SalesDescription>,
            &Number<Kind, &Kind::SalesPrice>,
            &Text<Kind, &Kind::Vendor>,
            &Text<Kind, &Kind::SalesTaxCode>,
            &Text<Kind, &Kind::IncomeAccount>,
            &Text<Kind, &Kind::COGSAccount>,
            &Text<Kind, &Kind::AssetAccount>,
            reorderPoint,
            &Number<Kind, &Kind::QuantityOnHand>,
            &Number<Kind, &Kind::QuantityOnOrder>,
            &Number<Kind, &Kind::QuantityOnSalesOrder>,
            &Number<Kind, &Kind::AverageCost>,
            partNumber,
            &TextFrom7<Kind, &Kind::UnitOfMeasureSetRef>};
}

template <class Kind>
constexpr std::array<ItemCell, kKindCells> SalesPurchaseCells(ItemCell partNumber, ItemCell unitOfMeasure) {
    using quadrel::itemSalesAndPurchase;
    using quadrel::itemSalesOrPurchase;
    return {&Active<Kind>,
            &Block<Kind, &itemSalesAndPurchase::PurchaseDescription>,
            &Block<Kind, &itemSalesAndPurchase::PurchaseCost>,
            &Block<Kind, &itemSalesAndPurchase::SalesDescription, &itemSalesOrPurchase::Description>,
            &Block<Kind, &itemSalesAndPurchase::SalesPrice, &itemSalesOrPurchase::Amount>,
            &Block<Kind, &itemSalesAndPurchase::Vendor>,
            &Text<Kind, &Kind::SalesTaxCode>,
            &Block<Kind, &itemSalesAndPurchase::IncomeAccount, &itemSalesOrPurchase::Account>,
            &Block<Kind, &itemSalesAndPurchase::ExpenseAccount>,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            partNumber,
            unitOfMeasure};
}

// The discount amount is a currency value.
inline std::string DiscountAmount(const ItemRow& r) {
    return CurrencyCell(quadrel::Amount::FromDouble(As<quadrel::ItemDiscount>(r).Amount()));
}

inline constexpr ItemKindCells kItemKinds[] = {
    {quadrel::qbItemInventory, true,
     StockCells<quadrel::ItemInventory>(&NumberIfHeld<quadrel::ItemInventory, &quadrel::ItemInventory::ReOrderPoint,
                                                     &quadrel::ItemInventory::HasReOrderPoint>,
                                        &TextFrom7<quadrel::ItemInventory, &quadrel::ItemInventory::ManufacturerPartNumber>)},
    {quadrel::qbItemNonInventory, true,
     SalesPurchaseCells<quadrel::ItemNonInventory>(
         &TextFrom7<quadrel::ItemNonInventory, &quadrel::ItemNonInventory::ManufacturerPartNumber>,
         &TextFrom7<quadrel::ItemNonInventory, &quadrel::ItemNonInventory::UnitOfMeasureSetRef>)},
    {quadrel::qbItemService, true,
     SalesPurchaseCells<quadrel::ItemService>(nullptr,
                                              &TextFrom7<quadrel::ItemService, &quadrel::ItemService::UnitOfMeasureSetRef>)},
    {quadrel::qbItemOtherCharge, true, SalesPurchaseCells<quadrel::ItemOtherCharge>(nullptr, nullptr)},
    {quadrel::qbItemDiscount, false,
     {&Active<quadrel::ItemDiscount>, nullptr, nullptr, &Text<quadrel::ItemDiscount, &quadrel::ItemDiscount::Description>,
      &DiscountAmount, nullptr, &Text<quadrel::ItemDiscount, &quadrel::ItemDiscount::SalesTaxCode>,
      &Text<quadrel::ItemDiscount, &quadrel::ItemDiscount::Account>}},
    {quadrel::qbItemGroup, false, {}},
    {quadrel::qbItemAssembly, true, StockCells<quadrel::ItemAssembly>(nullptr, nullptr)},
};

inline const ItemKindCells* FindItemKind(std::int32_t itemType) noexcept {
    for (const ItemKindCells& kind : kItemKinds) {
        if (kind.itemType == itemType) return &kind;
    }
    return nullptr;
}

}  // namespace tessaly::readers::items
