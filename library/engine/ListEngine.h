// The declarations every list class is made of, and the code that reads them.
//
// A QuickBooks list of the library (ship methods, classes, customers,
// accounts, ...) is an object class and a collection class that repeat one
// shape. Each list states that shape once, as data:
//
//   - a ListDescriptor: the list's names (the qbXML kind that request and
//     record elements are built from, the class name that errors carry, the
//     registry key, the mirror's table), its codes (object type, list type),
//     flat or hierarchical, the name rule of Validate, and the variants it
//     takes of the commit protocol;
//   - a field table: one Field row per qbXML element of the list's record,
//     in record order, naming the member that holds the value, which bodies
//     write it (add, modify, the library's own Ret record) and how.
//
// The generic code below parses a ...Ret record into an object, writes its
// add, modify and record bodies, all from the table (a record read into an
// object QuickBooks holds first empties the rows it reads, so that it
// replaces the earlier record instead of merging with it); the object and
// collection templates (ListObject.h, ListCollection.h) and the commit protocol
// (ListCommit.h) do the rest. A list class hand-writes only what truly
// differs from the template, through the hooks those files offer.
//
// No value a caller sets is lost between the setter and QuickBooks: a parse
// marks the members the record held a value for (HeldRows), so that a
// modify sends the clearing of one a caller emptied; the setters' checks
// (CheckRowChange) refuse a value no request of the session's edition has a
// place for, and the clearing of one qbXML cannot clear.
//
// Values of a record are typed members of the list class; a Field row points
// at one through a pointer to member, so a table is a constexpr array. A
// record lists its elements in table order, so the parse finds each row by
// comparing the element with the rows after the last one found; an element
// out of that order costs one hash probe (the index is built once per class,
// on first use). Values are read from the document's text where it stands,
// without a copy of their own until they are stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/engine/ListEngineTypes.h"
#include "library/engine/MarkDirty.h"
#include "library/framework/Amount.h"
#include "library/framework/Boxed.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/Convert.h"
#include "library/framework/ErrorTable.h"
#include "library/framework/OleDate.h"
#include "library/framework/SharedText.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// --- The list descriptor -----------------------------------------------------

// A list without parents (ship methods) or a tree (classes), whose members
// carry a parent reference, a level and children, and whose FullName is the
// parent's FullName, ":" and the own name.
enum class ListShape : std::uint8_t { Flat, Hierarchical };

// Which request a member's state asks for in a commit.
enum class CommitFamily : std::uint8_t {
    AddOnly,         // New: add; Dirty: refused; Clean: nothing
    AddAndModify,    // New: add; Dirty: modify; Clean: nothing
    WithSubRecords,  // as AddAndModify, and Clean with a Dirty sub-record: modify
    ReadOnly,        // New and Dirty: refused; Clean: nothing (a commit only validates)
};

// The queries of a list collection, as bits: which of them a query option
// of the collection applies to.
enum QueryKind : std::uint16_t {
    kStatusQuery = 1,       // GetAll, GetActive
    kNameRangeQuery = 2,    // GetByNameRange
    kNameMatchQuery = 4,    // GetByNameMatch
    kDateSpanQuery = 8,     // GetByDateSpan
    kFullNameLookup = 16,   // GetByFullName
    kListIDLookup = 32,     // GetByListID
    kFullNamesQuery = 64,   // GetByFullNames
    kListIDsQuery = 128,    // GetByListIDs
};
inline constexpr std::uint16_t kAllQueries = 255;

// How a list collection writes its queries. The defaults are the template's:
// the status query and the single lookups each in a request of their own
// with requestID "1", no owner ids, no balance filter, no field list.
struct QueryProfile {
    // false: the status query is written in the collection's request frame
    // (no requestID), MaxReturned first when it is above 0.
    bool status_with_request_id = true;
    // false: the single lookups are written in the request frame too.
    bool lookups_with_request_id = true;
    // false: the lookup by full name alone is written in the request frame,
    // while the lookup by ListID keeps a request of its own.
    bool full_name_lookup_with_request_id = true;
    // The date-span query asks for ActiveStatus "All" before the dates.
    bool date_span_all = false;
    // The date-span query writes the balance filter only for an operator
    // above 0 (the others for any operator but 0).
    bool date_span_positive_operator = false;
    // The queries that carry the owner ids of the custom fields while
    // IncludeDataExtensions is on, and the object type they name (0: the
    // list's own).
    std::uint16_t owner_ids = 0;
    std::int32_t owner_type = 0;
    // The queries that take a TotalBalanceFilter, and those that write the
    // collection's field list (IncludeRetElement).
    std::uint16_t balance_filter = 0;
    std::uint16_t field_list = 0;
    // false: the list's queries take no MaxReturned (QuickBooks refuses the
    // element there), whatever the caller passes.
    bool max_returned = true;
};

