// Estimates: the estimate's field table and departures, and Estimates.Add.
#include "library/sales/Estimates.h"

namespace quadrel {

// Gives the shared sales form what is particular to an estimate: the table tying qbXML elements to
// its members, the elements that hold its lines, and where a line's warning goes. Both tables are
// static, so the spans handed out stay valid after the call. Estimates::Add begins a form, sets
// the values given, and finishes the add last, so a value that raises leaves before that step.
std::span<const Field<Estimate>> Estimate::Fields() {
    using E = Estimate;
    static constexpr Field<E> kRows[] = {
        TxnIdRow<E>(),
        TimeCreatedRow<E>(),
        TimeModifiedRow<E>(),
        EditSequenceRow<E>(),
        CustomerRow<E>(),
        ClassRow<E>(),
        TemplateRow<E>(),
        TxnDateRow<E>(WriteWhen::NotEmpty, kFormFlagged),
        RefNumberRow<E>(kFormFlagged),
        FourLineBillAddressRow<E>(),
        // qbXML has the estimate's ship-to address from 7.0.
        FourLineShipAddressRow<E, 7>(),
        {.element = "IsActive", .slot = &E::is_active_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(3), .setter = kFormFlagged},
        PONumberRow<E>(),
        TermsRow<E>(),
        DueDateRow<E>(),
        SalesRepRow<E>(),
        FOBRow<E>(),
        SubtotalRow<E>(),
        ItemSalesTaxRow<E>(EditionGate::US),
        SalesTaxPercentageRow<E>(),
        SalesTaxTotalRow<E>(),
        TotalAmountRow<E>(),
        CurrencyRow<E>(),
        {"TotalAmountInHomeCurrency", &E::total_in_home_currency_, kParse},
        MemoRow<E>(kFormFlagged),
        CustomerMessageRow<E>(),
        IsToBePrintedRow<E>(FlagText::OneZero, kRecord),
        IsToBeEmailedRow<E>(),
        IsTaxIncludedRow<E>(),
        CustomerSalesTaxCodeRow<E>(),
        CustomerTaxCodeRow<E>(),
        OtherRow<E>(),
        ExchangeRateRow<E>(),
        LinesRow<E>(),
        Tax1TotalRow<E>(),
        Tax2TotalRow<E>(),
        ExchangeRateAfterLinesRow<E>(),
    };
    return kRows;
}

std::span<const TxnLineElement> Estimate::LineKinds() {
    // Only the group element sets the third member; the plain line leaves it at its default.
    static constexpr TxnLineElement kKinds[] = {{"EstimateLineRet", 0}, {"EstimateLineGroupRet", 0, true}};
    return kKinds;
}

void Estimate::OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) {
    // A warning ends here and does not reach the base handler. Other events go there by reference,
    // so what the base writes comes back to the caller.
    if (event_id == ywEventWarning) {
        RaiseWarning(Warning, event_param);
        return;
    }
    SalesFormBase::OnLineEvent(event_id, event_param);
}

Estimates::Pointer Estimates::Add(const NewEstimate& values) {
    Pointer estimate = BeginAddTyped();
    ApplyNewFormValues(*estimate, values);
    // This tests presence, not content: an empty string that was given is still set.
    if (values.PONumber) estimate->SetPONumber(*values.PONumber);
    FinishAdd(estimate);
    return estimate;
}

}  // namespace quadrel
