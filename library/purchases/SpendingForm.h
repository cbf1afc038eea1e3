// What checks and credit-card charges and credits share: money paid out of
// (or back into) one account, to or from a payee, itemised by expense lines
// and item lines.
//
// A spending form names its account and its payee (any customer, vendor,
// employee or other name), carries a date, a number, a memo, an address
// and an amount that is always the total of its item lines and expense
// lines, and on the editions outside the US its tax totals, its tax-
// included flags and a sales tax code that the item lines take as their
// default. Its exchange rate reaches QuickBooks only with multicurrency on.
// Every setter but the tax-included flag of the UK and Australian editions
// and the tax totals is refused once QuickBooks holds the form (the new-
// only guard of the kind). SpendingFormBase holds those fields, the lines,
// the totals and the application's custom fields; its static rows are the
// building blocks of the kinds' field tables; SpendingForm<T> adds the setters that
// apply the rule of their row in T's table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/framework/Amount.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/records/AddressField.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"

namespace quadrel {

inline constexpr FieldGuard kSpendNewOnly = FieldGuard::Flagged();
inline constexpr FieldGuard kSpendMarks = FieldGuard::MarksDirty();

// The flag of the UK and Australian editions: "AmountIncludesVAT" below
// qbXML 6.0; from 6.0 "IsTaxIncluded", where the header's own IsTaxIncluded
// (outside the US above 5.0) was not written already.
// The descriptor of a spending kind: checks and both card kinds differ in
// their kind, object type and master collection only. QuickBooks keeps
// them unkeyed, takes their items' lines when they name an item, has no
// paid status in their queries (and linked transactions only in those of
// checks, from qbXML 7.0), and modifies them from qbXML 6.0; the "no
// lines" entry counts the expense lines.
constexpr TxnDescriptor SpendingDescriptor(std::string_view kind, ywEnumListObjectType object_type,
                                           std::string_view master_getter, bool linked_txns = false) {
    return TxnDescriptor{
        .kind = kind,
        .class_name = kind,
        .mirror_table = kind,
        .object_type = object_type,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = master_getter,
        .guard = TxnGuard::NewOnly,
        .line_keep = TxnLineKeep::Item,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = linked_txns,
        .failure_field = TxnFailureField::CollectionKey,
        .linked_txns_from = Amount::FromWhole(linked_txns ? 7 : 0),
        .modify_from_version = Amount::FromWhole(6),
        .no_lines_field_set = 0,
    };
}

template <class T, auto Member>
inline constexpr FieldCodec<T> kSpendingVatField{
    [](T&, platform::XmlNode) {},
    [](const T& form, xmlBldr& builder, std::string_view, Body) {
        if (!Session().IsUK && !Session().IsAU) return;
        const bool from6 = builder.GateVersion() >= Amount::FromWhole(6);
        const bool header_flag = Session().Country != "US" && Session().SessionVersion > Amount::FromWhole(5);
        if (from6 && header_flag) return;
        builder.CreateElement(from6 ? "IsTaxIncluded" : "AmountIncludesVAT", FormatBoolFlag(form.*Member));
    },
};

class SpendingFormBase : public TxnObjectBase {
public:
    ~SpendingFormBase() override;

    const std::string& Account() const noexcept { return account_->FullName(); }
    const std::string& PayeeEntity() const noexcept { return payee_->FullName(); }
    const std::string& CurrencyRef() const noexcept { return currency_->FullName(); }
    const std::shared_ptr<quadrel::Address>& Address() const noexcept { return address_; }
    quadrel::Amount Amount() const noexcept { return amount_; }
    quadrel::Amount AmountInHomeCurrency() const noexcept { return amount_in_home_currency_; }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    bool AmountIncludesVAT() const noexcept { return amount_includes_vat_; }
    // Sessions of a non-US edition's own qbXML only (0x80040408,
    // RequireTaxTotal).
    quadrel::Amount Tax1TotalTotal() const;
    quadrel::Amount Tax2TotalTotal() const;

    // The lines; a form read without them reads itself again first.
    std::shared_ptr<txnItemLines> ItemLines();
    std::shared_ptr<txnExpenseLines> ExpenseLines();

    // The session's registered owner id and the form's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values for transaction `txn_id`;
    // true when that commit recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override;
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

protected:
    SpendingFormBase(const TxnDescriptor& descriptor, bool with_event_sink);

    // The account resolved, null when there is none of that name; its
    // type, 0 when it tells none.
    std::shared_ptr<yxListObject> ResolvedAccount() const;
    static std::int32_t AccountTypeOf(const std::shared_ptr<yxListObject>& account);

