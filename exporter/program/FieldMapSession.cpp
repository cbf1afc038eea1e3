// The field map window's opening: load, OK, Cancel and the map file buttons.
#include "exporter/program/FieldMapSession.h"

#include "exporter/grid/MapFile.h"
#include "exporter/userinterface/ErrorBox.h"

namespace tessaly {

// Runs one opening of the field map window: Load builds the map from the grid and overlays the
// saved one, then Ok or Cancel settles the main window's state and ends in Close. The map is
// public and shared with the window. The services hold references, so what they refer to must
// outlive the session.
FieldMapSession::FieldMapSession(FieldMapServices services, std::string exportType)
    : services_(std::move(services)) {
    map.exportType = std::move(exportType);
}

void FieldMapSession::Load() {
    try {
        // The type is taken out first because the assignment below replaces the whole map, its
        // exportType included.
        std::string type = std::move(map.exportType);
        map = FieldMap::FromGrid(services_.grid, std::move(type));
        LoadMap(map, services_.commandLine, services_.store, services_.folders, services_.ui);
    } catch (...) {
        ShowErrorBox(services_.ui, "frmExportOptions: Sub Form_Load");
    }
}

void FieldMapSession::Close() {
    // Set before the callback, so Closed() is already true while the window reacts.
    closed_ = true;
    if (close) close();
}

FieldMap::OkResult FieldMapSession::Ok() {
    const FieldMap::OkResult result =
        map.Ok(services_.grid, services_.options, services_.store, services_.ui);
    if (result != FieldMap::OkResult::Applied) return result;
    if (services_.gridChanged) services_.gridChanged();
    if (services_.setSelectFieldsEnabled) services_.setSelectFieldsEnabled(false);
    Close();
    return result;
}

void FieldMapSession::Cancel() {
    if (services_.setSelectFieldsEnabled) services_.setSelectFieldsEnabled(true);
    services_.options.FieldsSelected = false;
    Close();
}

bool FieldMapSession::LoadMapFromDialog() {
    return tessaly::LoadMapFromDialog(map, services_.store, services_.folders, services_.ui);
}

bool FieldMapSession::SaveMapAs() {
    return tessaly::SaveMapAs(map, services_.store, services_.folders, services_.ui);
}

}  // namespace tessaly
