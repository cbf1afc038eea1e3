// Reading, writing and creating files and folders.
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error/Error.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using quadrel::Error;
namespace errors = quadrel::platform_errors;

// Runs `action` and returns the error it raised; fails the test when none.
template <typename Action>
Error RaisedBy(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return Error(0, "", "");
}

class FilesTest : public ::testing::Test {
protected:
    TemporaryFolder folder_;
};

TEST_F(FilesTest, ExistenceTellsFilesFromFolders) {
    const fs::path file = folder_ / "a.txt";
    WriteFileAtomically(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_TRUE(FolderExists(folder_.Path()));
    EXPECT_FALSE(FileExists(folder_.Path()));
    EXPECT_FALSE(FileExists(folder_ / "missing"));
    EXPECT_FALSE(FolderExists(folder_ / "missing"));
}

TEST_F(FilesTest, TextIsUtf8WithWindowsFallbackAndNoByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"utf8", "Café €\r\n", "Café €\r\n"},
        {"bom", "\xEF\xBB\xBFK=v\n", "K=v\n"},
        {"cp1252", "Caf\xE9 \x80\r\n", "Café €\r\n"},
        {"bom then cp1252", "\xEF\xBB\xBF" "Caf\xE9", "Café"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        const fs::path file = folder_ / c.name;
        WriteFileAtomically(file, c.bytes);
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.name;
        EXPECT_EQ(ReadTextFile(file), c.text) << c.name;
    }
}

TEST_F(FilesTest, ReadsLargeFilesWhole) {
    std::string bytes(300000, 'q');
    bytes[123456] = 'Z';
    WriteFileAtomically(folder_ / "big", bytes);
    EXPECT_EQ(ReadFileBytes(folder_ / "big"), bytes);
}

TEST_F(FilesTest, ReadFailuresNameThePath) {
    const fs::path missing = folder_ / "missing.ini";
    Error error = RaisedBy([&] { ReadTextFile(missing); });
    EXPECT_EQ(error.Number(), errors::kFileNotFound);
    EXPECT_NE(error.Description().find(missing.string()), std::string::npos) << error.Description();

    error = RaisedBy([&] { ReadFileBytes(folder_.Path()); });
    EXPECT_EQ(error.Number(), errors::kPathFileAccess);
    EXPECT_NE(error.Description().find(folder_.Path().string()), std::string::npos);
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    const fs::path file = folder_ / "settings.ini";
    WriteFileAtomically(file, "first");
    WriteFileAtomically(file, "second, longer");
    EXPECT_EQ(ReadFileBytes(file), "second, longer");
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, AtomicWriteKeepsPermissionsAndFollowsLinks) {
    const fs::path file = folder_ / "private";
    WriteFileAtomically(file, "a");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    WriteFileAtomically(file, "b");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const fs::path link = folder_ / "link";
    fs::create_symlink(file, link);
    WriteFileAtomically(link, "through the link");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(file), "through the link");
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheOldFile) {
    const fs::path missing_folder = folder_ / "no" / "such" / "folder" / "out.csv";
    Error error = RaisedBy([&] { WriteFileAtomically(missing_folder, "x"); });
    EXPECT_EQ(error.Number(), errors::kFileNotFound);
    EXPECT_NE(error.Description().find(missing_folder.string()), std::string::npos);

    // A folder standing where the file should go cannot be replaced.
    const fs::path occupied = folder_ / "occupied";
    CreateFolders(occupied / "inside");
    error = RaisedBy([&] { WriteFileAtomically(occupied, "x"); });
    EXPECT_EQ(error.Number(), errors::kPathFileAccess);
    EXPECT_TRUE(FolderExists(occupied / "inside"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "temporary file left behind";
}

TEST_F(FilesTest, AppendCreatesThenExtends) {
    const fs::path log = folder_ / "trace.log";
    AppendToFile(log, "one\r\n");
    AppendToFile(log, "two\r\n");
    EXPECT_EQ(ReadFileBytes(log), "one\r\ntwo\r\n");
    EXPECT_EQ(RaisedBy([&] { AppendToFile(folder_ / "none" / "x.log", "a"); }).Number(),
              errors::kFileNotFound);
}

TEST_F(FilesTest, CreateFoldersMakesParentsAndRefusesAFileInTheWay) {
    const fs::path deep = folder_ / "a" / "b" / "c";
    CreateFolders(deep);
    EXPECT_TRUE(FolderExists(deep));
    CreateFolders(deep);  // already there: nothing to do

    WriteFileAtomically(folder_ / "file", "x");
    const Error error = RaisedBy([&] { CreateFolders(folder_ / "file" / "sub"); });
    EXPECT_NE(error.Description().find("file"), std::string::npos);
}

}  // namespace
}  // namespace platform
