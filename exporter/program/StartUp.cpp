// The program's start before its main window.
#include "exporter/program/StartUp.h"

#include <algorithm>

#include "exporter/options/Switches.h"
#include "exporter/program/MainWindowModel.h"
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

std::string HelpText(std::string_view programName) {
    const std::string name(programName);
    std::string text = "Usage: " + name + " [/SWITCH[=value] ...]\n" + std::string(kProgramTitle) +
                       ": exports QuickBooks records to comma, tab, Excel or bank deposit files. Without\n"
                       "/AUTORUN it opens its window; switch words may be written in any case.\n\n"
                       "Switches:\n";
    std::size_t width = 0;
    for (const SwitchHelp& line : SwitchHelpLines()) width = std::max(width, line.form.size());
    for (const SwitchHelp& line : SwitchHelpLines()) {
        text += "  " + std::string(line.form) + std::string(width - line.form.size() + 2, ' ') +
                std::string(line.meaning) + "\n";
    }
    text += "\nExit status of an unattended run:\n";
    for (const ExitStatus& status : kExitStatuses) {
        text += "  " + std::to_string(status.code) + "  " + std::string(status.meaning) + "\n";
    }
    return text;
}

std::string VersionText() {
    const ProgramVersion version = CurrentProgramVersion();
    // "program (package) version", as GNU programs say it and help2man reads it.
    return "tessaly-exporter (" + std::string(kProgramTitle) + ") " + std::to_string(version.major) + "." +
           std::to_string(version.minor) + "." + std::to_string(version.revision) + "\n";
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
