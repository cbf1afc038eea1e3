// Splitting text into lines and trimming blanks.
#include "platform/text/TextLines.h"

#include "platform/text/Blank.h"

namespace platform {

// Each turn takes one line and moves `start` past its line end. Because the loop stops once
// `start` reaches the size, "one\n" gives just "one" and an empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Worked out while `end` can still be npos: the next line replaces npos by the size, after
        // which a last line without LF would look like any other.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // One CR goes at most, so "a\r\r\n" gives "a\r".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view text) noexcept {
    // CR and LF are not blanks here, unlike in TrimXmlSpace.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimXmlSpace(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace platform
