// The company root: construction from the collection table, the company
// record, and the company-wide requests.
#include "library/session/Company.h"

#include <algorithm>
#include <array>

#include "library/engine/ListEngine.h"
#include "library/engine/ObjLib.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/records/AddressAccess.h"
#include "library/session/CompanyCollectionClasses.h"
#include "library/session/Preferences.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

// Builds the company root from a table of collection rows, hands its collections out by id,
// position or getter name, and sends the company-wide requests. The constructor makes the eager
// collections; CollectionAt(position) makes the others when first read and applies the row's guard
// and role on each read, so the typed getters and the lookups by name all end there.
// CompanyCollections.def is expanded twice, here into rows and further down into getters. Requests
// written here share one builder: NewClear first, then the elements, the sending, and a look at
// ErrNumber before the answer is used.
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    detail::CollectionRow<Class>(#Getter, CollectionMade::Made, Master, ListsKey, Global,       \
                                 CollectionGuard::Guard, CollectionRole::Role),
constexpr bool Master = true;
constexpr bool NotMaster = false;
constexpr bool Global = true;
constexpr bool CompanyOnly = false;

// The position of a row is also its CompanyCollectionId, since CollectionAt(id) indexes the table
// with the id. The rows must therefore stand in the order of the ids, and more rows than kCount do
// not compile.
const std::array<CompanyCollectionRow, static_cast<std::size_t>(CompanyCollectionId::kCount)> kCollections = {{
#include "library/session/CompanyCollections.def"
}};

// The name types that an entity's custom field covers: customers, vendors,
// other names and employees.
constexpr std::array<std::int32_t, 4> kEntityObjectTypes = {
    ywObjectTypeCustomer, ywObjectTypeVendor, ywObjectTypeOtherName, ywObjectTypeEmployee
};

// The text fields of a CompanyRet record.
struct TextField {
    std::string_view element;
    // A pointer to member lets one table drive both passes of ReadCompanyRet: the clearing of the
    // old values and the storing of the new ones.
    std::string Company::*member;
};

}  // namespace

// The data address of this table matters as well as its rows: CollectionAt(id) compares it to tell
// a company built on the library's table from one built on another.
std::span<const CompanyCollectionRow> CompanyCollectionTable() noexcept { return kCollections; }

// --- construction ----------------------------------------------------------------

Company::Company() : Company(CompanyCollectionTable()) {}

Company::Company(std::span<const CompanyCollectionRow> table)
    : table_(table),
      collections_(table.size()),
      definitions_loaded_(table.size(), false),
      // No request of qbXML changes the company record: its addresses are
      // read only.
      address_for_customers_(MakeReadOnlyAddress()),
      legal_address_(MakeReadOnlyAddress()),
      address_(MakeReadOnlyAddress()),
      lists_(std::make_shared<quadrel::Lists>()) {
    // Filed rows come first in the table, in the order Lists enumerates them.
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const CompanyCollectionRow& row = table_[i];
        // The slot stays null until CollectionAt(position) fills it. The skip also passes over the
        // master mark and the role set-up below, so a row made on first read gets neither from
        // here.
        if (row.made == CollectionMade::OnFirstRead) continue;
        std::shared_ptr<void> collection = row.make();
        collections_[i] = collection;
        if (row.made == CollectionMade::Filed) {
            std::shared_ptr<yxList> list = row.as_list(collection);
            // Raised from the constructor, so a row filed with a class that is no list stops the
            // company from being built at all.
            if (!list) RaiseLibraryError("Company", "A collection filed in Lists must be a list collection");
            lists_->AddObject(std::move(list), row.lists_key);
        }
        if (row.master) {
            if (auto c = row.as_collection(collection)) FrameworkAccess::SetMasterCollection(*c, true);
        }
        if (row.role == CollectionRole::PublicDefinitions) {
            // The same owner id that CollectionAt later passes to GetByOwner when the public
            // definitions are first read; nothing is queried during construction.
            if (auto d = row.as_definitions(collection)) d->SetOwnerID("0");
        } else if (row.role == CollectionRole::CompanyValues) {
            if (auto v = row.as_values(collection)) v->SetOwnerType(ywObjectTypeCompany);
        }
    }
}

Company::~Company() = default;

