// Reading values from INI files.
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace platform {
namespace {

constexpr const char* kIni =
    "stray=before any section\r\n"
    "[Startup]\r\n"
    "; Mode=commented\r\n"
    "   Mode =  Multi user  \r\n"
    "mode=second\r\n"
    "Empty=\r\n"
    "Path=C:\\Data=1\r\n"
    "no equals sign\r\n"
    "[ Company ]\n"
    "Name=Café\n"
    "[Startup]\n"
    "Late=yes\n"
    "[Broken\n"
    "Hidden=1\n";

TEST(IniFile, FindsValuesBySectionAndKeyInAnyCase) {
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"Startup", "Mode", "Multi user"},
        {"STARTUP", "MODE", "Multi user"},   // first occurrence counts
        {"Startup", "Empty", ""},
        {"Startup", "Path", "C:\\Data=1"},   // the first "=" splits
        {"Startup", "Late", "yes"},          // section named twice
        {"Company", "name", "Café"},
        {"Company", "Mode", std::nullopt},
        {"Startup", "stray", std::nullopt},
        {"Missing", "Mode", std::nullopt},
        {"Startup", "; Mode", std::nullopt},
        {"Broken", "Hidden", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindIniValue(kIni, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(IniFile, ReadsFilesWithWindowsFallback) {
    TemporaryFolder folder;
    const auto file = folder / "qbw.ini";
    WriteFileAtomically(file, "[Company]\r\nName=Caf\xE9 \x80\r\n");
    EXPECT_EQ(ReadIniValue(file, "company", "NAME"), "Café €");
    EXPECT_EQ(ReadIniValue(file, "company", "Other"), std::nullopt);
    EXPECT_EQ(ReadIniValue(folder / "missing.ini", "company", "NAME"), std::nullopt);
}

TEST(IniFile, UnreadableFileRaises) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TemporaryFolder folder;
    const auto file = folder / "locked.ini";
    WriteFileAtomically(file, "[A]\nB=1\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    EXPECT_THROW(ReadIniValue(file, "A", "B"), quadrel::Error);
}

}  // namespace
}  // namespace platform
