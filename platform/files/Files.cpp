// Files and folders: whole-file reads, atomic writes and their temporary
// files, appends, folder creation.
//
// Everything goes through the POSIX calls so that a failure carries its
// errno; each is raised as a quadrel::Error whose description names the
// path and the reason.
#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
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

// A new file's mode before the umask.
mode_t CreationMode(FileAccess access) { return access == FileAccess::kOwnerOnly ? 0600 : 0666; }

// The mode of a file written with `access` where a file of `existing` mode stood.
mode_t ModeOver(mode_t existing, FileAccess access) {
    return access == FileAccess::kOwnerOnly ? existing & 0700 : existing & 07777;
}

// Names tried for a temporary file before giving up: a name of this
// process's PID may be left by an earlier process that had the same PID.
constexpr int kTemporaryNames = 16;

// The PID in a temporary file's name ("." NAME ".tmp-" PID "-" N); 0 when
// the name is not of that form.
pid_t TemporaryWriter(std::string_view name) {
    constexpr std::string_view kMark = ".tmp-";
    const std::size_t mark = name.rfind(kMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) return 0;
    const std::string_view numbers = name.substr(mark + kMark.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::string_view pid = numbers.substr(0, dash);
    const auto allDigits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    };
    if (!allDigits(pid) || !allDigits(numbers.substr(dash + 1))) return 0;
    pid_t writer = 0;
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), writer);
    return error == std::errc() && end == pid.data() + pid.size() ? writer : 0;
}

bool Runs(pid_t process) { return ::kill(process, 0) == 0 || errno != ESRCH; }

struct FolderClose {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

TemporaryFile MakeTemporaryBeside(const fs::path& target, FileAccess access) {
    const fs::path folder = target.parent_path();
    RemoveAbandonedTemporaries(folder.empty() ? fs::path(".") : folder);
    struct stat replaced {};
    const bool replaces = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);

    static std::atomic<unsigned> counter{0};
    TemporaryFile made;
    for (int tried = 0; tried < kTemporaryNames && made.descriptor < 0; ++tried) {
        made.path = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter.fetch_add(1)));
        made.descriptor = ::open(made.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode(access));
        if (made.descriptor < 0 && errno != EEXIST) break;
    }
    if (made.descriptor < 0) return made;
    // Where the file system keeps no locks, the PID alone tells a live writer.
    ::flock(made.descriptor, LOCK_EX | LOCK_NB);
    if (replaces) ::fchmod(made.descriptor, ModeOver(replaced.st_mode, access));
    return made;
}

void RemoveAbandonedTemporaries(const fs::path& folder) {
    const std::unique_ptr<DIR, FolderClose> listing(::opendir(folder.c_str()));
    if (!listing) return;
    const int at = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        const pid_t writer = TemporaryWriter(entry->d_name);
        if (writer <= 0 || Runs(writer)) continue;
        Descriptor file(::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        // A writer on another computer that shares the folder holds its file
        // locked; and the name must still be the file that was checked.
        struct stat named {};
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            ::unlinkat(at, entry->d_name, 0);
        }
    }
}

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

void WriteFileAtomically(const fs::path& path, std::string_view bytes, FileAccess access) {
    // A link is followed, so that the file it names is replaced and the link stays.
    fs::path target = path;
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        fs::path resolved = fs::canonical(path, error);
        if (!error) target = resolved;
    }
    const TemporaryFile temporary = MakeTemporaryBeside(target, access);
    Descriptor file(temporary.descriptor);
    if (file.get() < 0) RaiseFileError("Cannot write file", path, errno);
    const auto fail = [&](int error_number) {
        ::unlink(temporary.path.c_str());
        RaiseFileError("Cannot write file", path, error_number);
    };

    if (int e = WriteAll(file.get(), bytes); e != 0) fail(e);
    if (::fsync(file.get()) != 0) fail(errno);
    if (int e = file.Close(); e != 0) fail(e);
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) fail(errno);

    // Make the rename itself durable.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
}

void AppendToFile(const fs::path& path, std::string_view bytes, FileAccess access) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, CreationMode(access)));
    if (file.get() < 0) RaiseFileError("Cannot open file", path, errno);
    struct stat status {};
    if (access == FileAccess::kOwnerOnly && (::fstat(file.get(), &status) != 0 ||
                                             ((status.st_mode & 077) != 0 &&
                                              ::fchmod(file.get(), ModeOver(status.st_mode, access)) != 0))) {
        RaiseFileError("Cannot keep others from reading file", path, errno);
    }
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
