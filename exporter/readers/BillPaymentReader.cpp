// The bill payment reader: its kind and its column rules.
//
// The payments by check come first, then those by card, as the collection
// holds them. A row stands for an entry the payment is applied to (as a
// rule a bill); a payment applied to nothing gives no row with lines shown.
// Every payment is read, paid status or not. With "BILLPAY_USE_BILLMEMO"
// the memo of an entry's row is the memo of the bill it pays (one query
// per entry, the master bills emptied first; an empty memo stays empty),
// the payment's own where QuickBooks holds no such bill ("object not
// found"); any other answer to the bill lookup is a refusal that fails the
// retrieval, never read as a missing bill. The currency on the early
// foreign editions ("AU3.0", "UK3.0", "CA3.0") is the payee's from the
// vendor table, else the payment's own. The discount account is written
// whole: the library hands its full name alone, with no list identifier
// before it to cut off.
#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/PurchaseRules.h"
#include "library/purchases/BillPayments.h"
#include "library/purchases/Bills.h"
#include "library/records/AppliedTo.h"

namespace tessaly::readers {
namespace {

using quadrel::BillPayment;
using quadrel::txnAppliedTo;
using Row = FormRow<BillPayment, txnAppliedTo>;

std::string PaymentMethodText(const Row& r) {
    switch (r.form.PaymentMethod()) {
        case quadrel::qbBillPaymentMethodCheck: return "Check";
        case quadrel::qbBillPaymentMethodCreditCard: return "Credit Card";
        default: return {};
    }
}

// The payment's memo, or in an entry's row under "BILLPAY_USE_BILLMEMO"
// the memo of the bill the entry pays (the payment's when there is no such
// bill; a refused lookup fails the reader).
std::string PaymentMemo(const Row& r) {
    if (r.line == nullptr || !r.Options().BillPayUseBillMemo) return r.form.Memo();
    const auto bills = quadrel::QuadrelGlobals::Bills();
    bills->Clear();
    const auto bill = bills->GetByTxnID(r.line->TxnId(), true, {});
    if (bill) return bill->Memo();
    RaiseUnlessNotFound(*bills->Errors(), bills->Descriptor().class_name);
    return r.form.Memo();
}

std::string PaymentCurrency(const Row& r) {
    if (r.facts.earlyForeign) return GetVendorCurrency(r.Lookups().vendors, r.form.Payee());
    return r.form.CurrencyRef();
}

constexpr auto kBillPaymentRules = Rules<Row>(
    {
        {"TxnID", &FormText<Row, &BillPayment::TxnId>},
        {"AP Account", &FormAccount<Row, &BillPayment::APAccount>},
        {"Bank Account", &FormAccount<Row, &BillPayment::BankAccount>},
        {"Credit Card Account", &FormAccount<Row, &BillPayment::CreditCardAccount>},
        {"RefNumber", &FormText<Row, &BillPayment::RefNumber>},
        {"TxnDate", &FormDate<Row, &BillPayment::TxnDate>},
        {"Payee", &FormText<Row, &BillPayment::Payee>},
        {"Payment Method", &PaymentMethodText},
        {"Payment Amount", &FormAmount<Row, &BillPayment::Amount>},
        {"Memo", &PaymentMemo, kReadForLineRows},
        {"Bill TxnDate", &LineDate<Row, &txnAppliedTo::TxnDate>, kFromLine},
        {"Applied to Bill Ref Number", &LineText<Row, &txnAppliedTo::RefNumber>, kFromLine},
        {"Amount", &LineAmount<Row, &txnAppliedTo::GetAmount>, kFromLine},
        {"Balance Remaining", &LineAmount<Row, &txnAppliedTo::BalanceRemaining>, kFromLine},
        {"Discount Account", &LineAccount<Row, &txnAppliedTo::DiscountAccount>, kFromLine},
        {"Discount Amount", &LineAmount<Row, &txnAppliedTo::DiscountAmount>, kFromLine},
    },
    kCurrencyRules<Row, &PaymentCurrency>);
static_assert(ParallelTo(kBillPaymentRules, layouts::kBillPaymentColumns),
              "the bill payment rules must stand row for row beside the bill payment layout");

struct BillPaymentKind {
    using Form = BillPayment;
    using Line = txnAppliedTo;
    static constexpr std::string_view kReader = "GetBillPayments";
    static constexpr std::string_view kExportType = "Bill Payment";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::BillPayments> Collection() { return quadrel::QuadrelGlobals::BillPayments(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kBillPaymentRules; }
    static std::shared_ptr<quadrel::txnAppliedTos> Lines(BillPayment& payment) { return payment.AppliedToTxns(); }
};

}  // namespace

void GetBillPayments(ReaderContext& context) { FormReader<BillPaymentKind>(context).Read(); }

}  // namespace tessaly::readers
