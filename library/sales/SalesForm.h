// The customer-side sales forms: what invoices, sales receipts, credit
// memos, estimates and sales orders share.
//
// A sales form is a transaction with a customer. Its header names the
// customer, a class, a form template, a sales rep, a ship method, a
// customer message and, on US editions, a sales tax code and a sales tax
// item (the customer tax code on the others); it carries bill-to and
// ship-to addresses, FOB, memo and "other" texts, the pending, to-be-
// printed, to-be-emailed and tax-included flags, due and ship dates and an
// exchange rate; and it keeps a subtotal and the sales tax of its taxable
// item lines in step with those lines. SalesFormBase holds those fields and
// the rules every form follows: the setters that look a name up before they
// store it (customer, receivables account, terms, tax code, customer tax
// code, tax item), the totals after every line change, the answers to the
// lines' events, the checks of Validate, the custom fields of the header and
// the lines and their save after a commit. The rows of those fields are the
// static row builders below, each with its setter's rule; a form's field
// table lists them (and its own rows) in the form's qbXML order.
// SalesForm<T> adds the plain setters, which apply the rule of their row in
// T's table before they store.
//
// What the forms do differently is data (SalesFormRules: what a customer
// brings along, whether the terms give a due date, whether the total is
// kept with the lines, which checks Validate runs) or a hook a form
// overrides (the terms' other dates, the totals beyond the tax, the line
// events a form passes on to its clients). Members only some forms have
// are protected here; a form makes public the ones it has.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnObject.h"
#include "library/framework/Amount.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/OleDate.h"
#include "library/framework/Signal.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/records/AddressField.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"

namespace quadrel {

// Whether the open company keeps amounts in more than one currency (its
// preferences say so); the exchange rates of the customer-side
// transactions are written only then.
bool CompanyMultiCurrencyOn();

// Where a form's due date came from (the sales forms' and the purchase
// forms'). One the form works out itself, from its terms or as its own date,
// follows the transaction date the form ends up with, whatever the order of
// the setters; one a caller set, or QuickBooks answered, stays as it is.
enum class DueDateOrigin : std::uint8_t {
    Kept,      // set by a caller, or read: a later transaction date leaves it
    TheDate,   // the form's own date (or a number of days on from it)
    TheTerms,  // the terms applied to the form's date
};

// The setter rules of the forms' rows: a flagged change is the kind's guard
// with its flag (refused on a stored form at the kind's level), a marking
// one only makes a stored form Dirty.
inline constexpr FieldGuard kFormFlagged = FieldGuard::Flagged();
inline constexpr FieldGuard kFormMarks = FieldGuard::MarksDirty();

// What tells the forms apart in the shared rules.
struct SalesFormRules {
    // The customer setter brings the customer's terms along.
    bool customer_copies_terms = false;
    // It brings the customer tax code on non-US editions and the sales tax
    // code and item on US ones; without it the sales tax code and item on
    // every edition.
    bool customer_tax_by_edition = false;
    // Validate checks the receivables account and that there is a customer.
    bool checks_customer_and_account = false;
    // The customer brings its ship-to address along (its bill-to address
    // always).
    bool customer_copies_ship_to = true;
    // Terms set give the due date from the transaction date.
    bool terms_give_due_date = false;
    // The total is the subtotal and the tax, kept with every change of the
    // lines (else QuickBooks' total, as it answered).
    bool total_follows_lines = false;
};

// The flag of the UK and Australian editions below qbXML 6.0, where
// "IsTaxIncluded" (from 6.0) stood as "AmountIncludesVAT".
template <class T, auto Member>
inline constexpr FieldCodec<T> kAmountIncludesVatField{
    [](T&, platform::XmlNode) {},
    [](const T& object, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet || builder.GateVersion() >= Amount::FromWhole(6)) return;
        if (!Session().IsUK && !Session().IsAU) return;
        builder.CreateElement(element, FormatBoolFlag(object.*Member));
    },
};

template <class T>
class SalesForm;

class SalesFormBase : public TxnObjectBase {
public:
    ~SalesFormBase() override;

