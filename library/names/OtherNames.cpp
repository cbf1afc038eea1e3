// The other-name record: its field table and checks; the collection's Add.
#include "library/names/OtherNames.h"
#include "library/records/AddressAccess.h"

namespace quadrel {
namespace {

constexpr std::uint8_t kAll = kRecord | kAdd | kMod;

}  // namespace

OtherName::OtherName() : NameCustomFields(kDescriptor.object_type), address_(std::make_shared<quadrel::Address>()) {}

bool OtherName::LastNameGate(const OtherName& o, Body body) { return body != kMod || o.last_name_ != o.first_name_; }

std::span<const Field<OtherName>> OtherName::Fields() {
    static constexpr Field<OtherName> kRows[] = {
        {"ListID", &OtherName::list_id_, kRecord | kMod},
        {"TimeCreated", &OtherName::time_created_, kRecord},
        {"TimeModified", &OtherName::time_modified_, kRecord},
        {"EditSequence", &OtherName::edit_sequence_, kRecord | kMod},
        {"Name", &OtherName::name_, kAll},
        {.element = "IsActive", .slot = &OtherName::is_active_, .bodies = kAll, .ret_flag = FlagText::TrueFalse,
         .condition = &ModFrom<OtherName, 3>, .add_flag = FlagText::TrueFalse, .setter = kChangeAnyVersion},
        {.element = "CompanyName", .slot = &OtherName::company_name_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeAnyVersion},
        {.element = "Salutation", .slot = &OtherName::salutation_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "FirstName", .slot = &OtherName::first_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "MiddleName", .slot = &OtherName::middle_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        // A modify leaves out a last name equal to the first.
        {.element = "LastName", .slot = &OtherName::last_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .condition = &OtherName::LastNameGate, .setter = kChangeAnyVersion},
        // QuickBooks desktop takes no suffix, mobile or pager for other names.
        {"Suffix", &OtherName::suffix_, kRecord},
        {"OtherNameAddress", &kNameAddress<OtherName, &OtherName::address_, AddressWrite::Always>, kAll},
        {.element = "Phone", .slot = &OtherName::phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {"Mobile", &OtherName::mobile_, kRecord},
        {"Pager", &OtherName::pager_, kRecord},
        {.element = "AltPhone", .slot = &OtherName::alt_phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "Fax", .slot = &OtherName::fax_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "Email", .slot = &OtherName::email_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "Contact", .slot = &OtherName::contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "AltContact", .slot = &OtherName::alt_contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeAnyVersion},
        {.element = "AccountNumber", .slot = &OtherName::account_number_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeAnyVersion},
        // The notes are set by the add alone, and kept when read back
        // rather than passed over: a record read and written again would
        // otherwise lose them.
        {.element = "Notes", .slot = &OtherName::notes_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .min_version = QbxmlVersion(3), .setter = kChangeAddOnly},
        {"UserData", &OtherName::user_data_, kRecord},
        {"DataExtRet", &kDataExtRow<OtherName>, kParse},
    };
    return kRows;
}

std::span<const CheckRule<OtherName>> OtherName::Checks() {
    static constexpr CheckRule<OtherName> kRules[] = {
        {&OtherName::company_name_, 41, ErrorId::VendorNameTooLong, "Company Name"},
        {&OtherName::salutation_, 15, ErrorId::SalutationTooLong, "Salutation"},
        {&OtherName::first_name_, 25, ErrorId::PersonNameTooLong, "First Name"},
        {&OtherName::middle_name_, 5, ErrorId::MiddleNameTooLong, "Middle Name"},
        {.check =
             [](OtherName& o, yxErrors& e) {
                 if (TextLength(o.last_name_) > 25) {
                     e.Add(ErrorId::PersonNameTooLong, "Last Name");
                 } else if (!o.first_name_.empty() && o.last_name_ == o.first_name_) {
                     e.Add(ErrorId::LastNameSameAsFirst, "Last Name");
                 }
             }},
        {.check =
             [](OtherName& o, yxErrors& e) {
                 if (!o.address_->Validate()) e.Add(ErrorId::AddressError, "OtherName Address");
             }},
        {&OtherName::phone_, 21, ErrorId::PhoneTooLong, "Phone"},
        {&OtherName::alt_phone_, 21, ErrorId::PhoneTooLong, "Alt Phone"},
        {&OtherName::fax_, 21, ErrorId::PhoneTooLong, "Fax"},
        {&OtherName::email_, 99, ErrorId::EmailTooLong, "Email"},
        {&OtherName::contact_, 41, ErrorId::ContactNameTooLong, "Contact"},
        {&OtherName::alt_contact_, 41, ErrorId::ContactNameTooLong, "Alt Contact"},
        {&OtherName::account_number_, 99, ErrorId::NameAccountNumberTooLong, "Account Number"},
    };
    return kRules;
}

void OtherName::ParseFields(platform::XmlNode record) {
    ListObject::ParseFields(record);
    AddressAccess::SetObjectState(*address_, ywObjectStateClean);
}

std::shared_ptr<OtherName> OtherNames::Add(const NewOtherName& v) {
    auto name = std::make_shared<OtherName>();
    Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "OtherName");
    ListObjectAccess::SetName(*name, v.Name);
    name->SetAccountNumber(v.AccountNumber);
    name->SetAltContact(v.AltContact);
    name->SetAltPhone(v.AltPhone);
    name->SetCompanyName(v.CompanyName);
    name->SetContact(v.Contact);
    name->SetEmail(v.Email);
    name->SetFax(v.Fax);
    name->SetFirstName(v.FirstName);
    name->SetIsActive(v.IsActive);
    name->SetLastName(v.LastName);
    name->SetMiddleName(v.MiddleName);
    name->SetPhone(v.Phone);
    name->SetSalutation(v.Salutation);
    SetAddressFrom(*name->address_, v);
    AddKeyedMember(name);
    return name;
}

}  // namespace quadrel
