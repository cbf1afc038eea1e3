// Invoices: the invoice's field table and departures, and Invoices.Add.
#include "library/sales/Invoices.h"

#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"
#include "library/items/Accounts.h"
#include "library/items/ItemSalesTax.h"
#include "library/names/Customers.h"
#include "library/qbxml/SessionErrors.h"

namespace quadrel {

// Defines how an invoice maps to qbXML and how its due date, discount and balance are derived.
// ApplyTerms and RecalculateTotals share the suggested discount and the balance: the first reads
// the balance, the second rewrites it from the subtotal and the applied amount. Line events are
// answered here or handed to the base form, and a currency check runs outside US sessions. Both
// SaveAsVarnock and Invoices::Add need the session's company root and raise without it.
std::span<const Field<Invoice>> Invoice::Fields() {
    using I = Invoice;
    static constexpr Field<I> kRows[] = {
        TxnIdRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        CustomerRow<I>(),
        ClassRow<I>(),
        ARAccountRow<I>(),
        TemplateRow<I>(),
        TxnDateRow<I>(WriteWhen::NotEmpty, kFormFlagged),
        RefNumberRow<I>(kFormFlagged),
        BillAddressRow<I>(),
        ShipAddressRow<I>(),
        IsPendingRow<I>(),
        {"IsFinanceCharge", &I::is_finance_charge_, kRecord},
        PONumberRow<I>(),
        TermsRow<I>(),
        DueDateRow<I>(),
        SalesRepRow<I>(),
        FOBRow<I>(),
        ShipDateRow<I>(),
        ShipMethodRow<I>(),
        SubtotalRow<I>(),
        ItemSalesTaxRow<I>(EditionGate::US),
        SalesTaxPercentageRow<I>(),
        SalesTaxTotalRow<I>(),
        {"AppliedAmount", &I::applied_amount_, kRecord},
        {"BalanceRemaining", &I::balance_remaining_, kRecord},
        MemoRow<I>(kFormFlagged),
        CustomerMessageRow<I>(),
        IsToBePrintedRow<I>(),
        IsToBeEmailedRow<I>(),
        IsTaxIncludedRow<I>(),
        CustomerSalesTaxCodeRow<I>(),
        CustomerTaxCodeRow<I>(),
        {"SuggestedDiscountAmount", &I::suggested_discount_amount_, kRecord},
        {"SuggestedDiscountDate", &I::suggested_discount_date_, kRecord},
        OtherRow<I>(),
        ExchangeRateRow<I>(),
        {"IsPaid", &I::is_paid_, kParse},
        CurrencyRow<I>(),
        {"BalanceRemainingInHomeCurrency", &I::balance_remaining_in_home_currency_, kParse},
        LinesRow<I>(),
        Tax1TotalRow<I>(),
        Tax2TotalRow<I>(),
        ExchangeRateAfterLinesRow<I>(),
        AmountIncludesVATRow<I>(),
    };
    return kRows;
}

std::span<const TxnLineElement> Invoice::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"InvoiceLineRet", 0}, {"InvoiceLineGroupRet", 0, true}};
    return kKinds;
}

bool Invoice::IsPaid() const {
    // The version requirement comes before the read, so the flag is returned only once that call
    // has come back.
    RequireQbxmlVersion(2);
    return is_paid_;
}

// --- terms and totals --------------------------------------------------------------------

void Invoice::ApplyTerms() {
    const std::shared_ptr<yxTerm> term = ResolvedTerms();
    // Without terms nothing is touched: the due date, its origin and the suggested discount keep
    // their earlier values.
    if (!term) return;
    due_date_ = term->CalculateDueDate(TxnDate());
    // Records that the due date now comes from the terms.
    due_date_origin_ = DueDateOrigin::TheTerms;
    suggested_discount_date_ = term->CalculateDiscountDate(TxnDate());
    // The discount is taken on the balance here, but on the subtotal in RecalculateTotals. With a
    // subtotal of 1000 and 200 applied, TaxAtRate gets 800 here and 1000 there.
    suggested_discount_amount_ = TaxAtRate(balance_remaining_, term->DiscountPercent());
}

