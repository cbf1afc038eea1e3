// What the name records share: the customer, vendor, other-name and
// employee records of QuickBooks' name lists.
//
// Each name record is a list object declared by its field table
// (ListEngine.h). This file holds what those tables and classes have in
// common: the qbXML version and edition gates their rows name, the rows of
// an address aggregate and of the custom-field values (a catalogue code
// written as text is the engine's kEnumText), the contact block that customers, vendors and other
// names carry (company, person, telephones, e-mail, contacts, account
// number), and the two custom-field sets each record keeps, with the save
// that follows a commit of its collection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/EnumText.h"
#include "library/engine/ListEngine.h"
#include "library/engine/ObjLib.h"
#include "library/framework/Amount.h"
#include "library/framework/Catalogue.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/records/AddressField.h"
#include "library/records/DataExtension.h"
#include "library/records/TxnCustomFields.h"

namespace quadrel {

// --- Version and edition gates ---------------------------------------------------

// The qbXML version whole.tenths as the session compares it.
constexpr Amount QbxmlVersion(int whole, int tenths = 0) noexcept {
    return Amount::FromUnits(static_cast<std::int64_t>(whole) * Amount::kScale +
                             static_cast<std::int64_t>(tenths) * (Amount::kScale / 10));
}
inline bool SessionFrom(Amount version) noexcept { return Session().SessionVersion >= version; }

// Row conditions: the modify body writes the row only from a version on;
// the row is written only in the US edition, or only outside it.
template <class T, int Whole>
bool ModFrom(const T&, Body body) {
    return body != kMod || SessionFrom(QbxmlVersion(Whole));
}
template <class T>
bool InUnitedStates(const T&, Body) {
    return !Session().IsNonUS;
}
template <class T>
bool OutsideUnitedStates(const T&, Body) {
    return Session().IsNonUS;
}

// Whether a name record of this session keeps a currency: a non-US edition,
// or qbXML 8.0 and later with the company's multicurrency preference on.
bool SessionKeepsCurrencies();

// The names of the company's custom-field definitions (owner id "0") that
// are assigned to `object_type`, in the definitions' order.
std::vector<std::string> CustomFieldNamesFor(std::int32_t object_type);

// --- Rows every name record uses ----------------------------------------------------

// Which request bodies write an address aggregate.
enum class AddressWrite : std::uint8_t {
    Always,           // both bodies
    WhenChanged,      // only an address that is not Clean
    NotEmptyInAdd,    // the add body only an address holding a line; the modify body always
};

// An address aggregate: parsed with ParseAddress, written with its five
// lines (the fifth from qbXML 6.0) where `when` says; the record body
// always writes it. A re-read of a record without it empties it.
template <class T, std::shared_ptr<Address> T::*Member, AddressWrite When>
inline constexpr FieldCodec<T> kNameAddress{
    [](T& object, platform::XmlNode child) { detail::AddressRows::Parse(object.*Member, child); },
    [](const T& object, xmlBldr& builder, std::string_view element, Body body) {
        Address& address = *(object.*Member);
        if (body != kRet) {
            if (When == AddressWrite::WhenChanged && address.ObjectState() == ywObjectStateClean) return;
            if (When == AddressWrite::NotEmptyInAdd && body == kAdd && address.IsEmpty()) return;
        }
        builder.OpenAggregateOnly(element);
        detail::AddressRows::Write(object.*Member, builder, true);
        builder.EndAggregate(element);
    },
    [](T& object) { detail::AddressRows::ParseNone(object.*Member); },
};

// The custom-field values of a record ("DataExtRet"), read into the
// record's two sets by their owner id; never written in a body.
template <class T>
inline constexpr FieldCodec<T> kDataExtRow{
    [](T& object, platform::XmlNode child) { ReadDataExtRet(object, child); },
    [](const T&, xmlBldr&, std::string_view, Body) {},
};

// --- The contact block ---------------------------------------------------------------

// Company, person, telephone, e-mail, contact and account fields of
// customers, vendors and other names. Each setter runs the guard its
// record's table gives the row.
template <class Derived>
class ContactFields {
public:
    const std::string& CompanyName() const noexcept { return company_name_; }
    const std::string& Salutation() const noexcept { return salutation_; }
    const std::string& FirstName() const noexcept { return first_name_; }
    const std::string& MiddleName() const noexcept { return middle_name_; }
    const std::string& LastName() const noexcept { return last_name_; }
    const std::string& Phone() const noexcept { return phone_; }
    const std::string& AltPhone() const noexcept { return alt_phone_; }
    const std::string& Fax() const noexcept { return fax_; }
    const std::string& Email() const noexcept { return email_; }
    const std::string& Contact() const noexcept { return contact_; }
    const std::string& AltContact() const noexcept { return alt_contact_; }
    const std::string& AccountNumber() const noexcept { return account_number_; }

    void SetCompanyName(std::string v) { Self().Change(&ContactFields::company_name_, std::move(v)); }
    void SetSalutation(std::string v) { Self().Change(&ContactFields::salutation_, std::move(v)); }
    void SetFirstName(std::string v) { Self().Change(&ContactFields::first_name_, std::move(v)); }
    void SetMiddleName(std::string v) { Self().Change(&ContactFields::middle_name_, std::move(v)); }
    void SetLastName(std::string v) { Self().Change(&ContactFields::last_name_, std::move(v)); }
    void SetPhone(std::string v) { Self().Change(&ContactFields::phone_, std::move(v)); }
    void SetAltPhone(std::string v) { Self().Change(&ContactFields::alt_phone_, std::move(v)); }
    void SetFax(std::string v) { Self().Change(&ContactFields::fax_, std::move(v)); }
    void SetEmail(std::string v) { Self().Change(&ContactFields::email_, std::move(v)); }
    void SetContact(std::string v) { Self().Change(&ContactFields::contact_, std::move(v)); }
    void SetAltContact(std::string v) { Self().Change(&ContactFields::alt_contact_, std::move(v)); }
    void SetAccountNumber(std::string v) { Self().Change(&ContactFields::account_number_, std::move(v)); }

protected:
    std::string company_name_, salutation_, first_name_, middle_name_, last_name_, phone_, alt_phone_, fax_,
        email_, contact_, alt_contact_, account_number_;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// --- Custom fields -------------------------------------------------------------------

// The two custom-field sets of a name record: the public CustomFields
// (owner id "0") and the ApplicationFields of the application's registered
// owner id, each made on first use and told the record's object type at
// every read. The record's parser fills them ("DataExtRet").
class NameCustomFields : public yxDataExtOwner {
public:
    explicit NameCustomFields(std::int32_t owner_type) : fields_(owner_type) {}

    // Stores the changed application values for `list_id`, then, from
    // qbXML 3.0, the changed public ones. True when either save recorded
    // an error.
    bool SaveCustomFieldValues(std::string_view list_id);

    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return fields_.CustomFields(); }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return fields_.ApplicationFields(); }

protected:
    std::shared_ptr<DataExtensions> PublicFields() { return fields_.CustomFields(); }
    std::shared_ptr<DataExtensions> ApplicationSet() { return fields_.ApplicationFields(); }

private:
    TxnCustomFields fields_;
};

}  // namespace quadrel
