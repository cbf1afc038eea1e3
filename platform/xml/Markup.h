// Reading tags in markup text where they lie: where a tag ends, its name and
// its attributes as written. For the readers that cut and join a text at its
// tags, byte for byte (the Web Connector's pages of a query, the request
// builder's fitting of a request to the edition, the library's scan of a
// query response), rather than parse it into nodes.
//
// The streaming scanners (the record stream's markup scan, XmlRecordStream.cpp,
// and the SOAP call reader's unescaping of the answer's text) keep scans of
// their own for speed; the shared cases of testing/MarkupCases.h run against
// them too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// The end (the index of its '>') of the tag that opens at `at` ('<'), past
// quoted attribute values, which may hold a '>'; npos when the text ends
// first.
std::size_t TagEnd(std::string_view text, std::size_t at) noexcept;

// The name of the tag that opens at `at` ('<'): of a start tag, or of an
// end tag past its '/'; it ends at a blank, '/' or '>'.
std::string_view TagName(std::string_view text, std::size_t at) noexcept;

struct Attribute {
    std::string_view name;
    std::string_view value;  // as written, between its quotes
};

// The attributes of the start tag from `at` ('<') to `end` (its '>'), in
// order; they stop where the tag holds no more well-formed ones.
std::vector<Attribute> AttributesOf(std::string_view text, std::size_t at, std::size_t end);

// The value of the attribute `name` among `attributes` as written; nothing
// when it has none.
std::optional<std::string_view> AttributeValue(const std::vector<Attribute>& attributes, std::string_view name);

}  // namespace platform