// --- the collections ----------------------------------------------------------------

#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    std::shared_ptr<::quadrel::Class> Company::Getter() {                                      \
        return std::static_pointer_cast<::quadrel::Class>(CollectionAt(CompanyCollectionId::Getter));    \
    }
#include "library/session/CompanyCollections.def"

// An id is a position in the library's table only. For a company built on another table the id is
// turned into its getter name and looked up there: in kSalesCompanyRows, Invoices stands at
// position 1 whatever its id is. A table without that getter gives null.
std::shared_ptr<void> Company::CollectionAt(CompanyCollectionId id) {
    const std::size_t position = static_cast<std::size_t>(id);
    const std::span<const CompanyCollectionRow> library_table = CompanyCollectionTable();
    if (table_.data() == library_table.data()) return CollectionAt(position);
    return CollectionNamed(library_table[position].getter);
}

std::shared_ptr<void> Company::CollectionAt(std::size_t position) {
    const CompanyCollectionRow& row = table_[position];
    // The guard comes before the making and the loading, so a refused edition leaves the slot and
    // the loaded flag as they were.
    if (row.guard == CollectionGuard::NonUSOnly) RequireNonUS(true);
    // A reference into the slot, so that the collection made on the next line is kept and later
    // reads return the same object.
    std::shared_ptr<void>& collection = collections_[position];
    if (!collection && row.made == CollectionMade::OnFirstRead) collection = row.make();
    // Read anew at each call because the application may set its owner id after the company was
    // built.
    const std::string& owner_id = Session().DataExtOwnerID;
    switch (row.role) {
        case CollectionRole::PublicDefinitions:
            if (!definitions_loaded_[position]) {
                if (auto d = row.as_definitions(collection)) d->GetByOwner("0", {});
                // Set after the query returns: if GetByOwner throws, the flag stays false and the
                // next read asks again. Once it is set, the definitions are not queried again from
                // here.
                definitions_loaded_[position] = true;
            }
            break;
        case CollectionRole::ApplicationDefinitions:
            // While the owner id is empty nothing is loaded and the flag stays false, so the first
            // read after an id is set still loads. A later change to another id does not load
            // again, because the flag is then true.
            if (!definitions_loaded_[position] && !owner_id.empty()) {
                if (auto d = row.as_definitions(collection)) {
                    d->SetOwnerID(owner_id);
                    d->GetByOwner(owner_id, {});
                }
                definitions_loaded_[position] = true;
            }
            break;
        case CollectionRole::CompanyValues:
            // Passed on at every read, unlike the definitions, so the values follow a changed
            // owner id.
            if (auto v = row.as_values(collection)) v->SetOwnerId(owner_id);
            break;
        case CollectionRole::Plain:
            break;
    }
    return collection;
}

// The name must match exactly, case included. A hit goes through CollectionAt, so the lookup can
// raise the edition guard or send a definitions query just as the typed getter does; an unknown
// name gives null.
std::shared_ptr<void> Company::CollectionNamed(std::string_view getter) {
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].getter == getter) return CollectionAt(i);
    }
    return nullptr;
}

std::shared_ptr<yxList> Company::ListCollectionNamed(std::string_view getter) {
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].getter == getter) return table_[i].as_list(CollectionAt(i));
    }
    return nullptr;
}

std::shared_ptr<yxCollection> Company::CollectionInterfaceNamed(std::string_view getter) {
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].getter == getter) return table_[i].as_collection(CollectionAt(i));
    }
    return nullptr;
}

// Makes a separate collection on each call. It is not stored in the company, not marked as master
// and given no role set-up; only the edition guard of the row applies.
std::shared_ptr<yxCollection> Company::NewCollectionNamed(std::string_view getter) {
    for (const CompanyCollectionRow& row : table_) {
        if (row.getter != getter) continue;
        if (row.guard == CollectionGuard::NonUSOnly) RequireNonUS(true);
        return row.as_collection(row.make());
    }
    return nullptr;
}

// Gives the first row of the role, as a pointer into table_. Callers subtract table_.data() from
// it to get the position: a pointer to the fourth row gives 3.
const CompanyCollectionRow* Company::RowOfRole(CollectionRole role) const noexcept {
    for (const CompanyCollectionRow& row : table_) {
        if (row.role == role) return &row;
    }
    return nullptr;
}

