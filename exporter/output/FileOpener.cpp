// Starting xdg-open on a file without a shell.
#include "exporter/output/FileOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/error/Error.h"

extern char** environ;

namespace tessaly {

void DesktopFileOpener::Open(const std::filesystem::path& path) {
    // An absolute path never starts with "-", so it cannot read as an option.
    const std::string file = std::filesystem::absolute(path).string();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        // Debian recommends it with the exporter, so an install may go without.
        const std::string missing = error == ENOENT ? "; it comes with the package xdg-utils" : "";
        throw quadrel::Error(quadrel::platform_errors::kFileNotFound, "FileOpener",
                             "The file \"" + file + "\" could not be opened: xdg-open could not "
                             "be started (" + std::strerror(error) + ")" + missing);
    }
    // Reap the opener when it ends, without making the program wait.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace tessaly
