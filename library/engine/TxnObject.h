// The transaction object template: what every transaction object shares.
//
// A QuickBooks transaction of the library (invoices, bills, checks, ...) is
// an object class and a collection class that repeat one shape. Each
// transaction kind states that shape once, as data:
//
//   - a TxnDescriptor: its names (the qbXML kind that request and record
//     elements are built from, the class name its errors carry, the
//     mirror's table, the company root's getter of its master collection),
//     its object type, its modification guard, how its collection keys,
//     numbers and files members, which item lines Validate keeps and
//     whether linked transactions stand in for lines or a kind needs no
//     lines at all, which query elements the kind has in qbXML (and from
//     which version), and the departures of the kind (a kind QuickBooks
//     cannot modify, the field of its commit failures, the reload's linked
//     transactions, auto-numbered adds, a kind without custom fields to
//     save after a commit);
//   - a field table of its header (Field rows of ListEngine.h, in qbXML
//     order), including the common rows below (TxnID, TxnDate, ...), the
//     place of the lines among them (LinesRow) and each setter's rule;
//   - its line kinds: which record elements are lines and which of the
//     object's line collections takes each.
//
// TxnObjectBase holds the common fields (TxnId, EditSequence, TxnDate,
// RefNumber with its set flag, Memo, UserData, CollectionKey, state and
// errors, the lines-not-loaded flag) and the event relay the lines report
// through, whose events reach the class's OnLineEvent; TxnObject<T, Base>
// parses, writes and validates from T's declaration and gives T's setters
// Change and ChangeRef, which apply the rule of the member's row before
// they store, as the list objects' setters do. A class hand-writes only
// its looked-up setters and what truly differs, through the hooks below;
// its validated references go through ResolveValidatedRef, its line
// getters through LoadLinesLate. Base is TxnObjectBase or a shared record
// of a family of kinds derived from it (the sales forms).
//
// Lines load late: a query without lines leaves LinesNotLoaded set (a
// query with lines loads them, possibly none), and the first read of a line
// collection reads the transaction again, with its lines, through the
// master collection of its kind. That reload replaces the header only
// while the object is Clean and its custom-field values hold no unsaved
// change: an object with unsaved changes takes the lines and linked
// transactions alone. Once read so, the lines count as loaded even when
// QuickBooks holds none, so that lines added meanwhile are never read away
// by a second reload. A reload that finds nothing changes nothing and
// raises; none runs while the master collection is committing.
//
// A record parsed into an object QuickBooks holds (the late load, the
// re-parse after a modify, FromDom of a loaded object) is a re-read: it
// replaces what the request asked for (TxnReRead) and merges nothing.
// Every header value the record lacks is cleared (a memo, a ship date, an
// address line QuickBooks no longer holds); the lines, the linked
// transactions and the custom-field values are replaced when they were
// asked for, else only when the record carries some, and otherwise stay as
// they were. The caller's UserData and CollectionKey and the RefNumber
// flag stay. A new object (a query's load, the response to an add) has
// nothing to clear and pays for none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"
#include "library/engine/MarkDirty.h"
#include "library/engine/RecordKinds.h"
#include "library/engine/TxnEventSink.h"
#include "library/framework/Boxed.h"
#include "library/framework/ErrorTable.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// How a transaction collection keys the members a query loads. A kind keyed
// by TxnId also reads its TxnId as the CollectionKey of a member that holds
// no key of its own.
enum class TxnKeying : std::uint8_t { ByTxnId, None };
// The field of the collection's "failed validation" entry for a member.
enum class TxnValidateField : std::uint8_t { Position, CollectionKey };
// The field of the collection's "failed commit" entry: the request id (the
// member's position), or the member's CollectionKey.
enum class TxnFailureField : std::uint8_t { RequestId, CollectionKey };
// The modification guard of a kind's setters (MarkDirty.h): the version-
// gated form, or the new-only form.
enum class TxnGuard : std::uint8_t { Flagged, NewOnly };
// Which item lines count as not empty, so that Validate keeps them and
// every line before them: a failed line always counts.
enum class TxnLineKeep : std::uint8_t {
    DescriptionOrAmount,  // invoices: a description, or an amount other than 0
    ItemOrDescription,    // sales receipts: an item or a description
    Item,                 // credit memos: an item
    ItemOrLinkedTxn,      // bills and the other purchase forms: an item or a linked transaction
};

