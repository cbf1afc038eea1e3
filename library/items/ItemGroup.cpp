// The group item: its field table, its members' answers and its checks.
#include "library/items/ItemGroup.h"

#include "library/engine/ListRefs.h"
#include "library/framework/Errors.h"

namespace quadrel {

ItemGroup::ItemGroup() { lines_->SetOwnerGuard(GuardOnThis(FieldGuard::MarksDirty())); }

ItemGroup::~ItemGroup() { lines_->SetOwnerGuard(nullptr); }

std::span<const Field<ItemGroup>> ItemGroup::Fields() {
    using I = ItemGroup;
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd | kMod, .ret_flag = FlagText::TrueFalse},
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd | kMod,
         .setter = FieldGuard::MarksDirty()},
        {.element = "IsPrintItemsInGroup", .slot = &I::print_items_in_group_, .bodies = kRecord | kAdd | kMod,
         .ret_flag = FlagText::TrueFalse, .setter = FieldGuard::NewOnly()},
        {.element = "ItemGroupLine", .slot = &GroupLinesCodec<I, &I::lines_, qbItemGroup>::kCodec,
         .bodies = kRecord | kAdd | kMod},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

bool ItemGroup::HasSalesAndPurchase() const {
    for (const auto& line : *lines_) {
        const auto item = std::dynamic_pointer_cast<yxItem>(line->ItemRef()->Object());
        if (item && !item->HasSalesAndPurchase()) return false;
    }
    return true;
}

bool ItemGroup::ContainsExpenseAccount() const {
    for (const auto& line : *lines_) {
        const auto item = std::dynamic_pointer_cast<yxItem>(line->ItemRef()->Object());
        if (item && item->ContainsExpenseAccount()) return true;
    }
    return false;
}

std::vector<ItemGroupComponent> ItemGroup::GroupComponents() const {
    std::vector<ItemGroupComponent> components;
    components.reserve(static_cast<std::size_t>(lines_->Count()));
    for (const auto& line : *lines_) components.push_back({line->Item(), line->Quantity()});
    return components;
}

// Each line that names an item with a quantity: the item must be known (the
// master item list, which may ask QuickBooks), and a discount takes no
// quantity.
void ItemGroup::ValidateFields() {
    const auto errors = Errors();
    for (const auto& line : *lines_) {
        if (line->Quantity() == 0 || line->Item().empty()) continue;
        const auto item = std::dynamic_pointer_cast<yxItem>(ResolveListName(line->Item(), ywListItems));
        if (!item) {
            errors->AddNotFound(ErrorId::InvalidItem, "GroupLine", line->Item());
        } else if (item->ItemType() == qbItemDiscount) {
            errors->Add(ErrorId::DiscountQuantity);
        }
    }
}

}  // namespace quadrel
