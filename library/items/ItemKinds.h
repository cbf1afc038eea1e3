// The kinds of the item list as data: the table of ItemKinds.def, its
// lookups, and the list descriptor every item class builds from its row.
//
// The item list is one QuickBooks list of twelve kinds of entry. Each kind
// has its own class, object type, query and record element, and its own
// requests named after the catalogue key of its object type; all share the
// list type 4, one name space and the item collection. The descriptor of an
// item class is made from its row here, so the class states only how it
// departs (whether it can be modified, with which refusal).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/framework/CatalogueCodes.h"  // qbEnumItemType

namespace quadrel {

struct ItemKind {
    std::int32_t item_type;
    std::string_view class_name;
    std::int32_t object_type;
    std::string_view prefix;
    std::string_view ret_element;
    std::string_view list_del_type;
};

inline constexpr ItemKind kItemKinds[] = {
#define QUADREL_ITEM_KIND(item_type, cls, object_type, prefix, ret, del) {item_type, #cls, object_type, prefix, ret, del},
#include "library/items/ItemKinds.def"
};

// The row of `item_type`; null for 0 and every value that names no kind.
constexpr const ItemKind* ItemKindOf(std::int32_t item_type) noexcept {
    for (const ItemKind& kind : kItemKinds) {
        if (kind.item_type == item_type) return &kind;
    }
    return nullptr;
}

// The row whose record element is `ret_element`; null when none is.
const ItemKind* ItemKindOfRecord(std::string_view ret_element) noexcept;

inline constexpr std::int32_t kObjectTypeItem = ywObjectTypeItem;  // every kind's custom fields

// The descriptor of the item class of `item_type`. A kind that QuickBooks
// only adds refuses its modify body with `refusal`.
constexpr ListDescriptor ItemDescriptor(std::int32_t item_type, CommitFamily family = CommitFamily::AddAndModify,
                                        std::string_view refusal = {}) {
    const ItemKind* kind = ItemKindOf(item_type);
    return ListDescriptor{
        .kind = kind->prefix,
        .class_name = kind->prefix,
        .collection_context = "Item",
        .object_context = kind->prefix,
        .mirror_table = kind->prefix,
        .registry_key = "Item",
        .object_type = kind->object_type,
        .list_type = ywListItems,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = refusal,
        .list_object_modify_refusal = refusal,
        .commit_family = family,
        .response_form = CommitResponseForm::UnescapingItemList,
    };
}

}  // namespace quadrel
