// The customer list: customers and their jobs (list type 5).
//
// A Customer is one entry of QuickBooks' customer list: a customer, or a job
// of a customer (an entry whose parent reference names another customer;
// its FullName is the parent's FullName, ":" and its own name). It holds
// the contact data, two addresses, a credit card, the sales references
// (type, terms, rep, tax code and item, payment method, price level), the
// balances, the credit limit and the job data, and its custom fields. Its
// state rolls up its addresses and card: a Clean customer whose billing
// address changed reads Dirty and is modified.
//
// Customers is the list's collection. A customer made by Add waits under a
// pending key ("Pending" + a number) until its commit stores it; the commit
// files it under its FullName and tells the client, through the event
// CustomersChanged, which customers it stored. The queries take a filter on
// the total balance, a field list (IncludeRetElement, from qbXML 4.0) and,
// from qbXML 5.0, an iterator that pages through the list.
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
#include "library/framework/Signal.h"
#include "library/names/CreditCard.h"
#include "library/framework/FieldCodes.h"
#include "library/names/NameRecord.h"

namespace quadrel {

class Customers;

// qbEnumJobStatus
enum qbEnumJobStatus : std::int32_t {
    qbJobStatusNone = 0,
    qbJobStatusPending = 1,
    qbJobStatusAwarded = 2,
    qbJobStatusInProgress = 3,
    qbJobStatusClosed = 4,
    qbJobStatusNotAwarded = 5,
};

class Customer final : public ListObject<Customer, HierarchicalListObject>,
                       public ContactFields<Customer>,
                       public NameCustomFields {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Customer",
        .class_name = "Customer",
        .collection_context = "Customer",
        .object_context = "Customer",
        .mirror_table = "Customer",
        .registry_key = "Customer",
        .object_type = ywObjectTypeCustomer,
        .list_type = ywListCustomers,
        .shape = ListShape::Hierarchical,
        .name_limit = 41,
        .name_too_long = ErrorId::CompanyNameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::WithSubRecords,
        .response_form = CommitResponseForm::UnescapingRekeyingChangeList,
        .queries = {.status_with_request_id = false,
                    .lookups_with_request_id = false,
                    .date_span_all = true,
                    .owner_ids = kAllQueries,
                    .balance_filter = kStatusQuery | kNameRangeQuery | kNameMatchQuery | kDateSpanQuery,
                    .field_list = kStatusQuery | kFullNamesQuery},
        .duplicate_member = ErrorId::CustomerJobDuplicated,
        .saves_custom_fields = true,
    };
    static std::span<const Field<Customer>> Fields();
    static std::span<const CheckRule<Customer>> Checks();

    Customer();

    // --- state and keys ---------------------------------------------------------------
    // The stored state; a Clean customer reads Dirty while an address or
    // its card is Dirty.
    ywEnumObjectState ObjectState() const override;
    // The pending key while the customer is New, else its FullName.
    std::string CollectionKey() const override;
    std::int32_t ObjectType() const override { return kDescriptor.object_type; }

    // --- custom fields ---------------------------------------------------------------------
    std::shared_ptr<DataExtensions> CustomFields() { return PublicFields(); }
    std::shared_ptr<DataExtensions> ApplicationFields() { return ApplicationSet(); }
    bool SaveDataExtensions(std::string_view list_id) override { return SaveCustomFieldValues(list_id); }

    // --- values -----------------------------------------------------------------------------
    void SetIsActive(bool active) override { Change(&Customer::is_active_, active); }
    std::shared_ptr<yxListObjectRefs> Jobs() { return Children(); }

    const std::string& CustomerType() const noexcept { return customer_type_->FullName(); }
    void SetCustomerType(std::string v) { ChangeRef(&Customer::customer_type_, std::move(v)); }
    const std::string& Terms() const noexcept { return terms_->FullName(); }
    void SetTerms(std::string v) { ChangeRef(&Customer::terms_, std::move(v)); }
    const std::string& SalesRep() const noexcept { return sales_rep_->FullName(); }
    void SetSalesRep(std::string v) { ChangeRef(&Customer::sales_rep_, std::move(v)); }
    // The US edition's sales tax code and item: another edition's requests
    // have no place for them, so a change there is refused (0x80040408).
    const std::string& SalesTaxCode() const noexcept { return sales_tax_code_->FullName(); }
    void SetSalesTaxCode(std::string v) { ChangeRef(&Customer::sales_tax_code_, std::move(v)); }
    const std::string& SalesTaxItem() const noexcept { return sales_tax_item_->FullName(); }
    void SetSalesTaxItem(std::string v) { ChangeRef(&Customer::sales_tax_item_, std::move(v)); }
    const std::string& JobType() const noexcept { return job_type_->FullName(); }
    void SetJobType(std::string v) { ChangeRef(&Customer::job_type_, std::move(v)); }
    const std::string& PaymentMethod() const noexcept { return payment_method_->FullName(); }
    void SetPaymentMethod(std::string v) { ChangeRef(&Customer::payment_method_, std::move(v)); }
    const std::string& PriceLevel() const noexcept { return price_level_->FullName(); }
    void SetPriceLevel(std::string v) { ChangeRef(&Customer::price_level_, std::move(v)); }
    // The tax code of non-US editions (0x80040408 on a US session).
    std::string CDNTaxCode() const;
    void SetCDNTaxCode(std::string v);
    bool IsUsingCustomerTaxCode() const noexcept { return is_using_customer_tax_code_; }
    void SetIsUsingCustomerTaxCode(bool v);
    // The currency, kept only where the session has currencies (a non-US
    // edition, or qbXML 8.0 with multicurrency); elsewhere empty, and a set
    // does nothing.
    std::string CurrencyType() const;
    void SetCurrencyType(std::string v);

