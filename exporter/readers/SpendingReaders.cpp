// The check and card readers: the rules both tables share and the three
// kinds. A spending form's expense and item lines stand side by side as a
// purchase's do: the frame pairs them (ReaderFrame.h), and the line
// columns are the purchase forms' rules (PurchaseRules.h).
#include "exporter/readers/SpendingReaders.h"

#include <memory>
#include <string>

#include "exporter/layouts/BankingLayouts.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/PurchaseRules.h"
#include "exporter/readers/ReaderFrame.h"
#include "library/purchases/Checks.h"
#include "library/purchases/CreditCards.h"
#include "library/records/ExpenseLine.h"
#include "library/records/ItemLine.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::txnExpenseLine;
using quadrel::txnItemLine;

// --- the currency ---
// The payee's currency from the lookup tables.
template <class Row>
std::string PayeeCurrency(const Row& r) { return NameCurrency(r.facts, r.form.PayeeEntity()); }

// --- checks ---
// The check's tax codes are the edition's (EditionTaxCode); its currency
// is the payee's on the non-US reader, else the check's own.
using quadrel::Check;
using CheckRow = PurchaseRow<Check>;
template <bool NonUs>
std::string CheckCurrency(const CheckRow& r) {
    if constexpr (NonUs) return PayeeCurrency(r);
    return CurrencyOfForm(r);
}

template <bool NonUs>
constexpr auto kCheckRules = Rules<CheckRow>(
    {
        {"TxnId", &FormText<CheckRow, &Check::TxnId>},
        {"Bank Account", &FormAccount<CheckRow, &Check::Account>},
        {"Check Number", &FormText<CheckRow, &Check::RefNumber>},
        {"TxnDate", &FormDate<CheckRow, &Check::TxnDate>},
        {"Payee", &FormText<CheckRow, &Check::PayeeEntity>},
    },
    kFormAddressRules<CheckRow, &Check::Address, layouts::kPayeeAddressColumns>,
    {
        {"Amount", &FormAmount<CheckRow, &Check::Amount>},
        {"To be printed", &FormFlag<CheckRow, &Check::IsToBePrinted>},
        {"Memo", &FormText<CheckRow, &Check::Memo>},
    },
    kExpenseLineRules<CheckRow>,
    {
        {"TxnExpLine Sales Tax Code",
         &EditionTaxCode<CheckRow, &txnExpenseLine::TaxCode, &txnExpenseLine::SalesTaxCode>, kFromLine},
    },
    kPurchaseItemLineRules<CheckRow>,
    {
        {"TxnItemLine Sales Tax Code", &EditionTaxCode<CheckRow, &txnItemLine::TaxCode, &txnItemLine::SalesTaxCode>,
         kFromPairedLine},
        {"Currency", &CheckCurrency<NonUs>},
        kExchangeRateRule<CheckRow>,
    });
static_assert(ParallelTo(kCheckRules<false>, layouts::kCheckColumns),
              "the check rules must stand row for row beside the check layout");

template <bool NonUs>
struct CheckKind : PurchaseLines<Check> {
    using Form = Check;
    static constexpr std::string_view kReader = "GetChecks";
    static constexpr std::string_view kExportType = "Check";
    // QuickBooks keeps no paid status of checks and card forms: every
    // query asks for all of them.
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::Checks> Collection() { return quadrel::QuadrelGlobals::Checks(); }
    static std::span<const ColumnRule<CheckRow>> ColumnRules() { return kCheckRules<NonUs>; }
};

// --- card charges and credits: one table over either form ---
// The payee's currency on the early foreign editions, else the form's.
template <class Row>
std::string CardCurrency(const Row& r) {
    return r.facts.earlyForeign ? PayeeCurrency(r) : CurrencyOfForm(r);
}

template <class Form, class Row = PurchaseRow<Form>>
constexpr auto kCardRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &Form::TxnId>},
        {"Credit Card", &FormAccount<Row, &Form::Account>},
        {"Ref Number", &FormText<Row, &Form::RefNumber>},
        {"TxnDate", &FormDate<Row, &Form::TxnDate>},
        {"Payee", &FormText<Row, &Form::PayeeEntity>},
    },
    kFormAddressRules<Row, &Form::Address, layouts::kPayeeAddressColumns>,
    {
        {"Amount", &FormAmount<Row, &Form::Amount>},
        {"Memo", &FormText<Row, &Form::Memo>},
    },
    kExpenseLineRules<Row, layouts::kCardExpenseLineColumns>,
    {
        {"ExpLine Sales Tax Code", &LineText<Row, &txnExpenseLine::SalesTaxCode>, kFromLine},
    },
    kPurchaseItemLineRules<Row>,
    {
        {"TxnItemLine Sales Tax Code", &LineText<Row, &txnItemLine::SalesTaxCode>, kFromPairedLine},
        {"Currency", &CardCurrency<Row>},
        kExchangeRateRule<Row>,
    });
static_assert(ParallelTo(kCardRules<quadrel::CreditCardCharge>, layouts::kCreditCardColumns),
              "the card rules must stand row for row beside the card layout");

template <class Form, class Cards, std::shared_ptr<Cards> (*Master)()>
struct CardKind : PurchaseLines<Form> {
    // QuickBooks keeps no paid status of checks and card forms: every
    // query asks for all of them.
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<Cards> Collection() { return Master(); }
    static std::span<const ColumnRule<PurchaseRow<Form>>> ColumnRules() { return kCardRules<Form>; }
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