    // --- the header ---------------------------------------------------------------------
    const std::string& Customer() const noexcept { return ReferencedName(customer_); }
    // A customer of the company's customers: stored (the form's guard first),
    // then its terms, tax settings and addresses as the form's rules say,
    // each through the form's own setter (a failure there stops the copy,
    // the customer kept). An empty name changes nothing; an unknown one
    // raises 0x800407E2.
    void SetCustomer(std::string_view name);
    const std::string& Class() const noexcept { return ReferencedName(class_); }
    const std::string& Template() const noexcept { return ReferencedName(Rare(kTemplateRef)); }
    const std::string& SalesRep() const noexcept { return ReferencedName(Rare(kSalesRepRef)); }
    const std::string& ShipMethod() const noexcept { return ReferencedName(Rare(kShipMethodRef)); }
    const std::string& CustomerMessage() const noexcept { return ReferencedName(Rare(kCustomerMessageRef)); }
    const std::string& CurrencyRef() const noexcept { return ReferencedName(Rare(kCurrencyRef)); }
    // US editions: a sales tax code of the company (0x800407DF when unknown;
    // empty clears it); the lines take it as their default and the totals
    // follow.
    const std::string& SalesTaxCode() const noexcept { return ReferencedName(sales_tax_code_); }
    void SetSalesTaxCode(std::string_view name);
    // Non-US editions only (0x80040408): a sales tax code of the company
    // (0x800407DF when unknown; empty clears it), which British and
    // Australian sessions send as the form's customer sales tax code. Where
    // the session's qbXML carries none (Canada's own versions, the
    // Australian 6.0) a code is refused with 0x800403ED.
    const std::string& CDNCustomerTaxCode() const noexcept { return ReferencedName(Rare(kCdnTaxCodeRef)); }
    void SetCDNCustomerTaxCode(std::string_view name);
    // A sales tax item or group (0x800407DF when there is none of that
    // name); refused with 0x800407E1 when it holds the tax item of a line
    // (or of a group line's member), and with 0x80040408 on an edition
    // whose requests of the form have no place for it. Empty clears it.
    const std::string& SalesTaxItem() const noexcept { return ReferencedName(Rare(kSalesTaxItemRef)); }
    void SetSalesTaxItem(std::string_view name);

    const std::string& FOB() const noexcept { return fob_.Text(); }
    const std::string& Other() const noexcept { return other_.Text(); }
    bool IsPending() const noexcept { return is_pending_; }
    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    bool IsToBeEmailed() const noexcept { return is_to_be_emailed_; }
    bool IsTaxIncluded() const noexcept { return is_tax_included_; }
    OleDate DueDate() const noexcept { return due_date_; }
    OleDate ShipDate() const noexcept { return ship_date_; }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    // Sessions of a non-US edition's own qbXML only (0x80040408,
    // RequireTaxTotal).
    Amount Tax1TotalTotal() const;
    Amount Tax2TotalTotal() const;
    const std::shared_ptr<Address>& BillTo() const { return bill_to_.Get(); }
    const std::shared_ptr<Address>& ShipTo() const { return ship_to_.Get(); }

    // --- totals ---------------------------------------------------------------------------
    Amount Subtotal() const noexcept { return subtotal_; }
    Amount SalesTaxPercentage() const noexcept { return sales_tax_percentage_; }
    Amount SalesTaxTotal() const noexcept { return sales_tax_total_; }

    // --- lines and custom fields ------------------------------------------------------------
    // The item lines; a form read without them reads them first (one query).
    std::shared_ptr<txnItemLines> ItemLines();
    // Owner id "0" and the form's type at every read.
    std::shared_ptr<DataExtensions> CustomFields() { return custom_fields_.CustomFields(); }
    // The session's registered owner id and the form's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed public values of the header and of every line.
    void CommitCustomFields();
    // The save after a commit: the public values of the header and the
    // lines, then the application's, for transaction `txn_id`; true when a
    // save recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override;

