// The vendor-side purchase forms: what bills, vendor credits and item
// receipts share.
//
// A purchase form is a transaction with a vendor, posted to an accounts-
// payable account, made of expense lines and item lines (written and walked
// in that order), with the transactions linked to it, an exchange rate, the
// non-US editions' tax totals and tax-included flag, and the application's
// custom fields (the forms have no public ones). PurchaseFormBase holds
// those fields and the rules every form follows: the vendor and payables-
// account setters that look the name up before they store it, the total of
// both line sets after every line change, the vendor check of Validate and
// the save of the application's custom fields after a commit. The rows of
// those fields are the static row builders below; a form's field table
// lists them (and its own rows) in the form's qbXML order. PurchaseForm<T>
// adds the plain setters, which apply the rule of their row in T's table.
//
// Members only some forms have (the terms and the due date they give, the
// header sales tax code of the hosts outside the US) are protected here; a
// form makes public the ones it has. What the forms do differently is a
// hook a form overrides (a bill takes the vendor's terms and its due date
// from them) or a row it leaves out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnObject.h"
#include "library/framework/Amount.h"
#include "library/framework/OleDate.h"
#include "library/names/Vendors.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"
#include "library/sales/SalesForm.h"

namespace quadrel {

// The setter rules of the purchase forms' rows.
inline constexpr FieldGuard kPurchaseFlagged = FieldGuard::Flagged();
inline constexpr FieldGuard kPurchaseMarks = FieldGuard::MarksDirty();

class PurchaseFormBase : public TxnObjectBase {
public:
    ~PurchaseFormBase() override;

    // --- the header ---------------------------------------------------------------------
    const std::string& Vendor() const noexcept { return vendor_->FullName(); }
    // A vendor of the company: 0x800407D3 when there is none of that name
    // (an empty name too), nothing changed; else the flagged rule, the
    // reference, then OnVendorChanged.
    void SetVendor(std::string_view name);
    // The vendor the reference resolves to; none while no vendor is named.
    std::shared_ptr<quadrel::Vendor> VendorObject() const;
    // From qbXML 2.0 (0x800403ED below): an accounts-payable account of the
    // company (0x800403F6 when unknown, 0x800407F1 for another type).
    const std::string& APAccount() const;
    void SetAPAccount(std::string_view name);
    const std::string& CurrencyRef() const noexcept { return currency_->FullName(); }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    bool AmountIncludesVAT() const noexcept { return amount_includes_vat_; }
    // Sessions of a non-US edition's own qbXML only (0x80040408,
    // RequireTaxTotal).
    Amount Tax1TotalTotal() const;
    Amount Tax2TotalTotal() const;
    Amount OpenAmount() const noexcept { return open_amount_; }

    // --- lines and custom fields ------------------------------------------------------------
    // A form read without lines reads them first (one query).
    std::shared_ptr<txnItemLines> ItemLines();
    std::shared_ptr<txnExpenseLines> ExpenseLines();
    const std::shared_ptr<txnLinkedTransactions>& LinkedTxns() const noexcept { return linked_.Lines(); }
    // The session's registered owner id and the form's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values of transaction `txn_id`; true
    // when that store recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override {
        return custom_fields_.CommitApplicationFields(txn_id) != 0;
    }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

protected:
    PurchaseFormBase(const TxnDescriptor& descriptor, bool with_event_sink);

    // --- members some forms have ------------------------------------------------------------
    const std::string& Terms() const noexcept { return terms_->FullName(); }
    // Terms of the company (0x800407D4 when unknown); an empty name changes
    // nothing. OnTermsChanged follows.
    void SetTerms(std::string_view name);
    // The terms as yxTerm, null when none.
    std::shared_ptr<yxTerm> ResolvedTerms() const;
    // The due date `term` gives a transaction of `txn_date`: the standard
    // terms' days on, or the date-driven terms' day of this month or, with
    // fewer days left than they ask (or passed already), of the next; a day
    // past the month's end runs on into the next month, as the calendar
    // counts on (the 31st of February is in March).
    static OleDate DueDateFromTerms(yxTerm& term, OleDate txn_date);
    // Hosts outside the US send it: a sales tax code of the company
    // (0x800407DF when unknown; empty clears it). The flagged rule comes
    // first; the item lines take it as their default and the totals follow.
    const std::string& SalesTaxCode() const noexcept { return sales_tax_code_->FullName(); }
    void SetSalesTaxCode(std::string_view name);
    bool IsTaxIncluded() const noexcept { return is_tax_included_; }

