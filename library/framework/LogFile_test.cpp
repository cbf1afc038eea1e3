// The database log: entry format, the size limit and the older copy.
#include "library/framework/LogFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock/Clock.h"
#include "platform/error/Error.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClockForTesting([] { return platform::CivilTime{2011, 11, 18, 14, 5, 9}; });
        log.SetSource("ModAccess");
        log.SetLogPath(path);
    }
    void TearDown() override { platform::SetClockForTesting(nullptr); }

    platform::TemporaryFolder folder;
    fs::path path = folder / "QuadrelDB.Log";
    fs::path older = folder / "QuadrelDB.Log-old";
    LogFile log;
};

TEST_F(LogFileTest, AnEntryIsOneTabSeparatedLine) {
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Read(path), "");
    log.LogEntry(-5, "ERROR: no table");
    EXPECT_EQ(Read(path), "2011-11-18 14:05:09\t-5\tModAccess\tERROR: no table\r\n");
}

// The entries hold QuickBooks' refusals and values of the company's
// records: the log is its owner's alone, its older copy too, also where a
// log others could read stood before.
TEST_F(LogFileTest, TheLogIsItsOwnersAlone) {
    const auto mode = [](const fs::path& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    };
    EXPECT_EQ(mode(path), 0600u) << "made";
    fs::permissions(path, fs::perms(0644));
    log.LogEntry(-5, "ERROR: 123-45-6789 refused");
    EXPECT_EQ(mode(path), 0600u) << "narrowed";
    log.SetMaxKB(0);
    log.LogEntry(-5, "ERROR: 123-45-6789 refused");
    EXPECT_EQ(mode(older), 0600u) << "the older copy";
}

TEST_F(LogFileTest, ControlCharactersCannotForgeLines) {
    log.LogEntry(7, "one\tfield\r\n2011-01-01 00:00:00\t0\tforged\tline");
    EXPECT_EQ(Read(path), "2011-11-18 14:05:09\t7\tModAccess\tone field  2011-01-01 00:00:00 0 forged line\r\n");
}

TEST_F(LogFileTest, TheFileBecomesTheOlderCopyPastTheLimit) {
    const std::string line = "2011-11-18 14:05:09\t1\tModAccess\tx\r\n";
    Write(older, "previous generation");
    Write(path, std::string(100000 - line.size(), 'a'));
    log.LogEntry(1, "x");
    EXPECT_EQ(fs::file_size(path), 100000u);  // exactly the limit: stays
    EXPECT_EQ(Read(older), "previous generation");

    log.LogEntry(1, "x");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(older), 100000u + line.size());

    log.LogEntry(1, "x");
    EXPECT_EQ(Read(path), line);
}

TEST_F(LogFileTest, MaxKBZeroRotatesEveryEntry) {
    log.SetMaxKB(0);
    log.LogEntry(1, "first");
    log.LogEntry(2, "second");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Read(older), "2011-11-18 14:05:09\t2\tModAccess\tsecond\r\n");
}

TEST_F(LogFileTest, SettingThePath) {
    // A missing folder whose parent exists is made, with an empty file.
    const fs::path nested = folder / "Calvexa" / "QuadrelDB.Log";
    log.SetLogPath(nested);
    EXPECT_EQ(log.LogPath(), nested);
    EXPECT_EQ(Read(nested), "");

    // An existing file keeps its content.
    Write(path, "kept\r\n");
    log.SetLogPath(path);
    EXPECT_EQ(Read(path), "kept\r\n");

    // No folder part, or a folder two levels missing: refused, path kept.
    EXPECT_THROW(log.SetLogPath("QuadrelDB.Log"), Error);
    EXPECT_THROW(log.SetLogPath(folder / "a" / "b" / "QuadrelDB.Log"), Error);
    EXPECT_EQ(log.LogPath(), path);
}

TEST(LogFile, StartsInertWithTheDefaultLimit) {
    LogFile log;
    EXPECT_EQ(log.MaxKB(), 100);
    EXPECT_EQ(log.Source(), "");
    EXPECT_TRUE(log.LogPath().empty());
    log.LogEntry(1, "lost");  // no path: nothing happens
    log.Clear();
    EXPECT_TRUE(log.LogPath().empty());
}

}  // namespace
}  // namespace quadrel