struct TxnDescriptor {
    std::string_view kind;          // "Invoice": InvoiceQueryRq, InvoiceAdd, InvoiceRet
    std::string_view class_name;    // source of the collection's errors, context of the object's
    std::string_view mirror_table;  // the database mirror's table for this kind
    std::int32_t object_type;       // ywEnumListObjectType
    TxnKeying keying;
    TxnValidateField validate_field;
    bool modifiable = true;              // false: the modify body raises "ModRq not supported"
    // The kind's queries have an entity filter (false: an entity given to
    // a query is refused; builds have none).
    bool queries_take_entity = true;
    // The company root's getter of the kind's master collection ("Invoices"),
    // through which an object loads its lines late.
    std::string_view master_getter = {};
    TxnGuard guard = TxnGuard::NewOnly;
    RefusalLevel refusal_level = RefusalLevel::AtOrBelow2_0;  // the Flagged guard's level
    bool reload_takes_linked_txns = false;  // the late load always asks for linked transactions
    TxnLineKeep line_keep = TxnLineKeep::DescriptionOrAmount;
    // Linked transactions stand in for lines: a transaction with some needs none.
    bool linked_txns_excuse_no_lines = false;
    // The add body names the linked transactions ("LinkToTxnID", from qbXML
    // 6.0); no modify body of qbXML has them.
    bool links_in_add = false;
    // The query elements the kind has in qbXML (a paid status, linked
    // transactions); a query a caller asks for one the kind has not is
    // refused, naming it, before anything is sent.
    bool queries_take_paid_status = true;
    bool queries_take_linked_txns = true;
    bool queries_take_owner_ids = true;  // custom fields (time entries have none)
    // The account filter and the two reference-number filters (time
    // entries have neither, deposits no reference numbers, sales orders and
    // builds no account).
    bool queries_take_account = true;
    bool queries_take_ref_number = true;
    // A commit of all members keys each one by its position first.
    bool renumbers_members = true;
    // Add gives a new member the temporary TxnId kind + n (the thread's
    // counter of new transactions), which is also its key and stays its
    // key after the commit.
    bool temporary_ids = false;
    TxnFailureField failure_field = TxnFailureField::RequestId;
    // The collection may number a member's add through QuickBooks' older
    // processor (the first of two passes, TxnAutoNumber.h). With it on, a
    // commit of one member QuickBooks holds already sends it as a modify
    // through the session (the second pass alone), also when it is Clean:
    // qbXML 2.1 has no modify of the kind.
    bool auto_numbering = false;
    // The qbXML version the first pass of an auto-numbered add is written
    // at, for a kind qbXML 2.1 lacks (sales orders: 3.0); 0: 2.1.
    Amount numbered_add_version{};
    // Validate asks for at least one line (0x800407E6); a kind without line
    // collections, or whose lines are optional, asks for none.
    bool lines_required = true;
    // IncludeLinkedTxns is written from this qbXML version on.
    Amount linked_txns_from{};
    // PaidStatus is written from this qbXML version on (below it, a paid
    // status other than all is refused).
    Amount paid_status_from{};
    // The entity filter of a kind whose queries name it otherwise
    // ("TimeTrackingEntityFilter"); such a filter holds FullName elements
    // only. Empty: "EntityFilter".
    std::string_view entity_filter = {};
    // After a commit the members QuickBooks holds save their custom fields
    // (from qbXML 2.0).
    bool saves_custom_fields = true;

