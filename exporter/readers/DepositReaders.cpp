// The deposit readers: "Deposit" and "Deposit ABA", a row per deposit line.
//
// "Deposit" queries the pickers' range by transaction date, or, since the
// last export, the deposits changed from the last export's time to now by
// the modified date, as the other transaction exports do: a deposit dated
// last year and changed since comes once, one the last export held and
// nobody changed does not come again. "Use Date Modified" plays no part. Its currency is the deposit's own, or on the early
// foreign editions the received-from name's from the lookup tables.
// "Deposit ABA" always queries the pickers' range ("Use Date Modified"
// counts) and looks each received-from customer's "ABA Routing Number" and
// "Bank Account Number" custom fields up; the session's customer
// collection keeps every customer it found and the retrieval the names it
// found none for, so each name is asked for once per retrieval. Both end
// sorted on their first column.
#include <string>

#include "exporter/layouts/BankingLayouts.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/BankingReaders.h"
#include "exporter/readers/ReaderFrame.h"
#include "exporter/userinterface/ErrorBox.h"
#include "library/ledger/Deposits.h"
#include "library/names/Customers.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::Deposit;
using quadrel::DepositLine;
using Row = FormRow<Deposit, DepositLine>;

// The received-from name's currency on the early foreign editions (the
// vendor's, else the customer's), else the deposit's.
std::string DepositCurrency(const Row& r) {
    if (!r.facts.earlyForeign) return r.form.CurrencyType();
    return NameCurrency(r.facts, r.line->Entity());
}

constexpr auto kDepositRules = Rules<Row>({
    {"TxnID", &FormText<Row, &Deposit::TxnId>},
    {"Deposit To", &FormAccount<Row, &Deposit::DepositToAccount>},
    {"Date", &FormDate<Row, &Deposit::TxnDate>},
    {"Memo", &FormText<Row, &Deposit::Memo>},
    {"Received From", &LineText<Row, &DepositLine::Entity>, kFromLine},
    {"From Account", &LineAccount<Row, &DepositLine::Account>, kFromLine},
    {"Memo Line", &LineText<Row, &DepositLine::Memo>, kFromLine},
    {"Chk No.", &LineText<Row, &DepositLine::CheckNumber>, kFromLine},
    {"Pmt Meth.", &LineText<Row, &DepositLine::PaymentMethod>, kFromLine},
    {"Amount", &LineAmount<Row, &DepositLine::GetAmount>, kFromLine},
    {"Class", &LineText<Row, &DepositLine::Class>, kFromLine},
    {"Currency", &DepositCurrency, kFromLine},
    {"Exchange Rate", &FormDecimal<Row, &Deposit::ExchangeRate>},
});
static_assert(ParallelTo(kDepositRules, layouts::kDepositColumns),
              "the deposit rules must stand row for row beside the deposit layout");

// What both deposit kinds share: lines in every mode, no custom fields,
// the rows sorted on the first column.
struct DepositKindBase {
    using Form = Deposit;
    using Line = DepositLine;
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;
    static constexpr bool kLinesWhateverSuppress = true;
    static constexpr bool kSortsOnFirstColumn = true;

    static std::shared_ptr<quadrel::Deposits> Collection() { return quadrel::QuadrelGlobals::Deposits(); }
    static std::shared_ptr<quadrel::DepositLines> Lines(Deposit& deposit) { return deposit.DepositLines(); }

    static void QueryDates(quadrel::Deposits& deposits, quadrel::OleDate from, quadrel::OleDate to,
                           bool useModifiedDate) {
        deposits.GetByDateSpan(from, to, useModifiedDate, true, 0, quadrel::qbPaidStatusAll, {}, {}, false);
        RaiseIfRefused(*deposits.Errors(), Deposit::kDescriptor.class_name);
    }
};

struct DepositKind : DepositKindBase {
    static constexpr std::string_view kReader = "GetDeposits";
    static constexpr std::string_view kExportType = "Deposit";
    static std::span<const ColumnRule<Row>> ColumnRules() { return kDepositRules; }
    static void Query(quadrel::Deposits& deposits, const ReaderContext& context) {
        const ExportChoices& choices = context.choices;
        if (choices.Filter() == FilterOption::SinceLastExport) {
            QueryDates(deposits, LastExportTime(choices), PresentTime(), true);
        } else {
            QueryDates(deposits, PickerDate(choices.dateFrom), PickerDate(choices.dateTo), false);
        }
    }
};

// `frmMain.GetCustomFieldValueCustomer`: the custom field `field` of the
// customer `name` as text; empty for no name, no such customer or no such
// field. A name without a customer is asked for once per retrieval. A
// failure, a refused lookup among them, shows its own box (which fails the
// retrieval) and reads as empty.
std::string CustomerFieldValue(const Row& r, const std::string& name, const std::string& field) {
    constexpr std::string_view kCustomers = "Customer";
    if (name.empty() || r.facts.namesNotFound.Contains(kCustomers, name)) return {};
    try {
        const auto customers = quadrel::QuadrelGlobals::Customers();
        customers->SetIncludeDataExtensions(true);
        const auto customer = customers->GetByFullName(name, {});
        if (!customer) {
            RaiseUnlessNotFound(*customers->Errors(), customers->Descriptor().class_name);
            r.facts.namesNotFound.Add(kCustomers, name);
            return {};
        }
        return CustomFieldValue(*customer->CustomFields(), field);
    } catch (...) {
        ShowErrorBox(r.facts.context.ui, "frmMain: Function GetCustomFieldValueCustomer");
        return {};
    }
}

constexpr std::string_view kRoutingNumberField = "ABA Routing Number";
constexpr std::string_view kAccountNumberField = "Bank Account Number";

std::string RoutingNumber(const Row& r) {
    return CustomerFieldValue(r, r.line->Entity(), std::string(kRoutingNumberField));
}
std::string BankAccountNumber(const Row& r) {
    return CustomerFieldValue(r, r.line->Entity(), std::string(kAccountNumberField));
}

constexpr auto kBankDepositRules = Rules<Row>({
    {kRoutingNumberField, &RoutingNumber, kFromLine},
    {kAccountNumberField, &BankAccountNumber, kFromLine},
    {"Amount", &LineAmount<Row, &DepositLine::GetAmount>, kFromLine},
    {"Receiver Name", &LineText<Row, &DepositLine::Entity>, kFromLine},
});
static_assert(ParallelTo(kBankDepositRules, layouts::kDepositAbaColumns),
              "the bank deposit rules must stand row for row beside the bank deposit layout");

struct BankDepositKind : DepositKindBase {
    static constexpr std::string_view kReader = "GetDepositsBankExport";
    static constexpr std::string_view kExportType = "Deposit ABA";
    static std::span<const ColumnRule<Row>> ColumnRules() { return kBankDepositRules; }
    static void Query(quadrel::Deposits& deposits, const ReaderContext& context) {
        const ExportChoices& choices = context.choices;
        QueryDates(deposits, PickerDate(choices.dateFrom), PickerDate(choices.dateTo), choices.useDateModified);
    }
};

}  // namespace

void GetDeposits(ReaderContext& context) { FormReader<DepositKind>(context).Read(); }
void GetDepositsBankExport(ReaderContext& context) { FormReader<BankDepositKind>(context).Read(); }

}  // namespace tessaly::readers
