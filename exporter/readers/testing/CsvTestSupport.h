// The export files of the readers' tests read back as RFC 4180 text.
#pragma once

#include <string>
#include <vector>

namespace tessaly::testing {

using Table = std::vector<std::vector<std::string>>;

// RFC 4180: fields apart by commas, records by CR LF, a quoted field may
// hold commas, doubled quotes and line breaks.
inline Table ParseCsv(const std::string& text) {
    Table rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
            ++at;
        } else {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(std::move(field));
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace tessaly::testing
