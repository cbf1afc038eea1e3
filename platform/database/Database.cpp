// What both backends share: value texts, the statement helper, masking.
#include "platform/database/Database.h"

#include <charconv>

#include "platform/text/CaseFold.h"

namespace platform {

// NULL matches none of the alternatives and falls through to the empty text, so the result can't
// tell NULL from an empty string.
std::string DbValueText(const DbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[32];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double, at most 24 characters, so the buffer has room to spare.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    return {};
}

std::int64_t Database::Execute(std::string_view sql, std::initializer_list<DbValue> values) {
    const std::unique_ptr<Statement> statement = Prepare(sql);
    std::size_t position = 0;
    // The count is raised before use because parameters are numbered from 1.
    for (const DbValue& value : values) statement->Bind(++position, value);
    statement->Execute();
    return statement->ChangedRows();
}

std::string MaskConnectionString(std::string_view connection_string) {
    std::string out;
    out.reserve(connection_string.size());
    std::size_t at = 0;
    const std::size_t size = connection_string.size();
    while (at < size) {
        // One "key=value" part; a value in braces may hold ";".
        const std::size_t equals = connection_string.find('=', at);
        std::size_t end = connection_string.find(';', at);
        // The "=" counts only if it comes before the next ";"; otherwise it belongs to a later
        // part and this one has no value.
        if (equals != std::string_view::npos && (end == std::string_view::npos || equals < end)) {
            std::size_t value = equals + 1;
            while (value < size && connection_string[value] == ' ') ++value;
            // For "PWD={a;b};SERVER=h" the first ";" is at 6, inside the braces; searching again
            // from the "}" at 8 moves the end to 9. An unclosed brace takes the rest of the
            // string.
            if (value < size && connection_string[value] == '{') {
                const std::size_t close = connection_string.find('}', value);
                end = close == std::string_view::npos ? std::string_view::npos : connection_string.find(';', close);
            }
        }
        if (end == std::string_view::npos) end = size;
        const std::string_view part = connection_string.substr(at, end - at);
        const std::size_t key_end = part.find('=');
        std::string_view key = part.substr(0, key_end);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (key_end != std::string_view::npos && (EqualsNoCase(key, "PWD") || EqualsNoCase(key, "PASSWORD"))) {
            // The key is copied with its own spacing and the "=", while spaces after the "=" go
            // with the value.
            out.append(part.substr(0, key_end + 1)).append("****");
        } else {
            out.append(part);
        }
        if (end < size) out.push_back(';');
        at = end + 1;
    }
    return out;
}

}  // namespace platform
