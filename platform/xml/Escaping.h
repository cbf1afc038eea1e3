// Text in markup, both ways: the one table of the references a character is
// written as where markup cannot hold it as it stands, the sets of
// characters each writer of the tree replaces by them, and the reading of
// references back into characters.
//
// The writers replace different sets by the same references: QuickBooks'
// answers (and the sandbox host's) escape "&", "<", ">" and CR in a text,
// the request builder also the quotes and "@"; every writer of an attribute
// value escapes its quotation mark and the TAB and LF a reader would take
// for blanks there. Each names its set here, or beside its own code where
// the set is its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The reference `c` is written as: "&amp;", "&lt;", "&gt;", "&quot;" and
// "&apos;" for the five XML names, "&#13;", "&#9;", "&#10;" for CR, TAB and
// LF (raw, a reader's line-end handling turns CR LF into LF, and an
// attribute value's TAB and LF into blanks), "&#64;" for "@"; empty for
// every other character.
constexpr std::string_view ReferenceFor(char c) noexcept {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '\r': return "&#13;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '@': return "&#64;";
        default: return {};
    }
}

// The bytes a writer replaces: characters that ReferenceFor names, and
// where asked every byte of a character beyond ASCII (which such a writer
// writes as its own reference).
class EscapeSet {
public:
    constexpr explicit EscapeSet(std::string_view characters, bool beyond_ascii = false) {
        for (const char c : characters) marks_[static_cast<unsigned char>(c)] = true;
        for (std::size_t b = 0x80; beyond_ascii && b < marks_.size(); ++b) marks_[b] = true;
    }
    constexpr bool Has(char c) const noexcept { return marks_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> marks_{};
};

// A text as QuickBooks writes one: "&", "<", ">" and CR.
inline constexpr EscapeSet kTextEscapes{"&<>\r"};
// An attribute value in double quotes: "&", "<", ">", the quotation mark,
// CR, TAB and LF.
inline constexpr EscapeSet kAttributeEscapes{"&<>\"\r\t\n"};

// Appends `text` with each character of `set` replaced by its reference
// (`set` holding ASCII characters only).
void AppendEscaped(std::string& out, std::string_view text, const EscapeSet& set);

// The character of one of XML's five named entities ("amp", "lt", "gt",
// "quot", "apos"); nothing for any other name.
constexpr std::optional<char> NamedEntity(std::string_view name) noexcept {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return std::nullopt;
}

// Appends the text the reference named `name` stands for (what stands
// between its "&" and ";": "amp", "#60", "#x3C"); false, with nothing
// appended, where XML defines no such reference: a name not of the five, a
// number written otherwise ("#X3C", "#+60", "#"), or the number of no
// character XML can carry (NUL, a surrogate, past U+10FFFF). Any other
// character is taken: .NET writes a control character of a text as its
// reference.
bool AppendReferenced(std::string& out, std::string_view name);

// `text` with every reference XML defines replaced by its character; an
// "&" that begins none (no ";", an unknown name) is kept as it stands.
std::string Unescaped(std::string_view text);

}  // namespace platform
