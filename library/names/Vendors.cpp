// The vendor record: its field table, checks, copies and open payables;
// the vendor collection: Add, Rename and the balance-filtered queries.
#include "library/names/Vendors.h"

#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"
#include "library/framework/SystemSettings.h"
#include "library/qbxml/ResponseNav.h"
#include "library/records/AddressAccess.h"
#include "library/records/LineAccess.h"

namespace quadrel {
namespace {

constexpr std::uint8_t kAll = kRecord | kAdd | kMod;

}  // namespace

Vendor::Vendor()
    : NameCustomFields(kDescriptor.object_type),
      pending_key_(NextPendingKey()),
      vendor_type_(yxListObjectRef::Make(ywListVendorTypes)),
      terms_(yxListObjectRef::Make(ywListTerms)),
      address_(std::make_shared<quadrel::Address>()) {
    if (SessionKeepsCurrencies()) currency_ = yxListObjectRef::Make(ywListCurrencies);
}

bool Vendor::Eligible1099Gate(const Vendor&, Body body) {
    return !Session().IsNonUS && (body != kMod || SessionFrom(QbxmlVersion(3)));
}

bool Vendor::OpeningBalanceGate(const Vendor& v, Body) { return !v.opening_balance_.IsZero(); }

std::span<const Field<Vendor>> Vendor::Fields() {
    // The credit limit: an add carries a limit above 0; a modify (from
    // qbXML 3.0) the limit, or an empty one that clears it.
    static constexpr FieldCodec<Vendor> kCreditLimit{
        [](Vendor& v, platform::XmlNode child) { v.credit_limit_ = ParseQbAmount(child.Text()); },
        [](const Vendor& v, xmlBldr& b, std::string_view element, Body body) {
            const bool set = v.credit_limit_ > Amount{};
            if (body == kRet) {
                b.CreateElement(element, FormatQbAmount(v.credit_limit_));
            } else if (body == kAdd) {
                if (set) b.CreateElement(element, FormatQbAmount(v.credit_limit_));
            } else if (SessionFrom(QbxmlVersion(3))) {
                b.CreateElement(element, set ? FormatQbAmount(v.credit_limit_) : "");
            }
        },
        [](Vendor& v) { v.credit_limit_ = {}; },
    };
    static constexpr auto kFrom3InMod = &ModFrom<Vendor, 3>;
    static constexpr Field<Vendor> kRows[] = {
        {"ListID", &Vendor::list_id_, kRecord | kMod},
        {"TimeCreated", &Vendor::time_created_, kRecord},
        {"TimeModified", &Vendor::time_modified_, kRecord},
        {"EditSequence", &Vendor::edit_sequence_, kRecord | kMod},
        {"Name", &Vendor::name_, kAll},
        {.element = "IsActive", .slot = &Vendor::is_active_, .bodies = kAll, .condition = kFrom3InMod,
         .setter = kChangeFrom3},
        {.element = "CompanyName", .slot = &Vendor::company_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Salutation", .slot = &Vendor::salutation_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "FirstName", .slot = &Vendor::first_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "MiddleName", .slot = &Vendor::middle_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "LastName", .slot = &Vendor::last_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        // QuickBooks desktop takes no suffix, mobile or pager for vendors.
        {"Suffix", &Vendor::suffix_, kRecord},
        {"VendorAddress", &kNameAddress<Vendor, &Vendor::address_, AddressWrite::Always>, kAll},
        {.element = "Phone", .slot = &Vendor::phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {"Mobile", &Vendor::mobile_, kRecord},
        {"Pager", &Vendor::pager_, kRecord},
        {.element = "AltPhone", .slot = &Vendor::alt_phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Fax", .slot = &Vendor::fax_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Email", .slot = &Vendor::email_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Contact", .slot = &Vendor::contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "AltContact", .slot = &Vendor::alt_contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "NameOnCheck", .slot = &Vendor::name_on_check_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        // The record keeps the notes before the account number.
        {"Notes", &Vendor::notes_, kRet},
        {.element = "AccountNumber", .slot = &Vendor::account_number_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeFrom1},
        // Notes travel from qbXML 3.0; a modify writes them also when cleared.
        {.element = "Notes", .slot = &Vendor::notes_, .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmptyInAdd,
         .min_version = QbxmlVersion(3), .setter = kChangeFrom3},
        {.element = "VendorTypeRef", .slot = &Vendor::vendor_type_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ListID, .setter = kChangeFrom3},
        {.element = "TermsRef", .slot = &Vendor::terms_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ListID, .setter = kChangeFrom3},
        {"CreditLimit", &kCreditLimit, kAll},
        {.element = "VendorTaxIdent", .slot = &Vendor::tax_id_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .condition = kFrom3InMod, .setter = kChangeFrom3},
        {.element = "IsVendorEligibleFor1099", .slot = &Vendor::eligible_for_1099_, .bodies = kAll,
         .condition = &Vendor::Eligible1099Gate, .setter = kChangeFrom1},
        {.element = "Balance", .slot = &Vendor::balance_, .bodies = kRecord, .setter = kChangeAddOnly},
        {.element = "OpenBalance", .slot = &Vendor::opening_balance_, .bodies = kParse | kAdd,
         .condition = &Vendor::OpeningBalanceGate, .setter = kChangeAddOnly},
        {.element = "OpenBalanceDate", .slot = &Vendor::opening_balance_date_, .bodies = kParse | kAdd,
         .condition = &Vendor::OpeningBalanceGate, .setter = kChangeAddOnly},
        // The record writes the currency wherever the vendor keeps one, a
        // US company with multicurrency on as well as a non-US edition, so
        // that a currency read from QuickBooks is not lost when the record
        // is read back.
        {"CurrencyRef", &Vendor::currency_, kRecord | kAdd},
        {.element = "AppendNotes", .slot = &Vendor::append_notes_, .bodies = kParse, .setter = kChangeAnyVersion},
        {"UserData", &Vendor::user_data_, kRecord},
        {"DataExtRet", &kDataExtRow<Vendor>, kParse},
    };
    return kRows;
}

std::span<const CheckRule<Vendor>> Vendor::Checks() {
    static constexpr CheckRule<Vendor> kRules[] = {
        {&Vendor::company_name_, 41, ErrorId::VendorNameTooLong, "Company Name"},
        {&Vendor::salutation_, 15, ErrorId::SalutationTooLong, "Salutation"},
        {&Vendor::first_name_, 25, ErrorId::PersonNameTooLong, "First Name"},
        {&Vendor::middle_name_, 5, ErrorId::MiddleNameTooLong, "Middle Name"},
        {&Vendor::last_name_, 25, ErrorId::PersonNameTooLong, "Last Name"},
        {.check = [](Vendor& v, yxErrors& e) { AddressAccess::ValidateInto(*v.address_, "Address", e); }},
        {&Vendor::phone_, 21, ErrorId::PhoneTooLong, "Phone"},
        {&Vendor::alt_phone_, 21, ErrorId::PhoneTooLong, "Alt Phone"},
        {&Vendor::fax_, 21, ErrorId::PhoneTooLong, "Fax"},
        {&Vendor::email_, 99, ErrorId::EmailTooLong, "Email"},
        {&Vendor::contact_, 41, ErrorId::ContactNameTooLong, "Contact"},
        {&Vendor::alt_contact_, 41, ErrorId::ContactNameTooLong, "Alt Contact"},
        {&Vendor::name_on_check_, 41, ErrorId::NameOnCheckTooLong, "Name On Check"},
        {&Vendor::account_number_, 99, ErrorId::NameAccountNumberTooLong, "Account Number"},
        {.check =
             [](Vendor& v, yxErrors& e) {
                 if (TextLength(v.VendorType()) > 159) e.Add(ErrorId::VendorTypeNameTooLong, "Vendor Type: Full Name");
             }},
        {.check =
             [](Vendor& v, yxErrors& e) {
                 if (TextLength(v.Terms()) > 31) e.Add(ErrorId::TermsNameTooLong, "TermsRef: Full Name");
             }},
        {&Vendor::tax_id_, 15, ErrorId::VendorTaxIdTooLong, "Tax ID"},
        {&Vendor::notes_, 4095, ErrorId::VendorNotesTooLong, "Notes"},
        {.check =
             [](Vendor& v, yxErrors& e) {
                 if (v.eligible_for_1099_ && (v.tax_id_.empty() || v.address_->IsEmpty())) {
                     e.Add(ErrorId::Vendor1099Incomplete, "Eligible For 1099");
                 }
             }},
    };
    return kRules;
}

std::string Vendor::CollectionKey() const {
    return StoredState() == ywObjectStateNew ? pending_key_ : FullName();
}

void Vendor::SetName(std::string name) {
    GuardField(kChangeFrom1, name != name_);
    name_ = std::move(name);
}

void Vendor::ParseFields(platform::XmlNode record) {
    ListObject::ParseFields(record);
    AddressAccess::SetObjectState(*address_, ywObjectStateClean);
}

std::string Vendor::CurrencyType() const { return currency_ ? currency_->FullName() : std::string(); }

void Vendor::SetCurrencyType(std::string v) {
    if (!SessionKeepsCurrencies()) return;
    if (!currency_) currency_ = yxListObjectRef::Make(ywListCurrencies);
    RenameRef(*currency_, std::move(v));
}

void Vendor::Copy(const Vendor& from) {
    account_number_ = from.account_number_;
    from.address_->CopyAddress(*address_);
    alt_contact_ = from.alt_contact_;
    alt_phone_ = from.alt_phone_;
    append_notes_ = from.append_notes_;
    balance_ = from.balance_;
    pending_key_ = from.StoredState() == ywObjectStateNew ? from.pending_key_ : from.FullName();
    company_name_ = from.company_name_;
    contact_ = from.contact_;
    credit_limit_ = from.credit_limit_;
    edit_sequence_ = from.edit_sequence_;
    eligible_for_1099_ = from.eligible_for_1099_;
    email_ = from.email_;
    fax_ = from.fax_;
    first_name_ = from.first_name_;
    is_active_ = from.is_active_;
    last_name_ = from.last_name_;
    list_id_ = from.list_id_;
    middle_name_ = from.middle_name_;
    name_ = from.name_;
    name_on_check_ = from.name_on_check_;
    notes_ = from.notes_;
    SetObjectState(from.StoredState());
    opening_balance_ = from.opening_balance_;
    opening_balance_date_ = from.opening_balance_date_;
    phone_ = from.phone_;
    salutation_ = from.salutation_;
    tax_id_ = from.tax_id_;
    ListRefAccess::SetFullName(*terms_, from.Terms());
    time_created_ = from.time_created_;
    time_modified_ = from.time_modified_;
    ListRefAccess::SetFullName(*vendor_type_, from.VendorType());
}

std::shared_ptr<Vendor> Vendor::Clone() const {
    auto copy = std::make_shared<Vendor>();
    copy->Copy(*this);
    return copy;
}

std::int32_t Vendor::GetBillsAndCredits(std::string_view ap_account) {
    RequireQbxmlVersion(2);
    Errors()->Clear();
    xmlBldr b;
    b.NewClear();
    b.OpenAggregateOnly("BillToPayQueryRq");
    b.OpenAggregateOnly("PayeeEntityRef");
    b.CreateElement("FullName", FullName());
    b.EndAggregate("PayeeEntityRef");
    if (!ap_account.empty()) {
        b.OpenAggregateOnly("APAccountRef");
        b.CreateElement("FullName", ap_account);
        b.EndAggregate("APAccountRef");
    }
    b.EndAggregate("BillToPayQueryRq");
    const XmlDom response = b.NewSendRequest();
    open_bills_ = std::make_shared<txnLinkedTransactions>();
    open_credits_ = std::make_shared<txnLinkedTransactions>();
    // A refusal is the vendor's error, not an empty list of payables.
    if (b.ErrNumber() != 0) {
        Errors()->Add(static_cast<std::uint32_t>(b.ErrNumber()), {}, b.ErrMsg());
        return 0;
    }
    for (platform::XmlNode entry : FirstResponse(*response).ChildNodes()) {
        const platform::XmlNode open = entry.FirstChild();
        if (open.Empty()) continue;
        LineAccess::AddParsedLine(*(open.BaseName() == "BillToPay" ? open_bills_ : open_credits_), open);
    }
    return 0;
}

std::shared_ptr<txnLinkedTransactions> Vendor::OpenBills() const {
    RequireQbxmlVersion(2);
    if (!open_bills_) Raise(ErrorId::BillsAndCreditsNotLoaded);
    return open_bills_;
}

std::shared_ptr<txnLinkedTransactions> Vendor::OpenCredits() const {
    RequireQbxmlVersion(2);
    if (!open_credits_) Raise(ErrorId::BillsAndCreditsNotLoaded);
    return open_credits_;
}

std::shared_ptr<yxVendorPayment> Vendor::Payment() {
    if (payment_) return payment_;
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    if (!company) return nullptr;
    payment_ = company->NewVendorPayment();
    if (payment_) payment_->SetPayee(Name());
    return payment_;
}

std::int32_t Vendor::AddPaymentForPosting() {
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    if (payment_ && company && company->PostVendorPayment(payment_)) payment_.reset();
    return 0;
}

// --- Vendors -----------------------------------------------------------------------------

std::shared_ptr<Vendor> Vendors::Add(const NewVendor& v) {
    auto vendor = std::make_shared<Vendor>();
    Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Vendor");
    vendor->SetName(v.Name);
    vendor->SetAccountNumber(v.AccountNumber);
    vendor->SetAltContact(v.AltContact);
    vendor->SetAltPhone(v.AltPhone);
    vendor->SetCompanyName(v.CompanyName);
    vendor->SetContact(v.Contact);
    vendor->SetCreditLimit(v.CreditLimit);
    vendor->SetEligibleFor1099(v.EligibleFor1099);
    vendor->SetEmail(v.Email);
    vendor->SetFax(v.Fax);
    vendor->SetFirstName(v.FirstName);
    vendor->SetIsActive(v.IsActive);
    vendor->SetLastName(v.LastName);
    vendor->SetMiddleName(v.MiddleName);
    vendor->SetNameOnCheck(v.NameOnCheck);
    vendor->SetOpeningBalance(v.OpeningBalance);
    vendor->SetOpeningBalanceDate(v.OpeningBalanceDate);
    vendor->SetPhone(v.Phone);
    vendor->SetSalutation(v.Salutation);
    vendor->SetTaxId(v.TaxId);
    vendor->SetTerms(v.Terms);
    vendor->SetVendorType(v.VendorType);
    SetAddressFrom(*vendor->address_, v);
    vendor->SetCurrencyType(v.CurrencyType);
    AddKeyedMember(vendor);
    return vendor;
}

bool Vendors::Rename(const std::shared_ptr<Vendor>& vendor, std::string new_name) {
    if (!vendor) return false;
    if (vendor->StoredState() == ywObjectStateNew) {
        vendor->SetName(std::move(new_name));
        return true;
    }
    Remove(std::string_view(vendor->CollectionKey()));
    vendor->SetName(std::move(new_name));
    AddKeyedMember(vendor);
    return true;
}

bool Vendors::HasDirtySubRecords(const ListObjectBase& member) const {
    return static_cast<const Vendor&>(member).address_->ObjectState() == ywObjectStateDirty;
}

std::vector<std::string> Vendors::CustomFieldNames() {
    if (!custom_field_names_) custom_field_names_ = CustomFieldNamesFor(Vendor::kDescriptor.object_type);
    return *custom_field_names_;
}

long Vendors::GetAll(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 3, max_returned, mdb_path, {balance_filter, balance});
}

long Vendors::GetActive(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 1, max_returned, mdb_path, {balance_filter, balance});
}

long Vendors::GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                             std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByNameRange(OwnQuery(), from_name, to_name, max_returned, mdb_path, {balance_filter, balance});
}

long Vendors::GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                             std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByNameMatch(OwnQuery(), match, match_type, max_returned, mdb_path, {balance_filter, balance});
}

long Vendors::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::int32_t balance_filter,
                            Amount balance, std::string_view mdb_path) {
    return QueryByDateSpan(OwnQuery(), from_date, to_date, max_returned, mdb_path, {balance_filter, balance});
}

}  // namespace quadrel
