// The file choosers' folders, remembered per purpose.
#include "exporter/settings/ChooserFolders.h"

#include <system_error>

namespace tessaly {

std::string_view ChooserFolderKey(FileChooser chooser) noexcept {
    switch (chooser) {
        case FileChooser::Export: return "Export";
        case FileChooser::MapSaveAs: return "Map Save As";
        case FileChooser::LoadMap: return "Load Map";
    }
    return "Export";
}

std::filesystem::path ChooserFolder(const platform::SettingsStore& store, const ProgramFolders& folders,
                                    FileChooser chooser) {
    std::string remembered;
    try {
        remembered = store.Get(kFoldersSection, ChooserFolderKey(chooser));
    } catch (...) {
        // An unreadable store is reported where the settings are read; the
        // chooser opens in the documents folder meanwhile.
    }
    std::error_code error;
    if (!remembered.empty() && std::filesystem::is_directory(remembered, error)) return remembered;
    return folders.documents;
}

void RememberChooserFolder(platform::SettingsStore& store, FileChooser chooser, const std::filesystem::path& chosen) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(chosen, error).parent_path();
    if (error || folder.empty()) return;
    try {
        store.Set(kFoldersSection, ChooserFolderKey(chooser), folder.string());
    } catch (...) {
        // The file was written or read all the same; a store that cannot
        // be written is reported by the settings saved before each dialog.
    }
}

}  // namespace tessaly
