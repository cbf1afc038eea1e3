// tessaly-exporter: the program's start (`modMain.Main`).
//
// Shows the splash window, takes the edition from the executable's name,
// works out and creates the program's folders, sets up the main window
// over the library's session (the sandbox host stands in for QuickBooks,
// unless the user chose QuickBooks through the Web Connector)
// and shows it. Without a display the program runs unattended only: with
// "/AUTORUN" it runs on the offscreen platform, its messages going to
// standard error (the platform plugin's own notices, which tell nothing
// about the run, do not); without it, it says so and ends. The
// exit status of an unattended run tells how it ended (MainWindowModel's
// kExit... values). "--help" and "--version" print and end before anything
// else, with no display needed.
#include <QApplication>
#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "exporter/options/CommandLine.h"
#include "exporter/output/FileOpener.h"
#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/MainWindowModel.h"
#include "exporter/program/RetrievalDriver.h"
#include "exporter/program/StartUp.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/ui/MainWindow.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/SplashWindow.h"
#include "platform/error/Error.h"
#include "platform/settings/SettingsStore.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/Registration.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
    }
    return false;
}

QtMessageHandler qtHandler = nullptr;

// An unattended run (with or without a display) keeps Qt's notices and
// warnings ("This plugin does not support propagateSizeHints()") off
// standard error, which is the run's own report; Qt's critical and fatal
// messages still pass.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    if (qtHandler != nullptr) qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaly;
    const CommandLine commandLine = CommandLine::FromMain(argc, argv);
    const std::filesystem::path executable = argc > 0 ? std::filesystem::path(argv[0]) : "tessaly-exporter";
    if (commandLine.AsksForHelp()) {
        std::cout << HelpText(executable.filename().string());
        return kExitOk;
    }
    if (commandLine.AsksForVersion()) {
        std::cout << VersionText();
        return kExitOk;
    }
    const bool unattended = commandLine.AutoRun();
    const bool display = HasDisplay();
    if (!display) {
        if (!unattended) {
            std::cerr << kProgramTitle
                      << ": no display; without one the program runs unattended only (/AUTORUN). "
                         "--help lists the switches.\n";
            return kExitNoStart;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (unattended) qtHandler = qInstallMessageHandler(QuietQtMessages);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    ui::QtUserInterface userInterface(std::string(kProgramTitle), unattended || !display);
    ProgramStart start = PrepareProgram(executable, userInterface);

    ui::SplashWindow splash(SplashTextsFor(start.edition));
    if (display) {
        splash.show();
        splash.repaint();
        app.processEvents();
    }
    userInterface.AttachSplash(&splash);

    qbsandbox::RegisterSandboxProcessors();
    // A wrong choice of processor is told where the program connects.
    webconnector::RegisterWebConnectorProcessors();
    LibrarySession session;
    LibraryLookupSource lookupSource;
    LibraryFilterSource filterSource;
    RetrievalDriver driver(lookupSource, readers::BuiltReaders());
    platform::SettingsStore store{std::string(kSettingsApplication)};
    DesktopFileOpener opener;
    MainWindowModel model(MainWindowModel::Services{commandLine, start.edition, start.folders,
                                                    userInterface, session, driver, store, opener,
                                                    &filterSource});
    ui::MainWindow window(model, userInterface);
    if (model.Init() == MainWindowModel::InitResult::EndProgram) {
        splash.close();
        model.Unload();
        return kExitNoStart;
    }
    window.setWindowTitle(QString::fromStdString(model.WindowTitle()));
    window.show();
    window.repaint();
    splash.close();
    const int status = app.exec();
    model.Unload();
    return model.ExitCode().value_or(status);
}
