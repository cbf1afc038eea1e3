// Map files: the field map of an export type kept on disk.
//
//   [TSY 5.0 Map]
//   Memo,True,Note,ABC,1
//
// One line per option row: field name, include flag, label, static value
// and order, joined by ","; lines end with CR LF. A field holding a comma,
// a quotation mark or a line break is written quoted as in comma text
// ("Net, due",...), and both quoted and plain fields are read. Files headed
// "[TSY 3.0 Map]" read the same way; headless files are read by position
// (line k for option row k + 1: include flag, label, order, static value).
// A header is a line of its own: a label that holds a header's text (with
// line breaks or not) is read as a label.
// Any text reads as the headless form, so a save never replaces a file
// that does not start with a header (an export chosen by Load Map) unless
// the user agrees, and a loaded text that does not fit the rows says so.
// Nor does a save replace, unasked, a map whose lines name none of the
// grid's fields, or the map that "MapFiles" names for another export type;
// loading a map of other fields says so too.
//
// Each export type has a default map file in the documents folder, named
// after the type without "/" plus " map.dat"; the settings store's section
// "MapFiles" remembers, per type, the file last saved for it; the command
// line's "MAP_FILE" names one for an unattended run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exporter/grid/FieldMap.h"
#include "exporter/options/CommandLine.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

inline constexpr std::string_view kMapHeader5 = "[TSY 5.0 Map]";
inline constexpr std::string_view kMapHeader3 = "[TSY 3.0 Map]";
inline constexpr std::string_view kMapFileFilter = "Map Files (*.dat)|*.dat";

// The default map file of an export type.
std::filesystem::path DefaultMapPath(const ProgramFolders& folders, std::string_view exportType);

// The file's text without the final line end.
std::string MapFileText(const FieldMap& map);

// `frmExportOptions.SaveMap`: writes the option rows to the current map
// file and records that path under "MapFiles" for the export type. A file
// that cannot be written is reported by the writer; false then. A file
// there that holds something other than a map (it does not start with a
// map header) is replaced only when the user agrees to the question that
// names it; without that nothing is written and "MapFiles" stays as it
// was (false).
bool SaveMap(const FieldMap& map, platform::SettingsStore& store, UserInterface& ui);

// True when `text` starts with one of the two map headers.
bool StartsAsMap(std::string_view text) noexcept;

// `frmExportOptions.LoadMap`: finds the type's map file (the "MAP_FILE"
// path when that file exists, else the "MapFiles" entry, else the default
// file), makes it the current map file and applies it. A file that is
// missing, unreadable or empty leaves the rows as they are, silently.
void LoadMap(FieldMap& map, const CommandLine& commandLine, const platform::SettingsStore& store,
             const ProgramFolders& folders, UserInterface& ui);

// `frmExportOptions.LoadSavedMap`: empties the include flags, labels and
// static values, then applies the file at `path`.
void LoadSavedMap(FieldMap& map, const std::filesystem::path& path, UserInterface& ui);

// Applies map text in whichever of the three forms it is. Text read by
// position that does not fit the rows (more lines than rows, a first field
// that is no include flag) is applied all the same, and `loadNote` says
// how it does not fit; a headed map none of whose lines names a row is a
// map of other fields, and `loadNote` says that of the current map file.
void ApplyMapText(FieldMap& map, std::string_view text, UserInterface& ui);

// "&Save As": the save dialog (asking before overwriting a file, with the
// question of SaveMap where the file is no map), then the map is written
// to the chosen path. False when cancelled. The dialog opens in the folder
// of the last Save As (ChooserFolders).
bool SaveMapAs(FieldMap& map, platform::SettingsStore& store, const ProgramFolders& folders, UserInterface& ui);
// "&Load Map": the open dialog, then LoadSavedMap. False when cancelled.
// The dialog opens in the folder of the last Load Map.
bool LoadMapFromDialog(FieldMap& map, platform::SettingsStore& store, const ProgramFolders& folders,
                       UserInterface& ui);

}  // namespace tessaly
