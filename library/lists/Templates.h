// The form templates of the company: the layouts that invoices, sales
// receipts, credit memos, estimates, sales orders and purchase orders name
// in their TemplateRef, each with the transaction type it applies to. The
// list is read-only and read whole: one TemplateQueryRq without a filter
// loads every template, inactive ones too, and a lookup by name or ListID
// searches what is loaded, loading the list first when it is empty, never
// with a query of its own. Nothing is added, changed or committed; the
// company root files the collection under "Template" but never makes it a
// master, and its list type is none (0). The times a template was made
// and changed are handed out as the user's date text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class Template final : public ListObject<Template> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Template",
        .class_name = "Template",
        .collection_context = "Template",
        .object_context = "Template",
        .mirror_table = "Template",
        .registry_key = "Template",
        .object_type = ywObjectTypeTemplate,
        .list_type = 0,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::ReadOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<Template>> Fields();

    // The transaction type of the form (qbEnumTxnType: 13 invoice, 9 credit
    // memo, 20 sales receipt ...), from the record's TemplateType; 0 when
    // the record names none, or a type the catalogue does not know (newer
    // QuickBooks names forms of types it lacks, "BuildAssembly" among them):
    // such a template is loaded all the same, not the load ended.
    std::int32_t AppliesTo() const noexcept { return applies_to_; }
    // The user's date text of the stored times (LocaleDateText.h).
    std::string TimeCreated() const;
    std::string TimeModified() const;

    // A template holds nothing a commit could send: Validate empties its
    // errors and answers true.
    bool Validate() override;

    // The library never writes a template: both writers write nothing.
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

private:
    std::int32_t applies_to_ = 0;
};

class Templates final : public ListCollection<Template> {
public:
    // The whole list (TemplateQueryRq without a filter); a database path
    // hands the answer to the mirror. The members are dropped first; a
    // second template of a name already loaded is left out. Returns Count.
    long GetAll(std::string_view mdb_path = {});
    // The loaded member of that name, or of that ListID; an empty collection
    // loads the whole list first. None for an empty text or a miss; the
    // database path is not used.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view full_name) override;
    std::shared_ptr<yxListObject> GetByListID(std::string_view list_id) override;
    Pointer GetByFullName(std::string_view full_name, std::string_view mdb_path);
    Pointer GetByListID(std::string_view list_id, std::string_view mdb_path);
    // QuickBooks deletes no form template (no qbXML version has a request
    // for it): raises 0x80040402, source "Template", before anything is
    // sent, and the members stay.
    std::int32_t Delete(std::string_view list_id, bool remove = true);

    // Nothing to commit or check: Commit sends nothing and answers 0,
    // Validate answers true.
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }

    // What the list has not: it never adds, commits or filters.
    Pointer Add(std::string, bool) = delete;
    std::int32_t Commit(std::shared_ptr<yxListObject>) = delete;
    std::int32_t Commit2() = delete;
    long GetByNameRange(std::string_view, std::string_view, long, std::string_view) = delete;
    long GetByNameMatch(std::string_view, std::int32_t, long, std::string_view) = delete;
    long GetByDateSpan(OleDate, OleDate, long, std::string_view) = delete;

private:
    // yxList: both status queries load the whole list, inactive templates
    // too.
    long GetAll(long, std::string_view mdb_path) override { return GetAll(mdb_path); }
    long GetActive(long, std::string_view mdb_path) override { return GetAll(mdb_path); }
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }
    // Files each template under its name; the later of two with one name
    // is left out.
    void LoadFromQueryRs(platform::XmlNode response) override;
    // The member of `full_name` or of `list_id` (one of them empty), the
    // whole list loaded first when the collection is empty.
    MemberPtr FindLoaded(std::string_view full_name, std::string_view list_id);
};

}  // namespace quadrel