    // After the vendor changed (a bill takes the vendor's terms).
    virtual void OnVendorChanged(quadrel::Vendor&) {}
    // After the terms changed (a bill's due date follows).
    virtual void OnTermsChanged() {}
    // A parsed form's due date is QuickBooks': kept as it is.
    void AfterParse() override { due_date_origin_ = DueDateOrigin::Kept; }
    // The total of both line sets.
    void RecalculateTotals() override;
    // A vendor is required (0x800407E8).
    void ValidateHeader(yxErrors& errors) override;

    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    TxnLineSet* LinkedTxnLines() override { return &linked_; }

    static bool MultiCurrencyOn();

    // --- rows of the forms' field tables ---------------------------------------------------------
    template <class T>
    static constexpr Field<T> VendorRow() {
        return {"VendorRef", &PurchaseFormBase::vendor_, kRecord | kAdd | kMod};
    }
    template <class T>
    static constexpr Field<T> APAccountRow() {
        return {.element = "APAccountRef", .slot = &PurchaseFormBase::ap_account_, .bodies = kParse | kAdd | kMod,
                .min_version = Amount::FromWhole(2)};
    }
    template <class T>
    static constexpr Field<T> TermsRow() {
        return {"TermsRef", &PurchaseFormBase::terms_, kRecord | kAdd | kMod};
    }
    // Hosts outside the US, from qbXML 6.0.
    template <class T>
    static constexpr Field<T> IsTaxIncludedRow() {
        return {.element = "IsTaxIncluded", .slot = &PurchaseFormBase::is_tax_included_,
                .bodies = kParse | kAdd | kMod, .min_version = Amount::FromWhole(6), .condition = &OutsideTheUS<T>,
                .setter = kPurchaseFlagged};
    }
    template <class T>
    static constexpr Field<T> SalesTaxCodeRow() {
        return {.element = "SalesTaxCodeRef", .slot = &PurchaseFormBase::sales_tax_code_,
                .bodies = kParse | kAdd | kMod, .min_version = Amount::FromWhole(6), .condition = &OutsideTheUS<T>};
    }
    template <class T>
    static constexpr Field<T> CurrencyRow() {
        return {"CurrencyRef", &PurchaseFormBase::currency_, kParse};
    }
    // The total the form keeps, under the kind's element ("AmountDue",
    // "CreditAmount").
    template <class T>
    static constexpr Field<T> TotalRow(std::string_view element) {
        return {element, &PurchaseFormBase::total_, kRecord};
    }
    template <class T>
    static constexpr Field<T> OpenAmountRow() {
        return {"OpenAmount", &PurchaseFormBase::open_amount_, kRecord};
    }
    // From qbXML 8.0 with multicurrency on and a rate set.
    template <class T>
    static constexpr Field<T> ExchangeRateRow(FieldGuard setter) {
        return {.element = "ExchangeRate", .slot = &PurchaseFormBase::exchange_rate_,
                .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmpty, .min_version = Amount::FromWhole(8),
                .condition = &MultiCurrency<T>, .setter = setter, .clearing = Clearing::Refused};
    }
    // The editions outside the US name the rate once more after the lines
    // (bills and purchase orders), only below qbXML 8.0: from 8.0 it stands
    // before the lines, and qbXML takes it once.
    template <class T>
    static constexpr Field<T> ExchangeRateAfterLinesRow() {
        return {.element = "ExchangeRate", .slot = &PurchaseFormBase::exchange_rate_, .bodies = kAdd | kMod,
                .when = WriteWhen::NotEmpty, .condition = &MultiCurrency<T>, .edition = EditionGate::NonUS,
                .below_version = Amount::FromWhole(8), .clearing = Clearing::Refused};
    }
    template <class T>
    static constexpr Field<T> Tax1TotalRow() {
        return {.element = "Tax1Total", .slot = &PurchaseFormBase::tax1_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax1Set<T>, .edition = EditionGate::NonUS, .setter = kPurchaseMarks};
    }
    template <class T>
    static constexpr Field<T> Tax2TotalRow() {
        return {.element = "Tax2Total", .slot = &PurchaseFormBase::tax2_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax2Set<T>, .edition = EditionGate::NonUS, .setter = kPurchaseMarks};
    }
    // The UK and Australian editions' flag below qbXML 6.0. From 6.0 qbXML
    // has no tax-included flag after the lines: a bill's or an order's
    // header IsTaxIncluded stands for it, and a vendor credit sends none.
    template <class T>
    static constexpr Field<T> AmountIncludesVATRow() {
        return {"AmountIncludesVAT", &kAmountIncludesVatField<T, &PurchaseFormBase::amount_includes_vat_>,
                kAdd | kMod};
    }

