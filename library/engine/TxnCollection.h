// The transaction collection template: the transactions of one kind.
//
// A transaction collection queries QuickBooks for transactions of its kind
// (by id, several ids, reference number or range, date span by transaction
// or modified date, entity, account, paid status), holds the resulting
// objects in order, adds new ones, deletes and voids transactions in
// QuickBooks and validates its members. Every query writes the same tail:
// PaidStatus (when it is not "all"), IncludeLineItems, IncludeLinkedTxns
// and the custom-field owner ids, each where the kind has it in qbXML. A
// paid status, an entity of a date query or the linked transactions asked
// of a kind whose queries have no such element is refused with 0x800403ED
// naming it and the kind, before anything is sent or cleared.
// A kind whose descriptor allows it numbers a member's add through
// QuickBooks' older processor first (auto-numbering, TxnAutoNumber.h).
// A collection whose records can be narrowed writes its list of returned
// elements (IncludeRetElement) in every query after the switches.

//
// TxnCollectionBase is the whole template over TxnObjectBase and the kind's
// descriptor; TxnCollection<T> puts the member class's type on it. A
// concrete collection is
//
//   class Invoices final : public TxnCollection<Invoice> { ... its Add ... };
//
// A query that QuickBooks refuses is recorded in Errors (the status, an
// empty field, its message) and leaves the collection empty, so that a
// refusal never reads as "no transactions"; status 1 (no match) is no
// transactions. Misuse and transport failures are raised.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/engine/TxnObject.h"
#include "library/engine/TypedMemberIterator.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// qbEnumPaidStatus
enum qbEnumPaidStatus : std::int32_t {
    qbPaidStatusAll = 1,
    qbPaidStatusPaidOnly = 2,
    qbPaidStatusNotPaidOnly = 3,
};

class TxnCollectionBase : public yxCollection {
public:
    using MemberPtr = std::shared_ptr<TxnObjectBase>;
    using Store = platform::KeyedCollection<MemberPtr>;

    ~TxnCollectionBase() override;

    const TxnDescriptor& Descriptor() const noexcept { return descriptor_; }
    bool IsMasterCollection() const override { return is_master_; }

