// The list collection template: the members of one QuickBooks list.
//
// A list collection holds list objects keyed by their FullName (letter case
// ignored, positions from 1), fills itself from qbXML queries or hands the
// query response to the database mirror, adds new objects, deletes entries
// in QuickBooks and commits its new and changed members in one message set
// (ListCommit.h). The company root makes one instance of each list its
// master collection; only the master adds and commits, every instance
// queries, fetches and deletes.
//
// ListCollectionBase is the whole template, written once over the member
// base class ListObjectBase and the list's descriptor; ListCollection<T>
// puts the member class's type on it (Item, Add and the fetches return T).
// A concrete collection is
//
//   class ShipMethods final : public ListCollection<ShipMethod> {};
//
// and overrides the hooks below only for what its list does differently.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListObject.h"
#include "library/engine/TypedMemberIterator.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// The database mirror's entry for list queries given a database path: the
// query-response element, the path ("ADOCON" for the connection set on
// QBConnection, else a database file) and the table name. The mirror
// registers it when it is built into the library.
using QueryMirror =
    std::function<void(platform::XmlNode response, std::string_view path, std::string_view table)>;
void RegisterQueryMirror(QueryMirror mirror);
// The mirror registered, empty when none is built in (the transaction
// collections hand their responses to the same one).
const QueryMirror& RegisteredQueryMirror();

// Marks, for the thread, that a collection checks its members: its
// Validate, or the checks of its Commit. A lookup made meanwhile for a
// member (its parent, a group's item) that QuickBooks answers "not found"
// (status 500) is that member's finding, recorded in its own errors with
// the name it missed; the looked-up collection does not file it as well.
class MemberChecks {
public:
    MemberChecks() noexcept;
    ~MemberChecks();
    MemberChecks(const MemberChecks&) = delete;
    MemberChecks& operator=(const MemberChecks&) = delete;

    static bool Running() noexcept;
};

// A filter on the total balance of the entries (customers, vendors):
// `op` is a qbEnumOperator (1 LessThan ... 5 GreaterThanEqual), 0 for none.
struct BalanceFilter {
    std::int32_t op = 0;
    Amount balance{};
};

class ListCollectionBase : public yxList {
public:
    using MemberPtr = std::shared_ptr<ListObjectBase>;
    using Store = platform::KeyedCollection<MemberPtr>;

    ~ListCollectionBase() override;

    const ListDescriptor& Descriptor() const noexcept { return descriptor_; }
    bool IsMasterCollection() const override { return is_master_; }

    // --- members ------------------------------------------------------------
    std::int32_t ListType() const override { return descriptor_.list_type; }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    long Count() const override { return members_.Count(); }
    std::shared_ptr<yxListObject> Item(long position) override { return members_.Item(position); }
    std::shared_ptr<yxListObject> Item(std::string_view key) override { return members_.Item(key); }
    bool ItemExists(long position) const override { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const override { return members_.Contains(key); }
    void Remove(long position) override { members_.Remove(position); }
    void Remove(std::string_view key) override { members_.Remove(key); }
    // Replaces the members with none; the errors stay.
    void Clear() override { members_.Clear(); }
    const Store& MemberStore() const noexcept { return members_; }

    // --- queries ------------------------------------------------------------
    // Each returns the member count afterwards. A status other than 0 from
    // QuickBooks is recorded in Errors (the status, an empty field, its
    // message), never raised; a database path hands the response to the
    // mirror instead of loading members.
    long GetAll(long max_returned = 0, std::string_view mdb_path = {}) override;
    long GetActive(long max_returned = 0, std::string_view mdb_path = {}) override;
    long GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned = 0,
                        std::string_view mdb_path = {});
    // match_type: 1 starts with, 2 contains, 3 ends with; any other value
    // raises 0x800403EF before anything is sent.
    long GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned = 0,
                        std::string_view mdb_path = {});
    // Entries modified within the span; a bound of no date is left out.
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned = 0, std::string_view mdb_path = {});
    // A member by FullName or by ListID: the one held, else fetched from
    // QuickBooks and added; none for an empty text or when QuickBooks has
    // no such entry.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view full_name) override {
        return FetchByFullName(full_name, {});
    }
    std::shared_ptr<yxListObject> GetByListID(std::string_view list_id) override {
        return FetchByListID(list_id, {});
    }
    // The entries with these ListIDs, or these FullNames, in one query; the
    // response replaces the members (or goes to the mirror). An empty list
    // sends nothing. Return 0; the caller reads Count. With `xml_ret`, the
    // response text is handed back instead and nothing is loaded.
    long GetByListIDs(std::span<const std::string> list_ids, std::string_view mdb_path = {});
    long GetByFullNames(std::span<const std::string> full_names, std::string_view mdb_path = {},
                        std::string* xml_ret = nullptr);

    // Whether the queries ask for the entries' custom-field values (the
    // lists whose query profile carries owner ids). Setting it needs qbXML
    // 2.0, and switching it on an edition whose queries take custom fields
    // (0x800403ED otherwise, and the flag keeps its value).
    bool IncludeDataExtensions() const noexcept { return include_data_extensions_; }
    void SetIncludeDataExtensions(bool include);

    // Deletes the entry in QuickBooks (0x80040402 when refused; 0x800403ED,
    // nothing sent, on an edition without list deletes); with `remove`,
    // also the member that stood for it. Returns 0.
    std::int32_t Delete(std::string_view list_id, bool remove = true);

    // --- validation and commit (ListCommit.h) -------------------------------------
    bool Validate() override;
    std::int32_t Commit() override { return CommitMembers(nullptr); }
    std::int32_t Commit2() { return CommitMembers(nullptr); }

