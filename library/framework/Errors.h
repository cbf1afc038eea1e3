// Error lists and the raise helpers every class calls.
//
// The library reports a failure in one of two ways. Misuse, unsupported
// qbXML versions and transport failures are raised at once (quadrel::Error).
// Validation and commit failures are recorded instead, as entries of the
// error list (yxErrors) of the object or collection concerned, and the
// caller reads them once the operation has returned. The numbers and texts
// come from the error table (ErrorTable.h).
//
// The raise helpers below are the version, personal-data and edition guards
// of the library; they read the calling thread's session record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/ErrorTable.h"
#include "library/framework/ObjectState.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel {

class yxErrors;
class yxError;

namespace detail {
// A free-standing entry made with the internal setters, for the one caller
// that files entries by key (yxErrors::AddObject).
std::shared_ptr<yxError> NewErrorEntry(std::string key, std::uint32_t number,
                                       std::string field, std::string description);
}  // namespace detail

// One entry of an error list. Only the library makes entries; an entry never
// changes once made.
class yxError {
public:
    const std::string& Key() const noexcept { return key_; }
    std::uint32_t Number() const noexcept { return number_; }
    std::int32_t SignedNumber() const noexcept { return static_cast<std::int32_t>(number_); }
    const std::string& Field() const noexcept { return field_; }
    const std::string& Description() const noexcept { return description_; }
    const std::string& CollectionKey() const noexcept { return key_; }
    // What a failed lookup did not find (the parent, account or entity a
    // not-found entry is about); empty for every other entry.
    const std::string& Detail() const noexcept { return detail_; }

private:
    friend class yxErrors;
    friend std::shared_ptr<yxError> detail::NewErrorEntry(std::string, std::uint32_t,
                                                          std::string, std::string);
    yxError() = default;
    void SetKey(std::string key) { key_ = std::move(key); }
    void SetNumber(std::uint32_t number) noexcept { number_ = number; }
    void SetField(std::string field) { field_ = std::move(field); }
    void SetDescription(std::string description) { description_ = std::move(description); }
    void SetDetail(std::string detail) { detail_ = std::move(detail); }

    std::string key_;
    std::uint32_t number_ = 0;
    std::string field_;
    std::string description_;
    std::string detail_;
};

// The error list of an object or collection: entries in the order they were
// added (positions 1..Count), some filed under a key (unique without regard
// to case). Owners hand the list out shared, so Clear empties it for every
// holder.
class yxErrors {
public:
    using Entry = std::shared_ptr<yxError>;

    void Clear() noexcept { entries_.Clear(); }

    // Appends a new entry without a key; never refuses.
    Entry Add(std::uint32_t number, std::string field, std::string description);
    // Appends the table's number and text, with the table's field unless one
    // is given.
    Entry Add(ErrorId id);
    Entry Add(ErrorId id, std::string field);
    // Appends the table's number and text under `field`, with `missing`,
    // what a lookup did not find, as the entry's Detail. The text stays the
    // table's own ("Invalid parent specified"), which callers compare.
    Entry AddNotFound(ErrorId id, std::string field, std::string_view missing);

    // Appends `entry` under its key; a key already held raises the
    // collection's duplicate-key error and adds nothing. Returns the new Count.
    long AddObject(Entry entry);

    const Entry& Item(long position) const { return entries_.Item(position); }
    const Entry& Item(std::string_view key) const { return entries_.Item(key); }
    long Count() const noexcept { return entries_.Count(); }

    void Remove(long position) { entries_.Remove(position); }
    void Remove(std::string_view key) { entries_.Remove(key); }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    platform::KeyedCollection<Entry> entries_;
};

// Raises 0x800403EB with the source "Quadrel: " + context and `text`.
[[noreturn]] void RaiseLibraryError(std::string_view context, std::string_view text);

// Raises 0x800403ED while the session's qbXML version is below `min_version`.
void RequireQbxmlVersion(std::int16_t min_version);

// Raises 0x800403ED from `source` for an option a caller set that
// QuickBooks' `request` ("SalesOrderQueryRq") has no place for at the
// session's qbXML version, naming both; the request is not sent.
[[noreturn]] void RaiseOptionNotTaken(std::string source, std::string_view option, std::string_view request);

// The guard of settable item properties: a Clean object becomes Dirty when
// the session's version reaches `min_version`; below it the change is
// refused (and the state kept); a Dirty object is only checked; a New one
// passes untouched.
void CheckModVersion(std::int16_t min_version, ywEnumObjectState& state);

// Raises 0x800403EE from qbXML 2.0 on while the company's preferences have
// not allowed personal data.
void RequirePersonalDataAccess();

// With `non_us_only` set, raises 0x80040408 on a US edition.
void RequireNonUS(bool non_us_only);

}  // namespace quadrel
