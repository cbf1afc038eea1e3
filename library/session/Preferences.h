// The company's preferences as QuickBooks reports them.
//
// A read-only snapshot of the "PreferencesQueryRq" answer, filled once by
// the connection and handed out as Company.Preferences. The library's
// classes read it for defaults and feature switches (multicurrency,
// multi-location inventory, units of measure, the default ship method,
// FOB, sales-tax item and tax codes, printing), the exporter for account
// numbers, multicurrency, inventory sites and personal-data access. Until
// it is filled every flag is false, every number 0, every text empty.
//
// The parser walks the sections of the preferences record and reads each
// element it knows by name, whatever section holds it; the element table in
// Preferences.cpp says which element fills which value and how it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
#include "library/framework/ObjectState.h"
#include "library/framework/OleDate.h"
#include "library/framework/ServiceInterfaces.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class yxListObjectRef;

class Preferences : public yxCompanyPreferences {
public:
    Preferences();
    ~Preferences() override;

    // qbXML 2.0 and up (0x800403ED below).
    bool IsAutomaticLoginAllowed() const;
    std::string AutomaticLoginUserName() const;
    bool IsSensitiveDataAccessAllowed() const;

    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

    bool IsUsingAccountNumbers() const noexcept override { return is_using_account_numbers_; }
    bool IsRequiringAccounts() const noexcept { return is_requiring_accounts_; }
    bool IsUsingClassTracking() const noexcept { return is_using_class_tracking_; }
    bool IsUsingAuditTrail() const noexcept { return is_using_audit_trail_; }
    bool IsAssigningJournalNumbers() const noexcept { return is_assigning_journal_numbers_; }
    OleDate ClosingDate() const noexcept { return closing_date_; }
    const std::string& HomeCurrency() const noexcept { return home_currency_; }
    Amount AnnualInterestRate() const noexcept { return annual_interest_rate_; }
    Amount MinimumFinanceCharge() const noexcept { return minimum_finance_charge_; }
    std::int16_t GracePeriod() const noexcept { return grace_period_; }
    std::string FinanceChargeAccount() const;
    bool IsAssessingForOverdueCharges() const noexcept { return is_assessing_for_overdue_charges_; }
    std::int32_t CalculateChargesFrom() const noexcept { return calculate_charges_from_; }
    bool IsMarkedToBePrinted() const noexcept override { return is_marked_to_be_printed_; }
    bool IsUsingEstimates() const noexcept { return is_using_estimates_; }
    bool IsUsingProgressInvoicing() const noexcept { return is_using_progress_invoicing_; }
    bool IsPrintingItemsWithZeroAmounts() const noexcept { return is_printing_items_with_zero_amounts_; }
    bool IsUsingInventory() const noexcept { return is_using_inventory_; }
    std::int16_t DaysBillsAreDue() const noexcept { return days_bills_are_due_; }
    bool IsAutomaticallyUsingDiscounts() const noexcept { return is_automatically_using_discounts_; }
    std::string DefaultDiscountAccount() const;
    std::int32_t AgingReportBasis() const noexcept { return aging_report_basis_; }
    std::int32_t SummaryReportBasis() const noexcept { return summary_report_basis_; }
    std::string DefaultShipMethod() const override;
    const std::string& DefaultFOB() const noexcept override { return default_fob_; }
    Amount DefaultMarkup() const noexcept { return default_markup_; }
    bool IsTrackingReimbursedExpensesAsIncome() const noexcept { return is_tracking_reimbursed_expenses_as_income_; }
    bool IsAutoApplyingPayments() const noexcept { return is_auto_applying_payments_; }
    std::string DefaultItemSalesTax() const override;
    std::int32_t PaySalesTax() const noexcept { return pay_sales_tax_; }
    std::string DefaultTaxableSalesTaxCode() const override;
    std::string DefaultNonTaxableSalesTaxCode() const;
    // ywEnumDayOfWeek: Monday 1 ... Sunday 7.
    std::int32_t FirstDayOfWeek() const noexcept { return first_day_of_week_; }
    // True once "FirstDayOfWeek" was read (time tracking is in use).
    bool TimeTrackingEnabled() const noexcept { return time_tracking_enabled_; }
    // True when the company has a unit-of-measure set, active or not: the
    // company root's UnitOfMeasureSets asks QuickBooks once for the session
    // (the connection asks first), and again after a caller reloaded that
    // list; every transaction body with lines reads the answer.
    bool IsUOMEnabled() override;
    bool IsMultiCurrencyOn() const noexcept override { return is_multi_currency_on_; }
    bool IsMultiLocationInventoryAvailable() const noexcept { return multi_location_available_.value_or(false); }
    bool IsMultiLocationInventoryEnabled() const noexcept override { return multi_location_enabled_.value_or(false); }

