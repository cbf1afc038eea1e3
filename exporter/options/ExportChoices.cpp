// The main window's choices and the reactions that come with them.
#include "exporter/options/ExportChoices.h"

#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace {

// Keeps the selected type, filter, paid status and last export times, and runs the reactions to a
// change. Selecting a type checks the index, shows that type's last export time and then calls the
// layout callback, so SetExportTypes has to come first. Choosing a filter sets which inputs are
// enabled and runs no layout. ExportType() returns a reference, so kNothing gives it an empty text
// to refer to when nothing is selected.
const std::string kNothing;

[[noreturn]] void NoSuchEntry(std::size_t index) {
    throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "ExportChoices",
                         "There is no entry " + std::to_string(index) + " in the list");
}

}  // namespace

ExportChoices::ExportChoices() = default;

void ExportChoices::Layout() const {
    if (onLayout) onLayout();
}

void ExportChoices::SetExportTypes(std::vector<std::string> names) {
    exportTypes_ = std::move(names);
    // An old index could point past the end of the new list; nothing is selected until the next
    // SelectExportType.
    exportTypeIndex_.reset();
}

const std::string& ExportChoices::ExportType() const noexcept {
    return exportTypeIndex_ ? exportTypes_[*exportTypeIndex_] : kNothing;
}

void ExportChoices::SelectExportType(std::size_t index) {
    if (index >= exportTypes_.size()) NoSuchEntry(index);
    exportTypeIndex_ = index;
    // Before the layout, so that the callback finds this type's Since Last Export flag set and may
    // still change it.
    ShowLastExport();
    Layout();
}

void ExportChoices::SetLastExportTimes(std::map<std::string, std::string, std::less<>> byType,
                                       std::string everyType) {
    lastExports_ = std::move(byType);
    everyTypeLastExport_ = std::move(everyType);
    lastExportsKnown_ = true;
    ShowLastExport();
}

void ExportChoices::RecordLastExport(std::string text) {
    lastExports_[ExportType()] = std::move(text);
    lastExportsKnown_ = true;
    ShowLastExport();
}

void ExportChoices::ShowLastExport() {
    // Until times are given, the flag stays as SetFilterEnabled left it.
    if (!lastExportsKnown_) return;
    const auto own = lastExports_.find(ExportType());
    // An empty time of its own counts as none: with "" for the type and "2012-01-31" for every
    // type, the shared time is shown and Since Last Export is enabled.
    const std::string& text = own != lastExports_.end() && !own->second.empty() ? own->second : everyTypeLastExport_;
    lastExportText = text;
    SetFilterEnabled(FilterOption::SinceLastExport, !text.empty());
}

bool ExportChoices::SelectExportTypeNamed(std::string_view name, bool ignoreCase) {
    for (std::size_t i = 0; i < exportTypes_.size(); ++i) {
        const bool equal = ignoreCase ? platform::EqualsNoCase(exportTypes_[i], name)
                                      : exportTypes_[i] == name;
        if (equal) {
            SelectExportType(i);
            return true;
        }
    }
    return false;
}

void ExportChoices::ChooseFilter(FilterOption option) {
    filter_ = option;
    rangeBoxesEnabled_ = option == FilterOption::RefNo;
    datePickersEnabled_ = option == FilterOption::Date;
    useDateModifiedEnabled_ = option == FilterOption::Date;
}

bool ExportChoices::FilterEnabled(FilterOption option) const noexcept {
    return filterEnabled_[static_cast<std::size_t>(option)];
}

void ExportChoices::SetFilterEnabled(FilterOption option, bool enabled) noexcept {
    filterEnabled_[static_cast<std::size_t>(option)] = enabled;
}

void ExportChoices::SetSuppress(bool suppress) {
    if (suppress == suppress_) return;
    // Set first, so that a layout callback asking Suppress() gets the new value.
    suppress_ = suppress;
    Layout();
}

void ExportChoices::SelectPaidStatus(std::size_t index) {
    if (index >= kPaidStatusEntries.size()) NoSuchEntry(index);
    paidStatusIndex_ = index;
}

bool ExportChoices::SelectPaidStatusNamed(std::string_view text) {
    for (std::size_t i = 0; i < kPaidStatusEntries.size(); ++i) {
        if (kPaidStatusEntries[i] == text) {
            SelectPaidStatus(i);
            return true;
        }
    }
    return false;
}

}  // namespace tessaly