// How a commit response becomes errors (the forms of ProcessCommitResponse).
enum class CommitResponseForm : std::uint8_t {
    Base,                          // "QuickBooks error message: " cut; field "QuickBooks: "
    BaseRekeying,                  // as Base; a New member is filed again under its new key
    Unescaping,                    // message whole; field "QuickBooks response: "
    UnescapingRekeyingChangeList,  // as Unescaping, re-keyed, and the change list filled
    UnescapingItemList,            // as Unescaping; status 3180 is the item list's name in use
    Transaction,                   // message whole; field "QuickBooks: "
};

// What the internal setters that a collection's Add uses do first.
enum class SetterRule : std::uint8_t {
    Direct,        // store the value
    GuardNewOnly,  // MarkDirty(NewOnly True): refuse on an object that is not New
};

struct ListDescriptor {
    // The qbXML object name: the key of the object type in the catalogue.
    // Requests and records are named from it ("ShipMethod" gives
    // ShipMethodQueryRq, ShipMethodAdd, ShipMethodRet); also ListDelType.
    std::string_view kind;
    // The name the collection's raised errors carry as their source, and
    // the field of its "not a member" entry ("ShipMethod", "CustomerMsg").
    std::string_view class_name;
    // The context of the library errors the collection raises (the source
    // "Quadrel: " followed by it) for a member state without a request.
    std::string_view collection_context;
    // The context of the object's own library errors and of the unknown-
    // field hook ("ShipMethod", "CustomerMessage"); also the source of the
    // object's "Field cannot be modified".
    std::string_view object_context;
    // The table the database mirror fills from this list's query responses.
    std::string_view mirror_table;
    // The key under which the company root files the master collection.
    std::string_view registry_key;

    std::int32_t object_type;  // ywEnumListObjectType
    std::int32_t list_type;    // ywEnumListType
    ListShape shape;

    // Validate: the longest name accepted and the entry beyond it.
    std::size_t name_limit;
    ErrorId name_too_long;

    SetterRule setters;
    // The texts the modify body raises with (through the framework
    // interfaces of the object: yxBase.XMLModify, yxListObject.XMLModify).
    std::string_view modify_refusal;
    std::string_view list_object_modify_refusal;

    CommitFamily commit_family;
    CommitResponseForm response_form;

    // Departures of single lists, as switches.
    bool add_clears_errors = false;  // Add empties the collection's Errors first
    // The modify body reached through the list-object interface writes
    // nothing and answers 0 (instead of the refusal or the body).
    bool list_object_modify_writes_nothing = false;

    QueryProfile queries{};
    // The error a keyed add raises for a key already held (the store's own
    // duplicate-key error when none).
    std::optional<ErrorId> duplicate_member{};
    // A list query answered with 3260 (insufficient permissions) keeps the
    // part QuickBooks returned and records why.
    bool keeps_partial_result = false;
    // After a commit the members QuickBooks holds save their custom-field
    // values (from qbXML 2.0).
    bool saves_custom_fields = false;

    bool IsHierarchical() const noexcept { return shape == ListShape::Hierarchical; }
    // The query request element: the kind followed by "QueryRq".
    std::string QueryRequest() const { return std::string(kind) + "QueryRq"; }
};

// --- Field rows ----------------------------------------------------------------

// The bodies a field takes part in; a row names any mix.
enum Body : std::uint8_t {
    kParse = 1,  // read from a ...Ret record
    kAdd = 2,    // written into the add aggregate
    kMod = 4,    // written into the modify aggregate
    kRet = 8,    // written into the library's own ...Ret record
};
inline constexpr std::uint8_t kRecord = kParse | kRet;

// When a request body writes a value. A number, an amount or a date is
// empty when it is 0.
enum class WriteWhen : std::uint8_t {
    Always,         // an empty value gives an empty element
    NotEmpty,       // an empty value writes nothing (but see Clearing)
    NotEmptyInAdd,  // the add body leaves an empty value out; the modify
                    // body writes it, which clears the field in QuickBooks
    Positive,       // a number of 0 or less writes nothing (day counts, percentages)
};

// What becomes of a value a caller cleared (an empty text, no date, a number
// of 0, a reference naming nothing) on a record QuickBooks answered with a
// value for it, where the row's modify body would leave the empty value out
// (WriteWhen::NotEmpty and Positive, references by FullName or ListID).
enum class Clearing : std::uint8_t {
    // The modify body writes the element empty (a reference with an empty
    // FullName), which clears the field in QuickBooks.
    Sent,
    // qbXML has no empty form of the element (a float, a transaction's
    // date): the member's setter refuses to clear the value QuickBooks
    // holds, naming the element, and stores nothing.
    Refused,
};

