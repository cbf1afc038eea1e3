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
// add, modify and record bodies, all from the table; the object and
// collection templates (ListObject.h, ListCollection.h) and the commit protocol
// (ListCommit.h) do the rest. A list class hand-writes only what truly
// differs from the template, through the hooks those files offer.
//
// Values of a record are typed members of the list class; a Field row points
// at one through a pointer to member, so a table is a constexpr array. A
// record lists its elements in table order, so the parse finds each row by
// comparing the element with the rows after the last one found; an element
// out of that order costs one hash probe (the index is built once per class,
// on first use). Values are read from the document's text where it stands,
// without a copy of their own until they are stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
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
};

// How a commit response becomes errors (the forms of ProcessCommitResponse).
enum class CommitResponseForm : std::uint8_t {
    Base,                          // "QuickBooks error message: " cut; field "QuickBooks: "
    BaseRekeying,                  // as Base; a New member is filed again under its new key
    Unescaping,                    // message whole; field "QuickBooks response: "
    UnescapingRekeyingChangeList,  // as Unescaping, re-keyed, and the change list filled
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
    bool add_clears_errors = false;       // Add empties the collection's Errors first
    bool fetch_keeps_asked_name = false;  // GetByFullName names the fetched member as asked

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

// When a request body writes a value.
enum class WriteWhen : std::uint8_t {
    Always,    // an empty value gives an empty element
    NotEmpty,  // an empty value writes nothing
};

// How a flag reads in the library's own Ret record (requests always write
// "1" or "0").
enum class FlagText : std::uint8_t { OneZero, TrueFalse };

// How a date field is written into requests (the Ret record always writes
// the date alone, "yyyy-mm-dd" or "None").
enum class DateText : std::uint8_t { Date, DateTime };

// A value the plain slots cannot hold (an address aggregate): the row's
// own reader and writer. `write` gets the row's element and the body
// (kAdd, kMod or kRet) and writes nothing for a body it takes no part in.
template <class T>
struct FieldCodec {
    void (*read)(T& object, platform::XmlNode child);
    void (*write)(const T& object, xmlBldr& builder, std::string_view element, Body body);
};

// Where a field's value lives in an object of class T.
template <class T>
using FieldSlot = std::variant<std::string T::*,            // text
                               bool T::*,                   // flag
                               OleDate T::*,                // date and date-time
                               std::int16_t T::*,           // 16-bit number
                               double T::*,                 // decimal number (a rate, a quantity)
                               Amount T::*,                 // fixed-point amount
                               std::shared_ptr<yxListObjectRef> T::*,  // list reference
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
        std::size_t size = 16;
        while (size < fields.size() * 2) size *= 2;
        slots_.assign(size, kNoRow);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool first = (fields[i].bodies & kParse) && Find(fields[i].element) < 0;
            // Only the row a lookup by name gives is compared in order.
            elements_.push_back(first ? fields[i].element : std::string_view());
            if (first) Place(i);
        }
    }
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
};

// --- Value readers and writers shared by every field ----------------------------

// A qbXML flag: "true" or "false" in any letter case, or a number (0 is
// false). Raises the platform's type mismatch for anything else.
bool ReadQbFlag(std::string_view text);
// A 16-bit number from its decimal text ("" is 0); type mismatch or overflow
// otherwise.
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
              Amount min_version);
void WriteUserData(xmlBldr& builder, std::string_view tag, const UserDataValue& value);
void ReadRef(const std::shared_ptr<yxListObjectRef>& ref, platform::XmlNode node);
}  // namespace detail

// --- The generic parser and body writers ----------------------------------------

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
            value.assign(text);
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

// One plain slot's value into a body, as the row says.
template <class V, class T>
void WriteValue(const V& value, const Field<T>& f, xmlBldr& builder, Body body) {
    const bool request = body != kRet;
    const Amount min = request ? f.min_version : Amount{};
    const WriteWhen when = request ? f.when : WriteWhen::Always;
    if constexpr (std::is_same_v<V, std::string>) {
        WriteText(builder, f.element, value, when, min);
    } else if constexpr (std::is_same_v<V, bool>) {
        const bool words = !request && f.ret_flag == FlagText::TrueFalse;
        WriteText(builder, f.element, words ? (value ? "true" : "false") : FormatBoolFlag(value), when, min);
    } else if constexpr (std::is_same_v<V, OleDate>) {
        const bool with_time = request && f.date_text == DateText::DateTime;
        WriteText(builder, f.element, with_time ? FormatQbDateTime(value) : FormatQbDate(value), when, min);
    } else if constexpr (std::is_same_v<V, std::int16_t>) {
        WriteText(builder, f.element, std::to_string(value), when, min);
    } else if constexpr (std::is_same_v<V, double>) {
        // A rate of 0 is no rate: "not empty" leaves it out.
        if (when == WriteWhen::NotEmpty && value == 0.0) return;
        WriteText(builder, f.element, FormatQbDecimal6(value), WriteWhen::Always, min);
    } else if constexpr (std::is_same_v<V, Amount>) {
        WriteText(builder, f.element, FormatQbAmount(value), when, min);
    } else if constexpr (std::is_same_v<V, std::shared_ptr<yxListObjectRef>>) {
        WriteRef(builder, f.element, value, min);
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
            } else {
                detail::ReadValue(object.*member, child);
            }
        },
        row.slot);
}

// Fills `object` from a ...Ret record: each child element whose name is a
// parsed row of `fields` sets that member (the last occurrence wins); any
// other goes to the unknown-field hook with `context`. The object's state is
// left to the caller (ParseRet ends Clean).
template <class T>
void ParseFields(T& object, std::span<const Field<T>> fields, const FieldIndex& index,
                 platform::XmlNode record, std::string_view context) {
    std::size_t next = 0;
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        const std::ptrdiff_t row = index.Find(name, next);
        if (row < 0) {
            IgnoreUnknownElement(context, name);
            continue;
        }
        ReadField(object, fields[static_cast<std::size_t>(row)], child);
    }
}

// Writes one row into the aggregate the caller has opened, when it takes
// part in `body` (kAdd, kMod or kRet).
template <class T>
void WriteField(const T& object, const Field<T>& f, xmlBldr& builder, Body body) {
    if (!(f.bodies & body)) return;
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), const FieldCodec<T>*>) {
                member->write(object, builder, f.element, body);
            } else {
                detail::WriteValue(object.*member, f, builder, body);
            }
        },
        f.slot);
}

// Writes the rows of `fields` that take part in `body` (kAdd, kMod or kRet),
// in table order, into the aggregate the caller has opened.
template <class T>
void WriteFields(const T& object, std::span<const Field<T>> fields, xmlBldr& builder, Body body) {
    for (const Field<T>& f : fields) WriteField(object, f, builder, body);
}

}  // namespace quadrel