    Amount Balance() const noexcept { return balance_; }
    Amount TotalBalance() const noexcept { return total_balance_; }
    Amount OpeningBalance() const noexcept { return opening_balance_; }
    void SetOpeningBalance(Amount v) { Change(&Customer::opening_balance_, v); }
    OleDate OpeningBalanceDate() const noexcept { return opening_balance_date_; }
    void SetOpeningBalanceDate(OleDate v) { Change(&Customer::opening_balance_date_, v); }
    const std::string& ResaleNumber() const noexcept { return resale_number_; }
    void SetResaleNumber(std::string v) { Change(&Customer::resale_number_, std::move(v)); }
    bool CreditLimitEnabled() const noexcept { return credit_limit_enabled_; }
    // Turning the limit off also sets it to 0.
    void SetCreditLimitEnabled(bool enabled);
    Amount CreditLimit() const noexcept { return credit_limit_; }
    // Also turns the limit on.
    void SetCreditLimit(Amount limit);
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string v) { Change(&Customer::notes_, std::move(v)); }
    const std::string& TaxRegistrationNumber() const noexcept { return tax_registration_number_; }
    void SetTaxRegistrationNumber(std::string v) { Change(&Customer::tax_registration_number_, std::move(v)); }

    std::shared_ptr<Address> BillTo() const noexcept { return bill_to_; }
    std::shared_ptr<Address> ShipTo() const noexcept { return ship_to_; }
    // The card (from qbXML 3.0; 0x800403ED below).
    std::shared_ptr<quadrel::CreditCard> CreditCard() const;

    OleDate JobStartDate() const noexcept { return job_start_date_; }
    void SetJobStartDate(OleDate v) { Change(&Customer::job_start_date_, v); }
    OleDate JobProjectedEndDate() const noexcept { return job_projected_end_date_; }
    void SetJobProjectedEndDate(OleDate v) { Change(&Customer::job_projected_end_date_, v); }
    OleDate JobEndDate() const noexcept { return job_end_date_; }
    void SetJobEndDate(OleDate v) { Change(&Customer::job_end_date_, v); }
    const std::string& JobDescription() const noexcept { return job_description_; }
    void SetJobDescription(std::string v) { Change(&Customer::job_description_, std::move(v)); }
    std::int32_t JobStatus() const noexcept { return job_status_; }
    void SetJobStatus(std::int32_t v) { ChangeWith(kChangeFrom3, job_status_, v); }

    // --- copies -----------------------------------------------------------------------------
    // Overwrites this customer with `from`'s values (no guard runs); not
    // copied: ids, times, edit sequence, credit-limit switch, currency,
    // price level, tax settings, custom fields, the pending key.
    void Copy(const Customer& from);
    // A new customer (its own pending key) holding this one's values.
    std::shared_ptr<Customer> Clone() const;

protected:
    void SetName(std::string name) override;
    void ParseFields(platform::XmlNode record) override;
    void ValidateFields() override;
    void ValidateParent() override {}

private:
    friend class ListObject<Customer, HierarchicalListObject>;
    friend class ContactFields<Customer>;
    friend class Customers;

    static bool TaxCodeGate(const Customer&, Body body);
    static bool RegistrationGate(const Customer&, Body body);
    static bool UsingTaxCodeGate(const Customer&, Body body);

    std::string pending_key_;
    std::string suffix_, print_as_, mobile_, pager_, notes_;
    std::shared_ptr<yxListObjectRef> customer_type_, terms_, sales_rep_, sales_tax_code_, sales_tax_item_,
        job_type_, payment_method_, price_level_;
    std::shared_ptr<yxListObjectRef> tax_code_;  // non-US editions only
    std::shared_ptr<yxListObjectRef> currency_;  // where the session has currencies
    Amount balance_, total_balance_, opening_balance_, credit_limit_;
    OleDate opening_balance_date_, job_start_date_, job_projected_end_date_, job_end_date_;
    std::string resale_number_, job_description_, tax_registration_number_;
    bool credit_limit_enabled_ = false;
    bool is_using_customer_tax_code_ = false;
    bool is_statement_with_parent_ = false;
    std::int32_t job_status_ = qbJobStatusNone;
    std::int32_t delivery_method_ = 0;
    std::shared_ptr<Address> bill_to_, ship_to_;
    std::shared_ptr<quadrel::CreditCard> credit_card_;
};

