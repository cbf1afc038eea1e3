// The company root: the open company file as one object.
//
// One Company per session: the connection makes a new one at every connect
// (from the company record of the "CompanyQueryRq" answer) and keeps it as
// the session's CompanyRoot. It holds the company information, three
// addresses and the preferences, and it owns the master collections: the
// one instance of each list and transaction collection that may add and
// commit. Its list collections are filed in the registry Lists, through
// which list references find the collection of their list type.
//
// The collections are rows of a table (CompanyCollections.def): each row
// names the getter, the class, when the collection is made, whether it is
// a master collection, its Lists key, whether the global object hands it
// out, its edition guard and its custom-field role. The getters below are
// generated from the rows in force.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListRefs.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/OleDate.h"
#include "library/framework/ServiceInterfaces.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class Address;
class Preferences;
class xmlBldr;

#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) class Class;
#include "library/session/CompanyCollections.def"

// --- The collection table ------------------------------------------------------

enum class CollectionMade : std::uint8_t { Filed, Owned, OnFirstRead };
enum class CollectionGuard : std::uint8_t { AnyEdition, NonUSOnly };
enum class CollectionRole : std::uint8_t { Plain, PublicDefinitions, ApplicationDefinitions, CompanyValues };

struct CompanyCollectionRow {
    std::string_view getter;
    CollectionMade made;
    bool master;
    std::string_view lists_key;  // empty: not filed
    bool global;                 // handed out by QuadrelGlobals
    CollectionGuard guard;
    CollectionRole role;
    // A new, empty collection of the row's class.
    std::shared_ptr<void> (*make)();
    // The collection through the interfaces it answers; null for an
    // interface the class does not implement.
    std::shared_ptr<yxCollection> (*as_collection)(const std::shared_ptr<void>&);
    std::shared_ptr<yxList> (*as_list)(const std::shared_ptr<void>&);
    std::shared_ptr<yxDataExtDefinitions> (*as_definitions)(const std::shared_ptr<void>&);
    std::shared_ptr<yxDataExtValues> (*as_values)(const std::shared_ptr<void>&);
};

// The positions of the rows in force.
enum class CompanyCollectionId : std::size_t {
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) Getter,
#include "library/session/CompanyCollections.def"
    kCount
};

// The library's table.
std::span<const CompanyCollectionRow> CompanyCollectionTable() noexcept;

namespace detail {
// The row operations of a collection class T.
template <class T, class I>
std::shared_ptr<I> CollectionAs(const std::shared_ptr<void>& c) {
    if constexpr (std::is_base_of_v<I, T>) {
        return std::static_pointer_cast<T>(c);
    } else {
        return nullptr;
    }
}
template <class T>
std::shared_ptr<void> MakeCollection() {
    return std::make_shared<T>();
}
// A row of class T.
template <class T>
constexpr CompanyCollectionRow CollectionRow(std::string_view getter, CollectionMade made, bool master,
                                             std::string_view lists_key, bool global, CollectionGuard guard,
                                             CollectionRole role) {
    return {getter,
            made,
            master,
            lists_key,
            global,
            guard,
            role,
            &MakeCollection<T>,
            &CollectionAs<T, yxCollection>,
            &CollectionAs<T, yxList>,
            &CollectionAs<T, yxDataExtDefinitions>,
            &CollectionAs<T, yxDataExtValues>};
}
}  // namespace detail

// --- The company root ------------------------------------------------------------

class Company : public yxDataExtOwner, public yxCompanyServices {
public:
    // A company root over the library's collection table; no request is
    // sent.
    Company();
    // Over another table (the library's own tests).
    explicit Company(std::span<const CompanyCollectionRow> table);
    ~Company() override;
    Company(const Company&) = delete;
    Company& operator=(const Company&) = delete;

    // --- company information -------------------------------------------------------
    std::int32_t ObjectType() const override { return ywObjectTypeCompany; }
    const std::string& Name() const noexcept { return name_; }
    const std::string& LegalName() const noexcept { return legal_name_; }
    const std::string& Phone() const noexcept { return phone_; }
    const std::string& Fax() const noexcept { return fax_; }
    const std::string& Email() const noexcept { return email_; }
    const std::string& EmailForCustomers() const noexcept { return email_for_customers_; }
    const std::string& WebSite() const noexcept { return web_site_; }
    const std::string& qbEnumTaxForm() const noexcept { return tax_form_; }
    const std::string& CompanyType() const noexcept { return company_type_; }
    const std::string& EIN() const noexcept { return ein_; }
    bool IsSampleCompany() const noexcept { return is_sample_company_; }
    // The month number as text: "1" for January ... "12", "0" before a
    // record was read.
    std::string FirstMonthFiscalYear() const { return std::to_string(first_month_fiscal_year_); }
    std::string FirstMonthIncomeTaxYear() const { return std::to_string(first_month_income_tax_year_); }

    // The company's address, the one its customers see, and its legal one;
    // empty until the company record fills them.
    std::shared_ptr<quadrel::Address> Address() const { return address_; }
    std::shared_ptr<quadrel::Address> AddressForCustomers() const { return address_for_customers_; }
    std::shared_ptr<quadrel::Address> LegalAddress() const { return legal_address_; }

    // The full names of the first accounts-receivable, accounts-payable and
    // bank account; found once, queried again while there is none.
    std::string DefaultARAccount() override;
    std::string DefaultAPAccount();
    std::string DefaultBankAccount() override;

