// The company preferences: the element table, the parser and the
// unit-of-measure test.
#include "library/session/Preferences.h"

#include <array>
#include <unordered_map>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/qbxml/SessionErrors.h"
#include "library/session/Company.h"

namespace quadrel {
namespace {

// Fills a Preferences object from a parsed record and answers the questions that need more than a
// plain field read. ParsePreferences passes over children whose names are not in kSections;
// ReadElement then looks up each element of an accepted section in the table of PreferencesRows
// and calls the reader found there, which converts the text and stores it. A reader that throws
// ends the whole parse. Two paths reach beyond the object: the personal-data reader also writes to
// the session, and IsUOMEnabled asks the current company root, not the parsed record.
constexpr std::array<std::string_view, 11> kSections = {
    "AccountingPreferences",          "FinanceChargePreferences", "JobsAndEstimatesPreferences",
    "PurchasesAndVendorsPreferences", "ReportsPreferences",       "SalesAndCustomersPreferences",
    "SalesTaxPreferences",            "TimeTrackingPreferences",  "CurrentAppAccessRights",
    "MultiCurrencyPreferences",       "MultiLocationInventoryPreferences"};

// Compares whole names, case included, so "SalesTaxPreferences" is a section while
// "TaxPreferences" is not, and nothing inside the latter is read.
bool IsSection(std::string_view name) {
    for (std::string_view section : kSections) {
        if (section == name) return true;
    }
    return false;
}

// A null reference reads as empty text, so the getters built on this need no null test of their
// own.
std::string RefName(const std::shared_ptr<yxListObjectRef>& ref) { return ref ? ref->FullName() : std::string(); }

}  // namespace

// How each element of a section reads into the preferences.
struct PreferencesRows {
    using Reader = void (*)(Preferences&, platform::XmlNode);

    // The field is a template argument, not a captured value, so each instantiation is an ordinary
    // function that fits the Reader pointer type of the table.
    template <bool Preferences::*M>
    static void Flag(Preferences& p, platform::XmlNode n) { p.*M = ReadQbFlag(n.Text()); }
    // Stores a value even when the text says false, which keeps "sent as false" apart from "not
    // sent". The public getters fold both into false with value_or.
    template <std::optional<bool> Preferences::*M>
    static void OptionalFlag(Preferences& p, platform::XmlNode n) { p.*M = ReadQbFlag(n.Text()); }
    template <std::string Preferences::*M>
    static void Text(Preferences& p, platform::XmlNode n) { p.*M = n.Text(); }
    template <Amount Preferences::*M>
    static void Fixed(Preferences& p, platform::XmlNode n) { p.*M = ParseQbAmount(n.Text()); }
    template <std::int16_t Preferences::*M>
    static void Whole(Preferences& p, platform::XmlNode n) { p.*M = ReadQbInt16(n.Text()); }
    // The text is turned into the numeric code of enumeration E: "AgeFromTransactionDate" is
    // stored as 2. A text the enumeration does not know throws before the assignment, so the field
    // keeps its former value.
    template <std::int32_t Preferences::*M, ywEnumerationType E>
    static void Enum(Preferences& p, platform::XmlNode n) { p.*M = EnumStringToCode(n.Text(), E); }
    // Fills the existing reference object in place. The pointer must not be null, which the
    // constructor sees to, and a caller that already holds the shared pointer sees the new values.
    template <std::shared_ptr<yxListObjectRef> Preferences::*M>
    static void Ref(Preferences& p, platform::XmlNode n) { ListRefAccess::FromRefNode(*(p.*M), n); }

    static void ClosingDate(Preferences& p, platform::XmlNode n) { p.closing_date_ = ParseQbDateTime(n.Text()); }
    static void HomeCurrency(Preferences& p, platform::XmlNode n) {
        // The name is taken by position, not by element name: index 1 is the second child, after
        // the ListID. With a ListID alone there is no such child, and the parse fails instead of
        // leaving the currency empty.
        const platform::XmlNode full_name = n.Child(1);
        if (!full_name) RaiseObjectNotSet("Preferences", "the FullName of HomeCurrencyRef");
        p.home_currency_ = full_name.Text();
    }
    static void PersonalData(Preferences& p, platform::XmlNode n) {
        p.is_sensitive_data_access_allowed_ = ReadQbFlag(n.Text());
        // The session gets the same value in the same step, so code that looks at the session and
        // not at this object sees the answer too.
        Session().PersonalDataAllowed = p.is_sensitive_data_access_allowed_;
    }
    static void FirstDayOfWeek(Preferences& p, platform::XmlNode n) {
        // The presence of the element is what switches time tracking on, whichever day it names.
        // The flag is set before the day is converted, so it does not depend on that conversion.
        p.time_tracking_enabled_ = true;
        p.first_day_of_week_ = EnumStringToCode(n.Text(), yweDayOfWeek);
    }
    // Gives an element a row without storing anything, so that ReadElement does not report it as
    // unknown.
    static void PassOver(Preferences&, platform::XmlNode) {}