    // --- members ----------------------------------------------------------------
    std::shared_ptr<yxErrors> Errors() { return errors_; }
    long Count() const { return members_.Count(); }
    bool ItemExists(long position) const { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const { return members_.Contains(key); }
    void Remove(long position) { members_.Remove(position); }
    void Remove(std::string_view key) { members_.Remove(key); }
    void Clear() { members_.Clear(); }
    const Store& MemberStore() const noexcept { return members_; }

    // Kinds without linked transactions in qbXML (sales receipts) refuse
    // the switch (0x800403ED), as the session refuses it below the kind's
    // version of it.
    bool IncludeLinkedTxns() const noexcept { return include_linked_txns_; }
    void SetIncludeLinkedTxns(bool include);
    bool IncludeDataExtensions() const noexcept { return include_data_extensions_; }
    // Needs qbXML 2.0 (0x800403ED below it) and a kind whose queries name
    // custom-field owners (time entries refuse it).
    void SetIncludeDataExtensions(bool include);

    // --- queries ----------------------------------------------------------------
    // Each replaces the members with the response's transactions (a
    // database path hands the response to the mirror instead) and returns
    // the member count. paid_status: a qbEnumPaidStatus value.
    long GetByDateMacro(std::int32_t date_macro, bool include_line_items = true, long max_returned = 0,
                        std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {},
                        std::string_view entity = {}, bool with_children = false);
    long GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date = false,
                       bool include_line_items = true, long max_returned = 0,
                       std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {},
                       std::string_view entity = {}, bool with_children = false);
    // Empty the collection first; an empty list records and returns
    // 0x800403FB, several names with children 0x80040640, sending nothing.
    long GetByEntity(std::span<const std::string> entities, bool with_children, bool include_line_items = true,
                     long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                     std::string_view mdb_path = {});
    // GetByEntity over a list of values, each taken as its text (an object
    // is a type mismatch); the same checks.
    long GetByEntityV(std::span<const UserDataValue> entities, bool with_children = false,
                      bool include_line_items = true, long max_returned = 0,
                      std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {});
    long GetByAccount(std::span<const std::string> accounts, bool with_children, bool include_line_items = true,
                      long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                      std::string_view mdb_path = {});
    long GetByRefNumber(std::string_view from_ref_number, std::string_view to_ref_number,
                        bool include_line_items = true, long max_returned = 0,
                        std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {});
    // match_type: 1 starts with, 2 contains, 3 ends with.
    long GetByRefNumberMatch(std::string_view match, std::int32_t match_type, bool include_line_items = true,
                             long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                             std::string_view mdb_path = {});
    long GetAll(bool include_line_items = true, long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                std::string_view mdb_path = {});
    // A refused query is recorded and the members stay as they were. An
    // empty list sends nothing and leaves no members (with a database path,
    // the members stay as they were, as for every mirrored query).
    void GetMultiple(std::span<const std::string> txn_ids, bool include_line_items = true,
                     std::string_view mdb_path = {});
    long GetBySingleEntity(std::string_view entity, bool with_children, bool include_line_items = true,
                           std::string_view mdb_path = {});
    long GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items = true,
                            std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {});

    // Deletes (voids) the transaction in QuickBooks; 0x80040402 (0x80040403)
    // with QuickBooks' message when refused. With `remove`, the loaded
    // member of that id goes too. Returns 0.
    std::int32_t Delete(std::string_view txn_id, bool remove = true);
    std::int32_t Void(std::string_view txn_id, bool remove = true);

    // Validates every member; each failure adds 0x800403F3 under the
    // member's position or CollectionKey, as the kind declares.
    bool Validate();

    // Stores the New and changed members in QuickBooks in one message set
    // (master collection only: 0x800403FD elsewhere); returns the number of
    // entries in Errors. Each member's CollectionKey becomes its position
    // when the kind renumbers. Afterwards, from qbXML 2.0, every member
    // QuickBooks holds whose commit recorded nothing saves its custom
    // fields; then, while ErrorMode is on, errors are raised.
    std::int32_t Commit() { return CommitMembers(nullptr); }
    std::int32_t Commit2() { return CommitMembers(nullptr); }
    // Commits `member` alone (0x800403FE in Errors when it is not a member);
    // with auto-numbering on, a New member's add travels twice (TxnAutoNumber.h),
    // and a kind that says so sends a stored member as a modify of the
    // session (the second pass alone), Clean or not.
    std::int32_t Commit(const MemberPtr& member) { return CommitMembers(&member); }

    // The master collection of a kind: the company root's collection under
    // the descriptor's getter; null without a company root or such a row.
    static std::shared_ptr<TxnCollectionBase> MasterOf(const TxnDescriptor& descriptor);

