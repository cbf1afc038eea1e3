// The customer-side sales forms: the looked-up setters, the totals, the
// line events, Validate and the custom fields they share.
#include "library/sales/SalesForm.h"

#include <charconv>

#include "library/framework/SessionState.h"
#include "library/names/Customers.h"
#include "library/records/LineAccess.h"
#include "library/records/LineSupport.h"

namespace quadrel {
namespace {

// The EmptyName of a rule decides what its setter has to handle. KeepsOld gives a null reference,
// and the setter returns without a change; Clears gives a reference with an empty name, which is
// stored; Refused raises.
constexpr ValidatedRef kCustomerRule{ywListCustomers, EmptyName::KeepsOld, ErrorId::InvalidCustomer};
// The one rule here that also names an account type, so an account of another type is refused when
// it is set and not only at Validate.
constexpr ValidatedRef kARAccountRule{ywListAccounts, EmptyName::Refused, ErrorId::InvalidTxnAccount,
                                      ywAccountTypeAccountsReceivable, ErrorId::NotARAccount};
constexpr ValidatedRef kTermsRule{ywListTerms, EmptyName::KeepsOld, ErrorId::TermMissing};
constexpr ValidatedRef kSalesTaxCodeRule{ywListSalesTaxCodes, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};
constexpr ValidatedRef kTaxCodeRule{ywListTaxCodes, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};
constexpr ValidatedRef kSalesTaxItemRule{ywListItems, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};

bool IsTaxItemType(std::int32_t type) { return type == qbItemSalesTax || type == qbItemSalesTaxGroup; }

}  // namespace

// A code of the company's sales tax codes there. Canada's own qbXML (CA2.0,
// CA3.0) has no customer tax code on a form, nor has the Australian qbXML
// 6.0 (nor sales tax codes).
bool SalesFormBase::CustomerTaxCodeTravels() {
    const SessionState& s = Session();
    if (s.IsUK) return true;
    // Australian 5.0 and 7.0 carry the code, 6.0 does not. Every edition other than the UK and
    // Australian ones ends up false here.
    return s.IsAU && (s.SessionVersion < Amount::FromWhole(6) || s.SessionVersion >= Amount::FromWhole(7));
}

SalesFormBase::SalesFormBase(const TxnDescriptor& descriptor, bool with_event_sink)
    : TxnObjectBase(descriptor, with_event_sink),
      bill_to_(descriptor.object_type),
      ship_to_(descriptor.object_type),
      item_lines_(descriptor.object_type, EventSink(), descriptor.line_keep),
      linked_(descriptor.object_type),
      custom_fields_(descriptor.object_type),
      sets_{&item_lines_} {
}

SalesFormBase::~SalesFormBase() = default;

bool SalesFormBase::HostOutsideTheUS() { return Session().Country != "US"; }

bool CompanyMultiCurrencyOn() {
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    // No company or no preferences reads as multicurrency off, so callers need no check of their
    // own.
    const auto preferences = company ? company->CompanyPreferences() : nullptr;
    return preferences && preferences->IsMultiCurrencyOn();
}

Amount SalesFormBase::Tax1TotalTotal() const {
    RequireTaxTotal("Tax1Total", false);
    return tax1_total_;
}

Amount SalesFormBase::Tax2TotalTotal() const {
    RequireTaxTotal("Tax2Total", false);
    return tax2_total_;
}

ywEnumObjectState SalesFormBase::ObjectState() const {
    const ywEnumObjectState stored = TxnObjectBase::ObjectState();
    // Addresses and lines keep their own states, so a Clean form is asked for theirs at each read
    // and nothing is written back. A stored invoice with one changed line thus reads as Dirty,
    // though its own stored state is still Clean.
    if (stored != ywObjectStateClean || !Descriptor().modifiable) return stored;
    if (bill_to_.ObjectState() == ywObjectStateDirty || ship_to_.ObjectState() == ywObjectStateDirty ||
        item_lines_.LinesDirty()) {
        return ywObjectStateDirty;
    }
    return stored;
}

void SalesFormBase::AfterParse() {
    // The due date that came with the record is kept when TxnDate changes later, until a setter
    // gives it another origin. The addresses are marked stored so that ObjectState does not take
    // the parsed values for changes.
    due_date_origin_ = DueDateOrigin::Kept;
    bill_to_.MarkStored();
    ship_to_.MarkStored();
}

// --- lines and custom fields -------------------------------------------------------------

std::shared_ptr<txnItemLines> SalesFormBase::ItemLines() {
    // The way in for callers, which may have to load the lines first. The code of this class reads
    // item_lines_.Lines() directly and so works on the lines held at that moment.
    LoadLinesLate();
    return item_lines_.Lines();
}

void SalesFormBase::CommitCustomFields() { custom_fields_.CommitCustomFields(TxnId(), item_lines_.Lines().get()); }

bool SalesFormBase::SaveDataExtensions(std::string_view txn_id) {
    return custom_fields_.Save(txn_id, item_lines_.Lines().get());
}

// --- resolved references --------------------------------------------------------------------

std::shared_ptr<yxListObject> SalesFormBase::ResolvedARAccount() const {
    // An empty name answers null before Object() is asked, so no lookup is made for it.
    return ReferencedName(ar_account_).empty() ? nullptr : ar_account_->Object();
}

std::shared_ptr<yxListObject> SalesFormBase::ResolvedCustomer() const {
    return ReferencedName(customer_).empty() ? nullptr : customer_->Object();
}

std::shared_ptr<yxTerm> SalesFormBase::ResolvedTerms() const {
    if (ReferencedName(Rare(kTermsRef)).empty()) return nullptr;
    return std::dynamic_pointer_cast<yxTerm>(Rare(kTermsRef)->Object());
}

// --- the looked-up setters ----------------------------------------------------------------------

void SalesFormBase::SetCustomer(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kCustomerRule, name);
    if (!ref) return;
    MarkDirty(true);
    customer_ = ref;
    const auto customer = std::dynamic_pointer_cast<quadrel::Customer>(ref->Object());
    // Without a customer object only the reference changes; terms, tax and addresses stay as they
    // are.
    if (!customer) return;
    const SalesFormRules& rules = Rules();
    // A customer without terms leaves the form's terms alone, because SetTerms ignores an empty
    // name. Terms that are found also bring the dates up to date through OnTermsChanged.
    if (rules.customer_copies_terms) SetTerms(customer->Terms());
    if (rules.customer_tax_by_edition && Session().IsNonUS) {
        // Where no request carries it, QuickBooks applies the customer's own.
        if (CustomerTaxCodeTravels()) SetCDNCustomerTaxCode(customer->CDNTaxCode());
    } else {
        SetSalesTaxCode(customer->SalesTaxCode());
        // The customer's tax item where the form's requests carry one.
        if (EditionWritesElement("ItemSalesTaxRef")) SetSalesTaxItem(customer->SalesTaxItem());
    }
    customer->BillTo()->CopyAddress(*bill_to_.Get());
    if (rules.customer_copies_ship_to) customer->ShipTo()->CopyAddress(*ship_to_.Get());
}

