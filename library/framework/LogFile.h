// A status log in a tab-separated text file that keeps its size in bounds.
//
// Each entry is one line: local date and time (yyyy-mm-dd hh:mm:ss), TAB,
// the status code in signed decimal, TAB, Source, TAB, the description,
// CR LF. A TAB, CR or LF inside the source or description is written as a
// blank, so one entry is always one line. Once the file grows past MaxKB
// thousand bytes it becomes the single older copy, LogPath + "-old", and the
// next entry starts a new file. The entries hold QuickBooks' refusals and
// values of the company's records, so the file is its owner's to read
// alone (0600; one that others could read is narrowed at the next write).
//
// The library's start-up makes one per thread, the database log that the
// database mirror writes to; clients may make their own. The file is opened
// only inside one call, so several objects may write the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quadrel {

class LogFile {
public:
    std::int16_t MaxKB() const noexcept { return max_kb_; }
    void SetMaxKB(std::int16_t max_kb) noexcept { max_kb_ = max_kb; }

    const std::string& Source() const noexcept { return source_; }
    void SetSource(std::string source) { source_ = std::move(source); }

    // The log file; empty (the start) means the object writes nothing.
    const std::filesystem::path& LogPath() const noexcept { return log_path_; }
    // Creates the file's folder (its last level only) and an empty file when
    // missing, then keeps the path. A path without a folder part, or a file
    // that cannot be created, raises an error and keeps the old path.
    void SetLogPath(const std::filesystem::path& path);

    // Creates the file empty when it is missing; never fails.
    void Clear() noexcept;

    // Appends one entry and rotates the file when it is past MaxKB. Never
    // reports a failure: an entry that cannot be written is lost.
    void LogEntry(std::int32_t status_code, std::string_view description) noexcept;

private:
    std::int16_t max_kb_ = 100;
    std::string source_;
    std::filesystem::path log_path_;
};

}  // namespace quadrel
