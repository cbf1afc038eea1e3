// Writing the program's own text files: the settings report, the filter
// selection file, map files and the bank deposit file.
//
// Every write ends the text with CR LF; text files are UTF-8. A relative
// name lands in the documents folder (created when missing); a full path is
// used as it stands. Replacing goes through a temporary file and a rename,
// so a failed write leaves the old file whole. A write that fails shows one
// message, with the program's title and the reason, and returns false: it
// is never retried without end.
#pragma once

#include <filesystem>
#include <string_view>

#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

enum class WriteMode { Replace, Append };

// The path a file name stands for: a relative name in the documents folder.
std::filesystem::path ProgramFilePath(const ProgramFolders& folders,
                                      const std::filesystem::path& fileName);

bool WriteProgramFile(const ProgramFolders& folders, const std::filesystem::path& fileName,
                      std::string_view text, WriteMode mode, UserInterface& ui);

// Shows the one message of a failed write, in an OK box without an icon
// under the program's title (call inside a catch block).
void ShowWriteFailure(UserInterface& ui);

}  // namespace tessaly
