// The user's special folders, found the way the desktop finds them.
//
// Documents follow the xdg-user-dirs rules: XDG_DOCUMENTS_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (default $HOME/.config), "$HOME/" expanded,
// else $HOME/Documents. Application data, user and common alike, is
// $XDG_DATA_HOME, default $HOME/.local/share. Configuration is
// $XDG_CONFIG_HOME, default $HOME/.config. A folder is "unknown" (nullopt)
// when neither its variable nor HOME is set; callers then write nothing
// there rather than guess a place beside the file-system root. An empty
// variable counts as unset, and so does a relative one (the XDG rules
// accept absolute paths only). In user-dirs.dirs the last line for a key
// counts; an entry that is neither "$HOME/..." nor absolute is ignored.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

std::optional<std::filesystem::path> DocumentsFolder();
std::optional<std::filesystem::path> UserAppDataFolder();
std::optional<std::filesystem::path> CommonAppDataFolder();
std::optional<std::filesystem::path> ConfigFolder();

// The folder of the running executable (/proc/self/exe).
std::filesystem::path ExecutableFolder();
// The running executable's full path; empty when it cannot be found.
std::filesystem::path ExecutablePath();

}  // namespace platform