    std::shared_ptr<quadrel::Preferences> Preferences();
    std::shared_ptr<quadrel::Lists> Lists() const noexcept { return lists_; }
    std::shared_ptr<yxErrors> Errors();

    // --- the collections (one getter per row in force) --------------------------------
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    std::shared_ptr<::quadrel::Class> Getter();
#include "library/session/CompanyCollections.def"

    // A row's collection by its getter's name; null when no row has that
    // name. Runs the row's guard and makes an on-first-read collection.
    std::shared_ptr<void> CollectionNamed(std::string_view getter) override;
    // The same as a list collection; null when the row is not one.
    std::shared_ptr<yxList> ListCollectionNamed(std::string_view getter);
    // The same through the collection interface.
    std::shared_ptr<yxCollection> CollectionInterfaceNamed(std::string_view getter) override;
    // A new collection of the row named `getter` (after the row's guard).
    std::shared_ptr<yxCollection> NewCollectionNamed(std::string_view getter) override;

    // --- operations -----------------------------------------------------------------------
    // Stores the changed custom-field values of the company; returns the
    // number of errors that commit recorded (0 when all were stored).
    std::int32_t SaveApplicationFields();
    // SaveApplicationFields; nothing else is committed.
    std::int32_t Commit();
    // Validates every list collection filed in Lists that may commit; a
    // collection that fails is recorded in Errors (0x800403F3, its Lists
    // key). True when all passed.
    bool ValidateAll();
    // Writes the company as a vendor record (VendorQueryRs) into `builder`.
    std::int32_t XMLVendorQueryRs(xmlBldr& builder, std::int16_t request_id) override;
    // A new bill payment, New and in no collection (a vendor's own payment),
    // and its hand-over to BillPayments, filed under its key for the next
    // commit; false for a payment of another class.
    std::shared_ptr<yxVendorPayment> NewVendorPayment() override;
    bool PostVendorPayment(std::shared_ptr<yxVendorPayment> payment) override;
    // Sets the cleared status (qbClearedStatusType: 1 Cleared, 2 NotCleared,
    // 3 Pending) of a transaction or one of its lines. Returns 0; a refusal
    // of QuickBooks is raised with its status (source
    // "Company:SetClearedStatus").
    std::int32_t SetClearedStatus(std::int32_t cleared_status, std::string_view txn_id, std::string_view txn_line_id);
    // The company's last condense and restore times, read anew at every
    // call; no date when QuickBooks reports none.
    OleDate LastCondenseTime();
    OleDate LastRestoreTime();
    // Reads the company record again; an error status is raised (source
    // "Company:Refresh") and changes nothing.
    void Refresh();

private:
    friend class SessionAccess;
    // Reads the CompanyRet records of a CompanyQueryRs element. Returns 0.
    std::int32_t LoadFromQueryRs(platform::XmlNode response);
    // True when one of the application's custom-field definitions is
    // assigned to `object_type` (57, entity, matches customers, vendors,
    // other names and employees).
    bool HasApplicationFieldsFor(std::int32_t object_type) override;
    // The company's own custom-field values, with the registered owner id.
    std::shared_ptr<yxDataExtValues> CompanyApplicationFieldValues() override;
    // yxCompanyServices: Lists()->Item(lists_key) and Preferences().
    std::shared_ptr<yxList> FiledList(std::string_view lists_key) override;
    std::shared_ptr<yxCompanyPreferences> CompanyPreferences() override;
    // yxCompanyServices: Address().
    std::shared_ptr<yxAddressRecord> CompanyAddress() override;

    // yxDataExtOwner: the company's values are all application fields.
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return nullptr; }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return CompanyApplicationFieldValues(); }

    std::shared_ptr<void> CollectionAt(std::size_t row);
    // The collection of the library table's row `id`; over another table
    // (the library's own tests), the row of the same getter, or null.
    std::shared_ptr<void> CollectionAt(CompanyCollectionId id);
    const CompanyCollectionRow* RowOfRole(CollectionRole role) const noexcept;
    std::string DefaultAccount(std::string& cached, std::int32_t account_type);
    OleDate ActivityTime(std::string_view element);
    xmlBldr& Builder();
    void ReadCompanyRet(platform::XmlNode record);

    std::span<const CompanyCollectionRow> table_;
    std::vector<std::shared_ptr<void>> collections_;
    std::vector<bool> definitions_loaded_;

    std::string name_, legal_name_, phone_, fax_, email_, email_for_customers_, web_site_, tax_form_,
        company_type_, ein_;
    bool is_sample_company_ = false;
    std::int32_t first_month_fiscal_year_ = 0;
    std::int32_t first_month_income_tax_year_ = 0;
    std::shared_ptr<quadrel::Address> address_for_customers_, legal_address_, address_;
    std::shared_ptr<quadrel::Preferences> preferences_;
    std::shared_ptr<quadrel::Lists> lists_;
    std::shared_ptr<yxErrors> errors_;
    std::unique_ptr<xmlBldr> builder_;
    std::string default_ar_account_, default_ap_account_, default_bank_account_;
};

// The thread's company root (SessionState::CompanyRoot) as the company
// class; null while the thread has none.
std::shared_ptr<Company> CurrentCompany();

}  // namespace quadrel