// The list of a reference row whose object makes the reference itself
// (Field::ref_list).
inline constexpr std::int32_t kRefMadeByOwner = -1;

// How a list reference is written into the request bodies.
enum class RefForm : std::uint8_t {
    FullName,     // the FullName when set, else the ListID, else nothing
    ListID,       // the ListID when set, else the FullName, else nothing
    ForcedInMod,  // as FullName; the modify body writes an empty reference
                  // as an empty FullName, which clears it in QuickBooks
};

// The setter rules of the name records: from a qbXML version, at any
// version, only while the object is New, on a different value.
inline constexpr FieldGuard kChangeAnyVersion = FieldGuard::FromVersion(0);
inline constexpr FieldGuard kChangeFrom1 = FieldGuard::FromVersion(1);
inline constexpr FieldGuard kChangeFrom2 = FieldGuard::FromVersion(2);
inline constexpr FieldGuard kChangeFrom3 = FieldGuard::FromVersion(3);
inline constexpr FieldGuard kChangeFrom4 = FieldGuard::FromVersion(4);
inline constexpr FieldGuard kChangeAddOnly = FieldGuard::FromVersion(999);
inline constexpr FieldGuard kChangeWhenDifferent = FieldGuard::WhenDifferent();

// How a flag is written: "1" or "0", or the words "true" or "false". A row
// names the form of the library's own Ret record and that of requests.
enum class FlagText : std::uint8_t { OneZero, TrueFalse };

// How a date field is written into requests (the Ret record always writes
// the date alone, "yyyy-mm-dd" or "None").
enum class DateText : std::uint8_t { Date, DateTime };

// How a number is written: a decimal number as 0.000000 and an amount as
// money (0.00), or either in the price mask 0000000.00000 (prices, costs,
// quantities, rates), which keeps every digit the value holds.
enum class NumberForm : std::uint8_t { Plain, Fixed5 };

// The editions a row is written for (US, or the Canadian, British and
// Australian ones; Canada alone, or every edition but Canada's own qbXML);
// a parse reads the element in every edition.
enum class EditionGate : std::uint8_t { Any, US, NonUS, Canada, NotCanada };

// A value the plain slots cannot hold (an address aggregate): the row's
// own reader and writer. `write` gets the row's element and the body
// (kAdd, kMod or kRet) and writes nothing for a body it takes no part in.
// `clear` empties what `read` fills, for a re-read whose record lacks the
// element (ClearParsedFields); a codec that reads nothing has none.
template <class T>
struct FieldCodec {
    void (*read)(T& object, platform::XmlNode child);
    void (*write)(const T& object, xmlBldr& builder, std::string_view element, Body body);
    void (*clear)(T& object) = nullptr;
};

// References that few objects of a class carry (a sales form's template,
// sales rep, ship method, ...), kept together out of the object until one
// of them is given: a load of thousands of records that carry none pays one
// pointer each for them all. A row's slot names the box and the place in it.
inline constexpr std::size_t kRareRefCount = 8;
using RareRefs = std::array<std::shared_ptr<yxListObjectRef>, kRareRefCount>;
template <class T>
struct RareRefSlot {
    Boxed<RareRefs> T::*box;
    std::uint8_t place;

    // The reference held there; none reads as null.
    const std::shared_ptr<yxListObjectRef>& Of(const T& object) const noexcept { return (object.*box).Get()[place]; }
    // The reference to change, the box made when there is none.
    std::shared_ptr<yxListObjectRef>& EditOf(T& object) const { return (object.*box).Edit()[place]; }
    friend constexpr bool operator==(const RareRefSlot&, const RareRefSlot&) = default;
};

// Where a field's value lives in an object of class T.
template <class T>
using FieldSlot = std::variant<std::string T::*,            // text
                               SharedText T::*,             // text that repeats across records (a memo)
                               bool T::*,                   // flag
                               OleDate T::*,                // date and date-time
                               std::int16_t T::*,           // 16-bit number
                               double T::*,                 // decimal number (a rate, a quantity)
                               Amount T::*,                 // fixed-point amount
                               std::shared_ptr<yxListObjectRef> T::*,  // list reference
                               RareRefSlot<T>,              // list reference few objects carry
                               UserDataValue T::*,          // the caller's value
                               const FieldCodec<T>*>;       // read and written by the row's codec