// The values Customers.Add gives a new customer; an omitted text is empty,
// an omitted number or date 0.
struct NewCustomer {
    std::string Name{}, Parent{}, CustomerType{}, Terms{}, SalesRep{}, SalesTaxCode{}, SalesTaxItem{},
        ResaleNumber{};
    Amount CreditLimit{};
    Amount OpeningBalance{};
    OleDate OpeningBalanceDate{};
    std::int32_t JobStatus = qbJobStatusNone;
    OleDate JobStartDate{}, JobProjectedEndDate{}, JobEndDate{};
    std::string JobDescription{}, JobType{}, AccountNumber{}, AltContact{}, AltPhone{}, CompanyName{}, Contact{},
        Email{}, Fax{}, FirstName{}, MiddleName{}, LastName{};
    bool IsActive = true;
    std::string Phone{}, Salutation{}, BillToLine1{}, BillToLine2{}, BillToLine3{}, BillToCity{}, BillToState{},
        BillToPostalCode{}, BillToCountry{}, ShipToLine1{}, ShipToLine2{}, ShipToLine3{}, ShipToCity{}, ShipToState{},
        ShipToPostalCode{}, ShipToCountry{}, CurrencyType{}, TaxRegistrationNumber{};
};

// The element a field code asks QuickBooks for ("" for a code without one).
std::string_view FieldElementName(std::int32_t code) noexcept;

class Customers final : public ListCollection<Customer> {
public:
    Customers() = default;
    ~Customers() override;

    // Raised by Commit with the customers it stored.
    Signal<Customers&> CustomersChanged;

    // --- members ------------------------------------------------------------------------
    // A new customer or job (master collection only: 0x800403FD), New,
    // under its pending key; a job is linked to its parent when that is a
    // member. Nothing is checked or sent before Commit.
    std::shared_ptr<Customer> Add(const NewCustomer& values = {});
    // Files a customer made elsewhere under its FullName (not on the master:
    // 0x80040401). Returns Count.
    long AddExisting(std::shared_ptr<yxListObject> object);
    // Gives `customer` a new name, after asking QuickBooks whether another
    // customer holds that FullName (then false, and nothing changes). A
    // stored customer becomes Dirty and is filed again under its new key,
    // at the end. Nothing is sent.
    bool Rename(const std::shared_ptr<Customer>& customer, std::string new_name);
    // The names of the company's custom fields assigned to customers, as
    // they stood at the first read.
    std::vector<std::string> CustomFieldNames();

    // --- queries ------------------------------------------------------------------------
    using ListCollection<Customer>::GetAll;
    using ListCollection<Customer>::GetActive;
    using ListCollectionBase::GetByNameRange;
    using ListCollectionBase::GetByNameMatch;
    using ListCollectionBase::GetByDateSpan;
    // With a filter on the total balance: `balance_filter` a qbEnumOperator
    // (0 for none; 1-5, else 0x800403EF).
    long GetAll(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetActive(long max_returned, std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                        std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                        std::int32_t balance_filter, Amount balance, std::string_view mdb_path = {});
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::int32_t balance_filter,
                       Amount balance, std::string_view mdb_path = {});

    // The elements the status queries, the name lookups and the iterator
    // ask for (from qbXML 4.0, on an edition whose queries take such a list;
    // 0x800403ED otherwise, and nothing is stored):
    // FullName, ParentRef and each code's element. Once set, always written.
    const std::vector<std::int32_t>& Fields() const noexcept { return fields_; }
    void SetFields(std::vector<std::int32_t> codes);

    // The iterator (from qbXML 5.0): how many customers QuickBooks holds;
    // the first page of `max_returned`; the next page. Each page replaces
    // the members; the pages return Count.
    long GetCount();
    long GetFirst(long max_returned, std::string_view mdb_path = {});
    long GetNext(std::string_view mdb_path = {});

protected:
    void WriteFieldList(xmlBldr& builder) const override;
    void OnMemberStored(const MemberPtr& member) override;
    void OnCommitExchanged() override;

private:
    XmlDom SendIteration(std::string_view meta_data, std::string_view iterator, long max_returned,
                         bool with_fields);
    // An edition whose queries name no elements to return refuses the
    // field list (0x800403ED).
    void RequireFieldList(Amount version) const;

    std::vector<std::int32_t> fields_;
    bool fields_set_ = false;
    std::string iterator_id_;
    long page_size_ = 0;
    std::optional<std::vector<std::string>> custom_field_names_;
    std::shared_ptr<Customers> committed_;
};

}  // namespace quadrel
