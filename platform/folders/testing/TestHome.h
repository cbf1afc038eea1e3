// A home folder of its own for a test program.
//
// Points HOME, the XDG data and configuration folders and QuickBooks'
// settings file of the sandbox at a temporary folder for as long as the
// object lives, so the database log, the settings store and "qbw.ini" never
// land in the real home folder. A test program defines one at namespace
// scope, before any test runs.
#pragma once

#include <filesystem>

#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace platform {

struct TestHome {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    TestHome() {
        std::filesystem::create_directories(folder / "data");
        environment.Set("HOME", folder.Path().string());
        environment.Set("XDG_DATA_HOME", (folder / "data").string());
        environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
        environment.Set("QBSANDBOX_QBW_INI", (folder / "qbw.ini").string());
    }
};

}  // namespace platform