    // Restricted: a sales tax code of the company (0x800407DF when unknown;
    // empty clears it), the item lines' default; the totals follow.
    void SetSalesTaxCode(std::string_view name);
    bool IsTaxIncluded() const noexcept { return is_tax_included_; }

    // Amount = the item lines' total + every expense line's amount.
    void RecalculateTotals() override;
    std::span<TxnLineSet* const> LineSets() override { return sets_; }

    // --- rows of the kinds' field tables ------------------------------------------------
    template <class T>
    static constexpr Field<T> AccountRow() {
        return {.element = "AccountRef", .slot = &SpendingFormBase::account_, .bodies = kRecord | kAdd | kMod,
                .setter = kSpendNewOnly};
    }
    template <class T>
    static constexpr Field<T> PayeeRow() {
        return {.element = "PayeeEntityRef", .slot = &SpendingFormBase::payee_, .bodies = kRecord | kAdd | kMod,
                .setter = kSpendNewOnly};
    }
    template <class T>
    static constexpr Field<T> AmountRow() {
        return {.element = "Amount", .slot = &SpendingFormBase::amount_, .bodies = kRecord, .setter = kSpendNewOnly};
    }
    template <class T>
    static constexpr Field<T> AddressRow(std::uint8_t bodies) {
        return {"Address", &kAddressField<T, &SpendingFormBase::address_>, bodies};
    }
    // Outside the US above qbXML 5.0; `parsed` false for a kind without
    // the two (card credits).
    template <class T>
    static constexpr Field<T> IsTaxIncludedRow(bool present = true) {
        return {.element = "IsTaxIncluded", .slot = &SpendingFormBase::is_tax_included_,
                .bodies = present ? std::uint8_t(kParse | kAdd | kMod) : std::uint8_t(0),
                .condition = &TaxFieldsWritten<T>, .setter = kSpendNewOnly};
    }
    template <class T>
    static constexpr Field<T> SalesTaxCodeRow(bool present = true) {
        return {.element = "SalesTaxCodeRef", .slot = &SpendingFormBase::sales_tax_code_,
                .bodies = present ? std::uint8_t(kParse | kAdd | kMod) : std::uint8_t(0),
                .condition = &TaxFieldsWritten<T>};
    }
    // From qbXML 8.0 with multicurrency on and a rate other than 0, where
    // `where` says (the host's country).
    template <class T>
    static constexpr Field<T> ExchangeRateRow(bool (*where)(const T&, Body), std::uint8_t bodies) {
        return {.element = "ExchangeRate", .slot = &SpendingFormBase::exchange_rate_, .bodies = bodies,
                .when = WriteWhen::NotEmpty, .min_version = quadrel::Amount::FromWhole(8), .condition = where,
                .setter = kSpendNewOnly, .clearing = Clearing::Refused};
    }
    template <class T>
    static constexpr Field<T> CurrencyRow() { return {"CurrencyRef", &SpendingFormBase::currency_, kParse}; }
    template <class T>
    static constexpr Field<T> AmountInHomeCurrencyRow() {
        return {"AmountInHomeCurrency", &SpendingFormBase::amount_in_home_currency_, kParse};
    }
    // --- after the lines: the non-US editions' block ---
    // The tax totals are read from a check's record as from a card's, so a
    // stored check reports the totals QuickBooks holds instead of 0.
    template <class T>
    static constexpr Field<T> Tax1TotalRow() {
        return {.element = "Tax1Total", .slot = &SpendingFormBase::tax1_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax1Set<T>, .edition = EditionGate::NonUS, .setter = kSpendMarks};
    }
    template <class T>
    static constexpr Field<T> Tax2TotalRow() {
        return {.element = "Tax2Total", .slot = &SpendingFormBase::tax2_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax2Set<T>, .edition = EditionGate::NonUS, .setter = kSpendMarks};
    }
    // The rate of the non-US editions after the lines, at any version, where
    // the rate before the lines was not written already.
    template <class T>
    static constexpr Field<T> ExchangeRateAfterLinesRow(bool (*before)(const T&, Body)) {
        return {.element = "ExchangeRate", .slot = &SpendingFormBase::exchange_rate_, .bodies = kAdd | kMod,
                .when = WriteWhen::NotEmpty, .condition = before, .edition = EditionGate::NonUS,
                .clearing = Clearing::Refused};
    }
    // UK and Australian editions: AmountIncludesVAT, written below qbXML
    // 6.0 as that element, from 6.0 as IsTaxIncluded where the header's
    // own IsTaxIncluded was not written.
    template <class T>
    static constexpr Field<T> AmountIncludesVATRow(std::uint8_t bodies) {
        return {"AmountIncludesVAT", &kSpendingVatField<T, &SpendingFormBase::amount_includes_vat_>, bodies};
    }

