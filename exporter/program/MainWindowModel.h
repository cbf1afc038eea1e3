// The main window's state and reactions, without the window.
//
// Everything `frmMain` holds lives here: the grid, the choices behind its
// controls, the run options, the column-type and custom-field tables, the
// filter lists, the lookup tables, the captions a layout sets, the command
// buttons' enabled states and the program's session. Its members are the window's set-up
// (`frmMain.Init`), its first activation and the unattended run, its
// unload, and the reactions of its buttons, boxes and keys. The Qt window
// shows this state and calls these members; tests drive them directly.
// What the model needs of the window (repaint, open the field map window
// or the About box, close itself) goes through MainWindowHooks. Every
// reaction that asks QuickBooks something (the start, a retrieval, the
// filter lists' filling) shows a wait of the Web Connector's as it comes,
// which the user can give up (SessionWaitWatch).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "exporter/filters/FilterLists.h"
#include "exporter/grid/CustomFieldTable.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/grid/FieldTypeTable.h"
#include "exporter/layouts/GridLayout.h"
#include "exporter/lookups/LookupTables.h"
#include "exporter/options/CommandLine.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"
#include "exporter/options/Switches.h"
#include "exporter/output/ExportWriter.h"
#include "exporter/output/FileOpener.h"
#include "exporter/program/FieldMapSession.h"
#include "exporter/program/LayoutBridge.h"
#include "exporter/program/ProgramConnection.h"
#include "exporter/program/ProgramSession.h"
#include "exporter/program/RetrievalDriver.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

// The five command buttons `enableButtons` and `disableButtons` handle,
// and the filter's own commands they lock with them, so that nothing
// changes the filter lists a retrieval reads while it runs.
struct CommandButtons {
    bool exit = true;         // "E&xit"
    bool exportTxns = true;   // "&Export to File"
    bool retrieve = true;     // "Retrieve &Data"
    bool about = true;        // "&About"
    bool selectFields = true; // "Select &Fields"
    bool filters = true;      // "&Clear Filters" and each filter tab's "Requery"
};

struct MainWindowHooks {
    // The grid's rows or columns changed.
    std::function<void()> gridChanged;
    // Any other state the window shows changed (choices, captions, buttons).
    std::function<void()> stateChanged;
    // Opens the field map window: modal (returns when it closed) or not.
    std::function<void(const std::shared_ptr<FieldMapSession>&, bool modal)> showFieldMap;
    // Shows the About box modally.
    std::function<void()> showAbout;
    // Closes (unloads) the main window.
    std::function<void()> closeWindow;
    // Opens an address in the desktop's browser.
    std::function<void(const std::string&)> openPage;
    // The unattended run's wait before it closes the window.
    std::function<void(std::chrono::milliseconds)> wait;
    // The grid's drawing off (false) while a reader appends rows, then on.
    std::function<void(bool)> redraw;
};

// The result of the unattended run and the process's exit status.
struct AutoRunResult {
    std::string result;  // "OK" when the run reached its end
    int exitCode = 0;
};

// Exit statuses of an unattended run (the README lists them).
inline constexpr int kExitOk = 0;           // the file was written (and opened when asked)
inline constexpr int kExitFailed = 1;       // a failure of the run or the retrieval: nothing written
inline constexpr int kExitNoFileName = 2;   // no "FILENAME": nothing written
inline constexpr int kExitNotWritten = 3;   // the file could not be written
inline constexpr int kExitOpenFailed = 4;   // written, but could not be opened
inline constexpr int kExitNoStart = 5;      // the program could not start, or the Web Connector gave no session
inline constexpr int kExitNoRecords = 6;    // no records found: nothing written
inline constexpr int kExitBadSwitch = 7;    // a switch value the program does not take: nothing asked or written

struct ExitStatus {
    int code;
    std::string_view meaning;
};
// Every exit status of an unattended run and what it means ("--help").
inline constexpr ExitStatus kExitStatuses[] = {
    {kExitOk, "the export file was written"},
    {kExitFailed, "the run or the retrieval failed; nothing was written"},
    {kExitNoFileName, "no FILENAME was given; nothing was written"},
    {kExitNotWritten, "the export file could not be written"},
    {kExitOpenFailed, "the export file was written but could not be opened"},
    {kExitNoStart, "the program could not start (no QuickBooks session, no fields.tsy, no display), or a "
                   "retrieval got no session through the QuickBooks Web Connector"},
    {kExitNoRecords, "no records matched the filter; nothing was written"},
    {kExitBadSwitch, "a switch value the program does not take; nothing was retrieved or written"},
};

inline constexpr std::string_view kHelpFileName = "tsy.chm";
// The status of a retrieval that ended before its rows came, followed by
// why (": " and the failure), or "." when no failure says.
inline constexpr std::string_view kNothingRetrievedStatus = "Nothing new was retrieved";
inline constexpr std::string_view kAutoRunBoxTitle = "TSY AutoRun";

class MainWindowModel {
public:
    struct Services {
        const CommandLine& commandLine;
        ProgramEdition edition;
        ProgramFolders folders;
        UserInterface& ui;
        ProgramSession& session;
        RetrievalDriver& driver;
        platform::SettingsStore& store;
        FileOpener& opener;
        // Fills the filter lists; null until the company's lists are read.
        FilterSource* filterSource = nullptr;
    };

