// What the lines of a transaction read of resolved list objects (a sales
// tax code's taxability, the details of an item kind that the common item
// interface does not carry); an account's type is yxAccountKind.
//
// Lines never hold their owner: they report through the yxEventSink the
// owner hands down (library/engine/TxnEventSink.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/framework/Amount.h"
#include "library/framework/ServiceInterfaces.h"  // yxAccountKind
#include "library/records/LineOwners.h"

namespace quadrel {

// The sides of a line's owner type (ywEnumListObjectType), as the table
// of line owners gives them.
constexpr bool IsPurchaseOwnerType(std::int32_t type) noexcept {
    return LineOwnerOf(type).side == LineSide::Purchase;
}
constexpr bool IsSalesOwnerType(std::int32_t type) noexcept { return LineOwnerOf(type).side == LineSide::Sales; }

// What a line needs of a resolved sales tax code.
class yxSalesTaxCodeKind {
public:
    virtual ~yxSalesTaxCodeKind() = default;
    virtual bool IsTaxable() const = 0;
};

// One component of a group item: the member item and its quantity per one
// unit of the group.
struct ItemGroupComponent {
    std::string item;
    double quantity = 0;
};

// What an item line reads of the item kinds beyond yxItem: each kind
// answers what it has (a subtotal, discount or sales-tax item its
// Description, a discount its amount, an inventory item its stock, a group
// its components, the non-US kinds their tax codes); the rest stays empty.
class yxItemLineDetails {
public:
    virtual ~yxItemLineDetails() = default;
    virtual std::string Description() const { return {}; }
    virtual double DiscountAmount() const { return 0; }
    virtual bool DiscountIsPercent() const { return false; }
    virtual std::string TaxCodeForSale() const { return {}; }
    virtual std::string TaxCodeForPurchase() const { return {}; }
    virtual double QuantityOnHand() const { return 0; }
    virtual double QuantityOnSalesOrder() const { return 0; }
    virtual std::vector<ItemGroupComponent> GroupComponents() const { return {}; }
};

}  // namespace quadrel
