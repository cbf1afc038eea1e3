// The main window's set-up, reactions, unattended run and unload.
#include "exporter/program/MainWindowModel.h"

#include <utility>

#include "exporter/filters/FilterSelectionFile.h"
#include "exporter/options/ExportType.h"
#include "exporter/options/Switches.h"
#include "exporter/output/ExportPreparation.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/settings/ProgramSettings.h"
#include "exporter/text/DateText.h"
#include "exporter/userinterface/ErrorBox.h"

namespace tessaly {

namespace {

constexpr int kDeleteKeyCode = 46;

// The filter a retrieval applies as the unattended run says it on standard
// error, and where it comes from: the switches, else what the last run
// saved. Empty when the retrieval takes every record.
std::string FilterOfTheRun(const ExportChoices& choices, const CommandLine& commandLine) {
    std::string filter;
    switch (choices.Filter()) {
        case FilterOption::RefNo:
            if (!choices.RangeBoxesEnabled() || (choices.refFrom.empty() && choices.refTo.empty())) return {};
            filter = "Ref No from \"" + choices.refFrom + "\" to \"" + choices.refTo + "\"";
            break;
        case FilterOption::Date:
            if (!choices.DatePickersEnabled()) return {};
            filter = std::string(choices.useDateModified ? "Date Modified" : "Date") + " from " +
                     FormatIsoDate(choices.dateFrom) + " to " + FormatIsoDate(choices.dateTo);
            break;
        case FilterOption::SinceLastExport:
            filter = "Since Last Export";
            break;
    }
    bool switched = false;
    for (const CommandLinePart& part : commandLine.Parts()) {
        for (std::string_view word : {"FILTER", "RANGEFROM", "RANGETO", "USEDATEMODIFIED"}) {
            switched = switched || part.Names(word);
        }
    }
    return "AutoRun - Filter: " + filter +
           (switched ? " (the switches' filter, completed by the one the last run saved in settings.ini)"
                     : " (the one the last run saved in settings.ini; /FILTER, /RANGEFROM and /RANGETO set another)");
}

void Tell(UserInterface& ui, std::string text, BoxIcon icon, std::string title = {}) {
    MessageBox box;
    box.title = std::move(title);
    box.text = std::move(text);
    box.icon = icon;
    ui.Show(std::move(box));
}

// The model's interface for a reaction whose boxes must come over the
// window as the reaction left it: the window is brought up to date before
// each box ("Filters cleared." over lists shown cleared).
class ShownBeforeBoxes : public ForwardingUserInterface {
public:
    ShownBeforeBoxes(UserInterface& inner, std::function<void()> show)
        : ForwardingUserInterface(inner), show_(std::move(show)) {}

protected:
    BoxAnswer ShowBox(const MessageBox& box) override {
        if (show_) show_();
        return ForwardingUserInterface::ShowBox(box);
    }

private:
    std::function<void()> show_;
};

// "Error in frmMain: Sub lstTxn_Click" as ShowErrorBox's `where`.
std::string_view WhereOf(std::string_view title) {
    constexpr std::string_view prefix = "Error in ";
    if (title.substr(0, prefix.size()) == prefix) title.remove_prefix(prefix.size());
    return title;
}

}  // namespace

MainWindowModel::MainWindowModel(Services services, MainWindowHooks windowHooks)
    : hooks(std::move(windowHooks)),
      services_(std::move(services)),
      connection_(services_.session, services_.ui, services_.commandLine,
                  TraceFolders{services_.folders.executable, services_.folders.appData},
                  [this](const std::string& page) {
                      if (hooks.openPage) hooks.openPage(page);
                  },
                  [this] {
                      if (hooks.closeWindow) hooks.closeWindow();
                      else Unload();
                  }),
      layoutRunner_(
          [this] { return LayoutContextFor(choices, options, session_, customFields); },
          [this](std::string_view exportType, std::string_view key) {
              return fieldTypes.DataTypeOf(exportType, key);
          },
          [this](const GridLayout& layout) {
              layout_ = layout;
              ApplyLayout(layout, grid, choices, captions);
              if (layout.failure) {
                  ShowErrorBox(services_.ui, WhereOf(layout.failure->title), layout.failure->error);
              } else {
                  services_.ui.SetStatus(kStatusIdle);
              }
          }) {
    choices.onLayout = [this] { LayOut(); };
    services_.ui.SetProgramTitle(services_.edition.Title());
}

std::string MainWindowModel::WindowTitle() const {
    return services_.edition.isServerEdition ? "01 Tessaly Export Utility 5.0 Server Edition"
                                             : std::string(kProgramTitle);
}

std::string MainWindowModel::ExportButtonTooltip() const {
    return choices.format == ExportFormat::Csv
               ? "Exports records to a CSV delimited flat text file"
               : "Exports records to a TAB delimited flat text file";
}

void MainWindowModel::GridChanged() const {
    if (hooks.gridChanged) hooks.gridChanged();
}

void MainWindowModel::StateChanged() const {
    if (hooks.stateChanged) hooks.stateChanged();
}

MainWindowModel::InitResult MainWindowModel::Init() {
    UserInterface& ui = services_.ui;
    ui.SetStatus("Initializing...");
    // What the start asks of QuickBooks through the Web Connector after
    // its connection (the company, its custom fields) waits as the
    // connection does: in the splash, with its Cancel.
    SessionWaitWatch waits(ui);
    try {
        connection_.downloadPage = DownloadPage(services_.store);
        if (!connection_.IsQuickBooksRunning()) return InitResult::EndProgram;
        session_ = services_.session.Info();
        ApplyCompanyFeatures(options, session_.versionNumber, services_.session.Features());
        helpFile = services_.folders.shipped / kHelpFileName;
        choices.SelectPaidStatus(0);
        ApplyFirstPass(services_.commandLine, session_, options);
        if (fieldTypes.Load(services_.folders.shipped, kFieldTypeFileName, ui) ==
            FieldTypeTable::LoadResult::Missing) {
            return InitResult::EndProgram;
        }
        choices.SetExportTypes(ExportTypeList(options));
        if (!choices.ExportTypes().empty()) choices.SelectExportType(0);
        const CalendarDate today = LocalNow().date;
        choices.dateFrom = today;
        choices.dateTo = today;
        ChooseExportFormat(ExportFormat::Tab);
        ChooseFilter(FilterOption::RefNo);
        GetProgramSettings(services_.store, choices, ui);
        switches_ = ApplySecondPass(services_.commandLine, options, choices);
        // An edition without custom fields has none to list: no box, and
        // no custom-field columns.
        if ((session_.versionNumber >= 4.0 || IsEarlyForeignEdition(session_)) && session_.customFields) {
            if (GetCustomFields()) options.CustomFieldsEnabled = true;
        }
        ui.SetStatus(kStatusIdle);
        // What the switches could not do goes to standard error; a window
        // shows it in its status bar as well, every message whole, one a
        // line.
        std::string said;
        for (const auto* texts : {&switches_.refusals, &switches_.notes}) {
            for (const std::string& text : *texts) {
                ui.Log(text);
                said += said.empty() ? text : "\n" + text;
            }
        }
        if (!said.empty() && !services_.commandLine.AutoRun()) ui.SetStatus(said);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub Form_Load");
    }
    GridChanged();
    StateChanged();
    return InitResult::Ready;
}

bool MainWindowModel::GetCustomFields() {
    UserInterface& ui = services_.ui;
    try {
        ui.SetStatus("Getting custom field names...");
        return customFields.Fill(services_.session.CustomFieldDefinitions(), ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Function GetCustomFields");
        return false;
    }
}

void MainWindowModel::Activate() {
    if (activated_) return;
    activated_ = true;
    const bool unattended = services_.commandLine.AutoRun();
    try {
        if (services_.filterSource != nullptr) {
            SessionWaitWatch waits(services_.ui);
            LoadFilterSelections(lists, services_.folders, *services_.filterSource, services_.ui);
        }
        if (!unattended) return;
        const AutoRunResult run = AutoRun(services_.commandLine.AutoRunWithFieldMap() ? 1 : 0);
        exitCode_ = run.exitCode;
        if (run.result != "OK") {
            // The box says what happened: the run's empty result alone would
            // show a box without text.
            Tell(services_.ui, "The unattended run stopped after a failure.", BoxIcon::Critical,
                 std::string(kAutoRunBoxTitle));
        }
    } catch (...) {
        ShowErrorBox(services_.ui, "frmMain: Sub Form_Activate");
        if (!unattended) return;
        exitCode_ = kExitFailed;
    }
    // An unattended run always ends the program, whatever happened.
    if (!unloaded_) Exit();
}

void MainWindowModel::AutoRunStatus(std::string_view text, bool panel) {
    if (panel) services_.ui.SetStatusPanel(text);
    else services_.ui.SetStatus(text);
    services_.ui.Log(text);
}

bool MainWindowModel::SwitchesTaken() {
    if (!switches_.refusals.empty()) return false;  // told at start
    if (!switches_.filter) return true;
    // The retrieval lays the grid out first, which may choose the filter
    // its type is read by: the filter asked for must survive that.
    LayOut();
    const FilterOption asked = *switches_.filter;
    if (choices.Filter() == asked) return true;
    const std::string refusal = "FILTER=" + std::string(FilterSwitchValue(asked)) + ": \"" + choices.ExportType() +
                                "\" records are read by " + std::string(FilterSwitchValue(choices.Filter())) +
                                "; the filter asked for cannot be applied to them.";
    switches_.refusals.push_back(refusal);
    services_.ui.Log(refusal);
    return false;
}

void MainWindowModel::LogFilter() {
    // The retrieval lays the grid out first, which may choose the filter.
    LayOut();
    const std::string said = FilterOfTheRun(choices, services_.commandLine);
    if (!said.empty()) services_.ui.Log(said);
}

AutoRunResult MainWindowModel::AutoRun(int mode) {
    UserInterface& ui = services_.ui;
    try {
        AutoRunStatus("AutoRun - Loading Data...", true);
        int exitCode = kExitOk;
        const bool taken = SwitchesTaken();
        if (taken) LogFilter();
        if (!taken) {
            // Nothing is asked of QuickBooks for switches the run cannot take.
            AutoRunStatus("AutoRun - No File Written");
            exitCode = kExitBadSwitch;
        } else if (RetrieveData() == RetrievalOutcome::Failed) {
            // The rows of a failed retrieval are incomplete: no file. A
            // retrieval whose session QuickBooks never came to (the Web
            // Connector did not call) ends as a run without a session.
            AutoRunStatus("AutoRun - No File Written");
            exitCode = connection_.SessionWaitEnded() ? kExitNoStart : kExitFailed;
        } else if (grid.RowCount() < 2) {
            AutoRunStatus("AutoRun - No Records Found");
            exitCode = kExitNoRecords;
        } else {
            if (mode == 1) {
                AutoRunStatus("AutoRun - Retrieving fields...");
                SelectFields();
                if (fieldMap_ && !fieldMap_->Closed()) {
                    fieldMap_->Ok();
                    // A map that fails its checks is not applied; its window
                    // must not keep the program alive.
                    if (!fieldMap_->Closed()) fieldMap_->Cancel();
                }
            }
            switch (ExportToFile()) {
                case ExportOutcome::Written:
                    AutoRunStatus("AutoRun - Records Exported");
                    break;
                case ExportOutcome::OpenFailed:
                    AutoRunStatus("AutoRun - Records Exported");
                    exitCode = kExitOpenFailed;
                    break;
                case ExportOutcome::Cancelled:
                    Tell(ui,
                         "No export file was written: an unattended run writes only to the file "
                         "named by FILENAME=<path>.",
                         BoxIcon::Critical, std::string(kAutoRunBoxTitle));
                    AutoRunStatus("AutoRun - No File Written");
                    exitCode = kExitNoFileName;
                    break;
                case ExportOutcome::NoData:
                case ExportOutcome::Refused:
                case ExportOutcome::Failed:
                    AutoRunStatus("AutoRun - No File Written");
                    exitCode = kExitNotWritten;
                    break;
            }
        }
        StateChanged();
        if (hooks.wait) hooks.wait(std::chrono::milliseconds(2000));
        Exit();
        return {"OK", exitCode};
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Function AutoRun");
        return {"", kExitFailed};
    }
}

void MainWindowModel::SelectExportType(std::size_t index) {
    try {
        choices.SelectExportType(index);
    } catch (...) {
        ShowErrorBox(services_.ui, "frmMain: Sub lstTxn_Click");
    }
}

void MainWindowModel::LayOut() {
    layoutRunner_.Run();
    // A retrieval's layout is shown with its rows.
    if (shownBefore_) return;
    GridChanged();
    StateChanged();
}

void MainWindowModel::ChooseFilter(FilterOption option) {
    choices.ChooseFilter(option);
    StateChanged();
}

void MainWindowModel::ChooseExportFormat(ExportFormat format) {
    choices.format = format;
    StateChanged();
}

void MainWindowModel::SetSuppress(bool suppress) {
    try {
        choices.SetSuppress(suppress);
    } catch (...) {
        ShowErrorBox(services_.ui, "frmMain: Sub chkSuppress_Click");
    }
}

void MainWindowModel::SetIncludeAccountNumber(bool checked) {
    choices.includeAccountNumber = checked;
    if (checked) {
        MessageBox question;
        question.text =
            "Do you want to retrieve customer account numbers? If you have a lot of customers "
            "this may take a very long time!";
        question.icon = BoxIcon::Question;
        question.buttons = BoxButtons::YesNo;
        question.defaultAnswer = BoxAnswer::No;
        if (services_.ui.Show(std::move(question)) != BoxAnswer::Yes) {
            choices.includeAccountNumber = false;
        }
    }
    StateChanged();
}

RetrievalOutcome MainWindowModel::RetrieveData() {
    const ExportChoices choicesShown = choices;
    const LayoutCaptions captionsShown = captions;
    const GridLayout layoutShown = layout_;
    const std::optional<DateTime> startShown = options.RetrievalStart;
    shownBefore_.emplace(std::exchange(grid, ExportGrid()));
    RetrievalOutcome outcome = RetrievalOutcome::Failed;
    RetrievalRequest request{grid,
                             choices,
                             options,
                             lists,
                             lookups,
                             customFields,
                             services_.folders,
                             services_.session,
                             services_.ui,
                             saveFilterSelectionsAgreed_,
                             [this]() -> const GridLayout& {
                                 LayOut();
                                 return layout_;
                             },
                             [this] { return connection_.Reconnect(); },
                             [this](bool enabled) { enabled ? EnableButtons() : DisableButtons(); },
                             [this](bool on) {
                                 if (hooks.redraw) hooks.redraw(on);
                             },
                             [this] { SaveSettings(); },
                             [this] { ShowRetrievedRows(); },
                             {}};
    try {
        // A request through the Web Connector whose answer is long in
        // coming shows its wait, which Cancel or the window's close gives up.
        SessionWaitWatch waits(services_.ui);
        outcome = services_.driver.Retrieve(request);
    } catch (...) {
        // The driver traps its own failures; this is the last line.
        ShowErrorBox(services_.ui, "frmMain: Sub cmdRetrieveTxns_Click");
        EnableButtons();
    }
    if (shownBefore_) {
        // Nothing new came: the window stays as it was, and the export of
        // its rows records the start of the retrieval that brought them.
        grid = std::move(*shownBefore_);
        shownBefore_.reset();
        choices = choicesShown;
        captions = captionsShown;
        layout_ = layoutShown;
        options.RetrievalStart = startShown;
        if (outcome == RetrievalOutcome::Failed) {
            // Why: the failure after connecting, else the connection's own.
            const std::string& why = request.failure.empty() ? connection_.Failure() : request.failure;
            services_.ui.SetStatus(std::string(kNothingRetrievedStatus) + (why.empty() ? "." : ": " + why));
        }
    }
    GridChanged();
    StateChanged();
    return outcome;
}

void MainWindowModel::ShowRetrievedRows() {
    if (!shownBefore_) return;
    shownBefore_.reset();
    GridChanged();
    StateChanged();
}

void MainWindowModel::SaveSettings() {
    tessaly::SaveSettings(choices, lists, session_, services_.store, services_.folders, services_.ui);
}

ExportOutcome MainWindowModel::ExportToFile() {
    // The overwrite question comes over the format the file's name chose.
    ShownBeforeBoxes ui(services_.ui, [this] { StateChanged(); });
    ExportWriter writer(ui, services_.opener, services_.store, services_.folders);
    const ExportOutcome outcome = writer.Export(grid, choices, options, [this] { SaveSettings(); });
    GridChanged();
    StateChanged();
    return outcome;
}

FieldMapServices MainWindowModel::FieldMapServicesFor() {
    return FieldMapServices{grid,
                            options,
                            services_.store,
                            services_.ui,
                            services_.commandLine,
                            services_.folders,
                            [this](bool enabled) {
                                buttons.selectFields = enabled;
                                StateChanged();
                            },
                            [this] { GridChanged(); }};
}

void MainWindowModel::SelectFields() {
    if (grid.RowCount() <= 1) {
        Tell(services_.ui, "Please retrieve some records before selecting fields", BoxIcon::Critical);
        return;
    }
    auto session = std::make_shared<FieldMapSession>(FieldMapServicesFor(), choices.ExportType());
    session->Load();
    fieldMap_ = session;
    const bool modal = !services_.commandLine.AutoRun();
    if (hooks.showFieldMap) hooks.showFieldMap(session, modal);
    // "Select &Fields" is disabled by the OK of this window alone (the
    // session does it): a window closed by its close box applied nothing,
    // whatever an earlier window's OK did to an earlier grid. A modal window
    // is gone once shown, however it closed.
    if (modal) fieldMap_.reset();
}

void MainWindowModel::About() {
    try {
        if (hooks.showAbout) hooks.showAbout();
    } catch (...) {
        ShowErrorBox(services_.ui, "frmLantern: Sub cmdAbout_Click");
    }
}

void MainWindowModel::Exit() {
    if (hooks.closeWindow) {
        hooks.closeWindow();  // the window's close unloads the model
    }
    Unload();
}

void MainWindowModel::GridKeyDown(int keyCode) {
    if (keyCode != kDeleteKeyCode) return;
    try {
        DeleteRows(grid, services_.ui);
        GridChanged();
    } catch (...) {
        ShowErrorBox(services_.ui, "frmMain: Sub fg_KeyDown");
    }
}

void MainWindowModel::ClearFilters() {
    if (!buttons.filters) return;  // a retrieval reads the lists
    ShownBeforeBoxes ui(services_.ui, [this] { StateChanged(); });
    tessaly::ClearFilters(lists, ui);
    StateChanged();
}

void MainWindowModel::ShowFilterTab(int tab) {
    choices.filterTab = tab;
    if (services_.filterSource != nullptr) {
        ShownBeforeBoxes ui(services_.ui, [this] { StateChanged(); });
        // A list filled through the Web Connector waits as a retrieval
        // does: its wait shown, given up by Cancel or the window's close.
        SessionWaitWatch waits(services_.ui);
        tessaly::ShowFilterTab(tab, lists, choices.ExportType(), *services_.filterSource, ui);
    }
    StateChanged();
}

void MainWindowModel::Requery(int tab) {
    if (services_.filterSource == nullptr || !buttons.filters) return;
    FilterSource& source = *services_.filterSource;
    ShownBeforeBoxes ui(services_.ui, [this] { StateChanged(); });
    SessionWaitWatch waits(services_.ui);
    try {
        if (tab == kNamesFilterTab) RequeryNames(lists, source, ui);
        else if (tab == kAccountsFilterTab) RequeryAccounts(lists, choices.ExportType(), source, ui);
        else if (tab == kClassesFilterTab) RequeryClasses(lists, choices.ExportType(), source, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub cmdRequery_Click");
    }
    StateChanged();
}

void MainWindowModel::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (fieldMap_ && !fieldMap_->Closed() && fieldMap_->close) fieldMap_->close();
    connection_.Unload();
}

void MainWindowModel::EnableButtons() {
    buttons = CommandButtons{};
    StateChanged();
}

void MainWindowModel::DisableButtons() {
    buttons = CommandButtons{false, false, false, false, false, false};
    StateChanged();
}

}  // namespace tessaly