protected:
    explicit TxnCollectionBase(const TxnDescriptor& descriptor);

    void SetMasterCollection(bool master) override { is_master_ = master; }
    virtual MemberPtr NewMemberObject() const = 0;

    // The kinds a query request is named from ("Bill": BillQueryRq): the
    // descriptor's alone, unless the collection holds several kinds
    // QuickBooks keeps apart (bill payments by check and by card). Every
    // query of the template, and every lookup by id, runs once per kind, in
    // this order: each run after the first keeps the Errors and the members
    // the runs before it left (a refusal is recorded beside them) and
    // appends its own records; a lookup by id stops at the first kind that
    // holds the transaction.
    virtual std::span<const std::string_view> QueryKinds() const { return {&descriptor_.kind, 1}; }
    // The kind of the run being written or answered.
    std::string_view QueryKind() const { return QueryKinds()[query_kind_]; }
    // The mirror's table of a run's response.
    virtual std::string_view QueryMirrorTable() const { return descriptor_.mirror_table; }
    // Each record a query or a lookup by id parses into a new member, before
    // the member joins (a bill payment learns its kind from the run).
    virtual void AfterMemberParsed(TxnObjectBase& /*member*/) {}
    // The type a delete or void of the transaction `txn_id` names: the
    // description of the kind's object type, unless the collection holds
    // several kinds.
    virtual std::string DeleteType(std::string_view txn_id) const;

    // Auto-numbering (TxnDescriptor::auto_numbering): setting it first
    // turns it off; on, above qbXML 2.1, it opens QuickBooks' older
    // processor once for the session (a failure is raised and leaves it
    // off); at 2.1 or below it stays off.
    bool AutoNumbering() const noexcept { return auto_numbering_; }
    void SetAutoNumbering(bool on);

    // --- the template's internal procedures -------------------------------------
    // A query by one account and one entity (journal entries): the
    // EntityFilter, then the AccountFilter, each with one FullName or
    // FullNameWithChildren.
    long GetByAccountAndEntity(std::string_view account, bool account_with_children, std::string_view entity,
                               bool entity_with_children, bool include_line_items = true, long max_returned = 0,
                               std::string_view mdb_path = {});

    // The member of that id: the loaded one, else fetched and added.
    MemberPtr FetchByTxnID(std::string_view txn_id, bool include_line_items, std::string_view mdb_path);
    // Replaces the members with the records of a query response (appends
    // them in a continued run).
    void LoadFromQueryRs(platform::XmlNode response);
    // Files `member` under its CollectionKey (no key when empty); returns Count.
    long AddKeyedMember(MemberPtr member);
    void MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path);
    // True, with an entry in Errors, when the builder's last status is not 0.
    bool AddBuilderError(const xmlBldr& builder);
    // Whether a loaded member has that TxnId.
    bool ContainsTxnId(std::string_view txn_id) const;
    // The 1-based position of this very member, 0 when it is not one.
    long MemberIndex(const TxnObjectBase* member) const;

    // Add, in two halves around the class's setters: a New object (Errors
    // cleared; 0x800403FD outside the master collection, before it joins),
    // then appended without a key.
    MemberPtr BeginAdd();
    void FinishAdd(MemberPtr member);

    xmlBldr& Builder();

    // Refuses, naming `option` and the kind's query, an option the kind's
    // query has no place for (0x800403ED); nothing is sent.
    [[noreturn]] void RefuseQueryOption(std::string_view option) const;
    // Refuses the query element `option` as above where the kind's query
    // does not take it (`kind_takes` false), or the session's edition has
    // no place for it in its queries at `version` (Editions.h).
    void RequireQueryOption(std::string_view option, bool kind_takes, Amount version) const;
    // Refuses IncludeLinkedTxns (0x800403ED, naming it) below the kind's
    // first version of it.
    void RequireLinkedTxnsVersion() const;
    // The option of a date-macro query by modified date: qbXML's
    // ModifiedDateRangeFilter holds dates only, in every query.
    static constexpr std::string_view kModifiedDateMacro = "DateMacro of ModifiedDateRangeFilter";

    // The elements (IncludeRetElement) a collection that narrows its
    // records names in every query of `builder`, after its switches, before
    // the owner ids; none: whole records.
    virtual ReturnedElements NarrowedElements(const xmlBldr& /*builder*/) const { return {}; }

    // Commit protocol (TxnCommit.cpp).
    long AppendAllRequests(xmlBldr& builder);
    // A New member's add, a Dirty member's modify, a Clean member's modify
    // when its loaded lines changed; false when nothing was written.
    bool AppendObjectRequest(TxnObjectBase& member, xmlBldr& builder, long position);
    std::int32_t ProcessCommitResponse(platform::XmlNode response);
    std::int32_t CommitMembers(const MemberPtr* member);
    // The two passes of an auto-numbered add of `member` at `position`: the
    // add through the older processor at qbXML 2.1, then, when it was
    // stored, a modify through the session with the fields that version
    // lacks. A refused modify leaves the member Dirty with its TxnID.
    void CommitNumbered(TxnObjectBase& member, long position);
    // Sends the message set written in `builder` and applies each response.
    void ExchangeCommit(xmlBldr& builder);
    // After the exchange, from qbXML 2.0: the custom fields of the members
    // (of `member` alone when given) that QuickBooks holds and whose commit
    // recorded no error are saved; a member never stored has no
    // transaction to save them for. The first failure of a save is
    // returned, for the caller to raise after its own outcome.
    std::exception_ptr SaveCustomFieldsAfterCommit(const MemberPtr* member);

    // The late line load of one object (not a member necessarily): the
    // transaction read again by its TxnID with lines (and linked
    // transactions when the kind or the collection asks, custom fields when
    // the collection asks), re-read into the object in place: wholly while
    // it holds no unsaved change (it is Clean and so are its custom-field
    // values), else its lines and linked transactions alone; its lines
    // count as loaded afterwards, also when QuickBooks holds none. A
    // refusal or a record not found raises and changes nothing. Does
    // nothing while this collection commits.
    void ReloadLines(TxnObjectBase& object);

