// The special folders under HOME and the XDG variables.
#include "platform/folders/SpecialFolders.h"

#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class SpecialFoldersTest : public ::testing::Test {
protected:
    SpecialFoldersTest() {
        environment_.Set("HOME", home_.Path().string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment_.Set(name, std::nullopt);
    }
    void WriteUserDirs(const std::string& text) {
        CreateFolders(home_ / ".config");
        WriteFileAtomically(home_ / ".config" / "user-dirs.dirs", text);
    }

    TemporaryFolder home_;
    ScopedEnvironment environment_;
};

TEST_F(SpecialFoldersTest, DefaultsLieUnderHome) {
    EXPECT_EQ(DocumentsFolder(), home_ / "Documents");
    EXPECT_EQ(UserAppDataFolder(), home_ / ".local/share");
    EXPECT_EQ(CommonAppDataFolder(), home_ / ".local/share");
    EXPECT_EQ(ConfigFolder(), home_ / ".config");
}

TEST_F(SpecialFoldersTest, XdgVariablesWinWhenAbsolute) {
    environment_.Set("XDG_CONFIG_HOME", (home_ / "cfg").string());
    environment_.Set("XDG_DATA_HOME", (home_ / "data").string());
    EXPECT_EQ(ConfigFolder(), home_ / "cfg");
    EXPECT_EQ(UserAppDataFolder(), home_ / "data");
    EXPECT_EQ(CommonAppDataFolder(), home_ / "data");

    environment_.Set("XDG_DATA_HOME", "relative/data");
    environment_.Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserAppDataFolder(), home_ / ".local/share");
    EXPECT_EQ(ConfigFolder(), home_ / ".config");
}

TEST_F(SpecialFoldersTest, DocumentsFollowUserDirs) {
    struct Case {
        std::string file;
        fs::path documents;
    };
    const fs::path home = home_.Path();
    const Case cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home / "Docs"},
        {"XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home},
        {"  XDG_DOCUMENTS_DIR = \"$HOME/A \\\"q\\\"\"\r\n", home / "A \"q\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n", home / "New"},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWARD/x\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIRS=\"$HOME/Other\"\n", home / "Documents"},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/Off\"\n", home / "Documents"},
    };
    for (const Case& c : cases) {
        WriteUserDirs(c.file);
        EXPECT_EQ(DocumentsFolder(), c.documents) << c.file;
    }
}

TEST_F(SpecialFoldersTest, UserDirsAreReadFromXdgConfigHome) {
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/FromDefault\"\n");
    const fs::path config = home_ / "elsewhere";
    CreateFolders(config);
    WriteFileAtomically(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromXdg\"\n");
    environment_.Set("XDG_CONFIG_HOME", config.string());
    EXPECT_EQ(DocumentsFolder(), home_ / "FromXdg");
}

TEST_F(SpecialFoldersTest, WithoutHomeFoldersAreUnknown) {
    environment_.Set("HOME", std::nullopt);
    EXPECT_EQ(DocumentsFolder(), std::nullopt);
    EXPECT_EQ(UserAppDataFolder(), std::nullopt);
    EXPECT_EQ(ConfigFolder(), std::nullopt);

    // An absolute XDG variable still gives its folder, and an absolute
    // user-dirs entry under it still counts; "$HOME/..." cannot.
    const fs::path config = home_ / "cfg";
    CreateFolders(config);
    environment_.Set("XDG_CONFIG_HOME", config.string());
    environment_.Set("XDG_DATA_HOME", (home_ / "data").string());
    EXPECT_EQ(ConfigFolder(), config);
    EXPECT_EQ(UserAppDataFolder(), home_ / "data");
    WriteFileAtomically(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(DocumentsFolder(), std::nullopt);
    WriteFileAtomically(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(DocumentsFolder(), fs::path("/srv/docs"));
}

TEST(ExecutableFolder, IsTheFolderOfThisTest) {
    const fs::path exe = ExecutablePath();
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "platform_folders_test");
    EXPECT_EQ(ExecutableFolder(), exe.parent_path());
}

}  // namespace
}  // namespace platform
