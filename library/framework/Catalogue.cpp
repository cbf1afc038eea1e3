// The enumeration catalogue's classes and its four conversions.
#include "library/framework/Catalogue.h"

#include <limits>

#include "library/framework/Errors.h"
#include "library/framework/Startup.h"

namespace quadrel {

// Values enter an enumeration through one filing step, which puts them into the keyed collection
// and records their position under code and element text. Lookups then go from key, code or
// element text to a value or its position; some raise on a miss, others return null or nothing.
// The conversions at the end fetch an enumeration from the catalogue, use only the lookups that do
// not raise, and turn a miss of any sort into one library error for each direction.
std::string StripSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// --- YXEnum ---------------------------------------------------------------

EnumValuePtr YXEnum::Add(std::int16_t code, std::string description, std::string xml_tag) {
    // Plain new, since the constructor is protected and open to this class as a friend;
    // std::make_shared could not call it.
    EnumValuePtr value(new yxEnumValue());
    value->SetCode(code);
    value->SetDescription(std::move(description));
    value->SetXMLTag(std::move(xml_tag));
    // File reads key, code and element text once to build the indexes, so the setters run first; a
    // later change to the value would not be indexed again.
    File(value);
    return value;
}

void YXEnum::AddObject(EnumValuePtr value) { File(std::move(value)); }

void YXEnum::File(EnumValuePtr value) {
    const std::string& key = value->CollectionKey();
    const long position = Count() + 1;
    if (key.empty()) {
        if (empty_key_position_) {
            throw Error(platform_errors::kDuplicateKey, "Collection",
                        "This key is already associated with an element of this collection");
        }
        // The value goes in without a key and its position is remembered, which lets Item and
        // FindKey answer for an empty or all-blank text.
        values_.Add(value);
        empty_key_position_ = position;
    } else {
        values_.Add(value, key);  // raises on a duplicate, before any index changes
    }
    // emplace leaves an existing entry alone, so of two values with one code, at positions 4 and
    // 9, the index keeps 4.
    by_code_.emplace(value->Code(), position);
    by_element_text_.emplace(value->ElementText(), position);
}

const EnumValuePtr& YXEnum::Item(std::string_view key) const {
    const std::string normal = NormalizeKey(key);
    if (normal.empty()) {
        if (!empty_key_position_) {
            throw Error(platform_errors::kInvalidProcedureCall, "Collection", "Invalid procedure call or argument");
        }
        return values_.Item(*empty_key_position_);
    }
    return values_.Item(std::string_view(normal));
}

const yxEnumValue* YXEnum::FindKey(std::string_view key) const noexcept {
    const std::string normal = NormalizeKey(key);
    if (normal.empty()) return empty_key_position_ ? values_.Item(*empty_key_position_).get() : nullptr;
    const EnumValuePtr* found = values_.Find(normal, std::nothrow);
    return found ? found->get() : nullptr;
}

const EnumValuePtr& YXEnum::ItemByCode(std::int16_t code) const {
    auto it = by_code_.find(code);
    if (it == by_code_.end()) RaiseLibraryError("TypeCodes", "Unknown Code");
    return values_.Item(it->second);
}

const yxEnumValue* YXEnum::FindCode(std::int32_t code) const noexcept {
    // Checked before the cast below: 70000 would otherwise wrap to 4464 and could find an
    // unrelated value.
    if (code < std::numeric_limits<std::int16_t>::min() || code > std::numeric_limits<std::int16_t>::max()) {
        return nullptr;
    }
    auto it = by_code_.find(static_cast<std::int16_t>(code));
    return it == by_code_.end() ? nullptr : values_.Item(it->second).get();
}

std::optional<long> YXEnum::PositionOfElementText(std::string_view element_text) const noexcept {
    auto it = by_element_text_.find(std::string(element_text));
    if (it == by_element_text_.end()) return std::nullopt;
    return it->second;
}

// --- Conversions ----------------------------------------------------------

namespace {

const YXEnum* FindEnumeration(ywEnumerationType enumeration) {
    const EnumPtr* found = Catalogue().Find(enumeration);
    return found ? found->get() : nullptr;
}

const yxEnumValue& ValueOfCode(std::int32_t code, ywEnumerationType enumeration) {
    const YXEnum* e = FindEnumeration(enumeration);
    const yxEnumValue* v = e ? e->FindCode(code) : nullptr;
    if (!v) Raise(ErrorId::InvalidEnumValue);
    return *v;
}

}  // namespace

std::string EnumCodeToXmlTag(std::int32_t code, ywEnumerationType enumeration) {
    return ValueOfCode(code, enumeration).ElementText();
}

std::string EnumCodeToDescription(std::int32_t code, ywEnumerationType enumeration) {
    return ValueOfCode(code, enumeration).Description();
}

std::int32_t EnumStringToCode(std::string_view text, ywEnumerationType enumeration) {
    const YXEnum* e = FindEnumeration(enumeration);
    const yxEnumValue* v = e ? e->FindKey(text) : nullptr;
    if (!v) Raise(ErrorId::InvalidEnumString);
    return v->Code();
}

std::int32_t EnumXmlTagToCode(std::string_view text, ywEnumerationType enumeration) {
    const YXEnum* e = FindEnumeration(enumeration);
    const auto position = e ? e->PositionOfElementText(text) : std::nullopt;
    if (!position) Raise(ErrorId::InvalidEnumString);
    // The position, not the value's code: where code 14 stands at position 13, its element text
    // gives 13.
    return static_cast<std::int32_t>(*position);
}

}  // namespace quadrel
