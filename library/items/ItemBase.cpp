// The item template: the members every item kind shares.
#include "library/items/ItemBase.h"

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"

namespace quadrel {

const ItemKind* ItemKindOfRecord(std::string_view ret_element) noexcept {
    for (const ItemKind& kind : kItemKinds) {
        if (kind.ret_element == ret_element) return &kind;
    }
    return nullptr;
}

ItemBase::ItemBase(const ListDescriptor& descriptor)
    : HierarchicalListObject(descriptor), custom_fields_(descriptor.object_type) {}

ItemBase::~ItemBase() = default;

ywEnumObjectState ItemBase::ObjectState() const {
    const ywEnumObjectState own = ListObjectBase::ObjectState();
    if (own == ywObjectStateClean && SubRecordChanged()) return ywObjectStateDirty;
    return own;
}

void ItemBase::SetObjectState(ywEnumObjectState state) { ListObjectAccess::SetObjectState(*this, state); }

std::shared_ptr<yxListObjectRefs> ItemBase::Children() {
    return Traits().keeps_children ? HierarchicalListObject::Children() : nullptr;
}

bool ItemBase::SaveDataExtensions(std::string_view list_id) {
    const std::int32_t application_errors = custom_fields_.CommitApplicationFields(list_id);
    if (!Traits().saves_public_fields || Session().SessionVersion < Amount::FromWhole(3)) {
        return application_errors != 0;
    }
    return CustomFields()->Commit(list_id, {}) != 0;
}

void ItemBase::ValidateParent() {
    const std::shared_ptr<yxListObject> parent = ValidateParentRef(*this, ywListItems);
    const auto item = std::dynamic_pointer_cast<yxItem>(parent);
    if (item && item->ItemType() != ItemType()) Errors()->Add(ErrorId::ParentItemTypeMismatch);
}

void ItemBase::WriteModBody(xmlBldr& builder) const {
    if (Traits().modify_from > 0) RequireQbxmlVersion(Traits().modify_from);
    HierarchicalListObject::WriteModBody(builder);
}

std::function<void()> ItemBase::GuardOnThis(FieldGuard guard) {
    return [this, guard] { GuardField(guard); };
}

}  // namespace quadrel
