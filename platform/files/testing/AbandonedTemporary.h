// What a writer killed mid-write leaves for tests of its removal: the
// temporary file beside a target, named as platform::MakeTemporaryBeside
// names it, of a process that is gone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {

// A PID no process can have: one above the kernel's pid_max.
inline pid_t GoneProcess() {
    long most = 4194304;  // the kernel's limit of pid_max
    std::ifstream("/proc/sys/kernel/pid_max") >> most;
    return static_cast<pid_t>(most + 1);
}

// The temporary file of `writer`'s write number `count` to `target`, made
// here with a few bytes (not with a write of this layer, which would remove
// those left before).
inline std::filesystem::path LeaveTemporary(const std::filesystem::path& target, pid_t writer, unsigned count = 0) {
    const std::filesystem::path left = target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                                              std::to_string(writer) + "-" + std::to_string(count));
    std::ofstream(left, std::ios::binary) << "half an export";
    return left;
}

}  // namespace platform
