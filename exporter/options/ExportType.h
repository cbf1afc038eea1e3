// The export types of the program, in the order of the main window's list.
//
// The names are the system's own and exact: they are keys in the settings
// store ("TxnType", the "MapFiles" section), parts of map file names, rows
// of the column-type file and the texts the layouts, readers and filters
// choose by. Two types are listed only when their switch is given. Only
// the invoice and bill queries of qbXML take a paid status: the paid-status
// box applies to those types alone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct RunOptions;

enum class ExportTypeGate {
    Always,
    OrrinthBill,  // listed with the switch "ORRINTH BILL"
    DepositAba,   // listed with the switch "DEPOSIT ABA"
};

struct ExportTypeInfo {
    std::string_view name;
    ExportTypeGate gate;
    bool takesPaidStatus = false;  // the type's query takes the paid status
};

inline constexpr std::array<ExportTypeInfo, 33> kExportTypes = {{
    {"Account List", ExportTypeGate::Always},
    {"Orrinth Bill", ExportTypeGate::OrrinthBill},
    {"Assembly Item List", ExportTypeGate::Always},
    {"Bill", ExportTypeGate::Always, true},
    {"Bill Payment", ExportTypeGate::Always},
    {"Check", ExportTypeGate::Always},
    {"Credit Card Charge", ExportTypeGate::Always},
    {"Credit Card Credit", ExportTypeGate::Always},
    {"Credit Memo", ExportTypeGate::Always},
    {"Customer List", ExportTypeGate::Always},
    {"Deposit", ExportTypeGate::Always},
    {"Deposit ABA", ExportTypeGate::DepositAba},
    {"Employee List", ExportTypeGate::Always},
    {"Estimate", ExportTypeGate::Always},
    {"Group Item List", ExportTypeGate::Always},
    {"Journal Entry", ExportTypeGate::Always},
    {"Journal Report", ExportTypeGate::Always},
    {"Invoice", ExportTypeGate::Always, true},
    {"Invoice w/ Payments", ExportTypeGate::Always},
    {"Item List", ExportTypeGate::Always},
    {"Item Receipt", ExportTypeGate::Always},
    {"Other Name List", ExportTypeGate::Always},
    {"Payroll Detail Report", ExportTypeGate::Always},
    {"Price Level List", ExportTypeGate::Always},
    {"Purchase Order", ExportTypeGate::Always},
    {"Receive Payment", ExportTypeGate::Always},
    {"Sales Order", ExportTypeGate::Always},
    {"Sales Receipt", ExportTypeGate::Always},
    {"Statement Charge", ExportTypeGate::Always},
    {"Time Tracking", ExportTypeGate::Always},
    {"Transaction Detail Report", ExportTypeGate::Always},
    {"Vendor Credit", ExportTypeGate::Always},
    {"Vendor List", ExportTypeGate::Always},
}};

// The bank deposit export, which writes its own file form.
inline constexpr std::string_view kDepositAbaExportType = "Deposit ABA";

// The entries of the list of export types for the switches in force.
std::vector<std::string> ExportTypeList(const RunOptions& options);

// True when `name` is one of the 33 export types.
bool IsExportType(std::string_view name) noexcept;
// The row of `name` (exactly, case counting); nullptr for none.
const ExportTypeInfo* FindExportType(std::string_view name) noexcept;

// True for the types whose query takes the paid status ("Invoice", "Bill").
bool TakesPaidStatus(std::string_view name) noexcept;

// True for the list exports: the types whose name contains "List" (case
// counts), for which the classes filter is not loaded.
bool IsListExportType(std::string_view name) noexcept;

}  // namespace tessaly