protected:
    explicit ListCollectionBase(const ListDescriptor& descriptor);

    // Internal members of the framework interface.
    std::int32_t AddObject(std::shared_ptr<yxListObject> object) override;
    bool AddRequests(xmlBldr& builder, bool as_query_rs) override;
    bool AddRequest(std::shared_ptr<yxListObject> object, xmlBldr& builder, bool as_query_rs,
                    std::int16_t request_id) override;

    // --- the template's internal procedures (ListCollectionAccess) -------------------
    // The 1-based position of this very object among the members, 0 when it
    // is not one.
    long MemberIndex(const ListObjectBase* member) const;
    // Files `member` under its CollectionKey (or under `key`); returns the
    // member count.
    long AddKeyedMember(MemberPtr member);
    long AddKeyedMember(MemberPtr member, const std::string& key);
    // Replaces the members with the records of a query response.
    virtual void LoadFromQueryRs(platform::XmlNode response);
    void MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path) {
        MirrorQueryToDatabase(response, mdb_path, descriptor_.mirror_table);
    }
    void MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path, std::string_view table);
    // Commit protocol (ListCommit.cpp).
    long AppendAllRequests(xmlBldr& builder, bool as_query_rs);
    bool AppendObjectRequest(ListObjectBase& member, xmlBldr& builder, bool as_query_rs, long position);
    std::int32_t ProcessCommitResponse(platform::XmlNode response);

    // Internal: the company root makes its own instance the master.
    void SetMasterCollection(bool master) override { is_master_ = master; }

    // A new member object of the list's class (New).
    virtual MemberPtr NewMemberObject() const = 0;
    // The new member that parses `record` (a list of several classes picks
    // the class by the record's element); NewMemberObject by default.
    virtual MemberPtr NewMemberFor(platform::XmlNode /*record*/) { return NewMemberObject(); }
    // Whether an object of `descriptor` may be a member (AddObject): by
    // default an object of the list's own class.
    virtual bool HoldsMembersOf(const ListDescriptor& descriptor) const { return &descriptor == &descriptor_; }

    // What a query asks for: its request element and the mirror table of
    // its answer. A list has its own (OwnQuery); the terms and the items
    // also ask for one kind of their members.
    struct QueryTarget {
        std::string request;
        std::string_view mirror_table;
    };
    QueryTarget OwnQuery() const { return {descriptor_.QueryRequest(), descriptor_.mirror_table}; }
    // The queries behind GetAll and GetActive (status 3 and 1 of the
    // catalogue's active statuses), GetByNameRange, GetByNameMatch and
    // GetByDateSpan, with the balance filter of the lists that offer one.
    // An edition whose queries take no ActiveStatus is asked for the active
    // entries without it; a query of all or inactive entries, or with a
    // balance filter, it refuses before anything is sent (Editions.h).
    long QueryByActiveStatus(const QueryTarget& target, std::int32_t status, long max_returned,
                             std::string_view mdb_path, const BalanceFilter& balance = {});
    long QueryByNameRange(const QueryTarget& target, std::string_view from_name, std::string_view to_name,
                          long max_returned, std::string_view mdb_path, const BalanceFilter& balance = {});
    long QueryByNameMatch(const QueryTarget& target, std::string_view match, std::int32_t match_type,
                          long max_returned, std::string_view mdb_path, const BalanceFilter& balance = {});
    long QueryByDateSpan(const QueryTarget& target, OleDate from_date, OleDate to_date, long max_returned,
                         std::string_view mdb_path, const BalanceFilter& balance = {});
    // The whole list in one request without a filter (inactive entries
    // too): the members and errors are dropped first, the answer is loaded
    // or mirrored. Returns Count.
    long QueryWholeList(std::string_view mdb_path);
    // The collection's field list (IncludeRetElement), for the queries its
    // profile names.
    virtual void WriteFieldList(xmlBldr&) const {}

    // The fetches behind the typed members.
    MemberPtr FetchByFullName(std::string_view full_name, std::string_view mdb_path);
    MemberPtr FetchByListID(std::string_view list_id, std::string_view mdb_path);
    // Add of the template: `object` (New) takes the name, the flag and, in a
    // tree, the parent, and is filed (master collection only).
    MemberPtr AddMember(std::string name, bool is_active, std::string parent_full_name);
    MemberPtr AddMember(MemberPtr object, std::string name, bool is_active, std::string parent_full_name);
    // Delete of the template with `del_type` as the ListDelType: the entry
    // is looked up (and may join the members), deleted in QuickBooks, and
    // with `remove` its member is removed.
    std::int32_t DeleteAs(std::string_view list_id, bool remove, std::string_view del_type);
    // The delete request alone: 0x80040402 (source the class name) when
    // QuickBooks refuses it.
    void SendListDelete(std::string_view del_type, std::string_view list_id);
    // The delete of a list that no ListDelType of the session's qbXML names:
    // 0x80040402 (source the class name) before anything is sent, saying
    // that QuickBooks deletes no `entries` ("form templates").
    [[noreturn]] void RefuseDelete(std::string_view entries) const;
    // Commits `member` alone, or every member when null.
    std::int32_t CommitMembers(const std::shared_ptr<yxListObject>* member);

    // The pieces of the queries, for the lists whose queries differ.
    // The collection's own request builder.
    xmlBldr& Builder();
    // Status check of the last send through `builder`: a status other than 0
    // is filed in Errors; true when the response may be used.
    bool RecordStatus(xmlBldr& builder);
    // Loads or mirrors (under `table`) the answer of a list query; the
    // member count. A lookup of entries by their ids or names (`lookup`)
    // takes no partial answer (3260): only the whole-list queries of a list
    // that keeps one do.
    long FinishListQuery(const XmlDom& response, std::string_view mdb_path, std::string_view table,
                         bool lookup = false);
    // Closes the request element of `target` written so far in Builder(),
    // sends it and loads or mirrors (under the target's table) its answer.
    // Returns Count.
    long SendFilterQuery(const QueryTarget& target, std::string_view mdb_path);

    // Hooks for the lists that need them.
    // A member's request in the WithSubRecords family: true when one of its
    // sub-records is Dirty (addresses, earnings).
    virtual bool HasDirtySubRecords(const ListObjectBase&) const { return false; }
    // A member was stored by QuickBooks (status 0); after its re-parse.
    virtual void OnMemberStored(const MemberPtr&) {}
    // Every response of a commit's exchange has been applied (and the
    // members filed again under their keys).
    virtual void OnCommitExchanged() {}

    // Starts a query of `target` in the collection's request frame: the
    // request element without attributes, MaxReturned when above 0 (and
    // the list's profile takes it). SendFilterQuery ends it.
    xmlBldr& BeginQuery(const QueryTarget& target, long max_returned);

