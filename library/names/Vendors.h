// The vendor list (list type 3) and a vendor's open payables.
//
// A Vendor is one entry of QuickBooks' vendor list: contact data, the vendor
// address, vendor type and terms, tax id and 1099 eligibility, credit limit,
// balances, currency and custom fields. Bills and purchase orders take its
// terms and address. GetBillsAndCredits asks QuickBooks which of its bills
// are still to be paid and which of its credits can still be applied, and
// keeps them as OpenBills and OpenCredits.
//
// Vendors is the list's collection: a vendor made by Add waits under a
// pending key until its commit stores it; the queries take a filter on the
// balance. A vendor prepares a bill payment of its own (Payment) and hands
// it to the company's bill payments (AddPaymentForPosting) through the
// company root, which makes and files the payments of the purchases.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/CheckRules.h"
#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/names/NameRecord.h"
#include "library/records/LinkedTransaction.h"

namespace quadrel {

class Vendors;

class Vendor final : public ListObject<Vendor>, public ContactFields<Vendor>, public NameCustomFields {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Vendor",
        .class_name = "Vendor",
        .collection_context = "Vendor",
        .object_context = "Vendor",
        .mirror_table = "Vendor",
        .registry_key = "Vendor",
        .object_type = ywObjectTypeVendor,
        .list_type = ywListVendors,
        .shape = ListShape::Flat,
        .name_limit = 41,
        .name_too_long = ErrorId::PersonNameOver41,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::WithSubRecords,
        .response_form = CommitResponseForm::BaseRekeying,
        .queries = {.status_with_request_id = false,
                    .lookups_with_request_id = false,
                    .date_span_all = true,
                    .date_span_positive_operator = true,
                    .owner_ids = kAllQueries,
                    .balance_filter = kStatusQuery | kNameRangeQuery | kNameMatchQuery | kDateSpanQuery},
        .saves_custom_fields = true,
    };
    static std::span<const Field<Vendor>> Fields();
    static std::span<const CheckRule<Vendor>> Checks();

    Vendor();

    // The pending key while the vendor is New, else its FullName (its name).
    std::string CollectionKey() const override;
    std::int32_t ObjectType() const override { return kDescriptor.object_type; }

    std::shared_ptr<DataExtensions> CustomFields() { return PublicFields(); }
    std::shared_ptr<DataExtensions> ApplicationFields() { return ApplicationSet(); }
    bool SaveDataExtensions(std::string_view list_id) override { return SaveCustomFieldValues(list_id); }

    void SetIsActive(bool active) override { Change(&Vendor::is_active_, active); }
    bool EligibleFor1099() const noexcept { return eligible_for_1099_; }
    void SetEligibleFor1099(bool v) { Change(&Vendor::eligible_for_1099_, v); }
    const std::string& VendorType() const noexcept { return vendor_type_->FullName(); }
    void SetVendorType(std::string v) { ChangeRef(&Vendor::vendor_type_, std::move(v)); }
    const std::string& Terms() const noexcept { return terms_->FullName(); }
    void SetTerms(std::string v) { ChangeRef(&Vendor::terms_, std::move(v)); }
    const std::string& NameOnCheck() const noexcept { return name_on_check_; }
    void SetNameOnCheck(std::string v) { Change(&Vendor::name_on_check_, std::move(v)); }
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string v) { Change(&Vendor::notes_, std::move(v)); }
    // Read from QuickBooks; never sent.
    const std::string& AppendNotes() const noexcept { return append_notes_; }
    void SetAppendNotes(std::string v) { Change(&Vendor::append_notes_, std::move(v)); }
    Amount CreditLimit() const noexcept { return credit_limit_; }
    void SetCreditLimit(Amount v) { ChangeWith(kChangeFrom3, credit_limit_, v); }
    const std::string& TaxId() const noexcept { return tax_id_; }
    void SetTaxId(std::string v) { Change(&Vendor::tax_id_, std::move(v)); }
    Amount Balance() const noexcept { return balance_; }
    void SetBalance(Amount v) { Change(&Vendor::balance_, v); }
    Amount OpeningBalance() const noexcept { return opening_balance_; }
    void SetOpeningBalance(Amount v) { Change(&Vendor::opening_balance_, v); }
    OleDate OpeningBalanceDate() const noexcept { return opening_balance_date_; }
    void SetOpeningBalanceDate(OleDate v) { Change(&Vendor::opening_balance_date_, v); }
    std::shared_ptr<quadrel::Address> Address() const noexcept { return address_; }
    // Kept only where the session has currencies; elsewhere empty, and a set
    // does nothing. No guard.
    std::string CurrencyType() const;
    void SetCurrencyType(std::string v);

    // Overwrites this vendor with `from`'s values (no guard runs), its key
    // and state included; not copied: the currency, suffix, mobile, pager,
    // UserData, custom fields and open payables.
    void Copy(const Vendor& from);
    std::shared_ptr<Vendor> Clone() const;

    // --- open payables (from qbXML 2.0; 0x800403ED below) ------------------------------
    // Asks QuickBooks for the vendor's bills to pay and credits to apply,
    // in the accounts-payable account given (or any); replaces both lists.
    // A refused query is recorded in Errors and leaves both lists empty.
    // Returns 0.
    std::int32_t GetBillsAndCredits(std::string_view ap_account = {});
    // True once GetBillsAndCredits has made the lists.
    bool HaveOpenBillsAndCredits() const noexcept { return open_credits_ != nullptr; }
    // The lists of the last GetBillsAndCredits (0x800406AC before one).
    std::shared_ptr<txnLinkedTransactions> OpenBills() const;
    std::shared_ptr<txnLinkedTransactions> OpenCredits() const;

    // --- the vendor's own bill payment ---------------------------------------------
    // Made on the first read through the company root (New, in no
    // collection) with the vendor as its payee, and the same one until it
    // is posted; null where the company root keeps no bill payments. A
    // name QuickBooks does not know raises 0x800407DA, and the payment
    // stays without a payee.
    std::shared_ptr<yxVendorPayment> Payment();
    // Hands the payment to the company's bill payments for their next
    // commit and drops it, so that the next read makes a new one; without
    // a payment nothing happens. Returns 0.
    std::int32_t AddPaymentForPosting();

