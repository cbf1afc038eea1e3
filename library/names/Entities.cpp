// The mixed name list: each record built as its own class.
#include "library/names/Entities.h"

#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/OtherNames.h"
#include "library/names/Vendors.h"

namespace quadrel {
namespace {

using MemberPtr = ListCollectionBase::MemberPtr;

// The record kinds of the list: element, the class that reads it, the
// entity kind and the object type a delete names.
struct EntityKind {
    std::string_view record;
    // A function rather than an object, so the table can be constexpr and a fresh member is made
    // only when a record matches its row.
    MemberPtr (*make)();
    std::int32_t kind;
    std::int32_t object_type;
};

template <class T>
MemberPtr Make() {
    return std::make_shared<T>();
}

// Filing, parsing and deleting all search these rows, so a kind missing here is refused by
// AddObject and NewMemberFor alike.
constexpr EntityKind kKinds[] = {
    {"CustomerRet", &Make<Customer>, qbCustomer, Customer::kDescriptor.object_type},
    {"EmployeeRet", &Make<Employee>, qbEmployee, Employee::kDescriptor.object_type},
    {"OtherNameRet", &Make<OtherName>, qbOtherName, OtherName::kDescriptor.object_type},
    {"VendorRet", &Make<Vendor>, qbVendor, Vendor::kDescriptor.object_type},
};

}  // namespace

std::int32_t Entities::AddObject(std::shared_ptr<yxListObject> object) {
    auto member = std::dynamic_pointer_cast<ListObjectBase>(object);
    bool name_record = false;
    for (const EntityKind& k : kKinds) {
        // A null object, or one that is no ListObjectBase, leaves `member` null; the test before
        // ObjectType() then keeps the flag false and the raise below follows.
        name_record = name_record || (member && member->ObjectType() == k.object_type);
    }
    if (!name_record) Raise(ErrorId::NotAMember, std::string(kDescriptor.class_name));
    return static_cast<std::int32_t>(AddKeyedMember(std::move(member)));
}

MemberPtr Entities::NewMemberObject() const { RaiseLibraryError(kDescriptor.collection_context, "Insert not allowed"); }

MemberPtr Entities::NewMemberFor(platform::XmlNode record) {
    for (const EntityKind& k : kKinds) {
        if (record.BaseName() != k.record) continue;
        // Set before the member is made and parsed: a "VendorRet" leaves 4 here, while an unknown
        // element raises below and leaves the previous kind in place.
        last_entity_kind_ = k.kind;
        return k.make();
    }
    RaiseLibraryError(kDescriptor.object_context, "Unknown Entity");
}

std::int32_t Entities::Delete(std::string_view list_id, std::int32_t entity_type, bool remove) {
    // Stays 0 when no row has `entity_type`; 4, for example, selects the object type of Vendor,
    // whose description DeleteAs receives.
    std::int32_t object_type = 0;
    for (const EntityKind& k : kKinds) {
        if (k.kind == entity_type) object_type = k.object_type;
    }
    return DeleteAs(list_id, remove, EnumCodeToDescription(object_type, yweObjectType));
}

}  // namespace quadrel