template <class T>
struct Field {
    std::string_view element;  // the element name, compared exactly
    FieldSlot<T> slot;
    std::uint8_t bodies;       // Body flags
    WriteWhen when = WriteWhen::Always;  // add and modify bodies
    FlagText ret_flag = FlagText::OneZero;
    DateText date_text = DateText::Date;
    Amount min_version{};      // requests: written from this qbXML version on
    FlagText request_flag = FlagText::OneZero;  // a flag's form in add and modify bodies
    NumberForm number_form = NumberForm::Plain;
    // Requests: written only when this answers true for the object and the
    // body (a version of one body, a value the row depends on).
    bool (*condition)(const T&, Body) = nullptr;
    RefForm ref_form = RefForm::FullName;
    FlagText add_flag = FlagText::OneZero;   // "true"/"false" in the add body only
    EditionGate edition = EditionGate::Any;  // every body the row writes
    // The setter's rule. A member may stand in several rows (a value the
    // record keeps in one place and requests write in another); one of
    // them carries the rule, the others none (SetterGuardOf).
    FieldGuard setter{};
    // Requests: written only below this qbXML version (0: no limit), for an
    // element later versions dropped.
    Amount below_version{};
    // A reference row of an object that makes its reference only when the
    // record or a setter gives it a value: the list the reference points
    // into (ywEnumListType). kRefMadeByOwner: the object makes it itself.
    std::int32_t ref_list = kRefMadeByOwner;
    // A value cleared on a stored record (see Clearing).
    Clearing clearing = Clearing::Sent;
};

// A row read from records only whose text takes a reader of its own (a
// percentage with its "%", a number rounded to a whole): `Read` turns the
// element's text into the value of `Member`. No body writes it.
template <class T, auto Member, auto Read>
inline constexpr FieldCodec<T> kReadOnlyCodec{
    [](T& object, platform::XmlNode child) { object.*Member = Read(child.Text()); },
    [](const T&, xmlBldr&, std::string_view, Body) {},
    [](T& object) { object.*Member = {}; },
};

// The setter rule of the member in `slot`: the rule of the first row of that
// member that carries one, whichever of its rows comes first in the record;
// Free when none does.
template <class T>
FieldGuard SetterGuardOf(std::span<const Field<T>> fields, const FieldSlot<T>& slot) {
    for (const Field<T>& f : fields) {
        if (!f.setter.IsFree() && f.slot == slot) return f.setter;
    }
    return {};
}
template <class T, class V>
FieldGuard SetterGuardOf(std::span<const Field<T>> fields, V T::*member) {
    return SetterGuardOf(fields, FieldSlot<T>(member));
}

// The list of the reference in `member`: that of the first of its rows
// that names one; kRefMadeByOwner when none does.
template <class T>
std::int32_t RefListOf(std::span<const Field<T>> fields, const FieldSlot<T>& slot) {
    for (const Field<T>& f : fields) {
        if (f.ref_list != kRefMadeByOwner && f.slot == slot) return f.ref_list;
    }
    return kRefMadeByOwner;
}
template <class T>
std::int32_t RefListOf(std::span<const Field<T>> fields, std::shared_ptr<yxListObjectRef> T::*member) {
    return RefListOf(fields, FieldSlot<T>(member));
}

// A row's setter rule and the rule its member's setter applies. They differ
// when an earlier row of the same member carries another rule: the row's
// own is then never applied.
struct SetterRuleOfRow {
    std::string_view element;
    FieldGuard carried;
    FieldGuard applied;
};

// Every row of `fields` that carries a setter rule, with the rule its
// member's setter applies.
template <class T>
std::vector<SetterRuleOfRow> SetterRulesOf(std::span<const Field<T>> fields) {
    std::vector<SetterRuleOfRow> rules;
    for (const Field<T>& f : fields) {
        if (!f.setter.IsFree()) rules.push_back({f.element, f.setter, SetterGuardOf(fields, f.slot)});
    }
    return rules;
}

// True when the session's edition is one `edition` is written for.
bool EditionWrites(EditionGate edition) noexcept;

// The members of an object that the record QuickBooks answered with held a
// value for, each named by the first row of its field table that holds the
// member (FieldIndex::SlotOf). A parse marks what it reads, a re-read
// first lets go of what it empties; a modify body then knows which empty
// values a caller cleared (Clearing), and a setter which clearing it must
// refuse. A new object holds nothing.
class HeldRows {
public:
    // The longest field table whose rows are all told apart.
    static constexpr std::size_t kCapacity = 128;

    void Hold(std::size_t row) noexcept {
        if (row < kCapacity) bits_[row / 64] |= Bit(row);
    }
    void Release(std::size_t row) noexcept {
        if (row < kCapacity) bits_[row / 64] &= ~Bit(row);
    }
    void ReleaseAll() noexcept { bits_[0] = bits_[1] = 0; }
    bool Holds(std::size_t row) const noexcept { return row < kCapacity && (bits_[row / 64] & Bit(row)) != 0; }

private:
    static constexpr std::uint64_t Bit(std::size_t row) noexcept { return std::uint64_t{1} << (row % 64); }
    std::uint64_t bits_[2] = {};
};

