// The value readers and writers behind the field tables of the list classes.
#include "library/engine/ListEngine.h"

#include <charconv>
#include <cstdio>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace quadrel {

// A stored number comes out in the shortest form that reads back to the same double, whatever the
// locale: 0.5 gives "0.5". An unset value or a held object gives "".
std::string UserDataValue::Text() const {
    if (!value_) return {};
    if (const auto* text = std::get_if<std::string>(value_.get())) return *text;
    if (const auto* number = std::get_if<double>(value_.get())) {
        // The shortest form of a double takes at most 24 characters, so 32 leave room.
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    return {};
}

// The caller shares ownership of the object; a text, a number or no value gives null.
std::shared_ptr<void> UserDataValue::Object() const {
    if (!value_) return nullptr;
    if (const auto* object = std::get_if<std::shared_ptr<void>>(value_.get())) return *object;
    return nullptr;
}

std::size_t TextLength(std::string_view text) noexcept {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts each
        // code point once: C3 A9 is one character.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool ReadQbFlag(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (platform::EqualsNoCase(text, "true")) return true;
    if (platform::EqualsNoCase(text, "false")) return false;
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing characters are refused as well, so "1x" raises. Empty text raises too, whereas
    // ReadQbInt16 takes it as 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    return number != 0;
}

std::int16_t ReadQbInt16(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (text.empty()) return 0;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the general failure, or a number too long even for a long would be reported as
    // a type mismatch.
    if (ec == std::errc::result_out_of_range) throw Overflow(text);
    if (ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    // The wider long lets 40000 parse first and then be refused as an overflow.
    if (value < INT16_MIN || value > INT16_MAX) throw Overflow(text);
    return static_cast<std::int16_t>(value);
}

void IgnoreUnknownField(std::string_view, std::string_view) {}

// From qbXML 6.0 every edition speaks the US edition's qbXML, less what
// the editions' table says one lacks (Editions.h, which fits each body): a
// row of the US edition, or of every edition but Canada's own qbXML, is
// written for each edition there, a row of Canada's own qbXML for none.
bool EditionWrites(EditionGate edition) noexcept {
    const SessionState& s = Session();
    // Canada has no flag of its own here: it is the non-US session that is neither UK nor AU.
    const bool canada = s.IsNonUS && !s.IsUK && !s.IsAU;
    if (s.SessionVersion >= Amount::FromWhole(6)) {
        switch (edition) {
            case EditionGate::Any:
            case EditionGate::US:
            case EditionGate::NotCanada: return true;
            case EditionGate::NonUS: return s.IsNonUS;
            case EditionGate::Canada: return false;
        }
    }
    switch (edition) {
        case EditionGate::Any: return true;
        case EditionGate::US: return !s.IsNonUS;
        case EditionGate::NonUS: return s.IsNonUS;
        case EditionGate::Canada: return canada;
        case EditionGate::NotCanada: return !canada;
    }
    return true;
}

namespace detail {

void WriteText(xmlBldr& builder, std::string_view tag, std::string_view value, WriteWhen when, Amount min_version) {
    // WriteValue has already turned NotEmptyInAdd into NotEmpty or Always for the body, and has
    // dropped numbers that Positive excludes, so one test is enough.
    if (when == WriteWhen::NotEmpty && value.empty()) return;
    builder.CreateElement(tag, value, min_version);
}

void WriteRef(xmlBldr& builder, std::string_view tag, const std::shared_ptr<yxListObjectRef>& ref,
              Amount min_version, RefForm form, Body body) {
    if (!ref) return;
    if (form != RefForm::ListID) {
        // Forcing applies to the modify body alone; in an add body a ForcedInMod row is written
        // like a FullName one.
        WriteListRef(*ref, builder, tag, form == RefForm::ForcedInMod && body == kMod, min_version);
        return;
    }
    // ListRefAccess::WriteRef takes no version, so the row's minimum is checked here.
    if (builder.GateVersion() < min_version) return;
    std::string element(tag);
    ListRefAccess::WriteRef(*ref, builder, element);
}

bool GatedBelow(const xmlBldr& builder, Amount below_version) noexcept {
    // The limit is exclusive: with 6, a request at version 5 carries the element and one at 6 does
    // not.
    return below_version == Amount{} || builder.GateVersion() < below_version;
}

bool IsEmptyRef(const yxListObjectRef& ref) noexcept { return ref.FullName().empty() && ref.ListID().empty(); }

void WriteCleared(xmlBldr& builder, std::string_view tag, bool reference, Amount min_version) {
    // Checked before anything is opened, so a version too low leaves no empty aggregate behind.
    if (builder.GateVersion() < min_version) return;
    if (!reference) {
        builder.CreateElement(tag, "");
        return;
    }
    builder.OpenAggregateOnly(tag);
    builder.CreateElement("FullName", "");
    builder.EndAggregate(tag);
}

void RaiseClearingRefused(std::string_view element, std::string_view source) {
    Raise(ErrorId::ClearingRefused, std::string(source), ErrorText(ErrorId::ClearingRefused, element));
}

void RaiseNotInEdition(std::string_view element) {
    // With no source passed in, the error's own table entry supplies it.
    Raise(ErrorId::NotInEdition, std::string(ErrorDetails(ErrorId::NotInEdition).where),
          ErrorText(ErrorId::NotInEdition, element));
}

void WriteUserData(xmlBldr& builder, std::string_view tag, const UserDataValue& value) {
    // Without this test a value holding no text would still produce an empty element.
    if (value.HasText()) builder.CreateElement(tag, value.Text());
}

void ReadRef(std::shared_ptr<yxListObjectRef>& ref, platform::XmlNode node, std::int32_t list_type) {
    // A reference its owner should have made stays null, and the element is then skipped.
    if (!ref && list_type != kRefMadeByOwner) ref = yxListObjectRef::Make(list_type);
    // Must come before the write: filling a shared reference in place would change the other
    // objects holding it.
    OwnRef(ref);
    if (ref) ListRefAccess::FromRefNode(*ref, node);
}

// Empties the reference but keeps the pointer set, because ReadRef cannot make a new one for a
// kRefMadeByOwner row and would lose the next value.
void ClearRef(std::shared_ptr<yxListObjectRef>& ref) {
    OwnRef(ref);
    if (ref) ListRefAccess::Clear(*ref);
}

}  // namespace detail
}  // namespace quadrel