    template <class T>
    static bool MultiCurrency(const T&, Body) { return MultiCurrencyOn(); }
    template <class T>
    static bool OutsideTheUS(const T&, Body) { return HostOutsideTheUS(); }
    static bool HostOutsideTheUS();
    template <class T>
    static bool Tax1Set(const T& form, Body) { return form.tax1_total_set_; }
    template <class T>
    static bool Tax2Set(const T& form, Body) { return form.tax2_total_set_; }

    std::shared_ptr<yxListObjectRef> vendor_ = yxListObjectRef::Make(ywListVendors);
    std::shared_ptr<yxListObjectRef> ap_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(0);
    std::shared_ptr<yxListObjectRef> terms_ = yxListObjectRef::Make(ywListTerms);
    std::shared_ptr<yxListObjectRef> sales_tax_code_ = yxListObjectRef::Make(ywListSalesTaxCodes);
    double exchange_rate_ = 0;
    bool amount_includes_vat_ = false;
    bool is_tax_included_ = false;
    Amount total_, open_amount_, tax1_total_, tax2_total_;
    bool tax1_total_set_ = false;
    bool tax2_total_set_ = false;
    // Where the due date of a form with one came from (SalesForm.h).
    DueDateOrigin due_date_origin_ = DueDateOrigin::Kept;
    // The vendor and payables-account setters apply the flagged rule (an
    // item receipt's only mark it Dirty).
    bool vendor_flagged_ = true;

    ExpenseLineSet expense_lines_;
    ItemLineSet item_lines_;
    LinkedTxnSet linked_;
    TxnCustomFields custom_fields_;

private:
    TxnLineSet* sets_[2];
};

// A form's class: its descriptor and field table with the plain setters of
// the shared rows. T declares kDescriptor, Fields() and LineKinds().
template <class T>
class PurchaseForm : public TxnObject<T, PurchaseFormBase> {
public:
    void SetMemo(std::string memo) { this->Change(&PurchaseForm::memo_, std::move(memo)); }
    // Requests carry RefNumber from now on, also an empty one.
    void SetRefNumber(std::string ref_number) {
        this->Change(&PurchaseForm::ref_number_, std::move(ref_number));
        this->MarkRefNumberSet();
    }
    void SetExchangeRate(double rate) { this->Change(&PurchaseForm::exchange_rate_, rate); }
    void SetAmountIncludesVAT(bool included) {
        this->GuardField(kPurchaseMarks);
        this->amount_includes_vat_ = included;
    }
    // Where the edition's requests have a place for it (0x80040408,
    // RequireTaxTotal); requests carry the total once set.
    void SetTax1TotalTotal(Amount total) {
        RequireTaxTotal("Tax1Total", true);
        this->Change(&PurchaseForm::tax1_total_, total);
        this->tax1_total_set_ = true;
    }
    void SetTax2TotalTotal(Amount total) {
        RequireTaxTotal("Tax2Total", true);
        this->Change(&PurchaseForm::tax2_total_, total);
        this->tax2_total_set_ = true;
    }

protected:
    PurchaseForm() = default;
};

}  // namespace quadrel
