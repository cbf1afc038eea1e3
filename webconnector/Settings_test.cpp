// Tests of webconnector.ini: where it lives, the defaults, every key, the
// refusals that name the key, the FileID made once, the credentials written
// beside the other keys, and the processor chosen by variable and key.
#include "webconnector/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace webconnector {
namespace {

namespace fs = std::filesystem;

// The fixture gives each test a temporary home folder and points HOME at it, so SettingsPath(),
// LoadSettings() and ChosenProcessor() without arguments work on file_ and not on the settings of
// whoever runs the tests. No file exists until a test calls Write or one of the functions that
// store something. file_ is built from home_, so home_ must stay declared before it.
class webconnector_Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // Both other variables must be unset here: an XDG_CONFIG_HOME from outside would move the
        // file away from file_, and a processor variable would outrank the key the tests write.
        env_.Set("HOME", home_.Path().string());
        env_.Set("XDG_CONFIG_HOME", std::nullopt);
        env_.Set(kProcessorVariable, std::nullopt);
    }
    // Each call replaces the whole file, so nothing of an earlier body is left. The body starts
    // inside [WebConnector], but may open another section after its keys.
    fs::path Write(const std::string& body) {
        platform::CreateFolders(file_.parent_path());
        platform::WriteFileAtomically(file_, "[WebConnector]\n" + body);
        return file_;
    }
    platform::TemporaryFolder home_;
    platform::ScopedEnvironment env_;
    fs::path file_ = home_.Path() / ".config" / "quadrel" / "webconnector.ini";
};

TEST_F(webconnector_Settings, LivesUnderTheConfigFolder) {
    EXPECT_EQ(SettingsPath(), file_);
    // Once set, XDG_CONFIG_HOME takes the place of the whole $HOME/.config part, so no ".config"
    // appears in this path.
    env_.Set("XDG_CONFIG_HOME", (home_ / "cfg").string());
    EXPECT_EQ(SettingsPath(), home_ / "cfg" / "quadrel" / "webconnector.ini");
}

TEST_F(webconnector_Settings, AMissingFileGivesTheDefaultsAndReadingWritesNothing) {
    const Settings settings = LoadSettings();
    EXPECT_EQ(settings.requestProcessor, "");
    EXPECT_EQ(settings.address, "127.0.0.1");
    EXPECT_EQ(settings.port, 8443);
    EXPECT_EQ(settings.path, "/qbwc");
    EXPECT_EQ(settings.userName, "");
    EXPECT_EQ(settings.passwordHash, "");
    EXPECT_TRUE(settings.certificate.empty());
    EXPECT_EQ(settings.wait, std::chrono::seconds(120));
    EXPECT_EQ(settings.linger, std::chrono::seconds(30));
    EXPECT_EQ(settings.call, std::chrono::seconds(300));
    EXPECT_EQ(settings.appName, "Tessaly Exporter");
    EXPECT_EQ(settings.ownerId, kDefaultOwnerId);
    EXPECT_EQ(settings.fileId, "");
    EXPECT_FALSE(settings.UsesTls());
    EXPECT_TRUE(settings.IsLoopback());
    EXPECT_EQ(settings.Url(), "http://localhost:8443/qbwc");
    // The standing service reads them from a home it may not write.
    EXPECT_FALSE(platform::FolderExists(home_ / ".config"));
    // The second half covers a file that exists but has no FileID: the load must leave fileId
    // empty and the text unchanged, not store an id on the way.
    Write("Port=9443\n");
    const std::string before = platform::ReadTextFile(file_);
    EXPECT_EQ(LoadSettings().fileId, "");
    EXPECT_EQ(platform::ReadTextFile(file_), before);
}

// The FileID is made once, by the password or the first .qwc, and every
// later one names it; the folder the settings make is the owner's alone.
TEST_F(webconnector_Settings, TheFileIdIsMadeOnceAndKept) {
    // The value needs the full stored form, because LoadSettings below reads it back and refuses a
    // PasswordHash of another shape.
    const std::string hash = "pbkdf2-sha256$600000$AAAAAAAAAAAAAAAAAAAAAA==$"
                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    Settings settings = LoadSettings(file_);
    StoreFileId(file_, settings);
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces. ASSERT ends the test here, since
    // the comparisons below mean little without an id.
    ASSERT_EQ(settings.fileId.size(), 38u);
    EXPECT_EQ(LoadSettings(file_).fileId, settings.fileId);
    // The mask keeps only the nine read, write and execute bits, so a set-group-ID or sticky bit
    // does not disturb the comparison. The file must be 0600 and its folder 0700.
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // Read before it was stored, the settings take the stored one.
    Settings earlier;
    // Here fileId is empty while the file already holds one. Making a new id at this point would
    // give two .qwc files of one user different FileIDs.
    StoreFileId(file_, earlier);
    EXPECT_EQ(earlier.fileId, settings.fileId);
    SaveCredentials(file_, "ann", hash);
    EXPECT_EQ(LoadSettings(file_).fileId, settings.fileId);

    // With the file gone the old id is lost, so SaveCredentials must make one itself. That the new
    // id differs shows it was not kept anywhere but in the file.
    fs::remove(file_);
    SaveCredentials(file_, "ann", hash);
    const std::string made = LoadSettings(file_).fileId;
    EXPECT_EQ(made.size(), 38u);
    EXPECT_NE(made, settings.fileId);
}

