// The field table of the InventorySite record and the collection's add.
#include "library/lists/InventorySites.h"

#include <array>

#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/records/AddressAccess.h"

namespace quadrel {

// The rows of the record, with the readers and writers of its address and
// of the FullName and level of its own record.
struct InventorySiteRows {
    using S = InventorySite;
    static constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();

    static void ReadAddress(S& site, platform::XmlNode node) { AddressAccess::ParseAddress(*site.address_, node); }
    static void ClearAddress(S& site) { AddressAccess::ParseNone(*site.address_); }
    // An add carries the address when the caller gave any part of it.
    static void WriteAddress(const S& site, xmlBldr& builder, std::string_view element, Body body) {
        if (body != kAdd || site.address_->IsEmpty()) return;
        builder.OpenAggregateOnly(element);
        AddressAccess::WriteAddressBody(*site.address_, builder, true);
        builder.EndAggregate(element);
    }
    static void ReadNothing(S&, platform::XmlNode) {}
    // The site's own record names it as a top-level entry.
    static void WriteFullName(const S& site, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet) builder.CreateElement(element, site.FullName());
    }
    static void WriteSublevel(const S&, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet) builder.CreateElement(element, "0");
    }

    static constexpr FieldCodec<S> kAddress{&ReadAddress, &WriteAddress, &ClearAddress};
    static constexpr FieldCodec<S> kFullName{&ReadNothing, &WriteFullName};
    static constexpr FieldCodec<S> kSublevel{&ReadNothing, &WriteSublevel};

    // An add body carries every value given, in QuickBooks' order; the
    // library's own record holds the names, flag and level only.
    static constexpr std::array<Field<S>, 15> kRows = {{
        {"ListID", &S::list_id_, kRecord},
        {"TimeCreated", &S::time_created_, kRecord},
        {"TimeModified", &S::time_modified_, kRecord},
        {"EditSequence", &S::edit_sequence_, kRecord},
        {"Name", &S::name_, kRecord | kAdd},
        {"FullName", &kFullName, kRet},
        {"IsActive", &S::is_active_, kRecord | kAdd},
        {"Sublevel", &kSublevel, kRet},
        {.element = "SiteDesc", .slot = &S::site_desc_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {.element = "Contact", .slot = &S::contact_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {.element = "Phone", .slot = &S::phone_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {.element = "Fax", .slot = &S::fax_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {.element = "Email", .slot = &S::email_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {"SiteAddress", &kAddress, kParse | kAdd},
        {"UserData", &S::user_data_, kRecord},
    }};
};

std::span<const Field<InventorySite>> InventorySite::Fields() { return InventorySiteRows::kRows; }

InventorySite::InventorySite() : address_(std::make_shared<quadrel::Address>()) {}

InventorySite::~InventorySite() = default;

InventorySites::Pointer InventorySites::Add(const InventorySiteValues& v) {
    auto site = std::make_shared<InventorySite>();
    site->SetSiteDesc(v.site_desc);
    site->SetContact(v.contact);
    site->SetPhone(v.phone);
    site->SetFax(v.fax);
    site->SetEmail(v.email);
    quadrel::Address& address = *site->Address();
    address.SetLine1(v.line1);
    address.SetLine2(v.line2);
    address.SetLine3(v.line3);
    address.SetLine4(v.line4);
    address.SetLine5(v.line5);
    address.SetCity(v.city);
    address.SetState(v.state);
    address.SetPostalCode(v.postal_code);
    address.SetCountry(v.country);
    AddMember(site, v.name, v.is_active, {});
    return site;
}

InventorySites::Pointer InventorySites::Add(std::string name, bool is_active) {
    InventorySiteValues values;
    values.name = std::move(name);
    values.is_active = is_active;
    return Add(values);
}

}  // namespace quadrel
