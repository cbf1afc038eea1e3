// Reading values from INI files.
#include "platform/ini/IniFile.h"

#include "platform/files/Files.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace platform {

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const std::string_view wanted_section = TrimBlanks(section);
    const std::string_view wanted_key = TrimBlanks(key);
    bool in_section = false;
    for (std::string_view line : SplitLines(text)) {
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            in_section = close != std::string_view::npos &&
                         EqualsNoCase(TrimBlanks(line.substr(1, close - 1)), wanted_section);
            continue;
        }
        if (!in_section) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (EqualsNoCase(TrimBlanks(line.substr(0, equals)), wanted_key)) {
            return std::string(TrimBlanks(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadIniValue(const std::filesystem::path& path,
                                        std::string_view section, std::string_view key) {
    if (!FileExists(path)) return std::nullopt;
    return FindIniValue(ReadTextFile(path), section, key);
}

}  // namespace platform
