// Reading, writing and creating files and folders.
#include "platform/files/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/error/Error.h"
#include "platform/error/testing/RaisedError.h"
#include "platform/files/testing/AbandonedTemporary.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using quadrel::Error;
using quadrel::testing::RaisedBy;
namespace errors = quadrel::platform_errors;

// Runs the file functions against real files in a temporary folder that belongs to the fixture, so
// no test sees what another left there. The tests set up a state with the write functions or plain
// POSIX calls, act, and then check bytes, mode bits or the folder's entries. Failures are caught
// with RaisedBy and judged by the error's number or by the path in its description.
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
    // The std::error_code overloads behind both checks give false for a missing path instead of
    // throwing.
    EXPECT_FALSE(FileExists(folder_ / "missing"));
    EXPECT_FALSE(FolderExists(folder_ / "missing"));
}

TEST_F(FilesTest, TextIsUtf8WithWindowsFallbackAndNoByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The mark is dropped before the UTF-8 check, so "bom then cp1252" leaves "Caf\xE9", whose
    // last byte begins a sequence that never ends, and the rest is read as Windows-1252. That
    // literal is in two parts because a hex escape takes in all hex digits that follow, and "C" is
    // one.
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
    // The read buffer holds 65536 bytes, so this size needs at least five reads. The 'Z' at 123456
    // falls in the second buffer-full, so blocks put together in the wrong order would show, not
    // just a wrong length.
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

    // A folder can be opened read-only, so the failure comes from the type check after the open,
    // as EISDIR, which maps to kPathFileAccess.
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
    // The mode is copied from the old file to the temporary one before the rename; without that
    // the new file would have the mode the umask leaves of 0666.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    WriteFileAtomically(file, "b");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const fs::path link = folder_ / "link";
    fs::create_symlink(file, link);
    // A rename onto the link would replace the link itself, so the write resolves it first and
    // puts its temporary file beside the real target.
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
    // Here the temporary file is already written when the rename onto a folder fails, so this case
    // also covers its removal: "occupied" must be the one entry left.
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
    // Appending creates a missing file but not a missing folder.
    EXPECT_EQ(RaisedBy([&] { AppendToFile(folder_ / "none" / "x.log", "a"); }).Number(),
              errors::kFileNotFound);
}

// A file of the company's answers or of a secret is its owner's alone,
// whatever the umask lets through: new, or narrowed where others could read
// it before, whether it is replaced or extended.
TEST_F(FilesTest, OwnerOnlyWritesLeaveNothingToOthers) {
    struct Case {
        const char* name;
        mode_t before;  // 0: no file yet
        bool append;
        mode_t after;
    };
    // An existing mode is masked with 0700: 0666 becomes 0600, while 0400 stays 0400 and gains no
    // write bit. The read-only file can still be replaced, since a rename needs write permission
    // on the folder and not on the file.
    const Case cases[] = {
        {"replaced, new", 0, false, 0600},
        {"replaced, open to all", 0666, false, 0600},
        {"replaced, the owner's to read only", 0400, false, 0400},
        {"extended, new", 0, true, 0600},
        {"extended, open to all", 0664, true, 0600},
    };
    // With a umask of 0 a new file gets exactly the mode asked for, so a strict umask cannot hide
    // a mode that is too open. The umask belongs to the whole process, so the destructor restores
    // it even when an ASSERT leaves the test early.
    struct OpenUmask {
        mode_t before = ::umask(0);
        ~OpenUmask() { ::umask(before); }
    } openUmask;
    for (const Case& c : cases) {
        const fs::path file = folder_ / c.name;
        if (c.before != 0) {
            WriteFileAtomically(file, "before ");
            ASSERT_EQ(::chmod(file.c_str(), c.before), 0) << c.name;
        }
        if (c.append) {
            AppendToFile(file, "answers", FileAccess::kOwnerOnly);
        } else {
            WriteFileAtomically(file, "answers", FileAccess::kOwnerOnly);
        }
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_mode & 07777, c.after) << c.name;
        EXPECT_EQ(ReadFileBytes(file), c.append && c.before != 0 ? "before answers" : "answers") << c.name;
    }
}

// A write removes from its folder the temporary files of writers that are
// gone, whatever file they were writing, and nothing else: no file of a
// running process, of another name, no folder, no link, no file a writer
// elsewhere holds locked.
TEST_F(FilesTest, AWriteRemovesTheTemporaryFilesOfWritersThatAreGone) {
    const std::string gone = std::to_string(GoneProcess());
    // Puts the gone process's PID in place of "PID"; names without it are used as they stand. The
    // stream is a temporary object, so the file is closed again before the path is returned.
    const auto left = [&](std::string name) {
        if (const std::size_t at = name.find("PID"); at != std::string::npos) name.replace(at, 3, gone);
        const fs::path file = folder_ / name;
        std::ofstream(file) << "half a file";
        return file;
    };
    struct Case {
        fs::path file;
        bool removed;
    };
    // The names that stay each miss one condition: a live PID, a PID of 0, no leading dot, a
    // suffix after the number, no second dash, no digits after it, or no name before ".tmp-". The
    // target's name plays no part, so ".other.txt" goes as well.
    const Case cases[] = {
        {left(".out.csv.tmp-PID-0"), true},
        {left(".other.txt.tmp-PID-12"), true},
        {left(".out.csv.tmp-" + std::to_string(::getpid()) + "-7"), false},  // this test's own
        {left(".out.csv.tmp-0-0"), false},
        {left("out.csv.tmp-PID-0"), false},
        {left(".out.csv.tmp-PID-0.bak"), false},
        {left(".out.csv.tmp-PID"), false},
        {left(".out.csv.tmp-PID-"), false},
        {left(".tmp-PID-0"), false},
    };
    const fs::path folder = folder_ / (".saved.tmp-" + gone + "-0");
    CreateFolders(folder);
    const fs::path link = folder_ / (".link.tmp-" + gone + "-0");
    const fs::path linked = left("linked.txt");
    fs::create_symlink(linked, link);
    const fs::path locked = left(".locked.tmp-PID-0");
    // A flock belongs to the open file description, so this one blocks the cleanup's own attempt
    // although both are in one process. That attempt does not wait; it skips the file.
    const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // Making the temporary file for this write is what starts the cleanup.
    WriteFileAtomically(folder_ / "out.csv", "whole");
    for (const Case& c : cases) {
        EXPECT_EQ(!fs::exists(c.file), c.removed) << c.file.filename();
    }
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(fs::is_symlink(link) && FileExists(linked));
    EXPECT_TRUE(FileExists(locked)) << "locked by a writer that shares the folder";
    ::close(holder);
    // Closing the holder released the lock, so the same file goes now, which shows that the lock
    // alone had kept it.
    WriteFileAtomically(folder_ / "out.csv", "whole again");
    EXPECT_FALSE(FileExists(locked)) << "let go";
    EXPECT_EQ(ReadFileBytes(folder_ / "out.csv"), "whole again");
}

TEST_F(FilesTest, CreateFoldersMakesParentsAndRefusesAFileInTheWay) {
    const fs::path deep = folder_ / "a" / "b" / "c";
    CreateFolders(deep);
    EXPECT_TRUE(FolderExists(deep));
    CreateFolders(deep);  // already there: nothing to do

    WriteFileAtomically(folder_ / "file", "x");
    // The path runs through an ordinary file, so no folder can be made below it.
    const Error error = RaisedBy([&] { CreateFolders(folder_ / "file" / "sub"); });
    EXPECT_NE(error.Description().find("file"), std::string::npos);
}

}  // namespace
}  // namespace platform