// The element index of a field table: element name to row (the first
// parsed row of that name). A record lists its elements in table order, so
// a walk over one record compares each element with the rows after the one
// found last; an element out of that order, or not in the table at all
// (every line element of a transaction), is looked up in an open-addressed
// table of the names.
class FieldIndex {
public:
    template <class T>
    explicit FieldIndex(std::span<const Field<T>> fields) {
        elements_.reserve(fields.size());
        member_rows_.reserve(fields.size());
        std::size_t size = 16;
        while (size < fields.size() * 2) size *= 2;
        slots_.assign(size, kNoRow);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool first = (fields[i].bodies & kParse) && Find(fields[i].element) < 0;
            // Only the row a lookup by name gives is compared in order.
            elements_.push_back(first ? fields[i].element : std::string_view());
            if (first) Place(i);
            std::size_t member_row = 0;
            while (!(fields[member_row].slot == fields[i].slot)) ++member_row;
            member_rows_.push_back(static_cast<std::uint16_t>(member_row));
        }
    }
    // The first row of the table that holds the member of row `row` (the
    // name of that member in HeldRows).
    std::size_t SlotOf(std::size_t row) const noexcept { return member_rows_[row]; }
    // The row of `element`, or -1.
    std::ptrdiff_t Find(std::string_view element) const noexcept {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = HashText(element) & mask;; i = (i + 1) & mask) {
            const std::uint32_t row = slots_[i];
            if (row == kNoRow) return -1;
            if (elements_[row] == element) return row;
        }
    }
    // The same, for a walk over one record: the rows from `next` on are
    // compared first, and `next` moves behind the row found.
    std::ptrdiff_t Find(std::string_view element, std::size_t& next) const noexcept {
        if (element.empty()) return -1;
        for (std::size_t i = next; i < elements_.size(); ++i) {
            if (elements_[i] == element) {
                next = i + 1;
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        const std::ptrdiff_t row = Find(element);
        if (row >= 0) next = static_cast<std::size_t>(row) + 1;
        return row;
    }

private:
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    void Place(std::size_t row) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = HashText(elements_[row]) & mask;
        while (slots_[i] != kNoRow) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(row);
    }

    std::vector<std::string_view> elements_;  // by row; empty for rows not found by name
    std::vector<std::uint32_t> slots_;        // rows by the hash of their element, at most half full
    std::vector<std::uint16_t> member_rows_;  // by row: the first row of its member
};

// --- Value readers and writers shared by every field ----------------------------

// A qbXML flag: "true" or "false" in any letter case, or a number (0 is
// false), XML white space around it passed over. Raises the platform's type
// mismatch for anything else.
bool ReadQbFlag(std::string_view text);
// A 16-bit number from its decimal text ("" is 0, white space around it
// passed over); type mismatch or overflow otherwise.
std::int16_t ReadQbInt16(std::string_view text);

// The length of a text in characters (UTF-8 code points), as the name
// rules of Validate count it.
std::size_t TextLength(std::string_view text) noexcept;

// The unknown-field hook of every parser: elements of newer qbXML versions
// are passed over.
void IgnoreUnknownField(std::string_view context, std::string_view message);
// The hook for the element named `element`, whose message would be
// "Unknown Field: " and the name: the hook passes every element over, so
// the parsers of records, which meet such elements in every record, make
// no message.
inline void IgnoreUnknownElement(std::string_view /*context*/, std::string_view /*element*/) noexcept {}

namespace detail {
// Writers used by the generic body writer (ListEngine.cpp).
void WriteText(xmlBldr& builder, std::string_view tag, std::string_view value, WriteWhen when,
               Amount min_version);
void WriteRef(xmlBldr& builder, std::string_view tag, const std::shared_ptr<yxListObjectRef>& ref,
              Amount min_version, RefForm form = RefForm::FullName, Body body = kAdd);
void WriteUserData(xmlBldr& builder, std::string_view tag, const UserDataValue& value);
// Reads the ...Ref element into the reference; one not made yet is made
// first, of `list_type`, unless the row's object makes its own
// (kRefMadeByOwner). One a load shares is replaced by a copy first.
void ReadRef(std::shared_ptr<yxListObjectRef>& ref, platform::XmlNode node,
             std::int32_t list_type = kRefMadeByOwner);
// Empties both texts of the reference (its list type stays); one a load
// shares is replaced by an emptied copy.
void ClearRef(std::shared_ptr<yxListObjectRef>& ref);
// True when the builder's requests are written below `below_version` (any
// version when it is 0).
bool GatedBelow(const xmlBldr& builder, Amount below_version) noexcept;
// True when the reference names nothing (neither a FullName nor a ListID).
bool IsEmptyRef(const yxListObjectRef& ref) noexcept;
// The setters' refusals (CheckRowChange).
[[noreturn]] void RaiseClearingRefused(std::string_view element, std::string_view source);
[[noreturn]] void RaiseNotInEdition(std::string_view element);
}  // namespace detail

