// Saving and applying the remembered choices, and the settings report.
#include "exporter/settings/ProgramSettings.h"

#include <map>
#include <vector>

#include "exporter/output/TextFiles.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// Carries the export choices to and from the "Settings" section and renders them as the report
// text. StoredValues is the common source for saving: SaveSettings writes its pairs to the store,
// while SettingsReportText replaces some of the codes with words. GetProgramSettings decodes the
// same pairs with comparisons of its own, so a code changed on one side must be changed on the
// other. Both SaveSettings and GetProgramSettings turn an exception into an error box.
std::string FilterByValue(FilterOption option) {
    switch (option) {
        case FilterOption::Date: return "1";
        case FilterOption::SinceLastExport: return "2";
        case FilterOption::RefNo: break;
    }
    // RefNo and a value outside the enumeration share "0"; loading likewise takes everything but
    // "1" and "2" as RefNo.
    return "0";
}

std::string_view FilterByReport(FilterOption option) {
    switch (option) {
        case FilterOption::Date: return "FilterBy Date";
        case FilterOption::SinceLastExport: return "FilterBy Last Export";
        case FilterOption::RefNo: break;
    }
    return "FilterBy RefNumber";
}

std::string_view FormatReport(ExportFormat format) {
    switch (format) {
        case ExportFormat::Csv: return "CSV";
        case ExportFormat::Tab: return "TAB";
        case ExportFormat::Excel: return "Excel";
    }
    // Reached only by a value outside the enumeration; TAB is also the format that loading falls
    // back to.
    return "TAB";
}

// The stored values in key order, as SaveSettings writes them.
platform::SettingsStore::Values StoredValues(const ExportChoices& choices) {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // The format is stored as its enumerator's number, and GetProgramSettings reads "0" as Csv and
    // "2" as Excel. Renumbering ExportFormat would change the meaning of settings already saved.
    return {
        {"TxnType", choices.ExportType()},
        {"FilterBy", FilterByValue(choices.Filter())},
        {"DateFrom", FormatIsoDate(choices.dateFrom)},
        {"Dateto", FormatIsoDate(choices.dateTo)},
        {"RefFrom", choices.refFrom},
        {"RefTo", choices.refTo},
        {"ExportFormat", std::to_string(static_cast<int>(choices.format))},
        {"Suppress", flag(choices.Suppress())},
        {"PaidStatus", std::string(choices.PaidStatus())},
        {"UseModifiedDate", flag(choices.useDateModified)},
        {"OpenExcel", flag(choices.openExcel)},
    };
}

std::string JoinChecked(const FilterList& list) {
    std::string joined;
    for (const std::string& entry : list.CheckedEntries()) {
        if (!joined.empty()) joined += ',';
        joined += entry;
    }
    return joined;
}

}  // namespace

std::string LastExportKey(std::string_view exportType) {
    return std::string(kFilterLastDateKey) + " " + std::string(exportType);
}

std::string SettingsReportText(const ExportChoices& choices, const FilterLists& lists,
                               const SessionInfo& session, const ProgramVersion& version) {
    std::vector<std::pair<std::string, std::string>> lines;
    // A dot separates major and minor only, and the revision follows directly: 5, 0 and 3 give
    // "5.03".
    lines.emplace_back("TSY Version", std::to_string(version.major) + "." +
                                          std::to_string(version.minor) +
                                          std::to_string(version.revision));
    lines.emplace_back("QB Version", session.productName);
    lines.emplace_back("Country", GetCountry(session));
    lines.emplace_back("qbXML Version", session.qbxmlVersion);
    // The pairs are a fresh copy that lives as long as the loop, so they can be rewritten and
    // moved from without touching the store. The moves come last because the tests above them
    // still need the key.
    for (auto& [key, value] : StoredValues(choices)) {
        if (key == "FilterBy") value = std::string(FilterByReport(choices.Filter()));
        if (key == "Dateto") key = "DateTo";
        if (key == "ExportFormat") value = std::string(FormatReport(choices.format));
        lines.emplace_back(std::move(key), std::move(value));
    }
    const std::pair<const FilterList*, const char*> selections[] = {
        {&lists.names, "Names Selected"},
        {&lists.accounts, "Accounts Selected"},
        {&lists.classes, "Classes Selected"},
    };
    for (const auto& [list, label] : selections) {
        // A list with nothing checked gets no line at all, rather than a label with an empty
        // value.
        if (list->AnyChecked()) lines.emplace_back(label, JoinChecked(*list));
    }

    std::string text;
    for (const auto& [label, value] : lines) {
        if (!text.empty()) text += "\r\n";
        text += label;
        text += '\t';
        text += value;
    }
    return text;
}