private:
    // Writes the options of the profile for `kind` (balance filter, field
    // list, owner ids), closes and sends the query.
    XmlDom SendQuery(const QueryTarget& target, QueryKind kind, const BalanceFilter& balance);
    bool OwnerIdsIn(QueryKind kind) const noexcept;
    std::int32_t OwnerType() const noexcept;
    // The qbXML text of a balance operator; an operator outside 1-5 raises
    // 0x800403EF.
    std::string BalanceOperator(const BalanceFilter& balance, QueryKind kind) const;
    MemberPtr FetchOne(std::string_view identifier, std::string_view value, std::string_view mdb_path,
                       QueryKind kind);
    // Saves the custom-field values of the members QuickBooks holds after a
    // commit; the first error a save raised, to be raised after the
    // commit's own outcome.
    std::exception_ptr SaveCustomFields(const MemberPtr& given, bool all);
    // Empties the collection's errors, except while a validation of this
    // collection runs (its parent lookups fetch through this very
    // collection, and must not wipe the entries already recorded).
    void ClearErrorsForQuery();
    // Commit, re-keying forms: whether a response names a New member, and
    // the members filed again under their keys after the responses.
    bool IsNewMember(platform::XmlNode response) const;
    void RefileMembers();

    friend class ValidationScope;
    friend class ListCollectionAccess;

    const ListDescriptor& descriptor_;
    Store members_;
    bool is_master_ = false;
    std::shared_ptr<yxErrors> errors_;
    std::unique_ptr<xmlBldr> builder_;
    int validating_ = 0;
    bool include_data_extensions_ = false;
};

