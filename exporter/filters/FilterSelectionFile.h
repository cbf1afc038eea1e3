// The filter selection file "TSY Filter.txt": the checked names, accounts
// and classes, kept from one run to the next.
//
//   [TSY 5.0 Filter]
//   Name<TAB>Acme [C]
//   Account<TAB>1200
//   Class<TAB>East
//
// Lines end with CR LF, the last one too; names first, then accounts, then
// classes, each in list order, entries exactly as the lists show them. The
// retrieval driver writes it (after asking once per run); the main window
// reads it at its first activation, fills the lists the file needs and
// checks the saved entries again.
#pragma once

#include <string>
#include <string_view>

#include "exporter/filters/FilterLists.h"
#include "exporter/settings/ProgramFolders.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

inline constexpr std::string_view kFilterSelectionFileName = "TSY Filter.txt";
inline constexpr std::string_view kFilterSelectionHeader = "[TSY 5.0 Filter]";

// The question the driver asks before the first save of a run.
inline constexpr std::string_view kSaveFilterSelectionsQuestion =
    "Save Name, Account and Class selection filters for future exports? Note these selections "
    "are saved to the local computer as plain text and are not encrypted.";

// The file's text without the final line end.
std::string FilterSelectionText(const FilterLists& lists);

// Writes the file in the documents folder (`frmMain.SaveFilterSelections`);
// false after a failure, which was shown.
bool SaveFilterSelections(const FilterLists& lists, const ProgramFolders& folders,
                          UserInterface& ui);

// Reads the file when it exists (`frmMain.LoadFilterSelections`): for each
// kind it holds a line of, fills that list (whatever the export type), then
// checks every entry equal (case counting) to a saved entry of its kind.
// The first line is skipped whatever it holds; lines of other kinds, and
// lines without a TAB, are ignored. Failures show the box titled
// "Error in frmMain: Sub LoadFilterSelections"; entries checked before stay.
void LoadFilterSelections(FilterLists& lists, const ProgramFolders& folders,
                          FilterSource& source, UserInterface& ui);
void ApplyFilterSelectionText(std::string_view text, FilterLists& lists, FilterSource& source,
                              UserInterface& ui);

}  // namespace tessaly
