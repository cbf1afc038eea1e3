// The shared cases of start tags, for every scanner of the tree to run
// against its own code: where each tag ends (a quoted '>' or '/' inside it
// ends nothing), its name and its attributes as written.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace platform::testing {

struct MarkupCase {
    std::string_view tag;  // a whole start tag; its last character is its '>'
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attributes;  // as written
    bool empty = false;    // an empty-element tag ("<A/>")
};

inline const std::vector<MarkupCase> kMarkupCases = {
    {"<A>", "A", {}},
    {"<A/>", "A", {}, true},
    {"<A />", "A", {}, true},
    {"<A b=\"1\">", "A", {{"b", "1"}}},
    {"<A b = '1'  c=\"2\"/>", "A", {{"b", "1"}, {"c", "2"}}, true},
    {"<A b=\">\">", "A", {{"b", ">"}}},
    {"<A b='>' c=\"'>'\" d='\">\"'>", "A", {{"b", ">"}, {"c", "'>'"}, {"d", "\">\""}}},
    {"<A b=\"/>\"/>", "A", {{"b", "/>"}}, true},
    {"<A b=\"a/b\">", "A", {{"b", "a/b"}}},
    {"<A\tb=\"x\"\r\nc=\"y\"\n>", "A", {{"b", "x"}, {"c", "y"}}},
    {"<q:Rs xmlns:q=\"urn:q\" statusCode=\"3100\">", "q:Rs", {{"xmlns:q", "urn:q"}, {"statusCode", "3100"}}},
    {"<A statusMessage=\"a statusCode=&quot;9&quot; &lt;b&gt;\" statusCode=\"0\">", "A",
     {{"statusMessage", "a statusCode=&quot;9&quot; &lt;b&gt;"}, {"statusCode", "0"}}},
};

// Texts that open a tag and never end it: its '>' stands only within a
// quoted value.
inline constexpr std::string_view kUnendedTags[] = {"<A", "<A b=\">", "<A b='>\">'"};

}  // namespace platform::testing
