// The vendor type list: the kinds of vendor the company deals with, a tree
// built as the class list is (a vendor's VendorTypeRef, list type 8). The
// setters its Add uses refuse an object that is not New.
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class VendorType final : public ListObject<VendorType, HierarchicalListObject> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "VendorType",
        .class_name = "VendorType",
        .collection_context = "VendorType",
        .object_context = "VendorType",
        .mirror_table = "VendorType",
        .registry_key = "VendorType",
        .object_type = ywObjectTypeVendorType,
        .list_type = ywListVendorTypes,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<VendorType>> Fields();
};

class VendorTypes final : public ListCollection<VendorType> {};

}  // namespace quadrel
