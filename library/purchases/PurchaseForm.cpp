// The vendor-side purchase forms: the looked-up setters, the totals and the
// vendor check they share.
#include "library/purchases/PurchaseForm.h"

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/lists/Terms.h"
#include "library/records/LineAccess.h"

namespace quadrel {
namespace {

constexpr ValidatedRef kVendorRule{ywListVendors, EmptyName::Refused, ErrorId::VendorMissing};
constexpr ValidatedRef kAPAccountRule{ywListAccounts, EmptyName::Refused, ErrorId::BadAccount,
                                      ywAccountTypeAccountsPayable, ErrorId::NotAPAccount};
constexpr ValidatedRef kTermsRule{ywListTerms, EmptyName::KeepsOld, ErrorId::TermMissing};
constexpr ValidatedRef kSalesTaxCodeRule{ywListSalesTaxCodes, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};

}  // namespace

PurchaseFormBase::PurchaseFormBase(const TxnDescriptor& descriptor, bool with_event_sink)
    : TxnObjectBase(descriptor, with_event_sink),
      expense_lines_(descriptor.object_type, EventSink()),
      item_lines_(descriptor.object_type, EventSink(), descriptor.line_keep),
      linked_(descriptor.object_type),
      custom_fields_(descriptor.object_type),
      sets_{&expense_lines_, &item_lines_} {}

PurchaseFormBase::~PurchaseFormBase() = default;

bool PurchaseFormBase::MultiCurrencyOn() {
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    const auto preferences = company ? company->CompanyPreferences() : nullptr;
    return preferences && preferences->IsMultiCurrencyOn();
}

void PurchaseFormBase::SetVendor(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kVendorRule, name);
    MarkDirty(vendor_flagged_);
    vendor_ = ref;
    if (const auto vendor = std::dynamic_pointer_cast<quadrel::Vendor>(ref->Object())) OnVendorChanged(*vendor);
}

std::shared_ptr<Vendor> PurchaseFormBase::VendorObject() const {
    if (vendor_->FullName().empty()) return nullptr;
    return std::dynamic_pointer_cast<quadrel::Vendor>(vendor_->Object());
}

const std::string& PurchaseFormBase::APAccount() const {
    RequireQbxmlVersion(2);
    return ap_account_->FullName();
}

void PurchaseFormBase::SetAPAccount(std::string_view name) {
    RequireQbxmlVersion(2);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kAPAccountRule, name);
    MarkDirty(vendor_flagged_);
    ap_account_ = std::move(ref);
}

bool PurchaseFormBase::HostOutsideTheUS() { return Session().Country != "US"; }

// --- terms and the header tax code --------------------------------------------------------

std::shared_ptr<yxTerm> PurchaseFormBase::ResolvedTerms() const {
    if (terms_->FullName().empty()) return nullptr;
    return std::dynamic_pointer_cast<yxTerm>(terms_->Object());
}

void PurchaseFormBase::SetTerms(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kTermsRule, name);
    if (!ref) return;
    MarkDirty(true);
    terms_ = std::move(ref);
    OnTermsChanged();
}

OleDate PurchaseFormBase::DueDateFromTerms(yxTerm& term, OleDate txn_date) {
    const auto* date_driven = dynamic_cast<const DateDrivenTerm*>(&term);
    if (!date_driven) return term.CalculateDueDate(txn_date);
    const CivilDateTime posted = txn_date.ToCivil();
    const std::int64_t day = date_driven->DayOfMonthDue();
    std::int64_t month = posted.month;
    if (txn_date.DaysUntil(OleDate::FromParts(posted.year, month, day)) < date_driven->DueNextMonthDays()) ++month;
    return OleDate::FromParts(posted.year, month, day);
}

void PurchaseFormBase::SetSalesTaxCode(std::string_view name) {
    MarkDirty(true);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kSalesTaxCodeRule, name);
    sales_tax_code_ = ref;
    LineAccess::SetHeaderTaxCode(*item_lines_.Lines(), std::move(ref));
    RecalculateTotals();
}

Amount PurchaseFormBase::Tax1TotalTotal() const {
    RequireTaxTotal("Tax1Total", false);
    return tax1_total_;
}

Amount PurchaseFormBase::Tax2TotalTotal() const {
    RequireTaxTotal("Tax2Total", false);
    return tax2_total_;
}

std::shared_ptr<txnItemLines> PurchaseFormBase::ItemLines() {
    LoadLinesLate();
    return item_lines_.Lines();
}

std::shared_ptr<txnExpenseLines> PurchaseFormBase::ExpenseLines() {
    LoadLinesLate();
    return expense_lines_.Lines();
}

void PurchaseFormBase::RecalculateTotals() { total_ = item_lines_.Lines()->Total() + expense_lines_.Lines()->Total(); }

void PurchaseFormBase::ValidateHeader(yxErrors& errors) {
    if (vendor_->FullName().empty()) errors.Add(ErrorId::VendorRequired, "Vendor");
}

}  // namespace quadrel
