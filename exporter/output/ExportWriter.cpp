// The export: file name, preparation, writing, opening, export time.
#include "exporter/output/ExportWriter.h"

#include "exporter/options/ExportType.h"
#include "exporter/output/BankDepositFile.h"
#include "exporter/output/DelimitedText.h"
#include "exporter/output/ExportPreparation.h"
#include "exporter/output/XlsxWorkbook.h"
#include "exporter/settings/ChooserFolders.h"
#include "exporter/settings/ProgramSettings.h"
#include "exporter/text/DateText.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/files/Files.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace {
constexpr std::string_view kWhere = "frmMain: Sub cmdExportTxns_Click";

// Each format's file: the dialog's filter, the extension that names it,
// and the words the status bar says it in.
struct ExportFileKind {
    ExportFormat format;
    std::string_view filter;
    std::string_view extension;
    std::string_view words;
};
constexpr ExportFileKind kExportFileKinds[] = {
    {ExportFormat::Csv, "Comma Delimited Text (*.csv)|*.csv", ".csv", "comma text"},
    {ExportFormat::Tab, "Tab Delimited Text (*.tab)|*.tab", ".tab", "tab text"},
    {ExportFormat::Excel, "Microsoft Office Excel (*.xlsx)|*.xlsx", ".xlsx", "an Excel workbook"},
};

const ExportFileKind& KindOf(ExportFormat format) noexcept {
    for (const ExportFileKind& kind : kExportFileKinds) {
        if (kind.format == format) return kind;
    }
    return kExportFileKinds[0];
}

}  // namespace

std::string_view ExportFileFilter(ExportFormat format) noexcept { return KindOf(format).filter; }

std::optional<ExportFormat> FormatNamedBy(std::string_view fileName) {
    const std::string extension = std::filesystem::path(fileName).extension().string();
    for (const ExportFileKind& kind : kExportFileKinds) {
        if (platform::EqualsNoCase(extension, kind.extension)) return kind.format;
    }
    return std::nullopt;
}

bool ExportWriter::WriteFile(const ExportGrid& grid, const std::string& path, ExportFormat format,
                             bool bankDeposit, ExportOutcome& outcome) {
    ui_.SetStatus("Saving Grid..");
    if (bankDeposit && format != ExportFormat::Excel) {
        switch (WriteBankDepositFile(grid, path, format == ExportFormat::Csv ? ',' : '\t', ui_)) {
            case BankDepositResult::Written: return true;
            case BankDepositResult::Refused: outcome = ExportOutcome::Refused; return false;
            case BankDepositResult::Failed: break;
        }
        outcome = ExportOutcome::Failed;
        return false;
    }
    try {
        if (format == ExportFormat::Excel) {
            WriteWorkbook(grid, path);
        } else {
            WriteDelimitedText(grid, path, format == ExportFormat::Csv ? ',' : '\t');
        }
        return true;
    } catch (...) {
        ShowErrorBox(ui_, kWhere);
        outcome = ExportOutcome::Failed;
        return false;
    }
}

void ExportWriter::RecordExportTime(ExportChoices& choices, const RunOptions& options) {
    if (!options.RetrievalStart) return;
    try {
        // The time of this export type alone: another type's window stays.
        const std::string key = LastExportKey(choices.ExportType());
        store_.Set(kSettingsSection, key, FormatIsoDateTime(*options.RetrievalStart));
        choices.RecordLastExport(store_.Get(kSettingsSection, key));
    } catch (...) {
        ShowErrorBox(ui_, kWhere);
    }
}

ExportOutcome ExportWriter::Export(ExportGrid& grid, ExportChoices& choices,
                                   const RunOptions& options,
                                   const std::function<void()>& saveSettings) {
    if (grid.RowCount() <= 1) {
        MessageBox box;
        box.text = "No data to export!";
        box.icon = BoxIcon::Critical;
        ui_.Show(std::move(box));
        return ExportOutcome::NoData;
    }
    const bool bankDeposit = choices.ExportType() == kDepositAbaExportType;
    std::string fileName = options.OutputFileName;
    std::filesystem::path folder = ChooserFolder(store_, folders_, FileChooser::Export);
    for (;;) {
        if (saveSettings) saveSettings();
        bool namedFormat = false;
        if (!options.AutoRunMode) {
            FileDialog dialog;
            dialog.kind = FileDialog::Kind::Save;
            dialog.filter = std::string(ExportFileFilter(choices.format));
            dialog.fileName = fileName;
            dialog.folder = folder.string();
            fileName = ui_.ChooseFile(dialog);
            // The name's own format wins over the one chosen before: a file
            // named "win.xlsx" is a workbook, never tab text under that name.
            if (const auto named = FormatNamedBy(fileName); named && *named != choices.format) {
                choices.format = *named;
                namedFormat = true;
                if (saveSettings) saveSettings();
            }
        }
        if (fileName.empty()) {
            ui_.SetStatus(kStatusIdle);
            return ExportOutcome::Cancelled;
        }
        const ExportFormat format = choices.format;
        const std::string chosenName = fileName;
        if (format == ExportFormat::Excel) {
            fileName = WorkbookFileName(fileName);
            FormatStrings(grid);
        }
        if (options.NoCrLf) FormatRemoveCRLF(grid);
        if (!options.AutoRunMode && platform::FileExists(fileName)) {
            if (ui_.Show(OverwriteQuestion(fileName)) != BoxAnswer::Ok) {
                folder = std::filesystem::path(fileName).parent_path();
                fileName.clear();
                continue;
            }
        }

        ExportOutcome outcome = ExportOutcome::Written;
        if (!WriteFile(grid, fileName, format, bankDeposit, outcome)) {
            ui_.SetStatus(kStatusIdle);
            return outcome;
        }
        if (!options.AutoRunMode) RememberChooserFolder(store_, FileChooser::Export, fileName);
        // The name the user gave is not the file's, or named another format
        // than the one chosen: say which file it is, and in what.
        std::string doneStatus(kStatusIdle);
        if (namedFormat) {
            doneStatus = "Written as " + std::string(KindOf(format).words) + ", as its name says: " + fileName;
        } else if (fileName != chosenName) {
            doneStatus = "Written as " + fileName;
        }
        RecordExportTime(choices, options);
        // The bank deposit file opens in a windowed run whatever "NOEXCEL"
        // says; an unattended run with "NOEXCEL" opens nothing at all.
        const bool open = bankDeposit ? !(options.AutoRunMode && options.NoExcel)
                                      : !options.NoExcel && choices.openExcel;
        if (open) {
            if (!bankDeposit) ui_.SetStatus("Opening Excel..");
            try {
                opener_.Open(fileName);
            } catch (...) {
                MessageBox box;
                box.text = "The file was written, but it could not be opened. " +
                           DescribeFailure(std::current_exception()).description;
                box.icon = BoxIcon::Exclamation;
                ui_.Show(std::move(box));
                ui_.SetStatus(doneStatus);
                return ExportOutcome::OpenFailed;
            }
        }
        ui_.SetStatus(doneStatus);
        return ExportOutcome::Written;
    }
}

}  // namespace tessaly
