// The list of export types for the switches in force.
#include "exporter/options/ExportType.h"

#include "exporter/options/RunOptions.h"

namespace tessaly {

// Reads the table of export types: the list keeps table order and leaves out the gated types whose
// switch is off, while the lookups search the whole table, gated types included, by exact name. An
// unknown name takes no paid status.
std::vector<std::string> ExportTypeList(const RunOptions& options) {
    std::vector<std::string> list;
    list.reserve(kExportTypes.size());
    for (const ExportTypeInfo& type : kExportTypes) {
        const bool listed = type.gate == ExportTypeGate::Always ||
                            (type.gate == ExportTypeGate::OrrinthBill && options.OrrinthBillEnabled) ||
                            (type.gate == ExportTypeGate::DepositAba && options.DepositAbaEnabled);
        if (listed) list.emplace_back(type.name);
    }
    return list;
}

const ExportTypeInfo* FindExportType(std::string_view name) noexcept {
    for (const ExportTypeInfo& type : kExportTypes) {
        if (type.name == name) return &type;
    }
    return nullptr;
}

bool IsExportType(std::string_view name) noexcept { return FindExportType(name) != nullptr; }

bool TakesPaidStatus(std::string_view name) noexcept {
    const ExportTypeInfo* type = FindExportType(name);
    return type != nullptr && type->takesPaidStatus;
}

bool IsListExportType(std::string_view name) noexcept {
    // Goes by the text and not the table, so a name outside the table that contains "List" also
    // answers yes; the match is case-sensitive.
    return name.find("List") != std::string_view::npos;
}

}  // namespace tessaly
