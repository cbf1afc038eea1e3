// The estimate reader: its kind, its column rules and its query. An
// estimate has no ship date, ship method, receivables account or balance;
// "SubTotal" closes its header, and its lines carry their markup. The
// customer's e-mail stands in both modes; a group member's markup is the
// member's own.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/Estimates.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::Estimate;
using quadrel::txnItemLine;
using Row = SalesRow<Estimate>;

// Reads the flag from the row's line, so it needs a row that has one. Its rule below is therefore
// marked kFromLine, as the "Markup" rule beside it is.
std::string MarkupIsPercent(const Row& r) { return FlagCell(r.line->MarkupIsPercent()); }

// The rules are matched to the layout by position, not by title alone. "Class" stands twice, once
// after the reference number and once after "FOB", and both read the same field. Moving a row here
// therefore means moving it in the layout too.
constexpr auto kEstimateRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &Estimate::TxnId>},
        {"Customer", &FormText<Row, &Estimate::Customer>},
        {"TxnDate", &FormDate<Row, &Estimate::TxnDate>},
        {"RefNumber", &FormText<Row, &Estimate::RefNumber>},
        {"Class", &FormText<Row, &Estimate::Class>},
    },
    kBillToRules<Row>,
    kShipToRules<Row>,
    {
        {"PO Number", &FormText<Row, &Estimate::PONumber>},
        {"Terms", &FormText<Row, &Estimate::Terms>},
        {"Sales Rep", &FormText<Row, &Estimate::SalesRep>},
        {"Due Date", &FormDate<Row, &Estimate::DueDate>},
        {"FOB", &FormText<Row, &Estimate::FOB>},
        {"Class", &FormText<Row, &Estimate::Class>},
        {"SalesTaxCode", &FormText<Row, &Estimate::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &Estimate::SalesTaxItem>},
        {"SalesTaxPercentage", &TaxRateOrFirstTax<Row>},
        {"SalesTaxTotal", &TaxTotalOrSecondTax<Row>},
        {"Other", &FormText<Row, &Estimate::Other>},
        {"SubTotal", &FormAmount<Row, &Estimate::Subtotal>},
    },
    kSalesLineRules<Row>,
    {
        {"Markup", &LineDecimal<Row, &txnItemLine::Markup>, kFromLine},
        {"Markup Is Percent", &MarkupIsPercent, kFromLine},
        kUnitOfMeasureRule<Row>,
        kInventorySiteRule<Row>,
        CustomFieldRule<Row>(),
        kCurrencyRule<Row>,
        kExchangeRateRule<Row>,
        {"Customer Email", &CustomerEmail<Row>, kEmptyForMembers},
        kTemplateNameRule<Row>,
        kCustomerMessageRule<Row>,
    });
// Stops the build when a column is added, dropped or moved on one side only, so cells cannot slide
// under a neighbour's title at run time.
static_assert(ParallelTo(kEstimateRules, layouts::kEstimateColumns),
              "the estimate rules must stand row for row beside the estimate layout");

// The compile-time description that FormReader is instantiated with. It holds only constants and
// static functions, so no state passes from one retrieval to the next through it.
struct EstimateKind {
    using Form = Estimate;
    using Line = txnItemLine;
    static constexpr std::string_view kReader = "GetEstimates";
    static constexpr std::string_view kExportType = "Estimate";
    static constexpr QueryShape kQuery{};
    // Goes with the two tax rules above, TaxRateOrFirstTax and TaxTotalOrSecondTax: the same two
    // columns can hold either pair of values, so their titles have to follow. Credit memos set
    // this to false because their two columns keep one meaning.
    static constexpr bool kRetitlesTaxColumns = true;

    static std::shared_ptr<quadrel::Estimates> Collection() { return quadrel::QuadrelGlobals::Estimates(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kEstimateRules; }
    // Gives the lines that become the rows' `line`. The return type has to agree with `Line`
    // above, since the line rules take their members from txnItemLine.
    static std::shared_ptr<quadrel::txnItemLines> Lines(Estimate& estimate) { return estimate.ItemLines(); }
};

}  // namespace

void GetEstimates(ReaderContext& context) { FormReader<EstimateKind>(context).Read(); }

}  // namespace tessaly::readers
