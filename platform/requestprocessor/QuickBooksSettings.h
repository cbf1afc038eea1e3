// Where QuickBooks' own settings file "qbw.ini" is.
//
// On Windows it sat in QuickBooks' program folder; the library reads the
// last opened company file from its "PREFS" section, key "DataFile". Here
// the sandbox host writes it, at the path QBSANDBOX_QBW_INI names, else
// under the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config)
// as "qbsandbox/qbw.ini". Both the sandbox and the library ask this one
// function, so they always agree.
#pragma once

#include <filesystem>

namespace platform {

inline constexpr const char* kQuickBooksIniSection = "PREFS";
inline constexpr const char* kQuickBooksIniDataFileKey = "DataFile";

std::filesystem::path QuickBooksIniPath();

}  // namespace platform
