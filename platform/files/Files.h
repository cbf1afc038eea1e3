// Files and folders as the system uses them.
//
// Text files are read as UTF-8; a file that is not valid UTF-8 (one brought
// over from Windows) is read as Windows-1252 and handed back in UTF-8.
// Files are written whole through a temporary file in the same folder and a
// rename, so a crash mid-write never leaves a half-written file behind; the
// temporary file a killed writer leaves is removed by the next write into
// that folder.
// Failures are raised as quadrel::Error with the platform's file numbers
// (kFileNotFound when the file or a folder on its path is missing,
// kPathFileAccess for every other failure) and a description that names the
// path and the reason, e.g. `Cannot open file "/home/ann/map.txt": No such
// file or directory`. testing/TemporaryFolder.h holds the temporary folder
// tests use.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Who may read a file the system writes.
enum class FileAccess {
    // As the file it replaces or extends; a new one as the umask leaves 0666.
    kAsBefore,
    // Its owner alone, for a file of the company's answers or a secret: a
    // new file 0600, an existing one stripped of every permission of group
    // and others; at no moment open to others, not even while it is written.
    kOwnerOnly,
};

// True when an ordinary file (not a folder) exists at `path`.
bool FileExists(const std::filesystem::path& path);
bool FolderExists(const std::filesystem::path& path);

// The file's bytes as they stand. Raises when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// The file's text in UTF-8 (Windows-1252 read when not valid UTF-8). A
// leading UTF-8 byte-order mark is dropped. Raises when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

// The same reading of bytes already in memory: ReadTextFile is
// DecodeText(ReadFileBytes(path)).
std::string DecodeText(std::string bytes);

// Replaces the file's content with `bytes` atomically (temporary file in the
// same folder, flushed, then renamed over the target). Raises on failure and
// leaves the previous file as it was.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         FileAccess access = FileAccess::kAsBefore);

// Appends `bytes` to the file, creating it when missing. Raises on failure
// (also when a file of kOwnerOnly cannot be narrowed: nothing is written).
void AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  FileAccess access = FileAccess::kAsBefore);

// The temporary file a write fills before it takes the place of its target.
struct TemporaryFile {
    std::filesystem::path path;
    int descriptor = -1;  // open for writing; its writer closes it
};

// Makes the temporary file for a write that replaces `target`:
// ".NAME.tmp-PID-N" beside it, new, of the mode `access` gives the target,
// and locked (flock) while its descriptor stays open, so that no writer on
// another computer that shares the folder takes it for abandoned. The
// abandoned temporaries of that folder are removed first
// (RemoveAbandonedTemporaries). A descriptor of -1 with errno set when it
// cannot be made.
TemporaryFile MakeTemporaryBeside(const std::filesystem::path& target, FileAccess access);

// Removes from `folder` the temporary files of writers that are gone:
// ordinary files named "." NAME ".tmp-" PID "-" N whose process no longer
// runs on this computer and that nobody holds locked. Nothing else is
// touched: no other name, no folder or link, never a file of a running
// process. A file that cannot be checked or removed stays.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);

// Creates the folder and its missing parents. Raises on failure.
void CreateFolders(const std::filesystem::path& path);

}  // namespace platform
