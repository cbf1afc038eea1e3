// Bills: the bill's field table, its terms and due date, and Bills.Add.
#include "library/purchases/Bills.h"

#include <cmath>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/lists/Terms.h"

namespace quadrel {
namespace {

constexpr ValidatedRef kTermsRule{15, EmptyName::KeepsOld, ErrorId::TermMissing};
constexpr ValidatedRef kSalesTaxCodeRule{2, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};
constexpr std::int64_t kDaysDueWithoutTerms = 10;

}  // namespace

bool Bill::OutsideTheUS(const Bill&, Body) { return Session().Country != "US"; }

std::span<const Field<Bill>> Bill::Fields() {
    using B = Bill;
    static constexpr Field<B> kRows[] = {
        TxnIdRow<B>(),
        TimeCreatedRow<B>(),
        TimeModifiedRow<B>(),
        EditSequenceRow<B>(),
        VendorRow<B>(),
        APAccountRow<B>(),
        TxnDateRow<B>(WriteWhen::NotEmpty, kPurchaseFlagged),
        {.element = "DueDate", .slot = &B::due_date_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::NotEmpty,
         .setter = kPurchaseFlagged},
        TotalRow<B>("AmountDue"),
        CurrencyRow<B>(),
        {"AmountDueInHomeCurrency", &B::amount_due_in_home_currency_, kParse},
        RefNumberRow<B>(kPurchaseFlagged),
        {"TermsRef", &B::terms_, kRecord | kAdd | kMod},
        MemoRow<B>(kPurchaseFlagged),
        // Hosts outside the US, from qbXML 6.0.
        {.element = "IsTaxIncluded", .slot = &B::is_tax_included_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(6), .condition = &B::OutsideTheUS, .setter = kPurchaseFlagged},
        {.element = "SalesTaxCodeRef", .slot = &B::sales_tax_code_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(6), .condition = &B::OutsideTheUS},
        ExchangeRateRow<B>(kPurchaseFlagged),
        {"IsPaid", &B::is_paid_, kParse},
        LinesRow<B>(),
        OpenAmountRow<B>(),
        Tax1TotalRow<B>(),
        Tax2TotalRow<B>(),
        AmountIncludesVATRow<B>(),
    };
    return kRows;
}

std::span<const TxnLineElement> Bill::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

bool Bill::IsPaid() const {
    RequireQbxmlVersion(2);
    return is_paid_;
}

// --- terms and dates ---------------------------------------------------------------------

std::shared_ptr<yxTerm> Bill::ResolvedTerms() const {
    if (terms_->FullName().empty()) return nullptr;
    return std::dynamic_pointer_cast<yxTerm>(terms_->Object());
}

void Bill::SetTxnDate(OleDate date) {
    Change(&Bill::txn_date_, date);
    ApplyTerms();
}

void Bill::SetTerms(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kTermsRule, name);
    if (!ref) return;
    MarkDirty(true);
    terms_ = std::move(ref);
    ApplyTerms();
}

void Bill::SetSalesTaxCode(std::string_view name) {
    MarkDirty(true);
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kSalesTaxCodeRule, name);
    sales_tax_code_ = ref;
    item_lines_.Lines()->SetHeaderTaxCode(std::move(ref));
    RecalculateTotals();
}

void Bill::ApplyTerms() {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    if (!term) {
        due_date_ = TxnDate().PlusDays(kDaysDueWithoutTerms);
        return;
    }
    const auto* date_driven = dynamic_cast<const DateDrivenTerm*>(term.get());
    if (!date_driven) {
        due_date_ = term->CalculateDueDate(TxnDate());
        return;
    }
    // The due day of the transaction's month as the calendar counts on (the
    // 31st of February is in March); too few days left, or passed already,
    // moves it to the next month.
    const CivilDateTime posted = TxnDate().ToCivil();
    const std::int64_t day = date_driven->DayOfMonthDue();
    std::int64_t month = posted.month;
    if (TxnDate().DaysUntil(OleDate::FromParts(posted.year, month, day)) < date_driven->DueNextMonthDays()) ++month;
    due_date_ = OleDate::FromParts(posted.year, month, day);
}

OleDate Bill::DiscountDate() const {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    return term ? term->CalculateDiscountDate(TxnDate()) : OleDate{};
}

Amount Bill::DiscountAmount() const {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    if (!term) return Amount{};
    const double discount = term->DiscountPercent().ToDouble() * total_.ToDouble() / 100.0 + 0.001;
    // Cents, halves to the even neighbour (the added thousandth lifts an
    // exact half up).
    return Amount::FromDouble(std::nearbyint(discount * 100.0) / 100.0);
}

// --- Bills ----------------------------------------------------------------------------------------

Bills::Pointer Bills::Add(const NewBill& values) {
    Pointer bill = BeginAddTyped();
    bill->SetMemo(values.Memo.value_or(std::string{}));
    if (values.RefNumber && !values.RefNumber->empty()) bill->SetRefNumber(*values.RefNumber);
    const OleDate txn_date = values.TxnDate && !values.TxnDate->IsNone() ? *values.TxnDate : bill->TxnDate();
    bill->SetTxnDate(txn_date);
    if (values.Terms && !values.Terms->empty()) bill->SetTerms(*values.Terms);
    if (values.Vendor && !values.Vendor->empty()) bill->SetVendor(*values.Vendor);
    if (values.DueDate && !values.DueDate->IsNone()) bill->SetDueDate(*values.DueDate);
    FinishAdd(bill);
    return bill;
}

}  // namespace quadrel