std::shared_ptr<yxDataExtValues> Company::CompanyApplicationFieldValues() {
    const CompanyCollectionRow* row = RowOfRole(CollectionRole::CompanyValues);
    if (!row) return nullptr;
    // Going through CollectionAt gives the values the current owner id before the caller sees
    // them.
    return row->as_values(CollectionAt(static_cast<std::size_t>(row - table_.data())));
}

// The first call with an owner id set may query QuickBooks, since CollectionAt loads the
// application's definitions. Without a row of that role the answer is false.
bool Company::HasApplicationFieldsFor(std::int32_t object_type) {
    const CompanyCollectionRow* row = RowOfRole(CollectionRole::ApplicationDefinitions);
    if (!row) return false;
    const auto definitions = row->as_definitions(CollectionAt(static_cast<std::size_t>(row - table_.data())));
    if (!definitions) return false;
    // Positions in the collection count from 1, so Count() itself is the last valid one.
    for (long position = 1; position <= definitions->Count(); ++position) {
        for (std::int32_t assigned : definitions->AssignedObjectTypes(position)) {
            // Asked for ywObjectTypeEntity, a field assigned to any one of the four name types is
            // enough: one assigned to vendors alone matches. For any other type the assigned type
            // must be equal.
            const bool match = object_type == ywObjectTypeEntity
                                   ? std::find(kEntityObjectTypes.begin(), kEntityObjectTypes.end(), assigned) !=
                                         kEntityObjectTypes.end()
                                   : assigned == object_type;
            if (match) return true;
        }
    }
    return false;
}

std::shared_ptr<quadrel::Preferences> Company::Preferences() {
    if (!preferences_) preferences_ = std::make_shared<quadrel::Preferences>();
    return preferences_;
}

std::shared_ptr<yxCompanyPreferences> Company::CompanyPreferences() { return Preferences(); }

std::shared_ptr<yxAddressRecord> Company::CompanyAddress() { return address_; }

// Looks first among the filed lists, then among the rows made on first read, whose keys are
// compared without regard to case. A match there makes the collection if it does not exist yet.
std::shared_ptr<yxList> Company::FiledList(std::string_view lists_key) {
    if (lists_->Contains(lists_key)) return lists_->Item(lists_key);
    // A collection made on first read is not filed, yet references of its
    // key find it (the currencies).
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const CompanyCollectionRow& row = table_[i];
        if (row.made == CollectionMade::OnFirstRead && !row.lists_key.empty() &&
            platform::EqualsNoCase(row.lists_key, lists_key)) {
            return row.as_list(CollectionAt(i));
        }
    }
    // Reached only when neither place knows the key; the call leaves it to Lists to treat an
    // unknown key in its own way.
    return lists_->Item(lists_key);
}

// Null when the session has no company root, or a root of another class.
std::shared_ptr<Company> CurrentCompany() { return std::dynamic_pointer_cast<Company>(Session().CompanyRoot); }

std::shared_ptr<yxErrors> Company::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// One builder serves all requests of this object, so each must begin with NewClear or it would
// carry elements of the request before it.
xmlBldr& Company::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

// --- the company record --------------------------------------------------------------

std::int32_t Company::LoadFromQueryRs(platform::XmlNode response) {
    // Each child is read as a full company record, and each reading first clears what is held, so
    // of several records the last one stays.
    for (platform::XmlNode record : response.ChildNodes()) ReadCompanyRet(record);
    return 0;
}