// --- The generic parser and body writers ----------------------------------------

// A text a record keeps, read into `value`: a text too long to be held in
// place gets room for itself alone, not the doubled room a growing string
// takes (the TxnIDs of a large company are a byte or two longer than a
// string holds in place).
inline void AssignKeptText(std::string& value, std::string_view text) {
    if (text.size() > value.capacity()) {
        value = std::string(text);
    } else {
        value.assign(text);
    }
}

namespace detail {
// One plain slot's value from a record element.
template <class V>
void ReadValue(V& value, platform::XmlNode child) {
    if constexpr (std::is_same_v<V, std::shared_ptr<yxListObjectRef>>) {
        ReadRef(value, child);
    } else {
        std::string buffer;
        const std::string_view text = child.TextView(buffer);
        if constexpr (std::is_same_v<V, std::string>) {
            AssignKeptText(value, text);
        } else if constexpr (std::is_same_v<V, SharedText>) {
            value = InternText(text);
        } else if constexpr (std::is_same_v<V, bool>) {
            value = ReadQbFlag(text);
        } else if constexpr (std::is_same_v<V, OleDate>) {
            value = ParseQbDateTime(text);
        } else if constexpr (std::is_same_v<V, std::int16_t>) {
            value = ReadQbInt16(text);
        } else if constexpr (std::is_same_v<V, double>) {
            value = ParseQbNumber(text);
        } else if constexpr (std::is_same_v<V, Amount>) {
            value = ParseQbAmount(text);
        } else {
            value = UserDataValue(std::string(text));
        }
    }
}

// True when `value` is one the row's modify body leaves out, or writes
// as no date ("None"): a value a caller cleared, when the record held one.
template <class V, class T>
bool LeftOutOfModify(const V& value, const Field<T>& f) noexcept {
    if constexpr (std::is_same_v<V, std::string>) {
        return f.when == WriteWhen::NotEmpty && value.empty();
    } else if constexpr (std::is_same_v<V, SharedText>) {
        return f.when == WriteWhen::NotEmpty && value.IsEmpty();
    } else if constexpr (std::is_same_v<V, OleDate>) {
        return value.IsNone();
    } else if constexpr (std::is_same_v<V, std::int16_t> || std::is_same_v<V, double>) {
        return (f.when == WriteWhen::NotEmpty && value == 0) || (f.when == WriteWhen::Positive && !(value > 0));
    } else if constexpr (std::is_same_v<V, Amount>) {
        return (f.when == WriteWhen::NotEmpty && value.IsZero()) ||
               (f.when == WriteWhen::Positive && value <= Amount{});
    } else if constexpr (std::is_same_v<V, std::shared_ptr<yxListObjectRef>>) {
        return f.ref_form != RefForm::ForcedInMod && value && IsEmptyRef(*value);
    } else {
        return false;
    }
}

// True when a setter's new value is empty: no text, no date, a number of 0,
// a reference naming nothing. A flag is never empty.
template <class V>
bool IsEmptyValue(const V& value) noexcept {
    if constexpr (std::is_same_v<V, std::string>) {
        return value.empty();
    } else if constexpr (std::is_same_v<V, SharedText>) {
        return value.IsEmpty();
    } else if constexpr (std::is_same_v<V, OleDate>) {
        return value.IsNone();
    } else if constexpr (std::is_same_v<V, std::int16_t> || std::is_same_v<V, double>) {
        return value == 0;
    } else if constexpr (std::is_same_v<V, Amount>) {
        return value.IsZero();
    } else {
        return false;
    }
}

// The element of a value cleared in a modify: empty, or for a reference an
// empty FullName, either of which clears the field in QuickBooks.
void WriteCleared(xmlBldr& builder, std::string_view tag, bool reference, Amount min_version);

// One plain slot's value into a body, as the row says. `held`: the record
// QuickBooks answered held a value for the member, so that a modify sends
// the clearing of it (Clearing::Sent).
template <class V, class T>
void WriteValue(const V& value, const Field<T>& f, xmlBldr& builder, Body body, bool held = false) {
    if (body == kMod && held && f.clearing == Clearing::Sent && LeftOutOfModify(value, f)) {
        WriteCleared(builder, f.element, std::is_same_v<V, std::shared_ptr<yxListObjectRef>>, f.min_version);
        return;
    }
    const bool request = body != kRet;
    const Amount min = request ? f.min_version : Amount{};
    WriteWhen when = request ? f.when : WriteWhen::Always;
    if (when == WriteWhen::NotEmptyInAdd) when = body == kAdd ? WriteWhen::NotEmpty : WriteWhen::Always;
    if constexpr (std::is_same_v<V, std::string>) {
        WriteText(builder, f.element, value, when, min);
    } else if constexpr (std::is_same_v<V, SharedText>) {
        WriteText(builder, f.element, value.Text(), when, min);
    } else if constexpr (std::is_same_v<V, bool>) {
        const bool add_words = body == kAdd && f.add_flag == FlagText::TrueFalse;
        const bool words = add_words || (request ? f.request_flag : f.ret_flag) == FlagText::TrueFalse;
        WriteText(builder, f.element, words ? (value ? "true" : "false") : FormatBoolFlag(value), when, min);
    } else if constexpr (std::is_same_v<V, OleDate>) {
        // No date is no element where an empty value writes nothing.
        if (when == WriteWhen::NotEmpty && value.IsNone()) return;
        const bool with_time = request && f.date_text == DateText::DateTime;
        WriteText(builder, f.element, with_time ? FormatQbDateTime(value) : FormatQbDate(value), when, min);
    } else if constexpr (std::is_same_v<V, std::int16_t>) {
        if (when == WriteWhen::NotEmpty && value == 0) return;
        if (when == WriteWhen::Positive && value <= 0) return;
        WriteText(builder, f.element, std::to_string(value), WriteWhen::Always, min);
    } else if constexpr (std::is_same_v<V, double>) {
        // A rate of 0 is no rate: "not empty" leaves it out.
        if (when == WriteWhen::NotEmpty && value == 0.0) return;
        if (when == WriteWhen::Positive && !(value > 0.0)) return;
        const std::string text = f.number_form == NumberForm::Fixed5 ? FormatQbFixed5(value) : FormatQbDecimal6(value);
        WriteText(builder, f.element, text, WriteWhen::Always, min);
    } else if constexpr (std::is_same_v<V, Amount>) {
        if (when == WriteWhen::NotEmpty && value.IsZero()) return;
        if (when == WriteWhen::Positive && value <= Amount{}) return;
        const std::string text =
            f.number_form == NumberForm::Fixed5 ? FormatQbFixed5(value.ToDouble()) : FormatQbAmount(value);
        WriteText(builder, f.element, text, WriteWhen::Always, min);
    } else if constexpr (std::is_same_v<V, std::shared_ptr<yxListObjectRef>>) {
        WriteRef(builder, f.element, value, min, f.ref_form, body);
    } else {
        if (!request) WriteUserData(builder, f.element, value);
    }
}
}  // namespace detail

