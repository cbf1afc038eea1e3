// The edition from the executable's name, and the product folders.
#include "exporter/settings/ProgramFolders.h"

#include "exporter/grid/FieldTypeTable.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace fs = std::filesystem;

// Turns the executable's name into an edition, the edition into a product folder name, and that
// name into the folders the program works in. Find joins the paths and creates no product folder;
// CheckUserFolders later creates the missing ones and may replace a path in the same
// ProgramFolders object. A path copied out before that call can therefore differ in case from the
// folder in use.
ProgramEdition ProgramEdition::FromExecutableName(std::string_view fileName) {
    std::string stem = fs::path(std::string(fileName)).stem().string();
    for (char& c : stem) {
        if (c == '-' || c == '_') c = ' ';
    }
    return ProgramEdition{platform::ContainsNoCase(stem, "SERVER EDITION")};
}

std::string ProgramEdition::Title() const {
    return std::string(isServerEdition ? kServerProgramTitle : kProgramTitle);
}

std::string ProgramEdition::ProductFolderName() const {
    return std::string(isServerEdition ? kServerProductFolderName : kProductFolderName);
}

ProgramFolders ProgramFolders::Find(const ProgramEdition& edition) {
    const std::string product = edition.ProductFolderName();
    const auto under = [&](const std::optional<fs::path>& special) {
        // An unknown special folder gives an empty path. Joining the product name to nothing would
        // give a relative path, resolved against the current directory; CheckFolder skips empty
        // paths.
        return special ? *special / product : fs::path();
    };
    ProgramFolders folders;
    folders.documents = under(platform::DocumentsFolder());
    folders.commonAppData = under(platform::CommonAppDataFolder());
    folders.appData = under(platform::UserAppDataFolder());
    folders.executable = platform::ExecutableFolder();
    folders.shipped = ShippedFilesFolder(folders.executable);
    return folders;
}

fs::path ShippedFilesFolder(const fs::path& executable) {
    // The ".." is resolved in the text alone, without following links: /opt/bin gives
    // /opt/share/tessaly-exporter.
    const fs::path installed = (executable / ".." / "share" / "tessaly-exporter").lexically_normal();
    if (!platform::FileExists(executable / kFieldTypeFileName) && platform::FileExists(installed / kFieldTypeFileName)) {
        return installed;
    }
    return executable;
}

namespace {

// Makes sure `folder` exists; a sibling differing only in case stands in.
void CheckFolder(fs::path& folder) {
    if (folder.empty() || platform::FolderExists(folder)) return;
    const fs::path parent = folder.parent_path();
    std::error_code error;
    if (platform::FolderExists(parent)) {
        const std::string name = folder.filename().string();
        // With the error code, a parent that cannot be opened gives an empty loop instead of an
        // exception, and control falls through to CreateFolders.
        for (const auto& entry : fs::directory_iterator(parent, error)) {
            if (entry.is_directory(error) && platform::EqualsNoCase(entry.path().filename().string(), name)) {
                // Writes through the reference, so the caller's ProgramFolders then holds the
                // spelling found on disk.
                folder = entry.path();
                return;
            }
        }
    }
    platform::CreateFolders(folder);
}

}  // namespace

void CheckUserFolders(ProgramFolders& folders, UserInterface& ui) {
    try {
        CheckFolder(folders.documents);
        CheckFolder(folders.commonAppData);
        CheckFolder(folders.appData);
    } catch (...) {
        ShowErrorBox(ui, "frmLantern: Function CheckUserFolders");
    }
}

}  // namespace tessaly
