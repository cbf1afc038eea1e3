// Reading a query response as text, without a document model.
//
// The entry readers (ListEntries, TxnEntries) ask QuickBooks for a few
// elements of many records and cut the values straight out of the response
// text. This scanner finds the response element of a query, reads its
// status, and lists its records (the element name and the raw text between
// its tags) in order, one pass over the text; a record's children are
// walked the same way. Values stay raw (entity references unresolved) until
// the reader decodes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel::detail {

// One element found in the text: its name and the raw text between its
// opening and closing tags (empty for an element written <Name/>).
struct RawElement {
    std::string_view name;
    std::string_view content;
    bool empty_tag = false;  // written <Name/>
};

struct RawQueryResponse {
    bool found = false;            // the response element is in the text
    std::int32_t status_code = -1; // -1: no readable statusCode
    std::string status_message;    // entity references resolved
    std::vector<RawElement> records;
};

// The response element `response_element` ("CustomerQueryRs") of `text`:
// its status and its records. The records are the elements directly inside
// it; self-closing ones are passed over.
RawQueryResponse ScanQueryResponse(std::string_view text, std::string_view response_element);

// The elements directly inside `content`, in order; the walk ends at text
// that is not an element or at an element without its closing tag.
std::vector<RawElement> ChildElements(std::string_view content);

// The raw text between the first <tag> in `within` and the first </tag>
// after it; nothing when either is missing.
std::optional<std::string_view> InnerText(std::string_view within, std::string_view tag);

}  // namespace quadrel::detail