    // The stored state; a form QuickBooks can modify also reads Dirty when
    // it is Clean but an address or a loaded line changed.
    ywEnumObjectState ObjectState() const override;

private:
    template <class T>
    friend void ApplyCompanyDefaults(SalesForm<T>& form, yxCompanyServices& company);
    // A new form's default due date: its own date, which it then follows.
    void DueOnItsDate() noexcept {
        due_date_ = TxnDate();
        due_date_origin_ = DueDateOrigin::TheDate;
    }

    // yxDataExtOwner
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return custom_fields_.CustomFields(); }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

protected:
    SalesFormBase(const TxnDescriptor& descriptor, bool with_event_sink);

    virtual const SalesFormRules& Rules() const noexcept = 0;

    // --- members some forms have ------------------------------------------------------------
    // An accounts-receivable account of the company: 0x800407E3 when there
    // is none of that name (an empty name too), 0x800407E4 for another type.
    const std::string& ARAccount() const noexcept { return ReferencedName(ar_account_); }
    void SetARAccount(std::string_view name);
    // Terms of the company (0x800407D4 when unknown); an empty name changes
    // nothing. OnTermsChanged follows.
    const std::string& Terms() const noexcept { return ReferencedName(Rare(kTermsRef)); }
    void SetTerms(std::string_view name);
    const std::string& PONumber() const noexcept { return po_number_.Text(); }
    bool AmountIncludesVAT() const noexcept { return amount_includes_vat_; }
    // The form's total: QuickBooks' as it answered, or, for a form whose
    // total follows its lines, the subtotal and the tax.
    Amount Total() const noexcept { return total_; }
    const std::shared_ptr<txnLinkedTransactions>& LinkedTxns() const noexcept { return linked_.Lines(); }

    // --- hooks ------------------------------------------------------------------------------
    // After the terms changed: the due date from them when the rules say
    // so (an invoice takes its discount too), which follows the date from
    // then on.
    virtual void OnTermsChanged();
    // After the transaction date changed: a due date the form worked out
    // itself is worked out again from the new date.
    void FollowTxnDate();
    // The subtotal from the lines, then the sales tax; a form with more
    // totals adds them after.
    void RecalculateTotals() override;
    // The header tax item resolved again, and the tax of the taxable lines.
    void RecalculateSalesTax();
    // Amount changes recalculate; a tax item a line asks for is refused
    // (its name blanked) when the header's tax item holds it. Warnings and
    // short stock go unheard unless a form passes them on.
    void OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) override;
    // A line's warning (its code as decimal text) raised on a form's
    // Warning event with the catalogue's text.
    static void RaiseWarning(const RareSignal<std::int32_t&, std::string&>& warning, std::string_view event_param);
    // The receivables account and the customer, as the rules say.
    void ValidateHeader(yxErrors& errors) override;

    // --- the template's parts -----------------------------------------------------------------
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    TxnLineSet* LinkedTxnLines() override { return Descriptor().queries_take_linked_txns ? &linked_ : nullptr; }
    // The addresses of a parsed form are stored ones, also when the record
    // had none: a later change makes the form Dirty.
    void AfterParse() override;
    void SetAsideLineValues() override { set_aside_.Edit() = item_lines_.SetAsideCustomFields(); }
    void RestoreLineValues() override { item_lines_.RestoreCustomFields(set_aside_.Get()); }

    // The resolved receivables account and customer, null when none.
    std::shared_ptr<yxListObject> ResolvedARAccount() const;
    std::shared_ptr<yxListObject> ResolvedCustomer() const;
    // The terms as yxTerm, null when none.
    std::shared_ptr<yxTerm> ResolvedTerms() const;

    // --- rows of the forms' field tables ---------------------------------------------------------
    template <class T>
    static constexpr Field<T> CustomerRow() {
        return {.element = "CustomerRef", .slot = &SalesFormBase::customer_, .bodies = kRecord | kAdd | kMod,
                .ref_list = 5};
    }
    template <class T>
    static constexpr Field<T> ClassRow() {
        return {.element = "ClassRef", .slot = &SalesFormBase::class_, .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged, .ref_list = 10};
    }
    template <class T>
    static constexpr Field<T> ARAccountRow() {
        return {.element = "ARAccountRef", .slot = &SalesFormBase::ar_account_, .bodies = kRecord | kAdd | kMod,
                .ref_list = 1};
    }
    template <class T>
    static constexpr Field<T> TemplateRow() {
        return {.element = "TemplateRef", .slot = RareSlot<T>(kTemplateRef), .bodies = kParse | kAdd | kMod,
                .min_version = Amount::FromWhole(3), .setter = kFormFlagged, .ref_list = 23};
    }
    template <class T>
    static constexpr Field<T> BillAddressRow() {
        return {"BillAddress", &kAddressField<T, &SalesFormBase::bill_to_>, kRecord | kAdd | kMod};
    }
    template <class T>
    static constexpr Field<T> ShipAddressRow() {
        return {"ShipAddress", &kAddressField<T, &SalesFormBase::ship_to_>, kRecord | kAdd | kMod};
    }
    template <class T>
    static constexpr Field<T> IsPendingRow() {
        return {.element = "IsPending", .slot = &SalesFormBase::is_pending_, .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> PONumberRow() {
        return {.element = "PONumber", .slot = &SalesFormBase::po_number_, .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> TermsRow() {
        return {.element = "TermsRef", .slot = RareSlot<T>(kTermsRef), .bodies = kRecord | kAdd | kMod,
                .ref_list = 15};
    }
    template <class T>
    static constexpr Field<T> DueDateRow() {
        return {.element = "DueDate", .slot = &SalesFormBase::due_date_, .bodies = kRecord | kAdd | kMod,
                .when = WriteWhen::NotEmpty, .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> SalesRepRow() {
        return {.element = "SalesRepRef", .slot = RareSlot<T>(kSalesRepRef), .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged, .ref_list = 16};
    }
    template <class T>
    static constexpr Field<T> FOBRow() {
        return {.element = "FOB", .slot = &SalesFormBase::fob_, .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> ShipDateRow() {
        return {.element = "ShipDate", .slot = &SalesFormBase::ship_date_, .bodies = kRecord | kAdd | kMod,
                .when = WriteWhen::NotEmpty, .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> ShipMethodRow() {
        return {.element = "ShipMethodRef", .slot = RareSlot<T>(kShipMethodRef), .bodies = kRecord | kAdd | kMod,
                .setter = kFormFlagged, .ref_list = 9};
    }
    template <class T>
    static constexpr Field<T> SubtotalRow() {
        return {"Subtotal", &SalesFormBase::subtotal_, kRecord};
    }
    // Written whenever set: on US editions only for invoices and credit
    // memos, on every edition but Canada's own qbXML for sales receipts and
    // sales orders.
    template <class T>
    static constexpr Field<T> ItemSalesTaxRow(EditionGate edition) {
        return {.element = "ItemSalesTaxRef", .slot = RareSlot<T>(kSalesTaxItemRef),
                .bodies = kRecord | kAdd | kMod, .edition = edition, .ref_list = 4};
    }
    template <class T>
    static constexpr Field<T> SalesTaxPercentageRow() {
        return {"SalesTaxPercentage", &SalesFormBase::sales_tax_percentage_, kRecord};
    }
    template <class T>
    static constexpr Field<T> SalesTaxTotalRow() {
        return {"SalesTaxTotal", &SalesFormBase::sales_tax_total_, kRecord};
    }
    template <class T>
    static constexpr Field<T> TotalAmountRow() {
        return {"TotalAmount", &SalesFormBase::total_, kRecord};
    }
    template <class T>
    static constexpr Field<T> CustomerMessageRow() {
        return {.element = "CustomerMsgRef", .slot = RareSlot<T>(kCustomerMessageRef),
                .bodies = kRecord | kAdd | kMod, .setter = kFormFlagged, .ref_list = 20};
    }
    // `text`: the flag's form in requests and in the record.
    template <class T>
    static constexpr Field<T> IsToBePrintedRow(FlagText text = FlagText::OneZero,
                                               std::uint8_t bodies = kRecord | kAdd | kMod) {
        return {.element = "IsToBePrinted", .slot = &SalesFormBase::is_to_be_printed_, .bodies = bodies,
                .ret_flag = text, .request_flag = text, .setter = kFormFlagged};
    }
    template <class T>
    static constexpr Field<T> IsToBeEmailedRow(FlagText text = FlagText::OneZero) {
        return {.element = "IsToBeEmailed", .slot = &SalesFormBase::is_to_be_emailed_, .bodies = kParse | kAdd | kMod,
                .min_version = Amount::FromWhole(6), .request_flag = text, .setter = kFormMarks};
    }
    // Outside the US, from qbXML 6.0 (no US edition has it).
    template <class T>
    static constexpr Field<T> IsTaxIncludedRow() {
        return {.element = "IsTaxIncluded", .slot = &SalesFormBase::is_tax_included_, .bodies = kParse | kAdd | kMod,
                .min_version = Amount::FromWhole(6), .condition = &OutsideTheUS<T>, .setter = kFormFlagged};
    }
    // The addresses of a form whose requests carry four lines (five in its
    // record), from a qbXML version on.
    template <class T, std::int64_t FromVersion = 0>
    static constexpr Field<T> FourLineBillAddressRow() {
        return {"BillAddress", &kFourLineAddressField<T, &SalesFormBase::bill_to_, FromVersion>,
                kRecord | kAdd | kMod};
    }
    template <class T, std::int64_t FromVersion = 0>
    static constexpr Field<T> FourLineShipAddressRow() {
        return {"ShipAddress", &kFourLineAddressField<T, &SalesFormBase::ship_to_, FromVersion>,
                kRecord | kAdd | kMod};
    }
    // The customer sales tax code: the sales tax code on US editions, the
    // customer tax code on the others (CustomerTaxCodeRow, next to it;
    // QuickBooks answers either as the sales tax code).
    template <class T>
    static constexpr Field<T> CustomerSalesTaxCodeRow() {
        return {.element = "CustomerSalesTaxCodeRef", .slot = &SalesFormBase::sales_tax_code_,
                .bodies = kRecord | kAdd | kMod, .edition = EditionGate::US, .ref_list = 2};
    }
    // Written where the customer tax code travels (CustomerTaxCodeTravels).
    template <class T>
    static constexpr Field<T> CustomerTaxCodeRow() {
        return {.element = "CustomerSalesTaxCodeRef", .slot = RareSlot<T>(kCdnTaxCodeRef), .bodies = kAdd | kMod,
                .condition = &CustomerTaxCodeWritten<T>, .edition = EditionGate::NonUS, .ref_list = 54};
    }
    template <class T>
    static constexpr Field<T> OtherRow() {
        return {.element = "Other", .slot = &SalesFormBase::other_, .bodies = kParse | kAdd | kMod,
                .min_version = Amount::FromWhole(6), .setter = kFormMarks};
    }
    // The rate on US editions, before the lines (from qbXML 8.0); non-US
    // editions write it after the lines (ExchangeRateAfterLinesRow), except
    // on a form that has it before the lines on every edition.
    template <class T>
    static constexpr Field<T> ExchangeRateRow(EditionGate edition = EditionGate::US) {
        return {.element = "ExchangeRate", .slot = &SalesFormBase::exchange_rate_, .bodies = kParse | kAdd | kMod,
                .when = WriteWhen::NotEmpty, .min_version = Amount::FromWhole(8), .condition = &MultiCurrency<T>,
                .edition = edition, .setter = kFormFlagged, .clearing = Clearing::Refused};
    }
    template <class T>
    static constexpr Field<T> CurrencyRow() {
        return {.element = "CurrencyRef", .slot = RareSlot<T>(kCurrencyRef), .bodies = kParse, .ref_list = 0};
    }
    // --- rows after the lines: the non-US editions' block ---
    template <class T>
    static constexpr Field<T> Tax1TotalRow() {
        return {.element = "Tax1Total", .slot = &SalesFormBase::tax1_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax1Set<T>, .edition = EditionGate::NonUS, .setter = kFormMarks};
    }
    template <class T>
    static constexpr Field<T> Tax2TotalRow() {
        return {.element = "Tax2Total", .slot = &SalesFormBase::tax2_total_, .bodies = kParse | kAdd | kMod,
                .condition = &Tax2Set<T>, .edition = EditionGate::NonUS, .setter = kFormMarks};
    }
    template <class T>
    static constexpr Field<T> ExchangeRateAfterLinesRow() {
        return {.element = "ExchangeRate", .slot = &SalesFormBase::exchange_rate_, .bodies = kAdd | kMod,
                .when = WriteWhen::NotEmpty, .condition = &MultiCurrency<T>, .edition = EditionGate::NonUS,
                .below_version = Amount::FromWhole(6), .clearing = Clearing::Refused};
    }
    template <class T>
    static constexpr Field<T> AmountIncludesVATRow() {
        return {.element = "AmountIncludesVAT",
                .slot = &kAmountIncludesVatField<T, &SalesFormBase::amount_includes_vat_>,
                .bodies = kAdd | kMod,
                .below_version = Amount::FromWhole(6)};
    }

    // The row conditions.
    template <class T>
    static bool OutsideTheUS(const T&, Body) { return HostOutsideTheUS(); }
    // Below qbXML 6.0; from 6.0 the US edition's row writes the element, and
    // the code is the form's sales tax code (SetCDNCustomerTaxCode).
    template <class T>
    static bool CustomerTaxCodeWritten(const T&, Body) {
        return CustomerTaxCodeTravels() && Session().SessionVersion < Amount::FromWhole(6);
    }
    template <class T>
    static bool MultiCurrency(const T&, Body) { return CompanyMultiCurrencyOn(); }
    template <class T>
    static bool Tax1Set(const T& form, Body) { return form.tax1_total_set_; }
    template <class T>
    static bool Tax2Set(const T& form, Body) { return form.tax2_total_set_; }
    static bool HostOutsideTheUS();
    // Where the customer tax code travels: British and Australian sessions
    // write it as the form's customer sales tax code; Canada's own qbXML
    // and the Australian qbXML 6.x have none on a form.
    static bool CustomerTaxCodeTravels();

    // Made when the record or a setter gives one a value (each row names
    // its list): none reads as the empty reference.
    std::shared_ptr<yxListObjectRef> customer_;
    std::shared_ptr<yxListObjectRef> class_;
    std::shared_ptr<yxListObjectRef> ar_account_;
    std::shared_ptr<yxListObjectRef> sales_tax_code_;
    // The references a form carries less often, together (RareRefs): one
    // pointer until one of them is given.
    enum RareRef : std::uint8_t {
        kTermsRef,
        kSalesRepRef,
        kShipMethodRef,
        kSalesTaxItemRef,
        kCustomerMessageRef,
        kTemplateRef,
        kCdnTaxCodeRef,
        kCurrencyRef,
    };
    Boxed<RareRefs> rare_refs_;
    const std::shared_ptr<yxListObjectRef>& Rare(RareRef place) const noexcept { return rare_refs_.Get()[place]; }
    // Stores `ref` in its place; a null one into no box makes none.
    void SetRare(RareRef place, std::shared_ptr<yxListObjectRef> ref) {
        if (ref || Rare(place)) rare_refs_.Edit()[place] = std::move(ref);
    }
    template <class T>
    static constexpr RareRefSlot<T> RareSlot(RareRef place) {
        return {&SalesFormBase::rare_refs_, place};
    }
    OwnedAddress bill_to_;
    OwnedAddress ship_to_;
    SharedText fob_, po_number_, other_;  // texts that repeat across a customer's forms
    OleDate due_date_, ship_date_;
    double exchange_rate_ = 0;
    Amount subtotal_, sales_tax_percentage_, sales_tax_total_, total_, tax1_total_, tax2_total_;
    // The header tax item as the last RecalculateSalesTax found it.
    std::shared_ptr<yxItemTax> header_tax_item_;
    // The flags side by side (a loaded query holds thousands of forms).
    bool ar_account_given_ = false;  // set by a caller, not read from QuickBooks
    bool is_pending_ = false;
    bool is_to_be_printed_ = false;
    bool is_to_be_emailed_ = false;
    bool is_tax_included_ = false;
    bool amount_includes_vat_ = false;
    DueDateOrigin due_date_origin_ = DueDateOrigin::Kept;
    bool tax1_total_set_ = false;
    bool tax2_total_set_ = false;
    // IsTaxable of the last sales tax code the setter found.
    bool header_code_taxable_ = false;

    ItemLineSet item_lines_;
    LinkedTxnSet linked_;
    TxnCustomFields custom_fields_;

private:
    // The tax items of the lines (and of group lines' members) `tax` holds.
    void CheckLinesAgainst(yxItemTax& tax) const;

    TxnLineSet* sets_[1];
    Boxed<ItemLineSet::SetAside> set_aside_;  // made by the first commit of the form alone
};

// A form's class: its descriptor, rules and field table, with the plain
// setters of the shared rows. T declares kDescriptor, kRules, Fields() and
// LineKinds().
template <class T>
class SalesForm : public TxnObject<T, SalesFormBase> {
public:
    // A due date the form worked out itself follows.
    void SetTxnDate(OleDate date) {
        this->Change(&SalesForm::txn_date_, date);
        this->FollowTxnDate();
    }
    // Requests carry RefNumber from now on, also an empty one.
    void SetRefNumber(std::string ref_number) {
        this->Change(&SalesForm::ref_number_, std::move(ref_number));
        this->MarkRefNumberSet();
    }
    void SetMemo(std::string memo) { this->Change(&SalesForm::memo_, std::move(memo)); }
    void SetFOB(std::string fob) { this->Change(&SalesForm::fob_, std::move(fob)); }
    void SetIsPending(bool pending) { this->Change(&SalesForm::is_pending_, pending); }
    void SetIsToBePrinted(bool printed) { this->Change(&SalesForm::is_to_be_printed_, printed); }
    void SetIsTaxIncluded(bool included) { this->Change(&SalesForm::is_tax_included_, included); }
    // Kept as set: a later transaction date leaves it (terms set later
    // give theirs).
    void SetDueDate(OleDate date) {
        this->Change(&SalesForm::due_date_, date);
        this->due_date_origin_ = DueDateOrigin::Kept;
    }
    void SetShipDate(OleDate date) { this->Change(&SalesForm::ship_date_, date); }
    void SetExchangeRate(double rate) { this->Change(&SalesForm::exchange_rate_, rate); }
    // The plain references: the FullName, not looked up.
    void SetClass(std::string name) { this->ChangeRef(&SalesForm::class_, std::move(name)); }
    void SetTemplate(std::string name) { ChangeRare(SalesFormBase::kTemplateRef, std::move(name)); }
    void SetSalesRep(std::string name) { ChangeRare(SalesFormBase::kSalesRepRef, std::move(name)); }
    void SetShipMethod(std::string name) { ChangeRare(SalesFormBase::kShipMethodRef, std::move(name)); }
    void SetCustomerMessage(std::string name) { ChangeRare(SalesFormBase::kCustomerMessageRef, std::move(name)); }
    // From qbXML 6.0 (0x800403ED below).
    void SetIsToBeEmailed(bool emailed) {
        RequireQbxmlVersion(6);
        this->Change(&SalesForm::is_to_be_emailed_, emailed);
    }
    void SetOther(std::string other) {
        RequireQbxmlVersion(6);
        this->Change(&SalesForm::other_, std::move(other));
    }
    // Where the edition's requests have a place for it (0x80040408,
    // RequireTaxTotal); requests carry the total once set.
    void SetTax1TotalTotal(Amount total) {
        RequireTaxTotal("Tax1Total", true);
        this->Change(&SalesForm::tax1_total_, total);
        this->tax1_total_set_ = true;
    }
    void SetTax2TotalTotal(Amount total) {
        RequireTaxTotal("Tax2Total", true);
        this->Change(&SalesForm::tax2_total_, total);
        this->tax2_total_set_ = true;
    }

protected:
    SalesForm() = default;
    const SalesFormRules& Rules() const noexcept override { return T::kRules; }
    // A reference setter of a row whose reference few forms carry.
    void ChangeRare(SalesFormBase::RareRef place, std::string name) {
        this->ChangeRef(SalesFormBase::RareSlot<T>(place), std::move(name));
    }

    void SetPONumber(std::string number) { this->Change(&SalesForm::po_number_, std::move(number)); }
    void SetAmountIncludesVAT(bool included) {
        this->GuardField(kFormMarks);
        this->amount_includes_vat_ = included;
    }
};

// Gives a new form of a collection's Add the company's defaults: due and
// ship dates of today (the due date following the form's date from then
// on), the taxable sales tax code, the FOB, the sales tax
// item, the ship method and the printing preference of `company`, each
// through the form's setter. A default that no longer resolves raises, and
// the form is not added; a form read from QuickBooks never takes them.
template <class T>
void ApplyCompanyDefaults(SalesForm<T>& form, yxCompanyServices& company) {
    const OleDate today = form.TxnDate();
    form.DueOnItsDate();
    form.SetShipDate(today);
    const std::shared_ptr<yxCompanyPreferences> preferences = company.CompanyPreferences();
    if (!preferences) return;
    form.SetSalesTaxCode(preferences->DefaultTaxableSalesTaxCode());
    form.SetFOB(preferences->DefaultFOB());
    // The default tax item only where the form's requests carry one.
    if (form.EditionWritesElement("ItemSalesTaxRef")) form.SetSalesTaxItem(preferences->DefaultItemSalesTax());
    form.SetShipMethod(preferences->DefaultShipMethod());
    form.SetIsToBePrinted(preferences->IsMarkedToBePrinted());
}

// Sets on a new form the values a collection's Add was given: the customer
// first (a given empty name changes nothing), then every other value that
// was given, also when it is empty, so that an omitted one leaves what the
// customer or a default brought. V names the values as Add's records do; a
// record without ship-to, pending, ship-date or ship-method values (a form
// that has none) leaves them out.
template <class T, class V>
void ApplyNewFormValues(SalesForm<T>& form, const V& v) {
    if (v.Customer) form.SetCustomer(*v.Customer);
    if (v.RefNumber) form.SetRefNumber(*v.RefNumber);
    if (v.TxnDate) form.SetTxnDate(*v.TxnDate);
    const auto address = [](Address& a, const auto& l1, const auto& l2, const auto& l3, const auto& city,
                            const auto& state, const auto& postal, const auto& country) {
        if (l1) a.SetLine1(*l1);
        if (l2) a.SetLine2(*l2);
        if (l3) a.SetLine3(*l3);
        if (city) a.SetCity(*city);
        if (state) a.SetState(*state);
        if (postal) a.SetPostalCode(*postal);
        if (country) a.SetCountry(*country);
    };
    address(*form.BillTo(), v.BillAddressLine1, v.BillAddressLine2, v.BillAddressLine3, v.BillAddressCity,
            v.BillAddressState, v.BillAddressPostalCode, v.BillAddressCountry);
    if constexpr (requires { v.ShipAddressLine1; }) {
        address(*form.ShipTo(), v.ShipAddressLine1, v.ShipAddressLine2, v.ShipAddressLine3, v.ShipAddressCity,
                v.ShipAddressState, v.ShipAddressPostalCode, v.ShipAddressCountry);
    }
    if (v.Class) form.SetClass(*v.Class);
    if (v.CustomerMessage) form.SetCustomerMessage(*v.CustomerMessage);
    if (v.DueDate) form.SetDueDate(*v.DueDate);
    if (v.FOB) form.SetFOB(*v.FOB);
    if constexpr (requires { v.IsPending; }) {
        if (v.IsPending) form.SetIsPending(*v.IsPending);
    }
    if (v.IsToBePrinted) form.SetIsToBePrinted(*v.IsToBePrinted);
    if (v.Memo) form.SetMemo(*v.Memo);
    if (v.SalesRep) form.SetSalesRep(*v.SalesRep);
    if constexpr (requires { v.ShipDate; }) {
        if (v.ShipDate) form.SetShipDate(*v.ShipDate);
    }
    if constexpr (requires { v.ShipMethod; }) {
        if (v.ShipMethod) form.SetShipMethod(*v.ShipMethod);
    }
}

}  // namespace quadrel