    // --- departures of single kinds (the ledger's), each off by default ---
    // The source of the guard's "Field cannot be modified"; empty: class_name.
    std::string_view guard_source = {};
    // What the modify body of a kind QuickBooks cannot modify raises with.
    std::string_view modify_refusal = "ModRq not supported";
    // How a refused commit's message is filed on the member (Base cuts
    // QuickBooks' "QuickBooks error message: " prefix).
    CommitResponseForm response_form = CommitResponseForm::Transaction;
    // The field of Validate's "at least one line item" entry; empty: the
    // number of lines walked.
    std::string_view no_lines_field = {};
    // Validate keeps every line when none of them counts as not empty.
    bool keeps_lines_when_all_empty = false;
    // The kind's queries have IncludeLineItems in qbXML (builds have none).
    bool queries_take_line_items = true;
    // GetBySingleEntity and GetBySingleAccount answer the member count;
    // false: 0 (the members are loaded all the same).
    bool single_name_queries_count = true;
    // GetAll is QuickBooks' whole-table query: one empty query element with
    // requestID "1", without MaxReturned or any other child.
    bool whole_table_get_all = false;
    // Commit(member) of a member that fails Validate files the field "0",
    // not its position.
    bool given_member_failure_at_zero = false;
    // The field of the collection's "not a member" entry; empty: class_name.
    std::string_view not_a_member_field = {};
    // The qbXML version from which the add body names the linked
    // transactions (links_in_add).
    Amount links_min_version = Amount::FromWhole(6);
    // The record body (the library's own record file) holds the linked
    // transactions as "LinkedTxn" elements; false: it leaves them out.
    bool links_in_record = true;
    // Not empty: a commit refuses a Dirty member with this text (0x800403EB)
    // before any request is written, instead of asking its modify body.
    std::string_view dirty_refusal = {};
    // The modify body is written from this qbXML version on; below it, it
    // raises "ModRq not supported" (checks: from 6.0).
    Amount modify_from_version{};
    // false: a kind the library only reads, whose Validate answers False
    // and records nothing.
    bool validates = true;
    // The line set (its place in LineSets) whose count of walked lines is
    // the field of Validate's "no lines" entry (0x800407E6) when
    // no_lines_field is empty; -1: the last.
    std::int8_t no_lines_field_set = -1;
    // Add refuses a collection that is not the master before it clears
    // Errors, and a commit clears Errors before it refuses (journal
    // entries); false: Add clears first and a commit refuses first.
    bool master_check_swapped = false;

    std::string QueryRequest() const { return std::string(kind) + "QueryRq"; }
    std::string QueryResponse() const { return std::string(kind) + "QueryRs"; }
    std::string RetElement() const { return std::string(kind) + "Ret"; }
};

// What the request a re-read answers asked QuickBooks to return of the
// record (see the file comment). A part not asked for is replaced all the
// same when the record carries it: a record holds all of its lines, links
// or custom-field values of an owner id, or none.
struct TxnReRead {
    bool lines = false;
    bool linked_txns = false;
    bool custom_fields = false;  // the public values and the application's
    // The elements the request named (IncludeRetElement); empty: all.
    ReturnedElements returned = {};
};

// What the template needs of one line collection of a transaction (item
// lines, expense lines, applied-to lines, linked transactions).
class TxnLineSet {
public:
    virtual ~TxnLineSet() = default;
    virtual long LineCount() const = 0;
    virtual void ClearLines() = 0;
    // A line element of a record; `is_group` for a group line.
    virtual void AddParsedLine(platform::XmlNode node, bool is_group) = 0;
    // The line's own check (1-based); false when it failed.
    virtual bool ValidateLine(long position) = 0;
    // The owning class's rule of an empty line.
    virtual bool IsLineEmpty(long position) const = 0;
    virtual void RemoveLine(long position) = 0;
    virtual void SetLinesClean() = 0;
    virtual bool LinesDirty() const = 0;
    // The lines as add or modify aggregates (numbered from 1), or as Ret
    // records for the library's own record file.
    virtual void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) = 0;
};

// What an empty name does to a validated reference.
enum class EmptyName : std::uint8_t {
    KeepsOld,  // ignored: the old reference stays
    Clears,    // the reference becomes empty
    Refused,   // fails like an unknown name
};

// The rule of a validated reference setter: the list the name must be found
// in, what an empty name does, the error of a name not found, and for an
// account the type it must have (0: any) with the error of another type.
struct ValidatedRef {
    std::int32_t list_type;  // ywEnumListType
    EmptyName empty;
    ErrorId not_found;
    std::int32_t account_type = 0;  // qbEnumAccountType
    ErrorId wrong_account_type = ErrorId::BadAccount;
};

// The reference a validated setter keeps: a new one of the rule's list
// named `full_name` and found through the company's lists (Object()
// answers what was found, and an account's type was checked), or an empty
// one when an empty name clears; null when an empty name keeps the old
// one. A name not found, an empty name the rule refuses and an account of
// another type raise the rule's error with `source`; the caller's field is
// then untouched. Lines call it with their own source.
std::shared_ptr<yxListObjectRef> ResolveValidatedRef(const ValidatedRef& rule, std::string_view full_name,
                                                     const std::string& source);

