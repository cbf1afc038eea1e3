// The job type list: the kinds of job the company tracks, a tree built as
// the class list is (a job's JobTypeRef, list type 7). The setters its Add
// uses refuse an object that is not New.
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class JobType final : public ListObject<JobType, HierarchicalListObject> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "JobType",
        .class_name = "JobType",
        .collection_context = "JobType",
        .object_context = "JobType",
        .mirror_table = "JobType",
        .registry_key = "JobType",
        .object_type = ywObjectTypeJobType,
        .list_type = ywListJobTypes,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<JobType>> Fields();
};

class JobTypes final : public ListCollection<JobType> {};

}  // namespace quadrel