void SaveSettings(const ExportChoices& choices, const FilterLists& lists,
                  const SessionInfo& session, platform::SettingsStore& store,
                  const ProgramFolders& folders, UserInterface& ui) {
    try {
        // The report is built before anything is written, so an exception here leaves the store as
        // it was. The store is written before the file, so an exception while writing the report
        // does not prevent the settings from being stored.
        const std::string report =
            SettingsReportText(choices, lists, session, CurrentProgramVersion());
        store.SetMany(kSettingsSection, StoredValues(choices));
        WriteProgramFile(folders, std::string(kSettingsReportFileName), report,
                         WriteMode::Replace, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Function SaveSettings");
    }
}

std::string DownloadPage(const platform::SettingsStore& store) {
    try {
        return std::string(platform::TrimBlanks(store.Get(kSettingsSection, kDownloadPageKey)));
    } catch (...) {
        return {};
    }
}

void GetProgramSettings(const platform::SettingsStore& store, ExportChoices& choices,
                        UserInterface& ui) {
    try {
        // One read of the store for all keys.
        platform::SettingsDocument stored;
        for (const auto& [key, value] : store.GetSection(kSettingsSection)) {
            stored.Set(kSettingsSection, key, value);
        }
        // A missing key reads as an empty string, so below it is treated just like a key stored
        // empty.
        const auto get = [&](std::string_view key) {
            return stored.Find(kSettingsSection, key).value_or(std::string());
        };

        const std::string type = get("TxnType");
        // An empty list of types leaves the selection alone, since there is no entry 0 to select.
        // Otherwise a missing or unknown type name selects the first entry.
        if (!choices.ExportTypes().empty() &&
            (type.empty() || !choices.SelectExportTypeNamed(type))) {
            choices.SelectExportType(0);
        }
        // Dates and reference numbers keep the value they had before the call when the stored text
        // is empty or, for dates, does not parse. The caller's defaults must therefore be set
        // first.
        if (auto date = ParseDate(get("DateFrom"))) choices.dateFrom = *date;
        if (auto date = ParseDate(get("DateTo"))) choices.dateTo = *date;
        if (std::string text = get("RefFrom"); !text.empty()) choices.refFrom = text;
        if (std::string text = get("RefTo"); !text.empty()) choices.refTo = text;

        const std::string filterBy = get("FilterBy");
        // Unlike the dates, a missing or unknown code does not keep the current filter but selects
        // RefNo.
        choices.ChooseFilter(filterBy == "1"   ? FilterOption::Date
                             : filterBy == "2" ? FilterOption::SinceLastExport
                                               : FilterOption::RefNo);
        std::map<std::string, std::string, std::less<>> lastExports;
        // Only types in the current list are looked up, and one without a stored time gets no map
        // entry. If only Invoice has its own time, the map holds Invoice alone, and the general
        // time is passed beside it for the others.
        for (const std::string& exportType : choices.ExportTypes()) {
            if (std::string text = get(LastExportKey(exportType)); !text.empty()) lastExports[exportType] = text;
        }
        choices.SetLastExportTimes(std::move(lastExports), get(kFilterLastDateKey));

        const std::string format = get("ExportFormat");
        // "1", a missing value and any unknown text all give Tab.
        choices.format = format == "2"   ? ExportFormat::Excel
                         : format == "0" ? ExportFormat::Csv
                                         : ExportFormat::Tab;
        // Only the exact text "1" switches a flag on; a missing key switches it off, whatever the
        // choice was before.
        choices.SetSuppress(get("Suppress") == "1");
        if (!choices.SelectPaidStatusNamed(get("PaidStatus"))) choices.SelectPaidStatus(0);
        choices.useDateModified = get("UseModifiedDate") == "1";
        choices.openExcel = get("OpenExcel") == "1";
    } catch (...) {
        // Choices applied before the exception stay applied, so the object can hold a mix of
        // stored values and earlier ones.
        ShowErrorBox(ui, "frmMain: Function GetProgramSettings");
    }
}

}  // namespace tessaly
