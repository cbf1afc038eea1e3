// The real QuickBooks answers the tests read: the files of the folder
// "responses" of QUADREL_REALDATA_DIR, the folder of real qbXML traffic.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform::testing {

inline constexpr const char* kNoRealResponses = "QUADREL_REALDATA_DIR does not name the folder of real qbXML traffic";

// In name order; none where QUADREL_REALDATA_DIR names no such folder.
inline std::vector<std::filesystem::path> RealResponseFiles() {
    std::vector<std::filesystem::path> files;
    const char* folder = std::getenv("QUADREL_REALDATA_DIR");
    if (folder == nullptr) return files;
    const std::filesystem::path responses = std::filesystem::path(folder) / "responses";
    if (!std::filesystem::is_directory(responses)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(responses)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace platform::testing
