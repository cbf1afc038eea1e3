// Test support for the records: small in-memory lists (accounts, classes,
// names) filed in a company root of their own, so that references resolve
// without QuickBooks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ListRefs.h"
#include "library/records/LineSupport.h"
#include "library/session/Company.h"
#include "library/session/SessionState.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel::testing {

// A list entry with a name, an object type and, for accounts, a type.
class FakeListObject : public yxListObject, public yxAccountKind {
public:
    // The account type matters only for accounts; other entries leave it at 0, and AccountType
    // then answers 0.
    FakeListObject(std::string name, std::int32_t object_type, std::int32_t account_type = 0)
        : name_(std::move(name)), object_type_(object_type), account_type_(account_type) {}
    // The request methods report 0 and leave the builder untouched, so a test that reaches them
    // sees no XML from this object.
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
    std::int32_t XMLModify(xmlBldr&) override { return 0; }
    std::int32_t ObjectType() const override { return object_type_; }
    void FromDom(platform::XmlNode) override {}
    // Derived from the name, so a test can predict it: "Rent" has the ListID "ID-Rent".
    std::string ListID() const override { return "ID-" + name_; }
    std::string Name() const override { return name_; }
    std::string CollectionKey() const override { return name_; }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    bool SupportsChildren() const override { return false; }
    std::string Parent() const override { return {}; }
    // Null rather than an empty collection, in line with SupportsChildren answering false; callers
    // must ask that first.
    std::shared_ptr<yxListObjectRefs> Children() override { return nullptr; }
    std::string FullName() const override { return name_; }
    std::int16_t Sublevel() const override { return 0; }
    // Fixed at Clean, even after SetNameInternal has changed the name.
    ywEnumObjectState ObjectState() const override { return ywObjectStateClean; }
    bool Validate() override { return true; }
    std::int32_t AccountType() const override { return account_type_; }

protected:
    // Name, FullName, CollectionKey and ListID all follow the new name at once, but a FakeList
    // that already holds the object keeps it under the name it had when it was put in.
    void SetNameInternal(std::string name) override { name_ = std::move(name); }
    std::int32_t ListObjectXMLModify(xmlBldr&) override { return 0; }

private:
    std::string name_;
    std::int32_t object_type_;
    std::int32_t account_type_;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

// A list that holds what the test put into it and fetches nothing.
class FakeList : public yxList {
public:
    explicit FakeList(std::int32_t list_type) : list_type_(list_type) {}
    // The key is the full name at the time of the call. Putting a second object with the same name
    // into the list raises the collection's duplicate-key error, so names must differ within one
    // list.
    void Put(std::shared_ptr<yxListObject> object) { members_.Add(object, object->FullName()); }

    std::int32_t ListType() const override { return list_type_; }
    // Positions are 1-based, and a bad position or unknown key is left to the collection to
    // report; ItemExists is the way to ask without risking that.
    std::shared_ptr<yxListObject> Item(long position) override { return members_.Item(position); }
    std::shared_ptr<yxListObject> Item(std::string_view key) override { return members_.Item(key); }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    bool ItemExists(long position) const override { return position >= 1 && position <= members_.Count(); }
    bool ItemExists(std::string_view key) const override { return members_.Contains(key); }
    long Count() const override { return members_.Count(); }
    void Remove(long position) override { members_.Remove(position); }
    void Remove(std::string_view key) override { members_.Remove(key); }
    void Clear() override { members_.Clear(); }
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }
    // Both fetches ignore their arguments and answer the number of objects already held, so code
    // that loads a list before using it finds the test's own objects.
    long GetActive(long, std::string_view) override { return Count(); }
    long GetAll(long, std::string_view) override { return Count(); }
    // These two answer null even for an object the list holds. Code under test that resolves a
    // reference has to go through Item or ItemExists with the full name as key.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view) override { return nullptr; }
    std::shared_ptr<yxListObject> GetByListID(std::string_view) override { return nullptr; }
    // Fixed at true; SetMasterCollection below accepts a change and ignores it.
    bool IsMasterCollection() const override { return true; }

protected:
    void SetMasterCollection(bool) override {}
    std::int32_t AddObject(std::shared_ptr<yxListObject> object) override {
        Put(std::move(object));
        // The object was appended, so the count after adding is also its 1-based position: the
        // first one put into an empty list gives 1.
        return members_.Count();
    }
    // Nothing is ever added to the builder, and false says so for the whole list as well as for a
    // single object below.
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }

private:
    std::int32_t list_type_;
    platform::KeyedCollection<std::shared_ptr<yxListObject>> members_;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

// A company root holding an account list, a class list and a name list,
// installed in the thread's session for the life of the object (the
// session itself is restored by the caller's ScopedSessionForTesting).
struct FakeCompanyLists {
    // The three lists are declared after the company but already exist here, because default
    // member initializers run before the constructor body. The company itself is made in the body.
    FakeCompanyLists() {
        // The empty span gives the company no collection rows, so the test supplies the lists
        // itself in the next three lines.
        company = std::make_shared<Company>(std::span<const CompanyCollectionRow>{});
        company->Lists()->AddObject(accounts, "Account");
        company->Lists()->AddObject(classes, "Class");
        company->Lists()->AddObject(names, "Entity");
        // No destructor takes this assignment back, so the caller's ScopedSessionForTesting has to
        // be in place before this object is built; otherwise the company would stay in the session
        // for later tests.
        Session().CompanyRoot = company;
    }
    std::shared_ptr<Company> company;
    // The lists are public so that a test can Put its own objects into them after construction;
    // the company was given these same shared lists, so it sees what is added later.
    std::shared_ptr<FakeList> accounts = std::make_shared<FakeList>(1);
    std::shared_ptr<FakeList> classes = std::make_shared<FakeList>(10);
    std::shared_ptr<FakeList> names = std::make_shared<FakeList>(13);
};

}  // namespace quadrel::testing
