// What "Retrieve Data" asks of the retrieval driver.
//
// The main window runs the frame of every retrieval: it lays the grid out
// afresh, locks its command buttons, shows the first status text, sets the
// paid-status filter, and afterwards frees the buttons and (outside an
// unattended run) says when nothing was found. Between, the driver gets
// everything a retrieval reads and fills: the grid, the choices and run
// options, the filter lists, the user interface, the reconnect of the
// program's session and the settings save. It checks the filter,
// reconnects, runs the reader of the export type, keys and filters the
// grid and saves the settings; it traps its own failures and tells whether
// the retrieval ran to its end. The readers come later; the tests use a
// fake driver that fills the grid.
#pragma once

#include <functional>

#include "exporter/app/ExportChoices.h"
#include "exporter/app/ExportGrid.h"
#include "exporter/app/FilterLists.h"
#include "exporter/app/RunOptions.h"
#include "exporter/app/UserInterface.h"

namespace tessaly {

struct RetrievalRequest {
    ExportGrid& grid;
    ExportChoices& choices;
    RunOptions& options;
    FilterLists& lists;
    UserInterface& ui;
    // `frmMain.fnQBConnect`: a fresh session; false when it failed (the
    // user was told).
    std::function<bool()> reconnect;
    // `frmMain.SaveSettings`.
    std::function<void()> saveSettings;
};

enum class RetrievalOutcome {
    Completed,  // the reader ran to its end (the grid may still be empty)
    Failed,     // the reader, the filter or the connection failed (shown)
};

class RetrievalDriver {
public:
    virtual ~RetrievalDriver() = default;
    virtual RetrievalOutcome Retrieve(RetrievalRequest& request) = 0;
};

}  // namespace tessaly
