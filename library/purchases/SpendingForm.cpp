// What checks and credit-card charges and credits share: the lines, the
// totals, the sales tax code and the application's custom fields.
#include "library/purchases/SpendingForm.h"
#include "library/records/AddressAccess.h"
#include "library/records/LineAccess.h"

namespace quadrel {
namespace {

// Builds the shared part of a spending form and keeps its lines, tax code and amount in step. Both
// line getters run LoadLinesLate() first, so a form read without its lines fetches them when they
// are first asked for. A sales tax code set on the header goes on to the item lines, after which
// the amount is summed again from both line sets.
constexpr ValidatedRef kSalesTaxCodeRule{ywListSalesTaxCodes, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};

}  // namespace

SpendingFormBase::SpendingFormBase(const TxnDescriptor& descriptor, bool with_event_sink)
    : TxnObjectBase(descriptor, with_event_sink),
      expense_lines_(descriptor.object_type, EventSink()),
      item_lines_(descriptor.object_type, EventSink(), descriptor.line_keep),
      custom_fields_(descriptor.object_type),
      sets_{&expense_lines_, &item_lines_} {
    AddressAccess::SetOwnerType(*address_, descriptor.object_type);
    AddressAccess::SetListOwned(*address_, false);
}

SpendingFormBase::~SpendingFormBase() = default;

bool SpendingFormBase::MultiCurrencyOn() {
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    const auto preferences = company ? company->CompanyPreferences() : nullptr;
    return preferences && preferences->IsMultiCurrencyOn();
}

// RequireTaxTotal raises before the stored value is returned; false marks a read, where the
// setters pass true.
quadrel::Amount SpendingFormBase::Tax1TotalTotal() const {
    RequireTaxTotal("Tax1Total", false);
    return tax1_total_;
}

quadrel::Amount SpendingFormBase::Tax2TotalTotal() const {
    RequireTaxTotal("Tax2Total", false);
    return tax2_total_;
}

std::shared_ptr<txnItemLines> SpendingFormBase::ItemLines() {
    LoadLinesLate();
    return item_lines_.Lines();
}

std::shared_ptr<txnExpenseLines> SpendingFormBase::ExpenseLines() {
    LoadLinesLate();
    return expense_lines_.Lines();
}

bool SpendingFormBase::SaveDataExtensions(std::string_view txn_id) {
    return custom_fields_.CommitApplicationFields(txn_id) != 0;
}

// Either a FullName or a ListID is enough to try the lookup; null without a lookup needs both to
// be empty.
std::shared_ptr<yxListObject> SpendingFormBase::ResolvedAccount() const {
    return account_->FullName().empty() && account_->ListID().empty() ? nullptr : account_->Object();
}

// The cast of a null pointer gives null, so an unresolved account also ends as 0.
std::int32_t SpendingFormBase::AccountTypeOf(const std::shared_ptr<yxListObject>& account) {
    const auto* kind = dynamic_cast<const yxAccountKind*>(account.get());
    return kind ? kind->AccountType() : 0;
}

// The name is resolved before anything is assigned, so a raise leaves the old code on header and
// lines. Afterwards both share one ref object.
void SpendingFormBase::SetSalesTaxCode(std::string_view name) {
    MarkDirty(true);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kSalesTaxCodeRule, name);
    sales_tax_code_ = ref;
    LineAccess::SetHeaderTaxCode(*item_lines_.Lines(), std::move(ref));
    RecalculateTotals();
}

// Sums from scratch and replaces what SetAmount stored: item lines of 10 and an expense line of 40
// give 50.
void SpendingFormBase::RecalculateTotals() {
    quadrel::Amount total = item_lines_.Lines()->Total();
    for (const auto& line : *expense_lines_.Lines()) total += line->GetAmount();
    amount_ = total;
}

}  // namespace quadrel
