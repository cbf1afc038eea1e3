// The customer type list: the kinds of customer the company tracks, a tree
// built as the class list is (CustomerTypeRef, list type 6). Its record form
// writes IsActive as "1" or "0".
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class CustomerType final : public ListObject<CustomerType, HierarchicalListObject> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "CustomerType",
        .class_name = "CustomerType",
        .collection_context = "CustomerType",
        .object_context = "CustomerType",
        .mirror_table = "CustomerType",
        .registry_key = "CustomerType",
        .object_type = ywObjectTypeCustomerType,
        .list_type = ywListCustomerTypes,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<CustomerType>> Fields();
};

class CustomerTypes final : public ListCollection<CustomerType> {};

}  // namespace quadrel
