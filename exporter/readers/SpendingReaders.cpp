// The check and card readers: the paired expense and item lines of a
// spending form, the rules both tables share, and the three kinds.
#include "exporter/readers/SpendingReaders.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "exporter/app/ReaderHelpers.h"
#include "exporter/layouts/BankingLayouts.h"
#include "exporter/readers/ReaderFrame.h"
#include "library/purchases/Checks.h"
#include "library/purchases/CreditCards.h"
#include "library/records/ExpenseLine.h"
#include "library/records/ItemLine.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/text/TextLines.h"

namespace tessaly::readers {
namespace {

using quadrel::txnExpenseLine;
using quadrel::txnItemLine;

// Line row k of a spending form: its expense line k and its item line k,
// either missing (null) where its list is the shorter.
struct LinePair {
    const txnExpenseLine* expense = nullptr;
    const txnItemLine* item = nullptr;
};

class LinePairs {
public:
    LinePairs(const quadrel::txnExpenseLines& expenses, const quadrel::txnItemLines& items) {
        const long rows = std::max(expenses.Count(), items.Count());
        pairs_.resize(static_cast<std::size_t>(rows));
        for (long k = 1; k <= rows; ++k) {
            LinePair& pair = pairs_[static_cast<std::size_t>(k - 1)];
            if (k <= expenses.Count()) pair.expense = expenses.Item(k).get();
            if (k <= items.Count()) pair.item = items.Item(k).get();
        }
    }
    long Count() const noexcept { return static_cast<long>(pairs_.size()); }
    LinePair* Item(long position) { return &pairs_[static_cast<std::size_t>(position - 1)]; }

private:
    std::vector<LinePair> pairs_;
};

template <class Form>
std::shared_ptr<LinePairs> PairedLines(Form& form) {
    const auto expenses = form.ExpenseLines();
    const auto items = form.ItemLines();
    return std::make_shared<LinePairs>(*expenses, *items);
}

template <class Form>
using SpendRow = FormRow<Form, LinePair>;

// --- the header ---
template <class Row>
std::string PaidFromAccount(const Row& r) { return AccountCell(r.facts, r.form.Account()); }

using AddressPart = const std::string& (quadrel::Address::*)() const;
template <class Row, AddressPart Part>
std::string PayeeAddressPart(const Row& r) { return ((*r.form.Address()).*Part)(); }

template <class Row>
inline constexpr ColumnRule<Row> kPayeeAddressRules[] = {
    {"Address Line 1", &PayeeAddressPart<Row, &quadrel::Address::Line1>},
    {"Address Line2", &PayeeAddressPart<Row, &quadrel::Address::Line2>},
    {"Address Line3", &PayeeAddressPart<Row, &quadrel::Address::Line3>},
    {"Address Line4", &PayeeAddressPart<Row, &quadrel::Address::Line4>},
    {"Address City", &PayeeAddressPart<Row, &quadrel::Address::City>},
    {"Address State", &PayeeAddressPart<Row, &quadrel::Address::State>},
    {"Address Postal Code", &PayeeAddressPart<Row, &quadrel::Address::PostalCode>},
    {"Address Country", &PayeeAddressPart<Row, &quadrel::Address::Country>},
};

// --- the expense half: empty where the form has no expense line k ---
template <class Row, auto Getter>
std::string ExpenseText(const Row& r) {
    return r.line->expense ? std::string((r.line->expense->*Getter)()) : std::string();
}
template <class Row>
std::string ExpenseAccount(const Row& r) {
    return r.line->expense ? AccountCell(r.facts, r.line->expense->Account()) : std::string();
}
template <class Row>
std::string ExpenseAmount(const Row& r) {
    return r.line->expense ? CurrencyCell(r.line->expense->GetAmount()) : std::string();
}
template <class Row>
std::string ExpenseBillable(const Row& r) {
    return r.line->expense ? std::to_string(r.line->expense->BillableStatus()) : std::string();
}

// --- the item half: empty where the form has no item line k ---
template <class Row, auto Getter>
std::string ItemText(const Row& r) {
    return r.line->item ? std::string((r.line->item->*Getter)()) : std::string();
}
template <class Row>
std::string ItemQuantity(const Row& r) { return r.line->item ? SingleCell(r.line->item->Quantity()) : std::string(); }
template <class Row>
std::string ItemCost(const Row& r) { return r.line->item ? DoubleCell(r.line->item->Cost()) : std::string(); }
template <class Row>
std::string ItemAmount(const Row& r) {
    return r.line->item ? CurrencyCell(r.line->item->GetAmount()) : std::string();
}
template <class Row>
std::string ItemBillable(const Row& r) {
    return r.line->item ? std::to_string(r.line->item->BillableStatus()) : std::string();
}

template <class Row>
inline constexpr ColumnRule<Row> kItemHalfRules[] = {
    {"TxnItemLine Item", &ItemText<Row, &txnItemLine::Item>, kFromLine},
    {"TxnItemLine Description", &ItemText<Row, &txnItemLine::Description>, kFromLine},
    {"TxnItemLine Quantity", &ItemQuantity<Row>, kFromLine},
    {"TxnItemLine Cost", &ItemCost<Row>, kFromLine},
    {"TxnItemLine Amount", &ItemAmount<Row>, kFromLine},
    {"TxnItemLine Customer", &ItemText<Row, &txnItemLine::Customer>, kFromLine},
    {"TxnItemLine Billable Status", &ItemBillable<Row>, kFromLine},
    {"TxnItemLine Class", &ItemText<Row, &txnItemLine::Class>, kFromLine},
};

// --- the currency ---
// The payee's currency from the lookup tables: the vendor's, else (when
// that trims empty) the customer's; the text taken as it stands.
template <class Row>
std::string PayeeCurrency(const Row& r) {
    const std::string& vendor = GetVendorCurrency(r.Lookups().vendors, r.form.PayeeEntity());
    if (!platform::TrimBlanks(vendor).empty()) return vendor;
    return GetCustomerCurrency(r.Lookups().customers, r.form.PayeeEntity());
}
template <class Row>
std::string ExchangeRate(const Row& r) { return SingleCell(r.form.ExchangeRate()); }

// --- checks ---
// The non-US check reader's tax codes: the lines' tax codes on the
// editions whose version text names them, else their sales tax codes.
using CheckRow = SpendRow<quadrel::Check>;
std::string CheckExpenseTaxCode(const CheckRow& r) {
    if (!r.line->expense) return {};
    return r.facts.nonUsTax ? r.line->expense->TaxCode() : r.line->expense->SalesTaxCode();
}
std::string CheckItemTaxCode(const CheckRow& r) {
    if (!r.line->item) return {};
    return r.facts.nonUsTax ? r.line->item->TaxCode() : r.line->item->SalesTaxCode();
}
template <bool NonUs>
std::string CheckCurrency(const CheckRow& r) {
    if constexpr (NonUs) return PayeeCurrency(r);
    return r.form.CurrencyRef();
}

template <bool NonUs>
constexpr auto kCheckRules = Rules<CheckRow>(
    {
        {"TxnId", &FormText<CheckRow, &quadrel::Check::TxnId>},
        {"Bank Account", &PaidFromAccount<CheckRow>},
        {"Check Number", &FormText<CheckRow, &quadrel::Check::RefNumber>},
        {"TxnDate", &FormDate<CheckRow, &quadrel::Check::TxnDate>},
        {"Payee", &FormText<CheckRow, &quadrel::Check::PayeeEntity>},
    },
    kPayeeAddressRules<CheckRow>,
    {
        {"Amount", &FormAmount<CheckRow, &quadrel::Check::Amount>},
        {"To be printed", [](const CheckRow& r) { return FlagCell(r.form.IsToBePrinted()); }},
        {"Memo", &FormText<CheckRow, &quadrel::Check::Memo>},
        {"TxnExpLine Account", &ExpenseAccount<CheckRow>, kFromLine},
        {"TxnExpLine Amount", &ExpenseAmount<CheckRow>, kFromLine},
        {"TxnExpLine Memo", &ExpenseText<CheckRow, &txnExpenseLine::Memo>, kFromLine},
        {"TxnExpLine Customer", &ExpenseText<CheckRow, &txnExpenseLine::Customer>, kFromLine},
        {"TxnExpLine Billable Status", &ExpenseBillable<CheckRow>, kFromLine},
        {"TxnExpLine Class", &ExpenseText<CheckRow, &txnExpenseLine::Class>, kFromLine},
        {"TxnExpLine Sales Tax Code", &CheckExpenseTaxCode, kFromLine},
    },
    kItemHalfRules<CheckRow>,
    {
        {"TxnItemLine Sales Tax Code", &CheckItemTaxCode, kFromLine},
        {"Currency", &CheckCurrency<NonUs>},
        {"Exchange Rate", &ExchangeRate<CheckRow>},
    });
static_assert(ParallelTo(kCheckRules<false>, layouts::kCheckColumns),
              "the check rules must stand row for row beside the check layout");

template <bool NonUs>
struct CheckKind {
    using Form = quadrel::Check;
    using Line = LinePair;
    static constexpr std::string_view kReader = "GetChecks";
    static constexpr std::string_view kExportType = "Check";
    static constexpr QueryShape kQuery{.paidStatusSinceLastExportOnly = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::Checks> Collection() { return quadrel::QuadrelGlobals::Checks(); }
    static std::span<const ColumnRule<CheckRow>> ColumnRules() { return kCheckRules<NonUs>; }
    static std::shared_ptr<LinePairs> Lines(quadrel::Check& check) { return PairedLines(check); }
};

// --- card charges and credits: one table over either form ---
template <class Form>
std::string CardTaxCodeOfExpense(const SpendRow<Form>& r) {
    return r.line->expense ? r.line->expense->SalesTaxCode() : std::string();
}
template <class Form>
std::string CardTaxCodeOfItem(const SpendRow<Form>& r) {
    return r.line->item ? r.line->item->SalesTaxCode() : std::string();
}
// The payee's currency on the early foreign editions, else the form's.
template <class Form>
std::string CardCurrency(const SpendRow<Form>& r) {
    return r.facts.earlyForeign ? PayeeCurrency(r) : r.form.CurrencyRef();
}

template <class Form>
constexpr auto kCardRules = Rules<SpendRow<Form>>(
    {
        {"TxnId", &FormText<SpendRow<Form>, &Form::TxnId>},
        {"Credit Card", &PaidFromAccount<SpendRow<Form>>},
        {"Ref Number", &FormText<SpendRow<Form>, &Form::RefNumber>},
        {"TxnDate", &FormDate<SpendRow<Form>, &Form::TxnDate>},
        {"Payee", &FormText<SpendRow<Form>, &Form::PayeeEntity>},
    },
    kPayeeAddressRules<SpendRow<Form>>,
    {
        {"Amount", &FormAmount<SpendRow<Form>, &Form::Amount>},
        {"Memo", &FormText<SpendRow<Form>, &Form::Memo>},
        {"ExpLine Account", &ExpenseAccount<SpendRow<Form>>, kFromLine},
        {"ExpLine Amount", &ExpenseAmount<SpendRow<Form>>, kFromLine},
        {"ExpLine Memo", &ExpenseText<SpendRow<Form>, &txnExpenseLine::Memo>, kFromLine},
        {"ExpLine Customer", &ExpenseText<SpendRow<Form>, &txnExpenseLine::Customer>, kFromLine},
        {"ExpLine Billable Status", &ExpenseBillable<SpendRow<Form>>, kFromLine},
        {"ExpLine Class", &ExpenseText<SpendRow<Form>, &txnExpenseLine::Class>, kFromLine},
        {"ExpLine Sales Tax Code", &CardTaxCodeOfExpense<Form>, kFromLine},
    },
    kItemHalfRules<SpendRow<Form>>,
    {
        {"TxnItemLine Sales Tax Code", &CardTaxCodeOfItem<Form>, kFromLine},
        {"Currency", &CardCurrency<Form>},
        {"Exchange Rate", &ExchangeRate<SpendRow<Form>>},
    });
static_assert(ParallelTo(kCardRules<quadrel::CreditCardCharge>, layouts::kCreditCardColumns),
              "the card rules must stand row for row beside the card layout");

template <class Form, class Cards, std::shared_ptr<Cards> (*Master)()>
struct CardKind {
    using Line = LinePair;
    static constexpr QueryShape kQuery{.paidStatusSinceLastExportOnly = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<Cards> Collection() { return Master(); }
    static std::span<const ColumnRule<SpendRow<Form>>> ColumnRules() { return kCardRules<Form>; }
    static std::shared_ptr<LinePairs> Lines(Form& form) { return PairedLines(form); }
};

struct ChargeKind : CardKind<quadrel::CreditCardCharge, quadrel::CreditCardCharges,
                             &quadrel::QuadrelGlobals::CreditCardCharges> {
    using Form = quadrel::CreditCardCharge;
    static constexpr std::string_view kReader = "GetCreditCardCharges";
    static constexpr std::string_view kExportType = "Credit Card Charge";
};
struct CreditKind : CardKind<quadrel::CreditCardCredit, quadrel::CreditCardCredits,
                             &quadrel::QuadrelGlobals::CreditCardCredits> {
    using Form = quadrel::CreditCardCredit;
    static constexpr std::string_view kReader = "GetCreditCardCredits";
    static constexpr std::string_view kExportType = "Credit Card Credit";
};

}  // namespace

void GetChecks(ReaderContext& context) { FormReader<CheckKind<false>>(context).Read(); }
void GetChecks_NON_US(ReaderContext& context) { FormReader<CheckKind<true>>(context).Read(); }
void GetCreditCardCharges(ReaderContext& context) { FormReader<ChargeKind>(context).Read(); }
void GetCreditCardCredits(ReaderContext& context) { FormReader<CreditKind>(context).Read(); }

}  // namespace tessaly::readers
