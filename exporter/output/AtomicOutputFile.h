// A file written as a stream and put in place whole.
//
// Export files can be large, so they are written through a buffer rather
// than built as one text. The bytes go to a temporary file beside the
// target; Commit() flushes it to disk and renames it over the target, so a
// failed or abandoned write never leaves a half-written export and an
// existing file stays as it was. A link is followed: the file it names is
// replaced. The replacement keeps the permissions of the file it replaces.
// The temporary file is platform::MakeTemporaryBeside's, so the one a
// killed export left in the folder is removed by the next. Failures raise
// quadrel::Error naming the path and the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

class AtomicOutputFile {
public:
    explicit AtomicOutputFile(const std::filesystem::path& target);
    ~AtomicOutputFile();  // removes the temporary file unless committed
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Small pieces are gathered in a buffer; a large one is written at once.
    void Write(std::string_view bytes);
    void Write(char c) { Write(std::string_view(&c, 1)); }

    // The temporary file, for writers that open the path themselves (the
    // workbook writer). Call CloseForExternalWriter() first.
    const std::filesystem::path& TemporaryPath() const noexcept { return temporary_; }
    void CloseForExternalWriter();

    // Flushes, syncs and renames the file over the target.
    void Commit();

private:
    void Flush();
    void WriteOut(std::string_view bytes);
    [[noreturn]] void Fail(const char* action, int errorNumber);

    std::filesystem::path target_;    // as the caller named it
    std::filesystem::path resolved_;  // a link followed
    std::filesystem::path temporary_;
    int fd_ = -1;
    int held_ = -1;  // fd_ once handed to another writer, kept open for its lock
    std::string buffer_;
    bool committed_ = false;
};

}  // namespace tessaly