// Sets the member of `row` from one record element.
template <class T>
void ReadField(T& object, const Field<T>& row, platform::XmlNode child) {
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), const FieldCodec<T>*>) {
                member->read(object, child);
            } else if constexpr (std::is_same_v<decltype(member), std::shared_ptr<yxListObjectRef> T::*>) {
                detail::ReadRef(object.*member, child, row.ref_list);
            } else if constexpr (std::is_same_v<decltype(member), RareRefSlot<T>>) {
                detail::ReadRef(member.EditOf(object), child, row.ref_list);
            } else {
                detail::ReadValue(object.*member, child);
            }
        },
        row.slot);
}

// Fills `object` from a ...Ret record: each child element whose name is a
// parsed row of `fields` sets that member (the last occurrence wins); any
// other goes to the unknown-field hook with `context`. The object's state is
// left to the caller (ParseRet ends Clean). `held`, for an object's own
// table: the members read are marked held.
template <class T>
void ParseFields(T& object, std::span<const Field<T>> fields, const FieldIndex& index,
                 platform::XmlNode record, std::string_view context, HeldRows* held = nullptr) {
    std::size_t next = 0;
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        const std::ptrdiff_t row = index.Find(name, next);
        if (row < 0) {
            IgnoreUnknownElement(context, name);
            continue;
        }
        ReadField(object, fields[static_cast<std::size_t>(row)], child);
        if (held) held->Hold(index.SlotOf(static_cast<std::size_t>(row)));
    }
}

// The elements a request named for its records (IncludeRetElement), for a
// re-read of a record narrowed so; empty: the whole record was asked for.
using ReturnedElements = std::span<const std::string_view>;

// True when a request that named `returned` asked for `element`.
inline bool WasReturned(ReturnedElements returned, std::string_view element) noexcept {
    if (returned.empty()) return true;
    for (std::string_view e : returned) {
        if (e == element) return true;
    }
    return false;
}

