// Tests of the per-user settings store: where it lives, case-insensitive
// keys holding "/" and blanks, values that survive any character, atomic
// replacement, and files brought over or edited by hand.
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace platform {
namespace {

class platform_settings_Store : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Set("HOME", home_.Path().string());
        env_.Set("XDG_CONFIG_HOME", std::nullopt);
    }
    TemporaryFolder home_;
    ScopedEnvironment env_;
};

TEST_F(platform_settings_Store, LivesUnderTheConfigFolderOfTheApplication) {
    SettingsStore store("VRZ_TSY5");
    EXPECT_EQ(store.FilePath(), home_.Path() / ".config" / "VRZ_TSY5" / "settings.ini");
    EXPECT_EQ(store.Get("Settings", "TxnType"), "");  // no file yet: empty, no failure

    env_.Set("XDG_CONFIG_HOME", (home_.Path() / "cfg").string());
    SettingsStore moved("VRZ_TSY5");
    moved.Set("Settings", "TxnType", "Invoice");
    EXPECT_TRUE(FileExists(home_.Path() / "cfg" / "VRZ_TSY5" / "settings.ini"));
    EXPECT_EQ(SettingsStore("VRZ_TSY5").Get("settings", "txntype"), "Invoice");
}

TEST_F(platform_settings_Store, KeysIgnoreCaseAndMayHoldSlashesAndBlanks) {
    SettingsStore store("VRZ_TSY5");
    store.Set("Settings", "Dateto", "2012-01-31");
    store.Set("Settings", "DateTo", "2012-02-29");
    store.Set("MapFiles", "Invoice w/ Payments", "/home/ann/maps/a=b.dat");
    store.Set("MapFiles", "Invoice", "/home/ann/maps/invoice.dat");

    EXPECT_EQ(store.Get("SETTINGS", "dateTO"), "2012-02-29");
    EXPECT_EQ(store.Get("MapFiles", "invoice W/ payments"), "/home/ann/maps/a=b.dat");
    EXPECT_EQ(store.Get("MapFiles", "Invoice"), "/home/ann/maps/invoice.dat");
    EXPECT_EQ(store.Get("MapFiles", "Invoice w"), "");

    // One end-date entry, under the spelling first stored.
    const auto settings = store.GetSection("Settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].first, "Dateto");
}

TEST_F(platform_settings_Store, AnyCharacterSurvivesTheFileForm) {
    SettingsStore store("VRZ_TSY5");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=leading equals", "value = with = signs"},
        {"[looks like a section]", "  blanks kept  "},
        {";not a comment", "line\r\nbreaks"},
        {"back\\slash", "C:\\Users\\ann\\map.dat"},
        {"Ümlaut Kunde", "€ 5"},
        {"empty", ""},
    };
    store.SetMany("Odd", cases);
    for (const auto& [key, value] : cases) EXPECT_EQ(store.Get("Odd", key), value) << key;
    EXPECT_EQ(store.GetSection("Odd").size(), cases.size());
}

TEST_F(platform_settings_Store, ReadsHandEditedAndWindowsFiles) {
    const auto file = home_.Path() / "settings.ini";
    // Windows-1252 bytes, CR LF, comments, a duplicate section and key, a
    // backslash path typed by hand, lines before any section.
    WriteFileAtomically(file,
                        "orphan=1\r\n; comment\r\n[Settings]\r\nTxnType=Invoice\r\n"
                        "TXNTYPE=Bill\r\nnot an entry\r\n[MapFiles]\r\n"
                        "Check=C:\\maps\\check.dat\r\n[settings]\r\nPaidStatus=Paid\r\n"
                        "Name=Caf\xE9\r\n");
    SettingsStore store("VRZ_TSY5", file);
    EXPECT_EQ(store.Get("Settings", "TxnType"), "Invoice");  // first occurrence counts
    EXPECT_EQ(store.Get("Settings", "PaidStatus"), "Paid");  // sections merge
    EXPECT_EQ(store.Get("MapFiles", "Check"), "C:\\maps\\check.dat");
    EXPECT_EQ(store.Get("Settings", "Name"), "Caf\xC3\xA9");
    EXPECT_EQ(store.Get("", "orphan"), "1");

    // A write keeps what it does not change.
    store.Set("Settings", "ExportFormat", "2");
    EXPECT_EQ(store.Get("Settings", "PaidStatus"), "Paid");
    EXPECT_EQ(store.Get("MapFiles", "Check"), "C:\\maps\\check.dat");
    EXPECT_EQ(store.Get("", "orphan"), "1");
}

TEST_F(platform_settings_Store, EntriesWithoutASectionStayWithoutOne) {
    // Written after another section ("[]" in a hand-edited file, or a
    // store that first holds a section), they must not join that section.
    const auto document = SettingsDocument::Parse("[Settings]\nTxnType=Bill\n[]\norphan=1\n");
    const auto again = SettingsDocument::Parse(document.Text());
    EXPECT_EQ(again.Find("", "orphan"), "1");
    EXPECT_EQ(again.Find("Settings", "orphan"), std::nullopt);

    SettingsStore store("VRZ_TSY5");
    store.Set("Settings", "TxnType", "Invoice");
    store.Set("", "orphan", "2");
    EXPECT_EQ(store.Get("", "orphan"), "2");
    EXPECT_EQ(store.Get("Settings", "orphan"), "");
}

TEST_F(platform_settings_Store, WritesReplaceTheFileWholeAndFailuresRaise) {
    SettingsStore store("VRZ_TSY5");
    store.Set("Settings", "A", "1");
    store.Remove("Settings", "A");
    EXPECT_EQ(store.Get("Settings", "A"), "");
    // No temporary file left beside the store.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(store.FilePath().parent_path())) {
        if (entry.path().filename() != "settings.ini" && entry.path().extension() != ".lock") {
            ADD_FAILURE() << "left behind: " << entry.path();
        }
        ++files;
    }
    EXPECT_GE(files, 1u);

    env_.Set("HOME", std::nullopt);
    SettingsStore homeless("VRZ_TSY5");
    EXPECT_TRUE(homeless.FilePath().empty());
    EXPECT_EQ(homeless.Get("Settings", "A"), "");
    EXPECT_THROW(homeless.Set("Settings", "A", "1"), quadrel::Error);

    // A folder where the file should be cannot be read: that is a failure, not "empty".
    const auto blocked = home_.Path() / "blocked.ini";
    std::filesystem::create_directory(blocked);
    SettingsStore unreadable("VRZ_TSY5", blocked);
    EXPECT_THROW(unreadable.Set("Settings", "A", "1"), quadrel::Error);
}

}  // namespace
}  // namespace platform