// One kind of line element of a record.
struct TxnLineElement {
    std::string_view element;  // "InvoiceLineRet", "ExpenseLineRet"
    std::size_t line_set;      // position in the object's LineSets()
    bool is_group = false;
};

class TxnObjectBase : public yxBase, public yxDataExtOwner {
public:
    ~TxnObjectBase() override;
    TxnObjectBase(const TxnObjectBase&) = delete;
    TxnObjectBase& operator=(const TxnObjectBase&) = delete;

    const TxnDescriptor& Descriptor() const noexcept { return descriptor_; }

    const std::string& TxnId() const noexcept { return txn_id_; }
    OleDate TimeCreated() const noexcept { return time_created_; }
    OleDate TimeModified() const noexcept { return time_modified_; }
    const std::string& EditSequence() const noexcept { return edit_sequence_; }
    OleDate TxnDate() const noexcept { return txn_date_; }
    const std::string& RefNumber() const noexcept { return ref_number_; }
    bool RefNumberSet() const noexcept { return ref_number_set_; }
    const std::string& Memo() const noexcept { return memo_.Text(); }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    // The key kept for the collection; of a kind keyed by TxnId, the TxnId
    // while no key is kept.
    std::string CollectionKey() const;
    void SetCollectionKey(std::string key) { collection_key_.Edit() = std::move(key); }
    std::int32_t ObjectType() const override { return descriptor_.object_type; }
    // The qbXML kind the object's add and modify requests are named from:
    // the kind's, unless the object is one of several kinds QuickBooks keeps
    // apart (a bill payment by check or by card).
    virtual std::string_view CommitKind() const { return descriptor_.kind; }
    // The stored state; a class whose sub-records count overrides it.
    virtual ywEnumObjectState ObjectState() const { return state_; }
    // Made on its first read: a load of many transactions makes only the
    // lists asked for.
    std::shared_ptr<yxErrors> Errors();
    const std::shared_ptr<yxEventSink>& EventSink() const noexcept { return event_sink_; }

    // True when Errors is empty afterwards. A Clean object runs no checks
    // of its own and no line checks and keeps all its lines.
    bool Validate();

    // Stores the changed custom-field values of the transaction `txn_id`
    // after a commit; the class decides which sets and what it returns.
    // A class without custom fields saves nothing.
    virtual bool SaveDataExtensions(std::string_view /*txn_id*/) { return false; }

    // The FullName of the header reference whose row of the kind's field
    // table is named `element` ("PaymentMethodRef"); empty when the kind
    // declares no such reference. Readers that serve several kinds alike
    // (the funds waiting for deposit) read a source transaction so.
    virtual std::string HeaderReferenceName(std::string_view element) const = 0;

    // yxDataExtOwner: the values a "DataExtRet" record element is filed
    // under; none for a class without custom fields.
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return nullptr; }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return nullptr; }

    // The place of the lines among a field table's rows (LinesRow).
    static constexpr std::string_view kLinesPlace = "(lines)";

    // yxBase. A re-read: the record replaces the header and whatever else
    // it carries (TxnReRead).
    void FromDom(platform::XmlNode record) override { ReRead(record, {}); }
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLModify(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr& builder) override;

