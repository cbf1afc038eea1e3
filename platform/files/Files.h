// Files and folders as the system uses them.
//
// Text files are read as UTF-8; a file that is not valid UTF-8 (one brought
// over from Windows) is read as Windows-1252 and handed back in UTF-8.
// Files are written whole through a temporary file in the same folder and a
// rename, so a crash mid-write never leaves a half-written file behind.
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
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Appends `bytes` to the file, creating it when missing. Raises on failure.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder and its missing parents. Raises on failure.
void CreateFolders(const std::filesystem::path& path);

}  // namespace platform
