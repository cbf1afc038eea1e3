// Writing texts with references, and reading references back.
#include "platform/xml/Escaping.h"

#include "platform/text/Cp1252.h"  // AppendUtf8

namespace platform {

void AppendEscaped(std::string& out, std::string_view text, const EscapeSet& set) {
    // `plain` is where the text not yet copied begins, so a run without escapes is appended in one
    // piece: "a<b" goes out as "a", "&lt;", "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!set.Has(text[i])) continue;
        out.append(text, plain, i - plain);
        out.append(ReferenceFor(text[i]));
        plain = i + 1;
    }
    out.append(text, plain);
}

bool AppendReferenced(std::string& out, std::string_view name) {
    if (const std::optional<char> named = NamedEntity(name)) {
        out += *named;
        return true;
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    unsigned long code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        // Checked at each digit, not after the loop, so that a long number cannot overflow `code`
        // and wrap round to a valid character.
        if (code > 0x10FFFF) return false;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    AppendUtf8(out, static_cast<char32_t>(code));
    return true;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t plain = 0;
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const std::size_t end = text.find(';', at);
        // With no ";" after this "&" there is none for a later one either; the rest is copied as
        // it stands below.
        if (end == std::string_view::npos) break;
        out.append(text, plain, at - plain);
        if (AppendReferenced(out, text.substr(at + 1, end - at - 1))) {
            plain = end + 1;
            // The search goes on after the ";", and what was written is not read again: "&amp;lt;"
            // becomes "&lt;", not "<".
            at = end;
        } else {
            // The text before this "&" is already in `out`; the "&" itself goes out with the next
            // run. The search resumes just after it, so in "a & b &lt;" the second "&" is still
            // found.
            plain = at;
        }
    }
    out.append(text, plain);
    return out;
}

}  // namespace platform