protected:
    explicit TxnObjectBase(const TxnDescriptor& descriptor, bool with_event_sink = true);

    // Reads a Ret record into a new object (a query's load, a fetch): it
    // ends Clean, with the record's lines.
    void ParseRet(platform::XmlNode record);
    // Reads a Ret record into an object QuickBooks holds (it is not New):
    // the record replaces what `asked` says (see the file comment). A New
    // object (the response to its add) is filled as a new one (ParseRet).
    // The object ends Clean.
    void ReRead(platform::XmlNode record, const TxnReRead& asked);
    // Reads only the lines and linked transactions of a Ret record (the
    // lines always, the links when asked for or carried); the header and
    // the state stay as they are.
    void ParseLines(platform::XmlNode record, const TxnReRead& asked);
    void WriteAddBody(xmlBldr& builder, bool mod_mode);
    void WriteModBody(xmlBldr& builder);
    void WriteRetBody(xmlBldr& builder);

    // Setter helpers for the classes.
    void SetTxnDateValue(OleDate date) { txn_date_ = date; }
    void SetRefNumberValue(std::string ref_number) {
        ref_number_ = std::move(ref_number);
        ref_number_set_ = true;
    }
    void SetMemoValue(std::string memo) { memo_ = SharedText(std::move(memo)); }
    // The RefNumber setter's mark: requests carry RefNumber from now on.
    void MarkRefNumberSet() noexcept { ref_number_set_ = true; }
    void SetObjectState(ywEnumObjectState state);
    // The kind's guard, called by every client setter before it stores: a
    // New object stays New; a stored one becomes Dirty or, for a flagged
    // field (Flagged guard) or any field (NewOnly guard with `flag`), is
    // refused with 0x800403EA.
    void MarkDirty(bool flag);
    // A setter's rule (the FieldGuard of its row), applied before a change:
    // Flagged is the kind's guard with the flag, MarksDirty the guard
    // without it, Free nothing; the other forms as for list objects.
    // `changed`: the new value differs from the one held.
    void GuardField(const FieldGuard& guard, bool changed = true);
    // Raises with the source "Quadrel:" and the class name.
    [[noreturn]] void RaiseObjectError(std::uint32_t number, std::string_view description) const;
    [[noreturn]] void RaiseObjectError(ErrorId id) const;

    // ResolveValidatedRef (below) with the source "Quadrel:" and the class
    // name.
    std::shared_ptr<yxListObjectRef> ResolveValidatedRef(const ValidatedRef& rule, std::string_view full_name) const;

    // The first read of a line collection calls it: an object parsed from
    // a record without lines reads itself again, with its lines, through
    // the master collection of its kind (see the file comment).
    void LoadLinesLate();
    bool LinesNotLoaded() const noexcept { return lines_not_loaded_; }

    // --- the declaration, supplied by TxnObject<T> --------------------------
    // One header field element named `name`: true when it was one of the
    // table's rows. `next` carries the walk over one record (FieldIndex).
    virtual bool ReadHeaderField(platform::XmlNode child, std::string_view name,
                                 std::size_t& next) = 0;
    // The first half of a re-read: the table's parsed rows the request
    // asked for emptied (ClearParsedFields).
    virtual void ClearHeaderFields(ReturnedElements returned) = 0;
    // The rows that take part in `body`, in table order; "RefNumber" only
    // when RefNumberSet is raised in requests. At the table's LinesRow the
    // lines are written (WriteLinesPlace); true when the table has one.
    virtual bool WriteHeaderFields(xmlBldr& builder, Body body) = 0;
    virtual std::span<const TxnLineElement> LineElements() const = 0;
    // False when the kind's requests have rows of `element` and the
    // session's edition writes none of them.
    virtual bool EditionWritesElement(std::string_view element) const = 0;
    // The edition check of a setter that stores by hand: a value of
    // `element` is refused (0x80040408) where the edition writes none of
    // its request rows.
    void CheckEditionOf(std::string_view element) const {
        if (!EditionWritesElement(element)) detail::RaiseNotInEdition(element);
    }
    // The linked transactions and the line collections into `body`.
    void WriteLinesPlace(xmlBldr& builder, Body body);

    // --- hooks of the classes ------------------------------------------------
    // The object's line collections, in the order Validate walks them and
    // the bodies write them (expense lines before item lines).
    virtual std::span<TxnLineSet* const> LineSets() { return {}; }
    // The linked transactions, when the class has them.
    virtual TxnLineSet* LinkedTxnLines() { return nullptr; }
    // A record element the table does not know (addresses, custom fields):
    // true when the class handled it.
    virtual bool ParseOther(platform::XmlNode) { return false; }
    // The end of a parse: what the record left out of the class's own
    // sub-records (an address it does not carry) is stored too from now on.
    virtual void AfterParse() {}
    // The class's own checks of every state that come before the others,
    // those while not Clean, and those of every state after the lines.
    virtual void ValidateFirst(yxErrors&) {}
    virtual void ValidateHeader(yxErrors&) {}
    virtual void ValidateAlways(yxErrors&) {}
    // A line's event through the relay (the owner's handler): by default an
    // amount change recalculates the totals and the other events go unheard.
    virtual void OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param);
    virtual void RecalculateTotals() {}
    // A commit of this object alone: what the re-parse of the response
    // would lose of its lines (the custom-field values of its item lines)
    // is set aside before the request and handed to the new lines after.
    virtual void SetAsideLineValues() {}
    virtual void RestoreLineValues() {}

    std::string txn_id_;
    OleDate time_created_;
    OleDate time_modified_;
    std::string edit_sequence_;
    OleDate txn_date_;
    std::string ref_number_;
    SharedText memo_;  // the same few memos on record after record
    UserDataValue user_data_;
    // The header members the record QuickBooks answered held a value for.
    HeldRows held_rows_;
    std::int32_t txn_number_ = 0;

    // The rows every transaction shares, for the field tables of the classes.
    template <class T>
    static constexpr Field<T> TxnIdRow() { return {"TxnID", &TxnObjectBase::txn_id_, kParse}; }
    template <class T>
    static constexpr Field<T> TimeCreatedRow() { return {"TimeCreated", &TxnObjectBase::time_created_, kParse}; }
    template <class T>
    static constexpr Field<T> TimeModifiedRow() { return {"TimeModified", &TxnObjectBase::time_modified_, kParse}; }
    template <class T>
    static constexpr Field<T> EditSequenceRow() { return {"EditSequence", &TxnObjectBase::edit_sequence_, kParse}; }
    // A transaction keeps a date: a stored one's is never cleared.
    template <class T>
    static constexpr Field<T> TxnDateRow(WriteWhen when = WriteWhen::Always, FieldGuard setter = {}) {
        return {.element = "TxnDate",
                .slot = &TxnObjectBase::txn_date_,
                .bodies = kRecord | kAdd | kMod,
                .when = when,
                .setter = setter,
                .clearing = Clearing::Refused};
    }
    template <class T>
    static constexpr Field<T> RefNumberRow(FieldGuard setter = {}) {
        return {.element = "RefNumber", .slot = &TxnObjectBase::ref_number_, .bodies = kRecord | kAdd | kMod,
                .setter = setter};
    }
    template <class T>
    static constexpr Field<T> MemoRow(FieldGuard setter = {}) {
        return {.element = "Memo", .slot = &TxnObjectBase::memo_, .bodies = kRecord | kAdd | kMod, .setter = setter};
    }
    // Where the linked transactions and the lines stand among the rows; a
    // table without it has them after its last row.
    template <class T>
    static constexpr Field<T> LinesRow();

