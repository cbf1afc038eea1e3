// The list object template: state, validation, the bodies and the parent.
#include "library/engine/ListObject.h"

#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/engine/MarkDirty.h"
#include "library/engine/ObjLib.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// --- ListObjectBase --------------------------------------------------------------

// The error list (and a tree entry's list of children) is made on its
// first read: a load of many entries makes only what is asked for.
ListObjectBase::ListObjectBase(const ListDescriptor& descriptor) : descriptor_(descriptor) {}

ListObjectBase::~ListObjectBase() = default;

// The list is created once and handed out shared, so a caller that keeps the pointer sees it
// emptied and refilled by the next Validate.
std::shared_ptr<yxErrors> ListObjectBase::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

bool ListObjectBase::Validate() {
    auto errors = Errors();
    errors->Clear();
    // The errors are cleared before this return, so an object that has become Clean does not keep
    // entries from an earlier check.
    if (state_ == ywObjectStateClean) return true;

    if (name_.empty()) {
        errors->Add(ErrorId::NameRequired);
    } else if (TextLength(name_) > descriptor_.name_limit) {
        errors->Add(descriptor_.name_too_long, "Name");
    }
    // Both hooks run even when the name has failed, so one call gathers every error. They add to
    // the list cleared above; a hook that cleared it again would lose the name error.
    ValidateFields();
    ValidateParent();
    return errors->Count() == 0;
}

void ListObjectBase::MarkDirty(bool new_only) { MarkDirtyNewOnly(state_, new_only, descriptor_.object_context); }

void ListObjectBase::GuardField(const FieldGuard& guard, bool changed) {
    ApplyFieldGuard(guard, state_, descriptor_.object_context, changed);
}

void ListObjectBase::SetName(std::string name) {
    // The guard comes before the store: a refusal raises, and the old name stays. Under any other
    // setter rule the name is stored and the state is left alone.
    if (descriptor_.setters == SetterRule::GuardNewOnly) MarkDirty(true);
    name_ = std::move(name);
}

void ListObjectBase::SetIsActive(bool active) {
    if (descriptor_.setters == SetterRule::GuardNewOnly) MarkDirty(true);
    is_active_ = active;
}

// A flat list has no parent, so the name is dropped without an error.
void ListObjectBase::SetParent(std::string) {}

void ListObjectBase::ParseRet(platform::XmlNode record) {
    held_rows_.ReleaseAll();
    ParseFields(record);
    // Set last: if the parse throws, the object keeps its earlier state rather than passing as
    // Clean.
    state_ = ywObjectStateClean;
}

void ListObjectBase::ReRead(platform::XmlNode record) {
    // An object QuickBooks does not hold yet holds no earlier record.
    if (state_ == ywObjectStateNew) {
        ParseRet(record);
        return;
    }
    // Clearing must precede the parse, since an element missing from the record would otherwise
    // leave its old value in place.
    ClearFields();
    if (auto* owner = dynamic_cast<yxDataExtOwner*>(this)) ClearDataExtValuesIn(*owner, record);
    ParseFields(record);
    state_ = ywObjectStateClean;
}

void ListObjectBase::WriteModBody(xmlBldr& builder) const {
    const CommitFamily family = descriptor_.commit_family;
    if (family == CommitFamily::AddOnly || family == CommitFamily::ReadOnly) {
        RaiseLibraryError(descriptor_.object_context, descriptor_.modify_refusal);
    }
    WriteBody(builder, kMod);
}

std::int32_t ListObjectBase::XMLInsert(xmlBldr& builder) {
    WriteAddBody(builder);
    return 0;
}

std::int32_t ListObjectBase::XMLQueryRs(xmlBldr& builder) {
    WriteRetBody(builder);
    return 0;
}

std::int32_t ListObjectBase::XMLModify(xmlBldr& builder) {
    WriteModBody(builder);
    return 0;
}

std::int32_t ListObjectBase::ListObjectXMLModify(xmlBldr& builder) {
    // This flag wins over both refusals. Next, a refusal text that differs from the general one
    // raises at once; when the two are equal, WriteModBody decides by commit family.
    if (descriptor_.list_object_modify_writes_nothing) return 0;
    if (descriptor_.list_object_modify_refusal != descriptor_.modify_refusal) {
        RaiseLibraryError(descriptor_.object_context, descriptor_.list_object_modify_refusal);
    }
    WriteModBody(builder);
    return 0;
}

// --- HierarchicalListObject --------------------------------------------------------

HierarchicalListObject::HierarchicalListObject(const ListDescriptor& descriptor)
    : ListObjectBase(descriptor),
      parent_ref_(yxListObjectRef::Make(descriptor.list_type)) {}

// LinkToParent and LinkAllChildren add to the returned list, so it has to be the stored one, even
// when empty.
std::shared_ptr<yxListObjectRefs> HierarchicalListObject::Children() {
    if (!children_) children_ = std::make_shared<yxListObjectRefs>();
    return children_;
}

// Built from the current parent reference, not from received_full_name_, so a new name or parent
// shows at once: parent "A:B" and name "C" give "A:B:C".
std::string HierarchicalListObject::FullName() const {
    const std::string& parent = parent_ref_->FullName();
    if (parent.empty()) return name_;
    std::string full;
    full.reserve(parent.size() + 1 + name_.size());
    full.append(parent).append(":").append(name_);
    return full;
}

std::string HierarchicalListObject::Parent() const { return parent_ref_->FullName(); }

void HierarchicalListObject::SetParent(std::string parent_full_name) {
    if (Descriptor().setters == SetterRule::GuardNewOnly) MarkDirty(true);
    ListRefAccess::SetFullName(*parent_ref_, std::move(parent_full_name));
}

// An empty parent name passes; one that cannot be found is recorded in Errors(), which makes
// Validate return false.
void HierarchicalListObject::ValidateParent() { ValidateParentRef(*this, Descriptor().list_type); }

}  // namespace quadrel
