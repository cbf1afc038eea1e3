// Shared pieces of the exporter core's tests: a temporary home with the
// program's folders and settings store, a recording user interface, and
// small grid builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/grid/ExportGrid.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly::testing {

// HOME points at a fresh folder; the XDG variables are unset. The
// environment is set before anything that reads it (the store) is made.
class TemporaryHome {
public:
    TemporaryHome() {
        env_.Set("HOME", folder_.Path().string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
            env_.Set(name, std::nullopt);
        }
    }
    const std::filesystem::path& Path() const noexcept { return folder_.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return folder_ / name; }

private:
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment env_;
};

class HomeTest : public ::testing::Test {
protected:
    HomeTest() { CheckUserFolders(folders_, ui_); }

    TemporaryHome home_;
    RecordingUserInterface ui_;
    ProgramFolders folders_ = ProgramFolders::Find(ProgramEdition{});
    platform::SettingsStore store_{std::string(kSettingsApplication)};
};

// A grid with these titles (keyed by them) and data rows.
inline ExportGrid MakeGrid(const std::vector<std::string>& titles,
                           const std::vector<ExportRow>& rows = {}) {
    ExportGrid grid;
    grid.SetColumnCount(titles.size());
    for (std::size_t c = 0; c < titles.size(); ++c) grid.SetTitle(c, titles[c]);
    grid.KeyColumnsByTitle();
    for (const ExportRow& row : rows) grid.AddRow(row);
    return grid;
}

// The grid's column titles.
inline std::vector<std::string> Titles(const ExportGrid& grid) { return grid.Row(0); }

// One column's cells, title included.
inline std::vector<std::string> ColumnCells(const ExportGrid& grid, std::size_t column) {
    std::vector<std::string> cells;
    for (const ExportRow& row : grid.Rows()) cells.emplace_back(row[column]);
    return cells;
}

}  // namespace tessaly::testing
