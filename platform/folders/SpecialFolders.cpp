// The user's special folders under the XDG base-directory and user-dirs rules.
#include "platform/folders/SpecialFolders.h"

#include <link.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/Files.h"
#include "platform/text/TextLines.h"

// The install layout, from the build (platform/folders/CMakeLists.txt).
#ifndef QUADREL_BINDIR_TO_DATADIR
#define QUADREL_BINDIR_TO_DATADIR "../share"
#endif
#ifndef QUADREL_LIBDIR_TO_DATADIR
#define QUADREL_LIBDIR_TO_DATADIR "../share"
#endif
#ifndef QUADREL_INSTALL_DATADIR
#define QUADREL_INSTALL_DATADIR ""
#endif
#ifndef QUADREL_LIBRARY_SONAME
#define QUADREL_LIBRARY_SONAME ""
#endif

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

namespace {

// The folder the loaded object library was read from; empty when the
// process has not loaded it.
fs::path LoadedLibraryFolder() {
    if (std::string_view(QUADREL_LIBRARY_SONAME).empty()) return {};
    fs::path found;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;
            const fs::path object(info->dlpi_name);
            if (object.filename() != QUADREL_LIBRARY_SONAME) return 0;
            *static_cast<fs::path*>(data) = object.parent_path();
            return 1;
        },
        &found);
    return found;
}

}  // namespace

std::vector<fs::path> InstalledDataFolders() {
    std::vector<fs::path> folders;
    const auto add = [&](const fs::path& folder) {
        if (folder.empty()) return;
        fs::path normal = folder.lexically_normal();
        for (const fs::path& known : folders) {
            if (known == normal) return;
        }
        folders.push_back(std::move(normal));
    };
    if (const fs::path executable = ExecutableFolder(); !executable.empty()) add(executable / QUADREL_BINDIR_TO_DATADIR);
    if (const fs::path library = LoadedLibraryFolder(); !library.empty()) {
        // The loader may have found it through a link to the folder
        // (/lib for /usr/lib on a merged /usr): the folder it stands in.
        std::error_code error;
        const fs::path folder = fs::canonical(library, error);
        if (!error) add(folder / QUADREL_LIBDIR_TO_DATADIR);
    }
    add(fs::path(QUADREL_INSTALL_DATADIR));
    return folders;
}

}  // namespace platform
