// Saving and restoring the checked filter entries.
#include "exporter/filters/FilterSelectionFile.h"

#include "exporter/output/TextFiles.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/files/Files.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// Turns the checked entries into lines of a kind word, a TAB and the entry, and back into check
// marks. One table ties each word to its list, and both directions loop over it, so they agree on
// the words. Loading first fills the lists whose word occurs in the text and then checks the saved
// entries, because an entry can only be found in a filled list. Saving and loading end any
// exception in an error box.
struct KindLine {
    std::string_view word;
    FilterList FilterLists::*list;
};

// The order here is the order of the groups in the saved text.
constexpr KindLine kKinds[] = {
    {"Name", &FilterLists::names},
    {"Account", &FilterLists::accounts},
    {"Class", &FilterLists::classes},
};

// The TAB is part of the search, so a line holding just "Name" does not cause a fill.
bool Mentions(std::string_view text, std::string_view word) {
    return text.find(std::string(word) + '\t') != std::string_view::npos;
}

}  // namespace

std::string FilterSelectionText(const FilterLists& lists) {
    std::string text(kFilterSelectionHeader);
    for (const KindLine& kind : kKinds) {
        for (const std::string& entry : (lists.*kind.list).CheckedEntries()) {
            // The line end goes before each entry line, so the text never ends with one and is the
            // bare header when nothing is checked.
            text += "\r\n";
            text += kind.word;
            text += '\t';
            text += entry;
        }
    }
    return text;
}

bool SaveFilterSelections(const FilterLists& lists, const ProgramFolders& folders,
                          UserInterface& ui) {
    try {
        return WriteProgramFile(folders, std::string(kFilterSelectionFileName),
                                FilterSelectionText(lists), WriteMode::Replace, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub SaveFilterSelections");
        return false;
    }
}

void ApplyFilterSelectionText(std::string_view text, FilterLists& lists, FilterSource& source,
                              UserInterface& ui) {
    // Filling empties the list first, so earlier check marks of a mentioned kind are lost; a kind
    // not mentioned keeps its entries and marks.
    if (Mentions(text, "Name")) FillNames(lists.names, source, ui);
    if (Mentions(text, "Account")) FillAccounts(lists.accounts, source, ui);
    if (Mentions(text, "Class")) FillClasses(lists.classes, source, ui);

    const std::vector<std::string_view> lines = platform::SplitLines(text);
    for (std::size_t n = 1; n < lines.size(); ++n) {  // the header line is not examined
        const std::string_view line = lines[n];
        const std::size_t tab = line.find('\t');
        // A line without a TAB names no choice: it is passed over, and the
        // lines after it still load (no error box ends the loading).
        if (tab == std::string_view::npos) continue;
        const std::string_view word = line.substr(0, tab);
        std::string_view value = line.substr(tab + 1);
        // Without a second TAB, find gives npos and substr keeps the whole value; "Supplies
        // [V]<TAB>extra" becomes "Supplies [V]".
        value = value.substr(0, value.find('\t'));  // a third part is ignored
        for (const KindLine& kind : kKinds) {
            if (word != kind.word) continue;
            FilterList& list = lists.*kind.list;
            // An entry that is no longer in the list is passed over silently.
            if (auto index = list.Find(value)) list.SetChecked(*index, true);
        }
    }
    for (const KindLine& kind : kKinds) {
        FilterList& list = lists.*kind.list;
        if (!list.Empty()) list.current = 0;
    }
}

void LoadFilterSelections(FilterLists& lists, const ProgramFolders& folders,
                          FilterSource& source, UserInterface& ui) {
    try {
        const auto path = ProgramFilePath(folders, std::string(kFilterSelectionFileName));
        // A missing file is no error: the lists stay as they are and no box appears.
        if (folders.documents.empty() || !platform::FileExists(path)) return;
        ApplyFilterSelectionText(platform::ReadTextFile(path), lists, source, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub LoadFilterSelections");
    }
}

}  // namespace tessaly