void Company::ReadCompanyRet(platform::XmlNode record) {
    static constexpr std::array<TextField, 10> kTextFields = {{
        {"CompanyName", &Company::name_},
        {"LegalCompanyName", &Company::legal_name_},
        {"CompanyType", &Company::company_type_},
        {"CompanyWebSite", &Company::web_site_},
        {"Email", &Company::email_},
        {"CompanyEmailForCustomer", &Company::email_for_customers_},
        {"Phone", &Company::phone_},
        {"Fax", &Company::fax_},
        {"TaxForm", &Company::tax_form_},
        {"EIN", &Company::ein_},
    }};
    // The record replaces what the company held (Refresh reads it again):
    // a value it lacks reads empty, and so does a value of the
    // application's fields, which the query asks for with its owner id.
    for (const TextField& f : kTextFields) (this->*(f.member)).clear();
    is_sample_company_ = false;
    first_month_fiscal_year_ = first_month_income_tax_year_ = 0;
    // An address never read holds nothing of an earlier record.
    for (const auto& address : {address_, legal_address_, address_for_customers_}) {
        if (address->ObjectState() != ywObjectStateNew) AddressAccess::ParseNone(*address);
    }
    // Without an owner id, Refresh asks for no application fields, so the values already held are
    // left alone.
    if (!Session().DataExtOwnerID.empty()) ClearDataExtValues(*this);
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view element = child.BaseName();
        const auto text_field = std::find_if(kTextFields.begin(), kTextFields.end(),
                                             [&](const TextField& f) { return f.element == element; });
        if (text_field != kTextFields.end()) {
            this->*(text_field->member) = child.Text();
        } else if (element == "IsSampleCompany") {
            is_sample_company_ = ReadQbFlag(child.Text());
        } else if (element == "FirstMonthFiscalYear") {
            first_month_fiscal_year_ = CatalogueEnum(yweMonth).Item(child.Text())->Code();
        } else if (element == "FirstMonthIncomeTaxYear") {
            first_month_income_tax_year_ = CatalogueEnum(yweMonth).Item(child.Text())->Code();
        } else if (element == "Address") {
            AddressAccess::ParseAddress(*address_, child);
        } else if (element == "LegalAddress") {
            AddressAccess::ParseAddress(*legal_address_, child);
        } else if (element == "CompanyAddressForCustomer") {
            AddressAccess::ParseAddress(*address_for_customers_, child);
        } else if (element == "DataExtRet") {
            ReadDataExtRet(*this, child);
        } else {
            IgnoreUnknownField("Companies", std::string("Unknown Field: ").append(element));
        }
    }
}

void Company::Refresh() {
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("CompanyQueryRq");
    const std::string& owner_id = Session().DataExtOwnerID;
    if (!owner_id.empty()) b.CreateElement("OwnerID", owner_id);
    b.EndAggregate();
    const XmlDom document = b.NewSendRequest();
    // Checked before the answer is parsed: ReadCompanyRet clears the held values first, so a
    // refused refresh must not get that far if the old record is to survive.
    if (b.ErrNumber() != 0) {
        throw Error(static_cast<std::uint32_t>(b.ErrNumber()), "Company:Refresh", b.ErrMsg());
    }
    LoadFromQueryRs(FirstResponse(*document));
}

// --- default accounts ------------------------------------------------------------------

// The first account of a type, through a list of its own (the master list
// keeps what it holds).
std::string Company::DefaultAccount(std::string& cached, std::int32_t account_type) {
    // Only a name that was found counts as cached. If the company has no account of the type, the
    // string stays empty and the next call asks again; a found name is kept, and Refresh does not
    // clear it.
    if (!cached.empty()) return cached;
    quadrel::Accounts accounts;
    if (accounts.GetByAccountType(account_type) > 0) cached = accounts.Member(1)->FullName();
    return cached;
}

std::string Company::DefaultARAccount() { return DefaultAccount(default_ar_account_, 2); }
std::string Company::DefaultAPAccount() { return DefaultAccount(default_ap_account_, 1); }
std::string Company::DefaultBankAccount() { return DefaultAccount(default_bank_account_, 3); }

// --- company-wide requests -------------------------------------------------------------------

std::int32_t Company::SaveApplicationFields() {
    const auto values = CompanyApplicationFieldValues();
    if (!values) return 0;
    return values->Commit("Company", {});
}

// The company record itself cannot be changed by request, so the application's field values are
// all there is to save.
std::int32_t Company::Commit() { return SaveApplicationFields(); }

// Asks only the master collections filed in lists_; collections that are owned or made on first
// read but not filed are not covered. It goes on after a failure, so Errors() names each list that
// failed by its key.
bool Company::ValidateAll() {
    auto errors = Errors();
    errors->Clear();
    bool all_passed = true;
    for (long position = 1; position <= lists_->Count(); ++position) {
        const std::shared_ptr<yxList>& list = lists_->Item(position);
        // The read-only collections (templates, tax codes) hold nothing to
        // commit and so nothing to validate.
        if (!list->IsMasterCollection()) continue;
        if (!list->Validate()) {
            errors->Add(ErrorId::ValidateFailed, lists_->KeyAt(position));
            all_passed = false;
        }
    }
    return all_passed;
}

