// The invoice reader: its kind, its column rules and its query.
#include "exporter/readers/InvoiceReader.h"

#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/Invoices.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::Invoice;
using Row = SalesRow<Invoice>;

// Cells go by position, so the order of the groups is the order of the columns: header, addresses,
// terms and taxes, line cells, then SubTotal and the tail. "Class" stands twice, both times with
// the same getter, because each entry fills its own column; dropping one would shift every later
// cell.
constexpr auto kInvoiceRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &Invoice::TxnId>},
        {"Customer", &FormText<Row, &Invoice::Customer>},
        {"Customer Account Number", &CustomerAccountNumber<Row>},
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
        {"Memo", &FormText<Row, &Invoice::Memo>},
        {"SalesTaxCode", &FormText<Row, &Invoice::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &Invoice::SalesTaxItem>},
        {"SalesTaxPercentage", &TaxRateOrFirstTax<Row>},
        {"SalesTaxTotal", &TaxTotalOrSecondTax<Row>},
        {"Other", &FormText<Row, &Invoice::Other>},
    },
    kSalesLineRules<Row>,
    {
        {"SubTotal", &FormAmount<Row, &Invoice::Subtotal>},
    },
    kSalesFormTailRules<Row>);
// A column added, moved or removed on one side alone stops the build here, so change the rules and
// the layout together.
static_assert(ParallelTo(kInvoiceRules, layouts::kInvoiceColumns),
              "the invoice rules must stand row for row beside the invoice layout");

// Handed to FormReader as a template argument and never instantiated. The hooks and flags that
// InvoicePaymentKind adds, such as KeepsLine, are left out here, so the frame must treat them as
// optional.
struct InvoiceKind {
    using Form = Invoice;
    using Line = quadrel::txnItemLine;
    static constexpr std::string_view kReader = "GetInvoices";
    static constexpr std::string_view kExportType = "Invoice";
    static constexpr QueryShape kQuery{.paidStatus = true};
    // Goes with TaxRateOrFirstTax and TaxTotalOrSecondTax above: where those cells hold the first
    // and second tax, the titles have to follow.
    static constexpr bool kRetitlesTaxColumns = true;

    static std::shared_ptr<quadrel::Invoices> Collection() { return quadrel::QuadrelGlobals::Invoices(); }
    // The span owns nothing; it stays valid because the table has static storage.
    static std::span<const ColumnRule<Row>> ColumnRules() { return kInvoiceRules; }
    static std::shared_ptr<quadrel::txnItemLines> Lines(Invoice& invoice) { return invoice.ItemLines(); }
};

}  // namespace

void GetInvoices(ReaderContext& context) { FormReader<InvoiceKind>(context).Read(); }

}  // namespace tessaly::readers