    MainWindowModel(Services services, MainWindowHooks hooks = {});
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    MainWindowHooks hooks;

    // --- the window's state
    ExportGrid grid;
    ExportChoices choices;
    RunOptions options;
    FieldTypeTable fieldTypes;
    CustomFieldTable customFields;
    FilterLists lists;
    LookupTables lookups;
    LayoutCaptions captions;
    CommandButtons buttons;
    std::filesystem::path helpFile;

    // The tooltip of "&Export to File": it follows the chosen format.
    std::string ExportButtonTooltip() const;

    const ProgramEdition& Edition() const noexcept { return services_.edition; }
    const ProgramFolders& Folders() const noexcept { return services_.folders; }
    const CommandLine& Commands() const noexcept { return services_.commandLine; }
    UserInterface& Ui() noexcept { return services_.ui; }
    ProgramConnection& Connection() noexcept { return connection_; }
    SessionInfo Session() const noexcept { return session_; }
    // The main window's title.
    std::string WindowTitle() const;

    enum class InitResult { Ready, EndProgram };
    // `frmMain.Init`.
    InitResult Init();

    // `frmMain.Form_Activate`: the first activation loads the saved filter
    // selections and, with "/AUTORUN", runs unattended; later ones do
    // nothing. After an unattended run the program ends with ExitCode().
    void Activate();
    std::optional<int> ExitCode() const noexcept { return exitCode_; }

    // `frmMain.AutoRun`.
    AutoRunResult AutoRun(int mode);

    // What the second pass over the command line could not take.
    const SwitchReport& Switches() const noexcept { return switches_; }

    // `frmMain.lstTxn_Click`: selects the entry (which lays out the grid).
    void SelectExportType(std::size_t index);
    // Lays out the grid for the controls as they stand.
    void LayOut();

    // --- the controls' reactions
    void ChooseFilter(FilterOption option);        // optFilter_Click
    void ChooseExportFormat(ExportFormat format);  // optExport_Click
    void SetSuppress(bool suppress);               // chkSuppress_Click
    void SetIncludeAccountNumber(bool checked);    // chkIncludeAcctNo_Click
    // The rows, the layout and the filter display on screen stay until the
    // retrieval's rows stand (when drawing comes back after its reader and
    // filters); a retrieval that ends before, because the user did not want
    // every record, the session did not open (a wait for the Web Connector
    // cancelled, run out or refused) or the retrieval failed before any row
    // came (QuickBooks refused the query, the Web Connector stopped
    // calling), leaves them as they were and says in the status bar why
    // nothing new came: "Nothing new was retrieved: " and the failure.
    RetrievalOutcome RetrieveData();               // cmdRetrieveTxns_Click
    ExportOutcome ExportToFile();                  // cmdExportTxns_Click
    void SelectFields();                           // cmdSelectFields_Click
    void About();                                  // cmdAbout_Click
    void Exit();                                   // cmdExit_Click
    // fg_KeyDown: the Delete key (46) deletes the selected rows.
    void GridKeyDown(int keyCode);
    void ClearFilters();                           // cmdClearFilters_Click
    void ShowFilterTab(int tab);                   // tabFilter_Click
    // The "Requery" button of a filter tab (2 names, 3 accounts, 4 classes).
    void Requery(int tab);

    // `frmMain.Form_Unload`.
    void Unload();

    void EnableButtons();
    void DisableButtons();

    // The layout the grid was last laid out with.
    const GridLayout& Layout() const noexcept { return layout_; }

    // The grid the window shows: `grid`, except while a retrieval fills it,
    // when the rows shown before stay on screen until the new ones stand.
    const ExportGrid& ShownGrid() const noexcept { return shownBefore_ ? *shownBefore_ : grid; }

    // The field map window now open, if any.
    const std::shared_ptr<FieldMapSession>& OpenFieldMap() const noexcept { return fieldMap_; }

    void SaveSettings();

private:
    // `frmMain.GetCustomFields`: fills the custom-field table from the
    // session's definitions; false after a failure, which it shows in the
    // box titled "Error in frmMain: Function GetCustomFields".
    bool GetCustomFields();
    // A status line of the unattended run: the status bar (its first panel
    // when `panel`) and standard error.
    void AutoRunStatus(std::string_view text, bool panel = false);
    // True when the unattended run can take every switch it was given: no
    // refusal of the second pass, and the filter "FILTER" asked for is the
    // one the retrieval will use (its layout may choose another). The
    // refusals are on standard error.
    bool SwitchesTaken();
    // Says on standard error the filter the unattended run's retrieval
    // applies, and whether the last run saved it.
    void LogFilter();
    void GridChanged() const;
    void StateChanged() const;
    // The retrieval's rows stand: the window shows them in place of the
    // rows shown before.
    void ShowRetrievedRows();
    FieldMapServices FieldMapServicesFor();

    Services services_;
    ProgramConnection connection_;
    SessionInfo session_;
    SwitchReport switches_;
    LayoutRunner layoutRunner_;
    GridLayout layout_;
    std::shared_ptr<FieldMapSession> fieldMap_;
    // The grid shown before the retrieval under way, until its rows stand.
    std::optional<ExportGrid> shownBefore_;
    // Set once the user agreed to save the filter selections.
    bool saveFilterSelectionsAgreed_ = false;
    bool activated_ = false;
    bool unloaded_ = false;
    std::optional<int> exitCode_;
};

}  // namespace tessaly
