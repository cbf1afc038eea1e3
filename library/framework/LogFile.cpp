// The status log file: appending entries and turning a full file into the
// older copy.
#include "library/framework/LogFile.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/clock/Clock.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"

namespace quadrel {
namespace {

// One field of a line, its TAB, CR and LF each written as a blank: kept,
// they would end the field or the line, and the log's next reader would
// take the rest of the text for another entry.
void AppendField(std::string& line, std::string_view text) {
    for (char c : text) line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

std::string Timestamp() {
    const platform::CivilTime t = platform::LocalNow();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

std::filesystem::path OlderCopy(const std::filesystem::path& path) {
    std::filesystem::path older = path;
    older += "-old";
    return older;
}

}  // namespace

void LogFile::SetLogPath(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty() || !path.has_filename()) {
        throw Error(platform_errors::kPathFileAccess, "LogFile",
                    "The log path \"" + path.string() + "\" names no folder");
    }
    std::error_code ignored;
    std::filesystem::create_directory(folder, ignored);  // the last level only
    if (!platform::FileExists(path)) platform::AppendToFile(path, {}, platform::FileAccess::kOwnerOnly);
    log_path_ = path;
}

void LogFile::Clear() noexcept {
    if (log_path_.empty()) return;
    try {
        platform::AppendToFile(log_path_, {}, platform::FileAccess::kOwnerOnly);
    } catch (...) {
    }
}

void LogFile::LogEntry(std::int32_t status_code, std::string_view description) noexcept {
    if (log_path_.empty()) return;
    try {
        std::string line = Timestamp();
        line += '\t';
        line += std::to_string(status_code);
        line += '\t';
        AppendField(line, source_);
        line += '\t';
        AppendField(line, description);
        line += "\r\n";
        platform::AppendToFile(log_path_, line, platform::FileAccess::kOwnerOnly);
    } catch (...) {
        return;  // the entry is lost
    }

    std::error_code ec;
    const auto size = std::filesystem::file_size(log_path_, ec);
    // Past the limit means more than MaxKB * 1000 bytes (100 001 bytes is
    // past 100 KB; 100 000 is not).
    if (ec || static_cast<std::int64_t>(size) <= static_cast<std::int64_t>(max_kb_) * 1000) return;
    const std::filesystem::path older = OlderCopy(log_path_);
    std::filesystem::remove(older, ec);
    std::filesystem::rename(log_path_, older, ec);
}

}  // namespace quadrel
