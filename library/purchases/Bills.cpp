// Bills: the bill's field table, its terms and due date, and Bills.Add.
#include "library/purchases/Bills.h"

#include <cmath>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/items/ItemSalesTax.h"

namespace quadrel {
namespace {

// Used by ApplyTerms: a bill dated 10 February without terms is due on 20 February.
constexpr std::int64_t kDaysDueWithoutTerms = 10;

}  // namespace

std::span<const Field<Bill>> Bill::Fields() {
    using B = Bill;
    // Static, so the returned span stays valid after the call.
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
        TermsRow<B>(),
        MemoRow<B>(kPurchaseFlagged),
        IsTaxIncludedRow<B>(),
        SalesTaxCodeRow<B>(),
        ExchangeRateRow<B>(kPurchaseFlagged),
        {"IsPaid", &B::is_paid_, kParse},
        LinesRow<B>(),
        OpenAmountRow<B>(),
        Tax1TotalRow<B>(),
        Tax2TotalRow<B>(),
        ExchangeRateAfterLinesRow<B>(),
        AmountIncludesVATRow<B>(),
    };
    return kRows;
}

std::span<const TxnLineElement> Bill::LineKinds() {
    // The number is the line set a record goes to. Item lines and item groups share set 1; expense
    // lines have set 0 to themselves.
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

bool Bill::IsPaid() const {
    // Checked before the flag is read, so an older version raises instead of reporting the default
    // false as unpaid.
    RequireQbxmlVersion(2);
    return is_paid_;
}

// --- terms and dates ---------------------------------------------------------------------

void Bill::SetTxnDate(OleDate date) {
    // Stored first because ApplyTerms reads the date back through TxnDate().
    Change(&Bill::txn_date_, date);
    ApplyTerms();
}

void Bill::ApplyTerms() {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    // Assigned directly instead of through SetDueDate, so a due date worked out here does not pass
    // through Change.
    due_date_ = term ? DueDateFromTerms(*term, TxnDate()) : TxnDate().PlusDays(kDaysDueWithoutTerms);
}

OleDate Bill::DiscountDate() const {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    return term ? term->CalculateDiscountDate(TxnDate()) : OleDate{};
}

Amount Bill::DiscountAmount() const {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    if (!term) return Amount{};
    // The product in currency arithmetic (to the ten-thousandth), then
    // cents, halves to the even neighbour (the added thousandth lifts an
    // exact half up).
    const double discount = MultiplyAmounts(term->DiscountPercent(), total_).ToDouble() / 100.0 + 0.001;
    // With 2 percent of 100.25 the product is 200.5, which gives 2.005 and, with the thousandth,
    // 2.006. That is 200.6 cents, rounded to 201, so the result is 2.01.
    return Amount::FromDouble(std::nearbyint(discount * 100.0) / 100.0);
}

// --- Bills ----------------------------------------------------------------------------------------

Bills::Pointer Bills::Add(const NewBill& values) {
    Pointer bill = BeginAddTyped();
    bill->SetMemo(values.Memo.value_or(std::string{}));
    if (values.RefNumber && !values.RefNumber->empty()) bill->SetRefNumber(*values.RefNumber);
    const OleDate txn_date = values.TxnDate && !values.TxnDate->IsNone() ? *values.TxnDate : bill->TxnDate();
    // Called even when no date was given, since this is what works out the first due date.
    bill->SetTxnDate(txn_date);
    if (values.Terms && !values.Terms->empty()) bill->SetTerms(*values.Terms);
    if (values.Vendor && !values.Vendor->empty()) bill->SetVendor(*values.Vendor);
    // Each setter above that touches the date or terms overwrites the due date. For a bill of 10
    // February with 1 March given, SetTxnDate first puts 20 February, and this line then replaces
    // it.
    if (values.DueDate && !values.DueDate->IsNone()) bill->SetDueDate(*values.DueDate);
    // Reached only if no setter raised, so a bill with a refused value does not get this far.
    FinishAdd(bill);
    return bill;
}

}  // namespace quadrel