private:
    // The query request element of QueryKind.
    std::string QueryRequest() const { return std::string(QueryKind()) + "QueryRq"; }
    // `run` once for each of QueryKinds (see there); the result of the last.
    template <class Run>
    long EachQueryKind(const Run& run);
    // Opens the query request in the collection's builder.
    xmlBldr& OpenQuery(std::string_view request);
    xmlBldr& OpenQuery() { return OpenQuery(QueryRequest()); }
    // The lookup by id of the run's kind.
    MemberPtr FetchOneKind(std::string_view txn_id, bool include_line_items, std::string_view mdb_path);
    // The checks of a query before anything changes: a paid status other
    // than all, and an entity, where the kind's query has none.
    void CheckQueryOptions(std::int32_t paid_status, std::string_view entity = {}) const;
    // The common tail; PaidStatus only for the members that take it.
    void WriteQueryTail(xmlBldr& builder, bool with_paid_status, std::int32_t paid_status,
                        bool include_line_items);
    // IncludeLineItems when `asked` and the kind's queries have it; the
    // records of the answer then hold all their lines (possibly none), and
    // they count as loaded, so reading them sends nothing more. An edition
    // whose queries take no such switch refuses it (0x800403ED), as it
    // refuses the other switches, the paid status, the account filter and
    // the returned elements it lacks (Editions.h).
    void WriteLineItemsSwitch(xmlBldr& builder, bool asked);
    // IncludeLinkedTxns when `asked` and the kind has it; below the kind's
    // version of it, 0x800403ED. True when it was written.
    bool WriteLinkedTxnsSwitch(xmlBldr& builder, bool asked);
    // The NarrowedElements of `builder`'s query, written; returns them.
    ReturnedElements WriteReturnedElements(xmlBldr& builder);
    // The kind's entity filter over a list of names, and over one name.
    void WriteEntityFilter(xmlBldr& builder, std::span<const std::string> names, bool with_children);
    void WriteSingleEntityFilter(xmlBldr& builder, std::string_view name, bool with_children);
    // The start of every query: Errors emptied, unless the query continues
    // a run (ContinuedRun).
    void BeginQuery();
    // Closes, sends, and loads or mirrors the response; returns Count.
    long FinishQuery(std::string_view mdb_path);
    // The response of a query `builder` sent: a refusal recorded (and the
    // members emptied), else loaded or handed to the mirror; returns Count.
    long LoadOrMirror(const xmlBldr& builder, const platform::XmlDocument& response, std::string_view mdb_path);
    // The members a query's answer makes (TxnCollection.cpp).
    class AnswerLoad;
    // The answer of a query, read by `read` (a send of `builder` or a
    // reading of an answer at hand) record by record as it arrives into
    // members kept aside; once it is read whole, a refusal is recorded as
    // LoadOrMirror records it, else the members join. Returns Count.
    long LoadAnswer(const xmlBldr& builder, const std::function<void(AnswerRecords&)>& read);
    void WriteMaxReturned(xmlBldr& builder, long max_returned);
    void WriteSingleNameFilter(xmlBldr& builder, std::string_view filter, std::string_view name,
                               bool with_children);
    // The checks of GetByEntity and GetByAccount; 0 when the list may go.
    std::int32_t CheckNameList(std::span<const std::string> names, bool with_children, std::string_view member);
    std::int32_t DeleteOrVoid(std::string_view txn_id, bool remove, bool void_it);

    friend class TxnCollectionAccess;

    const TxnDescriptor& descriptor_;
    Store members_;
    bool is_master_ = false;
    bool include_linked_txns_ = false;
    bool include_data_extensions_ = false;
    std::shared_ptr<yxErrors> errors_;
    std::unique_ptr<xmlBldr> builder_;
    bool committing_ = false;
    bool auto_numbering_ = false;
    bool continuing_run_ = false;  // a run after the first of QueryKinds
    std::size_t query_kind_ = 0;     // the run's place in QueryKinds
    // The query being written or last sent asked for lines (consumed by
    // the load of its answer).
    bool query_asks_lines_ = false;
};