// The new payment belongs to no collection until it is handed to PostVendorPayment.
std::shared_ptr<yxVendorPayment> Company::NewVendorPayment() { return std::make_shared<BillPayment>(); }

// Adds the payment to the BillPayments collection and sends nothing itself. A null payment or one
// of another class than BillPayment gives false and adds nothing.
bool Company::PostVendorPayment(std::shared_ptr<yxVendorPayment> payment) {
    auto bill_payment = std::dynamic_pointer_cast<BillPayment>(std::move(payment));
    if (!bill_payment) return false;
    TxnCollectionAccess::AddKeyedMember(*BillPayments(), std::move(bill_payment));
    return true;
}

// Writes the company as if it were a vendor in the answer to a vendor query, from the values
// already held; no request is sent. The builder is the caller's and is not cleared, so the answer
// is added to what it already contains.
std::int32_t Company::XMLVendorQueryRs(xmlBldr& b, std::int16_t request_id) {
    b.OpenAggregate("VendorQueryRs", "requestID", std::to_string(request_id));
    b.OpenAggregateOnly("VendorRet");
    b.CreateElement("Name", name_);
    // The company's name fills both elements; the legal name is not used.
    b.CreateElement("CompanyName", name_);
    b.OpenAggregateOnly("VendorAddress");
    AddressAccess::WriteAddressBody(*address_for_customers_, b, true);
    b.EndAggregate("VendorAddress");
    b.CreateElement("Phone", phone_);
    b.CreateElement("Fax", fax_);
    b.CreateElement("Email", email_);
    b.EndAggregate("VendorRet");
    b.EndAggregate("VendorQueryRs");
    return 0;
}

std::int32_t Company::SetClearedStatus(std::int32_t cleared_status, std::string_view txn_id,
                                       std::string_view txn_line_id) {
    const std::string status = EnumCodeToXmlTag(cleared_status, yweClearedStatus);
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregate("ClearedStatusModRq", "requestID", "1");
    b.OpenAggregateOnly("ClearedStatusMod");
    b.CreateElement("TxnID", txn_id);
    // Without a line id the request names the whole transaction; with one it names that single
    // line.
    if (!txn_line_id.empty()) b.CreateElement("TxnLineID", txn_line_id);
    b.CreateElement("ClearedStatus", status);
    b.EndAggregate("ClearedStatusMod");
    b.EndAggregate("ClearedStatusModRq");
    b.NewSendRequest();
    // QuickBooks' refusal is raised with its status rather than answered
    // with 0: the caller would take the status for set.
    if (b.ErrNumber() != 0) {
        throw Error(static_cast<std::uint32_t>(b.ErrNumber()), "Company:SetClearedStatus", b.ErrMsg());
    }
    return 0;
}

// Sends a query of its own on each call and keeps nothing, so reading both times costs two
// requests. A record without the element gives a default OleDate.
OleDate Company::ActivityTime(std::string_view element) {
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("CompanyActivityQueryRq");
    b.EndAggregate();
    const XmlDom document = b.NewSendRequest();
    // A refusal is raised with QuickBooks' own status, not as the missing
    // object of an answer without a record.
    if (b.ErrNumber() != 0) {
        // The element name becomes part of the error source, as in "Company:LastRestoreTime",
        // which tells the two callers apart.
        throw Error(static_cast<std::uint32_t>(b.ErrNumber()), "Company:" + std::string(element), b.ErrMsg());
    }
    // By name, not by position: the record lists LastRestoreTime before
    // LastCondenseTime, and a company never condensed or restored lacks
    // one of them, which would shift the other.
    const platform::XmlNode value = FirstRecord(*document).Child(element);
    return value ? ParseQbDateTime(value.Text()) : OleDate{};
}

OleDate Company::LastCondenseTime() { return ActivityTime("LastCondenseTime"); }
OleDate Company::LastRestoreTime() { return ActivityTime("LastRestoreTime"); }

}  // namespace quadrel