    static const std::unordered_map<std::string_view, Reader>& Table() {
        using P = Preferences;
        // Built on the first call and shared afterwards. The string_view keys point at literals,
        // which live as long as the program; a key made from a temporary string would dangle. Two
        // names lead to is_multi_currency_on_, so if a record holds both, the one read last
        // decides.
        static const std::unordered_map<std::string_view, Reader> table = {
            {"IsAutomaticLoginAllowed", &Flag<&P::is_automatic_login_allowed_>},
            {"AutomaticLoginUserName", &Text<&P::automatic_login_user_name_>},
            {"IsPersonalDataAccessAllowed", &PersonalData},
            {"IsUsingAccountNumbers", &Flag<&P::is_using_account_numbers_>},
            {"IsRequiringAccounts", &Flag<&P::is_requiring_accounts_>},
            {"IsUsingClassTracking", &Flag<&P::is_using_class_tracking_>},
            {"IsUsingAuditTrail", &Flag<&P::is_using_audit_trail_>},
            {"IsAssigningJournalEntryNumbers", &Flag<&P::is_assigning_journal_numbers_>},
            {"ClosingDate", &ClosingDate},
            {"HomeCurrencyRef", &HomeCurrency},
            {"AnnualInterestRate", &Fixed<&P::annual_interest_rate_>},
            {"MinFinanceCharge", &Fixed<&P::minimum_finance_charge_>},
            {"GracePeriod", &Whole<&P::grace_period_>},
            {"FinanceChargeAccountRef", &Ref<&P::finance_charge_account_>},
            {"IsAssessingForOverdueCharges", &Flag<&P::is_assessing_for_overdue_charges_>},
            {"CalculateChargesFrom", &Enum<&P::calculate_charges_from_, yweCalculateChargesFrom>},
            {"IsMarkedToBePrinted", &Flag<&P::is_marked_to_be_printed_>},
            {"IsUsingEstimates", &Flag<&P::is_using_estimates_>},
            {"IsUsingProgressInvoicing", &Flag<&P::is_using_progress_invoicing_>},
            {"IsPrintingItemsWithZeroAmounts", &Flag<&P::is_printing_items_with_zero_amounts_>},
            {"IsUsingInventory", &Flag<&P::is_using_inventory_>},
            {"DaysBillsAreDue", &Whole<&P::days_bills_are_due_>},
            {"IsAutomaticallyUsingDiscounts", &Flag<&P::is_automatically_using_discounts_>},
            {"DefaultDiscountAccountRef", &Ref<&P::default_discount_account_>},
            {"AgingReportBasis", &Enum<&P::aging_report_basis_, yweAgingReportBasis>},
            {"SummaryReportBasis", &Enum<&P::summary_report_basis_, yweSummaryReportBasis>},
            {"DefaultShipMethodRef", &Ref<&P::default_ship_method_>},
            {"DefaultFOB", &Text<&P::default_fob_>},
            {"DefaultMarkup", &Fixed<&P::default_markup_>},
            {"IsTrackingReimbursedExpensesAsIncome", &Flag<&P::is_tracking_reimbursed_expenses_as_income_>},
            {"IsAutoApplyingPayments", &Flag<&P::is_auto_applying_payments_>},
            {"DefaultItemSalesTaxRef", &Ref<&P::default_item_sales_tax_>},
            {"PaySalesTax", &Enum<&P::pay_sales_tax_, ywePaySalesTax>},
            {"DefaultTaxableSalesTaxCodeRef", &Ref<&P::default_taxable_code_>},
            {"DefaultNonTaxableSalesTaxCodeRef", &Ref<&P::default_non_taxable_code_>},
            {"FirstDayOfWeek", &FirstDayOfWeek},
            {"IsMultiCurrencyOn", &Flag<&P::is_multi_currency_on_>},
            {"IsUsingMulticurrency", &Flag<&P::is_multi_currency_on_>},
            {"IsMultiLocationInventoryAvailable", &OptionalFlag<&P::multi_location_available_>},
            {"IsMultiLocationInventoryEnabled", &OptionalFlag<&P::multi_location_enabled_>},
            // Known, and not kept.
            {"IsUsingUnitsOfMeasure", &PassOver},
            {"IsUsingForeignPricesOnItems", &PassOver},
            {"ForeignCurrencyRef", &PassOver},
        };
        return table;
    }
};

// Each reference is tied to the list it points into before anything is parsed. The Ref readers
// dereference these pointers without a test, so a new reference field has to be created here as
// well.
Preferences::Preferences()
    : finance_charge_account_(yxListObjectRef::Make(ywListAccounts)),
      default_discount_account_(yxListObjectRef::Make(ywListAccounts)),
      default_ship_method_(yxListObjectRef::Make(ywListShipMethods)),
      default_item_sales_tax_(yxListObjectRef::Make(ywListItems)),
      default_taxable_code_(yxListObjectRef::Make(ywListSalesTaxCodes)),
      default_non_taxable_code_(yxListObjectRef::Make(ywListSalesTaxCodes)) {}

Preferences::~Preferences() = default;

bool Preferences::IsAutomaticLoginAllowed() const {
    // The version is tested at each call, not when the record is parsed. The value may already be
    // stored while the session version is below 2, and it becomes readable once the version is
    // high enough.
    RequireQbxmlVersion(2);
    return is_automatic_login_allowed_;
}

std::string Preferences::AutomaticLoginUserName() const {
    RequireQbxmlVersion(2);
    return automatic_login_user_name_;
}

bool Preferences::IsSensitiveDataAccessAllowed() const {
    RequireQbxmlVersion(2);
    return is_sensitive_data_access_allowed_;
}

std::string Preferences::FinanceChargeAccount() const { return RefName(finance_charge_account_); }
std::string Preferences::DefaultDiscountAccount() const { return RefName(default_discount_account_); }
std::string Preferences::DefaultShipMethod() const { return RefName(default_ship_method_); }
std::string Preferences::DefaultItemSalesTax() const { return RefName(default_item_sales_tax_); }
std::string Preferences::DefaultTaxableSalesTaxCode() const { return RefName(default_taxable_code_); }
std::string Preferences::DefaultNonTaxableSalesTaxCode() const { return RefName(default_non_taxable_code_); }

// Looks up by element name alone and is not told which section the element came from. An element
// that occurs twice is read twice, and for a plain value the later one stands.
void Preferences::ReadElement(platform::XmlNode element) {
    const auto& table = PreferencesRows::Table();
    const auto row = table.find(element.BaseName());
    if (row == table.end()) {
        IgnoreUnknownField("Preferences", std::string("Unknown Field: ").append(element.BaseName()));
        return;
    }
    row->second(*this, element);
}

// Nothing is reset first: a field whose element is missing from the record keeps what it had,
// which on a new object is the default.
void Preferences::ParsePreferences(platform::XmlNode record) {
    for (platform::XmlNode child : record.ChildNodes()) {
        if (!IsSection(child.BaseName())) {
            IgnoreUnknownField("Preferences", std::string("Unknown Field: ").append(child.BaseName()));
            continue;
        }
        // Goes one level down only; a reader that needs deeper nodes, such as a reference's ListID
        // and FullName, takes them from its element itself.
        for (platform::XmlNode element : child.ChildNodes()) ReadElement(element);
    }
}

bool Preferences::IsUOMEnabled() {
    const std::shared_ptr<Company> root = CurrentCompany();
    // Having no company root at all is an error, unlike a root that lacks the list, which simply
    // answers false below.
    if (!root) RaiseObjectNotSet("Preferences", "the company root (QBConnect has not been called)");
    // A company root without the unit-of-measure sets (one of the library's
    // own tests) has none to count.
    const std::shared_ptr<yxList> sets = root->ListCollectionNamed("UnitOfMeasureSets");
    if (!sets) return false;
    // The answer of the list's own load stands until a caller reloads the
    // list, rather than a new query at each call: every body with item lines
    // asks, and a commit of a hundred invoices sent a hundred queries.
    if (const auto units = std::dynamic_pointer_cast<UnitOfMeasureSets>(sets)) return units->CompanyHasSets();
    // A list of another class (one of the library's own tests) is counted
    // each time.
    return sets->GetAll(0, {}) > 0;
}

}  // namespace quadrel
