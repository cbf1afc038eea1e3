// The filter lists: sorted check-box entries and their filling.
#include "exporter/filters/FilterLists.h"

#include <algorithm>

#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {

// ---------------------------------------------------------------------------
// FilterList

void FilterList::Clear() {
    entries_.clear();
    sorted_ = true;
    current = 0;
}

void FilterList::Add(std::string entry) {
    std::string folded = platform::FoldCase(entry);
    entries_.push_back(Item{std::move(entry), std::move(folded), false});
    sorted_ = false;
}

void FilterList::Sort() const {
    if (sorted_) return;
    std::stable_sort(entries_.begin(), entries_.end(), [](const Item& a, const Item& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.text < b.text;
    });
    sorted_ = true;
}

std::size_t FilterList::Count() const { return entries_.size(); }

const std::string& FilterList::Entry(std::size_t index) const {
    Sort();
    if (index >= entries_.size()) {
        throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "FilterList",
                             "There is no entry " + std::to_string(index) + " in the list");
    }
    return entries_[index].text;
}

bool FilterList::IsChecked(std::size_t index) const {
    Entry(index);
    return entries_[index].checked;
}

void FilterList::SetChecked(std::size_t index, bool checked) {
    Entry(index);
    entries_[index].checked = checked;
}

void FilterList::UncheckAll() noexcept {
    for (Item& item : entries_) item.checked = false;
}

bool FilterList::AnyChecked() const noexcept {
    return std::any_of(entries_.begin(), entries_.end(), [](const Item& i) { return i.checked; });
}

std::vector<std::string> FilterList::CheckedEntries() const {
    Sort();
    std::vector<std::string> checked;
    for (const Item& item : entries_) {
        if (item.checked) checked.push_back(item.text);
    }
    return checked;
}

std::optional<std::size_t> FilterList::Find(std::string_view text) const {
    Sort();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].text == text) return i;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Filling

void FillNames(FilterList& list, FilterSource& source, UserInterface& ui) {
    list.Clear();
    BusyCursor busy(ui);
    for (const NameKindInfo& kind : kNameKinds) {
        ui.SetStatus(kind.status);
        for (std::string& name : source.ActiveNames(kind.kind)) {
            name += kind.suffix;
            list.Add(std::move(name));
        }
    }
    ui.SetStatus(kStatusIdle);
}

void FillAccounts(FilterList& list, FilterSource& source, UserInterface& ui) {
    list.Clear();
    ui.SetStatus("Getting accounts for filter, please wait...");
    BusyCursor busy(ui);
    for (FilterSource::Account& account : source.Accounts()) {
        if (source.UsesAccountNumbers()) {
            // A number is listed as stored; an account without one is not.
            if (!platform::TrimBlanks(account.number).empty()) list.Add(std::move(account.number));
        } else {
            list.Add(std::move(account.fullName));
        }
    }
    ui.SetStatus(kStatusIdle);
}

// Every class is listed, however many the company holds (no count limit
// empties the list).
void FillClasses(FilterList& list, FilterSource& source, UserInterface& ui) {
    list.Clear();
    ui.SetStatus("Getting classes for filter, please wait...");
    BusyCursor busy(ui);
    for (std::string& name : source.Classes()) list.Add(std::move(name));
    ui.SetStatus(kStatusIdle);
}

namespace {

constexpr std::string_view kAccountFilterTypes[] = {
    "Bill",          "Check",          "Credit Card Charge", "Credit Card Credit",
    "Journal Entry", "Vendor Credit",  "Journal Report",     "Transaction Detail Report",
};

// Shows the empty-list wait for accounts of a type that lists none.
void LeaveAccountsEmpty(FilterList& list, UserInterface& ui) {
    list.Clear();
    ui.SetStatus("Getting accounts for filter, please wait...");
    ui.SetStatus(kStatusIdle);
}

}  // namespace

bool RequeryFillsAccounts(std::string_view exportType) noexcept {
    return std::find(std::begin(kAccountFilterTypes), std::end(kAccountFilterTypes), exportType) !=
           std::end(kAccountFilterTypes);
}

bool TabFillsAccounts(std::string_view exportType) noexcept {
    return RequeryFillsAccounts(exportType) || exportType == "Payroll Detail Report";
}

void ShowFilterTab(int tab, FilterLists& lists, std::string_view exportType,
                   FilterSource& source, UserInterface& ui) {
    try {
        switch (tab) {
            case kNamesFilterTab:
                if (lists.names.Empty()) FillNames(lists.names, source, ui);
                break;
            case kAccountsFilterTab:
                if (!lists.accounts.Empty()) break;
                if (TabFillsAccounts(exportType)) {
                    FillAccounts(lists.accounts, source, ui);
                } else {
                    LeaveAccountsEmpty(lists.accounts, ui);
                }
                break;
            case kClassesFilterTab:
                if (lists.classes.Empty() && exportType.find("List") == std::string_view::npos) {
                    FillClasses(lists.classes, source, ui);
                }
                break;
            default:
                break;
        }
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub tabFilter_Click");
    }
}

void RequeryNames(FilterLists& lists, FilterSource& source, UserInterface& ui) {
    try {
        FillNames(lists.names, source, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub cmdNamesRequery_Click");
    }
}

void RequeryAccounts(FilterLists& lists, std::string_view exportType, FilterSource& source,
                     UserInterface& ui) {
    try {
        if (RequeryFillsAccounts(exportType)) {
            FillAccounts(lists.accounts, source, ui);
        } else {
            LeaveAccountsEmpty(lists.accounts, ui);
        }
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub cmdAccountsRequery_Click");
    }
}

void RequeryClasses(FilterLists& lists, std::string_view exportType, FilterSource& source,
                    UserInterface& ui) {
    if (exportType.find("List") != std::string_view::npos) return;
    try {
        FillClasses(lists.classes, source, ui);
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub cmdClassesRequery_Click");
    }
}

void ClearFilters(FilterLists& lists, UserInterface& ui) {
    {
        BusyCursor busy(ui);
        ui.SetStatus("Clearing filters...");
        lists.names.UncheckAll();
        lists.accounts.UncheckAll();
        lists.classes.UncheckAll();
    }
    ui.SetStatus(kStatusIdle);
    MessageBox box;
    box.text = "Filters cleared.";
    box.icon = BoxIcon::Information;
    ui.Show(std::move(box));
}

}  // namespace tessaly
