// The names, accounts and classes filter lists, and how they are filled.
//
// Three sorted check-box lists on the tabs "Names Filter", "Accounts Filter"
// and "Classes Filter" let the user narrow a retrieval to chosen entries
// (GridFilter applies them). They are filled from the company on demand:
// when their tab is first shown while empty, by their "Requery" buttons, or
// at start from the saved selections (FilterSelectionFile). Names carry a
// four-character kind suffix (" [C]" customer, " [V]" vendor, " [E]"
// employee, " [O]" other name); accounts are listed by number when the
// company uses account numbers (accounts without one are left out), else by
// full name; classes by full name. The lists keep their entries and check
// marks until the next requery, clearing or the end of the program.
//
// exporter/filters/: these lists, their selection file
// (FilterSelectionFile) and the filter that narrows the grid by them
// (GridFilter). The lists are filled through a FilterSource, so the folder
// uses platform/ and the core's other folders only: no Qt, and not the
// object library.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

class FilterList {
public:
    void Clear();
    // Adds an entry; the list keeps its entries sorted, without regard to
    // case (sorting happens once, when the list is next read).
    void Add(std::string entry);

    std::size_t Count() const;
    bool Empty() const noexcept { return entries_.empty(); }
    const std::string& Entry(std::size_t index) const;
    bool IsChecked(std::size_t index) const;
    void SetChecked(std::size_t index, bool checked);
    void UncheckAll() noexcept;
    bool AnyChecked() const noexcept;
    // The checked entries in list order.
    std::vector<std::string> CheckedEntries() const;
    // The first entry equal to `text` exactly; nullopt when none is.
    std::optional<std::size_t> Find(std::string_view text) const;

    // The entry shown as current (with the focus rectangle).
    std::size_t current = 0;

private:
    struct Item {
        std::string text;
        std::string folded;  // the sort key
        bool checked = false;
    };
    void Sort() const;

    mutable std::vector<Item> entries_;
    mutable bool sorted_ = true;
};

// The kinds of names, in the order they are loaded.
enum class NameKind { Customer, Vendor, Employee, OtherName };

struct NameKindInfo {
    NameKind kind;
    std::string_view suffix;  // always four characters
    std::string_view status;  // the status text while loading
};

inline constexpr std::array<NameKindInfo, 4> kNameKinds = {{
    {NameKind::Customer, " [C]", "Getting customer names for filter, please wait..."},
    {NameKind::Vendor, " [V]", "Getting vendor names for filter, please wait..."},
    {NameKind::Employee, " [E]", "Getting employee names for filter, please wait..."},
    {NameKind::OtherName, " [O]", "Getting other names for filter, please wait..."},
}};
inline constexpr std::size_t kNameSuffixLength = 4;

// What the lists are filled from: the company, through the library. A
// failure raised here ends the filling with the routine's error box.
class FilterSource {
public:
    struct Account {
        std::string number;
        std::string fullName;
    };
    virtual ~FilterSource() = default;
    // Full names of the active members of one kind.
    virtual std::vector<std::string> ActiveNames(NameKind kind) = 0;
    // Every account, active or not.
    virtual std::vector<Account> Accounts() = 0;
    // `Preferences.IsUsingAccountNumbers`, asked for each account.
    virtual bool UsesAccountNumbers() = 0;
    // The full names of every class, active or not.
    virtual std::vector<std::string> Classes() = 0;
};

struct FilterLists {
    FilterList names;     // `lstNames`
    FilterList accounts;  // `lstAccounts`
    FilterList classes;   // `lstClasses`

    bool AnyChecked() const noexcept {
        return names.AnyChecked() || accounts.AnyChecked() || classes.AnyChecked();
    }
};

// The tabs of `tabFilter`.
enum FilterTab : int {
    kSearchFilterTab = 0,
    kOptionsTab = 1,
    kNamesFilterTab = 2,
    kAccountsFilterTab = 3,
    kClassesFilterTab = 4,
};

// Empty the list and fill it: the names of the four kinds with their
// suffix, the accounts, the classes. Status texts and the wait cursor as
// the user sees them, "Idle" at the end. A failure raises.
void FillNames(FilterList& list, FilterSource& source, UserInterface& ui);
void FillAccounts(FilterList& list, FilterSource& source, UserInterface& ui);
void FillClasses(FilterList& list, FilterSource& source, UserInterface& ui);

// Whether the accounts list is filled for an export type: by the Requery
// button (eight types) and when its tab is shown (the same and "Payroll
// Detail Report").
bool RequeryFillsAccounts(std::string_view exportType) noexcept;
bool TabFillsAccounts(std::string_view exportType) noexcept;

// The tab was shown (`frmMain.tabFilter_Click`): an empty list of the tab
// is filled, one with entries left alone. Failures show the box titled
// "Error in frmMain: Sub tabFilter_Click".
void ShowFilterTab(int tab, FilterLists& lists, std::string_view exportType,
                   FilterSource& source, UserInterface& ui);

// The three "Requery" buttons: empty the list and fill it again.
void RequeryNames(FilterLists& lists, FilterSource& source, UserInterface& ui);
void RequeryAccounts(FilterLists& lists, std::string_view exportType, FilterSource& source,
                     UserInterface& ui);
void RequeryClasses(FilterLists& lists, std::string_view exportType, FilterSource& source,
                    UserInterface& ui);

// "&Clear Filters": unchecks every entry and says "Filters cleared.".
void ClearFilters(FilterLists& lists, UserInterface& ui);

}  // namespace tessaly