void Invoice::RecalculateTotals() {
    // The base goes first, because the steps below read subtotal_ as it leaves it.
    SalesFormBase::RecalculateTotals();
    if (const std::shared_ptr<yxTerm> term = ResolvedTerms()) {
        // Only the amount is refreshed; the due and discount dates change in ApplyTerms. With no
        // terms the previous amount stays.
        suggested_discount_amount_ = TaxAtRate(subtotal_, term->DiscountPercent());
    }
    // Not clamped at zero: 100 less 150 applied gives -50.
    balance_remaining_ = subtotal_ - applied_amount_;
}

// --- line events ---------------------------------------------------------------------------

void Invoice::OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) {
    // There is no default case, so an event not listed here ends without reaching the base.
    switch (event_id) {
        case ywEventItemTaxCodeQuery:
            SalesFormBase::OnLineEvent(event_id, event_param);
            // The base has had its chance to fill event_param by now; if it is still empty, the
            // error is raised.
            if (event_param.empty()) RaiseObjectError(ErrorId::TaxItemInHeader);
            return;
        case ywEventWarning:
            RaiseWarning(Warning, event_param);
            return;
        case ywEventNoQuantity: {
            const std::shared_ptr<yxList> items = ListOfType(4);
            // An unknown name returns quietly, before the item is fetched and without raising
            // NoQuantity.
            if (!items->ItemExists(std::string_view(event_param))) return;
            std::shared_ptr<yxItem> item = std::dynamic_pointer_cast<yxItem>(items->Item(std::string_view(event_param)));
            // The cast gives null for an entry that is not a yxItem, and then no signal is raised.
            if (item) NoQuantity.Raise(item);
            return;
        }
        case ywEventAmountChange:
            SalesFormBase::OnLineEvent(event_id, event_param);
            return;
    }
}

// --- Validate -----------------------------------------------------------------------------------

void Invoice::ValidateAlways(yxErrors& errors) {
    if (!Session().IsNonUS) return;
    const auto account = std::dynamic_pointer_cast<quadrel::Account>(ResolvedARAccount());
    const auto customer = std::dynamic_pointer_cast<quadrel::Customer>(ResolvedCustomer());
    // Both must resolve before the currencies are compared, so a missing account or customer adds
    // no error here. A mismatch is added to errors under the Customer field.
    if (account && customer && account->CurrencyType() != customer->CurrencyType()) {
        errors.Add(ErrorId::CurrencyMismatch, "Customer");
    }
}

// --- the record file -------------------------------------------------------------------------------

std::int32_t Invoice::SaveAsVarnock(const std::filesystem::path& path) {
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) RaiseObjectNotSet("Quadrel:Invoice", "the company root (QBConnect has not been called)");
    xmlBldr builder;
    builder.IOClear();
    // Without terms this response is left out, while the company and the invoice keep the numbers
    // 2 and 3.
    if (const auto term = std::dynamic_pointer_cast<yxBase>(ResolvedTerms())) builder.InsertQueryRs(*term, 1);
    company->XMLVendorQueryRs(builder, 2);
    builder.InsertQueryRs(*this, 3);
    return builder.SaveToFile(path);
}

// --- Invoices ----------------------------------------------------------------------------------------

Invoices::Pointer Invoices::Add(const NewInvoice& values) {
    Pointer invoice = BeginAddTyped();
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) RaiseObjectNotSet("Invoice", "the company root (QBConnect has not been called)");
    // The company's defaults come first; the values given and the
    // customer's settings replace them.
    ApplyCompanyDefaults(*invoice, *company);
    // An empty account name counts as not given, so both a missing value and "" fall back to the
    // company's default account. The PO number below differs: "" is set as it stands.
    invoice->SetARAccount(values.ARAccount && !values.ARAccount->empty() ? *values.ARAccount
                                                                          : company->DefaultARAccount());
    ApplyNewFormValues(*invoice, values);
    if (values.PONumber) invoice->SetPONumber(*values.PONumber);
    // Comes last, so a setter that raises leaves Add before the invoice is finished.
    FinishAdd(invoice);
    return invoice;
}

}  // namespace quadrel
