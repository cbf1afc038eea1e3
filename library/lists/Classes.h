// The class list: the labels transactions, their lines and other records
// carry in a ClassRef (list type 10), arranged as a tree: each class may sit
// under a parent class, its FullName is the parent's FullName, ":" and its
// own name, and a loaded parent lists its children. The exporter fills its
// class filter from the master collection.
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class Class final : public ListObject<Class, HierarchicalListObject> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Class",
        .class_name = "Class",
        .collection_context = "Class",
        .object_context = "Class",
        .mirror_table = "Class",
        .registry_key = "Class",
        .object_type = ywObjectTypeClass,
        .list_type = ywListClasses,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<Class>> Fields();
};

class Classes final : public ListCollection<Class> {};

}  // namespace quadrel
