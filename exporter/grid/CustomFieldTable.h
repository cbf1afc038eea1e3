// The custom-field table: the names of the company's custom fields with
// the kind of record each belongs to.
//
// QuickBooks lets a company define custom fields for customers, vendors,
// employees and items; the layouts add one column per entry whose owner
// word their export type uses, and the readers fill them. The table is
// filled once at start, first every field assigned to customers, then to
// vendors, employees and items, each group in the order of the definitions;
// a field assigned to two kinds stands twice. It holds 51 entries: with more
// definitions the first 51 are kept and the user is told, so the columns
// that fit are still exported.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

enum class CustomFieldOwner { Customer, Vendor, Employee, Item };

struct CustomFieldOwnerInfo {
    CustomFieldOwner owner;
    std::string_view word;  // the owner word the layouts compare with
    int objectType;         // the library's `ywEnumListObjectType` code
};

// The owners in the order the table is filled.
inline constexpr std::array<CustomFieldOwnerInfo, 4> kCustomFieldOwners = {{
    {CustomFieldOwner::Customer, "Customer", 14},
    {CustomFieldOwner::Vendor, "Vendor", 20},
    {CustomFieldOwner::Employee, "Employee", 26},
    {CustomFieldOwner::Item, "Item", 45},
}};

// One custom-field definition of the company (`DataExtensionDefinition`).
struct CustomFieldDefinition {
    std::string name;
    std::vector<CustomFieldOwner> assignedTo;
};

struct CustomFieldEntry {
    std::string ownerWord;
    std::string name;  // as QuickBooks returns it, not trimmed
};

class CustomFieldTable {
public:
    static constexpr std::size_t kCapacity = 51;

    // Fills the table from the definitions (`frmMain.GetCustomFields`); the
    // status bar shows "Getting custom field names..." meanwhile. Returns
    // true: custom-field columns may be added. With more than 51 entries
    // the first 51 are kept and a message says how many were left out.
    bool Fill(const std::vector<CustomFieldDefinition>& definitions, UserInterface& ui);

    const std::vector<CustomFieldEntry>& Entries() const noexcept { return entries_; }
    bool Empty() const noexcept { return entries_.empty(); }

private:
    std::vector<CustomFieldEntry> entries_;
};

}  // namespace tessaly