namespace detail {
template <class V>
void ClearValue(V& value) {
    // UserData is the caller's value: no record of QuickBooks holds it.
    if constexpr (std::is_same_v<V, std::shared_ptr<yxListObjectRef>>) {
        ClearRef(value);
    } else if constexpr (!std::is_same_v<V, UserDataValue>) {
        value = V{};
    }
}
}  // namespace detail

// The first half of a re-read: a record parsed into an object that already
// holds values (the re-parse after a modify, a reload, FromDom) replaces
// what the record holds, so every parsed row of `fields` that the request
// asked for (`returned`) is emptied before the record's elements are read:
// a value the new record lacks (a memo QuickBooks no longer holds) does not
// survive from the earlier one. The caller's UserData stays. A new object
// holds nothing to empty and skips this. `held`, for an object's own table
// with its index: the members emptied are no longer marked held.
template <class T>
void ClearParsedFields(T& object, std::span<const Field<T>> fields, ReturnedElements returned = {},
                       const FieldIndex* index = nullptr, HeldRows* held = nullptr) {
    for (std::size_t row = 0; row < fields.size(); ++row) {
        const Field<T>& f = fields[row];
        if (!(f.bodies & kParse) || !WasReturned(returned, f.element)) continue;
        if (held) held->Release(index->SlotOf(row));
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), const FieldCodec<T>*>) {
                    if (member->clear) member->clear(object);
                } else if constexpr (std::is_same_v<decltype(member), RareRefSlot<T>>) {
                    // None held: nothing to empty, and no box to make.
                    if (member.Of(object)) detail::ClearValue(member.EditOf(object));
                } else {
                    detail::ClearValue(object.*member);
                }
            },
            f.slot);
    }
}

// Writes one row into the aggregate the caller has opened, when it takes
// part in `body` (kAdd, kMod or kRet). `held`: the record QuickBooks
// answered held a value for the row's member (HeldRows).
template <class T>
void WriteField(const T& object, const Field<T>& f, xmlBldr& builder, Body body, bool held = false) {
    if (!(f.bodies & body) || !EditionWrites(f.edition)) return;
    if (body != kRet && f.condition && !f.condition(object, body)) return;
    if (body != kRet && !detail::GatedBelow(builder, f.below_version)) return;
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), const FieldCodec<T>*>) {
                member->write(object, builder, f.element, body);
            } else if constexpr (std::is_same_v<decltype(member), RareRefSlot<T>>) {
                detail::WriteValue(member.Of(object), f, builder, body, held);
            } else {
                detail::WriteValue(object.*member, f, builder, body, held);
            }
        },
        f.slot);
}

// Writes the rows of `fields` that take part in `body` (kAdd, kMod or kRet),
// in table order, into the aggregate the caller has opened. An object's own
// table comes with its index and what its record held, so that a modify
// sends the values a caller cleared.
template <class T>
void WriteFields(const T& object, std::span<const Field<T>> fields, xmlBldr& builder, Body body,
                 const FieldIndex* index = nullptr, const HeldRows* held = nullptr) {
    for (std::size_t row = 0; row < fields.size(); ++row) {
        WriteField(object, fields[row], builder, body, held && held->Holds(index->SlotOf(row)));
    }
}

// The first row of `fields` that holds `slot` (its name in HeldRows);
// fields.size() when none does.
template <class T>
std::size_t FirstRowOf(std::span<const Field<T>> fields, const FieldSlot<T>& slot) noexcept {
    std::size_t row = 0;
    while (row < fields.size() && !(fields[row].slot == slot)) ++row;
    return row;
}

// --- The setters' checks ------------------------------------------------------------

// The refusals every row setter makes before its rule (the templates'
// Change and ChangeRef): a member whose requests the session's edition
// writes none of takes no value there (0x80040408, naming the element);
// a member whose record held a value is not cleared where a row of it
// refuses the clearing (0x800403EA, naming the element). `changed`: the
// value differs from the one held; `clears`: the new value is empty.
template <class T>
void CheckRowChange(std::span<const Field<T>> fields, const FieldIndex& index, const HeldRows& held,
                    const FieldSlot<T>& slot, bool changed, bool clears, std::string_view source) {
    if (!changed) return;
    const Field<T>* request = nullptr;
    bool written = false;
    for (std::size_t row = 0; row < fields.size(); ++row) {
        const Field<T>& f = fields[row];
        if (!(f.slot == slot)) continue;
        if (clears && f.clearing == Clearing::Refused && held.Holds(index.SlotOf(row))) {
            detail::RaiseClearingRefused(f.element, source);
        }
        if (!(f.bodies & (kAdd | kMod))) continue;
        if (!request) request = &f;
        written = written || EditionWrites(f.edition);
    }
    if (request && !written) detail::RaiseNotInEdition(request->element);
}

}  // namespace quadrel
