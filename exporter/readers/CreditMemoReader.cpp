// The credit memo reader: its kind, its column rules and its query. A
// credit memo keeps the invoice's header without its balance and memo;
// its tax columns carry the sales-tax percentage and total on every
// edition under their own titles, its group lines are ordinary rows, and
// the customer's e-mail stands in both modes.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/CreditMemos.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::CreditMemo;
using Row = SalesRow<CreditMemo>;

constexpr auto kCreditMemoRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &CreditMemo::TxnId>},
        {"Customer", &FormText<Row, &CreditMemo::Customer>},
        {"Customer Account Number", &CustomerAccountNumber<Row>},
        {"TxnDate", &FormDate<Row, &CreditMemo::TxnDate>},
        {"RefNumber", &FormText<Row, &CreditMemo::RefNumber>},
        {"Class", &FormText<Row, &CreditMemo::Class>},
        {"ARAccount", &ReceivablesAccount<Row>},
    },
    kBillToRules<Row>,
    kShipToRules<Row>,
    {
        {"PO Number", &FormText<Row, &CreditMemo::PONumber>},
        {"Terms", &FormText<Row, &CreditMemo::Terms>},
        {"Sales Rep", &FormText<Row, &CreditMemo::SalesRep>},
        {"Ship Date", &FormDate<Row, &CreditMemo::ShipDate>},
        {"Due Date", &FormDate<Row, &CreditMemo::DueDate>},
        {"Ship Method", &FormText<Row, &CreditMemo::ShipMethod>},
        {"FOB", &FormText<Row, &CreditMemo::FOB>},
        {"Class", &FormText<Row, &CreditMemo::Class>},
        {"SalesTaxCode", &FormText<Row, &CreditMemo::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &CreditMemo::SalesTaxItem>},
        {"SalesTaxPercentage", &FormAmount<Row, &CreditMemo::SalesTaxPercentage>},
        {"SalesTaxTotal", &FormAmount<Row, &CreditMemo::SalesTaxTotal>},
        {"Other", &FormText<Row, &CreditMemo::Other>},
    },
    kSalesLineRules<Row>,
    {
        {"SubTotal", &FormAmount<Row, &CreditMemo::Subtotal>},
        CustomFieldRule<Row>(),
        kCurrencyRule<Row>,
        kExchangeRateRule<Row>,
        {"Customer Email", &CustomerEmail<Row>},
        kTemplateNameRule<Row>,
    });
static_assert(ParallelTo(kCreditMemoRules, layouts::kCreditMemoColumns),
              "the credit memo rules must stand row for row beside the credit memo layout");

struct CreditMemoKind {
    using Form = CreditMemo;
    using Line = quadrel::txnItemLine;
    static constexpr std::string_view kReader = "GetCreditMemos";
    static constexpr std::string_view kExportType = "Credit Memo";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;

    static std::shared_ptr<quadrel::CreditMemos> Collection() { return quadrel::QuadrelGlobals::CreditMemos(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kCreditMemoRules; }
    static std::shared_ptr<quadrel::txnItemLines> Lines(CreditMemo& memo) { return memo.ItemLines(); }
};

}  // namespace

void GetCreditMemos(ReaderContext& context) { FormReader<CreditMemoKind>(context).Read(); }

}  // namespace tessaly::readers