// The library's way to the internal procedures of a list collection.
class ListCollectionAccess {
public:
    static void LoadFromQueryRs(ListCollectionBase& c, platform::XmlNode response) { c.LoadFromQueryRs(response); }
    static long MemberIndex(const ListCollectionBase& c, const ListObjectBase* member) { return c.MemberIndex(member); }
    static long AppendAllRequests(ListCollectionBase& c, xmlBldr& builder, bool as_query_rs) {
        return c.AppendAllRequests(builder, as_query_rs);
    }
    static std::int32_t ProcessCommitResponse(ListCollectionBase& c, platform::XmlNode response) {
        return c.ProcessCommitResponse(response);
    }
};

// The typed face of the template: members are T.
template <class T>
class ListCollection : public ListCollectionBase {
public:
    using Pointer = std::shared_ptr<T>;

    // A member as T, by 1-based position or by key (Item gives the same
    // member through the list interface); the store's error when none.
    Pointer Member(long position) { return Cast(MemberStore().Item(position)); }
    Pointer Member(std::string_view key) { return Cast(MemberStore().Item(key)); }

    // A new member (master collection only: 0x800403FD elsewhere), keyed by
    // its FullName; a key already held raises the store's duplicate-key
    // error and keeps nothing. Nothing is sent before Commit.
    Pointer Add(std::string name = {}, bool is_active = true)
        requires(!std::is_base_of_v<HierarchicalListObject, T>)
    {
        return Cast(AddMember(std::move(name), is_active, {}));
    }
    Pointer Add(std::string name = {}, bool is_active = true, std::string parent_full_name = {})
        requires(std::is_base_of_v<HierarchicalListObject, T>)
    {
        return Cast(AddMember(std::move(name), is_active, std::move(parent_full_name)));
    }

    Pointer GetByFullName(std::string_view full_name, std::string_view mdb_path) {
        return Cast(FetchByFullName(full_name, mdb_path));
    }
    Pointer GetByListID(std::string_view list_id, std::string_view mdb_path) {
        return Cast(FetchByListID(list_id, mdb_path));
    }
    using ListCollectionBase::GetByFullName;
    using ListCollectionBase::GetByListID;

    using ListCollectionBase::Commit;
    // Commits `member` alone: validated, found by identity (0x800403FE on
    // the collection when it is not a member), sent.
    std::int32_t Commit(std::shared_ptr<yxListObject> member) { return CommitMembers(&member); }

    // The members in order, as T.
    using iterator = TypedMemberIterator<T, typename Store::const_iterator>;
    iterator begin() const { return iterator(MemberStore().begin()); }
    iterator end() const { return iterator(MemberStore().end()); }

protected:
    ListCollection() : ListCollectionBase(T::kDescriptor) {}
    ListCollectionBase::MemberPtr NewMemberObject() const override { return std::make_shared<T>(); }

private:
    static Pointer Cast(const ListCollectionBase::MemberPtr& m) { return std::static_pointer_cast<T>(m); }
};

}  // namespace quadrel
