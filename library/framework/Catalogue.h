// The enumeration catalogue: the library's vocabulary towards QuickBooks.
//
// Every numeric code of the interface enumerations that travels as text (an
// element value such as "ActiveOnly", the object name "Customer" that a
// request name is built from, a display text such as "Accounts Receivable")
// is looked up here, and every such text read back from a response becomes a
// code here. A value (yxEnumValue) has a code, a description and an optional
// element text; its key is the description without spaces. An enumeration
// (YXEnum) is an ordered, keyed list of values; the catalogue (Enumerations)
// the ordered list of the 56 enumerations of ywEnumerationType, position
// equal to code. The contents are the table EnumCatalogue.def.
//
// Three matchings are in use, each with its own index built as values are
// added, so every lookup is a hash lookup:
//   code to value        the first value in position order with that code;
//   text to code by key  spaces removed, letter case ignored, keys only;
//   element text         exact, case and spaces counting, first position.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/collections/KeyedCollection.h"

namespace quadrel {

// The 56 enumerations of the catalogue, by position.
enum ywEnumerationType : std::int32_t {
#define QUADREL_ENUMERATION(position, member, name) member = position,
#include "library/framework/EnumCatalogue.def"
};

// `text` with every blank (U+0020) removed; tabs, punctuation and letter case
// stay.
std::string StripSpaces(std::string_view text);

class YXEnum;

// One value of an enumeration. Only the library fills values; report
// descriptors (rptDescriptor) are values too.
class yxEnumValue {
public:
    virtual ~yxEnumValue() = default;

    const std::string& XMLTag() const noexcept { return xml_tag_; }
    std::int16_t Code() const noexcept { return code_; }
    const std::string& Description() const noexcept { return description_; }
    // The description without its spaces: the value's key.
    const std::string& CollectionKey() const noexcept { return key_; }
    // The value's text in qbXML: XMLTag when there is one, else the key.
    const std::string& ElementText() const noexcept { return xml_tag_.empty() ? key_ : xml_tag_; }

protected:
    yxEnumValue() = default;
    void SetCode(std::int16_t code) noexcept { code_ = code; }
    void SetDescription(std::string description) {
        description_ = std::move(description);
        key_ = StripSpaces(description_);
    }
    void SetXMLTag(std::string tag) { xml_tag_ = std::move(tag); }

private:
    friend class YXEnum;
    std::int16_t code_ = 0;
    std::string description_;
    std::string key_;
    std::string xml_tag_;
};

using EnumValuePtr = std::shared_ptr<yxEnumValue>;

// One enumeration: values in the order they were added (positions 1..Count,
// never changing), each filed under its key, unique without regard to case.
// One value may have the empty key.
class YXEnum {
public:
    // Adds a new value at the end; a key already held raises the
    // collection's duplicate-key error and adds nothing.
    EnumValuePtr Add(std::int16_t code, std::string description, std::string xml_tag = {});
    // Files an existing value (a report descriptor) at the end, same rule.
    void AddObject(EnumValuePtr value);

    // By 1-based position; raises the collection's error out of range.
    const EnumValuePtr& Item(long position) const { return values_.Item(position); }
    // By key, spaces removed and case ignored ("2" is a key, not a position);
    // raises the collection's error for an unknown key.
    const EnumValuePtr& Item(std::string_view key) const;

    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const noexcept { return FindKey(key) != nullptr; }

    // The first value with `code`; raises 0x800403EB "Unknown Code" (source
    // "Quadrel: TypeCodes") when there is none.
    const EnumValuePtr& ItemByCode(std::int16_t code) const;

    // Lookups that may miss: null / nothing instead of an error.
    const yxEnumValue* FindCode(std::int32_t code) const noexcept;
    const yxEnumValue* FindKey(std::string_view key) const noexcept;
    std::optional<long> PositionOfElementText(std::string_view element_text) const noexcept;

    long Count() const noexcept { return values_.Count(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    // Removes the spaces from a text key.
    static std::string NormalizeKey(std::string_view key) { return StripSpaces(key); }

private:
    void File(EnumValuePtr value);

    platform::KeyedCollection<EnumValuePtr> values_;
    std::optional<long> empty_key_position_;
    std::unordered_map<std::int16_t, long> by_code_;
    std::unordered_map<std::string, long> by_element_text_;
};

using EnumPtr = std::shared_ptr<YXEnum>;

// The catalogue: enumerations filed under their registered names, reached
// by position (the ywEnumerationType code).
class Enumerations {
public:
    // Files `enumeration` at the end under `key`; a key already held raises
    // the collection's duplicate-key error.
    void AddObject(EnumPtr enumeration, std::string_view key) { items_.Add(std::move(enumeration), key); }
    // The enumeration at `position`; raises the collection's error out of
    // range.
    const EnumPtr& Item(long position) const { return items_.Item(position); }
    const EnumPtr* Find(long position) const noexcept {
        return position >= 1 && position <= Count() ? &items_.Item(position) : nullptr;
    }
    // The registered name of the enumeration at `position`.
    const std::string& NameAt(long position) const { return items_.KeyAt(position); }
    long Count() const noexcept { return items_.Count(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    platform::KeyedCollection<EnumPtr> items_;
};

// --- The catalogue's contents as a table ----------------------------------

enum class CatalogueRowKind : std::uint8_t { Enumeration, Detached, Value };

struct CatalogueRow {
    CatalogueRowKind kind;
    std::int16_t code;              // position of an enumeration, code of a value
    std::string_view text;          // registered name or description
    std::string_view element_text;  // a value's XMLTag; an enumeration's member name
};

inline constexpr CatalogueRow kEnumCatalogue[] = {
#define QUADREL_ENUMERATION(position, member, name) {CatalogueRowKind::Enumeration, position, name, #member},
#define QUADREL_DETACHED(member, name) {CatalogueRowKind::Detached, 0, name, #member},
#define QUADREL_VALUE(code, description) {CatalogueRowKind::Value, code, description, {}},
#define QUADREL_TAGGED_VALUE(code, description, tag) {CatalogueRowKind::Value, code, description, tag},
#include "library/framework/EnumCatalogue.def"
};

inline constexpr int kCatalogueEnumerationCount = 56;

// --- Conversions through the thread's catalogue ---------------------------
// Every failure (an enumeration outside the catalogue, a code outside 16
// bits, an unknown code or text, an empty enumeration) ends as 0x800403EF
// "An invalid enumeration value was supplied." (code to text) or 0x800403F0
// "An invalid enumeration string was supplied." (text to code), source
// "Quadrel".

// The element text of the value with `code`.
std::string EnumCodeToXmlTag(std::int32_t code, ywEnumerationType enumeration);
// The description of the value with `code`.
std::string EnumCodeToDescription(std::int32_t code, ywEnumerationType enumeration);
// The code of the value whose key is `text` with its spaces removed, case
// ignored.
std::int32_t EnumStringToCode(std::string_view text, ywEnumerationType enumeration);
// The 1-based position of the first value whose element text is `text`
// exactly (for the report types this is the report code).
std::int32_t EnumXmlTagToCode(std::string_view text, ywEnumerationType enumeration);

}  // namespace quadrel