private:
    friend class TxnObjectAccess;
    friend class yxEventSink;  // a line's event reaches OnLineEvent

    // The line checks and pruning of Validate.
    void ValidateLines();
    // A temporary TxnId (TxnDescriptor::temporary_ids), also the key when
    // none is kept.
    void SetTemporaryTxnId(std::string id);
    // The parse behind ParseRet and ReRead: `asked` is null for a new object.
    void ParseRecord(platform::XmlNode record, const TxnReRead* asked);
    // What a parse replaces of the lines and linked transactions: those
    // asked for at once, the others at their first element in the record.
    struct LineParse {
        bool lines_replaced;
        bool links_replaced;
    };
    LineParse BeginLineParse(bool lines, bool links);
    // Empties every line collection (LinesNotLoaded until a line is read),
    // and the linked transactions.
    void ClearLineSets();
    void ClearLinkedTxns();
    // One line or linked-transaction element named `name`: true when it
    // was one.
    bool ReadLineElement(platform::XmlNode child, std::string_view name, LineParse& parse);
    // The replaced line collections and links end Clean.
    void SetLinesCleanAfterParse(const LineParse& parse);

    ywEnumObjectState state_ = ywObjectStateNew;  // beside txn_number_: no gap between them
    const TxnDescriptor& descriptor_;
    Boxed<std::string> collection_key_;  // a loaded member keeps none
    Boxed<std::shared_ptr<yxErrors>> errors_;  // made on the first read of Errors
    std::shared_ptr<yxEventSink> event_sink_;  // names this object its owner
    bool ref_number_set_ = false;
    bool lines_not_loaded_ = false;
};

