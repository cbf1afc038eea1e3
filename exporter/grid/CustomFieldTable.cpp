// Filling the custom-field table from the company's definitions.
#include "exporter/grid/CustomFieldTable.h"

#include <algorithm>

namespace tessaly {

// Rebuilds the table by going through the owner kinds in their fixed order and, for each, through
// all definitions. This makes the groups, and enters a field once for each kind it is assigned to.
// Old entries are cleared first, so a second call does not add to them.
bool CustomFieldTable::Fill(const std::vector<CustomFieldDefinition>& definitions,
                            UserInterface& ui) {
    ui.SetStatus("Getting custom field names...");
    entries_.clear();
    std::size_t total = 0;
    for (const CustomFieldOwnerInfo& owner : kCustomFieldOwners) {
        for (const CustomFieldDefinition& definition : definitions) {
            if (std::find(definition.assignedTo.begin(), definition.assignedTo.end(), owner.owner) ==
                definition.assignedTo.end()) {
                continue;
            }
            // Counts past the capacity as well, since the message needs the full number: with 60
            // matches, 51 are kept and 9 are reported as left out.
            ++total;
            if (entries_.size() < kCapacity) {
                entries_.push_back(CustomFieldEntry{std::string(owner.word), definition.name});
            }
        }
    }
    if (total > kCapacity) {
        MessageBox box;
        box.text = "The company file defines " + std::to_string(total) +
                   " custom fields for customers, vendors, employees and items. Only the first " +
                   std::to_string(kCapacity) + " can be exported; the other " +
                   std::to_string(total - kCapacity) + " are left out.";
        box.icon = BoxIcon::Exclamation;
        ui.Show(std::move(box));
    }
    ui.SetStatus(kStatusIdle);
    return true;
}

}  // namespace tessaly
