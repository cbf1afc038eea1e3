// Sales orders: the order's field table and departures, and SalesOrders.Add.
#include "library/sales/SalesOrders.h"

#include "library/framework/SessionState.h"
#include "library/qbxml/SessionErrors.h"

namespace quadrel {

// The rows are constexpr in static storage, so the returned span stays valid after the call.
// IsManuallyClosed lists the record, add and modify bodies and so has flag text both ways;
// IsFullyInvoiced lists the record alone and has no request text.
std::span<const Field<SalesOrder>> SalesOrder::Fields() {
    using S = SalesOrder;
    static constexpr Field<S> kRows[] = {
        TxnIdRow<S>(),
        TimeCreatedRow<S>(),
        TimeModifiedRow<S>(),
        EditSequenceRow<S>(),
        CustomerRow<S>(),
        ClassRow<S>(),
        TemplateRow<S>(),
        TxnDateRow<S>(WriteWhen::NotEmpty, kFormFlagged),
        RefNumberRow<S>(kFormMarks),
        FourLineBillAddressRow<S>(),
        FourLineShipAddressRow<S>(),
        PONumberRow<S>(),
        TermsRow<S>(),
        DueDateRow<S>(),
        SalesRepRow<S>(),
        FOBRow<S>(),
        ShipDateRow<S>(),
        ShipMethodRow<S>(),
        SubtotalRow<S>(),
        ItemSalesTaxRow<S>(EditionGate::NotCanada),
        SalesTaxPercentageRow<S>(),
        SalesTaxTotalRow<S>(),
        {"TotalAmount", &S::total_, kParse},
        CurrencyRow<S>(),
        {.element = "IsManuallyClosed", .slot = &S::is_manually_closed_, .bodies = kRecord | kAdd | kMod,
         .ret_flag = FlagText::TrueFalse, .request_flag = FlagText::TrueFalse, .setter = kFormFlagged},
        {.element = "IsFullyInvoiced", .slot = &S::is_fully_invoiced_, .bodies = kRecord,
         .ret_flag = FlagText::TrueFalse, .setter = kFormFlagged},
        MemoRow<S>(kFormFlagged),
        CustomerMessageRow<S>(),
        IsToBePrintedRow<S>(FlagText::TrueFalse),
        IsToBeEmailedRow<S>(FlagText::TrueFalse),
        IsTaxIncludedRow<S>(),
        CustomerSalesTaxCodeRow<S>(),
        CustomerTaxCodeRow<S>(),
        OtherRow<S>(),
        ExchangeRateRow<S>(EditionGate::Any),
        LinesRow<S>(),
    };
    return kRows;
}

std::span<const TxnLineElement> SalesOrder::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"SalesOrderLineRet", 0}, {"SalesOrderLineGroupRet", 0, true}};
    return kKinds;
}

// A warning goes out through Warning and stops here, so the base handler does not see it; any
// other event passes on unchanged. Both arguments are references, so the base works on the
// caller's own values.
void SalesOrder::OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) {
    if (event_id == ywEventWarning) {
        RaiseWarning(Warning, event_param);
        return;
    }
    SalesFormBase::OnLineEvent(event_id, event_param);
}

// The sequence matters: defaults go on first so that a given value replaces them, and FinishAdd
// comes last, so an error raised by an earlier step leaves before the order is finished.
SalesOrders::Pointer SalesOrders::Add(const NewSalesOrder& values) {
    Pointer order = BeginAddTyped();
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    // Checked before the dereference below. The local shared_ptr also keeps the company root alive
    // while its defaults are copied.
    if (!company) RaiseObjectNotSet("SalesOrder", "the company root (QBConnect has not been called)");
    ApplyCompanyDefaults(*order, *company);
    ApplyNewFormValues(*order, values);
    // An absent value leaves the setter uncalled; a given empty string still calls it.
    if (values.PONumber) order->SetPONumber(*values.PONumber);
    FinishAdd(order);
    return order;
}

}  // namespace quadrel
