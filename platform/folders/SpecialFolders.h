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
#include <vector>

namespace platform {

std::optional<std::filesystem::path> DocumentsFolder();
std::optional<std::filesystem::path> UserAppDataFolder();
std::optional<std::filesystem::path> CommonAppDataFolder();
std::optional<std::filesystem::path> ConfigFolder();

// The folder of the running executable (/proc/self/exe).
std::filesystem::path ExecutableFolder();
// The running executable's full path; empty when it cannot be found.
std::filesystem::path ExecutablePath();

// The data folders ("share") of the install this process runs from, in the
// order they are looked in: the one beside the program's folder (an
// installed program: bin/../share); the one beside the object library
// Quadrel60TSY5 when the process has loaded it (a client built against an
// installed package, wherever the client itself stands); the data folder of
// the prefix the build was made for (/usr/share for the Debian packages).
// Each is found from the install layout (GNUInstallDirs), none names the
// machine the build was made on. A build tree's programs and tests find
// their data the same way: the build puts a share folder beside their
// folders, linked to the tree's own (cmake/Install.cmake). Lexically
// normal; none is checked to exist.
std::vector<std::filesystem::path> InstalledDataFolders();

}  // namespace platform
