// The system settings readers.
#include "library/framework/SystemSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

// Checks the readers against a small INI file in a temporary folder and against the environment's
// data folder.
TEST(ReadIniValue, GivesTheValueOrEmptyText) {
    platform::TemporaryFolder folder;
    const auto ini = folder / "qbw.ini";
    EXPECT_EQ(ReadIniValue(ini, "Startup", "LastFile"), "");  // no file
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the next read.
    std::ofstream(ini) << "[Startup]\r\nLastFile=/srv/qb/Abel Plumbing.qbw\r\nEmpty=\r\n";
    // Section and key match in any case.
    EXPECT_EQ(ReadIniValue(ini, "startup", "lastfile"), "/srv/qb/Abel Plumbing.qbw");
    EXPECT_EQ(ReadIniValue(ini, "Startup", "Missing"), "");
    EXPECT_EQ(ReadIniValue(ini, "Startup", "Empty"), "");
    EXPECT_EQ(ReadIniValue(ini, "Other", "LastFile"), "");
}

TEST(CommonAppDataPath, IsTheDataFolder) {
    EXPECT_EQ(CommonAppDataPath(), std::filesystem::path(std::getenv("XDG_DATA_HOME")));
}

}  // namespace
}  // namespace quadrel
