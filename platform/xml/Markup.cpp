// The tag reader: where tags end, their names and attributes.
#include "platform/xml/Markup.h"

#include "platform/text/Blank.h"

namespace platform {

std::size_t TagEnd(std::string_view text, std::size_t at) noexcept {
    // Holds the quote character now open, or 0 outside a value. Only the same character closes it:
    // in <A b="it's>"> the apostrophe and the first '>' are passed, and the result is 12.
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view TagName(std::string_view text, std::size_t at) noexcept {
    std::size_t begin = at + 1;  // at most the text's size: `at` is a '<' of it
    // For "</Rs>" at 0, begin moves to 2 and end stops at 4, giving "Rs".
    if (begin < text.size() && text[begin] == '/') ++begin;
    std::size_t end = begin;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '/' && text[end] != '>') ++end;
    return text.substr(begin, end - begin);
}

// The names and values are views into `text`, which must outlive them. Since `end` is the only
// bound on the reads below, it must not be TagEnd's npos.
std::vector<Attribute> AttributesOf(std::string_view text, std::size_t at, std::size_t end) {
    std::vector<Attribute> attributes;
    // This sum suits start tags only, as TagName leaves an end tag's '/' out of the size.
    std::size_t i = at + 1 + TagName(text, at).size();
    for (;;) {
        while (i < end && IsBlank(text[i])) ++i;
        // A '/' met here stands outside quotes; one inside a value is passed by the quote loop
        // below.
        if (i >= end || text[i] == '/') return attributes;
        const std::size_t nameAt = i;
        while (i < end && text[i] != '=' && !IsBlank(text[i])) ++i;
        const std::string_view name = text.substr(nameAt, i - nameAt);
        while (i < end && IsBlank(text[i])) ++i;
        // A name without '=' ends the list but keeps what came before: <A b="1" c> gives b alone.
        if (i >= end || text[i] != '=') return attributes;
        ++i;
        while (i < end && IsBlank(text[i])) ++i;
        if (i >= end || (text[i] != '"' && text[i] != '\'')) return attributes;
        const char quote = text[i++];
        const std::size_t valueAt = i;
        while (i < end && text[i] != quote) ++i;
        if (i >= end) return attributes;  // the value's quote does not close within the tag
        attributes.push_back({name, text.substr(valueAt, i - valueAt)});
        ++i;
    }
}

std::optional<std::string_view> AttributeValue(const std::vector<Attribute>& attributes, std::string_view name) {
    for (const Attribute& attribute : attributes) {
        // With duplicates the first wins. An attribute written as "" gives an empty view, which
        // differs from nullopt.
        if (attribute.name == name) return attribute.value;
    }
    return std::nullopt;
}

}  // namespace platform
