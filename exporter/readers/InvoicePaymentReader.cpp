// The reader of "Invoice w/ Payments" (`frmMain.GetInvoicesWithPayments`):
// its kind, its column rules and its query.
//
// A row stands for a received payment, credit memo or deposit linked to an
// invoice, the invoice's header repeated on each; an invoice linked to
// none of them gives its header alone. No line, custom field or currency
// is read: the query asks for the linked transactions and no lines, and
// neither the paid status nor "Suppress Transaction Lines" changes it. The
// tax columns follow the edition and are retitled "GST" and "PST" on
// non-US editions, also when nothing was found.
#include <algorithm>
#include <iterator>

#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/records/LinkedTransaction.h"
#include "library/sales/Invoices.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::Invoice;
using quadrel::txnLinkedTransaction;
using Row = FormRow<Invoice, txnLinkedTransaction>;

// The linked transactions that give rows, by their names in the catalogue.
constexpr std::string_view kPaymentTypes[] = {"ReceivePayment", "CreditMemo", "Deposit"};

std::string LinkedType(const txnLinkedTransaction& linked) {
    return quadrel::QuadrelGlobals::EStr(linked.TxnType(), quadrel::yweLinkedTxnType);
}
std::string PaymentDate(const Row& r) { return DateCell(r.line->TxnDate()); }
std::string PaymentType(const Row& r) { return LinkedType(*r.line); }
std::string PaymentRef(const Row& r) { return r.line->RefNumber(); }
std::string PaymentAmount(const Row& r) { return CurrencyCell(r.line->GetAmount()); }

constexpr auto kInvoicePaymentRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &Invoice::TxnId>},
        {"Customer", &FormText<Row, &Invoice::Customer>},
        {"Customer Acct Number", &CustomerAccountNumber<Row>},
        {"TxnDate", &FormDate<Row, &Invoice::TxnDate>},
        {"RefNumber", &FormText<Row, &Invoice::RefNumber>},
        {"Class", &FormText<Row, &Invoice::Class>},
        {"ARAccount", &ReceivablesAccount<Row>},
        {"BalanceRemaining", &FormAmount<Row, &Invoice::BalanceRemaining>},
    },
    kBillToRules<Row>,
    kShipToRules<Row>,
    {
        {"PO Number", &FormText<Row, &Invoice::PONumber>},
        {"Terms", &FormText<Row, &Invoice::Terms>},
        {"Sales Rep", &FormText<Row, &Invoice::SalesRep>},
        {"Ship Date", &FormDate<Row, &Invoice::ShipDate>},
        {"Due Date", &FormDate<Row, &Invoice::DueDate>},
        {"Ship Method", &FormText<Row, &Invoice::ShipMethod>},
        {"FOB", &FormText<Row, &Invoice::FOB>},
        {"Class", &FormText<Row, &Invoice::Class>},
        {"SalesTaxCode", &FormText<Row, &Invoice::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &Invoice::SalesTaxItem>},
        {"SalesTaxPercentage", &TaxRateOrFirstTax<Row>},
        {"SalesTaxTotal", &TaxTotalOrSecondTax<Row>},
        {"SubTotal", &FormAmount<Row, &Invoice::Subtotal>},
        {"Payment Txn Date", &PaymentDate, kFromLine},
        {"Payment TxnType", &PaymentType, kFromLine},
        {"Payment RefNumber", &PaymentRef, kFromLine},
        {"Payment Amount", &PaymentAmount, kFromLine},
    });
static_assert(ParallelTo(kInvoicePaymentRules, layouts::kInvoiceWithPaymentsColumns),
              "the invoice payment rules must stand row for row beside the invoice with payments layout");

struct InvoicePaymentKind {
    using Form = Invoice;
    using Line = txnLinkedTransaction;
    static constexpr std::string_view kReader = "GetInvoicesWithPayments";
    static constexpr std::string_view kExportType = "Invoice w/ Payments";
    static constexpr QueryShape kQuery{.withoutLines = true};
    static constexpr bool kRetitlesTaxColumns = true;
    static constexpr bool kTakesCustomFields = false;
    static constexpr bool kLinesWhateverSuppress = true;
    static constexpr bool kHeaderRowWhenNoLineRow = true;

    static std::shared_ptr<quadrel::Invoices> Collection() { return quadrel::QuadrelGlobals::Invoices(); }
    static void BeforeQuery(quadrel::Invoices& invoices, const ReaderContext&) { invoices.SetIncludeLinkedTxns(true); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kInvoicePaymentRules; }
    static std::shared_ptr<quadrel::txnLinkedTransactions> Lines(Invoice& invoice) { return invoice.LinkedTxns(); }
    static bool KeepsLine(const txnLinkedTransaction& linked) {
        return std::ranges::find(kPaymentTypes, LinkedType(linked)) != std::end(kPaymentTypes);
    }
};

}  // namespace

void GetInvoicesWithPayments(ReaderContext& context) { FormReader<InvoicePaymentKind>(context).Read(); }

}  // namespace tessaly::readers
