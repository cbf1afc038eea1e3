// An opener for tests: it records the paths it was asked to open and opens
// none, so a test can check which file the export would have shown.
#pragma once

#include <filesystem>
#include <vector>

#include "exporter/output/FileOpener.h"

namespace tessaly {

// Records the paths it was asked to open.
class RecordingFileOpener : public FileOpener {
public:
    std::vector<std::filesystem::path> opened;
    void Open(const std::filesystem::path& path) override { opened.push_back(path); }
};

}  // namespace tessaly
