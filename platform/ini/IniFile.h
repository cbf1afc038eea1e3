// Reading INI files ("[Section]" headers, "key=value" lines).
//
// Section and key names compare without regard to case; the first
// occurrence of a key in a section counts; values are trimmed of blanks;
// lines starting with ";" are comments. The text is read as UTF-8 with the
// Windows-1252 fallback of ReadTextFile. A section named twice reads as one;
// lines before the first section header belong to no section.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the file at `path`; nullopt when the
// file, the section or the key is missing. A file that exists but cannot be
// read raises (quadrel::Error from ReadTextFile): that is not "no value".
std::optional<std::string> ReadIniValue(const std::filesystem::path& path,
                                        std::string_view section, std::string_view key);

// The same lookup over INI text already in memory.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

}  // namespace platform
