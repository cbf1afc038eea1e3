// The folder each of the program's file choosers opens in.
//
// The export's save dialog, the field map window's "Save As" and its "Load
// Map" each open in the folder last used for the same purpose, while that
// folder still exists, else in the program's folder under the user's
// documents (`DocumentsFolder`), never in the folder the program happened
// to start in. The folders are remembered per user in the settings store,
// section "Folders", one key per purpose, so that they outlast the run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/settings/ProgramFolders.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

inline constexpr std::string_view kFoldersSection = "Folders";

// The purposes of the file choosers; each has a folder of its own.
enum class FileChooser { Export, MapSaveAs, LoadMap };

// The settings key of a chooser's folder: "Export", "Map Save As", "Load Map".
std::string_view ChooserFolderKey(FileChooser chooser) noexcept;

// The folder `chooser` opens in.
std::filesystem::path ChooserFolder(const platform::SettingsStore& store, const ProgramFolders& folders,
                                    FileChooser chooser);

// Remembers the folder of `chosen` (a file the chooser gave) as the folder
// the chooser opens in next time. A store that cannot be written keeps the
// folder it had: the chooser then opens where it did before.
void RememberChooserFolder(platform::SettingsStore& store, FileChooser chooser, const std::filesystem::path& chosen);

}  // namespace tessaly
