// Test support for the records: small in-memory lists (accounts, classes,
// names, customers, items, sales tax codes, tax codes) filed in a company root of their own, so that references resolve
// without QuickBooks, and a relay that hands a line's events to a test.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListRefs.h"
#include "library/engine/TxnEventSink.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/records/LineSupport.h"
#include "library/session/Company.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel::testing {

// A list entry with a name, an object type and, for accounts, a type.
class FakeListObject : public yxListObject, public yxAccountKind {
public:
    // The account type stays 0 for entries that are not accounts.
    FakeListObject(std::string name, std::int32_t object_type, std::int32_t account_type = 0)
        : name_(std::move(name)), object_type_(object_type), account_type_(account_type) {}
    // The XML calls leave the builder untouched and return 0, so an entry adds nothing to a
    // request.
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
    std::int32_t XMLModify(xmlBldr&) override { return 0; }
    std::int32_t ObjectType() const override { return object_type_; }
    void FromDom(platform::XmlNode) override {}
    // Derived from the name at each call, so "Checking" answers "ID-Checking" and a rename changes
    // the ID as well.
    std::string ListID() const override { return "ID-" + name_; }
    std::string Name() const override { return name_; }
    std::string CollectionKey() const override { return name_; }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    bool SupportsChildren() const override { return false; }
    std::string Parent() const override { return {}; }
    std::shared_ptr<yxListObjectRefs> Children() override { return nullptr; }
    // Name, full name and collection key are one string. The entry has no parent and sits at
    // sublevel 0, and a name with a colon in it is not split into levels.
    std::string FullName() const override { return name_; }
    std::int16_t Sublevel() const override { return 0; }
    // Fixed at Clean: renaming an entry does not make it count as changed.
    ywEnumObjectState ObjectState() const override { return ywObjectStateClean; }
    bool Validate() override { return true; }
    std::int32_t AccountType() const override { return account_type_; }

protected:
    // Changes the entry alone. A list it was already put into still has it under the key taken
    // from the old name.
    void SetNameInternal(std::string name) override { name_ = std::move(name); }
    std::int32_t ListObjectXMLModify(xmlBldr&) override { return 0; }

private:
    std::string name_;
    std::int32_t object_type_;
    std::int32_t account_type_;
    // Made with the entry, so Errors() gives a usable collection from the start, and the same one
    // at each call.
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

// A sales tax code, taxable or not.
class FakeSalesTaxCode : public FakeListObject, public yxSalesTaxCodeKind {
public:
    // The object type is 50 for both taxable and non-taxable codes; only the flag tells them
    // apart.
    FakeSalesTaxCode(std::string name, bool taxable) : FakeListObject(std::move(name), 50), taxable_(taxable) {}
    bool IsTaxable() const override { return taxable_; }

private:
    bool taxable_;
};

// An item of any kind: the test sets the fields the kind uses.
class FakeItem : public FakeListObject, public yxItem, public yxItemLineDetails, public yxItemTax {
public:
    // Two different numbers are at work here: the object type is 45 for every FakeItem, while
    // item_type is the kind of item that ItemType() reports and IsGroup() tests.
    FakeItem(std::string name, std::int32_t item_type) : FakeListObject(std::move(name), 45), item_type_(item_type) {}

    // The getters below return these fields exactly as the test left them, with no check that they
    // fit each other or the item type. Setting a percent flag, for instance, does not change the
    // cost it goes with.
    std::string sales_description, purchase_description, description, sales_tax_code;
    double sales_cost = 0, purchase_cost = 0;
    bool sales_cost_is_percent = false, purchase_cost_is_percent = false;
    // On by default, so a test for an item with only one side has to switch it off.
    bool has_sales_and_purchase = true, contains_expense_account = false;
    double discount_amount = 0;
    bool discount_is_percent = false;
    double on_hand = 0, on_sales_order = 0;
    // A percentage, not a fraction: 8.25 stands for 8.25 percent, since CalculateTax divides by
    // 100.
    Amount tax_rate;
    std::vector<ItemGroupComponent> components;
    // The tax items a sales-tax group holds (ContainsTax).
    std::vector<std::string> tax_members;