void SalesFormBase::SetARAccount(std::string_view name) {
    MarkDirty(true);
    ar_account_ = ResolveValidatedRef(kARAccountRule, name);
    // Makes ValidateHeader look the account up on a stored form too, where it otherwise leaves the
    // account alone.
    ar_account_given_ = true;
}

void SalesFormBase::SetTerms(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kTermsRule, name);
    if (!ref) return;
    MarkDirty(true);
    SetRare(kTermsRef, std::move(ref));
    // Comes after the reference is stored, because the handler reads the terms back from the form.
    // It is virtual: an Invoice applies its discount as well.
    OnTermsChanged();
}

void SalesFormBase::SetSalesTaxCode(std::string_view name) {
    MarkDirty(true);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kSalesTaxCodeRule, name);
    if (!ref->FullName().empty()) {
        // An object that is no sales tax code counts as not taxable. An empty name skips this and
        // leaves the flag at its last value.
        const auto code = std::dynamic_pointer_cast<yxSalesTaxCodeKind>(ref->Object());
        header_code_taxable_ = code && code->IsTaxable();
    }
    // The form takes its copy before ref is moved on to the lines, so both hold the same
    // reference. The totals come last, since the tax depends on the flag set above and on the
    // lines' taxable total.
    sales_tax_code_ = ref;
    LineAccess::SetHeaderTaxCode(*item_lines_.Lines(), std::move(ref));
    RecalculateTotals();
}

