// The other-name list (list type 17): names that are neither customers,
// vendors nor employees.
//
// An OtherName carries contact data, an address, an account number and
// notes (which only its add sets). Any change of a stored other name makes
// it Dirty, in any qbXML version; its add writes the active flag as "true"
// or "false", its modify as "1" or "0". OtherNames is the list's collection;
// its status query is a request of its own with requestID "1".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "library/engine/CheckRules.h"
#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/names/NameRecord.h"

namespace quadrel {

class OtherNames;

class OtherName final : public ListObject<OtherName>, public ContactFields<OtherName>, public NameCustomFields {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "OtherName",
        .class_name = "OtherName",
        .collection_context = "OtherName",
        .object_context = "OtherName",
        .mirror_table = "OtherName",
        .registry_key = "OtherName",
        .object_type = ywObjectTypeOtherName,
        .list_type = ywListOtherNames,
        .shape = ListShape::Flat,
        .name_limit = 41,
        .name_too_long = ErrorId::PersonNameOver41,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::AddAndModify,
        .response_form = CommitResponseForm::Base,
        .queries = {.lookups_with_request_id = false,
                    .owner_ids = kAllQueries & ~kDateSpanQuery},
        .saves_custom_fields = true,
    };
    static std::span<const Field<OtherName>> Fields();
    static std::span<const CheckRule<OtherName>> Checks();

    OtherName();

    std::int32_t ObjectType() const override { return kDescriptor.object_type; }
    std::shared_ptr<DataExtensions> ApplicationFields() { return ApplicationSet(); }
    bool SaveDataExtensions(std::string_view list_id) override { return SaveCustomFieldValues(list_id); }

    void SetIsActive(bool active) override { Change(&OtherName::is_active_, active); }
    // Set only while New (0x800403EA otherwise).
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string v) { Change(&OtherName::notes_, std::move(v)); }
    std::shared_ptr<quadrel::Address> Address() const noexcept { return address_; }

protected:
    void ParseFields(platform::XmlNode record) override;
    void ValidateFields() override { RunChecks(*this, Checks(), *Errors()); }

private:
    friend class ListObject<OtherName>;
    friend class ContactFields<OtherName>;
    friend class OtherNames;

    static bool LastNameGate(const OtherName& o, Body body);

    std::string suffix_, mobile_, pager_, notes_;
    std::shared_ptr<quadrel::Address> address_;
};

// The values OtherNames.Add gives a new other name.
struct NewOtherName {
    std::string Name{}, CompanyName{}, AccountNumber{}, AltContact{}, AltPhone{}, Contact{}, Email{}, Fax{},
        FirstName{}, MiddleName{}, LastName{}, Phone{}, Salutation{}, AddressLine1{}, AddressLine2{}, AddressLine3{},
        AddressCity{}, AddressState{}, AddressPostalCode{}, AddressCountry{};
    bool IsActive = true;
};

class OtherNames final : public ListCollection<OtherName> {
public:
    // A new other name (master collection only: 0x800403FD), New, under its
    // name; a name already held raises the store's duplicate-key error.
    std::shared_ptr<OtherName> Add(const NewOtherName& values = {});
};

}  // namespace quadrel
