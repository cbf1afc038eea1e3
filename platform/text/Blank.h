// The blank of XML and of the tree's text files: space, tab, carriage
// return and line feed (XML's white space; not the vertical tab or the form
// feed that std::isspace also takes, and no locale). The scanners of the
// record stream, the SOAP call reader and the tag reader, and the
// sandbox's readers of messages, definitions and amounts, all test it here.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr bool IsAllBlank(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// Trimming these off a text is TrimXmlSpace (TextLines.h).

}  // namespace platform