void SalesFormBase::SetCDNCustomerTaxCode(std::string_view name) {
    RequireNonUS(true);
    // There are three cases. Australian 6.0 carries no code, so only an empty name passes. A UK or
    // Australian 7.0 session shares one reference with the sales tax code. An Australian 5.0
    // session keeps a separate reference and leaves the sales tax code untouched.
    const bool travels = CustomerTaxCodeTravels();
    if (!travels && !name.empty()) Raise(ErrorId::VersionNotSupported);
    // From qbXML 6.0 it travels as the form's sales tax code, one element.
    if (travels && Session().SessionVersion >= Amount::FromWhole(6)) {
        // This marks the form and recalculates already, hence the early return.
        SetSalesTaxCode(name);
        SetRare(kCdnTaxCodeRef, sales_tax_code_);
        return;
    }
    MarkDirty(true);
    SetRare(kCdnTaxCodeRef, ResolveValidatedRef(travels ? kSalesTaxCodeRule : kTaxCodeRule, name));
    RecalculateTotals();
}

void SalesFormBase::SetSalesTaxItem(std::string_view name) {
    // Setting the name the form already has, such as empty on empty, passes even where the edition
    // does not carry the element.
    if (name != ReferencedName(Rare(kSalesTaxItemRef))) CheckEditionOf("ItemSalesTaxRef");
    MarkDirty(true);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kSalesTaxItemRule, name);
    std::shared_ptr<yxItemTax> tax;
    if (!ref->FullName().empty()) {
        // Another kind of item of that name is no tax item either.
        tax = std::dynamic_pointer_cast<yxItemTax>(ref->Object());
        if (!tax) RaiseObjectError(ErrorId::SalesTaxCodeMissing);
        // Checked before the reference and the percentage are stored, so a conflict with a line
        // keeps the old tax item.
        CheckLinesAgainst(*tax);
    }
    SetRare(kSalesTaxItemRef, std::move(ref));
    sales_tax_percentage_ = tax ? tax->TaxRate() : Amount{};
    RecalculateSalesTax();
}

void SalesFormBase::CheckLinesAgainst(yxItemTax& tax) const {
    // The counterpart of the tax item query in OnLineEvent: that one tests a line's item against
    // the header, this one a new header item against the lines already there. If the header is to
    // be a tax group that contains the tax on some line, the change is refused, as that tax would
    // stand in both places.
    const auto holds = [&tax](const txnItemLine& line) {
        const std::shared_ptr<yxItem> item = line.ItemObject();
        return item && IsTaxItemType(item->ItemType()) && tax.ContainsTax(line.Item());
    };
    for (const auto& line : *item_lines_.Lines()) {
        const std::shared_ptr<yxItem> item = line->ItemObject();
        if (!item) continue;
        bool held = holds(*line);
        if (item->ItemType() == qbItemGroup) {
            // The members of a group line are tested one by one, since the group itself is no tax
            // item. The first match ends the questions to the others.
            for (const auto& member : *line->GroupLines()) held = held || holds(*member);
        }
        if (held) RaiseObjectError(ErrorId::TaxItemInLines);
    }
}

// --- totals and line events ------------------------------------------------------------------------

void SalesFormBase::OnTermsChanged() {
    if (!Rules().terms_give_due_date) return;
    // Without resolvable terms the due date and its origin stay as they were.
    if (const std::shared_ptr<yxTerm> term = ResolvedTerms()) {
        due_date_ = term->CalculateDueDate(TxnDate());
        due_date_origin_ = DueDateOrigin::TheTerms;
    }
}

