// Streaming a file to a temporary name and renaming it into place.
#include "exporter/output/AtomicOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/error/Error.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

AtomicOutputFile::AtomicOutputFile(const fs::path& target) : target_(target), resolved_(target) {
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        fs::path canonical = fs::weakly_canonical(target, error);
        if (!error) resolved_ = canonical;
    }
    platform::TemporaryFile temporary = platform::MakeTemporaryBeside(resolved_, platform::FileAccess::kAsBefore);
    if (temporary.descriptor < 0) Fail("Cannot write file", errno);
    temporary_ = std::move(temporary.path);
    fd_ = temporary.descriptor;
    buffer_.reserve(kBufferSize);
}

AtomicOutputFile::~AtomicOutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (held_ >= 0) ::close(held_);
    if (!committed_) ::unlink(temporary_.c_str());
}

void AtomicOutputFile::Fail(const char* action, int errorNumber) {
    const std::uint32_t number = (errorNumber == ENOENT || errorNumber == ENOTDIR)
                                     ? quadrel::platform_errors::kFileNotFound
                                     : quadrel::platform_errors::kPathFileAccess;
    throw quadrel::Error(number, "Export", std::string(action) + " \"" + target_.string() +
                                               "\": " + std::strerror(errorNumber));
}

void AtomicOutputFile::WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write file", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicOutputFile::Flush() {
    WriteOut(buffer_);
    buffer_.clear();
}

void AtomicOutputFile::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
        // A large piece goes to the file as it stands, not through the buffer.
        WriteOut(bytes);
        return;
    }
    buffer_.append(bytes);
}

void AtomicOutputFile::CloseForExternalWriter() {
    Flush();
    // Nothing more is written through it, but it stays open: its lock
    // tells a writer that shares the folder that the file is in use.
    held_ = fd_;
    fd_ = -1;
}

void AtomicOutputFile::Commit() {
    if (fd_ >= 0) {
        Flush();
        if (::fsync(fd_) != 0) Fail("Cannot write file", errno);
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) Fail("Cannot write file", errno);
    } else {
        // Written by another writer: make its bytes durable before the rename.
        const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) Fail("Cannot write file", errno);
    committed_ = true;
    if (held_ >= 0) ::close(held_);
    held_ = -1;
    const fs::path folder = resolved_.parent_path().empty() ? fs::path(".") : resolved_.parent_path();
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

}  // namespace tessaly
