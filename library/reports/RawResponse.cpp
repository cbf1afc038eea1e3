// The text scanner of query responses.
#include "library/reports/RawResponse.h"

#include <charconv>

#include "platform/xml/Escaping.h"
#include "platform/text/Blank.h"
#include "platform/xml/Markup.h"

namespace quadrel::detail {
namespace {

using platform::IsBlank;

// Returns text.size() when nothing but blanks is left; ReadElement then finds no element there,
// which ends the callers' loops.
std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// Reads the element whose opening tag starts at `at`; advances `at` past
// it. Nothing (and `at` unchanged) when there is no complete element there.
std::optional<RawElement> ReadElement(std::string_view text, std::size_t& at) {
    // The end of the text, plain text and a closing tag all count as no element. The closing tag
    // is the usual stop: it is how a walk over records notices the end of the response element.
    if (at >= text.size() || text[at] != '<' || text.compare(at, 2, "</") == 0) return std::nullopt;
    const std::size_t tag_end = platform::TagEnd(text, at);
    if (tag_end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(at, tag_end - at + 1);
    const std::string_view name = platform::TagName(tag, 0);
    if (tag.ends_with("/>")) {
        at = tag_end + 1;
        return RawElement{name, {}, true};
    }
    // The element runs to the first closing tag of its own name, so children of other names stay
    // unread inside the content. For <A><B>x</B></A> the name is A and the content is <B>x</B>.
    const std::string closing = "</" + std::string(name) + ">";
    const std::size_t close = text.find(closing, tag_end + 1);
    if (close == std::string_view::npos) return std::nullopt;
    at = close + closing.size();
    // Name and content are views, not copies, so the response text must outlive the elements cut
    // from it.
    return RawElement{name, text.substr(tag_end + 1, close - tag_end - 1), false};
}

}  // namespace

// The result is filled in stages, and each early return hands back what is known so far. Without a
// complete opening tag, found stays false and the status stays -1.
RawQueryResponse ScanQueryResponse(std::string_view text, std::string_view response_element) {
    RawQueryResponse out;
    const std::string open = "<" + std::string(response_element);
    std::size_t at = 0;
    for (;;) {
        at = text.find(open, at);
        if (at == std::string_view::npos) return out;
        const std::size_t after = at + open.size();
        // The search also hits longer names that begin the same way. Looking for FooRs in
        // <FooRsX>, the next character is X, so the search moves on behind the match.
        if (after < text.size() && (IsBlank(text[after]) || text[after] == '>' || text[after] == '/')) break;
        at = after;
    }
    const std::size_t tag_end = platform::TagEnd(text, at);
    if (tag_end == std::string_view::npos) return out;
    out.found = true;
    const std::string_view tag = text.substr(at, tag_end - at + 1);
    const std::vector<platform::Attribute> attributes = platform::AttributesOf(tag, 0, tag.size() - 1);
    if (const auto code = platform::AttributeValue(attributes, "statusCode")) {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(code->data(), code->data() + code->size(), value);
        // The code counts only if the whole value is a number that fits; "12x" or an overflowing
        // value leaves -1.
        if (ec == std::errc() && end == code->data() + code->size()) out.status_code = value;
    }
    if (const auto message = platform::AttributeValue(attributes, "statusMessage")) {
        out.status_message = platform::Unescaped(*message);
    }
    // A self-closing response can still carry a status, which is why the attributes are read
    // before this return.
    if (tag.ends_with("/>")) return out;

    std::size_t cursor = tag_end + 1;
    for (;;) {
        cursor = SkipBlanks(text, cursor);
        const std::optional<RawElement> record = ReadElement(text, cursor);
        if (!record) break;
        if (!record->empty_tag) out.records.push_back(*record);
    }
    return out;
}

// Unlike the records of ScanQueryResponse, self-closing children are kept here, with empty_tag set
// and no content.
std::vector<RawElement> ChildElements(std::string_view content) {
    std::vector<RawElement> children;
    std::size_t at = 0;
    for (;;) {
        at = SkipBlanks(content, at);
        std::optional<RawElement> child = ReadElement(content, at);
        if (!child) break;
        children.push_back(*child);
    }
    return children;
}

std::optional<std::string_view> InnerText(std::string_view within, std::string_view tag) {
    // The tag must be written exactly as <Name>; one with attributes or written <Name/> is not
    // matched. An element with nothing between its tags gives an empty view, not a missing value.
    const std::string open = "<" + std::string(tag) + ">";
    const std::size_t from = within.find(open);
    if (from == std::string_view::npos) return std::nullopt;
    const std::string close = "</" + std::string(tag) + ">";
    const std::size_t start = from + open.size();
    const std::size_t to = within.find(close, start);
    if (to == std::string_view::npos) return std::nullopt;
    return within.substr(start, to - start);
}

}  // namespace quadrel::detail
