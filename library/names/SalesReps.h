// The sales-rep list (list type 16): the people who sell for the company,
// each named by initials (at most five characters, also its FullName and
// its key) and standing for one of the company's names, an employee, a
// vendor or an other name, never a customer. A rep's validation looks that
// name up in QuickBooks, in a fresh mixed name list of its own, so
// Validate (and every Commit) sends a request per rep. Reps are added and
// deleted, never modified: their initials and name can be set only while
// they are New. Its writers give the active flag as "true" or "false".
// The rep lives with the names because it checks them; references of list
// type 16 (the rep of a customer, of a sales transaction) find the master
// under "SalesRep".
#pragma once

#include <memory>
#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class SalesRep final : public ListObject<SalesRep> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "SalesRep",
        .class_name = "SalesRep",
        .collection_context = "SalesRep",
        .object_context = "SalesRep",
        .mirror_table = "SalesRep",
        .registry_key = "SalesRep",
        .object_type = ywObjectTypeSalesRep,
        .list_type = ywListSalesRep,
        .shape = ListShape::Flat,
        .name_limit = 5,
        .name_too_long = ErrorId::InitialsTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .add_clears_errors = true,
        .list_object_modify_writes_nothing = true,
    };
    static std::span<const Field<SalesRep>> Fields();

    // A rep has no name of its own: its initials are its FullName and key.
    std::string Name() const override { return {}; }
    const std::string& Initial() const noexcept { return name_; }
    // The full name of the rep's entity; set only while the rep is New
    // (0x800403EA, source "SalesRep", after).
    std::string Entity() const { return ReferencedName(*entity_); }
    void SetEntity(std::string full_name) { ChangeRef(&SalesRep::entity_, std::move(full_name)); }
    const std::shared_ptr<yxListObjectRef>& SalesRepEntityRef() const noexcept { return entity_; }

    // Empties the errors; a Clean rep passes at once. Otherwise the
    // initials (at most 5), the entity (given, at most 31 characters) and,
    // always, a lookup of the entity in QuickBooks: none found is
    // 0x8004089C (a lookup QuickBooks refused files its own error
    // instead), a customer 0x8004089B.
    bool Validate() override;

protected:
    // The internal name setter of the list-object interface stores nothing.
    void SetNameInternal(std::string) override {}

private:
    std::shared_ptr<yxListObjectRef> entity_ = yxListObjectRef::Make(ywListEntity);
};

class SalesReps final : public ListCollection<SalesRep> {
public:
    // A new rep filed under its initials (master collection only:
    // 0x800403FD); the collection's errors are emptied first. Initials
    // already held raise the store's duplicate-key error and add nothing.
    // Nothing is checked or sent before Validate and Commit.
    Pointer Add(std::string initial = {}, bool is_active = true, std::string entity_full_name = {});
};

}  // namespace quadrel
