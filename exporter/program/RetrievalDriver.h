// The retrieval driver: "Retrieve Data" from the user's choices to a
// filled grid (`frmMain.cmdRetrieveTxns_Click`).
//
// Every retrieval runs the same steps in order: the grid is laid out
// afresh for the export type; with the option "Ref No" and both range
// boxes empty the user is asked whether to get all records (an unattended
// run takes Yes without a box; the range that answer leaves, From blank
// and To "ZZZZ", gets all records again unasked); the wait pointer shows;
// a fresh session opens, whose requests show in the status bar how their
// answers come along; the company's use of account numbers is read and
// the lookup tables are emptied (and the accounts loaded for the types
// that need them); the filter selections are saved (the user asked once per
// window, an unattended run never); the buttons lock; the paid-status
// filter is set; drawing stops; the dispatch row of the export type loads
// its lookup tables and calls its reader; the columns are keyed by their
// titles and the rows narrowed by the filter lists; drawing, pointer and
// "Idle" come back; the settings are saved and the buttons freed; an empty
// grid is reported. The readers are a table (ReaderContext.h): an export
// type whose reader the build lacks is refused with a message.
//
// A retrieval in which any error box showed (a load, the reader, the
// filter, the driver itself) ends Failed, never as "no records": the rows
// read before the failure stay in the grid, and the status bar says that
// they are incomplete; an unattended run then writes no file. One that
// failed before any row came (QuickBooks refused the query, the Web
// Connector stopped calling) never shows its empty grid: the rows shown
// before stay, and the request carries why it failed in the words of its
// box. Pointer, drawing, buttons and the status text are restored on every
// way out.
#pragma once

#include <functional>
#include <span>

#include "exporter/filters/FilterLists.h"
#include "exporter/grid/CustomFieldTable.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/layouts/GridLayout.h"
#include "exporter/lookups/LookupTables.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"
#include "exporter/program/ProgramSession.h"
#include "exporter/readers/ReaderContext.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/requestprocessor/ReceiveProgress.h"

namespace tessaly {

// What a retrieval reads and fills: the main window's state and its steps.
struct RetrievalRequest {
    ExportGrid& grid;
    ExportChoices& choices;
    RunOptions& options;
    FilterLists& lists;
    LookupTables& lookups;
    const CustomFieldTable& customFields;
    const ProgramFolders& folders;
    ProgramSession& session;
    UserInterface& ui;
    // Set once the user agreed to save the filter selections.
    bool& saveFilterSelectionsAgreed;
    // `frmMain.lstTxn_Click`: lays the grid out; the layout applied.
    std::function<const GridLayout&()> layOut;
    // `frmMain.fnQBConnect`: a fresh session; false when it failed (the
    // user was told).
    std::function<bool()> reconnect;
    // `frmMain.enableButtons` (true) and `frmMain.disableButtons` (false).
    std::function<void(bool)> enableButtons;
    // The grid's drawing on or off.
    std::function<void(bool)> redraw;
    // `frmMain.SaveSettings`.
    std::function<void()> saveSettings;
    // The retrieval's rows stand (just before drawing comes back): the
    // window shows them in place of the rows it showed before. Not called
    // for a retrieval that failed before any row came.
    std::function<void()> showRows;

    // Set by the retrieval: why it failed, on one line, in the words of the
    // first failure it showed; empty when it did not fail after connecting.
    std::string failure;
};

enum class RetrievalOutcome {
    Completed,  // every step ran without a failure (the grid may be empty)
    Cancelled,  // the user did not want all records: nothing was asked of QuickBooks
    Failed,     // the connection failed, or a failure was shown on the way
};

// The status while QuickBooks answers a request of the retrieval: asking
// ("Asking QuickBooks for Invoice records.."), the answer's size once in,
// then how much of it is read ("Receiving Invoice records from QuickBooks:
// 12.5 of 40.1 MB..", or "12.5 MB.." while QuickBooks is still writing an
// answer of a size not yet known); the readers' "Loading i of n" follows.
std::string ExchangeStatus(const ExchangeProgress& progress);

// The status while a query QuickBooks brings in pages comes in: "Receiving
// Invoice records from QuickBooks: 12,500 of 30,000..".
std::string ReceiveStatus(const platform::ReceiveProgress& progress);

// The status text of a failed retrieval that leaves rows in the grid.
inline constexpr std::string_view kIncompleteRetrievalStatus =
    "The retrieval failed: the rows shown are incomplete.";

class RetrievalDriver {
public:
    RetrievalDriver(LookupSource& lookupSource, std::span<const ReaderEntry> readers)
        : lookupSource_(lookupSource), readers_(readers) {}

    RetrievalOutcome Retrieve(RetrievalRequest& request);

private:
    LookupSource& lookupSource_;
    std::span<const ReaderEntry> readers_;
};

}  // namespace tessaly