    // The row conditions.
    static bool HostInTheUS() { return Session().Country == "US"; }
    static bool MultiCurrencyOn();
    template <class T>
    static bool TaxFieldsWritten(const T&, Body) {
        return !HostInTheUS() && Session().SessionVersion > quadrel::Amount::FromWhole(5);
    }
    template <class T>
    static bool RateInTheUS(const T&, Body) { return HostInTheUS() && MultiCurrencyOn(); }
    template <class T>
    static bool RateOutsideTheUS(const T&, Body) { return !HostInTheUS() && MultiCurrencyOn(); }
    template <class T>
    static bool RateAnywhere(const T&, Body) { return MultiCurrencyOn(); }
    // The rate after the lines, when the one before them (from qbXML 8.0,
    // where `before_everywhere` or outside the US) stayed out.
    template <class T, bool before_everywhere>
    static bool RateAfterLines(const T&, Body) {
        const bool before = Session().SessionVersion >= quadrel::Amount::FromWhole(8) && (before_everywhere || !HostInTheUS());
        return MultiCurrencyOn() && !before;
    }
    template <class T>
    static bool Tax1Set(const T& form, Body) { return form.tax1_total_set_; }
    template <class T>
    static bool Tax2Set(const T& form, Body) { return form.tax2_total_set_; }


    std::shared_ptr<yxListObjectRef> account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> payee_ = yxListObjectRef::Make(ywListEntity);
    std::shared_ptr<yxListObjectRef> sales_tax_code_ = yxListObjectRef::Make(ywListSalesTaxCodes);
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(0);
    std::shared_ptr<quadrel::Address> address_ = std::make_shared<quadrel::Address>();
    quadrel::Amount amount_, amount_in_home_currency_, tax1_total_, tax2_total_;
    bool tax1_total_set_ = false;
    bool tax2_total_set_ = false;
    bool is_tax_included_ = false;
    bool amount_includes_vat_ = false;
    double exchange_rate_ = 0;

    ExpenseLineSet expense_lines_;
    ItemLineSet item_lines_;
    TxnCustomFields custom_fields_;

private:
    TxnLineSet* sets_[2];
};

// A kind's class: its descriptor and field table, with the plain setters of
// the shared rows. T declares kDescriptor, Fields() and LineKinds().
template <class T>
class SpendingForm : public TxnObject<T, SpendingFormBase> {
public:
    void SetTxnDate(OleDate date) { this->Change(&SpendingForm::txn_date_, date); }
    // Requests carry RefNumber from now on, also an empty one.
    void SetRefNumber(std::string ref_number) {
        this->Change(&SpendingForm::ref_number_, std::move(ref_number));
        this->MarkRefNumberSet();
    }
    void SetMemo(std::string memo) { this->Change(&SpendingForm::memo_, std::move(memo)); }
    void SetAmount(quadrel::Amount amount) { this->Change(&SpendingForm::amount_, amount); }
    void SetExchangeRate(double rate) { this->Change(&SpendingForm::exchange_rate_, rate); }
    // The FullName of any name; not looked up.
    void SetPayeeEntity(std::string name) { this->ChangeRef(&SpendingForm::payee_, std::move(name)); }
    // Free: a stored form becomes Dirty.
    void SetAmountIncludesVAT(bool included) {
        this->GuardField(kSpendMarks);
        this->amount_includes_vat_ = included;
    }
    // Where the edition's requests have a place for it (0x80040408,
    // RequireTaxTotal); requests carry the total once set.
    void SetTax1TotalTotal(quadrel::Amount total) {
        RequireTaxTotal("Tax1Total", true);
        this->Change(&SpendingForm::tax1_total_, total);
        this->tax1_total_set_ = true;
    }
    void SetTax2TotalTotal(quadrel::Amount total) {
        RequireTaxTotal("Tax2Total", true);
        this->Change(&SpendingForm::tax2_total_, total);
        this->tax2_total_set_ = true;
    }

protected:
    SpendingForm() = default;
    void SetIsTaxIncluded(bool included) { this->Change(&SpendingForm::is_tax_included_, included); }
};

// The collection of a spending kind: its queries take no paid status (check
// and card queries have none in qbXML), nor several ids at once or linked
// transactions.
template <class T>
class SpendingCollection : public TxnCollection<T> {
public:
    long GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items = true,
                            std::string_view mdb_path = {}) {
        return TxnCollectionBase::GetBySingleAccount(account, with_children, include_line_items, qbPaidStatusAll,
                                                     mdb_path);
    }

private:
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::IncludeLinkedTxns;
    using TxnCollectionBase::SetIncludeLinkedTxns;
};

}  // namespace quadrel
