// The postal address that names, the company, sites and transactions carry.
//
// An Address belongs to one owner, which creates it, fills it from an
// address aggregate of a response (BillAddress, VendorAddress, ...), writes
// its children into the aggregate it opens in a request and asks it to
// check its field lengths before a commit. The fields are declared once, as
// a table (element, version gate, length limit and its finding); parsing,
// writing and validation read that table. The fields are shared texts: the
// addresses of one customer repeat on every transaction of a response, and
// a parse inside a load takes them from the load's pool.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Boxed.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SharedText.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
namespace detail {
struct AddressRows;
}  // namespace detail

// The fields of an address, in the order the request writes them (Note is
// kept but never written).
enum class AddressPart : std::uint8_t { Line1, Line2, Line3, Line4, Line5, City, State, PostalCode, Country, Note };
inline constexpr std::size_t kAddressPartCount = 10;

class Address : public yxAddressRecord {
public:
    static constexpr std::string_view kClassName = "Address";

    Address() = default;

    ywEnumObjectState ObjectState() const override { return state_; }
    std::shared_ptr<yxErrors> Errors();
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

    // True when every field but Note is empty.
    bool IsEmpty() const noexcept;

    const std::string& Line1() const { return Get(AddressPart::Line1); }
    const std::string& Line2() const { return Get(AddressPart::Line2); }
    const std::string& Line3() const { return Get(AddressPart::Line3); }
    const std::string& Line4() const { return Get(AddressPart::Line4); }  // from qbXML 2.0
    const std::string& Line5() const { return Get(AddressPart::Line5); }  // from qbXML 6.0
    const std::string& Note() const { return Get(AddressPart::Note); }    // from qbXML 6.0
    const std::string& City() const { return Get(AddressPart::City); }
    const std::string& State() const { return Get(AddressPart::State); }
    const std::string& PostalCode() const { return Get(AddressPart::PostalCode); }
    const std::string& Country() const { return Get(AddressPart::Country); }

    void SetLine1(std::string v) { Set(AddressPart::Line1, std::move(v)); }
    void SetLine2(std::string v) { Set(AddressPart::Line2, std::move(v)); }
    void SetLine3(std::string v) { Set(AddressPart::Line3, std::move(v)); }
    void SetLine4(std::string v) { Set(AddressPart::Line4, std::move(v)); }
    void SetLine5(std::string v) { Set(AddressPart::Line5, std::move(v)); }
    // The note is read from QuickBooks but no request of an owner carries
    // it, so a change is refused (0x800403EA) rather than lost at commit.
    void SetNote(std::string v) { Set(AddressPart::Note, std::move(v)); }
    void SetCity(std::string v) { Set(AddressPart::City, std::move(v)); }
    void SetState(std::string v) { Set(AddressPart::State, std::move(v)); }
    void SetPostalCode(std::string v) { Set(AddressPart::PostalCode, std::move(v)); }
    void SetCountry(std::string v) { Set(AddressPart::Country, std::move(v)); }

    // The length checks; findings go to Errors. A Clean address passes.
    bool Validate();

    // Copies this address into `to` through its setters (Line4 from qbXML
    // 2.0, Line5 from 6.0), so `to` follows its own state rule.
    void CopyAddress(Address& to) const;

private:
    friend class OwnedAddress;
    friend struct detail::AddressRows;  // the field tables' address rows (AddressField.h)
    template <class T>
    friend class CardForm;  // a card charge's or credit's address refuses changes
    friend std::shared_ptr<Address> MakeReadOnlyAddress();
    friend class AddressAccess;
    // The owner's object type; an employee's address writes no Addr3, Addr4,
    // Addr5 or Country.
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    std::int32_t OwnerType() const noexcept { return owner_type_; }
    void SetListOwned(bool flag) noexcept { list_owned_ = flag; }
    // For an owner whose requests carry no address (card charges and
    // credits, bill payments, sales-tax payment checks): the address is
    // read from QuickBooks only, and every setter refuses (0x800403EA)
    // rather than take a change no commit would send.
    void RefuseChanges() noexcept { changes_refused_ = true; }
    bool ListOwned() const noexcept { return list_owned_; }
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    // Reads an address aggregate: it replaces every part, so a part the
    // aggregate lacks (an Addr2 QuickBooks dropped) is empty afterwards.
    void ParseAddress(platform::XmlNode node) override;
    // A re-read of a record that carries no aggregate of this address:
    // every part empty, Clean.
    void ParseNone();
    void WriteAddressBody(xmlBldr& builder, bool with_fifth_line) override;
    // Validate, then each finding into `owner_errors` with `label` + " " +
    // its text.
    bool ValidateInto(std::string_view label, yxErrors& owner_errors);

    // Every part empty.
    void ClearParts() noexcept;
    const std::string& Get(AddressPart part) const;
    void Set(AddressPart part, std::string value);
    SharedText& Field(AddressPart part) noexcept { return fields_[static_cast<std::size_t>(part)]; }
    const std::string& Text(AddressPart part) const noexcept { return fields_[static_cast<std::size_t>(part)].Text(); }

    std::array<SharedText, kAddressPartCount> fields_;
    Boxed<std::shared_ptr<yxErrors>> errors_;  // made by the first check
    UserDataValue user_data_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::int32_t owner_type_ = 0;
    bool list_owned_ = true;
    bool changes_refused_ = false;
};

// The address a factory gives a new record from the Address... members of
// its argument (NewVendor, NewEmployee, NewOtherName, a check's values):
// three lines, city, state, postal code, country.
template <class Values>
void SetAddressFrom(Address& address, const Values& v) {
    address.SetLine1(v.AddressLine1);
    address.SetLine2(v.AddressLine2);
    address.SetLine3(v.AddressLine3);
    address.SetCity(v.AddressCity);
    address.SetState(v.AddressState);
    address.SetPostalCode(v.AddressPostalCode);
    address.SetCountry(v.AddressCountry);
}

// An address of a transaction (its bill-to or ship-to address), made when
// it is first asked for or read: a query loads thousands of transactions
// that carry none. Until then it reads as the empty address it would be,
// New on a new transaction and Clean once the transaction was read from
// QuickBooks. `->` reaches the address as a pointer would (making it), so
// the address rows of a field table read and write it alike.
class OwnedAddress {
public:
    explicit OwnedAddress(std::int32_t owner_type) noexcept : owner_type_(owner_type) {}

    // The address, made on first use with the owner's type.
    const std::shared_ptr<Address>& Get() const;
    Address* operator->() const { return Get().get(); }
    // Its state, without making it.
    ywEnumObjectState ObjectState() const noexcept;
    // The owner was read from QuickBooks: an address still New counts as
    // stored from now on (Clean).
    void MarkStored() noexcept;
    // The owner was read without the address: a made address empties
    // (Address::ParseNone); one not made stays so, and is made empty and
    // stored.
    void ParseNone();

private:
    mutable std::shared_ptr<Address> address_;
    std::int32_t owner_type_;
    bool stored_ = false;
};

// A new address that refuses changes (Address::RefuseChanges).
inline std::shared_ptr<Address> MakeReadOnlyAddress() {
    auto address = std::make_shared<Address>();
    address->RefuseChanges();
    return address;
}

}  // namespace quadrel