protected:
    void SetName(std::string name) override;
    void ParseFields(platform::XmlNode record) override;
    void ValidateFields() override { RunChecks(*this, Checks(), *Errors()); }

private:
    friend class ListObject<Vendor>;
    friend class ContactFields<Vendor>;
    friend class Vendors;

    static bool Eligible1099Gate(const Vendor&, Body body);
    static bool OpeningBalanceGate(const Vendor& v, Body);

    std::string pending_key_;
    std::string suffix_, mobile_, pager_, name_on_check_, notes_, append_notes_, tax_id_;
    Amount balance_, opening_balance_, credit_limit_;
    OleDate opening_balance_date_;
    bool eligible_for_1099_ = false;
    std::shared_ptr<yxListObjectRef> vendor_type_, terms_;
    std::shared_ptr<yxListObjectRef> currency_;  // where the session has currencies
    std::shared_ptr<quadrel::Address> address_;
    std::shared_ptr<txnLinkedTransactions> open_bills_, open_credits_;
    std::shared_ptr<yxVendorPayment> payment_;
};

// The values Vendors.Add gives a new vendor.
struct NewVendor {
    std::string Name{}, CompanyName{}, VendorType{}, NameOnCheck{}, Terms{};
    Amount CreditLimit{};
    std::string TaxId{};
    Amount OpeningBalance{};
    OleDate OpeningBalanceDate{};
    std::string AccountNumber{}, AltContact{}, AltPhone{}, Contact{}, Email{}, Fax{}, FirstName{}, MiddleName{},
        LastName{}, Phone{}, Salutation{}, AddressLine1{}, AddressLine2{}, AddressLine3{}, AddressCity{},
        AddressState{}, AddressPostalCode{}, AddressCountry{};
    bool EligibleFor1099 = false;
    bool IsActive = true;
    std::string CurrencyType{};
};

class Vendors final : public ListCollection<Vendor> {
public:
    // A new vendor (master collection only: 0x800403FD), New, under its
    // pending key. Nothing is sent before Commit.
    std::shared_ptr<Vendor> Add(const NewVendor& values = {});
    // Renames in memory: a stored vendor becomes Dirty and is filed again
    // under its new name, at the end. False for no vendor.
    bool Rename(const std::shared_ptr<Vendor>& vendor, std::string new_name);
    std::vector<std::string> CustomFieldNames();

    using ListCollection<Vendor>::GetAll;
    using ListCollection<Vendor>::GetActive;
    using ListCollectionBase::GetByNameRange;
    using ListCollectionBase::GetByNameMatch;
    using ListCollectionBase::GetByDateSpan;
    // With a filter on the balance (a qbEnumOperator, 0 for none).
    long GetAll(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetActive(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                        std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                        std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::int32_t balance_filter,
                       Amount balance, std::string_view mdb_path = {});
    // The vendors with these full names (GetByFullNames).
    void GetMultiple(std::span<const std::string> full_names, std::string_view mdb_path = {}) {
        GetByFullNames(full_names, mdb_path);
    }

protected:
    // A Clean vendor whose address changed is modified.
    bool HasDirtySubRecords(const ListObjectBase& member) const override;

private:
    std::optional<std::vector<std::string>> custom_field_names_;
};

}  // namespace quadrel