    // yxItem (the members both interfaces share answer from FakeListObject)
    std::string ListID() const override { return FakeListObject::ListID(); }
    std::string Name() const override { return FakeListObject::Name(); }
    std::int32_t ItemType() const override { return item_type_; }
    std::string CollectionKey() const override { return FakeListObject::CollectionKey(); }
    std::shared_ptr<yxErrors> Errors() override { return FakeListObject::Errors(); }
    std::string SalesDescription() const override { return sales_description; }
    std::string PurchaseDescription() const override { return purchase_description; }
    bool SalesCostIsPercent() const override { return sales_cost_is_percent; }
    bool PurchaseCostIsPercent() const override { return purchase_cost_is_percent; }
    double SalesCost() const override { return sales_cost; }
    double PurchaseCost() const override { return purchase_cost; }
    std::string SalesTaxCode() const override { return sales_tax_code; }
    bool HasSalesAndPurchase() const override { return has_sales_and_purchase; }
    bool ContainsExpenseAccount() const override { return contains_expense_account; }
    // The state is dropped on purpose of the fixed answer below: ObjectState() goes on reporting
    // Clean whatever is set here.
    void SetObjectState(ywEnumObjectState) override {}
    ywEnumObjectState ObjectState() const override { return FakeListObject::ObjectState(); }
    std::string Parent() const override { return {}; }
    std::shared_ptr<yxListObjectRefs> Children() override { return nullptr; }
    std::string FullName() const override { return FakeListObject::FullName(); }
    std::int16_t Sublevel() const override { return 0; }
    bool SupportsChildren() const override { return false; }
    void FromDom(platform::XmlNode) override {}
    bool Validate() override { return true; }
    // yxItemLineDetails
    std::string Description() const override { return description; }
    double DiscountAmount() const override { return discount_amount; }
    bool DiscountIsPercent() const override { return discount_is_percent; }
    double QuantityOnHand() const override { return on_hand; }
    double QuantityOnSalesOrder() const override { return on_sales_order; }
    std::vector<ItemGroupComponent> GroupComponents() const override { return components; }
    // yxItemTax
    bool IsGroup() const override { return item_type_ == 10; }
    Amount CalculateTax(Amount amount) override {
        // Worked out in double and turned back into an Amount: 200 at a rate of 8.25 gives 200 *
        // 8.25 / 100 = 16.5. With the rate left unset the tax comes from the Amount's default
        // value.
        return Amount::FromDouble(amount.ToDouble() * tax_rate.ToDouble() / 100.0);
    }
    bool ContainsTax(std::string_view name) override {
        // The comparison is exact, so case and spaces matter. The item type is not consulted, and
        // an item with no members answers false to every name.
        for (const std::string& member : tax_members) {
            if (member == name) return true;
        }
        return false;
    }
    Amount TaxRate() const override { return tax_rate; }

protected:
    // The name is kept in FakeListObject only. Forwarding there keeps Name, FullName, ListID and
    // CollectionKey in step after a rename.
    void SetNameInternal(std::string name) override { FakeListObject::SetNameInternal(std::move(name)); }
    std::int32_t XMLInsert(xmlBldr& b) override { return FakeListObject::XMLInsert(b); }

private:
    std::int32_t item_type_;
};

// A list that holds what the test put into it and fetches nothing.
class FakeList : public yxList {
public:
    explicit FakeList(std::int32_t list_type) : list_type_(list_type) {}
    // The key is the full name at the moment of filing, so an entry should have its final name
    // before it is put in.
    void Put(std::shared_ptr<yxListObject> object) { members_.Add(object, object->FullName()); }

    std::int32_t ListType() const override { return list_type_; }
    // Both forms of Item pass straight to the collection with no check of their own; ItemExists is
    // the way to ask first.
    std::shared_ptr<yxListObject> Item(long position) override { return members_.Item(position); }
    std::shared_ptr<yxListObject> Item(std::string_view key) override { return members_.Item(key); }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    // Positions run from 1 to Count() inclusive: with three members, 1 to 3 exist while 0 and 4 do
    // not. An empty list has no valid position.
    bool ItemExists(long position) const override { return position >= 1 && position <= members_.Count(); }
    bool ItemExists(std::string_view key) const override { return members_.Contains(key); }
    long Count() const override { return members_.Count(); }
    void Remove(long position) override { members_.Remove(position); }
    void Remove(std::string_view key) override { members_.Remove(key); }
    void Clear() override { members_.Clear(); }
    // Reports 0 without looking at the members, so changed entries stay as they are.
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }
    // Neither query fetches or filters. Both ignore their arguments and return the number of
    // members already filed, so GetActive counts the same entries as GetAll.
    long GetActive(long, std::string_view) override { return Count(); }
    long GetAll(long, std::string_view) override { return Count(); }
    // The two lookups return null even for an entry the list holds. Code under test finds a filed
    // entry through Item or ItemExists with its key.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view) override { return nullptr; }
    std::shared_ptr<yxListObject> GetByListID(std::string_view) override { return nullptr; }
    bool IsMasterCollection() const override { return true; }

protected:
    // Ignored, since IsMasterCollection() answers true regardless.
    void SetMasterCollection(bool) override {}
    std::int32_t AddObject(std::shared_ptr<yxListObject> object) override {
        // Goes through Put so that an entry added by the engine is keyed by full name just like
        // one added by a test. The result is the count after the addition.
        Put(std::move(object));
        return members_.Count();
    }
    // No request is ever built here: both calls return false and leave the builder alone.
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }

private:
    // Only reported by ListType(). Put does not compare it with the object type of what it files,
    // so a test can put any kind of entry into any list.
    std::int32_t list_type_;
    platform::KeyedCollection<std::shared_ptr<yxListObject>> members_;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

// A company root holding an account list, a class list and a name list,
// installed in the thread's session for the life of the object (the
// session itself is restored by the caller's ScopedSessionForTesting).
// The company root's one collection row: an empty unit-of-measure set list,
// so that the preference for units answers without QuickBooks.
inline const CompanyCollectionRow kFakeCompanyRows[] = {
    {"UnitOfMeasureSets", CollectionMade::OnFirstRead, false, {}, false, CollectionGuard::AnyEdition,
     CollectionRole::Plain, [] { return std::static_pointer_cast<void>(std::make_shared<FakeList>(0)); },
     [](const std::shared_ptr<void>& c) -> std::shared_ptr<yxCollection> { return std::static_pointer_cast<FakeList>(c); },
     [](const std::shared_ptr<void>& c) -> std::shared_ptr<yxList> { return std::static_pointer_cast<FakeList>(c); },
     [](const std::shared_ptr<void>&) -> std::shared_ptr<yxDataExtDefinitions> { return nullptr; },
     [](const std::shared_ptr<void>&) -> std::shared_ptr<yxDataExtValues> { return nullptr; }},
};

struct FakeCompanyLists {
    // Over the one row above, or over a table of the test's own.
    explicit FakeCompanyLists(std::span<const CompanyCollectionRow> rows = kFakeCompanyRows) {
        // The seven lists are declared below but exist already: member initializers run before the
        // constructor body.
        company = std::make_shared<Company>(rows);
        company->Lists()->AddObject(accounts, "Account");
        company->Lists()->AddObject(classes, "Class");
        // The key, not the member's name, decides what a list answers for; `names` is filed as
        // "Entity".
        company->Lists()->AddObject(names, "Entity");
        company->Lists()->AddObject(customers, "Customer");
        company->Lists()->AddObject(items, "Item");
        company->Lists()->AddObject(sales_tax_codes, "SalesTaxCode");
        company->Lists()->AddObject(tax_codes, "TaxCodes");
        // Set once the lists are filed, so the session is given a root that already holds all
        // seven.
        Session().CompanyRoot = company;
    }
    std::shared_ptr<Company> company;
    // The numbers are list types, and references use the same ones: LinedInvoice makes its account
    // reference with 1, its class with 10, its customer with 5 and its sales tax code with 2.
    std::shared_ptr<FakeList> accounts = std::make_shared<FakeList>(1);
    std::shared_ptr<FakeList> classes = std::make_shared<FakeList>(10);
    std::shared_ptr<FakeList> names = std::make_shared<FakeList>(13);
    std::shared_ptr<FakeList> customers = std::make_shared<FakeList>(5);
    std::shared_ptr<FakeList> items = std::make_shared<FakeList>(4);
    std::shared_ptr<FakeList> sales_tax_codes = std::make_shared<FakeList>(2);
    std::shared_ptr<FakeList> tax_codes = std::make_shared<FakeList>(54);
};

// A relay with one handler connected, standing in for the owning
// transaction.
inline std::shared_ptr<yxEventSink> ConnectedSink(yxEventSink::Handler handler) {
    auto sink = std::make_shared<yxEventSink>();
    // Connected before the sink is handed out, so an event raised by its first user already
    // reaches the handler.
    sink->Connect(std::move(handler));
    return sink;
}

}  // namespace quadrel::testing
