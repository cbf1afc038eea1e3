// The program's start before its main window.
#include "exporter/program/StartUp.h"

#include "exporter/settings/ProgramInfo.h"

namespace tessaly {

SplashTexts SplashTextsFor(const ProgramEdition& edition) {
    SplashTexts texts;
    texts.title = std::string(kProductFolderName);
    texts.processing = edition.isServerEdition
                           ? "Loading Tessaly Exporter 5.0 Server Edition... Please Wait"
                           : "Loading Tessaly Exporter 5.0... Please Wait";
    texts.tagline = "The fastest, easiest and most powerful way to export data from QuickBooks";
    return texts;
}

ProgramEdition EditionOfExecutable(const std::filesystem::path& executablePath) {
    return ProgramEdition::FromExecutableName(executablePath.filename().string());
}

ProgramStart PrepareProgram(const std::filesystem::path& executablePath, UserInterface& ui) {
    ProgramStart start;
    start.edition = EditionOfExecutable(executablePath);
    ui.SetProgramTitle(start.edition.Title());
    start.folders = ProgramFolders::Find(start.edition);
    CheckUserFolders(start.folders, ui);
    return start;
}

}  // namespace tessaly
