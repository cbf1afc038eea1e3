// Files and folders: whole-file reads, atomic writes, appends, folder creation.
//
// Everything goes through the POSIX calls so that a failure carries its
// errno; each is raised as a quadrel::Error whose description names the
// path and the reason.
#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/error/Error.h"
#include "platform/text/Cp1252.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSource = "Files";

[[noreturn]] void RaiseFileError(const char* action, const fs::path& path, int error_number) {
    const std::uint32_t number = (error_number == ENOENT || error_number == ENOTDIR)
                                     ? quadrel::platform_errors::kFileNotFound
                                     : quadrel::platform_errors::kPathFileAccess;
    throw quadrel::Error(number, kSource,
                         std::string(action) + " \"" + path.string() + "\": " +
                             std::strerror(error_number));
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    // Closes now and reports the errno of a failed close (0 when it worked).
    int Close() noexcept {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Writes all of `bytes`; returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A fresh name for the temporary file beside `target`, hidden and unique to
// this process and call.
fs::path TemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

}  // namespace

bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool FolderExists(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string ReadFileBytes(const fs::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) RaiseFileError("Cannot open file", path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) RaiseFileError("Cannot read file", path, errno);
    if (S_ISDIR(status.st_mode)) RaiseFileError("Cannot read file", path, EISDIR);

    std::string bytes;
    if (status.st_size > 0) bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseFileError("Cannot read file", path, errno);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::string ReadTextFile(const fs::path& path) { return DecodeText(ReadFileBytes(path)); }

std::string DecodeText(std::string bytes) {
    std::string_view text = bytes;
    const bool has_bom = text.starts_with("\xEF\xBB\xBF");
    if (has_bom) text.remove_prefix(3);
    if (IsValidUtf8(text)) {
        if (has_bom) bytes.erase(0, 3);
        return bytes;
    }
    return Cp1252ToUtf8(text);
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
    // A link is followed, so that the file it names is replaced and the link stays.
    fs::path target = path;
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        fs::path resolved = fs::canonical(path, error);
        if (!error) target = resolved;
    }
    const fs::path temporary = TemporaryBeside(target);

    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) RaiseFileError("Cannot write file", path, errno);
    const auto fail = [&](int error_number) {
        ::unlink(temporary.c_str());
        RaiseFileError("Cannot write file", path, error_number);
    };

    // The replacement keeps the permissions of the file it replaces.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        ::fchmod(file.get(), status.st_mode & 07777);
    }
    if (int e = WriteAll(file.get(), bytes); e != 0) fail(e);
    if (::fsync(file.get()) != 0) fail(errno);
    if (int e = file.Close(); e != 0) fail(e);
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);

    // Make the rename itself durable.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) RaiseFileError("Cannot open file", path, errno);
    if (int e = WriteAll(file.get(), bytes); e != 0) RaiseFileError("Cannot write file", path, e);
    if (int e = file.Close(); e != 0) RaiseFileError("Cannot write file", path, e);
}

void CreateFolders(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !fs::is_directory(path)) {
        RaiseFileError("Cannot create folder", path, error ? error.value() : EEXIST);
    }
}

}  // namespace platform
