// The customer record: its field table, checks and copies; the customer
// collection: Add, Rename, the balance-filtered queries, the field list,
// the iterator and the commit's report of stored customers.
#include "library/names/Customers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <optional>
#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/SystemSettings.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/records/AddressAccess.h"

namespace quadrel {
namespace {

// Maps customers to and from qbXML and runs the collection that queries, adds, renames and pages
// through them. Fields ties each element to a member, the bodies it appears in and its version and
// edition gates; Checks holds the rules that ValidateFields runs. New customers are keyed by a
// pending key, others by FullName, and Add and Rename keep to that. GetFirst stores the page size
// and iterator ID that GetNext sends again, so it has to come first. Stored members gather in
// committed_ until OnCommitExchanged raises one event for them.
constexpr std::uint8_t kRequests = kAdd | kMod;
constexpr std::uint8_t kAll = kRecord | kAdd | kMod;

// Maps the field codes a caller may list to the element names a query asks for. The custom field
// codes share "DataExtRet", because qbXML returns every custom field under that one element.
constexpr struct {
    std::int32_t code;
    std::string_view element;
} kFieldElements[] = {
    {ywFldFullName, "FullName"},
    {ywFldListId, "ListID"},
    {ywFldItemSalesDesc, "SalesDesc"},
    {ywFldIsActive, "IsActive"},
    {ywFldCustom1, "DataExtRet"},
    {ywFldCustom2, "DataExtRet"},
    {ywFldCustom3, "DataExtRet"},
    {ywFldCustom4, "DataExtRet"},
    {ywFldCustom5, "DataExtRet"},
    {ywFldCustom6, "DataExtRet"},
    {ywFldCustom7, "DataExtRet"},
    {ywFldName, "Name"},
    {ywFldCustCompanyName, "CompanyName"},
    {ywFldCustSalutation, "Salutation"},
    {ywFldCustFirstName, "FirstName"},
    {ywFldCustLastName, "LastName"},
    {ywFldCustPhone, "Phone"},
    {ywFldCustAltPhone, "AltPhone"},
    {ywFldCustFax, "Fax"},
    {ywFldCustEmail, "Email"},
    {ywFldCustContact, "Contact"},
    {ywFldCustAltContact, "AltContact"},
    {ywFldCustType, "CustomerTypeRef"},
    {ywFldCustTerms, "TermsRef"},
    {ywFldCustSalesRep, "SalesRepRef"},
    {ywFldCustBalance, "Balance"},
    {ywFldCustTotalBalance, "TotalBalance"},
    {ywFldCustResaleNumber, "ResaleNumber"},
    {ywFldCustAccountNumber, "AccountNumber"},
    {ywFldCustBillToAddress, "BillAddress"},
    {ywFldItemOnHand, "QuantityOnHand"},
    {ywFldItemOnSalesOrder, "QuantityOnSalesOrder"},
    {ywFldItemOnOrder, "QuantityOnOrder"},
    {ywFldItemPrice, "SalesPrice"},
};

// A count attribute; nothing when it is missing or not a number.
std::optional<long> ReadCount(std::string_view text) {
    long value = 0;
    // from_chars stops at the first character it cannot use: "12x" gives 12 with `end` on the "x".
    // Comparing `end` with the end of the text refuses such a value, and a number too large for
    // long is refused through `ec`.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The returned view points into the static table and stays valid. A code without a row gives an
// empty view.
std::string_view FieldElementName(std::int32_t code) noexcept {
    for (const auto& row : kFieldElements) {
        if (row.code == code) return row.element;
    }
    return {};
}

// --- Customer ------------------------------------------------------------------------------

Customer::Customer()
    : NameCustomFields(kDescriptor.object_type),
      pending_key_(NextPendingKey()),
      customer_type_(yxListObjectRef::Make(ywListCustomerTypes)),
      terms_(yxListObjectRef::Make(ywListTerms)),
      sales_rep_(yxListObjectRef::Make(ywListSalesRep)),
      sales_tax_code_(yxListObjectRef::Make(ywListSalesTaxCodes)),
      sales_tax_item_(yxListObjectRef::Make(ywListItems)),
      job_type_(yxListObjectRef::Make(ywListJobTypes)),
      payment_method_(yxListObjectRef::Make(ywListPaymentMethods)),
      price_level_(yxListObjectRef::Make(ywListPriceLevels)),
      bill_to_(std::make_shared<Address>()),
      ship_to_(std::make_shared<Address>()),
      credit_card_(std::make_shared<quadrel::CreditCard>()) {
    ListRefAccess::SetIsParent(*parent_ref_, true);
    // Both references exist only if the session calls for them at the time of construction, so
    // tax_code_ and currency_ may be null. The accessors test for that, and the setters create the
    // reference when it is needed later.
    if (Session().IsNonUS) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
    if (SessionKeepsCurrencies()) currency_ = yxListObjectRef::Make(ywListCurrencies);
}

bool Customer::TaxCodeGate(const Customer&, Body) {
    const SessionState& s = Session();
    // The lowest version depends on the edition: a UK or Australian session needs 3.0, another one
    // outside the US 2.0. At 2.0 a Canadian session passes and a UK session does not.
    return s.IsNonUS && s.SessionVersion >= QbxmlVersion(s.IsUK || s.IsAU ? 3 : 2);
}

bool Customer::RegistrationGate(const Customer&, Body) {
    // QuickBooks takes the number in the editions outside the US only (the
    // row's edition gate), from qbXML 8.0.
    return Session().Country != "US" && SessionFrom(QbxmlVersion(8));
}

bool Customer::UsingTaxCodeGate(const Customer&, Body) {
    // The customer's own requests have a place for it in the editions
    // outside the US from qbXML 3.0 to 5.0, and in the Canadian qbXML; from
    // 8.0 on it is a sales tax preference of the company instead.
    const SessionState& s = Session();
    // Traced: a US session fails here at once. A UK session at 5.0 passes both lines, and at 6.0
    // it fails the second. A session whose version text starts with "CA" passes from 3.0 on
    // without an upper bound.
    if (!s.IsNonUS || !SessionFrom(QbxmlVersion(3))) return false;
    return s.VersionText.starts_with("CA") || !SessionFrom(QbxmlVersion(6));
}

// The table is the single place that says how a customer is read and written. Keep the rows in
// element order, since qbXML fixes the order of the children in a request. That is why CurrencyRef
// has two rows: its place in the record differs from its place in an add. The codecs cover
// elements that need more than a copy between text and member.
std::span<const Field<Customer>> Customer::Fields() {
    // The credit limit: the add body writes it while the limit is on, the
    // modify body (from qbXML 3.0) writes it or, when off, clears it.
    static constexpr FieldCodec<Customer> kCreditLimit{
        [](Customer& c, platform::XmlNode child) {
            c.credit_limit_ = ParseQbAmount(child.Text());
            // The presence of the element is what switches the limit on. ParseFields switches it
            // off beforehand, so a record without CreditLimit ends with no limit.
            c.credit_limit_enabled_ = true;
        },
        [](const Customer& c, xmlBldr& b, std::string_view element, Body body) {
            if (body == kRet) {
                // The record body writes the amount whether or not the limit is on.
                b.CreateElement(element, FormatQbAmount(c.credit_limit_));
            } else if (body == kAdd) {
                if (c.credit_limit_enabled_) b.CreateElement(element, FormatQbAmount(c.credit_limit_));
            } else if (SessionFrom(QbxmlVersion(3))) {
                // An empty element and a zero amount differ here: a limit switched off is sent as
                // empty text, while SetCreditLimit with zero keeps it on and sends the formatted
                // zero.
                b.CreateElement(element, c.credit_limit_enabled_ ? FormatQbAmount(c.credit_limit_) : "");
            }
        },
        [](Customer& c) { c.credit_limit_ = {}; },
    };
    // The card (from qbXML 3.0): an add carries one that holds data, a
    // modify one that also changed.
    static constexpr FieldCodec<Customer> kCard{
        [](Customer& c, platform::XmlNode child) { c.credit_card_->ParseCardInfo(child); },
        [](const Customer& c, xmlBldr& b, std::string_view element, Body body) {
            const quadrel::CreditCard& card = *c.credit_card_;
            if (!SessionFrom(QbxmlVersion(3)) || card.IsEmpty()) return;
            // Only a Clean card is held back, so a New card that holds data goes into a modify
            // just as a Dirty one does.
            if (body == kMod && card.ObjectState() == ywObjectStateClean) return;
            b.OpenAggregateOnly(element);
            card.WriteCardBody(b);
            b.EndAggregate(element);
        },
        [](Customer& c) { c.credit_card_->ParseNone(); },
    };
    // The FullName as QuickBooks sends it; the record writes the one the
    // customer computes (the parent's FullName, ":" and the name).
    static constexpr FieldCodec<Customer> kFullName{
        [](Customer& c, platform::XmlNode child) { c.received_full_name_ = child.Text(); },
        [](const Customer& c, xmlBldr& b, std::string_view element, Body) { b.CreateElement(element, c.FullName()); },
        [](Customer& c) { c.received_full_name_.clear(); },
    };
    static constexpr auto kFrom3InMod = &ModFrom<Customer, 3>;
    static constexpr Field<Customer> kRows[] = {
        {"ListID", &Customer::list_id_, kRecord | kMod},
        {"TimeCreated", &Customer::time_created_, kRecord},
        {"TimeModified", &Customer::time_modified_, kRecord},
        {"EditSequence", &Customer::edit_sequence_, kRecord | kMod},
        {.element = "Name", .slot = &Customer::name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd},
        {"FullName", &kFullName, kRecord},
        {.element = "IsActive", .slot = &Customer::is_active_, .bodies = kAll, .condition = kFrom3InMod,
         .setter = kChangeFrom3},
        {"ParentRef", &Customer::parent_ref_, kRecord | kAdd},
        {"Sublevel", &Customer::sublevel_, kRecord},
        {.element = "CompanyName", .slot = &Customer::company_name_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeFrom1},
        {.element = "Salutation", .slot = &Customer::salutation_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "FirstName", .slot = &Customer::first_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "MiddleName", .slot = &Customer::middle_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "LastName", .slot = &Customer::last_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        // QuickBooks desktop takes no suffix, print-as name, mobile or pager
        // for customers: they are kept for the record only.
        {"Suffix", &Customer::suffix_, kRecord},
        {"BillAddress", &kNameAddress<Customer, &Customer::bill_to_, AddressWrite::WhenChanged>, kAll},
        {"ShipAddress", &kNameAddress<Customer, &Customer::ship_to_, AddressWrite::WhenChanged>, kAll},
        {"PrintAs", &Customer::print_as_, kRecord},
        {.element = "Phone", .slot = &Customer::phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {"Mobile", &Customer::mobile_, kRecord},
        {"Pager", &Customer::pager_, kRecord},
        {.element = "AltPhone", .slot = &Customer::alt_phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Fax", .slot = &Customer::fax_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Email", .slot = &Customer::email_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Contact", .slot = &Customer::contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "AltContact", .slot = &Customer::alt_contact_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeWhenDifferent},
        {.element = "CustomerTypeRef", .slot = &Customer::customer_type_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom3},
        {.element = "TermsRef", .slot = &Customer::terms_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom3},
        {.element = "SalesRepRef", .slot = &Customer::sales_rep_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom3},
        {"Balance", &Customer::balance_, kRecord},
        {"TotalBalance", &Customer::total_balance_, kRecord},
        {.element = "OpenBalance", .slot = &Customer::opening_balance_, .bodies = kParse | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kChangeAddOnly},
        {.element = "OpenBalanceDate", .slot = &Customer::opening_balance_date_, .bodies = kParse | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kChangeAddOnly},
        // The Canadian qbXML's alone: the others' customers have no place
        // for it.
        {.element = "TaxCodeRef", .slot = &Customer::tax_code_, .bodies = kParse | kRequests,
         .condition = &Customer::TaxCodeGate, .ref_form = RefForm::ForcedInMod, .edition = EditionGate::Canada,
         .setter = kChangeFrom2},
        // Every edition's but the Canadian (which takes the tax code above);
        // the item the US edition's alone: set elsewhere, each is refused.
        {.element = "SalesTaxCodeRef", .slot = &Customer::sales_tax_code_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .edition = EditionGate::NotCanada, .setter = kChangeFrom3},
        {.element = "ItemSalesTaxRef", .slot = &Customer::sales_tax_item_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .edition = EditionGate::US, .setter = kChangeFrom3},
        {.element = "ResaleNumber", .slot = &Customer::resale_number_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .condition = kFrom3InMod, .setter = kChangeFrom3},
        {.element = "AccountNumber", .slot = &Customer::account_number_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeFrom1},
        {"CreditLimit", &kCreditLimit, kAll},
        {.element = "PreferredPaymentMethodRef", .slot = &Customer::payment_method_, .bodies = kParse | kRequests,
         .min_version = QbxmlVersion(3), .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom3},
        {"CreditCardInfo", &kCard, kParse | kRequests},
        {.element = "JobStatus",
         .slot = &kEnumText<Customer, &Customer::job_status_, yweJobStatus,
                            EnumForm{.zero_in_mod = true, .ret_description = true, .zero_in_ret = true}>,
         .bodies = kAll, .condition = kFrom3InMod},
        {.element = "JobStartDate", .slot = &Customer::job_start_date_, .bodies = kAll, .when = WriteWhen::NotEmpty,
         .condition = kFrom3InMod, .setter = kChangeFrom3},
        {.element = "JobProjectedEndDate", .slot = &Customer::job_projected_end_date_, .bodies = kAll,
         .when = WriteWhen::NotEmpty, .condition = kFrom3InMod, .setter = kChangeFrom3},
        {.element = "JobEndDate", .slot = &Customer::job_end_date_, .bodies = kAll, .when = WriteWhen::NotEmpty,
         .condition = kFrom3InMod, .setter = kChangeFrom3},
        {.element = "JobDesc", .slot = &Customer::job_description_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .condition = kFrom3InMod, .setter = kChangeFrom3},
        {"CurrencyRef", &Customer::currency_, kRecord},
        {.element = "JobTypeRef", .slot = &Customer::job_type_, .bodies = kAll, .condition = kFrom3InMod,
         .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom3},
        // Notes travel from qbXML 3.0; a modify writes them also when
        // cleared, so that QuickBooks clears them too.
        {.element = "Notes", .slot = &Customer::notes_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .min_version = QbxmlVersion(3), .setter = kChangeFrom3},
        // Neither goes into an add: QuickBooks desktop refuses both there, so
        // they are read and kept for the record only, as the suffix is.
        {"IsStatementWithParent", &Customer::is_statement_with_parent_, kRecord},
        {"DeliveryMethod",
         &kEnumText<Customer, &Customer::delivery_method_, yweDeliveryMethod,
                    EnumForm{.ret_description = true, .zero_in_ret = true}>,
         kRecord},
        {.element = "PriceLevelRef", .slot = &Customer::price_level_, .bodies = kParse | kRequests,
         .min_version = QbxmlVersion(4), .ref_form = RefForm::ForcedInMod, .setter = kChangeFrom4},
        {.element = "TaxRegistrationNumber", .slot = &Customer::tax_registration_number_,
         .bodies = kParse | kRequests, .when = WriteWhen::NotEmptyInAdd, .condition = &Customer::RegistrationGate,
         .edition = EditionGate::NonUS, .setter = kChangeWhenDifferent},
        {"CurrencyRef", &Customer::currency_, kAdd},
        {.element = "IsUsingCustomerTaxCode", .slot = &Customer::is_using_customer_tax_code_,
         .bodies = kParse | kRequests, .condition = &Customer::UsingTaxCodeGate, .setter = kChangeFrom3},
        {"UserData", &Customer::user_data_, kRecord},
        {"DataExtRet", &kDataExtRow<Customer>, kParse},
    };
    return kRows;
}

// A row with a member names the longest text allowed, the error to report and the label that goes
// with it. Several fields share an error ID, such as First Name and Last Name, so the label is
// what tells them apart. The rows with a lambda cover what a length cannot: the parent reference
// and the two addresses, which report into the customer's own error list under their "Bill To" and
// "Ship To" labels.
std::span<const CheckRule<Customer>> Customer::Checks() {
    static constexpr CheckRule<Customer> kRules[] = {
        {.check = [](Customer& c, yxErrors&) { ValidateParentRef(c, kDescriptor.list_type); }},
        {&Customer::company_name_, 41, ErrorId::CompanyNameTooLong, "Company Name"},
        {&Customer::salutation_, 15, ErrorId::SalutationTooLong, "Salutation"},
        {&Customer::first_name_, 25, ErrorId::PersonNameTooLong, "First Name"},
        {&Customer::middle_name_, 5, ErrorId::MiddleNameTooLong, "Middle Name"},
        {&Customer::last_name_, 25, ErrorId::PersonNameTooLong, "Last Name"},
        {&Customer::phone_, 21, ErrorId::PhoneTooLong, "Phone"},
        {.check = [](Customer& c, yxErrors& e) { AddressAccess::ValidateInto(*c.bill_to_, "Bill To", e); }},
        {.check = [](Customer& c, yxErrors& e) { AddressAccess::ValidateInto(*c.ship_to_, "Ship To", e); }},
        {&Customer::alt_phone_, 21, ErrorId::PhoneTooLong, "Alt Phone"},
        {&Customer::email_, 99, ErrorId::EmailTooLong, "Email"},
        {&Customer::contact_, 41, ErrorId::CompanyNameTooLong, "Contact"},
        {&Customer::alt_contact_, 41, ErrorId::CompanyNameTooLong, "Alt Contact"},
        {&Customer::resale_number_, 15, ErrorId::ResaleNumberTooLong, "Resale Number"},
        {&Customer::account_number_, 99, ErrorId::NameAccountNumberTooLong, "Account Number"},
        {&Customer::job_description_, 99, ErrorId::JobDescTooLong, "JobDescription"},
        {&Customer::notes_, 4095, ErrorId::VendorNotesTooLong, "Notes"},
        {&Customer::fax_, 21, ErrorId::PhoneTooLong, "Fax"},
    };
    return kRules;
}

// A stored state of New or Dirty is returned as it is; only a Clean customer is judged by its
// parts. If a caller changes the city of a Clean customer's billing address, the address turns
// Dirty and the customer reads Dirty, although its stored state is still Clean. A part that is
// merely New does not count. Code that needs the customer's own state, such as CollectionKey, uses
// StoredState instead.
ywEnumObjectState Customer::ObjectState() const {
    const ywEnumObjectState stored = StoredState();
    if (stored != ywObjectStateClean) return stored;
    const bool sub_dirty = bill_to_->ObjectState() == ywObjectStateDirty ||
                           ship_to_->ObjectState() == ywObjectStateDirty ||
                           credit_card_->ObjectState() == ywObjectStateDirty;
    return sub_dirty ? ywObjectStateDirty : ywObjectStateClean;
}

std::string Customer::CollectionKey() const {
    // A New customer keeps the key it drew at construction, so changing its name does not move it
    // in the collection, and two new customers with the same name do not collide. For any other
    // state the key follows the name, and whoever changes the name must re-key the member, as
    // Rename does.
    return StoredState() == ywObjectStateNew ? pending_key_ : FullName();
}

void Customer::SetName(std::string name) {
    // The guard is told whether the name differs, so it has to run before the assignment
    // overwrites the old one.
    GuardField(kChangeFrom1, name != name_);
    name_ = std::move(name);
}

void Customer::ParseFields(platform::XmlNode record) {
    // Must come before the base parse: the CreditLimit codec only ever switches the flag on, so a
    // re-read would otherwise keep a limit that the new record no longer has.
    credit_limit_enabled_ = false;
    ListObject::ParseFields(record);
    // ObjectState reports the customer as Dirty when an address or the card is. The parts are
    // therefore set Clean after parsing, or a customer just read could look changed.
    AddressAccess::SetObjectState(*bill_to_, ywObjectStateClean);
    AddressAccess::SetObjectState(*ship_to_, ywObjectStateClean);
    credit_card_->SetObjectState(ywObjectStateClean);
}

void Customer::ValidateFields() { RunChecks(*this, Checks(), *Errors()); }

std::string Customer::CDNTaxCode() const {
    RequireNonUS(true);
    // The reference is null in a customer that was built during a US session and never given a tax
    // code; that reads as empty text.
    return tax_code_ ? tax_code_->FullName() : std::string();
}

void Customer::SetCDNTaxCode(std::string v) {
    RequireNonUS(true);
    // Covers a customer built before the session was a non-US one, whose constructor made no
    // reference.
    if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
    ChangeRef(&Customer::tax_code_, std::move(v));
}

void Customer::SetIsUsingCustomerTaxCode(bool v) {
    RequireNonUS(true);
    // Only a change is refused when the requests have no place for the element. In a UK session at
    // 8.0, setting true on a customer that holds false raises, while setting false again goes
    // through to Change. The gate ignores its body argument, so kAdd stands for either request.
    if (v != is_using_customer_tax_code_ && !UsingTaxCodeGate(*this, kAdd)) {
        detail::RaiseNotInEdition("IsUsingCustomerTaxCode");
    }
    Change(&Customer::is_using_customer_tax_code_, v);
}

std::string Customer::CurrencyType() const { return currency_ ? currency_->FullName() : std::string(); }

void Customer::SetCurrencyType(std::string v) {
    // A session without currencies ignores the value instead of raising, which lets Add pass
    // CurrencyType on unconditionally.
    if (!SessionKeepsCurrencies()) return;
    if (!currency_) currency_ = yxListObjectRef::Make(ywListCurrencies);
    RenameRef(*currency_, std::move(v));
}

void Customer::SetCreditLimitEnabled(bool enabled) {
    GuardField(kChangeFrom3, enabled != credit_limit_enabled_);
    credit_limit_enabled_ = enabled;
    // Switching the limit off also drops the amount, so switching it on again starts from zero and
    // not from the former limit.
    if (!enabled) credit_limit_ = Amount{};
}

void Customer::SetCreditLimit(Amount limit) {
    // Setting a limit counts as a change also when only the flag moves. On a customer without a
    // limit the amount is already zero, so setting zero leaves the amount equal but switches the
    // limit on.
    GuardField(kChangeFrom3, limit != credit_limit_ || !credit_limit_enabled_);
    credit_limit_ = limit;
    credit_limit_enabled_ = true;
}

std::shared_ptr<quadrel::CreditCard> Customer::CreditCard() const {
    // The card is written from the same version on. The caller gets the customer's own card and
    // not a copy, so a change made through the pointer shows up in the customer's ObjectState and
    // requests.
    RequireQbxmlVersion(3);
    return credit_card_;
}

// Fills this customer from another by assigning members directly, which bypasses the guards of the
// setters. References and addresses are filled in place, not shared, so later changes to one
// customer do not reach the other. The target keeps its own list ID, edit sequence and pending
// key.
void Customer::Copy(const Customer& from) {
    account_number_ = from.account_number_;
    alt_contact_ = from.alt_contact_;
    alt_phone_ = from.alt_phone_;
    balance_ = from.balance_;
    from.bill_to_->CopyAddress(*bill_to_);
    company_name_ = from.company_name_;
    contact_ = from.contact_;
    credit_limit_ = from.credit_limit_;
    ListRefAccess::SetFullName(*customer_type_, from.CustomerType());
    email_ = from.email_;
    fax_ = from.fax_;
    first_name_ = from.first_name_;
    is_active_ = from.is_active_;
    job_description_ = from.job_description_;
    job_end_date_ = from.job_end_date_;
    job_projected_end_date_ = from.job_projected_end_date_;
    // The target's old children go first, or they would mix with the copied ones. The source's
    // list is read through children_ because it may be null when the source has no children; the
    // target's is reached through Children(). The entries are added anew from name and ID.
    Children()->Clear();
    if (from.children_) {
        for (const auto& entry : *from.children_) {
            Children()->Add(entry->FullName(), kDescriptor.list_type, entry->ListID());
        }
    }
    job_start_date_ = from.job_start_date_;
    job_status_ = from.job_status_;
    ListRefAccess::SetFullName(*job_type_, from.JobType());
    last_name_ = from.last_name_;
    middle_name_ = from.middle_name_;
    name_ = from.name_;
    notes_ = from.notes_;
    opening_balance_ = from.opening_balance_;
    opening_balance_date_ = from.opening_balance_date_;
    ListRefAccess::SetFullName(*parent_ref_, from.Parent());
    phone_ = from.phone_;
    resale_number_ = from.resale_number_;
    ListRefAccess::SetFullName(*sales_rep_, from.SalesRep());
    ListRefAccess::SetFullName(*sales_tax_code_, from.SalesTaxCode());
    ListRefAccess::SetFullName(*sales_tax_item_, from.SalesTaxItem());
    // The source has no reference if it was built in a US session; the target then keeps what it
    // had.
    if (Session().IsNonUS && from.tax_code_) {
        if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
        ListRefAccess::SetFullName(*tax_code_, from.tax_code_->FullName());
    }
    salutation_ = from.salutation_;
    from.ship_to_->CopyAddress(*ship_to_);
    sublevel_ = from.sublevel_;
    ListRefAccess::SetFullName(*terms_, from.Terms());
    total_balance_ = from.total_balance_;
    user_data_ = from.user_data_;
    // Takes the state the source reports, so a source that is Dirty only through an address or its
    // card gives a target whose stored state is Dirty.
    SetObjectState(from.ObjectState());
    ListRefAccess::SetFullName(*payment_method_, from.PaymentMethod());
    const quadrel::CreditCard& card = *from.credit_card_;
    // The card is copied through its public setters, and these turn a card that is not New into a
    // Dirty one. Copying into a customer whose card was already parsed therefore leaves that card
    // Dirty, even if the values are equal. In Clone the target's card is fresh and stays New.
    credit_card_->SetAddress(card.Address());
    credit_card_->SetCardNumber(card.CardNumber());
    credit_card_->SetExpirationMonth(card.ExpirationMonth());
    credit_card_->SetExpirationYear(card.ExpirationYear());
    credit_card_->SetNameOnCard(card.NameOnCard());
    credit_card_->SetPostalCode(card.PostalCode());
}

std::shared_ptr<Customer> Customer::Clone() const {
    // The copy starts as a new object with its own pending key, addresses, card and references,
    // and belongs to no collection until someone adds it.
    auto copy = std::make_shared<Customer>();
    copy->Copy(*this);
    return copy;
}

// --- Customers ------------------------------------------------------------------------------

Customers::~Customers() = default;

// Creates a customer in the master collection; on any other collection it raises. The values go
// through the ordinary setters, so their version and edition guards apply here too. The customer
// joins the collection only after all values are set, so an exception from a setter leaves the
// collection unchanged.
std::shared_ptr<Customer> Customers::Add(const NewCustomer& v) {
    auto c = std::make_shared<Customer>();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Customer");
    c->SetName(v.Name);
    ListObjectAccess::SetParent(*c, v.Parent);
    // The level is the number of names in the parent's FullName, counted as its colons plus one:
    // no parent gives 0, "Acme" gives 1 and "Acme:Kitchen" gives 2.
    c->sublevel_ = v.Parent.empty()
                       ? std::int16_t{0}
                       : static_cast<std::int16_t>(std::count(v.Parent.begin(), v.Parent.end(), ':') + 1);
    c->SetCustomerType(v.CustomerType);
    c->SetTerms(v.Terms);
    c->SetSalesRep(v.SalesRep);
    c->SetSalesTaxCode(v.SalesTaxCode);
    c->SetSalesTaxItem(v.SalesTaxItem);
    c->SetResaleNumber(v.ResaleNumber);
    // SetCreditLimit switches the limit on, so a zero here means that no limit was asked for. A
    // real limit of zero has to be set on the returned customer.
    if (!v.CreditLimit.IsZero()) c->SetCreditLimit(v.CreditLimit);
    c->SetOpeningBalance(v.OpeningBalance);
    c->SetOpeningBalanceDate(v.OpeningBalanceDate);
    c->SetJobStatus(v.JobStatus);
    c->SetJobStartDate(v.JobStartDate);
    c->SetJobProjectedEndDate(v.JobProjectedEndDate);
    c->SetJobEndDate(v.JobEndDate);
    c->SetJobDescription(v.JobDescription);
    c->SetJobType(v.JobType);
    c->SetAccountNumber(v.AccountNumber);
    c->SetAltContact(v.AltContact);
    c->SetAltPhone(v.AltPhone);
    c->SetCompanyName(v.CompanyName);
    c->SetContact(v.Contact);
    c->SetEmail(v.Email);
    c->SetFax(v.Fax);
    c->SetFirstName(v.FirstName);
    c->SetIsActive(v.IsActive);
    c->SetLastName(v.LastName);
    c->SetMiddleName(v.MiddleName);
    c->SetPhone(v.Phone);
    c->SetSalutation(v.Salutation);
    c->SetCurrencyType(v.CurrencyType);
    c->SetTaxRegistrationNumber(v.TaxRegistrationNumber);
    const auto fill = [](Address& a, const std::string& l1, const std::string& l2, const std::string& l3,
                         const std::string& city, const std::string& state, const std::string& country,
                         const std::string& postal) {
        a.SetLine1(l1);
        a.SetLine2(l2);
        a.SetLine3(l3);
        a.SetCity(city);
        a.SetState(state);
        a.SetCountry(country);
        a.SetPostalCode(postal);
    };
    fill(*c->bill_to_, v.BillToLine1, v.BillToLine2, v.BillToLine3, v.BillToCity, v.BillToState, v.BillToCountry,
         v.BillToPostalCode);
    fill(*c->ship_to_, v.ShipToLine1, v.ShipToLine2, v.ShipToLine3, v.ShipToCity, v.ShipToState, v.ShipToCountry,
         v.ShipToPostalCode);
    AddKeyedMember(c);
    // The states are set last because the setters above may have moved them. The customer must end
    // as New: CollectionKey returns the pending key only in that state, and the addresses are
    // brought in line with it.
    c->SetObjectState(ywObjectStateNew);
    AddressAccess::SetObjectState(*c->bill_to_, ywObjectStateNew);
    AddressAccess::SetObjectState(*c->ship_to_, ywObjectStateNew);
    LinkToParent(*this, *c);
    return c;
}

// The counterpart of Add for other collections: it takes a customer that already exists and
// refuses to run on the master. A null pointer fails the cast just as an object of another class
// does, and both raise NotAMember.
long Customers::AddExisting(std::shared_ptr<yxListObject> object) {
    if (IsMasterCollection()) Raise(ErrorId::NotOnMasterCollection, "Customer");
    auto customer = std::dynamic_pointer_cast<Customer>(object);
    if (!customer) Raise(ErrorId::NotAMember, "Customer");
    // The key is taken before the pointer is moved away. It is the FullName even for a New
    // customer, unlike the pending key that Add relies on.
    const std::string key = customer->FullName();
    return AddKeyedMember(std::move(customer), key);
}

// Returns false for a null customer and when another customer holds the name; otherwise the new
// name is set. A New customer with a free name is just renamed, any other is also re-keyed and
// marked Dirty.
bool Customers::Rename(const std::shared_ptr<Customer>& customer, std::string new_name) {
    if (!customer) return false;
    // A job's new FullName keeps its parent: the check looks up that name,
    // not the new name alone as a top-level customer's, which another
    // customer may hold while the job's name is free.
    const std::string parent = customer->Parent();
    // For parent "Acme" and new name "Kitchen" the lookup asks for "Acme:Kitchen".
    const std::string full_name = parent.empty() ? new_name : parent + ":" + new_name;
    // The lookup fills a collection of its own, so the members of this one are left alone.
    Customers probe;
    const std::shared_ptr<Customer> found = probe.GetByFullName(full_name, {});
    const bool is_new = customer->StoredState() == ywObjectStateNew;
    // A hit with the same list ID is the customer itself, for instance when only the case of a
    // letter changes, and does not block the rename.
    if (found && found->ListID() != customer->ListID()) return false;
    if (!found && is_new) {
        // The key of a New customer does not depend on its name, so the member can stay where it
        // is.
        customer->SetName(std::move(new_name));
        return true;
    }
    // The order matters. Outside the New state CollectionKey is derived from the name, so the
    // member has to be removed while it still has the old one; after SetName its old key could no
    // longer be computed. It is then added again under the new key.
    Remove(std::string_view(customer->CollectionKey()));
    customer->SetName(std::move(new_name));
    customer->SetObjectState(ywObjectStateDirty);
    AddKeyedMember(customer);
    return true;
}

std::vector<std::string> Customers::CustomFieldNames() {
    // The names are fetched at the first call and kept for the life of this collection, so custom
    // fields defined later do not show up in it.
    if (!custom_field_names_) custom_field_names_ = CustomFieldNamesFor(Customer::kDescriptor.object_type);
    return *custom_field_names_;
}

// Differs from GetActive only in the status it passes. Like the queries below, it hands the
// balance filter and its amount on as a pair, together with the path of the mirror database.
long Customers::GetAll(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 3, max_returned, mdb_path, {balance_filter, balance});
}

long Customers::GetActive(long max_returned, std::int32_t balance_filter, Amount balance,
                          std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 1, max_returned, mdb_path, {balance_filter, balance});
}

long Customers::GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                               std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByNameRange(OwnQuery(), from_name, to_name, max_returned, mdb_path, {balance_filter, balance});
}

long Customers::GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                               std::int32_t balance_filter, Amount balance, std::string_view mdb_path) {
    return QueryByNameMatch(OwnQuery(), match, match_type, max_returned, mdb_path, {balance_filter, balance});
}

long Customers::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::int32_t balance_filter,
                              Amount balance, std::string_view mdb_path) {
    return QueryByDateSpan(OwnQuery(), from_date, to_date, max_returned, mdb_path, {balance_filter, balance});
}

void Customers::SetFields(std::vector<std::int32_t> codes) {
    fields_set_ = true;
    RequireQbxmlVersion(4);
    // Checks the session's version at once, so that a caller learns of an unsupported field list
    // here and not at the next query. The codes then replace any earlier list; they are not added
    // to it.
    RequireFieldList(Session().SessionVersion);
    fields_ = std::move(codes);
}

void Customers::RequireFieldList(Amount version) const {
    RequireQueryElement("IncludeRetElement", Customer::kDescriptor.QueryRequest(),
                        std::string(Customer::kDescriptor.class_name), version, "A list of the fields to return");
}

void Customers::WriteFieldList(xmlBldr& builder) const {
    // The flag and not the list decides: after SetFields with an empty list the query is still
    // narrowed, to the two elements below. Without a call to SetFields nothing is written and the
    // records come back whole.
    if (!fields_set_ || !SessionFrom(QbxmlVersion(4))) return;
    // The version is checked again because the builder's gate version decides for the request
    // being written, and SetFields could only test the session's.
    RequireFieldList(builder.GateVersion());
    // Asked for whatever the caller listed, because members are keyed by FullName and a job needs
    // its parent. The listed codes follow, so phone and balance add "Phone" and "Balance".
    builder.CreateElement("IncludeRetElement", "FullName");
    builder.CreateElement("IncludeRetElement", "ParentRef");
    for (std::int32_t code : fields_) builder.CreateElement("IncludeRetElement", FieldElementName(code));
}

XmlDom Customers::SendIteration(std::string_view meta_data, std::string_view iterator, long max_returned,
                                bool with_fields) {
    xmlBldr& b = Builder();
    // The builder is shared, so what an earlier request left in it has to go first. Callers read
    // the outcome from the same builder, which they must do before it is used again.
    b.NewClear();
    // Only a "Continue" carries an iterator ID; a "Start" has none to send, as QuickBooks issues
    // it in the response.
    b.OpenAggregateOnly(Customer::kDescriptor.QueryRequest(), meta_data, iterator,
                        iterator == "Continue" ? std::string_view(iterator_id_) : std::string_view());
    // qbXML expects MaxReturned ahead of the IncludeRetElement entries, so the field list is
    // written after it.
    b.CreateElement("MaxReturned", std::to_string(max_returned));
    if (with_fields) WriteFieldList(b);
    b.EndAggregate(Customer::kDescriptor.QueryRequest());
    return b.NewSendRequest();
}

long Customers::GetCount() {
    RequireQbxmlVersion(5);
    Clear();
    Errors()->Clear();
    // Asks for the metadata alone, so no records travel and no field list is needed. The largest
    // possible page keeps the count from being cut off at a page limit. The collection was cleared
    // before and stays empty.
    const XmlDom response = SendIteration("MetaDataOnly", "Start", INT32_MAX, false);
    // A 0 is returned for a failed request as well as for an empty company; the caller has to look
    // at Errors() to tell them apart.
    if (!RecordStatus(Builder())) return 0;
    const std::string_view count = FirstResponse(*response).Attribute("retCount").Value();
    if (const std::optional<long> value = ReadCount(count)) return *value;
    // Read as 0 it would pass for a company without customers.
    Errors()->Add(kResponseUnreadable, "",
                  "The response of QuickBooks could not be read. Its count \"" + std::string(count) + "\" is not a number.");
    return 0;
}

long Customers::GetFirst(long max_returned, std::string_view mdb_path) {
    RequireQbxmlVersion(5);
    // Kept for GetNext, which takes no size of its own.
    page_size_ = max_returned;
    Clear();
    Errors()->Clear();
    const XmlDom response = SendIteration("MetaDataAndResponseData", "Start", max_returned, true);
    // The ID is taken only from a response without an error; GetNext needs it to continue this
    // iteration.
    if (Builder().ErrNumber() == 0) {
        iterator_id_ = std::string(FirstResponse(*response).Attribute("iteratorID").Value());
    }
    return FinishListQuery(response, mdb_path, Descriptor().mirror_table);
}

// Fetches the next page with the size and ID that GetFirst stored, so GetFirst must have succeeded
// before. Each page replaces the last one: after GetFirst with 100 and one GetNext the collection
// holds at most the second hundred. A caller that wants to keep earlier customers has to hold on
// to them itself.
long Customers::GetNext(std::string_view mdb_path) {
    RequireQbxmlVersion(5);
    Clear();
    Errors()->Clear();
    return FinishListQuery(SendIteration("MetaDataAndResponseData", "Continue", page_size_, true), mdb_path, Descriptor().mirror_table);
}

void Customers::OnMemberStored(const MemberPtr& member) {
    if (!committed_) committed_ = std::make_shared<Customers>();
    // Works only because committed_ is not a master collection, on which AddExisting raises. The
    // member itself is shared, not copied.
    committed_->AddExisting(member);
}

void Customers::OnCommitExchanged() {
    // A commit that stored nothing raises no event.
    if (!committed_ || committed_->Count() == 0) return;
    CustomersChanged.Raise(*committed_);
    // Emptied after the event so that the next commit does not report the same customers again.
    // The collection object is reused, so a handler that needs the customers later must take them
    // out while it runs.
    committed_->Clear();
}

}  // namespace quadrel
