// The mixed name list (list type 13): customers and jobs, employees, other
// names and vendors, as QuickBooks returns them together to one
// "EntityQueryRq".
//
// Each record of an answer becomes an object of its own class, parsed by
// that class; the list remembers the kind it built last (LastEntityKind).
// Entity references of transactions (payees, for one) resolve through the
// company root's instance. The list never adds or modifies: its commit only
// validates the members and refuses a New or Dirty one. A list query that
// QuickBooks answers with 3260 (the application may read only customers
// and other names) keeps the part it received and records why; a lookup of
// many ids or names takes nothing from such an answer, as from any refusal.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "library/engine/ListCollection.h"

namespace quadrel {

// qbEnumEntityType
enum qbEnumEntityType : std::int32_t { qbCustomer = 1, qbEmployee = 2, qbOtherName = 3, qbVendor = 4 };

class Entities final : public ListCollectionBase {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Entity",
        .class_name = "Entity",
        .collection_context = "Entity",
        .object_context = "Entities",
        .mirror_table = "Entity",
        .registry_key = "Entity",
        .object_type = ywObjectTypeEntity,
        .list_type = ywListEntity,
        .shape = ListShape::Hierarchical,
        .name_limit = 41,
        .name_too_long = ErrorId::PersonNameOver41,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::ReadOnly,
        .response_form = CommitResponseForm::Base,
        .queries = {.lookups_with_request_id = false},
        .keeps_partial_result = true,
    };

    Entities() : ListCollectionBase(kDescriptor) {}

    // The kind (qbEnumEntityType) of the entity last built from a record of
    // an answer; 0 before any.
    std::int32_t LastEntityKind() const noexcept { return last_entity_kind_; }

    // Deletes the entity of `entity_type` (1-4; any other raises 0x800403EF
    // once the entity has been looked up, and nothing is sent).
    std::int32_t Delete(std::string_view list_id, std::int32_t entity_type, bool remove = true);

protected:
    // Files a customer, employee, other name or vendor under its key.
    std::int32_t AddObject(std::shared_ptr<yxListObject> object) override;
    MemberPtr NewMemberObject() const override;
    // A Customer, Employee, OtherName or Vendor by the record's element;
    // any other raises 0x800403EB "Unknown Entity" (source "Quadrel:
    // Entities").
    MemberPtr NewMemberFor(platform::XmlNode record) override;

private:
    std::int32_t last_entity_kind_ = 0;
};

}  // namespace quadrel