TEST_F(webconnector_Settings, ReadsEveryKeyInAnyCaseWithBlanks) {
    // The body mixes upper and lower case keys and blanks around "=", and each value differs from
    // its default, so a key that was not recognised shows up as a default below.
    Write("RequestProcessor = WebConnector\n"
          "ADDRESS=qb-bridge.example.lan\n"
          "port=9443\n"
          "Path=/quickbooks/wc\n"
          "UserName=ann\n"
          "Certificate=tls/bridge.crt\n"
          "PrivateKey=/etc/quadrel/bridge.key\n"
          "WaitSeconds=30\n"
          "PageSize=200\n"
          "lingerseconds = 45\n"
          "CallSeconds=600\n"
          "AppName=Ann's Exporter\n"
          "OwnerID={11111111-2222-3333-4444-555555555555}\n"
          "FileID={ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEFA}\n"
          "; a comment\n");
    const Settings settings = LoadSettings(file_);
    // The value was written as "WebConnector" and comes back in lower case, so code that compares
    // the field needs only one spelling.
    EXPECT_EQ(settings.requestProcessor, "webconnector");
    EXPECT_EQ(settings.address, "qb-bridge.example.lan");
    EXPECT_EQ(settings.port, 9443);
    EXPECT_EQ(settings.path, "/quickbooks/wc");
    EXPECT_EQ(settings.userName, "ann");
    // A relative path is joined to the folder of the settings file, not to the working directory,
    // while the absolute key path on the next line stays as written.
    EXPECT_EQ(settings.certificate, file_.parent_path() / "tls" / "bridge.crt");
    EXPECT_EQ(settings.privateKey, "/etc/quadrel/bridge.key");
    EXPECT_EQ(settings.wait, std::chrono::seconds(30));
    EXPECT_EQ(settings.pageSize, 200u);
    EXPECT_EQ(settings.linger, std::chrono::seconds(45));
    EXPECT_EQ(settings.call, std::chrono::seconds(600));
    EXPECT_EQ(settings.appName, "Ann's Exporter");
    EXPECT_EQ(settings.ownerId, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(settings.fileId, "{ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEFA}");
    EXPECT_TRUE(settings.UsesTls());
    EXPECT_FALSE(settings.IsLoopback());
    EXPECT_EQ(settings.Url(), "https://qb-bridge.example.lan:9443/quickbooks/wc");
}

TEST_F(webconnector_Settings, AddressesAndTheirUrls) {
    struct Case {
        const char* address;
        bool loopback;
        const char* host;
    };
    for (const Case& c : {Case{"127.0.0.1", true, "localhost"}, Case{"127.9.8.7", true, "localhost"},
                          Case{"::1", true, "localhost"}, Case{"LocalHost", true, "localhost"},
                          Case{"192.168.1.20", false, "192.168.1.20"}, Case{"fe80::1", false, "[fe80::1]"},
                          Case{"128.0.0.1", false, "128.0.0.1"}}) {
        Settings settings;
        settings.address = c.address;
        EXPECT_EQ(settings.IsLoopback(), c.loopback) << c.address;
        EXPECT_EQ(settings.UrlHost(), c.host) << c.address;
    }
    Settings any;
    any.address = "0.0.0.0";
    // The name put in place of the any-address depends on the computer running the test, so only
    // the absence of the address itself can be checked.
    EXPECT_NE(any.UrlHost(), "0.0.0.0");
    EXPECT_FALSE(any.IsLoopback());
}

TEST_F(webconnector_Settings, AWrongValueNamesItsKeyValueAndFile) {
    struct Case {
        const char* line;
        const char* key;
    };
    // Several values lie just outside their range: port 65536 is one more than 16 bits hold and
    // would wrap to 0 if merely cast, and LingerSeconds is tried at 0 and 61. "84x3" must not be
    // read as 84. The FileID has 11 digits in its last group where a GUID has 12. A Certificate
    // without a PrivateKey is refused, and so is the reverse.
    for (const Case& c : {Case{"RequestProcessor=quickbooks", "RequestProcessor"}, Case{"Address=qb bridge", "Address"},
                          Case{"Port=0", "Port"}, Case{"Port=65536", "Port"}, Case{"Port=84x3", "Port"},
                          Case{"Path=qbwc", "Path"}, Case{"Path=/qb wc", "Path"}, Case{"WaitSeconds=-1", "WaitSeconds"},
                          Case{"WaitSeconds=soon", "WaitSeconds"}, Case{"LingerSeconds=0", "LingerSeconds"},
                          Case{"LingerSeconds=61", "LingerSeconds"}, Case{"CallSeconds=29", "CallSeconds"},
                          Case{"CallSeconds=86401", "CallSeconds"}, Case{"PageSize=0", "PageSize"},
                          Case{"PageSize=many", "PageSize"}, Case{"OwnerID=1234", "OwnerID"},
                          Case{"FileID={ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEF}", "FileID"},
                          Case{"Certificate=bridge.crt", "Certificate"}, Case{"PrivateKey=bridge.key", "PrivateKey"},
                          Case{"PasswordHash=secret", "PasswordHash"}}) {
        Write(std::string(c.line) + "\n");
        try {
            LoadSettings(file_);
            // This is reached only when nothing was thrown. It records the failure without ending
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.line << " was taken";
        } catch (const quadrel::Error& error) {
            const std::string& text = error.Description();
            EXPECT_NE(text.find(c.key), std::string::npos) << text;
            EXPECT_NE(text.find(file_.string()), std::string::npos) << text;
            if (std::string_view(c.key) != "PasswordHash") {
                // The value is whatever follows the first "=", so "Port=84x3" gives "84x3", which
                // the message must contain.
                const std::string value = std::string(c.line).substr(std::string(c.line).find('=') + 1);
                EXPECT_NE(text.find(value), std::string::npos) << text;
            } else {
                EXPECT_EQ(text.find("secret"), std::string::npos) << "a password hash is not repeated: " << text;
            }
        }
    }
}

TEST_F(webconnector_Settings, CredentialsAreWrittenBesideTheOtherKeys) {
    // The key stands in lower case with blanks, and a second section has a UserName of its own.
    // The save must find the first in spite of its spelling and leave the second alone.
    Write("Address=qb-bridge.example.lan\nusername = old\n[Other]\nUserName=kept\n");
    SaveCredentials(file_, "ann", "pbkdf2-sha256$600000$AAAAAAAAAAAAAAAAAAAAAA==$"
                                  "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    const Settings settings = LoadSettings(file_);
    EXPECT_EQ(settings.userName, "ann");
    EXPECT_EQ(settings.address, "qb-bridge.example.lan");
    EXPECT_TRUE(settings.passwordHash.starts_with("pbkdf2-sha256$600000$"));
    const std::string text = platform::ReadTextFile(file_);
    // The old line has to be replaced, not followed by a second UserName. The text is searched
    // because LoadSettings alone would not show a leftover line.
    EXPECT_EQ(text.find("old"), std::string::npos) << text;
    EXPECT_NE(text.find("UserName=kept"), std::string::npos) << text;
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(webconnector_Settings, TheVariableChoosesTheProcessorOverTheKey) {
    EXPECT_EQ(ChosenProcessor(), ProcessorChoice::kSandbox);
    EXPECT_FALSE(platform::FileExists(file_)) << "choosing the sandbox writes nothing";
    Write("RequestProcessor=webconnector\n");
    EXPECT_EQ(ChosenProcessor(), ProcessorChoice::kWebConnector);
    // Key and variable disagree here, and again with the roles swapped below, so neither result
    // can come from the key. The odd case of both values shows that case is ignored.
    env_.Set(kProcessorVariable, "SANDBOX");
    EXPECT_EQ(ChosenProcessor(), ProcessorChoice::kSandbox);
    Write("RequestProcessor=sandbox\n");
    env_.Set(kProcessorVariable, "WebConnector");
    EXPECT_EQ(ChosenProcessor(), ProcessorChoice::kWebConnector);
    // The key still holds a valid "sandbox", yet a wrong variable must raise an error instead of
    // falling back to it.
    env_.Set(kProcessorVariable, "qbxmlrp2");
    try {
        ChosenProcessor();
        ADD_FAILURE() << "a wrong variable was taken";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find(kProcessorVariable), std::string::npos) << error.Description();
    }
    // The variable must be cleared first. Otherwise its own wrong value would raise the error and
    // the key would go untested.
    env_.Set(kProcessorVariable, std::nullopt);
    Write("RequestProcessor=remote\n");
    EXPECT_THROW(ChosenProcessor(), quadrel::Error);
}

TEST_F(webconnector_Settings, GuidsAreFreshAndShaped) {
    const std::string a = NewGuid();
    EXPECT_NE(a, NewGuid());
    // Reading the id back runs it through the check that LoadSettings makes of a FileID, so its
    // shape is tested without repeating the rule here.
    Write("FileID=" + a + "\n");
    EXPECT_EQ(LoadSettings(file_).fileId, a);
}

}  // namespace
}  // namespace webconnector
