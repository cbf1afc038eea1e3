// The user's special folders under the XDG base-directory and user-dirs rules.
#include "platform/folders/SpecialFolders.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/Files.h"
#include "platform/text/TextLines.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// The value of an environment variable; unset and empty read the same.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> Home() {
    auto home = Environment("HOME");
    if (!home) return std::nullopt;
    return fs::path(*home);
}

// An XDG base folder: the variable when it holds an absolute path (the
// rules say a relative one is ignored), else `fallback` under HOME.
std::optional<fs::path> BaseFolder(const char* variable, std::string_view fallback) {
    if (auto value = Environment(variable); value && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    if (auto home = Home()) return *home / fallback;
    return std::nullopt;
}

// The folder a user-dirs.dirs file gives for `key` ("XDG_DOCUMENTS_DIR"):
// lines of the form KEY="$HOME/sub" or KEY="/absolute", the last one
// counting, backslash escapes honoured. Nothing when the file has no usable
// line for the key.
std::optional<fs::path> UserDirsEntry(const fs::path& file, std::string_view key) {
    std::string text;
    try {
        if (!FileExists(file)) return std::nullopt;
        text = ReadTextFile(file);
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file is the same as no file here
    }
    std::optional<fs::path> found;
    for (std::string_view line : SplitLines(text)) {
        line = TrimBlanks(line);
        if (!line.starts_with(key)) continue;
        line = TrimBlanks(line.substr(key.size()));
        if (!line.starts_with('=')) continue;
        line = TrimBlanks(line.substr(1));
        if (!line.starts_with('"')) continue;
        line.remove_prefix(1);

        std::optional<fs::path> base;
        if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
            base = Home();
            if (!base) continue;
            line.remove_prefix(5);
        } else if (!line.starts_with('/')) {
            continue;
        }
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value.push_back(line[i]);
        }
        if (!closed) continue;
        if (base) {
            while (value.starts_with('/')) value.erase(0, 1);
            found = value.empty() ? *base : *base / value;
        } else {
            found = fs::path(value);
        }
    }
    return found;
}

}  // namespace

std::optional<fs::path> DocumentsFolder() {
    if (auto config = ConfigFolder()) {
        if (auto entry = UserDirsEntry(*config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR")) return entry;
    }
    if (auto home = Home()) return *home / "Documents";
    return std::nullopt;
}

std::optional<fs::path> UserAppDataFolder() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

std::optional<fs::path> CommonAppDataFolder() { return UserAppDataFolder(); }

std::optional<fs::path> ConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

fs::path ExecutableFolder() { return ExecutablePath().parent_path(); }

}  // namespace platform