// The library's way to the internal procedures of a transaction object.
class TxnObjectAccess {
public:
    static void ParseRet(TxnObjectBase& o, platform::XmlNode record) { o.ParseRet(record); }
    static void ReRead(TxnObjectBase& o, platform::XmlNode record, const TxnReRead& asked) {
        o.ReRead(record, asked);
    }
    static void SetTemporaryTxnId(TxnObjectBase& o, std::string id) { o.SetTemporaryTxnId(std::move(id)); }
    // True once QuickBooks stored the transaction: it is no longer New and
    // holds a TxnId.
    static bool IsStored(const TxnObjectBase& o) { return o.state_ != ywObjectStateNew && !o.txn_id_.empty(); }
    static void ParseLines(TxnObjectBase& o, platform::XmlNode record, const TxnReRead& asked) {
        o.ParseLines(record, asked);
    }
    static void SetObjectState(TxnObjectBase& o, ywEnumObjectState state) { o.SetObjectState(state); }
    static bool LinesNotLoaded(const TxnObjectBase& o) { return o.lines_not_loaded_; }
    static void MarkLinesLoaded(TxnObjectBase& o) { o.lines_not_loaded_ = false; }
    static bool LinesDirty(TxnObjectBase& o);
    static void SetAsideLineValues(TxnObjectBase& o) { o.SetAsideLineValues(); }
    static void RestoreLineValues(TxnObjectBase& o) { o.RestoreLineValues(); }
};

// No value: the place of the lines among the rows.
template <class T>
inline constexpr FieldCodec<T> kLinesPlaceCodec{
    [](T&, platform::XmlNode) {},
    [](const T&, xmlBldr&, std::string_view, Body) {},
};

template <class T>
constexpr Field<T> TxnObjectBase::LinesRow() {
    return {kLinesPlace, &kLinesPlaceCodec<T>, kAdd | kMod | kRet};
}

// The typed template: T declares
//   static constexpr TxnDescriptor kDescriptor;
//   static std::span<const Field<T>> Fields();             the header, in qbXML order
//   static std::span<const TxnLineElement> LineKinds();    may be empty
// Base is TxnObjectBase or a class derived from it with the same
// constructor.
template <class T, class Base = TxnObjectBase>
class TxnObject : public Base {
protected:
    // The kind enters the table of record kinds (RecordKinds.h) once.
    explicit TxnObject(bool with_event_sink = true) : Base(T::kDescriptor, with_event_sink) {
        static_cast<void>(detail::RecordKindDeclaration<T, true>::declared);
    }

