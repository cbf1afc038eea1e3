// The export writer: the grid into a file, the file opened, the time kept.
//
// The export button and the unattended run call Export. It writes the grid
// as comma text, tab text or an Excel workbook (for "Deposit ABA" in the CSV
// or Tab format, the bank deposit file), opens the written file with the
// desktop's opener unless "NOEXCEL" or a cleared "Open Excel after creating
// file" says not to (the bank deposit file opens all the same, except in an
// unattended run with "NOEXCEL", which opens nothing). Once the file is
// written (whether or not it could be opened) it records, under
// "FilterLastDate " + the export type, the start of the retrieval that
// filled the grid, so that the next "Since Last Export" of that type asks
// for everything changed since that query (the other types keep theirs); a
// grid that no completed retrieval filled records nothing. Under
// the unattended run no dialog and no question is shown: the file name is
// "FILENAME" alone, and an existing file is overwritten. The save dialog
// opens in the folder of the last export (ChooserFolders), offering the
// chosen format's file type. A name the user gives with the extension of
// another of the three formats (FormatNamedBy) is written in the format its
// name says, which becomes the chosen one, and the status bar says so: a
// file is never written in a format its name denies. An Excel workbook
// named ".xls" is written as ".xlsx" (WorkbookFileName), and the status bar
// then names the file written.
//
// exporter/output/: this writer and the files the program writes: comma
// and tab text (DelimitedText), the workbook (XlsxWorkbook), the bank
// deposit file (BankDepositFile), the program's own text files
// (TextFiles), the file put in place whole (AtomicOutputFile), the grid's
// preparation around an export (ExportPreparation) and the desktop's
// opener (FileOpener). It uses platform/, libxlsxwriter and the core's
// other folders only: no Qt, and not the object library.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "exporter/grid/ExportGrid.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"
#include "exporter/output/FileOpener.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

// The save dialog's filter of each format.
std::string_view ExportFileFilter(ExportFormat format) noexcept;

// The format a file name says by its extension (any case): ".csv" comma
// text, ".tab" tab text, ".xlsx" an Excel workbook; none for any other name
// (".txt", the old ".xls", none at all).
std::optional<ExportFormat> FormatNamedBy(std::string_view fileName);

enum class ExportOutcome {
    NoData,      // only the title row: "No data to export!", nothing else
    Cancelled,   // no file name: nothing written, opened or recorded
    Refused,     // the bank deposit file cannot carry a cell; nothing written
    Failed,      // the write failed (shown); nothing opened or recorded
    OpenFailed,  // written and time recorded, but the opener could not start (shown)
    Written,     // written, opened as asked, time recorded
};

class ExportWriter {
public:
    ExportWriter(UserInterface& ui, FileOpener& opener, platform::SettingsStore& store,
                 const ProgramFolders& folders)
        : ui_(ui), opener_(opener), store_(store), folders_(folders) {}

    // `frmMain.cmdExportTxns_Click`. `saveSettings` stores the current
    // choices (`frmMain.SaveSettings`); it runs before each save dialog.
    ExportOutcome Export(ExportGrid& grid, ExportChoices& choices, const RunOptions& options,
                         const std::function<void()>& saveSettings);

private:
    bool WriteFile(const ExportGrid& grid, const std::string& path, ExportFormat format,
                   bool bankDeposit, ExportOutcome& outcome);
    void RecordExportTime(ExportChoices& choices, const RunOptions& options);

    UserInterface& ui_;
    FileOpener& opener_;
    platform::SettingsStore& store_;
    const ProgramFolders& folders_;
};

}  // namespace tessaly
