// Points HOME and the XDG folders of the framework tests at a temporary
// folder before any test runs, so the database log that start-up makes
// lands there and never in the real home folder.
#include <filesystem>
#include <memory>

#include "platform/files/TemporaryFolder.h"
#include "platform/folders/ScopedEnvironment.h"

namespace {

struct TestHome {
    platform::TemporaryFolder folder;
    platform::ScopedEnvironment environment;
    TestHome() {
        std::filesystem::create_directories(folder / "data");
        environment.Set("HOME", folder.Path().string());
        environment.Set("XDG_DATA_HOME", (folder / "data").string());
        environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
    }
};

const TestHome test_home;

}  // namespace
