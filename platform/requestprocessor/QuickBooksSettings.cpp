// The location of QuickBooks' settings file.
#include "platform/requestprocessor/QuickBooksSettings.h"

#include <stdlib.h>

namespace platform {

std::filesystem::path QuickBooksIniPath() {
    if (const char* path = ::getenv("QBSANDBOX_QBW_INI"); path != nullptr && *path != '\0') return path;
    std::filesystem::path config;
    if (const char* xdg = ::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        config = xdg;
    } else if (const char* home = ::getenv("HOME"); home != nullptr && *home != '\0') {
        config = std::filesystem::path(home) / ".config";
    } else {
        config = "/tmp";
    }
    return config / "qbsandbox" / "qbw.ini";
}

}  // namespace platform
