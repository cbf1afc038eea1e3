// The exporter's unattended run, put together as its program puts it
// together, for the benchmarks that time it end to end: the command line,
// the program's folders (the shipped files from the source tree), the
// library's session, the lookups and filters, the retrieval driver over
// the given readers, the settings store and the main window's model. The
// benchmark registers the request processor first, then calls Init and
// times Model().Activate().
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exporter/options/CommandLine.h"
#include "exporter/output/testing/RecordingFileOpener.h"
#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/MainWindowModel.h"
#include "exporter/program/RetrievalDriver.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/settings/ProgramInfo.h"
#include "platform/settings/SettingsStore.h"

namespace quadrel::bench {

class UnattendedRun {
public:
    // `arguments` as the program gets them ("/AUTORUN", "/TXN=...", ...);
    // `readers` defaults to the build's own.
    UnattendedRun(std::vector<std::string> arguments, tessaly::UserInterface& ui,
                  std::span<const tessaly::ReaderEntry> readers = tessaly::readers::BuiltReaders())
        : commandLine_(std::move(arguments)),
          folders_(Folders(ui)),
          driver_(lookups_, readers),
          model_(tessaly::MainWindowModel::Services{commandLine_, tessaly::ProgramEdition{}, folders_, ui,
                                                    session_, driver_, store_, opener_, &filters_}) {
        model_.hooks.closeWindow = [] {};
    }

    // The program's start-up; false when it would not go on to the run.
    bool Init() { return model_.Init() == tessaly::MainWindowModel::InitResult::Ready; }
    tessaly::MainWindowModel& Model() { return model_; }

private:
    static tessaly::ProgramFolders Folders(tessaly::UserInterface& ui) {
        tessaly::ProgramFolders folders = tessaly::ProgramFolders::Find(tessaly::ProgramEdition{});
        tessaly::CheckUserFolders(folders, ui);
        folders.shipped = TESSALY_SAMPLES_DIR;
        return folders;
    }

    tessaly::CommandLine commandLine_;
    tessaly::ProgramFolders folders_;
    tessaly::LibrarySession session_;
    tessaly::LibraryLookupSource lookups_;
    tessaly::LibraryFilterSource filters_;
    tessaly::RetrievalDriver driver_;
    platform::SettingsStore store_{std::string(tessaly::kSettingsApplication)};
    tessaly::RecordingFileOpener opener_;
    tessaly::MainWindowModel model_;
};

}  // namespace quadrel::bench