    // The six references, for the library's own defaults.
    const std::shared_ptr<yxListObjectRef>& DefaultShipMethodRef() const noexcept { return default_ship_method_; }
    const std::shared_ptr<yxListObjectRef>& DefaultItemSalesTaxRef() const noexcept { return default_item_sales_tax_; }
    const std::shared_ptr<yxListObjectRef>& DefaultTaxableSalesTaxCodeRef() const noexcept {
        return default_taxable_code_;
    }
    const std::shared_ptr<yxListObjectRef>& DefaultNonTaxableSalesTaxCodeRef() const noexcept {
        return default_non_taxable_code_;
    }

private:
    friend class SessionAccess;
    // Fills the preferences from a PreferencesRet record. A value that does
    // not convert ends the parse with its error; the values read before it
    // stay.
    void ParsePreferences(platform::XmlNode record);

    friend struct PreferencesRows;
    void ReadElement(platform::XmlNode element);

    bool is_automatic_login_allowed_ = false;
    std::string automatic_login_user_name_;
    bool is_sensitive_data_access_allowed_ = false;
    UserDataValue user_data_;
    bool is_using_account_numbers_ = false;
    bool is_requiring_accounts_ = false;
    bool is_using_class_tracking_ = false;
    bool is_using_audit_trail_ = false;
    bool is_assigning_journal_numbers_ = false;
    OleDate closing_date_;
    std::string home_currency_;
    Amount annual_interest_rate_;
    Amount minimum_finance_charge_;
    std::int16_t grace_period_ = 0;
    std::shared_ptr<yxListObjectRef> finance_charge_account_;
    bool is_assessing_for_overdue_charges_ = false;
    std::int32_t calculate_charges_from_ = 0;
    bool is_marked_to_be_printed_ = false;
    bool is_using_estimates_ = false;
    bool is_using_progress_invoicing_ = false;
    bool is_printing_items_with_zero_amounts_ = false;
    bool is_using_inventory_ = false;
    std::int16_t days_bills_are_due_ = 0;
    bool is_automatically_using_discounts_ = false;
    std::shared_ptr<yxListObjectRef> default_discount_account_;
    std::int32_t aging_report_basis_ = 0;
    std::int32_t summary_report_basis_ = 0;
    std::shared_ptr<yxListObjectRef> default_ship_method_;
    std::string default_fob_;
    Amount default_markup_;
    bool is_tracking_reimbursed_expenses_as_income_ = false;
    bool is_auto_applying_payments_ = false;
    std::shared_ptr<yxListObjectRef> default_item_sales_tax_;
    std::int32_t pay_sales_tax_ = 0;
    std::shared_ptr<yxListObjectRef> default_taxable_code_;
    std::shared_ptr<yxListObjectRef> default_non_taxable_code_;
    std::int32_t first_day_of_week_ = 0;
    bool time_tracking_enabled_ = false;
    bool is_multi_currency_on_ = false;
    std::optional<bool> multi_location_available_;
    std::optional<bool> multi_location_enabled_;
};

}  // namespace quadrel
