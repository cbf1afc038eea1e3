// The program's start, before its main window: the edition from the
// executable's name, the splash window's texts and the program's folders.
//
// `modMain.Main` shows the splash window, decides the edition, works out
// the folders and creates the missing ones, then loads, initialises and
// shows the main window (MainWindowModel::Init) and closes the splash. The
// windows do the showing; this holds what they show and the steps that do
// not need a display.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

struct SplashTexts {
    std::string title;       // the splash window's title
    std::string processing;  // `lblProcessing`
    std::string tagline;     // `Label1`
};

SplashTexts SplashTextsFor(const ProgramEdition& edition);

// The edition of the program started as `executablePath` (argv[0] or
// /proc/self/exe): its file name decides.
ProgramEdition EditionOfExecutable(const std::filesystem::path& executablePath);

struct ProgramStart {
    ProgramEdition edition;
    ProgramFolders folders;
};

// "--help": how the program is started, every switch with one line, and
// the exit statuses of an unattended run.
std::string HelpText(std::string_view programName);
// "--version": the program's name and version.
std::string VersionText();

// Steps 2 to 4 of the start: the edition, the folders, the missing ones
// created (failures shown in the box of CheckUserFolders).
ProgramStart PrepareProgram(const std::filesystem::path& executablePath, UserInterface& ui);

}  // namespace tessaly
