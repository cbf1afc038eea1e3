// Opening a written file with the program the desktop chooses for it.
//
// After an export the program opens the file (a workbook or delimited text
// in the spreadsheet program, the bank deposit file in a text editor: the
// desktop decides by the file's type). The real opener starts "xdg-open"
// with the file's absolute path as its one argument, through posix_spawnp
// and never a shell, so no file name can run a command; it does not wait
// for the program it starts. Tests use the recording opener of
// testing/RecordingFileOpener.h.
#pragma once

#include <filesystem>

namespace tessaly {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Raises quadrel::Error when the opener cannot be started.
    virtual void Open(const std::filesystem::path& path) = 0;
};

class DesktopFileOpener : public FileOpener {
public:
    void Open(const std::filesystem::path& path) override;
};

}  // namespace tessaly
