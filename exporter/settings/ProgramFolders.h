// The program's edition and the folders where it keeps its files.
//
// The server edition is chosen by the executable's name: it runs as the
// server edition when its file name, without extension, with "-" and "_"
// read as blanks, contains "SERVER EDITION" in any case (a link named
// tessaly-exporter-server-edition). The edition decides the program's title
// and the product folder's name, which the program keeps under the user's
// documents folder (its own files: settings report, filter selections, map
// files) and under the user and common application-data folders. The files
// the program ships with (the column-type file "fields.tsy", the help file)
// stand beside the executable in a build, and in the installed tree under
// <prefix>/share/tessaly-exporter while the executable is in <prefix>/bin.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

struct ProgramEdition {
    bool isServerEdition = false;

    static ProgramEdition FromExecutableName(std::string_view fileName);
    std::string Title() const;
    std::string ProductFolderName() const;
};

struct ProgramFolders {
    // Each is the special folder followed by the product folder's name;
    // empty when the special folder is unknown (no HOME).
    std::filesystem::path documents;      // `DocumentsFolder`
    std::filesystem::path commonAppData;  // `CommonAppDataFolder`
    std::filesystem::path appData;        // `AppDataFolder`
    // The folder of the executable.
    std::filesystem::path executable;
    // Where "fields.tsy" and "tsy.chm" live: the executable's folder when it
    // holds "fields.tsy", else "../share/tessaly-exporter" from it when that
    // does (the installed tree), else the executable's folder.
    std::filesystem::path shipped;

    // The folders of the edition, from the desktop's special folders.
    static ProgramFolders Find(const ProgramEdition& edition);
};

// The folder of the shipped files for an executable in `executable`.
std::filesystem::path ShippedFilesFolder(const std::filesystem::path& executable);

// Creates the three product folders when missing. A folder whose name
// differs from the product folder's only in case counts as present, and is
// then the one used. Failures show the standard error box titled
// "Error in frmLantern: Function CheckUserFolders"; the folders after the
// failing one are not checked.
void CheckUserFolders(ProgramFolders& folders, UserInterface& ui);

}  // namespace tessaly