// The library's way to the internal procedures of a transaction collection.
class TxnCollectionAccess {
public:
    static void LoadFromQueryRs(TxnCollectionBase& c, platform::XmlNode response) { c.LoadFromQueryRs(response); }
    // A query's answer at hand, read as a query reads the answer it is sent.
    static long LoadFromAnswer(TxnCollectionBase& c, std::string_view answer) {
        xmlBldr builder;
        return c.LoadAnswer(builder, [&](AnswerRecords& records) { builder.ReadAnswer(answer, records); });
    }
    static bool AddBuilderError(TxnCollectionBase& c, const xmlBldr& builder) { return c.AddBuilderError(builder); }
    static bool ContainsTxnId(const TxnCollectionBase& c, std::string_view id) { return c.ContainsTxnId(id); }
    static long AddKeyedMember(TxnCollectionBase& c, TxnCollectionBase::MemberPtr member) {
        return c.AddKeyedMember(std::move(member));
    }
    static void ReloadLines(TxnCollectionBase& c, TxnObjectBase& object) { c.ReloadLines(object); }
};

// The typed face of the template: members are T.
template <class T>
class TxnCollection : public TxnCollectionBase {
public:
    using Pointer = std::shared_ptr<T>;

    Pointer Item(long position) { return Cast(MemberStore().Item(position)); }
    Pointer Item(std::string_view key) { return Cast(MemberStore().Item(key)); }

    // The member of that id: answered from the loaded members when it can
    // (no request), else fetched and added; none when QuickBooks refuses
    // (recorded in Errors) or with a database path.
    Pointer GetByTxnID(std::string_view txn_id, bool include_line_items = true, std::string_view mdb_path = {}) {
        return Cast(FetchByTxnID(txn_id, include_line_items, mdb_path));
    }

    using iterator = TypedMemberIterator<T, typename Store::const_iterator>;
    iterator begin() const { return iterator(MemberStore().begin()); }
    iterator end() const { return iterator(MemberStore().end()); }

protected:
    TxnCollection() : TxnCollectionBase(T::kDescriptor) {}
    TxnCollectionBase::MemberPtr NewMemberObject() const override { return std::make_shared<T>(); }
    Pointer BeginAddTyped() { return Cast(BeginAdd()); }

private:
    static Pointer Cast(const TxnCollectionBase::MemberPtr& m) { return std::static_pointer_cast<T>(m); }
};

}  // namespace quadrel
