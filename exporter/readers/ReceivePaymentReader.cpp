// The received payment reader: its kind, its column rules and its query.
//
// A row stands for an application of the payment to an invoice, a journal
// entry or a check; a payment none of whose applications gives a row (it
// is applied to nothing, or only to statement charges) gives its row with
// the four applied-to cells empty. The receivables and deposit accounts
// and the discount account go by number where the company numbers
// accounts; "SHOW_EMAIL" adds the customer's e-mail and account number.
// The rows end sorted on "TxnID". The "Ref No" and "Date" queries with
// lines ask for the custom fields, the one since the last export never.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/records/AppliedTo.h"
#include "library/sales/ReceivePayments.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::ReceivePayment;
using quadrel::txnAppliedTo;
using Row = FormRow<ReceivePayment, txnAppliedTo>;

// The kinds of transaction whose applications give rows (ywEnumListObjectType).
constexpr std::int32_t kRowTypes[] = {36 /* invoice */, 22 /* journal entry */, 27 /* check */};

std::string DepositAccount(const Row& r) { return AccountCell(r.facts, r.form.DepositToAccount()); }
// The library gives the discount account by its full name alone, with no
// list id and blank before it, so the cell takes the name whole: cutting
// it after its first blank would make "Discounts Given" "Given".
std::string DiscountAccount(const Row& r) { return AccountCell(r.facts, r.line->DiscountAccount()); }
std::string AppliedRef(const Row& r) { return r.line->RefNumber(); }
std::string AppliedAmount(const Row& r) { return CurrencyCell(r.line->GetAmount()); }
std::string AppliedDiscount(const Row& r) { return CurrencyCell(r.line->DiscountAmount()); }

constexpr auto kReceivePaymentRules = Rules<Row>({
    {"TxnID", &FormText<Row, &ReceivePayment::TxnId>},
    {"Customer", &FormText<Row, &ReceivePayment::Customer>},
    {"Date", &FormDate<Row, &ReceivePayment::TxnDate>},
    {"AR Account", &ReceivablesAccount<Row>},
    {"RefNumber", &FormText<Row, &ReceivePayment::RefNumber>},
    {"Payment Method", &FormText<Row, &ReceivePayment::PaymentMethod>},
    {"Payment Amount", &FormAmount<Row, &ReceivePayment::Total>},
    {"Deposit To Account", &DepositAccount},
    {"Memo", &FormText<Row, &ReceivePayment::Memo>},
    {"Applied to Invoice Ref", &AppliedRef, kFromLine},
    {"Applied to Invoice Amount", &AppliedAmount, kFromLine},
    {"Applied to Invoice Disc Account", &DiscountAccount, kFromLine},
    {"Applied to Invoice Disc Amount", &AppliedDiscount, kFromLine},
    {"Customer Email", &CustomerEmail<Row>},
    {"Customer Account Number", &CustomerAccountNumber<Row>},
    kCurrencyRule<Row>,
    kExchangeRateRule<Row>,
});
static_assert(ParallelTo(kReceivePaymentRules, layouts::kReceivePaymentColumns),
              "the received payment rules must stand row for row beside the received payment layout");

struct ReceivePaymentKind {
    using Form = ReceivePayment;
    using Line = txnAppliedTo;
    static constexpr std::string_view kReader = "GetRecPayments";
    static constexpr std::string_view kExportType = "Receive Payment";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kHeaderRowWhenNoLineRow = true;
    static constexpr bool kSortsOnFirstColumn = true;

    static std::shared_ptr<quadrel::ReceivePayments> Collection() {
        return quadrel::QuadrelGlobals::ReceivePayments();
    }
    static void BeforeQuery(quadrel::ReceivePayments& payments, const ReaderContext& context) {
        payments.SetIncludeDataExtensions(context.session.customFields && !context.choices.Suppress() &&
                                          context.choices.Filter() != FilterOption::SinceLastExport);
    }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kReceivePaymentRules; }
    static std::shared_ptr<quadrel::txnAppliedTos> Lines(ReceivePayment& payment) { return payment.AppliedToTxns(); }
    static bool KeepsLine(const txnAppliedTo& applied) {
        return std::find(std::begin(kRowTypes), std::end(kRowTypes), applied.TxnType()) != std::end(kRowTypes);
    }
};

}  // namespace

void GetRecPayments(ReaderContext& context) { FormReader<ReceivePaymentKind>(context).Read(); }

}  // namespace tessaly::readers
