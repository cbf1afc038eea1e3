// One opening of the field map window "Export File Options": its model
// (FieldMap), loaded from the grid and the export type's map file, and
// what OK and Cancel do to the main window.
//
// Each opening makes a fresh session. OK applies the map to the grid
// (FieldMap::Ok), then disables "Select &Fields" and asks the window to
// close; when the labels fail their check the window stays open. Cancel
// enables "Select &Fields" again, clears `FieldsSelected` and closes.
#pragma once

#include <functional>
#include <string>

#include "exporter/grid/ExportGrid.h"
#include "exporter/grid/FieldMap.h"
#include "exporter/options/CommandLine.h"
#include "exporter/options/RunOptions.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

inline constexpr std::string_view kFieldMapCaption = "Export File Options";

struct FieldMapServices {
    ExportGrid& grid;
    RunOptions& options;
    platform::SettingsStore& store;
    UserInterface& ui;
    const CommandLine& commandLine;
    const ProgramFolders& folders;
    // Enables or disables "Select &Fields" on the main window.
    std::function<void(bool)> setSelectFieldsEnabled;
    // The main window's grid changed.
    std::function<void()> gridChanged;
};

class FieldMapSession {
public:
    FieldMapSession(FieldMapServices services, std::string exportType);

    // `frmExportOptions.Form_Load`: the option rows and the saved map.
    void Load();

    FieldMap map;
    // Set by the window that shows the session: closes it.
    std::function<void()> close;
    bool Closed() const noexcept { return closed_; }

    FieldMap::OkResult Ok();
    void Cancel();
    bool ClearMap() { return map.ClearMap(services_.ui); }
    bool LoadMapFromDialog();
    bool SaveMapAs();

private:
    void Close();

    FieldMapServices services_;
    bool closed_ = false;
};

}  // namespace tessaly