    // The element index of the kind's table, built once.
    static const FieldIndex& Index() {
        static const FieldIndex index(T::Fields());
        return index;
    }
    bool ReadHeaderField(platform::XmlNode child, std::string_view name, std::size_t& next) override {
        const std::ptrdiff_t row = Index().Find(name, next);
        if (row < 0) return false;
        const Field<T>& field = T::Fields()[static_cast<std::size_t>(row)];
        // A reference the record gives a value takes the one the load
        // shares for the same entry (ChangeRef and a re-read own it first).
        using RefSlot = std::shared_ptr<yxListObjectRef> T::*;
        T& object = static_cast<T&>(*this);
        const RefSlot* ref_slot = std::get_if<RefSlot>(&field.slot);
        const RareRefSlot<T>* rare_slot = std::get_if<RareRefSlot<T>>(&field.slot);
        if (ref_slot && field.ref_list != kRefMadeByOwner && !(object.*(*ref_slot))) {
            object.*(*ref_slot) = ReadSharedRef(field.ref_list, child);
        } else if (rare_slot && field.ref_list != kRefMadeByOwner && !rare_slot->Of(object)) {
            rare_slot->EditOf(object) = ReadSharedRef(field.ref_list, child);
        } else {
            ReadField(object, field, child);
        }
        this->held_rows_.Hold(Index().SlotOf(static_cast<std::size_t>(row)));
        return true;
    }
    void ClearHeaderFields(ReturnedElements returned) override {
        ClearParsedFields(static_cast<T&>(*this), T::Fields(), returned, &Index(), &this->held_rows_);
    }
    bool WriteHeaderFields(xmlBldr& builder, Body body) override {
        bool placed = false;
        const std::span<const Field<T>> fields = T::Fields();
        for (std::size_t row = 0; row < fields.size(); ++row) {
            const Field<T>& f = fields[row];
            if (f.element == TxnObjectBase::kLinesPlace) {
                this->WriteLinesPlace(builder, body);
                placed = true;
                continue;
            }
            if (body != kRet && f.element == "RefNumber" && !this->RefNumberSet()) continue;
            WriteField(static_cast<const T&>(*this), f, builder, body, this->held_rows_.Holds(Index().SlotOf(row)));
        }
        return placed;
    }
    std::span<const TxnLineElement> LineElements() const override { return T::LineKinds(); }

public:
    bool EditionWritesElement(std::string_view element) const override {
        bool requested = false;
        for (const Field<T>& f : T::Fields()) {
            if (f.element != element || !(f.bodies & (kAdd | kMod))) continue;
            if (EditionWrites(f.edition)) return true;
            requested = true;
        }
        return !requested;
    }
    std::string HeaderReferenceName(std::string_view element) const override {
        using RefSlot = std::shared_ptr<yxListObjectRef> T::*;
        const T& object = static_cast<const T&>(*this);
        for (const Field<T>& f : T::Fields()) {
            if (f.element != element) continue;
            const std::shared_ptr<yxListObjectRef>* ref = nullptr;
            if (const RefSlot* slot = std::get_if<RefSlot>(&f.slot)) ref = &(object.*(*slot));
            if (const RareRefSlot<T>* slot = std::get_if<RareRefSlot<T>>(&f.slot)) ref = &slot->Of(object);
            if (!ref) continue;
            return *ref ? (*ref)->FullName() : std::string();
        }
        return {};
    }

protected:
    // A property setter of a row: the member's edition and clearing checks
    // (CheckRowChange) and the rule of its row in T's field table run first
    // (a refusal stores nothing), then the value is stored.
    template <class V, class C, class A>
    void Change(V C::*member, A&& value) {
        V T::*slot = member;
        V& held = static_cast<T&>(*this).*slot;
        V next(std::forward<A>(value));
        const bool changed = !(held == next);
        CheckRowChange(T::Fields(), Index(), this->held_rows_, FieldSlot<T>(slot), changed,
                       detail::IsEmptyValue(next), GuardSource());
        this->GuardField(SetterGuardOf(T::Fields(), slot), changed);
        held = std::move(next);
    }
    // The source of the kind's setter refusals.
    static constexpr std::string_view GuardSource() noexcept {
        return T::kDescriptor.guard_source.empty() ? T::kDescriptor.class_name : T::kDescriptor.guard_source;
    }
    // A reference setter of a row: the rule, then the referenced FullName
    // (not looked up). A different name drops the ListID the reference
    // held, so the request names the new entry. A reference its row makes
    // on first use (Field::ref_list) is made for a name; none stays the
    // empty reference it reads as.
    template <class C>
    void ChangeRef(std::shared_ptr<yxListObjectRef> C::*member, std::string full_name) {
        std::shared_ptr<yxListObjectRef> T::*slot = member;
        std::shared_ptr<yxListObjectRef>& ref = static_cast<T&>(*this).*slot;
        ChangeRefIn(FieldSlot<T>(slot), ref, [&ref]() -> std::shared_ptr<yxListObjectRef>& { return ref; },
                    std::move(full_name));
    }
    // The same for a reference few objects carry: its box is made only for
    // a name to store.
    void ChangeRef(RareRefSlot<T> slot, std::string full_name) {
        T& object = static_cast<T&>(*this);
        ChangeRefIn(FieldSlot<T>(slot), slot.Of(object),
                    [&]() -> std::shared_ptr<yxListObjectRef>& { return slot.EditOf(object); }, std::move(full_name));
    }

private:
    // ChangeRef's rule and store: `held` the reference as it is, `edit` the
    // one to store into.
    template <class Edit>
    void ChangeRefIn(const FieldSlot<T>& slot, const std::shared_ptr<yxListObjectRef>& held, Edit edit,
                     std::string full_name) {
        const bool changed = ReferencedName(held) != full_name;
        CheckRowChange(T::Fields(), Index(), this->held_rows_, slot, changed, full_name.empty(), GuardSource());
        this->GuardField(SetterGuardOf(T::Fields(), slot), changed);
        if (!held) {
            if (full_name.empty()) return;
            edit() = yxListObjectRef::Make(RefListOf(T::Fields(), slot));
        }
        std::shared_ptr<yxListObjectRef>& ref = edit();
        OwnRef(ref);
        RenameRef(*ref, std::move(full_name));
    }
};

}  // namespace quadrel