void SalesFormBase::FollowTxnDate() {
    // Reads TxnDate(), so it has to run after the new date is stored. TheTerms goes through the
    // virtual OnTermsChanged, so a form that overrides it applies its own terms again.
    switch (due_date_origin_) {
        case DueDateOrigin::Kept: return;
        case DueDateOrigin::TheDate: due_date_ = TxnDate(); return;
        case DueDateOrigin::TheTerms: OnTermsChanged(); return;
    }
}

void SalesFormBase::RecalculateTotals() {
    // The order matters: the total adds the subtotal and the tax just computed. Lines of 200 with
    // a tax of 16 give 216 where the total follows the lines; elsewhere total_ is left alone.
    subtotal_ = item_lines_.Lines()->Total();
    RecalculateSalesTax();
    if (Rules().total_follows_lines) total_ = subtotal_ + sales_tax_total_;
}

void SalesFormBase::RecalculateSalesTax() {
    // Kept in a member because OnLineEvent asks this same object between recalculations; it
    // changes only here.
    header_tax_item_ = ReferencedName(Rare(kSalesTaxItemRef)).empty()
                           ? nullptr
                           : std::dynamic_pointer_cast<yxItemTax>(Rare(kSalesTaxItemRef)->Object());
    // The tax is taken on the taxable lines alone: of lines worth 200 with 150 taxable,
    // CalculateTax gets 150. Without a tax item, or with a header code that is not taxable, the
    // tax is zero.
    sales_tax_total_ = header_tax_item_ && header_code_taxable_
                           ? header_tax_item_->CalculateTax(item_lines_.Lines()->TaxableTotal())
                           : Amount{};
}

void SalesFormBase::OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) {
    switch (event_id) {
        case ywEventAmountChange:
            RecalculateTotals();
            return;
        case ywEventItemTaxCodeQuery:
            // Only the tax item the last recalculation kept is asked.
            if (header_tax_item_ && header_tax_item_->ContainsTax(event_param)) event_param.clear();
            return;
        case ywEventWarning:
        case ywEventNoQuantity:
            // Nothing to do at this level; a form with events for these overrides the method and
            // raises them.
            return;
    }
}

void SalesFormBase::RaiseWarning(const RareSignal<std::int32_t&, std::string&>& warning,
                                 std::string_view event_param) {
    std::int32_t code = 0;
    // Text that is no number leaves code at 0, because from_chars does not touch its output on
    // failure. Code and message are locals since the signal passes them by reference; what a
    // handler writes into them ends here.
    std::from_chars(event_param.data(), event_param.data() + event_param.size(), code);
    std::string message = WarningText(code);
    warning.Raise(code, message);
}

// --- Validate ---------------------------------------------------------------------------------------------

void SalesFormBase::ValidateHeader(yxErrors& errors) {
    if (!Rules().checks_customer_and_account) return;
    // The account QuickBooks gave a stored form is not looked up again: it
    // holds it already, and the lookup would send a query even before a
    // modify that the session's version refuses. One a caller gives is.
    if (!ReferencedName(ar_account_).empty() && (ObjectState() == ywObjectStateNew || ar_account_given_)) {
        const std::shared_ptr<yxListObject> account = ResolvedARAccount();
        const auto kind = std::dynamic_pointer_cast<yxAccountKind>(account);
        // A name that leads to no object and an account of the wrong type are separate errors. An
        // object that is no yxAccountKind gets neither.
        if (!account) {
            errors.AddNotFound(ErrorId::BadAccount, "ARAccount", ar_account_->FullName());
        } else if (kind && kind->AccountType() != ywAccountTypeAccountsReceivable) {
            errors.Add(ErrorId::NotARAccount, "ARAccount");
        }
    }
    // Only the name is tested, as SetCustomer has looked it up before storing it.
    if (ReferencedName(customer_).empty()) errors.Add(ErrorId::InvalidCustomer, "Customer");
}

}  // namespace quadrel
