// The filter selection file "TSY Filter.txt" read into the filter lists.
//
// The lists are filled from a fixed company (names of the four kinds, some
// of them shared between kinds, accounts with and without numbers, classes,
// non-ASCII text). After the input is read, the checked entries are written
// as the program writes them and read into fresh lists: the same entries
// come back checked.
#include "exporter/filters/FilterLists.h"
#include "exporter/filters/FilterSelectionFile.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

using namespace quadrel::fuzz;

namespace {

class FixedCompany : public tessaly::FilterSource {
public:
    std::vector<std::string> ActiveNames(tessaly::NameKind kind) override {
        switch (kind) {
            case tessaly::NameKind::Customer: return {"Acme", "Beta:Job 1", "Müller GmbH", "Zoë's Café"};
            case tessaly::NameKind::Vendor: return {"Acme", "Supplies & Co."};
            case tessaly::NameKind::Employee: return {"Ann Lee"};
            case tessaly::NameKind::OtherName: return {"Owner"};
        }
        return {};
    }
    std::vector<Account> Accounts() override {
        return {{"1200", "Receivables"}, {"", "Unnumbered"}, {" 1000 ", "Checking"}, {"4000", "Sales:Retail"}};
    }
    bool UsesAccountNumbers() override { return true; }
    std::vector<std::string> Classes() override { return {"West", "East", "East:North"}; }
};

std::vector<std::vector<std::string>> Checked(const tessaly::FilterLists& lists) {
    return {lists.names.CheckedEntries(), lists.accounts.CheckedEntries(), lists.classes.CheckedEntries()};
}

}  // namespace

QUADREL_FUZZ_TARGET(filterfile) {
    tessaly::RecordingUserInterface ui;
    FixedCompany company;
    tessaly::FilterLists lists;
    tessaly::ApplyFilterSelectionText(input, lists, company, ui);

    const std::string text = tessaly::FilterSelectionText(lists);
    tessaly::FilterLists again;
    tessaly::ApplyFilterSelectionText(text, again, company, ui);
    Require(Checked(again) == Checked(lists), "saved filter selections read back checked as they were:\n" + text);
}
