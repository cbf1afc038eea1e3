// The main window's remembered choices: section "Settings" of the settings
// store, and the settings report "settings.txt".
//
// Saved after every retrieval and before each save dialog of an export;
// read once at start, after the defaults are set and before the second pass
// over the command line. Keys, in order: "TxnType", "FilterBy", "DateFrom",
// "Dateto" (read as "DateTo": keys ignore case, so one entry), "RefFrom",
// "RefTo", "ExportFormat", "Suppress", "PaidStatus", "UseModifiedDate",
// "OpenExcel"; the export writer writes the time of the last export of
// each export type under "FilterLastDate " + the type ("FilterLastDate
// Invoice"). A store with the one "FilterLastDate" of earlier versions
// gives that time to every type without a time of its own; that key is
// read, never written again. Dates are
// stored in ISO 8601; the Windows program's "1/31/2012" still reads. A
// stored value that does not read is skipped; the other keys still apply.
//
// exporter/settings/: who the program is (ProgramInfo), the folders where
// it keeps and finds its files (ProgramFolders) and these remembered
// choices. It uses platform/ and the core's other folders only: no Qt, and
// not the object library.
#pragma once

#include <string>
#include <string_view>

#include "exporter/filters/FilterLists.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kMapFilesSection = "MapFiles";
inline constexpr std::string_view kFilterLastDateKey = "FilterLastDate";
inline constexpr std::string_view kSettingsReportFileName = "settings.txt";
// The address the connection boxes open to download the latest version
// (section "Settings"); none is built in.
inline constexpr std::string_view kDownloadPageKey = "DownloadPage";

// The key of the time of the last export of `exportType`.
std::string LastExportKey(std::string_view exportType);

// The settings report: lines of label, TAB and value joined by CR LF
// (without the final line end, which the file writer adds).
std::string SettingsReportText(const ExportChoices& choices, const FilterLists& lists,
                               const SessionInfo& session, const ProgramVersion& version);

// `frmMain.SaveSettings`: writes the keys, then the report into the
// documents folder. Failures show the box titled
// "Error in frmMain: Function SaveSettings".
void SaveSettings(const ExportChoices& choices, const FilterLists& lists,
                  const SessionInfo& session, platform::SettingsStore& store,
                  const ProgramFolders& folders, UserInterface& ui);

// The download page of the connection boxes: the setting "DownloadPage",
// trimmed; empty when there is none or the store cannot be read (the read
// of the other settings then reports it).
std::string DownloadPage(const platform::SettingsStore& store);

// `frmMain.GetProgramSettings`: applies the stored values to the choices,
// running the reactions a user's change runs. Failures show the box titled
// "Error in frmMain: Function GetProgramSettings".
void GetProgramSettings(const platform::SettingsStore& store, ExportChoices& choices,
                        UserInterface& ui);

}  // namespace tessaly
